/*
 * Checks how AmountDigitCells splits an amount into eight place cells and how CapitalCells turns
 * those cells into capital numerals. In row form a zero or sub-cent amount prints nothing, and
 * places below the highest digit stay blank. In total form a zero still prints as 0.00 with ￥, and
 * capitals fill every unused place with 零. In both forms an amount that needs more than eight
 * cells gives "0", "0" and then empty strings.
 */
#include <gtest/gtest.h>
#include <QStringList>

#include "output/digitcells.h"

using namespace tessaly;

namespace {
// Copies the cells into a QStringList so that a whole row compares in one EXPECT_EQ.
QStringList List(const PlaceCells& c) { return QStringList(c.begin(), c.end()); }
}  // namespace

TEST(DigitCells, RowAmountsByPlace) {
  // Cell i holds the digit of place i, counted from the hundredths. For example, 12.34 gives 4, 3,
  // 2, 1 with ￥ in the fifth cell, while 123456.78 fills all eight cells and leaves no room for ￥.
  struct Case {
    long double amount;
    QStringList cells;  // place 1 first
  } cases[] = {
      {12.34L, {"4", "3", "2", "1", "￥", " ", " ", " "}},
      {12.5L, {"0", "5", "2", "1", "￥", " ", " ", " "}},
      {12, {"0", "0", "2", "1", "￥", " ", " ", " "}},
      {0.5L, {"0", "5", " ", " ", " ", " ", " ", " "}},
      {0, {" ", " ", " ", " ", " ", " ", " ", " "}},
      {0.004L, {" ", " ", " ", " ", " ", " ", " ", " "}},
      {0.125L, {"2", "1", " ", " ", " ", " ", " ", " "}},  // half to even
      {9.999L, {"0", "0", "0", "1", "￥", " ", " ", " "}},
      {12345.67L, {"7", "6", "5", "4", "3", "2", "1", "￥"}},
      {123456.78L, {"8", "7", "6", "5", "4", "3", "2", "1"}},
      {-5, {"0", "0", "5", "-", "￥", " ", " ", " "}},
      {-0.5L, {"0", "5", "0", "-", "￥", " ", " ", " "}},   // the sign shows below one too
      {-0.004L, {" ", " ", " ", " ", " ", " ", " ", " "}},  // rounds to 0: no sign
      {1234567, {"0", "0", "", "", "", "", "", ""}},
      {-100000, {"0", "0", "", "", "", "", "", ""}},
  };
  // false selects the row form; the cast to double only feeds the failure message.
  for (const auto& c : cases)
    EXPECT_EQ(List(AmountDigitCells(c.amount, false)), c.cells) << double(c.amount);
}

TEST(DigitCells, TotalsAndTheirCapitals) {
  // For -5 the cells are 0, 0, 5, "-", ￥; the capitals map the "-" to an empty string and the ￥
  // and blank cells to 零.
  struct Case {
    long double amount;
    QStringList cells, capitals;
  } cases[] = {
      {0,
       {"0", "0", "0", "￥", " ", " ", " ", " "},
       {"零", "零", "零", "零", "零", "零", "零", "零"}},
      {1234.5L,
       {"0", "5", "4", "3", "2", "1", "￥", " "},
       {"零", "伍", "肆", "叁", "贰", "壹", "零", "零"}},
      {0.5L,
       {"0", "5", "0", "￥", " ", " ", " ", " "},
       {"零", "伍", "零", "零", "零", "零", "零", "零"}},
      {123456.78L,
       {"8", "7", "6", "5", "4", "3", "2", "1"},
       {"捌", "柒", "陆", "伍", "肆", "叁", "贰", "壹"}},
      {-5,
       {"0", "0", "5", "-", "￥", " ", " ", " "},
       {"零", "零", "伍", "", "零", "零", "零", "零"}},
      {-0.5L,
       {"0", "5", "0", "-", "￥", " ", " ", " "},
       {"零", "伍", "零", "", "零", "零", "零", "零"}},
      {2000000, {"0", "0", "", "", "", "", "", ""}, {"零", "零", "", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    // The capitals are built from the cells, so they inherit the cells' rounding and their empty
    // overflow cells.
    PlaceCells cells = AmountDigitCells(c.amount, true);
    EXPECT_EQ(List(cells), c.cells) << double(c.amount);
    EXPECT_EQ(List(CapitalCells(cells)), c.capitals) << double(c.amount);
  }
}

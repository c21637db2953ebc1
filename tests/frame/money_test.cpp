/*
 * Tests the amount helpers from frame/money.h. AmountToCapitals turns amount text into capital
 * numerals with their units. DigitToCapital, IntegerPlaceUnit and DecimalPlaceUnit map single
 * characters. RoundToPlaces rounds a double to a number of decimal places. Each table pairs an
 * input with its exact expected result, and ExpectCapitals runs the capital cases so that a
 * mismatch names the amount text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frame/money.h"

using namespace tessaly;

namespace {
struct CapitalsCase {
  const char* amount;
  const char* capitals;
};

// Amounts are ASCII, read as Latin-1, and the expected capitals are UTF-8 literals. An empty
// expected string means the text has no capital form.
void ExpectCapitals(std::initializer_list<CapitalsCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(AmountToCapitals(QString::fromLatin1(c.amount)), QString::fromUtf8(c.capitals))
        << "amount text \"" << c.amount << "\"";
}
}  // namespace

// A zero integer part leaves a bare 元, as in "0.50". A zero run inside a section comes out as a
// single 零, as in "10001.01", where the three zeros give one 零 before 壹元. Digits past the
// hundredths come out as bare numerals, as the "3.999" and "1.204" rows show.
TEST(AmountToCapitals, ZeroRulesAndSections) {
  ExpectCapitals({
      {"10.50", "壹拾元伍角整"},
      {"10.5", "壹拾元伍角整"},
      {"12.34", "壹拾贰元叁角肆分"},
      {"20.00", "贰拾元整"},
      {"0.00", "元整"},
      {"0.50", "元伍角整"},
      {"0.05", "元零伍分"},
      {"1.05", "壹元零伍分"},
      {"10.05", "壹拾元零伍分"},
      {".5", "伍角整"},
      {"105.00", "壹佰零伍元整"},
      {"1010.00", "壹仟零壹拾元整"},
      {"10001.01", "壹万零壹元零壹分"},
      {"100500.00", "壹拾万零伍佰元整"},
      {"100000000.00", "壹亿元整"},
      {"120000000.00", "壹亿贰仟万元整"},
      {"100010000.00", "壹亿零壹万元整"},
      {"1000000000.00", "壹拾亿元整"},
      {"1005000000.00", "壹拾亿零伍佰万元整"},
      {"1234567890.12", "壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾元壹角贰分"},
      {"9999999999.99", "玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {"3.999", "叁元玖角玖分玖"},
      {"1.204", "壹元贰角零肆整"},
      {"1.001", "壹元零壹整"},
      {"5", "伍元整"},
      {"5.", "伍元整"},
      {".", "整"},
      {"", "整"},
  });
}

// The seventeen-digit amount gives an empty result, the same as malformed text, because sixteen
// integer digits are the most that have units. Blanks, a plus sign, exponents, thousands
// separators and a trailing sign all make the text malformed.
TEST(AmountToCapitals, TextsBeyondTheUsualRange) {
  ExpectCapitals({
      // A sign: 负 before the amount; a zero amount has none.
      {"-10.50", "负壹拾元伍角整"},
      {"-0.05", "负元零伍分"},
      {"-.5", "负伍角整"},
      {"-0.00", "元整"},
      // Leading zeros are dropped (a zero at the 万 place before anything is written).
      {"0012.50", "壹拾贰元伍角整"},
      {"000050000.00", "伍万元整"},
      {"00.05", "元零伍分"},
      {"000", "元整"},
      // More than ten integer digits: the units go on, up to sixteen digits.
      {"12345678901.00", "壹佰贰拾叁亿肆仟伍佰陆拾柒万捌仟玖佰零壹元整"},
      {"1000000000000.00", "壹万亿元整"},
      {"10000000000000.00", "壹拾万亿元整"},
      {"1000100000000.00", "壹万零壹亿元整"},
      {"9999999999999999.99",
       "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
      {"10000000000000000.00", ""},
      // More than nine decimals: bare numerals after the hundredths, never a second 角.
      {"1.1234567891", "壹元壹角贰分叁肆伍陆柒捌玖壹"},
      {"1.000000000005", "壹元零伍整"},
      // Anything else has no capital form.
      {"-", ""},
      {"--5", ""},
      {"+5", ""},
      {"1e5", ""},
      {"1.2.3", ""},
      {" 5", ""},
      {"5 ", ""},
      {"1,000.00", ""},
      {"abc", ""},
      {"5-", ""},
  });
  EXPECT_EQ(AmountToCapitals(QString::fromUtf8("１０.00")), QString());  // full-width digits
}

// DigitToCapital maps digit d to the d-th numeral. IntegerPlaceUnit maps d to the unit of the
// place d steps left of 元, for example '4' to 万 and '8' to 亿.
TEST(DigitToCapital, DigitsAndOtherCharacters) {
  const QString numerals = QString::fromUtf8("零壹贰叁肆伍陆柒捌玖");
  const QString integerUnits = QString::fromUtf8("元拾佰仟万拾佰仟亿拾");
  for (int d = 0; d <= 9; ++d) {
    const QChar c(u'0' + d);
    EXPECT_EQ(DigitToCapital(c), numerals.mid(d, 1));
    EXPECT_EQ(IntegerPlaceUnit(c), integerUnits.mid(d, 1));
  }
  EXPECT_EQ(DigitToCapital(u'7'), QString::fromUtf8("柒"));
  EXPECT_EQ(DecimalPlaceUnit(u'1'), QString::fromUtf8("角"));
  EXPECT_EQ(DecimalPlaceUnit(u'2'), QString::fromUtf8("分"));
  // These sit just outside '0'..'9' (the slash and colon), plus a NUL and a full-width zero. None
  // of them counts as a digit for any of the three helpers.
  for (char16_t c : {u' ', u'.', u'a', u'-', u'/', u':', u'\0', u'０'}) {
    EXPECT_TRUE(DigitToCapital(c).isEmpty()) << int(c);
    EXPECT_TRUE(IntegerPlaceUnit(c).isEmpty()) << int(c);
    EXPECT_TRUE(DecimalPlaceUnit(c).isEmpty()) << int(c);
  }
  // DecimalPlaceUnit knows only '1' for 角 and '2' for 分; other digits give nothing.
  for (char16_t c : {u'0', u'3', u'9'}) EXPECT_TRUE(DecimalPlaceUnit(c).isEmpty());
}

TEST(RoundToPlaces, OnlyAnExactHalfInTheExtendedProductIsATie) {
  struct Case {
    int places;
    double x;
    double rounded;
  } cases[] = {
      {2, 0.125, 0.12}, {2, 0.375, 0.38},   {2, 2.675, 2.67},   {2, 1.005, 1.00},
      {2, 0.135, 0.14}, {2, 12.345, 12.35}, {2, -0.125, -0.12}, {2, -0.375, -0.38},
      {2, 10.5, 10.5},  {2, 0.004, 0.0},    {2, 99.995, 100.0}, {2, 1234.5678, 1234.57},
      {0, 2.5, 2.0},    {0, 1.5, 2.0},      {0, 0.5, 0.0},      {0, -2.5, -2.0},
      {-3, 2.5, 2.0},   {1, 0.25, 0.2},     {1, 0.35, 0.3},     {3, 1.0005, 1.0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoundToPlaces(c.places, c.x), c.rounded) << c.places << " places of " << c.x;
}

// 1e17 and 9.0e16 bracket the limit at two places. 9.0e16 is still in range and comes back equal
// because it is already a whole number. With 40 places, 0.1 comes back as it was.
TEST(RoundToPlaces, ValuesBeyondTheIntegerRangeComeBackUnchanged) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(RoundToPlaces(2, 1e17), 1e17);
  EXPECT_EQ(RoundToPlaces(2, -1e300), -1e300);
  EXPECT_EQ(RoundToPlaces(2, inf), inf);
  EXPECT_TRUE(std::isnan(RoundToPlaces(2, std::nan(""))));
  EXPECT_EQ(RoundToPlaces(12, 0.1234567890125), 0.123456789012);
  EXPECT_EQ(RoundToPlaces(40, 0.1), 0.1);
  EXPECT_EQ(RoundToPlaces(2, 9.0e16), 9.0e16);  // still in range: an integer already
}

#pragma once
// An amount split into the print table's one-character cells, one per decimal
// place (place 1 = 分 ... place 8 = hundred-thousands), and the total's
// capital numerals per place.
#include <QString>
#include <array>

namespace tessaly {

// Cells of places 1 to 8 (index 0 = place 1).  A cell beyond an amount of
// seven or more integer characters holds the empty text.
using PlaceCells = std::array<QString, 8>;

// Digit cells of an amount rounded half to even to two decimals.  A row amount
// that rounds to 0.00 shows blanks alone, one that rounds between 0 and 1 no
// units digit and no "￥"; the total always shows its units digit and its two
// decimals.  A negative amount shows its minus sign just below the "￥", also
// between -1 and 0 ("0", "5", "0", "-", "￥" for -0.5).
PlaceCells AmountDigitCells(long double amount, bool isTotal);
// True when the cells can show the amount: rounded to cents, its integer part
// has at most six characters (from -99,999.99 to 999,999.99).
bool FitsDigitCells(long double amount);
// Capital numerals of the total's digit cells.
PlaceCells CapitalCells(const PlaceCells& totalCells);

}  // namespace tessaly

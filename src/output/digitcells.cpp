#include "output/digitcells.h"

#include <cmath>

#include "frame/money.h"
#include "platform/textformat.h"

namespace tessaly {
namespace {

const QString kYuanSign = QStringLiteral("￥");
const QString kBlank = QStringLiteral(" ");

// r with at most two decimals, no trailing zeros, no exponent.
QString ShortDecimal(long double r) {
  if (r == 0) return QStringLiteral("0");
  QString s = FixedText(r, 2);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  return s == "-0" ? QStringLiteral("0") : s;
}

// The integer part with its sign: "-0" for an amount between -1 and 0, so
// that a negative amount below one yuan keeps its minus sign in the cells.
QString IntegerPart(long double r) {
  long double t = std::trunc(r);
  if (t == 0) return r < 0 ? QStringLiteral("-0") : QStringLiteral("0");
  return FixedText(t, 0);
}

}  // namespace

PlaceCells AmountDigitCells(long double amount, bool isTotal) {
  PlaceCells c;
  long double r = RoundToPlaces(2, static_cast<double>(amount));
  QString s = ShortDecimal(r);
  QString t = IntegerPart(r);
  bool rowBelowOne = !isTotal && t == "0";

  int point = s.indexOf('.');
  if (point >= 0) {
    QString d = s.mid(point + 1);
    c[0] = d.size() == 2 ? d.mid(1, 1) : QStringLiteral("0");
    c[1] = d.left(1);
  } else if (rowBelowOne) {
    c[0] = c[1] = kBlank;
  } else {
    c[0] = c[1] = QStringLiteral("0");
  }

  int n = t.size();
  if (rowBelowOne) {
    for (int i = 2; i < 8; ++i) c[i] = kBlank;
  } else if (n <= 6) {
    for (int i = 0; i < n; ++i) c[2 + i] = t.mid(n - 1 - i, 1);
    if (n < 6) {
      c[2 + n] = kYuanSign;
      for (int i = 3 + n; i < 8; ++i) c[i] = kBlank;
    }
  }
  // Seven or more integer characters do not fit: places 3 to 8 stay empty.
  return c;
}

bool FitsDigitCells(long double amount) {
  return IntegerPart(RoundToPlaces(2, static_cast<double>(amount))).size() <= 6;
}

PlaceCells CapitalCells(const PlaceCells& cells) {
  PlaceCells dx;
  bool above = false;  // at or above the place of "￥"
  for (int i = 0; i < 8; ++i) {
    if (cells[i] == kYuanSign) above = true;
    if (above)
      dx[i] = QStringLiteral("零");
    else if (!cells[i].isEmpty())
      dx[i] = DigitToCapital(cells[i][0]);
  }
  return dx;
}

}  // namespace tessaly

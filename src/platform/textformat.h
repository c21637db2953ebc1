#pragma once
// The program's own number and date texts.  Linux has no per-user regional
// formats, so the program writes and reads dates as "yyyy-MM-dd" and times as
// "H:mm:ss" itself and changes no setting of the user.
#include <QDateTime>
#include <QString>

namespace tessaly {

// General number form: at most 15 significant digits, no trailing zeros, no
// grouping, "." as separator; scientific ("1E20", "1.5E-7") for very large or
// very small values.
QString FloatToStr(long double value);
// The pattern "0.00": two decimals, halves rounded away from zero on the
// value's 18-digit decimal form.
QString FormatFloat00(long double value);
// value with a fixed number of decimals, "." as separator, no grouping.
QString FixedText(long double value, int decimals);
// Decimal text of value with `digits` significant digits, halves away from zero
// (the digits and the exponent the general and fixed forms are built from).
struct DecimalDigits {
  bool negative = false;
  QString digits;    // without leading zeros, "" for zero
  int exponent = 0;  // value = 0.digits * 10^exponent
};
DecimalDigits ToDecimal(long double value, int digits);

// Parsing; each raises EConvertError with the platform's text on bad input.
// A number must also fit a double, the form every number is stored in: 1e309
// is no floating point value.
long double StrToFloat(const QString& text);   // "'%s' is not a valid floating point value"
int StrToInt(const QString& text);             // "'%s' is not a valid integer value"
QDateTime StrToDateTime(const QString& text);  // "'%s' is not a valid date and time"
bool TryStrToFloat(const QString& text, long double& value);

// "yyyy-MM-dd"; "H:mm:ss"; date, then a blank and the time only when not midnight.
QString DateToStr(const QDate& date);
QString TimeToStr(const QTime& time);
QString DateTimeToStr(const QDateTime& value);

}  // namespace tessaly

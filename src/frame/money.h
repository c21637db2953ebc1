#pragma once
// Amounts in Chinese capital numerals (壹拾元伍角整) and the rounding to two
// decimals, half to even, that every printed amount goes through.  Stateless.
#include <QChar>
#include <QString>

namespace tessaly {

// The capital-numeral form of an amount text such as "10.50" (digits "0"-"9",
// the point "."), with the units 元 角 分 and a closing 整 when no 分 is
// written.  Never fails:
//   ""                       -> "整"
//   "-" before an amount     -> "负" and the capitals of the amount ("-0.00" has no 负)
//   leading zeros            -> dropped down to the single "0" of an amount below one
//   11 to 16 integer digits  -> the units go on: 佰亿 仟亿 万亿 ... ("12345678901.00")
//   any number of decimals   -> digits after the hundredths as bare numerals
//   anything else (letters, blanks, an exponent, a second point or sign, more than
//   16 integer digits)       -> an empty text
QString AmountToCapitals(const QString& amount);

// 零 壹 贰 叁 肆 伍 陆 柒 捌 玖 for "0" to "9"; empty for any other character.
QString DigitToCapital(QChar c);

// The unit of the integer place whose number is written by the digit c:
// "0" 元, "1" 拾, "2" 佰, "3" 仟, "4" 万, "5" 拾, "6" 佰, "7" 仟, "8" 亿, "9" 拾;
// empty for any other character.
QString IntegerPlaceUnit(QChar c);

// "1" 角, "2" 分, empty for any other character.
QString DecimalPlaceUnit(QChar c);

// x rounded to `places` decimal places, ties to even: x times 10^places in
// 80-bit extended precision, rounded to the nearest integer (an exact half to
// the even one), divided again.  0.125 -> 0.12, 0.375 -> 0.38, 2.675 -> 2.67
// (its double lies below the half).  places <= 0 round to integers.  Where the
// scaled value leaves the signed 64-bit range (or x is not finite), x comes
// back unchanged.
double RoundToPlaces(int places, double x);

}  // namespace tessaly

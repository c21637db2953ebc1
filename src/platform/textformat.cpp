#include "platform/textformat.h"

#include <locale.h>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/handler.h"

namespace tessaly {

DecimalDigits ToDecimal(long double value, int digits) {
  DecimalDigits d;
  if (value == 0 || !std::isfinite(value)) return d;
  d.negative = value < 0;
  // %.*Le gives digits-1 decimals after the first digit, rounded to nearest;
  // a tie on the printed digits cannot occur for binary values at 15 or 18.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*Le", digits - 1, std::fabs(value));
  QString s = QString::fromLatin1(buf);
  int e = s.indexOf('e');
  // The C library writes the locale's decimal separator ("2,5" under some
  // user settings): keep the digits alone.
  QString mant;
  for (QChar ch : s.left(e))
    if (ch.isDigit()) mant += ch;
  int exp10 = s.mid(e + 1).toInt();
  while (mant.endsWith('0')) mant.chop(1);
  d.digits = mant;
  d.exponent = exp10 + 1;
  return d;
}

QString FixedText(long double value, int decimals) {
  // printf writes the locale's separator; the C locale is used for the call.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  locale_t old = uselocale(cLocale);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%.*Lf", decimals, value);
  uselocale(old);
  return QString::fromLatin1(buf);
}

QString FloatToStr(long double value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  DecimalDigits d = ToDecimal(value, 15);
  if (d.digits.isEmpty()) return QStringLiteral("0");
  QString out = d.negative ? QStringLiteral("-") : QString();
  if (d.exponent > 15 || d.exponent < -4) {  // beyond 15 integer digits, or below 0.00001
    out += d.digits.left(1);
    if (d.digits.size() > 1) out += '.' + d.digits.mid(1);
    out += 'E' + QString::number(d.exponent - 1);
    return out;
  }
  if (d.exponent <= 0) {
    out += QStringLiteral("0.") + QString(-d.exponent, '0') + d.digits;
  } else if (d.digits.size() <= d.exponent) {
    out += d.digits + QString(d.exponent - d.digits.size(), '0');
  } else {
    out += d.digits.left(d.exponent) + '.' + d.digits.mid(d.exponent);
  }
  return out;
}

QString FormatFloat00(long double value) {
  if (!std::isfinite(value)) return FloatToStr(value);
  DecimalDigits d = ToDecimal(value, 18);
  // Digits up to the second decimal, rounded half away from zero on the next one.
  int keep = d.exponent + 2;  // number of digits of d.digits that stand before the cut
  QString intDigits;          // all digits up to 0.01, as one integer
  if (keep <= 0) {
    bool up = keep == 0 && !d.digits.isEmpty() && d.digits[0] >= '5';
    intDigits = up ? QStringLiteral("1") : QStringLiteral("0");
  } else {
    QString body = d.digits.left(keep);
    body += QString(keep - body.size(), '0');
    bool up = d.digits.size() > keep && d.digits[keep] >= '5';
    if (up) {
      int i = body.size() - 1;
      while (i >= 0 && body[i] == '9') body[i--] = '0';
      if (i < 0)
        body.prepend('1');
      else
        body[i] = QChar(body[i].unicode() + 1);
    }
    intDigits = body;
  }
  while (intDigits.size() < 3) intDigits.prepend('0');
  while (intDigits.size() > 3 && intDigits[0] == '0') intDigits.remove(0, 1);
  QString out = intDigits.left(intDigits.size() - 2) + '.' + intDigits.right(2);
  bool zero = intDigits.count('0') == intDigits.size();
  if (d.negative && !zero) out.prepend('-');
  return out;
}

bool TryStrToFloat(const QString& text, long double& value) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
  if (!re.match(text).hasMatch()) return false;
  QByteArray ascii = text.trimmed().toLatin1();
  // Read in the C locale, whatever separator the user's locale has.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  char* end = nullptr;
  value = strtold_l(ascii.constData(), &end, cLocale);
  // Numbers are stored as doubles: a value beyond their range (1e309) would
  // be stored as INF, so it is no number here.
  return end == ascii.constData() + ascii.size() && std::isfinite(static_cast<double>(value));
}

long double StrToFloat(const QString& text) {
  long double v = 0;
  if (!TryStrToFloat(text, v))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
  return v;
}

int StrToInt(const QString& text) {
  static const QRegularExpression re(
      QStringLiteral("^\\s*([+-]?)(\\d+|\\$[0-9A-Fa-f]+|0[xX][0-9A-Fa-f]+)$"));
  auto m = re.match(text);
  bool ok = false;
  qlonglong v = 0;
  if (m.hasMatch()) {
    QString body = m.captured(2);
    if (body.startsWith('$'))
      v = body.mid(1).toLongLong(&ok, 16);
    else if (body.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
      v = body.mid(2).toLongLong(&ok, 16);
    else
      v = body.toLongLong(&ok, 10);
    if (m.captured(1) == "-") v = -v;
  }
  if (!ok || v < INT32_MIN || v > INT32_MAX)
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return static_cast<int>(v);
}

QDateTime StrToDateTime(const QString& text) {
  // Date as year-month-day (one to four digits each), optionally followed by a
  // time H:mm or H:mm:ss; blanks around the parts are allowed.
  static const QRegularExpression re(
      QStringLiteral("^\\s*(\\d{1,4})\\s*-\\s*(\\d{1,2})\\s*-\\s*(\\d{1,2})"
                     "(?:\\s+(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?)?\\s*$"));
  auto m = re.match(text);
  if (m.hasMatch()) {
    int y = m.captured(1).toInt();
    if (m.captured(1).size() <= 2) y += y < 50 ? 2000 : 1900;  // two-digit years
    QDate date(y, m.captured(2).toInt(), m.captured(3).toInt());
    QTime time(0, 0, 0);
    if (!m.captured(4).isEmpty())
      time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                   m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
    if (date.isValid() && time.isValid()) return QDateTime(date, time);
  }
  throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

QString DateToStr(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

QString TimeToStr(const QTime& time) { return time.toString(QStringLiteral("H:mm:ss")); }

QString DateTimeToStr(const QDateTime& value) {
  QString out = DateToStr(value.date());
  if (value.time() != QTime(0, 0)) out += ' ' + TimeToStr(value.time());
  return out;
}

}  // namespace tessaly

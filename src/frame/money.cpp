#include "frame/money.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly {

namespace {

#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64,
              "rounding relies on the x87 80-bit extended format");
#endif

constexpr char16_t kNumerals[] = u"零壹贰叁肆伍陆柒捌玖";
// Units of the integer places 0..15: the ten places of amounts below ten
// thousand million, then on through 佰亿 仟亿 万亿 拾万亿 佰万亿 仟万亿.
constexpr char16_t kIntegerUnits[] = u"元拾佰仟万拾佰仟亿拾佰仟万拾佰仟";
constexpr int kMaxIntegerDigits = 16;

constexpr char16_t kZero = u'零';
constexpr char16_t kYuan = u'元';
constexpr char16_t kWan = u'万';
constexpr char16_t kYi = u'亿';
constexpr char16_t kJiao = u'角';
constexpr char16_t kFen = u'分';
constexpr char16_t kWhole = u'整';
constexpr char16_t kNegative = u'负';

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Capitals of an amount given as its integer digits (without leading zeros
// but the single "0" of an amount below one; possibly empty) and its decimal
// digits (possibly empty).  An integer part of 16 digits at most.
QString Capitals(QStringView integer, QStringView decimals) {
  QString r;
  r.reserve(2 * (integer.size() + decimals.size()) + 1);
  bool zero = false;  // a "零" is due before the next non-zero digit
  const qsizetype n = integer.size();
  for (qsizetype i = 0; i < n; ++i) {
    const int digit = integer[i].unicode() - u'0';
    const qsizetype place = n - 1 - i;
    if (digit == 0) {
      zero = true;
      // A zero still closes its section: 万 (unless 亿 just closed), 亿, 元.
      if (place % 8 == 4) {
        if (!r.endsWith(QChar(kYi))) r.append(QChar(kWan));
      } else if (place == 8) {
        r.append(QChar(kYi));
      } else if (place == 0) {
        r.append(QChar(kYuan));
      }
      continue;
    }
    if (zero) r.append(QChar(kZero));
    r.append(QChar(kNumerals[digit]));
    r.append(QChar(kIntegerUnits[place]));
    zero = false;
  }
  for (qsizetype i = 0; i < decimals.size(); ++i) {
    const int digit = decimals[i].unicode() - u'0';
    const qsizetype place = i + 1;
    if (digit == 0) {
      zero = true;
      continue;
    }
    if (zero && place != 1) r.append(QChar(kZero));  // never a 零 before the tenths
    r.append(QChar(kNumerals[digit]));
    if (place == 1) r.append(QChar(kJiao));
    if (place == 2) r.append(QChar(kFen));
    zero = false;
  }
  if (!r.contains(QChar(kFen))) r.append(QChar(kWhole));
  return r;
}

}  // namespace

QString AmountToCapitals(const QString& amount) {
  QStringView text(amount);
  bool negative = false;
  if (text.startsWith(u'-')) {
    negative = true;
    text = text.mid(1);
    if (text.isEmpty()) return {};
  }
  const qsizetype point = text.indexOf(u'.');
  QStringView integer = point < 0 ? text : text.left(point);
  const QStringView decimals = point < 0 ? QStringView() : text.mid(point + 1);
  for (QChar c : integer)
    if (!IsDigit(c)) return {};
  for (QChar c : decimals)
    if (!IsDigit(c)) return {};

  while (integer.size() > 1 && integer.front() == u'0') integer = integer.mid(1);
  if (integer.size() > kMaxIntegerDigits) return {};

  const auto isZero = [](QChar c) { return c == u'0'; };
  if (negative && std::all_of(integer.begin(), integer.end(), isZero) &&
      std::all_of(decimals.begin(), decimals.end(), isZero))
    negative = false;  // "-0.00" is no debt

  const QString capitals = Capitals(integer, decimals);
  return negative ? QChar(kNegative) + capitals : capitals;
}

QString DigitToCapital(QChar c) {
  return IsDigit(c) ? QString(QChar(kNumerals[c.unicode() - u'0'])) : QString();
}

QString IntegerPlaceUnit(QChar c) {
  return IsDigit(c) ? QString(QChar(kIntegerUnits[c.unicode() - u'0'])) : QString();
}

QString DecimalPlaceUnit(QChar c) {
  if (c == u'1') return QString(QChar(kJiao));
  if (c == u'2') return QString(QChar(kFen));
  return {};
}

double RoundToPlaces(int places, double x) {
  // 10^places; powers of ten up to 10^27 are exact in the 64-bit mantissa.
  constexpr int kMaxPlaces = 27;
  if (places > kMaxPlaces || !std::isfinite(x)) return x;
  long double scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  const long double product = static_cast<long double>(x) * scale;
  constexpr long double kLimit = 9223372036854775808.0L;  // 2^63
  if (!(std::fabs(product) < kLimit)) return x;
  // llrint rounds in the current mode: to nearest, an exact half to even.
  const long long n = std::llrint(product);
  return static_cast<double>(static_cast<long double>(n) / scale);
}

}  // namespace tessaly

#include "platform/gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tessaly {

QByteArray ToGbk(const QString& text) {
  QStringEncoder enc("GB18030");
  return enc.encode(text);
}

QString FromGbk(const QByteArray& bytes) {
  QStringDecoder dec("GB18030");
  return dec.decode(bytes);
}

QByteArray ToGbkOrQuestionMark(const QString& text) {
  const QByteArray all = ToGbk(text);
  QByteArray out;
  out.reserve(all.size());
  for (qsizetype i = 0; i < all.size();) {
    const auto lead = static_cast<unsigned char>(all[i]);
    if (lead < 0x81 || i + 1 >= all.size()) {
      out.append(all[i]);
      ++i;
      continue;
    }
    // A second byte 0x30-0x39 opens a GB18030 four-byte sequence.
    const auto second = static_cast<unsigned char>(all[i + 1]);
    if (second >= 0x30 && second <= 0x39) {
      out.append('?');
      i += 4;
    } else {
      out.append(all.mid(i, 2));
      i += 2;
    }
  }
  return out;
}

}  // namespace tessaly

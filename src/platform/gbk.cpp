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

}  // namespace tessaly

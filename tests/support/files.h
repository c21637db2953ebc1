#pragma once
// The bytes of a file, for tests that compare files byte for byte.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace tessaly::test {

// The whole file; empty when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace tessaly::test

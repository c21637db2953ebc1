#pragma once
// A damaged store page, as a failing disk leaves one: the b-tree page that
// holds a given text gets a header SQLite refuses, so a read that reaches it
// breaks off with "database disk image is malformed" after the rows before it.
#include <QFile>
#include <QtEndian>

namespace tessaly::test {

// Damages, in the closed store file, the page that holds marker.  Returns the
// page's number (counted from 1), or 0 when the marker is not in the file or
// lies on page 1 (the file header, which is left alone).
inline qint64 DamagePageHolding(const QString& file, const QByteArray& marker) {
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) return 0;
  const QByteArray bytes = f.readAll();
  if (bytes.size() < 100) return 0;
  qint64 pageSize = qFromBigEndian<quint16>(bytes.constData() + 16);
  if (pageSize == 1) pageSize = 65536;
  const qsizetype at = bytes.indexOf(marker);
  if (at < 0 || at / pageSize == 0) return 0;
  const qint64 page = at / pageSize;
  // An unknown page type and a nonsense cell count in the page header.
  if (!f.seek(page * pageSize) || f.write(QByteArray(8, '\xff')) != 8 || !f.flush()) return 0;
  return page + 1;
}

// A recursive select of the numbers 1..count, to fill a table in one statement.
inline QString NumbersUpTo(int count) {
  return QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ")
      .arg(count);
}

}  // namespace tessaly::test

#pragma once
// A damaged store page, as a failing disk leaves one: the b-tree page that
// holds a given text gets a header SQLite refuses, so a read that reaches it
// breaks off with "database disk image is malformed" after the rows before it.
#include <QFile>
#include <QtEndian>

namespace tessaly::test {

// Damages, in the closed store file, every page that holds marker (the
// table's page, and an index's page where the column is indexed).  Returns the
// number of pages damaged; a marker on page 1 (the file header) is left alone.
inline int DamagePagesHolding(const QString& file, const QByteArray& marker) {
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) return 0;
  const QByteArray bytes = f.readAll();
  if (bytes.size() < 100) return 0;
  qint64 pageSize = qFromBigEndian<quint16>(bytes.constData() + 16);
  if (pageSize == 1) pageSize = 65536;
  int damaged = 0;
  for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
    const qint64 page = at / pageSize;
    if (page == 0) continue;
    // An unknown page type and a nonsense cell count in the page header.
    if (!f.seek(page * pageSize) || f.write(QByteArray(8, '\xff')) != 8) return 0;
    ++damaged;
  }
  return f.flush() ? damaged : 0;
}

// A recursive select of the numbers 1..count, to fill a table in one statement.
inline QString NumbersUpTo(int count) {
  return QStringLiteral(
             "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) ")
      .arg(count);
}

}  // namespace tessaly::test

#pragma once
// A small BIFF2 reader for the tests, written from the record layout alone:
// it splits a worksheet file into records, checks that every length agrees
// with the bytes that follow and that EOF ends the file, and decodes the
// cells.  LABEL texts are read in the code page the CODEPAGE record names
// (936: GBK); a file without one is read as a reader on a western machine
// reads it, byte by byte as Latin-1.
#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>
#include <cstring>
#include <vector>

#include "platform/gbk.h"

namespace tessaly::test {

struct BiffRecord {
  int id = 0;
  QByteArray data;
};

struct BiffCell {
  int id = 0;  // 2 INTEGER, 3 NUMBER, 4 LABEL
  QByteArray attributes;
  QString text;       // LABEL: the GBK bytes decoded
  QByteArray bytes;   // LABEL: the raw bytes
  double number = 0;  // NUMBER and INTEGER
};

struct BiffSheet {
  bool ok = false;
  QString error;
  std::vector<BiffRecord> records;
  int codepage = 0;  // 0: no CODEPAGE record
  std::vector<QByteArray> formats;
  QMap<QPair<int, int>, BiffCell> cells;  // by (row, column)
  std::vector<QPair<int, int>> order;     // cells in file order
};

inline int Word(const QByteArray& b, int at) {
  return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

inline BiffSheet ReadBiff2(const QByteArray& file) {
  BiffSheet sheet;
  auto fail = [&](const QString& why) {
    sheet.error = why;
    return sheet;
  };
  int at = 0;
  while (at < file.size()) {
    if (file.size() - at < 4) return fail("truncated record header");
    BiffRecord r{Word(file, at), {}};
    int len = Word(file, at + 2);
    if (file.size() - at - 4 < len) return fail(QString("record %1 runs past the end").arg(r.id));
    r.data = file.mid(at + 4, len);
    at += 4 + len;
    sheet.records.push_back(r);
    if (r.id == 0x000A) break;
  }
  if (sheet.records.empty() || sheet.records.front().id != 0x0009) return fail("no BOF first");
  if (sheet.records.back().id != 0x000A || !sheet.records.back().data.isEmpty())
    return fail("no EOF last");
  if (at != file.size()) return fail("bytes after EOF");
  for (const BiffRecord& r : sheet.records) {
    const QByteArray& d = r.data;
    switch (r.id) {
      case 0x0042:
        if (d.size() != 2) return fail("CODEPAGE length");
        sheet.codepage = Word(d, 0);
        break;
      case 0x001E:
        if (d.isEmpty() || static_cast<unsigned char>(d[0]) != d.size() - 1)
          return fail("FORMAT length");
        sheet.formats.push_back(d.mid(1));
        break;
      case 0x0002:
      case 0x0003:
      case 0x0004: {
        if (d.size() < 7) return fail("short cell");
        BiffCell c;
        c.id = r.id;
        c.attributes = d.mid(4, 3);
        if (r.id == 0x0004) {
          if (d.size() < 8 || static_cast<unsigned char>(d[7]) != d.size() - 8)
            return fail("LABEL length");
          c.bytes = d.mid(8);
          c.text = sheet.codepage == 936 ? FromGbk(c.bytes) : QString::fromLatin1(c.bytes);
        } else if (r.id == 0x0003) {
          if (d.size() != 15) return fail("NUMBER length");
          std::memcpy(&c.number, d.constData() + 7, 8);  // little-endian machine
        } else {
          if (d.size() != 9) return fail("INTEGER length");
          c.number = Word(d, 7);
        }
        QPair<int, int> key(Word(d, 0), Word(d, 2));
        if (sheet.cells.contains(key)) return fail("cell written twice");
        sheet.cells.insert(key, c);
        sheet.order.push_back(key);
        break;
      }
      default: break;
    }
  }
  sheet.ok = true;
  return sheet;
}

}  // namespace tessaly::test

// The worksheet writer: the exact bytes of the head, of each cell record and
// of EOF, long texts, characters outside GBK, integers beyond 16 bits, and
// files that cannot be made.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/handler.h"
#include "records/biff2_reader.h"
#include "records/worksheet.h"

using namespace tessaly;

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaced strings below read
// the same as unspaced ones.
QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// Bytes a writer puts into a buffer after its head.
template <typename Fn>
QByteArray Written(Fn fn) {
  // The writer goes to a memory buffer.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  auto file = XlsCreateFile(&buffer);
  // The position after creation marks where the head ends, so only the bytes fn writes are
  // returned. No close is called, so no EOF is included either.
  const qint64 head = buffer.pos();
  fn(*file);
  // The bytes are copied out before the file object goes away at the end of the function.
  return buffer.data().mid(head);
}

}  // namespace

TEST(Worksheet, HeadIsBofCodePageFormatCountAndTheBuiltInFormats) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  auto file = XlsCreateFile(&buffer);
  // Closing straight after creation leaves a file that holds only the head and EOF.
  XlsCloseFile(*file);
  const QByteArray bytes = buffer.data();
  // CODEPAGE 936 (GBK) right after BOF.
  EXPECT_EQ(bytes.left(32), Hex("0900040005001000"
                                "42000200A803"
                                "1F0002001500"
                                "1E00080007") +
                                "General");

  // The parsed sheet checks the same bytes record by record, and not just as a prefix.
  test::BiffSheet sheet = test::ReadBiff2(bytes);
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  EXPECT_EQ(sheet.codepage, 936);
  // The first number of each pair is the format's expected length in bytes. It is checked
  // separately from the text, so a wrong length byte is caught.
  const std::vector<std::pair<int, const char*>> expected = {
      {7, "General"},
      {1, "0"},
      {4, "0.00"},
      {5, "#,##0"},
      {8, "#,##0.00"},
      {29, "/\"$/\"#,##0_);//(/\"$/\"#,##0//)"},
      {34, "/\"$/\"#,##0_);[Red]//(/\"$/\"#,##0//)"},
      {35, "/\"$/\"#,##0.00_);//(/\"$/\"#,##0.00//)"},
      {40, "/\"$/\"#,##0.00_);[Red]//(/\"$/\"#,##0.00//)"},
      {2, "0%"},
      {5, "0.00%"},
      {8, "0.00E+00"},
      {6, "m/d/yy"},
      {12, "d//-mmm//-yy"},
      {7, "d//-mmm"},
      {8, "mmm//-yy"},
      {12, "h:mm// AM/PM"},
      {15, "h:mm:ss// AM/PM"},
      {4, "h:mm"},
      {7, "h:mm:ss"},
      {13, "m/d/yy// h:mm"},
  };
  ASSERT_EQ(sheet.formats.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sheet.formats[i].size(), expected[i].first) << "format " << i;
    EXPECT_EQ(sheet.formats[i], QByteArray(expected[i].second)) << "format " << i;
  }
  // BOF, code page, count, 21 formats, EOF: nothing else.
  EXPECT_EQ(sheet.records.size(), 25u);
  EXPECT_EQ(bytes.right(4), Hex("0A000000"));
}

TEST(Worksheet, CellRecordsByteForByte) {
  struct Case {
    const char* what;
    std::function<void(TXlsFile&)> write;
    QByteArray bytes;
  };
  // The expected bytes for each kind of cell record are given in full, one case each.
  const Case cases[] = {
      {"title label", [](TXlsFile& f) { XlsWriteLabel(f, 0, 0, QStringLiteral("自动编号")); },
       Hex("04 00 10 00 00 00 00 00 00 00 00 08 D7 D4 B6 AF B1 E0 BA C5")},
      {"number 12.5", [](TXlsFile& f) { XlsWriteNumber(f, 1, 4, 12.5); },
       Hex("03 00 0F 00 01 00 04 00 00 00 00 00 00 00 00 00 00 29 40")},
      {"integer 7", [](TXlsFile& f) { XlsWriteInteger(f, 1, 0, 7); },
       Hex("02 00 09 00 01 00 00 00 00 00 00 07 00")},
      {"empty label", [](TXlsFile& f) { XlsWriteLabel(f, 3, 2, QString()); },
       Hex("04 00 08 00 03 00 02 00 00 00 00 00")},
      {"integer keeps its low 16 bits", [](TXlsFile& f) { XlsWriteInteger(f, 2, 1, 70000); },
       Hex("02 00 09 00 02 00 01 00 00 00 00 70 11")},
      {"largest row and column", [](TXlsFile& f) { XlsWriteNumber(f, 65535, 65535, -0.5); },
       Hex("03 00 0F 00 FF FF FF FF 00 00 00 00 00 00 00 00 00 E0 BF")},
      {"format record",
       [](TXlsFile& f) { XlsWriteFormat(f, QStringLiteral("yyyy-mm-dd hh:mm:ss")); },
       Hex("1E 00 14 00 13") + "yyyy-mm-dd hh:mm:ss"},
  };
  // Both sides are compared as spaced hex text, so a mismatch shows as readable bytes with the
  // case name.
  for (const Case& c : cases)
    EXPECT_EQ(Written(c.write).toHex(' ').toStdString(), c.bytes.toHex(' ').toStdString())
        << c.what;
}

// The label's length is a single byte, so at most 255 bytes of text fit. The writer cuts at the
// last whole character that stays within that limit.
TEST(Worksheet, LongLabelsKeepWholeCharactersWithinTheLengthByte) {
  struct Case {
    QString text;
    int bytes;
  };
  const QString han(200, QChar(u'汉'));  // 2 bytes each
  const Case cases[] = {
      {QString(255, 'a'), 255},
      {QString(300, 'a'), 255},
      {han, 254},                      // 127 characters; half of the 128th would be 255
      {'a' + han, 255},                // 'a' and 127 characters
      {QString(254, 'a') + han, 254},  // the two-byte character does not fit
  };
  for (const Case& c : cases) {
    QByteArray label = Written([&](TXlsFile& f) { XlsWriteLabel(f, 1, 1, c.text); });
    // The label is wrapped in the same leading bytes the head test expects first and the four
    // bytes it expects last, so the reader gets a complete stream.
    test::BiffSheet sheet = test::ReadBiff2(Hex("0900040005001000"
                                                "42000200A803") +
                                            label + Hex("0A000000"));
    ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
    const test::BiffCell& cell = sheet.cells.value({1, 1});
    EXPECT_EQ(cell.bytes.size(), c.bytes) << c.text.size();
    // Only a prefix is checked, since the cut drops the tail and must not change any character
    // before it.
    EXPECT_TRUE(c.text.startsWith(cell.text)) << "the cell holds a prefix of whole characters";
  }
}

// A spreadsheet program reads the cells in code page 936: a character GBK
// cannot hold is one "?", never a GB18030 four-byte sequence that no code
// page reads (and that would throw the following text out of step).
TEST(Worksheet, CharactersOutsideGbkBecomeQuestionMarks) {
  struct Case {
    const char* what;
    QString text;
    QString cell;
  };
  const Case cases[] = {
      {"Chinese and ASCII", QStringLiteral("北京大学 A-1"), QStringLiteral("北京大学 A-1")},
      {"GBK's own symbols", QStringLiteral("①№×éㄅ"), QStringLiteral("①№×éㄅ")},
      {"emoji between texts", QString::fromUtf16(u"张\U0001F600三"), QStringLiteral("张?三")},
      {"extension B ideograph", QString::fromUtf16(u"\U00020000号"), QStringLiteral("?号")},
      {"extension A ideograph", QStringLiteral("\u3400村"), QStringLiteral("?村")},
      {"Latin beyond GBK", QStringLiteral("Ærø"), QStringLiteral("?r?")},
      {"a long text ending outside GBK", QString(254, 'a') + QString::fromUtf16(u"\U0001F600"),
       QString(254, 'a') + '?'},
  };
  for (const Case& c : cases) {
    QByteArray label = Written([&](TXlsFile& f) { XlsWriteLabel(f, 1, 1, c.text); });
    test::BiffSheet sheet = test::ReadBiff2(Hex("0900040005001000"
                                                "42000200A803") +
                                            label + Hex("0A000000"));
    ASSERT_TRUE(sheet.ok) << c.what << ": " << sheet.error.toStdString();
    const test::BiffCell& cell = sheet.cells.value({1, 1});
    EXPECT_EQ(cell.text, c.cell) << c.what;
    // Every byte sequence is a GBK one: single bytes below 0x80, pairs after.
    for (qsizetype i = 0; i < cell.bytes.size(); ++i) {
      if (static_cast<unsigned char>(cell.bytes[i]) < 0x80) continue;
      // A byte of 0x80 or above at the very end would be half of a two-byte character.
      ASSERT_LT(i + 1, cell.bytes.size()) << c.what;
      EXPECT_GE(static_cast<unsigned char>(cell.bytes[i + 1]), 0x40) << c.what << " at " << i;
      // Skips the second byte of the pair so that it is not taken as the start of the next one.
      ++i;
    }
  }
}

TEST(Worksheet, FilesOnDisk) {
  QTemporaryDir dir;
  const QString name = dir.filePath("list.xls");
  {
    // The 5000 bytes already in the file would remain as leftovers if creating the file did not
    // empty it.
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
  }
  auto file = XlsCreateFile(name);  // an existing file is emptied
  XlsWriteLabel(*file, 0, 0, QStringLiteral("交款单位"));
  XlsWriteInteger(*file, 1, 0, 41);
  XlsCloseFile(*file);
  QFile written(name);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  test::BiffSheet sheet = test::ReadBiff2(written.readAll());
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  EXPECT_EQ(sheet.cells.value({0, 0}).text, "交款单位");
  EXPECT_EQ(sheet.cells.value({1, 0}).number, 41);
  // The three attribute bytes of the integer cell must all be zero.
  EXPECT_EQ(sheet.cells.value({1, 0}).attributes, QByteArray(3, '\0'));

  // A file that cannot be made is an error, not a silent success.
  try {
    // The folder does not exist, so the file cannot be created. The expected error text quotes the
    // path and the system's reason.
    XlsCreateFile(dir.filePath("no such folder/list.xls"));
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Text().toStdString(), ("无法创建文件“" + dir.filePath("no such folder/list.xls") +
                                       "”：No such file or directory")
                                          .toStdString());
  }
}

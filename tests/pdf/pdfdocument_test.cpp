// Whole documents: object numbering, the file layout with its offsets, the
// image and content streams of a page, and the drawn size of a page image.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QRegularExpression>

#include "lzwdecode.h"
#include "pdf/imagepage.h"
#include "pdf/pdfdocument.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

const QDateTime kCreated(QDate(2024, 3, 7), QTime(9, 5, 1));

TRasterBitmap Pixels(int w, int h, std::initializer_list<uint8_t> bgr) {
  TRasterBitmap raster(w, h);
  size_t i = 0;
  for (uint8_t b : bgr) raster.Bits()[i++] = b;
  return raster;
}

QByteArray Document(const std::vector<TRasterBitmap>& pages, TImageParams params = {}) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  auto state = BeginPDFBuild();
  for (const auto& page : pages) AddImagePage(*state, page, params);
  FinishPDFBuild(std::move(state), buffer, kCreated);
  return bytes;
}

// The text between "n 0 obj\n" and "\nendobj" of object n.
QByteArray ObjectText(const QByteArray& pdf, int n) {
  const QByteArray open = QByteArray::number(n) + " 0 obj\n";
  qsizetype at = pdf.startsWith(open) ? 0 : pdf.indexOf("\n" + open);
  if (at < 0) return {};
  if (at > 0) ++at;
  const qsizetype begin = at + open.size();
  return pdf.mid(begin, pdf.indexOf("\nendobj\n", begin) - begin);
}

QByteArray StreamData(const QByteArray& objectText) {
  const qsizetype begin = objectText.indexOf("\nstream\n") + 8;
  const qsizetype end = objectText.lastIndexOf("\nendstream");
  return objectText.mid(begin, end - begin);
}

}  // namespace

TEST(PdfDocument, OnePageOfOnePixelByteForByte) {
  const QByteArray pdf = Document({Pixels(1, 1, {0x43, 0x42, 0x41})});
  const QByteArray expected =
      QByteArray("%PDF-1.4\n%\xC8\xD2\xF0\xFE\n") +
      "1 0 obj\n<< /Type /Catalog\n/Pages 6 0 R\n>>\nendobj\n"
      "2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm1 3 0 R\n>>\n>>\nendobj\n"
      "3 0 obj\n<< /Type /XObject\n/Subtype /Image\n/Length 6\n/Filter /LZWDecode\n"
      "/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Width 1\n/Height 1\n>>\nstream\n" +
      QByteArray::fromHex("801048443808") +
      "\nendstream\nendobj\n"
      "4 0 obj\n<< /Length 32\n>>\nstream\nq\n595 0 0 595 0 247 cm\n/lm1 Do\nQ\nendstream\nendobj\n"
      "5 0 obj\n<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n"
      "/Parent 6 0 R\n>>\nendobj\n"
      "6 0 obj\n<< /Type /Pages\n/Kids [5 0 R ]\n/Count 1\n>>\nendobj\n"
      "7 0 obj\n<< /CreationDate (D:20240307090501)\n>>\nendobj\n"
      "xref\n0 8\n0000000000 65535 f \n"
      "0000000015 00000 n \n0000000064 00000 n \n0000000136 00000 n \n"
      "0000000303 00000 n \n0000000385 00000 n \n0000000490 00000 n \n"
      "0000000548 00000 n \n"
      "trailer\n<< /Size 8\n/Root 1 0 R\n/Info 7 0 R\n>>\nstartxref\n602\n%%EOF\n";
  EXPECT_EQ(pdf.size(), 837);
  EXPECT_EQ(pdf, expected);
  // Every offset points at its "k 0 obj" line; startxref at "xref".
  const int offsets[] = {15, 64, 136, 303, 385, 490, 548};
  for (int k = 1; k <= 7; ++k)
    EXPECT_TRUE(pdf.mid(offsets[k - 1]).startsWith(QByteArray::number(k) + " 0 obj\n")) << k;
  EXPECT_TRUE(pdf.mid(602).startsWith("xref\n"));
  EXPECT_FALSE(pdf.contains('\r'));
}

TEST(PdfDocument, TwoPagesAreNumberedThreeByThree) {
  const QByteArray pdf =
      Document({Pixels(1, 1, {0x43, 0x42, 0x41}), Pixels(1, 2, {1, 2, 3, 1, 2, 3})});
  EXPECT_EQ(ObjectText(pdf, 1), "<< /Type /Catalog\n/Pages 9 0 R\n>>");
  EXPECT_EQ(ObjectText(pdf, 2),
            "<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm1 3 0 R\n/lm2 6 0 R\n>>\n>>");
  EXPECT_TRUE(ObjectText(pdf, 6).startsWith("<< /Type /XObject\n/Subtype /Image\n"));
  EXPECT_TRUE(ObjectText(pdf, 6).contains("/Width 1\n/Height 2\n"));
  EXPECT_TRUE(ObjectText(pdf, 7).endsWith("/lm2 Do\nQ\nendstream"));
  EXPECT_EQ(ObjectText(pdf, 8),
            "<< /Type /Page\n/Resources 2 0 R\n/MediaBox [0 0 595 842 ]\n/Contents 7 0 R\n"
            "/Parent 9 0 R\n>>");
  EXPECT_EQ(ObjectText(pdf, 9), "<< /Type /Pages\n/Kids [5 0 R 8 0 R ]\n/Count 2\n>>");
  EXPECT_EQ(ObjectText(pdf, 10), "<< /CreationDate (D:20240307090501)\n>>");
  EXPECT_TRUE(pdf.contains("xref\n0 11\n"));
  EXPECT_TRUE(pdf.contains("trailer\n<< /Size 11\n/Root 1 0 R\n/Info 10 0 R\n>>\n"));

  // The cross-reference table: 20-byte entries, each pointing at its object.
  const qsizetype xref = pdf.indexOf("xref\n0 11\n");
  const QByteArray tail = pdf.mid(pdf.lastIndexOf("startxref\n") + 10);
  EXPECT_EQ(tail, QByteArray::number(xref) + "\n%%EOF\n");
  const qsizetype entries = xref + 10 + 20;
  for (int k = 1; k <= 10; ++k) {
    const QByteArray entry = pdf.mid(entries + (k - 1) * 20, 20);
    ASSERT_TRUE(entry.endsWith(" 00000 n \n")) << entry.constData();
    const qsizetype offset = entry.left(10).toLongLong();
    EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(k) + " 0 obj\n")) << k;
  }
}

TEST(PdfDocument, ImageDataOfTinyRasters) {
  struct Case {
    TRasterBitmap raster;
    const char* data;
  } cases[] = {
      {Pixels(1, 1, {0x43, 0x42, 0x41}), "801048443808"},
      {Pixels(1, 2, {0x43, 0x42, 0x41, 0x43, 0x42, 0x41}), "80104844381 10E02"},
  };
  for (auto& c : cases) {
    const QByteArray pdf = Document({c.raster});
    const QByteArray expected = QByteArray::fromHex(QByteArray(c.data).replace(' ', ""));
    EXPECT_EQ(StreamData(ObjectText(pdf, 3)).toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(ObjectText(pdf, 3).startsWith(
        "<< /Type /XObject\n/Subtype /Image\n/Length " + QByteArray::number(expected.size()) +
        "\n/Filter /LZWDecode\n/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n/Width 1\n/Height "))
        << ObjectText(pdf, 3).constData();
  }
}

TEST(PdfDocument, PixelsGoInAsRedGreenBlueRowByRow) {
  // 3 x 2 pixels of distinct bytes, rows wider than needed are not read.
  TRasterBitmap raster(3, 2);
  for (size_t i = 0; i < raster.Bits().size(); ++i) raster.Bits()[i] = uint8_t(10 + i);
  const LzwDecoded decoded = DecodeLzw(StreamData(ObjectText(Document({raster}), 3)));
  ASSERT_EQ(decoded.error, "");
  EXPECT_EQ(decoded.data.toHex(' '), "0c 0b 0a 0f 0e 0d 12 11 10 15 14 13 18 17 16 1b 1a 19");
}

TEST(PdfDocument, ContentStreamDrawsFromTheTopLeftCorner) {
  struct Case {
    int w, h;
    const char* line;
  } cases[] = {
      {1190, 1684, "595 0 0 842 0 0 cm"}, {794, 1123, "595 0 0 841 0 1 cm"},
      {800, 600, "595 0 0 446 0 396 cm"}, {1000, 1000, "594 0 0 594 0 248 cm"},
      {3000, 10, "595 0 0 1 0 841 cm"},
  };
  for (const auto& c : cases) {
    int32_t dw = -1, dh = -1;
    FitToPageBox(c.w, c.h, 595, 842, dw, dh);
    const QByteArray drawn = QByteArray::number(dw) + " 0 0 " + QByteArray::number(dh) + " 0 " +
                             QByteArray::number(842 - dh) + " cm";
    EXPECT_EQ(drawn, c.line) << c.w << " x " << c.h;
  }
  // The content stream itself, for a raster wider than the box: blank space below.
  TRasterBitmap wide(800, 600);
  std::fill(wide.Bits().begin(), wide.Bits().end(), 0xFF);
  const QByteArray content = ObjectText(Document({wide}), 4);
  EXPECT_EQ(content, "<< /Length 32\n>>\nstream\nq\n595 0 0 446 0 396 cm\n/lm1 Do\nQ\nendstream");
  // Another page box is followed.
  TImageParams letter;
  letter.PdfMediaWidth = 612;
  letter.PdfMediaHeight = 792;
  const QByteArray pdf = Document({wide}, letter);
  EXPECT_TRUE(ObjectText(pdf, 4).contains("\nq\n612 0 0 459 0 333 cm\n"));
  EXPECT_TRUE(ObjectText(pdf, 5).contains("/MediaBox [0 0 612 792 ]\n"));
}

TEST(PdfDocument, FitLeavesTheOutputsAloneForAnEmptySide) {
  int32_t dw = 7, dh = 9;
  FitToPageBox(0, 10, 595, 842, dw, dh);
  FitToPageBox(10, 0, 595, 842, dw, dh);
  EXPECT_EQ(dw, 7);
  EXPECT_EQ(dh, 9);
  FitToPageBox(1, 100000, 595, 842, dw, dh);  // a side that would vanish is 1
  EXPECT_EQ(dw, 1);
  EXPECT_EQ(dh, 842);
}

TEST(PdfDocument, FinishWithoutAStateWritesNothing) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  FinishPDFBuild(nullptr, buffer);
  EXPECT_TRUE(bytes.isEmpty());
}

TEST(PdfDocument, CreationDateIsTheLocalTimeNow) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QDateTime before = QDateTime::currentDateTime();
  auto state = BeginPDFBuild();
  AddImagePage(*state, Pixels(1, 1, {1, 2, 3}), {});
  FinishPDFBuild(std::move(state), buffer);
  const QDateTime after = QDateTime::currentDateTime();
  const auto m = QRegularExpression(QStringLiteral("/CreationDate \\(D:(\\d{14})\\)\n>>"))
                     .match(QString::fromLatin1(bytes));
  ASSERT_TRUE(m.hasMatch());
  const QString digits = m.captured(1);
  EXPECT_TRUE(digits == before.toString(QStringLiteral("yyyyMMddHHmmss")) ||
              digits == after.toString(QStringLiteral("yyyyMMddHHmmss")))
      << digits.toStdString();
}

TEST(PdfDocument, PadLeft) {
  EXPECT_EQ(PadLeftWith("15", 10, '0'), "0000000015");
  EXPECT_EQ(PadLeftWith("12345678901", 10, '0'), "12345678901");
  EXPECT_EQ(PadLeftWith("", 3, ' '), "   ");
}

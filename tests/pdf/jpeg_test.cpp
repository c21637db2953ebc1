// JPEG files through libjpeg: what the page export writes and what the page
// image list reads back, and files that are not what they claim to be.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>

#include "platform/jpeg.h"
#include "support/fulldisk.h"

using namespace tessaly;

namespace {

// A white page with a red, a green and a blue block and a black bar.
QImage Blocks(QImage::Format format) {
  QImage image(160, 100, format);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(0, 0, 48, 48, QColor(255, 0, 0));
  p.fillRect(56, 0, 48, 48, QColor(0, 255, 0));
  p.fillRect(112, 0, 48, 48, QColor(0, 0, 255));
  p.fillRect(0, 64, 160, 16, Qt::black);
  return image;
}

// Pixels are read at offset (y * width + x) * 3, so rows are expected packed with no padding. For
// example, (24, 24) in a 160-wide image starts at byte 11592. A tolerance of 6 per channel allows
// for JPEG loss.
void ExpectNear(const std::vector<uint8_t>& bgr, int width, int x, int y, int b, int g, int r) {
  const uint8_t* p = bgr.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
  EXPECT_NEAR(p[0], b, 6) << x << "," << y;
  EXPECT_NEAR(p[1], g, 6) << x << "," << y;
  EXPECT_NEAR(p[2], r, 6) << x << "," << y;
}

}  // namespace

TEST(Jpeg, WritesProgressiveColourFilesAndReadsThemBackAsBgr) {
  QTemporaryDir dir;
  // Formats with and without alpha, premultiplied, and 24-bit must all give the same readable
  // colour file.
  for (auto format : {QImage::Format_RGB32, QImage::Format_ARGB32,
                      QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888}) {
    // The format's enum value goes into the name, so each format gets its own file.
    const QString path = dir.filePath(QStringLiteral("page%1.jpg").arg(int(format)));
    QString error;
    ASSERT_TRUE(WriteJpegFile(path, Blocks(format), 100, true, &error)) << error.toStdString();
    JpegInfo info;
    ASSERT_TRUE(ReadJpegInfo(path, info));
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 100);
    EXPECT_EQ(info.components, 3);
    EXPECT_TRUE(info.progressive);

    int w = 0, h = 0;
    std::vector<uint8_t> bgr;
    ASSERT_TRUE(ReadJpegFile(path, w, h, bgr, &error)) << error.toStdString();
    ASSERT_EQ(w, 160);
    ASSERT_EQ(h, 100);
    ASSERT_EQ(bgr.size(), size_t(160 * 100 * 3));
    // Each point sits at the centre of its block (red 0..48, green 56..104, blue 112..160, bar
    // rows 64..80), away from edges that JPEG blurs. Red coming back as 0, 0, 255 shows the byte
    // order is blue, green, red.
    ExpectNear(bgr, w, 24, 24, 0, 0, 255);   // red
    ExpectNear(bgr, w, 80, 24, 0, 255, 0);   // green
    ExpectNear(bgr, w, 136, 24, 255, 0, 0);  // blue
    ExpectNear(bgr, w, 80, 72, 0, 0, 0);     // black
    // Row 92 lies below the black bar, in the white fill.
    ExpectNear(bgr, w, 80, 92, 255, 255, 255);
  }
}

TEST(Jpeg, PageBitmapCodesToTheSameBytesAsItsTwentyFourBitCopy) {
  // The page bitmap (32-bit) goes to the coder without a converted copy; the
  // file must be the one its 24-bit copy gives, byte for byte.
  QImage page(300, 200, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 90, 200), 3));
  p.drawEllipse(20, 20, 160, 120);
  p.setPen(Qt::black);
  p.drawText(QRect(0, 140, 300, 60), Qt::AlignCenter, QStringLiteral("收款收据 1,234.50"));
  p.fillRect(200, 10, 90, 40, QColor(250, 128, 3));
  p.end();
  for (bool progressive : {true, false}) {
    std::vector<uint8_t> direct, copied;
    // Both calls use the same quality and scan mode, so any byte difference comes from how the
    // 32-bit rows are fed to the coder.
    ASSERT_TRUE(EncodeJpeg(page, direct, 100, progressive));
    ASSERT_TRUE(EncodeJpeg(page.convertToFormat(QImage::Format_RGB888), copied, 100, progressive));
    EXPECT_EQ(direct, copied) << progressive;
  }
}

TEST(Jpeg, BaselineWhenAskedAndTheBufferIsReused) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("baseline.jpg"));
  ASSERT_TRUE(WriteJpegFile(path, Blocks(QImage::Format_RGB32), 75, false));
  JpegInfo info;
  ASSERT_TRUE(ReadJpegInfo(path, info));
  EXPECT_FALSE(info.progressive);
  // The buffer starts far larger than the image and full of 7s. The read must shrink it to exactly
  // 160 * 100 * 3 bytes.
  std::vector<uint8_t> bgr(1000000, 7);
  int w = 0, h = 0;
  ASSERT_TRUE(ReadJpegFile(path, w, h, bgr));
  EXPECT_EQ(bgr.size(), size_t(w * h * 3));
}

TEST(Jpeg, GreyFilesComeBackAsColourRows) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("grey.jpg"));
  QImage grey(40, 20, QImage::Format_Grayscale8);
  grey.fill(QColor(90, 90, 90));
  QImageWriter writer(path, "jpeg");
  // Qt builds without a JPEG plugin cannot make the grey input, so the test skips instead of
  // failing.
  if (!writer.canWrite()) GTEST_SKIP() << "no JPEG writer in Qt here";
  ASSERT_TRUE(writer.write(grey));
  JpegInfo info;
  ASSERT_TRUE(ReadJpegInfo(path, info));
  // The test only means something if the file really has one component.
  if (info.components != 1) GTEST_SKIP() << "Qt wrote a colour file";
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;
  ASSERT_TRUE(ReadJpegFile(path, w, h, bgr));
  ASSERT_EQ(bgr.size(), size_t(40 * 20 * 3));
  // A grey level of 90 must appear in all three channels of the expanded row.
  ExpectNear(bgr, w, 20, 10, 90, 90, 90);
}

TEST(Jpeg, BadFilesFailWithAReasonAndNeverAbort) {
  QTemporaryDir dir;
  std::vector<uint8_t> good;
  ASSERT_TRUE(EncodeJpeg(Blocks(QImage::Format_RGB32), good));

  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"empty.jpg", QByteArray()},
      {"text.jpg", QByteArray("this is not a picture at all")},
      {"header.jpg", QByteArray(reinterpret_cast<const char*>(good.data()), 20)},
      {"scrambled.jpg",
       [&] {
         QByteArray b(reinterpret_cast<const char*>(good.data()), qsizetype(good.size()));
         // Every third byte from index 2 up to 400 becomes 0xFF. The first two bytes stay as they
         // were, so the damage lands after the start of the file.
         for (qsizetype i = 2; i < 400 && i < b.size(); i += 3) b[i] = char(0xFF);
         return b;
       }()},
  };
  for (const auto& c : cases) {
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.bytes);
    f.close();
    int w = -1, h = -1;
    std::vector<uint8_t> bgr;
    QString error;
    EXPECT_FALSE(ReadJpegFile(path, w, h, bgr, &error)) << c.name;
    // A failed read must always give a reason, not just false.
    EXPECT_FALSE(error.isEmpty()) << c.name;
  }
  // A file cut anywhere either decodes as far as it goes (libjpeg fills the
  // rest) or fails with a reason; it never ends the program.
  for (size_t cut = 1; cut < good.size(); cut += 37) {
    int w = 0, h = 0;
    std::vector<uint8_t> bgr;
    QString reason;
    // Cuts fall every 37 bytes from 1. Success must still give a full-size image, and failure must
    // give a non-empty reason.
    if (DecodeJpeg(good.data(), cut, w, h, bgr, &reason))
      EXPECT_EQ(bgr.size(), size_t(160 * 100 * 3)) << cut;
    else
      EXPECT_FALSE(reason.isEmpty()) << cut;
  }
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;
  QString error;
  EXPECT_FALSE(ReadJpegFile(dir.filePath(QStringLiteral("missing.jpg")), w, h, bgr, &error));
  // The reason for a missing file is the system's own message, passed through unchanged.
  EXPECT_EQ(error, QStringLiteral("No such file or directory"));
  JpegInfo info;
  EXPECT_FALSE(ReadJpegInfo(dir.filePath(QStringLiteral("missing.jpg")), info));
}

TEST(Jpeg, WriteFailuresAreReported) {
  QTemporaryDir dir;
  QString error;
  // The folder does not exist, so opening the output fails before any coding.
  EXPECT_FALSE(WriteJpegFile(dir.filePath(QStringLiteral("no/such/folder/page.jpg")),
                             Blocks(QImage::Format_RGB32), 100, true, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(
      WriteJpegFile(dir.filePath(QStringLiteral("null.jpg")), QImage(), 100, true, &error));
  // A null image must fail without leaving even an empty file behind.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("null.jpg"))));
}

// A page file that cannot be written completely (the disk fills up) leaves
// the older file of that name and names the system's reason.
TEST(Jpeg, FullDiskKeepsTheOlderFileAndNamesTheReason) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("page0001.jpg"));
  {
    // The scope closes the file, so "older page" is on disk before the write under test starts.
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older page");
  }
  QString error;
  bool written = true;
  {
    // The limit lasts only until the closing brace. The coded page exceeds 200 bytes, so the write
    // must fail partway.
    test::ScopedFileSizeLimit limit(200);
    ASSERT_TRUE(limit.Ok());
    written = WriteJpegFile(path, Blocks(QImage::Format_RGB32), 100, true, &error);
  }
  EXPECT_FALSE(written);
  // "File too large" is the system's message for going over a file size limit.
  EXPECT_EQ(error.toStdString(), "File too large");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("older page"));
  // Counting hidden files too, only the older file remains, so a failed write leaves no partial or
  // temporary file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The page image list and the PDF file written from it, checked with an
// independent reader (qpdf): the file's structure, and each page's decoded
// image against the pixels that libjpeg decoded from the page file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <optional>
#include <vector>

#include "pages.h"
#include "pdf/imagelist.h"
#include "pdf/imagepage.h"
#include "platform/handler.h"
#include "platform/jpeg.h"
#include "support/chinesetexts.h"
#include "support/files.h"
#include "support/fulldisk.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

struct Run {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

Run Qpdf(const QStringList& args) {
  QProcess process;
  process.start(QStringLiteral("qpdf"), args);
  Run run;
  if (!process.waitForFinished(300000)) return run;
  run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

bool HaveQpdf() { return !QStandardPaths::findExecutable(QStringLiteral("qpdf")).isEmpty(); }

// The decoded data of one object's stream, as qpdf reads it.
QByteArray DecodedStream(const QString& pdf, int object) {
  const Run run = Qpdf({QStringLiteral("--show-object=%1").arg(object),
                        QStringLiteral("--filtered-stream-data"), pdf});
  EXPECT_EQ(run.exitCode, 0) << run.err.constData();
  return run.out;
}

void ExpectQpdfCheckPasses(const QString& pdf, int pages) {
  const Run check = Qpdf({QStringLiteral("--check"), pdf});
  EXPECT_EQ(check.exitCode, 0) << check.out.constData() << check.err.constData();
  EXPECT_TRUE(check.out.contains("No syntax or stream encoding errors found"))
      << check.out.constData();
  const Run count = Qpdf({QStringLiteral("--show-npages"), pdf});
  EXPECT_EQ(count.out.trimmed().toInt(), pages);
}

// The pixels the page image list gets from a file, as red, green, blue rows.
QByteArray RgbFromFile(const QString& path) {
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;
  EXPECT_TRUE(ReadJpegFile(path, w, h, bgr));
  TRasterBitmap raster;
  raster.Assign(w, h, std::move(bgr));
  const std::vector<uint8_t> rgb = RgbOf(raster);
  return QByteArray(reinterpret_cast<const char*>(rgb.data()), qsizetype(rgb.size()));
}

class PageList : public ::testing::Test {
 protected:
  // Writes count receipt-like JPEG page files; returns their paths.
  QStringList MakePages(int count, int width = 794, int height = 1123) {
    QStringList paths;
    for (int i = 0; i < count; ++i) {
      const QString path = dir.filePath(QStringLiteral("%1%2.jpg").arg(pagesMade++).arg(i));
      EXPECT_TRUE(WriteJpegFile(path, ReceiptPage(i + 1, width, height)));
      paths << path;
    }
    return paths;
  }
  // Fills the list as the PDF commands do: a blank entry, its source with
  // "::" and the entry number, and the LZW codec.
  void Fill(const QStringList& paths) {
    list.RemoveAllEntries();
    list.HoldRefresh();
    for (int i = 0; i < paths.size(); ++i) {
      list.InsertBlankEntry(i);
      list.SetEntrySource(i, paths[i] + "::" + QString::number(i));
      list.EntryIO().EntryParams(i)->PdfImageCodec = picLZW;
    }
    list.ReleaseRefresh();
  }
  QString Out(const QString& name) const { return dir.filePath(name); }

  QTemporaryDir dir;
  TMultiImageList list;
  int pagesMade = 0;
};

}  // namespace

TEST_F(PageList, EntriesAndTheirRecords) {
  list.InsertBlankEntry(0);
  list.InsertBlankEntry(5);  // past the end: appended
  list.InsertBlankEntry(0);
  ASSERT_EQ(list.Count(), 3);
  const TImageParams* params = list.EntryParams(2);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->PdfImageCodec, 2);
  EXPECT_EQ(params->PdfMediaWidth, 595);
  EXPECT_EQ(params->PdfMediaHeight, 842);
  EXPECT_EQ(list.EntryParams(3), nullptr);
  EXPECT_EQ(list.EntryParams(-1), nullptr);

  list.SetEntrySource(1, QStringLiteral("/x/a::b/12340001.jpg::7"));
  EXPECT_EQ(list.EntrySource(1), QStringLiteral("/x/a::b/12340001.jpg::7"));
  EXPECT_EQ(list.EntryFileName(1), QStringLiteral("/x/a::b/12340001.jpg"));
  EXPECT_FALSE(list.EntryLoaded(1));  // nothing is read when the source is set

  TMultiImageIO& io = list.EntryIO();
  EXPECT_EQ(&io, &list.EntryIO());
  EXPECT_EQ(io.List(), &list);
  io.EntryParams(1)->PdfImageCodec = picLZW;
  EXPECT_EQ(list.EntryParams(1)->PdfImageCodec, picLZW);

  list.HoldRefresh();
  list.HoldRefresh();
  list.ReleaseRefresh();
  EXPECT_EQ(list.RefreshCount(), 0);
  list.ReleaseRefresh();
  EXPECT_EQ(list.RefreshCount(), 1);
  list.ReleaseRefresh();  // no hold left: it only refreshes
  EXPECT_EQ(list.RefreshHolds(), 0);
  EXPECT_EQ(list.RefreshCount(), 2);

  list.RemoveAllEntries();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(io.EntryParams(0), nullptr);
}

TEST_F(PageList, OnePageFromAJpegFile) {
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
  const QStringList pages = MakePages(1);
  Fill(pages);
  const QString pdf = Out(QStringLiteral("单位_1234.PDF"));
  list.EntryIO().SavePagesAsPDFFile(pdf);
  ExpectQpdfCheckPasses(pdf, 1);
  const QByteArray bytes = test::FileBytes(pdf);
  EXPECT_TRUE(bytes.contains("trailer\n<< /Size 8\n/Root 1 0 R\n/Info 7 0 R\n>>\n"));
  EXPECT_TRUE(bytes.contains("\n4 0 obj\n<< /Length 30\n>>\nstream\nq\n595 0 0 841 0 1 cm\n"));
  EXPECT_TRUE(bytes.contains("/Width 794\n/Height 1123\n"));
  EXPECT_EQ(DecodedStream(pdf, 3), RgbFromFile(pages[0]));
  EXPECT_TRUE(list.EntryLoaded(0));
  EXPECT_EQ(list.EntryWidth(0), 794);
}

TEST_F(PageList, PagesFollowTheEntryOrder) {
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
  const QStringList two = MakePages(2);
  Fill(two);
  const QString pdf2 = Out(QStringLiteral("two.PDF"));
  list.EntryIO().SavePagesAsPDFFile(pdf2);
  ExpectQpdfCheckPasses(pdf2, 2);
  EXPECT_EQ(DecodedStream(pdf2, 3), RgbFromFile(two[0]));
  EXPECT_EQ(DecodedStream(pdf2, 6), RgbFromFile(two[1]));
  EXPECT_NE(RgbFromFile(two[0]), RgbFromFile(two[1]));

  const QStringList fifty = MakePages(50, 397, 561);
  Fill(fifty);
  const QString pdf50 = Out(QStringLiteral("fifty.PDF"));
  list.EntryIO().SavePagesAsPDFFile(pdf50);
  ExpectQpdfCheckPasses(pdf50, 50);
  for (int page : {1, 2, 25, 50})
    EXPECT_EQ(DecodedStream(pdf50, 3 * page), RgbFromFile(fifty[page - 1])) << "page " << page;
  const QByteArray bytes = test::FileBytes(pdf50);
  EXPECT_TRUE(bytes.contains("/lm50 150 0 R\n>>\n>>"));
  EXPECT_TRUE(bytes.contains("/Count 50\n"));
}

TEST_F(PageList, ImagesThatClearTheCodeTableSeveralTimes) {
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
  // Pixels of a few values, zero among them, and pure noise: both run through
  // many table clears; qpdf must get every byte back.
  TRasterBitmap few(400, 300);
  std::mt19937 rng(11);
  for (auto& b : few.Bits()) b = uint8_t((rng() % 4) * 60);
  const TRasterBitmap noise = NoisyRaster(300, 200);
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto state = BeginPDFBuild();
    AddImagePage(*state, few, {});
    AddImagePage(*state, noise, {});
    FinishPDFBuild(std::move(state), buffer);
  }
  const QString pdf = Out(QStringLiteral("clears.pdf"));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  ExpectQpdfCheckPasses(pdf, 2);
  const std::vector<uint8_t> rgbFew = RgbOf(few), rgbNoise = RgbOf(noise);
  EXPECT_EQ(DecodedStream(pdf, 3),
            QByteArray(reinterpret_cast<const char*>(rgbFew.data()), qsizetype(rgbFew.size())));
  EXPECT_EQ(DecodedStream(pdf, 6),
            QByteArray(reinterpret_cast<const char*>(rgbNoise.data()), qsizetype(rgbNoise.size())));
}

TEST_F(PageList, AnUnreadableFileStillGivesAPage) {
  if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
  QStringList pages = MakePages(1, 200, 283);
  const QString broken = dir.filePath(QStringLiteral("broken.jpg"));
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a jpeg");
  f.close();
  Fill({dir.filePath(QStringLiteral("missing0001.jpg")), pages[0], broken});
  const QString pdf = Out(QStringLiteral("substitute.PDF"));
  list.EntryIO().SavePagesAsPDFFile(pdf);
  ExpectQpdfCheckPasses(pdf, 3);
  EXPECT_TRUE(list.EntryIsSubstitute(0));
  EXPECT_FALSE(list.EntryIsSubstitute(1));
  EXPECT_TRUE(list.EntryIsSubstitute(2));
  TRasterBitmap substitute;
  TMultiImageList::MakeSubstitutePicture(substitute);
  ASSERT_GE(substitute.Width(), 1);
  const std::vector<uint8_t> rgb = RgbOf(substitute);
  const QByteArray expected(reinterpret_cast<const char*>(rgb.data()), qsizetype(rgb.size()));
  EXPECT_EQ(DecodedStream(pdf, 3), expected);
  EXPECT_EQ(DecodedStream(pdf, 6), RgbFromFile(pages[0]));
  EXPECT_EQ(DecodedStream(pdf, 9), expected);
}

TEST_F(PageList, TheSameListTwiceDiffersOnlyInTheDate) {
  Fill(MakePages(2, 120, 170));
  const QString a = Out(QStringLiteral("a.PDF")), b = Out(QStringLiteral("b.PDF"));
  list.EntryIO().SavePagesAsPDFFile(a);
  list.EntryIO().SavePagesAsPDFFile(b);
  QByteArray first = test::FileBytes(a), second = test::FileBytes(b);
  ASSERT_EQ(first.size(), second.size());
  const qsizetype at = first.indexOf("(D:");
  ASSERT_GT(at, 0);
  EXPECT_EQ(first.left(at), second.left(at));
  EXPECT_EQ(first.mid(at + 17), second.mid(at + 17));
  EXPECT_EQ(list.Count(), 2);  // the entries stay for the caller to clear
}

// A long document reports as it goes, also while its coded pages are copied
// into the file at the end, so the windows can repaint all the way.
TEST_F(PageList, ReportsWhileCodingAndWhileCopyingIntoTheFile) {
  Fill(MakePages(3, 120, 170));
  std::vector<std::pair<int, int>> calls;
  list.EntryIO().OnPageWritten = [&](int done, int count) { calls.emplace_back(done, count); };
  list.EntryIO().SavePagesAsPDFFile(Out(QStringLiteral("progress.PDF")));
  list.EntryIO().OnPageWritten = nullptr;
  // each page as it is coded, then each page as it is copied
  const std::vector<std::pair<int, int>> expected{{1, 3}, {2, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}};
  EXPECT_EQ(calls, expected);

  // The document tells when each page's picture has reached the file.
  QByteArray spooled, bytes;
  QBuffer spool(&spooled), out(&bytes);
  spool.open(QIODevice::ReadWrite);
  out.open(QIODevice::WriteOnly);
  auto state = BeginPDFBuild();
  state->Spool = &spool;
  for (int i = 0; i < 3; ++i) AddImagePage(*state, NoisyRaster(60 + i, 40), {});
  std::vector<qint64> reached;
  state->OnImageEmitted = [&] { reached.push_back(bytes.size()); };
  FinishPDFBuild(std::move(state), out);
  ASSERT_EQ(reached.size(), 3u);
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const qsizetype image = bytes.indexOf(QByteArray::number(3 * page) + " 0 obj\n");
    ASSERT_GT(image, 0);
    EXPECT_EQ(reached[page - 1], bytes.indexOf("endobj\n", image) + 7);
  }
}

TEST_F(PageList, AnExistingFileIsReplaced) {
  Fill(MakePages(1, 60, 80));
  const QString pdf = Out(QStringLiteral("old.PDF"));
  QFile old(pdf);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write(QByteArray(2000000, 'x'));
  old.close();
  list.EntryIO().SavePagesAsPDFFile(pdf);
  const QByteArray bytes = test::FileBytes(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF-1.4\n"));
  EXPECT_TRUE(bytes.endsWith("%%EOF\n"));
  EXPECT_LT(bytes.size(), 100000);
}

TEST_F(PageList, NothingIsWrittenWithoutEntries) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  list.EntryIO().SavePagesAsPDF(buffer);
  TMultiImageIO detached;
  detached.SavePagesAsPDF(buffer);
  EXPECT_TRUE(bytes.isEmpty());
}

TEST_F(PageList, AFileThatCannotBeCreated) {
  Fill(MakePages(1, 60, 80));
  const QString pdf = dir.filePath(QStringLiteral("Exportpdf/单位_7.PDF"));  // no such folder
  try {
    list.EntryIO().SavePagesAsPDFFile(pdf);
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.Text().toStdString(),
              QStringLiteral("无法创建文件“%1”：No such file or directory").arg(pdf).toStdString());
  }
}

// A disk that runs full while the file is written: the caller hears of it
// and no truncated file is left.  The file size limit of the process stands
// in for the full disk.
TEST_F(PageList, AFullDiskIsReportedAndLeavesNoFile) {
  Fill(MakePages(3, 400, 560));
  const QString pdf = Out(QStringLiteral("full.PDF"));
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 20000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  QString message;
  try {
    list.EntryIO().SavePagesAsPDFFile(pdf);
  } catch (const AppError& e) {
    message = e.Text();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(message.startsWith(QStringLiteral("Cannot write file \"%1\". ").arg(pdf)))
      << message.toStdString();
  EXPECT_FALSE(QFile::exists(pdf));
  // With room again the same list writes the whole file.
  list.EntryIO().SavePagesAsPDFFile(pdf);
  EXPECT_GT(QFileInfo(pdf).size(), 20000);
}

// The file is written through temporary files beside it, yet holds the same
// bytes as the document written straight into memory.
TEST_F(PageList, TheFileHoldsTheBytesOfTheDocumentInMemory) {
  Fill(MakePages(3, 200, 283));
  QByteArray inMemory;
  {
    QBuffer buffer(&inMemory);
    buffer.open(QIODevice::WriteOnly);
    list.EntryIO().SavePagesAsPDF(buffer);
  }
  const QString pdf = Out(QStringLiteral("three.PDF"));
  list.EntryIO().SavePagesAsPDFFile(pdf);
  const QByteArray onDisk = test::FileBytes(pdf);
  ASSERT_EQ(onDisk.size(), inMemory.size());
  const qsizetype at = onDisk.indexOf("(D:");
  ASSERT_GT(at, 0);
  EXPECT_EQ(onDisk.left(at), inMemory.left(at));
  EXPECT_EQ(onDisk.mid(at + 17), inMemory.mid(at + 17));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".PDF"),
            QStringList{"three.PDF"});
}

// A disk that runs full leaves the older file as it was and no temporary
// file beside it, and the message names the system's reason wherever the
// writing stops: in the coded pages' spool (large pages go straight to it,
// small ones wait in its buffer) or in the finished file.  Also with Qt's
// texts in Chinese as the program runs (not "未知错误").
TEST_F(PageList, AFullDiskKeepsTheOlderFile) {
  const QString pdf = Out(QStringLiteral("older.PDF"));
  const QString whole = Out(QStringLiteral("whole.PDF"));
  struct Pages {
    int count, width, height;
  };
  for (const Pages& pages : {Pages{3, 400, 560}, Pages{5, 200, 266}}) {
    Fill(MakePages(pages.count, pages.width, pages.height));
    {
      QFile old(pdf);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("older file");
    }
    // The whole file's size: limits below it stop the writing at every
    // stretch; one byte below it lets the pages through and stops the
    // finished file at its end.
    list.EntryIO().SavePagesAsPDFFile(whole);
    const auto size = rlim_t(QFileInfo(whole).size());
    QFile::remove(whole);
    std::vector<rlim_t> limits;
    for (rlim_t eighth = 1; eighth < 8; ++eighth) limits.push_back(size * eighth / 8);
    limits.push_back(size - 1);
    const QStringList before = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const bool chinese : {false, true}) {
      std::optional<test::ScopedChineseTexts> texts;
      if (chinese) {
        texts.emplace();
        ASSERT_TRUE(texts->Ok());
      }
      for (const rlim_t limit : limits) {
        SCOPED_TRACE(testing::Message() << pages.count << " pages " << pages.width << "x"
                                        << pages.height << ", " << (chinese ? "Chinese" : "English")
                                        << " texts, limit " << limit << " of " << size);
        QString message;
        {
          test::ScopedFileSizeLimit full(limit);
          ASSERT_TRUE(full.Ok());
          try {
            list.EntryIO().SavePagesAsPDFFile(pdf);
          } catch (const AppError& e) {
            message = e.Text();
          }
        }
        EXPECT_EQ(
            message.toStdString(),
            QStringLiteral("Cannot write file \"%1\". File too large").arg(pdf).toStdString());
        EXPECT_EQ(test::FileBytes(pdf), "older file");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), before);
      }
    }
  }
}

// Page file names and the JPEG export filter, read back with libjpeg.
#include "output/report/jpegexport.h"

#include <jpeglib.h>

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "output/report/preview.h"
#include "output/report/report_support.h"
#include "platform/handler.h"

namespace tessaly {
namespace {

using namespace test;

// Each case traces how a page number joins a target: the number is padded to four digits and put
// before the last suffix, which the ext argument replaces, so "/p/a.b.jpg" with "png" and page 1
// gives "/p/a.b0001.png"; 12345 already has five digits and stays whole, and a dot in a folder
// name is not taken as a suffix.
TEST_F(ReportTest, PageFileNames) {
  struct Case {
    QString target, ext;
    int page;
    QString expected;
  } cases[] = {
      {"/p/Exportone/X.jpg", "jpg", 1, "/p/Exportone/X0001.jpg"},
      {"/p/Exportone/X.jpg", "jpg", 2, "/p/Exportone/X0002.jpg"},
      {"/p/Exportone/20080007.jpg", "jpg", 12, "/p/Exportone/200800070012.jpg"},
      {"/p/X.jpg", "jpg", 12345, "/p/X12345.jpg"},
      {"/p/X", "jpg", 3, "/p/X0003.jpg"},
      {"/p/a.b.jpg", "png", 1, "/p/a.b0001.png"},
      {"/p.d/X", "jpg", 1, "/p.d/X0001.jpg"},
      {"X.jpg", "jpg", 1, "X0001.jpg"},
      {"/p/北京单位_7.jpg", "jpg", 1, "/p/北京单位_70001.jpg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TReport::PageFileName(c.target, c.ext, c.page), c.expected)
        << c.target.toStdString() << " " << c.page;
}

// What libjpeg itself reads from a file's header, and the decoded pixels.
struct JpegRead {
  // Stays false unless decoding reaches the end; the error path returns a fresh default, so no
  // half-filled result escapes.
  bool ok = false;
  int width = 0, height = 0, components = 0;
  J_COLOR_SPACE space = JCS_UNKNOWN;
  bool progressive = false;
  QImage image;
};

// The cast in error_exit turns the err pointer, which points at mgr, into this struct, so mgr must
// stay the first member.
struct JpegErrorExit {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

JpegRead ReadWithLibjpeg(const QString& path) {
  JpegRead out;
  FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (!f) return out;
  jpeg_decompress_struct cinfo;
  JpegErrorExit err;
  cinfo.err = jpeg_std_error(&err.mgr);
  // error_exit must not return to libjpeg; it jumps back to the setjmp below.
  err.mgr.error_exit = [](j_common_ptr c) {
    longjmp(reinterpret_cast<JpegErrorExit*>(c->err)->jump, 1);
  };
  // Nonzero only when error_exit jumped here; the decoder is destroyed and the file closed before
  // returning.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::fclose(f);
    return JpegRead{};
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  // Colour space, components and progressive mode are read from the header before out_color_space
  // is set, so they describe the file as written.
  jpeg_read_header(&cinfo, TRUE);
  out.width = int(cinfo.image_width);
  out.height = int(cinfo.image_height);
  out.components = cinfo.num_components;
  out.space = cinfo.jpeg_color_space;
  out.progressive = cinfo.progressive_mode;
  // Asks libjpeg to convert to RGB, three bytes per pixel, the layout of the Format_RGB888
  // scanlines filled below.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  out.image = QImage(out.width, out.height, QImage::Format_RGB888);
  // Decodes one row per call straight into the image; output_scanline advances with each row read.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.image.scanLine(int(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  out.ok = true;
  return out;
}

TEST_F(ReportTest, JpegExportWritesOneProgressiveColourFilePerPage) {
  TJPEGExportFilter filter;
  // The filter only has to exist to be found in the registered list.
  EXPECT_NE(
      std::find(TExportFilter::Registered().begin(), TExportFilter::Registered().end(), &filter),
      TExportFilter::Registered().end());
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(kDefaultTemplate));
  ReportRow second = KnownReceipt();
  second["jkdw"] = QStringLiteral("第二家单位");
  report.SetDataProvider([&] { return ReportRows{KnownReceipt(), second}; });

  QString target = Path("20080007.jpg");
  // Without pages nothing is written.
  report.ExportPages(filter, target);
  EXPECT_FALSE(QFile::exists(Path("200800070001.jpg")));

  ASSERT_TRUE(report.ComposePages());
  // A 100000-byte stale file; reading it back as a 794×1123 JPEG shows that it was replaced.
  WriteFile(Path("200800070001.jpg"), QByteArray(100000, 'x'));  // an old file is replaced
  // Pending events run before each page, even one that composes anew.
  int ran = 0;
  // Runs while the export handles pending events, composing the pages again during the export; ran
  // == 1 shows it ran exactly once.
  QTimer::singleShot(0, [&] {
    ++ran;
    report.ComposePages();
  });
  report.ExportPages(filter, target);
  EXPECT_EQ(ran, 1);

  for (int page : {1, 2}) {
    // Pads to four digits, 1 → "0001", the same name PageFileName builds.
    QString file = Path(QStringLiteral("20080007%1.jpg").arg(page, 4, 10, QLatin1Char('0')));
    JpegRead jpeg = ReadWithLibjpeg(file);
    ASSERT_TRUE(jpeg.ok) << file.toStdString();
    EXPECT_EQ(jpeg.width, 794);
    EXPECT_EQ(jpeg.height, 1123);
    EXPECT_EQ(jpeg.components, 3);
    EXPECT_EQ(jpeg.space, JCS_YCbCr);
    EXPECT_TRUE(jpeg.progressive);
    // The decoded page matches the page drawn directly (quality 100).
    QImage drawn = RenderPage(report.Pages()[size_t(page - 1)], 96, QImage::Format_RGB32);
    // Samples every third pixel each way, about 265 × 375 ≈ 99,000 points, and counts those whose
    // grey differs by over 40.
    int far = 0;
    for (int y = 0; y < drawn.height(); y += 3)
      for (int x = 0; x < drawn.width(); x += 3)
        if (std::abs(qGray(drawn.pixel(x, y)) - qGray(jpeg.image.pixel(x, y))) > 40) ++far;
    EXPECT_LT(far, 50) << page;
  }
  EXPECT_FALSE(QFile::exists(Path("200800070003.jpg")));
  // The second page carries the second row: its payer differs from the first's.
  QImage one = ReadWithLibjpeg(Path("200800070001.jpg")).image;
  QImage two = ReadWithLibjpeg(Path("200800070002.jpg")).image;
  // The band at y 175–200 differs between the two pages, while the lower band at y 400–700 is
  // identical.
  EXPECT_NE(one.copy(140, 175, 360, 25), two.copy(140, 175, 360, 25));
  EXPECT_EQ(one.copy(0, 400, 794, 300), two.copy(0, 400, 794, 300));
}

TEST_F(ReportTest, JpegExportIntoAMissingFolderIsAnError) {
  TJPEGExportFilter filter;
  TReport report;
  ASSERT_TRUE(report.ComposePages());
  QString target = Path("no/such/folder/X.jpg");
  try {
    report.ExportPages(filter, target);
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    // The message names the page-one file, so the failure comes when the first page is created.
    EXPECT_EQ(e.Text().toStdString(), QStringLiteral("无法创建文件“%1”：No such file or directory")
                                          .arg(Path("no/such/folder/X0001.jpg"))
                                          .toStdString());
  }
  // ExportPages throws AppError and leaves showing it to the caller, so no box is recorded.
  EXPECT_TRUE(prompts.boxes.empty());  // the caller's handler shows it
}

TEST_F(ReportTest, PreviewExportsThroughTheRegisteredFilter) {
  ModalWatchdog watchdog;
  TJPEGExportFilter filter;
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(kDefaultTemplate));
  report.SetDataProvider([] { return ReportRows{KnownReceipt()}; });
  // Answers the save dialog the Export button opens.
  prompts.answers.push_back(Path("preview.jpg"));
  QObject::connect(&report, &TReport::PreviewOpened, [&](QWidget* w) {
    auto* preview = qobject_cast<TReportPreview*>(w);
    // Export is clicked only after Composed, so pages exist, and a zero-delay timer defers the
    // click until the signal has returned.
    QObject::connect(preview, &TReportPreview::Composed, preview, [preview] {
      QTimer::singleShot(0, preview, [preview] {
        QTest::mouseClick(preview->findChild<QPushButton*>("btnExport"), Qt::LeftButton);
        preview->close();
      });
    });
  });
  report.OpenPreview();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "save");
  // The chosen path gets "0001" added, as PageFileName does for page one.
  EXPECT_TRUE(ReadWithLibjpeg(Path("preview0001.jpg")).ok);
}

}  // namespace
}  // namespace tessaly

// The report's runs: loading a template, composing from the data set, errors,
// runs while a composition is going on, and printing through the dialog.
#include "output/report/report.h"

#include <QProcess>
#include <QWidget>
#include <vector>

#include "output/report/report_support.h"
#include "platform/handler.h"

namespace tessaly {
namespace {

using namespace test;

TEST_F(ReportTest, LoadTemplateAddsExtensionAndKeepsOldTemplateWhenMissing) {
  WriteFile(Path("a.rmf"), SmallTemplate("A"));
  WriteFile(Path("b.txt"), SmallTemplate("B"));
  TReport report;
  EXPECT_FALSE(report.LoadTemplate(Path("a.rmf.missing")));
  EXPECT_TRUE(report.Template().items.empty()) << "the empty report before the first load";

  EXPECT_TRUE(report.LoadTemplate(Path("a")));  // ".rmf" added
  EXPECT_EQ(report.FileName(), Path("a.rmf"));
  ASSERT_EQ(report.Template().items.size(), 2u);
  EXPECT_EQ(report.Template().items[0].text, "A");

  for (const QString& missing : {Path("missing"), Path("missing.rmf"), Path("b")}) {
    EXPECT_FALSE(report.LoadTemplate(missing)) << missing.toStdString();
    EXPECT_EQ(report.Template().items[0].text, "A");
    EXPECT_EQ(report.FileName(), Path("a.rmf"));
  }
  EXPECT_TRUE(report.LoadTemplate(Path("b.txt")));  // an extension of its own stays
  EXPECT_EQ(report.Template().items[0].text, "B");
  EXPECT_EQ(report.FileName(), Path("b.txt"));
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(ReportTest, ComposesOnePagePerRowReadingTheRowsAfresh) {
  WriteFile(Path("t.rmf"), SmallTemplate(QStringLiteral("交款单位：[jkdw] [missing]")));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("t")));
  ReportRows rows(3);
  for (int i = 0; i < 3; ++i) rows[size_t(i)]["jkdw"] = QStringLiteral("单位%1").arg(i + 1);
  int calls = 0;
  report.SetDataProvider([&] {
    ++calls;
    return rows;
  });
  std::vector<int> signalled;
  QObject::connect(&report, &TReport::PagesComposed, [&](int n) { signalled.push_back(n); });

  ASSERT_TRUE(report.ComposePages());
  ASSERT_EQ(report.PageCount(), 3);
  EXPECT_EQ(TextsOf(report.Pages()[1]), QStringLiteral("交款单位：单位2 "));
  EXPECT_EQ(report.Pages()[0].sizeMm, QSizeF(210, 297));

  rows.resize(1);
  rows[0]["jkdw"] = QStringLiteral("改过的单位");
  ASSERT_TRUE(report.ComposePages());
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(report.PageCount(), 1);
  EXPECT_EQ(TextsOf(report.Pages()[0]), QStringLiteral("交款单位：改过的单位 "));

  rows.clear();
  EXPECT_TRUE(report.ComposePages());
  EXPECT_EQ(report.PageCount(), 0);
  EXPECT_EQ(signalled, (std::vector<int>{3, 1, 0}));
  EXPECT_TRUE(prompts.boxes.empty());

  // Without a data set the form composes once, its fields empty.
  report.SetDataProvider(nullptr);
  ASSERT_TRUE(report.ComposePages());
  ASSERT_EQ(report.PageCount(), 1);
  EXPECT_EQ(TextsOf(report.Pages()[0]), QStringLiteral("交款单位： "));
}

TEST_F(ReportTest, CompositionErrorsAreShownCaptionedErrorAndLeaveNoPages) {
  WriteFile(Path("good.rmf"), SmallTemplate("[jkdw]"));
  WriteFile(Path("broken.rmf"), "{ \"format\": \"tessaly-report\", \"items\": [ ");
  TReport report;
  report.SetDataProvider([] { return ReportRows(2); });
  ASSERT_TRUE(report.LoadTemplate(Path("good")));
  ASSERT_TRUE(report.ComposePages());
  ASSERT_EQ(report.PageCount(), 2);

  // A file that is not a valid template is loaded; the composition says why.
  EXPECT_TRUE(report.LoadTemplate(Path("broken")));
  EXPECT_FALSE(report.TemplateError().isEmpty());
  EXPECT_FALSE(report.ComposePages());
  EXPECT_EQ(report.PageCount(), 0);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "notice");
  EXPECT_EQ(prompts.boxes[0].caption, "错误");
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Stop);
  EXPECT_TRUE(prompts.boxes[0].text.contains("broken.rmf")) << prompts.LastText().toStdString();

  // An error of the data set.
  ASSERT_TRUE(report.LoadTemplate(Path("good")));
  report.SetDataProvider([]() -> ReportRows { throw AppError(QStringLiteral("无法读取打印表")); });
  EXPECT_FALSE(report.ComposePages());
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[1].caption, "错误");
  EXPECT_EQ(prompts.boxes[1].text, "无法读取打印表");
  EXPECT_EQ(report.PageCount(), 0);
  EXPECT_FALSE(report.Busy());
}

TEST_F(ReportTest, WhileComposingLoadComposePreviewAndPrintDoNothing) {
  ModalWatchdog watchdog;
  WriteFile(Path("one.rmf"), SmallTemplate("one"));
  WriteFile(Path("two.rmf"), SmallTemplate("two"));
  PdfFilePrinting printing(Path("never.pdf"));
  PrintingInstall install(&printing);
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("one")));
  bool inner[3] = {true, true, true};
  int previews = 0;
  QObject::connect(&report, &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    w->close();
  });
  report.SetDataProvider([&] {
    EXPECT_TRUE(report.Busy());
    inner[0] = report.LoadTemplate(Path("two"));
    inner[1] = report.ComposePages();
    report.OpenPreview();
    inner[2] = report.PrintWithDialog();
    return ReportRows(2);
  });
  ASSERT_TRUE(report.ComposePages());
  EXPECT_FALSE(inner[0]);
  EXPECT_FALSE(inner[1]);
  EXPECT_FALSE(inner[2]);
  EXPECT_EQ(previews, 0);
  EXPECT_TRUE(printing.requests.empty());
  EXPECT_EQ(report.FileName(), Path("one.rmf"));
  EXPECT_EQ(report.PageCount(), 2);
  EXPECT_EQ(TextsOf(report.Pages()[0]), "one");
  EXPECT_FALSE(report.Busy());
}

TEST_F(ReportTest, PrintDialogCancelledPrintsNothingConfirmedPrintsEveryPage) {
  WriteFile(Path("t.rmf"), SmallTemplate("页 [n]"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("t")));
  int calls = 0;
  report.SetDataProvider([&] {
    ++calls;
    ReportRows rows(3);
    for (int i = 0; i < 3; ++i) rows[size_t(i)]["n"] = i + 1;
    return rows;
  });
  ASSERT_TRUE(report.ComposePages());
  QString pdf = Path("out.pdf");
  PdfFilePrinting printing(pdf);
  PrintingInstall install(&printing);

  printing.confirm = false;
  EXPECT_FALSE(report.PrintWithDialog());
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(printing.requests.size(), 1u);
  EXPECT_EQ(printing.requests[0].pageCount, 3);
  EXPECT_EQ(printing.requests[0].pageLayout.pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printing.requests[0].pageLayout.orientation(), QPageLayout::Portrait);

  printing.confirm = true;
  EXPECT_TRUE(report.PrintWithDialog());
  EXPECT_EQ(calls, 2);  // composed again for the printer
  ASSERT_TRUE(QFile::exists(pdf));
  QProcess check;
  check.start("qpdf", {"--check", pdf});
  ASSERT_TRUE(check.waitForFinished(30000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
  QProcess pages;
  pages.start("qpdf", {"--show-npages", pdf});
  ASSERT_TRUE(pages.waitForFinished(30000));
  EXPECT_EQ(pages.readAllStandardOutput().trimmed(), "3");

  // A page range chosen in the dialog.
  printing.fromPage = 2;
  printing.toPage = 3;
  EXPECT_TRUE(report.PrintWithDialog());
  pages.start("qpdf", {"--show-npages", pdf});
  ASSERT_TRUE(pages.waitForFinished(30000));
  EXPECT_EQ(pages.readAllStandardOutput().trimmed(), "2");
  EXPECT_TRUE(prompts.boxes.empty());
}

}  // namespace
}  // namespace tessaly

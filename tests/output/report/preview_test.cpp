// The preview window: it opens empty, composes once shown, and pages.
#include "output/report/preview.h"

#include <QPushButton>
#include <QTest>
#include "output/report/report_support.h"

namespace tessaly {
namespace {

using namespace test;

TEST_F(ReportTest, PreviewDiscardsPagesAndComposesOnceOpen) {
  ModalWatchdog watchdog;
  WriteFile(Path("t.rmf"), SmallTemplate("[jkdw]"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("t")));
  ReportRows rows(2);
  rows[0]["jkdw"] = QStringLiteral("第一");
  rows[1]["jkdw"] = QStringLiteral("第二");
  report.SetDataProvider([&] { return rows; });
  ASSERT_TRUE(report.ComposePages());

  int pagesAtOpen = -1, composed = -1;
  bool visibleWhenComposed = false;
  QStringList navigator;
  QObject::connect(&report, &TReport::PreviewOpened, [&](QWidget* w) {
    pagesAtOpen = report.PageCount();
    auto* preview = qobject_cast<TReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    QObject::connect(preview, &TReportPreview::Composed, [&, preview](int n) {
      composed = n;
      visibleWhenComposed = preview->isVisible();
      navigator << preview->PageText();
      QTest::mouseClick(preview->findChild<QPushButton*>("btnNext"), Qt::LeftButton);
      navigator << preview->PageText();
      QTest::keyClick(preview, Qt::Key_PageUp);
      navigator << preview->PageText();
      QTimer::singleShot(0, preview, [preview] {
        QTest::mouseClick(preview->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
      });
    });
  });
  report.OpenPreview();
  EXPECT_EQ(pagesAtOpen, 0);
  EXPECT_EQ(composed, 2);
  EXPECT_TRUE(visibleWhenComposed);
  EXPECT_EQ(navigator, QStringList({"1 / 2", "2 / 2", "1 / 2"}));
  EXPECT_EQ(report.PageCount(), 2);
  EXPECT_TRUE(prompts.boxes.empty());
}

}  // namespace
}  // namespace tessaly

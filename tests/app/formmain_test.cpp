#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTabBar>
#include <QWheelEvent>

#include "frame/datamod.h"
#include "frame/global.h"
#include "platform/gbk.h"
#include "platform/textformat.h"
#include "records/entrypage.h"
#include "records/querypage.h"
#include "support/controls.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;

class MainWindow : public test::MainWindowFixture {
 protected:
  QString Today(int offset = 0) { return DateToStr(QDate::currentDate().addDays(offset)); }
  QList<qint64> ListedNumbers() {
    QList<qint64> out;
    TQuery* q = DemoDM->qwycx;
    if (!q->Active()) return out;
    int keep = q->RecNo();
    for (q->First(); !q->Eof(); q->Next()) out << q->FieldByName("xh").AsInteger();
    q->SetRecNo(keep);
    return out;
  }
};

TEST_F(MainWindow, FirstStartWithoutSettingsFile) {
  Exec("insert into wy_jkdwb(jkdwmc) values('乙单位')");
  Exec("insert into wy_jkdwb(jkdwmc) values('甲单位')");
  for (const char* dw : {"吨", "件", "吨", "次"})
    Exec("insert into x_spmcb(bh, mc, dw) values('x', '', ?)", {QString(dw)});
  Exec("insert into wy_kxnrb(kxnr) values('')");
  Exec("insert into wy_kxnrb(kxnr) values(NULL)");
  Exec("insert into wy_kxnrb(kxnr) values('保留')");
  ASSERT_FALSE(QFile::exists(GlobalSettings->IniPath));

  StartMainWindow();
  EXPECT_EQ(preselected, "005");
  EXPECT_FALSE(window->Terminated());
  EXPECT_EQ(window->windowTitle(), "Quillet");
  QStringList captions;
  for (int i = 0; i < window->pg1->count(); ++i) captions << window->pg1->tabText(i);
  EXPECT_EQ(captions, (QStringList{"票据单据录入", "票据单据查询", "基础数据管理", "数据备份"}));
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet1);

  auto* entry = window->TabSheet1;
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "1");  // the new receipt
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit12")->text(), "");
  EXPECT_EQ(Control<QComboBox>(entry, "ComboBox1")->currentText(), "");
  ASSERT_EQ(Control<QComboBox>(entry, "ComboBox1")->count(), 2);
  EXPECT_EQ(Control<QComboBox>(entry, "ComboBox1")->itemText(0), "乙单位");  // iid order
  for (QComboBox* units :
       {Control<QComboBox>(entry, "ComboBox6"), Control<QComboBox>(entry, "ComboBox7"),
        Control<QComboBox>(entry, "ComboBox8"), Control<QComboBox>(entry, "ComboBox9"),
        Control<QComboBox>(entry, "ComboBox11")}) {
    EXPECT_EQ(units->currentText(), "");
    ASSERT_EQ(units->count(), 3);
  }
  EXPECT_EQ(Rows("select kxnr from wy_kxnrb").size(), 1);
  auto* query = window->TabSheet2;
  EXPECT_EQ(Control<QLineEdit>(query, "Edit15")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(query, "Edit16")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(query, "Edit17")->text(), Today(-30));
  EXPECT_EQ(Control<QLineEdit>(query, "Edit18")->text(), Today());
  // Print on save ticked by its own click, which saves "是" again.
  EXPECT_TRUE(Control<QCheckBox>(entry, "ccbb1")->isChecked());
  QFile ini(GlobalSettings->IniPath);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  QString text = FromGbk(ini.readAll());
  EXPECT_TRUE(text.contains("ss_dy=是"));
  EXPECT_TRUE(text.contains("ss_czy=005"));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(MainWindow, PrintOnSaveStaysOffForOtherSettingValues) {
  GlobalSettings->ss_dy = "Y";
  GlobalSettings->SaveSettings();
  StartMainWindow();
  EXPECT_FALSE(Control<QCheckBox>(window->TabSheet1, "ccbb1")->isChecked());
  EXPECT_EQ(GlobalSettings->ss_dy, "Y");
}

TEST_F(MainWindow, QuitAtLoginEndsTheProgram) {
  StartMainWindow("005", "", /*quit=*/true);
  EXPECT_TRUE(window->Terminated());
  EXPECT_EQ(Control<QLineEdit>(window->TabSheet1, "Edit13")->text(),
            "");  // no new receipt was started
}

TEST_F(MainWindow, QueryPageListsFromThirtyDaysBeforeTheFromDate) {
  auto add = [&](int xh, const QString& drq) {
    Exec("insert into wy_djb(xh, drq, jkdw) values(?, ?, 'A')", {xh, drq});
  };
  add(1, "2008-01-31 00:00:00");  // 30 days before the from-date: in
  add(2, "2008-01-30 23:59:59");  // before: out
  add(3, "2008-03-07 00:00:00");  // the to-date at midnight: in
  add(4, "2008-03-07 08:00:00");  // later that day: out
  add(5, "2008-02-15 12:00:00");
  StartMainWindow();
  auto* query = window->TabSheet2;
  Control<QLineEdit>(query, "Edit17")->setText("2008-03-01");
  Control<QLineEdit>(query, "Edit18")->setText("2008-03-07");
  ClickTab(1);
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet2);
  EXPECT_EQ(ListedNumbers(), (QList<qint64>{1, 3, 5}));
  EXPECT_EQ(Control<TPackGrid>(query, "DBGrid1")->model()->rowCount(), 3);

  // A bad from-date: the error before the list is touched.
  ClickTab(0);
  Control<QLineEdit>(query, "Edit17")->setText("2008-13-01");
  ClickTab(1);
  EXPECT_EQ(prompts.LastText(), "'2008-13-01' is not a valid date and time.");
  EXPECT_EQ(prompts.boxes.back().kind, "error");
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet2);
  EXPECT_EQ(Control<TPackGrid>(query, "DBGrid1")->model()->rowCount(), 3);

  // A bad to-date: the list was closed first, so the grid is empty.
  ClickTab(0);
  Control<QLineEdit>(query, "Edit17")->setText("2008-03-01");
  Control<QLineEdit>(query, "Edit18")->setText("yesterday");
  ClickTab(1);
  EXPECT_EQ(prompts.LastText(), "'yesterday' is not a valid date and time.");
  EXPECT_EQ(Control<TPackGrid>(query, "DBGrid1")->model()->rowCount(), 0);
}

TEST_F(MainWindow, TurningPagesReloadsThem) {
  StartMainWindow();
  auto* entry = window->TabSheet1;
  QTest::keyClicks(Control<QLineEdit>(entry, "Edit14"), "unsaved remark");
  ClickTab(2);
  EXPECT_TRUE(DemoDM->qdwf->Active());
  EXPECT_TRUE(DemoDM->qc->Active());
  EXPECT_TRUE(DemoDM->qwpcx->Active());
  EXPECT_EQ(DemoDM->qc_s->rowCount(), 1);  // the built-in operator
  ClickTab(3);
  ClickTab(0);
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit14")->text(), "");  // a new receipt began
  // A page change by a command loads nothing.
  QTest::keyClicks(Control<QLineEdit>(entry, "Edit14"), "kept");
  window->ActivatePage(window->TabSheet2);
  window->ActivatePage(window->TabSheet1);
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit14")->text(), "kept");
}

// A wheel turned over the page tabs (on the way to a box, or to scroll)
// turns no page: turning back to the entry page would start a new receipt
// and take the one being typed with it.
TEST_F(MainWindow, WheelOverThePageTabsTurnsNoPage) {
  StartMainWindow();
  auto* entry = window->TabSheet1;
  QTest::keyClicks(Control<QLineEdit>(entry, "Edit14"), "unsaved remark");
  QTabBar* bar = window->pg1->tabBar();
  for (int dy : {-120, -120, 120, 120}) {
    const QPoint at = bar->tabRect(0).center();
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
  }
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet1);
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit14")->text(), "unsaved remark");
  // Clicking a tab still turns the page.
  ClickTab(1);
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet2);
}

TEST_F(MainWindow, EditLoadsTheReceiptOntoTheEntryPageWithoutANewOne) {
  Exec(
      "insert into wy_djb(xh, jkdw, drq, bh1, sl1, dj1, je1, hjje, jffs) "
      "values(7, '甲单位', ?, '水费', 3, 2.5, 7.5, 7.5, '支票')",
      {QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00"});
  StartMainWindow();
  auto* entry = window->TabSheet1;
  QTest::mouseClick(Control<QLineEdit>(entry, "Edit3"),
                    Qt::LeftButton);  // the entry page's focus was last here
  ClickTab(1);
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 1);
  prompts.answers = {true};
  QTest::mouseClick(Control<QPushButton>(window->TabSheet2, "BitBtn7"), Qt::LeftButton);
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet1);
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "7");
  EXPECT_EQ(Control<QComboBox>(entry, "ComboBox1")->currentText(), "甲单位");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit3")->text(), "7.5");
  EXPECT_TRUE(Control<QRadioButton>(entry, "rb2")->isChecked());
  // The page change put the focus back into the amount: its loaded text is
  // selected, so typing replaces it.
  ASSERT_EQ(window->TabSheet1->focusWidget(), Control<QLineEdit>(entry, "Edit3"));
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit3")->selectedText(), "7.5");
}

// The query page's batch commands: every listed receipt printed in one preview,
// or its first page written into one PDF file.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <functional>

#include "frame/datamod.h"
#include "frame/global.h"
#include "output/report/report.h"
#include "platform/gbk.h"
#include "platform/textformat.h"
#include "records/entrypage.h"
#include "records/querypage.h"
#include "support/controls.h"
#include "support/fulldisk.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;

class Batch : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    struct {
      int xh;
      const char* payer;
      double amount;
      const char* kj;
    } receipts[] = {
        {11, "甲单位", 10, "会计一"}, {12, "乙单位", 20.5, "会计二"}, {13, "丙单位", 30, "会计三"}};
    for (const auto& r : receipts) StoreTodaysReceipt(r.xh, r.payer, r.amount, r.kj);
    StartMainWindow();
    ClickTab(1);  // lists the receipts
    ASSERT_EQ(DemoDM->qwycx->RecordCount(), 3);
  }
  void Choose(QAction* item) { item->trigger(); }
};

TEST_F(Batch, PrintPutsEveryListedReceiptIntoOnePreview) {
  int previews = 0, pages = 0;
  QObject::connect(window->rmkdst, &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    QObject::connect(window->rmkdst, &TReport::PagesComposed, w, [&, w](int n) {
      pages = n;
      w->close();
    });
  });
  DemoDM->qwycx->SetRecNo(1);
  Choose(window->TabSheet2->MenuItem1);
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(pages, 3);
  auto rows = Rows("select xh, jkdw from wy_djb_bb");
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0]["xh"].toInt(), 11);
  EXPECT_EQ(rows[2]["jkdw"].toString(), "丙单位");
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 0);
  EXPECT_EQ(Control<QLineEdit>(window->TabSheet1, "Edit13")->text(), "13");
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet2);
  // A second run leaves the same table.
  Choose(window->TabSheet2->MenuItem1);
  EXPECT_EQ(Rows("select xh from wy_djb_bb").size(), 3);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(Batch, EmptyListDoesNothing) {
  Exec("insert into wy_djb_bb(xh) values(99)");
  Control<QLineEdit>(window->TabSheet2, "Edit17")->setText("1990-01-01");
  Control<QLineEdit>(window->TabSheet2, "Edit18")->setText("1990-01-02");
  ClickTab(0);
  ClickTab(1);
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 0);
  Choose(window->TabSheet2->MenuItem1);
  Choose(window->TabSheet2->MenuItem3);
  EXPECT_EQ(Rows("select xh from wy_djb_bb").size(), 1);
  EXPECT_FALSE(QDir(PathOf("Exportpdf")).exists());
  EXPECT_TRUE(shell.folders.isEmpty());
}

TEST_F(Batch, PdfHoldsTheFirstPageOfEveryReceiptInListOrder) {
  Choose(window->TabSheet2->MenuItem3);
  QString file = PathOf("Exportpdf/批量生成PDF_" + DateToStr(QDate::currentDate()) + ".PDF");
  ASSERT_TRUE(QFile::exists(file)) << prompts.LastText().toStdString();
  if (QFile::exists("/usr/bin/qpdf")) {
    QProcess check;
    check.start("qpdf", {"--check", file});
    check.waitForFinished(60000);
    EXPECT_EQ(check.exitCode(), 0);
    QProcess pages;
    pages.start("qpdf", {"--show-npages", file});
    pages.waitForFinished();
    EXPECT_EQ(pages.readAllStandardOutput().trimmed(), "3");
  }
  for (const char* f : {"Exportone/110001.jpg", "Exportone/120001.jpg", "Exportone/130001.jpg"})
    EXPECT_TRUE(QFile::exists(PathOf(f))) << f;
  auto rows = Rows("select xh from wy_djb_bb");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["xh"].toInt(), 13);
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 0);
  EXPECT_EQ(shell.folders, QStringList{Folder() + "Exportpdf"});
}

TEST_F(Batch, AReceiptTheFormCannotShowStopsBothRunsBeforeAnythingChanges) {
  const QString today = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
  Exec(
      "insert into wy_djb(xh, jkdw, drq, bh1, je1, hjje, jffs) values(14, '丁单位', ?, '水费', "
      "1000000, 1000000, '现金')",
      {today});
  Exec("insert into wy_djb_bb(xh) values(99)");
  ClickTab(0);
  ClickTab(1);
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 4);
  int previews = 0;
  QObject::connect(window->rmkdst, &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    w->close();
  });
  const QString refused =
      "单据NO.14的金额1000000.00超出收据能打印的范围（-99999.99至999999.99），不能打印！";
  for (QAction* command : {window->TabSheet2->MenuItem1, window->TabSheet2->MenuItem3}) {
    DemoDM->qwycx->SetRecNo(0);
    prompts.Clear();
    Choose(command);
    EXPECT_EQ(prompts.Texts(), QStringList{refused});
    EXPECT_EQ(DemoDM->qwycx->RecNo(), 3);  // the refused receipt is the current row
    auto rows = Rows("select xh from wy_djb_bb");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0]["xh"].toInt(), 99);
  }
  EXPECT_EQ(previews, 0);
  EXPECT_FALSE(QDir(PathOf("Exportone")).exists());
  EXPECT_FALSE(QDir(PathOf("Exportpdf")).exists());
  EXPECT_TRUE(shell.folders.isEmpty());
}

// A full disk: a store that cannot take the print table stops both runs with
// the store's reason, and a PDF that does not fit stops the PDF run with the
// file's reason, leaving the day's older file; nothing is shown as done and
// the receipts stay as they were.
TEST_F(Batch, OnAFullDiskTheRunsStopWithTheReasonAndKeepTheReceipts) {
  int previews = 0;
  QObject::connect(window->rmkdst, &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    QTimer::singleShot(0, w, [w] { w->close(); });
  });
  const QString pdf = PathOf("Exportpdf/批量生成PDF_" + DateToStr(QDate::currentDate()) + ".PDF");
  ASSERT_TRUE(QDir().mkpath(PathOf("Exportpdf")));
  {
    QFile older(pdf);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("older file");
  }
  const auto stored = Rows("select * from wy_djb order by iid");
  struct Case {
    QAction* command;
    rlim_t limit;  // bytes a file may reach
    const char* reason;
  };
  // The page pictures (some 80 KB each) fit below 120 KB, the PDF of three
  // receipts does not; below 1 KB not even the store's journal fits.
  const Case cases[] = {{window->TabSheet2->MenuItem1, 1000, "disk I/O error"},
                        {window->TabSheet2->MenuItem3, 1000, "disk I/O error"},
                        {window->TabSheet2->MenuItem3, 120000, "File too large"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command->text().toStdString() + " / " + std::to_string(c.limit));
    prompts.Clear();
    {
      test::ScopedFileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.Ok());
      Choose(c.command);
    }
    ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.Texts().join(" | ").toStdString();
    EXPECT_TRUE(prompts.LastText().contains(c.reason)) << prompts.LastText().toStdString();
    EXPECT_EQ(previews, 0);
    EXPECT_TRUE(shell.folders.isEmpty());
    QFile older(pdf);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older file");
    EXPECT_EQ(QDir(PathOf("Exportpdf")).entryList(QDir::Files),
              QStringList{QFileInfo(pdf).fileName()});
    EXPECT_EQ(Scalar("pragma integrity_check").toString(), "ok");
    EXPECT_EQ(Rows("select * from wy_djb order by iid"), stored);
  }
  // With room again both runs go through.
  prompts.Clear();
  Choose(window->TabSheet2->MenuItem1);
  Choose(window->TabSheet2->MenuItem3);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(shell.folders, QStringList{Folder() + "Exportpdf"});
}

// A run over several receipts shows which receipt it is at, and the windows
// repaint meanwhile; a single receipt needs no progress dialog.
TEST_F(Batch, RunsOverSeveralReceiptsShowTheirProgress) {
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  QWidget* grid = Control<TPackGrid>(window->TabSheet2, "DBGrid1")->viewport();
  grid->installEventFilter(&counter);
  QStringList seen;
  QObject::connect(Control<QLineEdit>(window->TabSheet1, "Edit13"), &QLineEdit::textChanged,
                   [&](const QString& xh) {
                     if (xh.toInt() < 11) return;  // the new receipt before each load
                     auto* dialog = window->findChild<QProgressDialog*>("BatchProgress");
                     const QString shown =
                         dialog && dialog->isVisible() ? dialog->labelText() : QString("no dialog");
                     if (seen.isEmpty() || seen.back() != shown) seen << shown;
                     grid->update();
                   });
  QObject::connect(window->rmkdst, &TReport::PreviewOpened,
                   [](QWidget* w) { QTimer::singleShot(0, w, [w] { w->close(); }); });
  const QStringList expected = {"第 1 张，共 3 张", "第 2 张，共 3 张", "第 3 张，共 3 张"};
  for (QAction* run : {window->TabSheet2->MenuItem1, window->TabSheet2->MenuItem3}) {
    SCOPED_TRACE(run->text().toStdString());
    seen.clear();
    counter.paints = 0;
    Choose(run);
    EXPECT_EQ(seen, expected);
    EXPECT_GE(counter.paints, 2);
    EXPECT_EQ(window->findChild<QProgressDialog*>("BatchProgress"), nullptr);  // gone afterwards
  }
  // One listed receipt: no dialog.
  Control<QLineEdit>(window->TabSheet2, "Edit15")->setText("乙");
  window->TabSheet2->BitBtn6Click();
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 1);
  seen.clear();
  Choose(window->TabSheet2->MenuItem3);
  EXPECT_EQ(seen, QStringList{"no dialog"});
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

// The bar stands where the text says ("第 3 张，共 3 张" is the whole bar),
// and after the last receipt the PDF run says it is writing the file, counts
// its pages and keeps repainting.
TEST_F(Batch, ProgressTextAndBarAgreeAndTheFinishingStepShows) {
  struct Seen {
    QString text;
    int value, maximum;
    bool operator==(const Seen&) const = default;
  };
  QList<Seen> seen;
  int finishingPaints = 0;
  struct PaintCounter : QObject {
    std::function<void()> onPaint;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) onPaint();
      return false;
    }
  } counter;
  QProgressDialog* watched = nullptr;
  QTimer sampler;
  sampler.setInterval(0);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    auto* dialog = window->findChild<QProgressDialog*>("BatchProgress");
    if (!dialog || !dialog->isVisible()) return;
    if (dialog != watched) {
      watched = dialog;
      counter.onPaint = [&, dialog] {
        if (dialog->labelText().startsWith("正在生成PDF文件")) ++finishingPaints;
      };
      dialog->installEventFilter(&counter);
      for (QWidget* part : dialog->findChildren<QWidget*>()) part->installEventFilter(&counter);
    }
    Seen now{dialog->labelText(), dialog->value(), dialog->maximum()};
    if (seen.isEmpty() || !(seen.back() == now)) seen << now;
  });
  sampler.start();
  Choose(window->TabSheet2->MenuItem3);
  sampler.stop();
  QStringList texts;
  for (const Seen& s : seen) texts << s.text;
  SCOPED_TRACE(texts.join(" | ").toStdString());
  const QRegularExpression receipt("^第 (\\d+) 张，共 (\\d+) 张$");
  int receipts = 0, finishing = 0;
  for (const Seen& s : seen) {
    SCOPED_TRACE(s.text.toStdString());
    if (auto m = receipt.match(s.text); m.hasMatch()) {
      ++receipts;
      EXPECT_EQ(s.maximum, m.captured(2).toInt());
      EXPECT_EQ(s.value, m.captured(1).toInt());
    } else {
      EXPECT_TRUE(s.text.startsWith("正在生成PDF文件"));
      EXPECT_EQ(s.maximum, 3);  // one page per receipt
      if (s.value > 0) {
        EXPECT_TRUE(s.text.contains(QStringLiteral("%1 / 3").arg(s.value)));
      }
      ++finishing;
    }
  }
  EXPECT_GE(receipts, 3);
  EXPECT_GE(finishing, 3);  // the finishing step, page by page
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_TRUE(seen.back().text.startsWith("正在生成PDF文件"));
  EXPECT_EQ(seen.back().value, 3);
  EXPECT_GE(finishingPaints, 2);
  EXPECT_TRUE(
      QFile::exists(PathOf("Exportpdf/批量生成PDF_" + DateToStr(QDate::currentDate()) + ".PDF")));
}

// Both runs: while a receipt is loaded, the bar stands where the text says.
TEST_F(Batch, BothRunsShowTheBarWhereTheTextSays) {
  QStringList seen;
  auto* number = Control<QLineEdit>(window->TabSheet1, "Edit13");
  QObject::connect(number, &QLineEdit::textChanged, [&](const QString& xh) {
    if (xh.toInt() < 11) return;  // the new receipt before each load
    auto* dialog = window->findChild<QProgressDialog*>("BatchProgress");
    if (!dialog || !dialog->isVisible()) return;
    const QString shown = QStringLiteral("%1 %2/%3")
                              .arg(dialog->labelText())
                              .arg(dialog->value())
                              .arg(dialog->maximum());
    if (seen.isEmpty() || seen.back() != shown) seen << shown;
  });
  QObject::connect(window->rmkdst, &TReport::PreviewOpened,
                   [](QWidget* w) { QTimer::singleShot(0, w, [w] { w->close(); }); });
  for (QAction* run : {window->TabSheet2->MenuItem1, window->TabSheet2->MenuItem3}) {
    SCOPED_TRACE(run->text().toStdString());
    seen.clear();
    Choose(run);
    EXPECT_EQ(seen.join(" | ").toStdString(),
              "第 1 张，共 3 张 1/3 | 第 2 张，共 3 张 2/3 | 第 3 张，共 3 张 3/3");
  }
}

// The run cannot be cancelled: the progress dialog's close box and Esc leave
// it up until the last receipt is done, and the run still ends as it does
// untouched (one preview, or the PDF of every receipt).
TEST_F(Batch, ProgressStaysUpWhenClosedDuringTheRun) {
  int previews = 0;
  QObject::connect(window->rmkdst, &TReport::PreviewOpened, [&](QWidget* w) {
    ++previews;
    QTimer::singleShot(0, w, [w] { w->close(); });
  });
  QList<bool> upAfterClose;
  QObject::connect(Control<QLineEdit>(window->TabSheet1, "Edit13"), &QLineEdit::textChanged,
                   [&](const QString& xh) {
                     if (xh.toInt() != 12) return;  // the second receipt
                     auto* dialog = window->findChild<QProgressDialog*>("BatchProgress");
                     if (!dialog) return;
                     dialog->close();  // as its close box asks
                     QTest::keyClick(dialog, Qt::Key_Escape);
                     upAfterClose << dialog->isVisible();
                   });
  for (QAction* run : {window->TabSheet2->MenuItem1, window->TabSheet2->MenuItem3}) {
    SCOPED_TRACE(run->text().toStdString());
    upAfterClose.clear();
    Choose(run);
    EXPECT_EQ(upAfterClose, QList<bool>{true});
  }
  EXPECT_EQ(previews, 1);
  EXPECT_EQ(Rows("select xh from wy_djb_bb").size(), 1);  // the PDF run's last receipt
  EXPECT_TRUE(
      QFile::exists(PathOf("Exportpdf/批量生成PDF_" + DateToStr(QDate::currentDate()) + ".PDF")));
}

// A batch prints each receipt with the names stored with it, and leaves the
// office's names in the settings file as they were: the next new receipt
// carries the office's names, not those of the last receipt listed.
TEST_F(Batch, RunsLeaveTheOfficesNamesAsTheyWere) {
  // The office sets its names in the settings file while the program is closed.
  CloseMainWindow();
  const QString iniPath = GlobalSettings->IniPath;
  delete GlobalSettings;
  GlobalSettings = nullptr;
  {
    QFile ini(iniPath);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(
        ToGbk("[Judge]\r\nstrdjbt=收款收据\r\nkjy=王会计\r\njzy=李记帐\r\ncny=赵出纳\r\n"
              "jsry=钱收款\r\nss_dy=否\r\n"));
  }
  CreateSettings();
  StartMainWindow();
  ClickTab(1);
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 3);
  Exec("update wy_djb set jz = '记帐' || xh, cn = '出纳' || xh, jsr = '收款' || xh");
  window->TabSheet2->BitBtn6Click();  // 查询 again, with the names just stored
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 3);
  QFile ini(iniPath);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray before = ini.readAll();
  ini.close();

  QObject::connect(window->rmkdst, &TReport::PreviewOpened,
                   [](QWidget* w) { QTimer::singleShot(0, w, [w] { w->close(); }); });
  Choose(window->TabSheet2->MenuItem1);
  // Each printed receipt carries its own names.
  auto rows = Rows("select kj, jz, cn, jsr from wy_djb_bb");
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0]["kj"].toString(), "会计一");
  EXPECT_EQ(rows[2]["jz"].toString(), "记帐13");
  EXPECT_EQ(rows[2]["jsr"].toString(), "收款13");
  Choose(window->TabSheet2->MenuItem3);
  rows = Rows("select kj, cn from wy_djb_bb");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["cn"].toString(), "出纳13");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(FromGbk(ini.readAll()).toStdString(), FromGbk(before).toStdString());
  ini.close();
  EXPECT_EQ(GlobalSettings->kjy, "王会计");
  EXPECT_EQ(GlobalSettings->jsry, "钱收款");
  // The next new receipt: the operator turns to the entry page.
  ClickTab(0);
  auto* entry = window->TabSheet1;
  EXPECT_EQ(QStringList({Control<QLineEdit>(entry, "Edit9")->text(),
                         Control<QLineEdit>(entry, "Edit10")->text(),
                         Control<QLineEdit>(entry, "Edit11")->text(),
                         Control<QLineEdit>(entry, "Edit12")->text()})
                .join(',')
                .toStdString(),
            "王会计,李记帐,赵出纳,钱收款");
  // And so after the next start.
  CloseMainWindow();
  CreateSettings();
  EXPECT_EQ(GlobalSettings->cny, "赵出纳");
}

// Unlike a batch, an old receipt loaded with 修改 and saved again writes its
// own names into the settings: the next new receipt carries them.
TEST_F(Batch, AnOldReceiptSavedAgainWritesItsNames) {
  Exec("update wy_djb set jz = '记帐' || xh, cn = '出纳' || xh, jsr = '收款' || xh");
  QWidget* query = window->TabSheet2;
  QWidget* entry = window->TabSheet1;
  QTest::mouseClick(Control<QPushButton>(query, "BitBtn6"), Qt::LeftButton);  // 查询
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 3);
  Choose(window->TabSheet2->MenuItem3);  // a batch first: the settings stay
  EXPECT_EQ(GlobalSettings->kjy, "");
  // 修改 of receipt 12.
  DemoDM->qwycx->SetRecNo(1);
  QTest::mouseClick(Control<QPushButton>(query, "BitBtn7"), Qt::LeftButton);
  ASSERT_EQ(window->pg1->currentWidget(), entry);
  ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "12");
  auto* printOnSave = Control<QCheckBox>(entry, "ccbb1");
  if (printOnSave->isChecked()) QTest::mouseClick(printOnSave, Qt::LeftButton);
  QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);  // 保存
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  const TGlobal stored;  // as the settings file holds them
  EXPECT_EQ(QStringList({stored.kjy, stored.jzy, stored.cny, stored.jsry}).join(',').toStdString(),
            "会计二,记帐12,出纳12,收款12");
  // The next new receipt: the operator turns to the query page and back.
  ClickTab(1);
  ClickTab(0);
  QStringList names;
  for (const char* box : {"Edit9", "Edit10", "Edit11", "Edit12"})
    names << Control<QLineEdit>(entry, box)->text();
  EXPECT_EQ(names.join(',').toStdString(), "会计二,记帐12,出纳12,收款12");
}

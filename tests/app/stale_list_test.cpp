// The query page's list against the store: what "修改", "删除", the grid's
// Ctrl+Delete, the batch commands and the export hand on is the receipt the
// store holds when they act, also after this program saved a receipt behind
// the list or another program (a second connection) changed the store; a
// save of a loaded receipt whose stored row went meanwhile stores nothing.
#include <gtest/gtest.h>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include "frame/datamod.h"
#include "frame/dbgrid.h"
#include "output/report/report.h"
#include "platform/textformat.h"
#include "records/biff2_reader.h"
#include "records/masterpage.h"
#include "records/query_support.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;

namespace {

const char* const kOther = "another program";

QString ListMessage(int n) {
  return QStringLiteral("列表中的第%1条记录已不在数据库中，请重新查询.").arg(n);
}

const QString kSaveRefused =
    QStringLiteral("修改的这张单据在数据库中已被删除或改动过，没有保存，请重新查询后再修改！");

}  // namespace

class StaleList : public test::QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    Control<QCheckBox>(entry, "ccbb1")->setChecked(false);  // no print on save
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", kOther);
    other.setDatabaseName(PathOf(kDatabaseFile));
    ASSERT_TRUE(other.open());
    // Receipts 1-3, typed and saved as an operator does.
    for (const char* amount : {"101", "102", "103"}) TypeAndSave(amount);
    ASSERT_EQ(Stored(), (QList<QPair<qint64, double>>{{1, 101}, {2, 102}, {3, 103}}));
    QObject::connect(window->rmkdst, &TReport::PreviewOpened, [this](QWidget* w) {
      ++previews;
      QTimer::singleShot(0, w, [w] { w->close(); });
    });
    ClickTab(1);
  }
  void TearDown() override {
    QSqlDatabase::database(kOther, false).close();
    QSqlDatabase::removeDatabase(kOther);
    QueryFixture::TearDown();
  }

  void TypeAndSave(const QString& amount) {
    Control<QComboBox>(entry, "ComboBox1")->setFocus();
    Control<QComboBox>(entry, "ComboBox1")->setEditText(QString());
    test::Type(Control<QComboBox>(entry, "ComboBox1"), "甲单位");
    test::Retype(Control<QLineEdit>(entry, "Edit25"), "水费");
    test::Retype(Control<QLineEdit>(entry, "Edit3"), amount);
    Click(Control<QPushButton>(entry, "BitBtn3"));
  }

  // A statement of the second connection, as another program runs it.
  void Other(const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(kOther, false));
    ASSERT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
  }

  // Every stored receipt as number and total, in number order.
  QList<QPair<qint64, double>> Stored() {
    QList<QPair<qint64, double>> out;
    for (const auto& r : Rows("select xh, hjje from wy_djb order by xh, iid"))
      out << QPair<qint64, double>{r["xh"].toLongLong(), r["hjje"].toDouble()};
    return out;
  }

  // The print table holds the store's amounts: one stored receipt per row.
  void ExpectPrintTableAsStored() {
    for (const auto& r : Rows("select xh, je1, hjje from wy_djb_bb")) {
      const auto stored = Rows("select je1, hjje from wy_djb where xh = ?", {r["xh"]});
      ASSERT_EQ(stored.size(), 1) << "receipt " << r["xh"].toInt();
      EXPECT_EQ(r["je1"].toDouble(), stored[0]["je1"].toDouble()) << "receipt " << r["xh"].toInt();
      EXPECT_EQ(r["hjje"].toDouble(), stored[0]["hjje"].toDouble())
          << "receipt " << r["xh"].toInt();
    }
  }

  QString BatchPdf() const {
    return PathOf("Exportpdf/批量生成PDF_" + DateToStr(QDate::currentDate()) + ".PDF");
  }

  // Lists every receipt with the from-date box empty, then changes receipt xh
  // with "修改" and "保存" to amount and turns back to the query page, where
  // the empty date box stops the reload: the list still holds receipt xh's
  // old row.  Returns the 1-based place of that row in the list.
  int ChangeBehindTheList(qint64 xh, const QString& amount) {
    Search();
    const int row = static_cast<int>(Listed().indexOf(xh));
    EXPECT_GE(row, 0);
    ClickRow(row);
    Click(Control<QPushButton>(page, "BitBtn7"));
    EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet1);
    test::Retype(Control<QLineEdit>(entry, "Edit3"), amount);
    Click(Control<QPushButton>(entry, "BitBtn3"));
    ClickTab(1);
    EXPECT_EQ(prompts.LastText(), "'' is not a valid date and time.");
    QTest::qWait(0);
    prompts.Clear();
    return row + 1;
  }

  bool Shown(const QString& text) const { return prompts.Texts().contains(text); }

  int previews = 0;
};

// 修改 and 保存 on the old row store no second receipt under its number.
TEST_F(StaleList, EditOfAReceiptSavedBehindTheListStoresNoSecondOne) {
  const int place = ChangeBehindTheList(2, "500");
  ClickRow(place - 1);
  Click(Control<QPushButton>(page, "BitBtn7"));
  if (window->pg1->currentWidget() == window->TabSheet1)
    Click(Control<QPushButton>(entry, "BitBtn3"));
  QTest::qWait(0);
  EXPECT_EQ(Stored(), (QList<QPair<qint64, double>>{{1, 101}, {2, 500}, {3, 103}}));
  EXPECT_TRUE(Shown(ListMessage(place))) << prompts.Texts().join('|').toStdString();
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet2);

  // A new search lists the receipt as stored, and 修改 loads it.
  Search();
  ClickRow(static_cast<int>(Listed().indexOf(2)));
  Click(Control<QPushButton>(page, "BitBtn7"));
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit3")->text(), "500");
}

// The batch print and the batch PDF stop at the old row with the list's
// message: the print table never holds the old amount, no preview opens and
// no PDF is written.
TEST_F(StaleList, BatchRunsStopAtAReceiptSavedBehindTheList) {
  const int place = ChangeBehindTheList(2, "500");
  for (QAction* command : {page->MenuItem1, page->MenuItem3}) {
    SCOPED_TRACE(command->text().toStdString());
    prompts.Clear();
    command->trigger();
    QTest::qWait(0);
    EXPECT_TRUE(Shown(ListMessage(place))) << prompts.Texts().join('|').toStdString();
    ExpectPrintTableAsStored();
  }
  EXPECT_EQ(previews, 0);
  EXPECT_FALSE(QFile::exists(BatchPdf()));
  EXPECT_TRUE(shell.folders.isEmpty());
}

// The export stops there too, instead of writing the old amount.
TEST_F(StaleList, ExportStopsAtAReceiptSavedBehindTheList) {
  const int place = ChangeBehindTheList(2, "500");
  const QString name = PathOf("list.xls");
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  QTest::qWait(0);
  EXPECT_TRUE(Shown(ListMessage(place))) << prompts.Texts().join('|').toStdString();
  EXPECT_FALSE(Shown("数据导出完毕！"));
  EXPECT_FALSE(QFile::exists(name));
}

// 删除 and the grid's Ctrl+Delete on the old row say so, and delete nothing.
TEST_F(StaleList, DeleteOfAReceiptSavedBehindTheListSaysSo) {
  for (bool button : {true, false}) {
    SCOPED_TRACE(button ? "删除" : "Ctrl+Delete");
    const int place = ChangeBehindTheList(2, button ? "500" : "600");
    ClickRow(place - 1);
    prompts.answers = {true};
    prompts.Clear();
    if (button) {
      Click(Control<QPushButton>(page, "BitBtn34"));
    } else {
      Control<TPackGrid>(page, "DBGrid1")->setFocus();
      QTest::keyClick(Control<TPackGrid>(page, "DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
    }
    QTest::qWait(0);
    EXPECT_TRUE(Shown(ListMessage(place))) << prompts.Texts().join('|').toStdString();
    // Refused before the question.
    for (const test::Box& b : prompts.boxes) EXPECT_NE(b.kind, button ? "yesno" : "okcancel");
    EXPECT_EQ(Stored().size(), 3);
  }
}

// A row that another program deletes while the question is up: the query
// page's 删除 and the payer grid's Ctrl+Delete delete nothing and say so; the
// query grid's Ctrl+Delete reads the row again and gives the list's message.
TEST_F(StaleList, DeleteThatDeletesNothingSaysSo) {
  const QString nothing = "这条记录已不在数据库中，没有删除任何记录.";
  auto deleteWhileAsked = [this](const QString& sql) {
    prompts.answers = {true};
    prompts.onBox = [this, sql](const test::Box& b) {
      if (b.kind == "yesno" || b.kind == "okcancel") Other(sql);
    };
    prompts.Clear();
  };
  Search();
  ClickRow(2);
  deleteWhileAsked("delete from wy_djb where xh = 3");
  Click(Control<QPushButton>(page, "BitBtn34"));
  QTest::qWait(0);
  EXPECT_EQ(prompts.Texts(), (QStringList{"您确定要删除你选择的这条记录吗？", nothing}));

  Search();
  ClickRow(1);
  deleteWhileAsked("delete from wy_djb where xh = 2");
  Control<TPackGrid>(page, "DBGrid1")->setFocus();
  QTest::keyClick(Control<TPackGrid>(page, "DBGrid1"), Qt::Key_Delete, Qt::ControlModifier);
  QTest::qWait(0);
  EXPECT_EQ(prompts.Texts(), (QStringList{"Delete record?", ListMessage(2)}));
  EXPECT_EQ(Stored(), (QList<QPair<qint64, double>>{{1, 101}}));

  QTest::qWait(50);  // the grid's own word on the row it shows empty
  Search();
  ClickTab(2);
  QTest::qWait(50);
  TDBGrid* payers = Control<TDBGrid>(window->TabSheet4, "DBGrid2");
  ASSERT_EQ(payers->model()->rowCount(), 1);
  payers->setCurrentIndex(payers->model()->index(0, 0));
  deleteWhileAsked("delete from wy_jkdwb");
  payers->setFocus();
  QTest::keyClick(payers, Qt::Key_Delete, Qt::ControlModifier);
  QTest::qWait(0);
  EXPECT_EQ(prompts.Texts(), (QStringList{"Delete record?", nothing}));
  prompts.onBox = nullptr;
}

// Another program changes receipt 2 while the list is painted: 修改 loads
// the store's amount, and 保存 keeps it.
TEST_F(StaleList, EditLoadsAnOutsideChange) {
  Search();
  ASSERT_EQ(Listed(), (QList<qint64>{1, 2, 3}));  // the rows are read
  Control<TPackGrid>(page, "DBGrid1")->viewport()->repaint();
  Other("update wy_djb set je1 = 999, hjje = 999 where xh = 2");
  ClickRow(1);
  Click(Control<QPushButton>(page, "BitBtn7"));
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit3")->text(), "999");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit8")->text(), "999");
  Click(Control<QPushButton>(entry, "BitBtn3"));
  EXPECT_EQ(Stored(), (QList<QPair<qint64, double>>{{1, 101}, {2, 999}, {3, 103}}));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.Texts().join('|').toStdString();
}

// A receipt loaded with 修改 whose stored row another program deletes,
// replaces or changes before 保存: the save stores nothing, says so, and the
// typed receipt stays on the page.
TEST_F(StaleList, SaveOfALoadedReceiptWhoseRowWentStoresNothing) {
  const struct {
    qint64 xh;
    const char* meanwhile;
  } cases[] = {
      {1, "delete from wy_djb where xh = 1"},
      {2,
       "insert into wy_djb(xh, jkdw, drq, bh1, je1, hjje) select xh, jkdw, drq, bh1, 777, 777 from "
       "wy_djb "
       "where xh = 2; delete from wy_djb where xh = 2 and hjje = 102"},
      {3, "update wy_djb set je1 = 999, hjje = 999 where xh = 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    Search();
    ClickRow(static_cast<int>(Listed().indexOf(c.xh)));
    Click(Control<QPushButton>(page, "BitBtn7"));
    ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), QString::number(c.xh));
    test::Retype(Control<QLineEdit>(entry, "Edit3"), "500");
    for (const QString& sql : QString(c.meanwhile).split("; ")) Other(sql);
    const auto before = Stored();
    prompts.Clear();
    Click(Control<QPushButton>(entry, "BitBtn3"));
    EXPECT_EQ(prompts.Texts(), QStringList{kSaveRefused});
    EXPECT_EQ(Stored(), before);
    EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), QString::number(c.xh));
    EXPECT_EQ(Control<QLineEdit>(entry, "Edit3")->text(), "500");
    ClickTab(1);
  }
}

// Another program that deletes a receipt while a batch run goes through the
// list has to wait for the run: the run holds the store while it writes the
// print table, so every receipt it prints or writes is one the store holds,
// and the delete goes through once the run has ended.
TEST_F(StaleList, AnotherProgramWaitsForABatchRunToDelete) {
  const struct {
    QAction* command;
    qint64 victim;
    int printRows;  // the batch PDF keeps only the last receipt's row
  } cases[] = {{page->MenuItem3, 3, 1}, {page->MenuItem1, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command->text().toStdString());
    Search();
    bool tried = false, refused = false;
    auto hook = QObject::connect(
        Control<QLineEdit>(entry, "Edit13"), &QLineEdit::textChanged, [&](const QString& xh) {
          if (xh != "1" || tried) return;
          tried = true;
          QSqlQuery q(QSqlDatabase::database(kOther, false));
          refused = !q.exec(QString("delete from wy_djb where xh = %1").arg(c.victim));
        });
    prompts.Clear();
    c.command->trigger();
    QObject::disconnect(hook);
    QTest::qWait(0);
    EXPECT_TRUE(tried);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(prompts.Texts().filter(QStringLiteral("已不在数据库中")).isEmpty())
        << prompts.Texts().join('|').toStdString();
    EXPECT_EQ(Rows("select xh from wy_djb_bb").size(), c.printRows);
    ExpectPrintTableAsStored();
    Other(QString("delete from wy_djb where xh = %1").arg(c.victim));
  }
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(QFile::exists(BatchPdf()));
}

// Another program changes receipt 2 after the list was painted, and tries to
// change receipt 3 while the batch PDF runs: both runs put receipt 2 on paper
// and into the PDF with the store's new amount, and receipt 3 as the store
// holds it throughout; the change during the run waits until the run ends.
TEST_F(StaleList, BatchRunsPrintAndWriteTheChangedReceiptAsStored) {
  Search();
  ASSERT_EQ(Listed(), (QList<qint64>{1, 2, 3}));  // the rows are read
  test::Control<QAbstractItemView>(page, "DBGrid1")->viewport()->repaint();
  Other("update wy_djb set je1 = 999, hjje = 999 where xh = 2");

  // Per composed receipt: its number and whether its page shows the capital
  // digits of 999 (玖) and of 102 or 103 (壹).
  struct Page {
    qint64 xh;
    bool nine, one;
  };
  QList<Page> pages;
  auto composed = QObject::connect(window->rmkdst, &TReport::PagesComposed, [&](int n) {
    const auto printed = Rows("select xh from wy_djb_bb order by rowid");
    ASSERT_EQ(printed.size(), n);
    for (int i = 0; i < n; ++i)
      pages << Page{printed[i]["xh"].toLongLong(), window->rmkdst->Pages().PageHasText(i, "玖"),
                    window->rmkdst->Pages().PageHasText(i, "壹")};
  });
  auto expectPages = [&] {
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i) {
      const Page& p = pages[i];
      SCOPED_TRACE(p.xh);
      EXPECT_EQ(p.xh, i + 1);
      EXPECT_EQ(p.nine, p.xh == 2);
      EXPECT_EQ(p.one, p.xh != 2);
    }
  };

  // The batch print: one preview of three pages.
  prompts.Clear();
  page->MenuItem1->trigger();
  QTest::qWait(0);
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.Texts().join('|').toStdString();
  ExpectPrintTableAsStored();
  expectPages();

  // The batch PDF, with another program changing receipt 3 meanwhile.
  pages.clear();
  bool tried = false, refused = false;
  auto changeThree = [&](const QString& xh) {
    if (xh != "1" || tried) return;
    tried = true;
    QSqlQuery q(QSqlDatabase::database(kOther, false));
    refused = !q.exec("update wy_djb set je1 = 888, hjje = 888 where xh = 3");
  };
  auto hook = QObject::connect(test::Control<QLineEdit>(entry, "Edit13"), &QLineEdit::textChanged,
                               changeThree);
  page->MenuItem3->trigger();
  QObject::disconnect(hook);
  QObject::disconnect(composed);
  QTest::qWait(0);
  EXPECT_TRUE(tried);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.Texts().join('|').toStdString();
  EXPECT_TRUE(QFile::exists(BatchPdf()));
  ExpectPrintTableAsStored();
  expectPages();
  EXPECT_EQ(Stored(), (QList<QPair<qint64, double>>{{1, 101}, {2, 999}, {3, 103}}));
  // Once the run has ended the other program's change goes through.
  Other("update wy_djb set je1 = 888, hjje = 888 where xh = 3");
}

// The export reads the listed rows from the store as it writes them: a
// receipt another program changed after the list was painted goes into the
// worksheet with its stored amount, and one it deleted stops the export.
TEST_F(StaleList, ExportWritesWhatTheStoreHoldsNow) {
  Search();
  ASSERT_EQ(Listed(), (QList<qint64>{1, 2, 3}));  // the rows are read
  test::Control<QAbstractItemView>(page, "DBGrid1")->viewport()->repaint();
  Other("update wy_djb set je1 = 999, hjje = 999 where xh = 2");
  const QString name = PathOf("list.xls");
  prompts.answers = {name};
  Click(test::Control<QAbstractButton>(page, "BitBtn8"));
  QTest::qWait(0);
  EXPECT_EQ(prompts.LastText(), "数据导出完毕！");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const test::BiffSheet sheet = test::ReadBiff2(file.readAll());
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  QList<double> numbers;
  for (const test::BiffCell& cell : sheet.cells) numbers << cell.number;
  EXPECT_TRUE(numbers.contains(999));
  EXPECT_FALSE(numbers.contains(102));

  Other("delete from wy_djb where xh = 3");
  const QString second = PathOf("list2.xls");
  prompts.answers = {second};
  prompts.Clear();
  Click(test::Control<QAbstractButton>(page, "BitBtn8"));
  QTest::qWait(0);
  EXPECT_TRUE(Shown(ListMessage(3))) << prompts.Texts().join('|').toStdString();
  EXPECT_FALSE(Shown("数据导出完毕！"));
  EXPECT_FALSE(QFile::exists(second));
}

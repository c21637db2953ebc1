// The store held by another program (an sqlite3 session, a backup tool): what
// the entry and query pages do while they cannot write or read, and that no
// receipt is lost or changed by it.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

#include "frame/datamod.h"
#include "platform/handler.h"
#include "records/query_support.h"
#include "support/controls.h"
#include "support/damagedstore.h"

using namespace tessaly;
using test::Control;

class StoreHeld : public test::QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    Control<QCheckBox>(entry, "ccbb1")->setChecked(false);  // no print on save
  }
  void TearDown() override {
    Release();
    QueryFixture::TearDown();
  }

  // Another connection to the store, as a second program holds it, in a
  // transaction opened with statement (rolled back by Release).
  void Hold(const QString& statement) {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", kOther);
    other.setDatabaseName(PathOf(kDatabaseFile));
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    ASSERT_TRUE(q.exec(statement)) << q.lastError().text().toStdString();
    // A write transaction starts writing only with its first change.
    ASSERT_TRUE(q.exec("select count(*) from wy_djb")) << q.lastError().text().toStdString();
    held = true;
  }
  void Release() {
    if (!held) return;
    {
      QSqlDatabase other = QSqlDatabase::database(kOther, false);
      QSqlQuery(other).exec("rollback");
      other.close();
    }
    QSqlDatabase::removeDatabase(kOther);
    held = false;
  }

  void TypeReceipt(const QString& payer) {
    Control<QComboBox>(entry, "ComboBox1")->setFocus();
    Control<QComboBox>(entry, "ComboBox1")->setEditText(QString());
    test::Type(Control<QComboBox>(entry, "ComboBox1"), payer);
    test::Retype(Control<QLineEdit>(entry, "Edit1"), "2024-03-02");
    test::Retype(Control<QLineEdit>(entry, "Edit25"), "水费");
    test::Retype(Control<QLineEdit>(entry, "Edit29"), "3");
    test::Retype(Control<QLineEdit>(entry, "Edit33"), "2.5");
  }
  void ClickSave() { QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton); }
  void ClickNew() { QTest::mouseClick(Control<QPushButton>(entry, "BitBtn1"), Qt::LeftButton); }
  // Number, payer and total of every stored receipt.
  QStringList Stored() {
    QStringList out;
    for (const QVariantMap& r : Rows("select xh, jkdw, hjje from wy_djb order by xh, iid"))
      out << QString("%1 %2 %3")
                 .arg(r["xh"].toString(), r["jkdw"].toString(), r["hjje"].toString());
    return out;
  }

  const QString kOther = QStringLiteral("another program");
  bool held = false;
};

// "新" while the store cannot be read leaves no number on the page: the
// number shown before (of a receipt loaded with 修改, or of the receipt just
// saved) would make the next save replace that stored receipt.
TEST_F(StoreHeld, NewReceiptThatGetsNoNumberNeverReplacesAStoredOne) {
  AddReceipt({{"xh", 1},
              {"jkdw", "甲单位"},
              {"hjje", 5.0},
              {"bh1", "水费"},
              {"je1", 5.0},
              {"drq", "2024-03-01 00:00:00"}});
  AddReceipt({{"xh", 2},
              {"jkdw", "乙单位"},
              {"hjje", 6.0},
              {"bh1", "电费"},
              {"je1", 6.0},
              {"drq", "2024-03-01 00:00:00"}});
  const QStringList before = Stored();
  ClickTab(1);
  Search();
  ClickRow(0);
  Click(Control<QPushButton>(page, "BitBtn7"));  // 修改: receipt 1 on the entry page
  ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "1");
  prompts.Clear();

  Hold("begin exclusive");
  ClickNew();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "error");
  EXPECT_EQ(prompts.boxes[0].text, "database is locked.");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "");
  Release();

  // The operator types the next receipt over the page and saves.
  prompts.Clear();
  TypeReceipt("丙单位");
  ClickSave();
  EXPECT_EQ(prompts.Texts(), QStringList{"自动单据NO不能为空！"});
  EXPECT_EQ(Stored(), before);

  // "新" once the store is free again gives it the next number.
  prompts.Clear();
  ClickNew();
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "3");
  TypeReceipt("丙单位");
  ClickSave();
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  const QStringList after = Stored();
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after.mid(0, 2), before);
  EXPECT_EQ(after[2], "3 丙单位 7.5");
}

// The receipt list reads its rows as the grid shows them.  While another
// program holds the store, each read waits for it as long as the store's busy
// timeout allows: once for a block of rows, not once more for every cell of
// it, which froze the window for minutes.  The reason is shown once, and the
// rows read before still show.
TEST_F(StoreHeld, ListReadWaitsOncePerBlockAndSaysWhyOnce) {
  Exec(test::NumbersUpTo(1000) +
       "insert into wy_djb(xh, jkdw, pyzjh, drq, hjje) select i, '单位' || i, 'DW', "
       "'2024-03-01 00:00:00', 1.5 from n");
  ClickTab(1);
  Search();
  ASSERT_EQ(Listed().size(), 1000);  // every row read once, the blocks kept
  TPackGrid* grid = Control<TPackGrid>(page, "DBGrid1");
  const int jkdw = static_cast<int>(DemoDM->qwycx->FieldNames().indexOf("jkdw"));
  // Reopened, the list holds only its keys again; the first rows are shown.
  Search();
  QApplication::processEvents();
  ASSERT_EQ(grid->model()->index(0, jkdw).data().toString(), "单位1");
  prompts.Clear();

  Hold("begin exclusive");
  QElapsedTimer waited;
  waited.start();
  grid->scrollTo(grid->model()->index(600, jkdw));
  grid->viewport()->repaint();
  QApplication::processEvents();
  // The few blocks a screen of rows spans, each given the busy timeout of
  // some seconds once: a minute is far more than that and far less than a
  // wait for every cell.
  EXPECT_LT(waited.elapsed(), 60000);
  EXPECT_EQ(prompts.Texts(), QStringList{"database is locked."});
  EXPECT_EQ(grid->model()->index(600, jkdw).data().toString(), "");
  EXPECT_EQ(grid->model()->index(0, jkdw).data().toString(), "单位1");
  EXPECT_EQ(prompts.boxes.size(), 1u);

  // Once the store is free, the search lists every row again.
  Release();
  prompts.Clear();
  Search();
  EXPECT_EQ(grid->model()->index(600, jkdw).data().toString(), "单位601");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

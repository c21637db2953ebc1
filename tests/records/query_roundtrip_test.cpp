// A stored receipt taken onto the entry page with "修改" and saved again
// without a change comes back exactly as it was stored: every column, with
// its digits, its type, NULL and empty texts as they were.
#include <QRadioButton>

#include "app/formmain.h"
#include "frame/pinyin.h"
#include "output/receiptprint.h"
#include "platform/handler.h"
#include "records/loadreceipt.h"
#include "records/query_support.h"
#include "records/receiptcolumns.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;

namespace {

// A complete receipt of one priced row; given columns replace its values
// (an invalid QVariant stores NULL).
QVariantMap Receipt(int xh, const QVariantMap& given) {
  QVariantMap r{{"xh", xh},           {"drq", "2024-03-01 00:00:00"},
                {"jkdw", "北京大学"}, {"sddh", "M-7"},
                {"bz", "备注"},       {"jffs", "现金"},
                {"kj", "会计甲"},     {"jz", "记帐乙"},
                {"cn", "出纳丙"},     {"jsr", "收款丁"},
                {"bh1", "自来水"},    {"sflb6", "吨"},
                {"sl1", 4.0},         {"dj1", 2.5},
                {"je1", 10.0},        {"hjje", 10.0}};
  for (int i = 2; i <= 5; ++i) {
    r[QString("je%1").arg(i)] = 0.0;
    r[QString("bh%1").arg(i)] = "";
  }
  for (int i = 2; i <= 5; ++i) {
    r[QString("sl%1").arg(i)] = 0.0;
    r[QString("dj%1").arg(i)] = 0.0;
  }
  for (const char* f : {"kxnr1", "kxnr2", "kxnr3", "kxnr4", "sflb7", "sflb8", "sflb9", "sflb10"})
    r[f] = "";
  for (auto it = given.begin(); it != given.end(); ++it) r[it.key()] = it.value();
  // The initials are the ones the save computes for the payer.
  r["pyzjh"] = PinyinInitials(r["jkdw"].toString());
  return r;
}

struct StoredCase {
  const char* what;
  QVariantMap columns;
};

}  // namespace

class QueryRoundTrip : public test::QueryFixture {
 protected:
  // The stored row of receipt xh, each column as SQLite quotes it (its type
  // and every digit), against the copy taken before the save.
  QStringList ChangedColumns(int xh) {
    QStringList changed;
    for (const TReceiptColumn& c : ReceiptColumns()) {
      const QString name = QString::fromLatin1(c.name);
      const auto rows = Rows(QString("select quote(a.%1) as now, quote(b.%1) as was from wy_djb a, "
                                     "stored_before b where a.xh = ? and b.xh = ?")
                                 .arg(name),
                             {xh, xh});
      if (rows.size() != 1) {
        changed << QString("%1 rows of receipt %2").arg(rows.size()).arg(xh);
        break;
      }
      const QString now = rows[0]["now"].toString(), was = rows[0]["was"].toString();
      if (now != was) changed << QString("%1: %2 -> %3").arg(name, was.left(40), now.left(40));
    }
    return changed;
  }

  // "修改" on the listed receipt xh, then "保存" with nothing changed.
  void EditAndSave(int xh) {
    window->ActivatePage(page);
    Search();
    const int row = static_cast<int>(Listed().indexOf(xh));
    ASSERT_GE(row, 0);
    ClickRow(row);
    Click(Control<QPushButton>(page, "BitBtn7"));
    ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), QString::number(xh));
    Click(Control<QPushButton>(entry, "BitBtn3"));
  }
};

TEST_F(QueryRoundTrip, AReceiptSavedAgainUnchangedKeepsEveryColumn) {
  const StoredCase cases[] = {
      {"a plain receipt", {}},
      {"quantities and prices with more digits than the general form shows",
       {{"sl1", 0.333333333333333333},
        {"dj1", 3.0},
        {"je1", 1.0},
        {"sl2", 1e-7},
        {"dj2", 12345678.123456789},
        {"je2", 1.23},
        {"bh2", "电费"},
        {"hjje", 2.23}}},
      {"blanks at the ends and a time of day",
       {{"jkdw", " 甲 单位 "},
        {"sddh", " M-1 "},
        {"bz", "  两端空格  "},
        {"drq", "2024-03-02 10:30:05"},
        {"bh1", " 自来水"},
        {"sflb6", "吨 "}}},
      {"NULL and empty texts",
       {{"sddh", QVariant()},
        {"kxnr1", QVariant()},
        {"bz", QVariant()},
        {"kj", QVariant()},
        {"sflb7", QVariant()},
        {"bh3", QVariant()},
        {"sl3", QVariant()},
        {"dj3", QVariant()},
        {"je3", QVariant()},
        {"je5", ""},
        {"sl5", QVariant()}}},
      {"a payment method no radio carries", {{"jffs", "转账"}}},
      {"a unit the unit list does not hold", {{"sflb6", "立方米"}, {"sflb10", "箱"}}},
      {"a remark longer than a box takes", {{"bz", QString(40000, QChar(0x5907))}}},
      {"row amounts stored with more than cents",
       {{"sl1", 0.0},
        {"dj1", 0.0},
        {"je1", 1.004},
        {"bh2", "电费"},
        {"je2", 1.004},
        {"bh5", "杂费"},
        {"je5", 0.125},
        {"hjje", 2.13}}},
      {"a total stored as the plain sum of a priced row",
       {{"sl1", 1.0}, {"dj1", 0.125}, {"je1", 0.125}, {"hjje", 0.125}, {"je5", QVariant()}}},
  };
  int xh = 100;
  for (const StoredCase& c : cases) AddReceipt(Receipt(++xh, c.columns));
  Exec("create table stored_before as select * from wy_djb");
  Control<QCheckBox>(entry, "ccbb1")->setChecked(false);  // no print on save
  // The unit lists hold units of the collection items.
  for (QComboBox* box :
       {Control<QComboBox>(entry, "ComboBox6"), Control<QComboBox>(entry, "ComboBox11")})
    box->addItems({"吨", "次"});

  xh = 100;
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.what);
    EditAndSave(++xh);
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
    prompts.Clear();
    EXPECT_EQ(ChangedColumns(xh).join('\n').toStdString(), "");
  }
}

TEST_F(QueryRoundTrip, WhatTheOperatorChangesIsSavedAndNothingElse) {
  AddReceipt(Receipt(201, {{"sl1", 0.333333333333333333},
                           {"dj1", 3.0},
                           {"je1", 1.0},
                           {"hjje", 1.0},
                           {"sddh", QVariant()},
                           {"kj", QVariant()},
                           {"jffs", "转账"}}));
  AddReceipt(Receipt(202, {{"sl1", 0.0},
                           {"dj1", 0.0},
                           {"je1", 1.004},
                           {"bh2", "电费"},
                           {"je2", 1.004},
                           {"hjje", 2.01},
                           {"je5", QVariant()}}));
  Exec("create table stored_before as select * from wy_djb");
  Control<QCheckBox>(entry, "ccbb1")->setChecked(false);

  // The remark and the manual number retyped; the rest as stored.
  window->ActivatePage(page);
  Search();
  ClickRow(0);
  Click(Control<QPushButton>(page, "BitBtn7"));
  test::Retype(Control<QLineEdit>(entry, "Edit14"), "new remark");
  test::Retype(Control<QLineEdit>(entry, "Edit2"), "M-9");
  Click(Control<QPushButton>(entry, "BitBtn3"));
  EXPECT_EQ(ChangedColumns(201),
            (QStringList{"sddh: NULL -> 'M-9'", "bz: '备注' -> 'new remark'"}));

  // An amount retyped: its row is rounded to cents and the total follows; the
  // other row keeps its stored digits.
  window->ActivatePage(page);
  Search();
  ClickRow(static_cast<int>(Listed().indexOf(202)));
  Click(Control<QPushButton>(page, "BitBtn7"));
  test::Retype(Control<QLineEdit>(entry, "Edit4"), "2.005");
  Click(Control<QPushButton>(entry, "BitBtn3"));
  EXPECT_EQ(ChangedColumns(202), (QStringList{"je2: 1.004 -> 2.0", "hjje: 2.01 -> 3.0"}));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(QueryRoundTrip, ALoadedReceiptIsPrintedWithItsStoredAmounts) {
  // Stored before amounts were rounded to cents: printed as stored, total included.
  AddReceipt(Receipt(301, {{"sl1", 0.0},
                           {"dj1", 0.0},
                           {"je1", 1.004},
                           {"bh2", "电费"},
                           {"je2", 1.004},
                           {"bh5", "杂费"},
                           {"je5", 0.125},
                           {"hjje", 2.13}}));
  window->ActivatePage(page);
  Search();
  ClickRow(0);
  LoadReceiptToEntry(*entry);  // as the batch commands do after "新增"
  window->Printer->print2Click();
  const auto printed = Rows("select je1, je2, je5, hjje from wy_djb_bb");
  ASSERT_EQ(printed.size(), 1);
  EXPECT_EQ(printed[0]["je1"].toDouble(), 1.004);
  EXPECT_EQ(printed[0]["je2"].toDouble(), 1.004);
  EXPECT_EQ(printed[0]["je5"].toDouble(), 0.125);
  EXPECT_EQ(printed[0]["hjje"].toDouble(), 2.13);
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit8")->text(), "2.13");
}

// Each delete removes the receipt the grid shows as current, and no other:
// after clicks, searches that change the list, deletes that move the rows of
// a list read block by block, and the last row going.
TEST_F(QueryRoundTrip, DeletesRemoveTheReceiptTheGridShowsAsCurrent) {
  Exec("begin");
  for (int i = 1; i <= 300; ++i)
    AddReceipt(Receipt(i, {{"jkdw", i % 3 == 0 ? "上海交大" : "北京大学"}, {"hjje", 1.0 * i}}));
  Exec("commit");
  TPackGrid* grid = Control<TPackGrid>(page, "DBGrid1");
  auto shownCurrent = [&] {
    const QModelIndex at = grid->currentIndex();
    EXPECT_TRUE(at.isValid());
    EXPECT_TRUE(grid->selectionModel()->isSelected(at));  // highlighted
    const int xhColumn = static_cast<int>(DemoDM->qwycx->FieldNames().indexOf("xh"));
    return grid->model()->data(grid->model()->index(at.row(), xhColumn)).toInt();
  };
  int stored = 300;
  auto expectGone = [&](int xh) {
    EXPECT_EQ(Scalar("select count(*) from wy_djb where xh = ?", {xh}).toInt(), 0) << xh;
    EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), --stored) << xh;
  };
  auto ctrlDelete = [&] {
    const int xh = shownCurrent();
    prompts.answers = {true};
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    expectGone(xh);
  };
  auto pageDelete = [&] {
    const int xh = shownCurrent();
    prompts.answers = {true};
    Click(Control<QPushButton>(page, "BitBtn34"));
    expectGone(xh);
  };

  Search();
  ClickRow(200);
  ctrlDelete();
  ctrlDelete();  // the row that moved up into its place
  pageDelete();
  Search("上海");  // a search that changes the list: its first row is current
  pageDelete();
  ClickRow(50);
  ctrlDelete();
  ClickRow(DemoDM->qwycx->RecordCount() - 1);
  ctrlDelete();  // the last row: the one before becomes current
  ctrlDelete();
  Search();
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
  pageDelete();
  EXPECT_TRUE(prompts.boxes.size() > 0);
}

TEST_F(QueryRoundTrip, DeleteGoesByTheWholeKeyOfTheRow) {
  // A store whose keys went past 32 bits (rows taken over from elsewhere): the
  // key 2^32 + 1 read as a 32-bit number is 1, another receipt's.
  QVariantMap first = Receipt(1, {});
  first["iid"] = 1;
  AddReceipt(first);
  QVariantMap far = Receipt(2, {});
  far["iid"] = Q_INT64_C(4294967297);
  AddReceipt(far);
  Search();
  ASSERT_EQ(Listed(), (QList<qint64>{1, 2}));
  ClickRow(1);
  prompts.answers = {true};
  Click(Control<QPushButton>(page, "BitBtn34"));
  EXPECT_EQ(Rows("select xh from wy_djb").size(), 1);
  EXPECT_EQ(Scalar("select xh from wy_djb").toInt(), 1);
}

TEST_F(QueryRoundTrip, SavingALoadedReceiptReplacesItsOwnRowOnly) {
  // Two receipts under one number (older data, or stores put together): the
  // one taken with "修改" and saved again replaces itself, not its namesake.
  AddReceipt(Receipt(7, {{"jkdw", "甲单位"}, {"hjje", 10.0}}));
  AddReceipt(Receipt(7, {{"jkdw", "乙单位"}, {"bz", "第二张"}}));
  Control<QCheckBox>(entry, "ccbb1")->setChecked(false);
  Search();
  ClickRow(1);
  Click(Control<QPushButton>(page, "BitBtn7"));
  ASSERT_EQ(Control<QComboBox>(entry, "ComboBox1")->currentText(), "乙单位");
  test::Retype(Control<QLineEdit>(entry, "Edit14"), "改过");
  Click(Control<QPushButton>(entry, "BitBtn3"));
  const auto rows = Rows("select jkdw, bz from wy_djb where xh = 7 order by iid");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "甲单位");
  EXPECT_EQ(rows[0]["bz"].toString(), "备注");
  EXPECT_EQ(rows[1]["jkdw"].toString(), "乙单位");
  EXPECT_EQ(rows[1]["bz"].toString(), "改过");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(QueryRoundTrip, ALoadedReceiptSavedTwiceIsStoredOnce) {
  // The print on save fails after the store: the page keeps the saved receipt,
  // and saving it again replaces the row the first save wrote.
  AddReceipt(Receipt(8, {}));
  entry->OnPrintOnSave = [] { throw AppError("no printer"); };
  Control<QCheckBox>(entry, "ccbb1")->setChecked(true);
  Search();
  ClickRow(0);
  Click(Control<QPushButton>(page, "BitBtn7"));
  test::Retype(Control<QLineEdit>(entry, "Edit14"), "一");
  Click(Control<QPushButton>(entry, "BitBtn3"));
  EXPECT_EQ(prompts.LastText(), "no printer.");
  ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "8");
  test::Retype(Control<QLineEdit>(entry, "Edit14"), "二");
  Click(Control<QPushButton>(entry, "BitBtn3"));
  const auto rows = Rows("select bz from wy_djb where xh = 8");
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["bz"].toString(), "二");
}

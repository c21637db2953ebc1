// "修改" and "删除" on the query page: a stored receipt back on the entry page
// with the entry page's change rules running, and the delete with its question.
#include <QRadioButton>

#include "frame/money.h"
#include "platform/printing.h"
#include "records/loadreceipt.h"
#include "records/query_support.h"
#include "support/controls.h"
#include "support/guards.h"

using namespace tessaly;
using test::Control;

namespace {

// Every column of a receipt, with the item rows empty and priced at 0.
QVariantMap Receipt(int xh, const QVariantMap& given) {
  QVariantMap r{{"xh", xh},           {"drq", "2024-03-01 00:00:00"},
                {"jkdw", "北京大学"}, {"pyzjh", "BJDX"},
                {"sddh", ""},         {"bz", ""},
                {"jffs", "现金"},     {"kj", ""},
                {"jz", ""},           {"cn", ""},
                {"jsr", ""}};
  for (int i = 1; i <= 5; ++i) {
    r[QString("je%1").arg(i)] = 0.0;
    r[QString("sl%1").arg(i)] = 0.0;
    r[QString("dj%1").arg(i)] = 0.0;
    r[QString("bh%1").arg(i)] = "";
  }
  for (const char* f :
       {"kxnr1", "kxnr2", "kxnr3", "kxnr4", "sflb6", "sflb7", "sflb8", "sflb9", "sflb10"})
    r[f] = "";
  r["hjje"] = 0.0;
  for (auto it = given.begin(); it != given.end(); ++it) r[it.key()] = it.value();
  return r;
}

}  // namespace

class QueryEdit : public test::QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    // 1: row 1 priced, every field filled.
    AddReceipt(Receipt(1, {{"sddh", "M-1"},
                           {"kxnr1", "水费"},
                           {"je1", 7.5},
                           {"hjje", 7.5},
                           {"bz", "备注一"},
                           {"jffs", "支票"},
                           {"kj", "会计甲"},
                           {"jz", "记帐乙"},
                           {"cn", "出纳丙"},
                           {"jsr", "收款丁"},
                           {"sflb6", "吨"},
                           {"bh1", "自来水"},
                           {"sl1", 3.0},
                           {"dj1", 2.5},
                           {"drq", "2024-03-02 00:00:00"}}));
    // 2: amounts typed, no quantities or prices.
    AddReceipt(Receipt(2, {{"je1", 12.34},
                           {"je2", 5.0},
                           {"je5", 2.66},
                           {"hjje", 20.0},
                           {"bh5", "杂费"},
                           {"sflb10", "次"}}));
    // 3: rows 1 and 5 priced, row 2 typed; a payment method without a radio.
    AddReceipt(Receipt(3, {{"sl1", 3.0},
                           {"dj1", 2.5},
                           {"je1", 7.5},
                           {"je2", 10.0},
                           {"sl5", 2.0},
                           {"dj5", 0.1},
                           {"je5", 0.2},
                           {"hjje", 17.7},
                           {"jffs", "汇款"}}));
    // 4: the stored total was rounded when it was saved.
    AddReceipt(Receipt(4, {{"sl1", 1.0}, {"dj1", 0.125}, {"je1", 0.125}, {"hjje", 0.13}}));
    ClickTab(1);
    Search();
  }

  // Selects a listed receipt by a click and clicks "修改".
  void Edit(int row) {
    ClickRow(row);
    Click(Control<QPushButton>(page, "BitBtn7"));
  }
  QString Checked() {
    for (QRadioButton* rb :
         {Control<QRadioButton>(entry, "rb1"), Control<QRadioButton>(entry, "rb2"),
          Control<QRadioButton>(entry, "rb3"), Control<QRadioButton>(entry, "rb4")})
      if (rb->isChecked()) return rb->objectName();
    return {};
  }
};

TEST_F(QueryEdit, EditPutsTheReceiptOntoTheEntryPage) {
  Edit(0);
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet1);
  // The page change by command started no receipt of its own: the number is
  // the loaded one, not the next free one (5).
  const std::pair<QWidget*, const char*> shown[] = {
      {Control<QComboBox>(entry, "ComboBox1"), "北京大学"},
      {Control<QLineEdit>(entry, "Edit1"), "2024-03-02"},
      {Control<QLineEdit>(entry, "Edit2"), "M-1"},
      {Control<QLineEdit>(entry, "Edit13"), "1"},
      {Control<QComboBox>(entry, "ComboBox2"), "水费"},
      {Control<QComboBox>(entry, "ComboBox3"), ""},
      {Control<QLineEdit>(entry, "Edit3"), "7.5"},
      {Control<QLineEdit>(entry, "Edit4"), "0"},
      {Control<QLineEdit>(entry, "Edit8"), "7.5"},
      {Control<QLineEdit>(entry, "Edit7"), "柒元伍角整"},
      {Control<QLineEdit>(entry, "Edit14"), "备注一"},
      {Control<QLineEdit>(entry, "Edit9"), "会计甲"},
      {Control<QLineEdit>(entry, "Edit10"), "记帐乙"},
      {Control<QLineEdit>(entry, "Edit11"), "出纳丙"},
      {Control<QLineEdit>(entry, "Edit12"), "收款丁"},
      {Control<QComboBox>(entry, "ComboBox6"), "吨"},
      {Control<QComboBox>(entry, "ComboBox7"), ""},
      {Control<QLineEdit>(entry, "Edit25"), "自来水"},
      {Control<QLineEdit>(entry, "Edit29"), "3"},
      {Control<QLineEdit>(entry, "Edit33"), "2.5"},
      {Control<QLineEdit>(entry, "Edit30"), "0"},
      {Control<QLineEdit>(entry, "Edit38"), ""},
      {Control<QLineEdit>(entry, "Edit40"), "0"},
      {Control<QLineEdit>(entry, "Edit41"), "0"},
      {Control<QLineEdit>(entry, "Edit42"), "0"},
  };
  for (auto [w, text] : shown) {
    QString actual = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w)->text()
                                                 : qobject_cast<QComboBox*>(w)->currentText();
    EXPECT_EQ(actual, QString(text)) << w->objectName().toStdString();
  }
  EXPECT_EQ(Checked(), "rb2");  // 支票
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

  // A new receipt keeps the payment method.
  Click(Control<QPushButton>(entry, "BitBtn1"));
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "5");
  EXPECT_EQ(Checked(), "rb2");
}

TEST_F(QueryEdit, StoredAmountsSurviveTheChangeRules) {
  struct Case {
    int row;
    QStringList amounts;  // Edit3, Edit4, Edit5, Edit6, Edit42
    const char* total;
  };
  const Case cases[] = {
      {1, {"12.34", "5", "0", "0", "2.66"}, "20"},  // typed amounts only
      {0, {"7.5", "0", "0", "0", "0"}, "7.5"},      // priced only
      {2, {"7.5", "10", "0", "0", "0.2"}, "17.7"},  // priced and typed mixed
      {3, {"0.125", "0", "0", "0", "0"}, "0.13"},   // the total as stored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    ClickTab(1);
    Edit(c.row);
    ASSERT_EQ(window->pg1->currentWidget(), window->TabSheet1);
    QStringList amounts;
    for (QLineEdit* box : {Control<QLineEdit>(entry, "Edit3"), Control<QLineEdit>(entry, "Edit4"),
                           Control<QLineEdit>(entry, "Edit5"), Control<QLineEdit>(entry, "Edit6"),
                           Control<QLineEdit>(entry, "Edit42")})
      amounts << box->text();
    EXPECT_EQ(amounts, c.amounts);
    EXPECT_EQ(Control<QLineEdit>(entry, "Edit8")->text(), c.total);
    EXPECT_EQ(Control<QLineEdit>(entry, "Edit7")->text(), AmountToCapitals(c.total));
  }
  // Receipt 3's "汇款" has no radio: the method of the receipt before stays.
  EXPECT_EQ(Checked(), "rb1");
  ClickTab(1);
  Edit(0);
  ClickTab(1);
  Edit(2);
  EXPECT_EQ(Checked(), "rb2");
}

TEST_F(QueryEdit, LeavingALoadedTotalRoundsItAsThePaperDoes) {
  // A receipt stored before amounts were rounded to cents: 1 x 0.125 with the
  // plain total 0.125.  Its paper reads 0.12 (half to even) in the row and in
  // the total; the focus passing through the total box must not turn the
  // total into 0.13 (halves away from zero) on the screen and then on paper,
  // beside the row's 0.12.
  AddReceipt(
      Receipt(5, {{"sl1", 1.0}, {"dj1", 0.125}, {"je1", 0.125}, {"hjje", 0.125}, {"bh1", "水费"}}));
  Search();
  Edit(4);
  ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "5");
  ASSERT_EQ(Control<QLineEdit>(entry, "Edit8")->text(), "0.125");
  Control<QLineEdit>(entry, "Edit8")->setFocus();
  QTest::keyClick(Control<QLineEdit>(entry, "Edit8"), Qt::Key_Tab);
  ASSERT_NE(QApplication::focusWidget(), Control<QLineEdit>(entry, "Edit8"));
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit8")->text(), "0.12");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit7")->text(), "元壹角贰分");

  PdfFilePrinting printing(PathOf("paper.pdf"));
  test::PrintingInstall installed(&printing);
  Control<QCheckBox>(entry, "ccbb1")->setChecked(true);
  Click(Control<QPushButton>(entry, "BitBtn3"));  // saved, then printed
  ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  auto printed = Rows("select * from wy_djb_bb");
  ASSERT_EQ(printed.size(), 1);
  QStringList row, total;
  for (int i = 1; i <= 8; ++i) {
    row << printed[0][QString("xx%1").arg(i)].toString();
    total << printed[0][QString("xx%1_5").arg(i)].toString();
  }
  EXPECT_EQ(row, (QStringList{"2", "1", " ", " ", " ", " ", " ", " "}));
  EXPECT_EQ(total, (QStringList{"2", "1", "0", "￥", " ", " ", " ", " "}));
  EXPECT_EQ(Scalar("select hjje from wy_djb where xh = 5").toDouble(), 0.12);
}

TEST_F(QueryEdit, ALoadedReceiptTheStoreRefusesToTakeBackStaysAsItWas) {
  // Saved after 修改, the receipt replaces its own row; when the store
  // refuses the new row, the deleted one comes back with its key.
  const QList<QVariantMap> before = Rows("select * from wy_djb order by iid");
  Exec(
      "create trigger refuse_receipt before insert on wy_djb "
      "begin select raise(abort, 'receipts are switched off'); end");
  Edit(0);
  ASSERT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "1");
  Control<QCheckBox>(entry, "ccbb1")->setChecked(false);
  test::Retype(Control<QLineEdit>(entry, "Edit14"), "改过的备注");
  Click(Control<QPushButton>(entry, "BitBtn3"));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.LastText(), "receipts are switched off.");
  EXPECT_EQ(Rows("select * from wy_djb order by iid"), before);
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit14")->text(), "改过的备注");

  Exec("drop trigger refuse_receipt");
  prompts.Clear();
  Click(Control<QPushButton>(entry, "BitBtn3"));
  ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), before.size());
  EXPECT_EQ(Scalar("select bz from wy_djb where xh = 1").toString(), "改过的备注");
}

TEST_F(QueryEdit, LoadLeavesTheListWhereItIs) {
  ClickRow(2);
  LoadReceiptToEntry(*entry);  // as the batch commands call it
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 2);
  EXPECT_TRUE(DemoDM->qwycx->Active());
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "3");
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet2);
}

TEST_F(QueryEdit, EditAndDeleteOverAnEmptyListDoNothing) {
  Search("no such payer");
  const QString number = Control<QLineEdit>(entry, "Edit13")->text();
  Click(Control<QPushButton>(page, "BitBtn7"));
  Click(Control<QPushButton>(page, "BitBtn34"));
  EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet2);
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), number);
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 4);
}

TEST_F(QueryEdit, DeleteAsksAndRemovesExactlyThatRow) {
  // A second row with receipt number 2: the delete goes by iid.
  AddReceipt(Receipt(2, {{"jkdw", "上海交大"}, {"pyzjh", "SHJD"}, {"hjje", 1.5}}));
  Search("BJ");
  ASSERT_EQ(Listed(), (QList<qint64>{1, 2, 3, 4}));
  ASSERT_EQ(SumPanel(), "45.33");
  ClickRow(1);

  prompts.answers = {false};
  Click(Control<QPushButton>(page, "BitBtn34"));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "yesno");
  EXPECT_EQ(prompts.boxes[0].caption, "询问");
  EXPECT_EQ(prompts.boxes[0].text, "您确定要删除你选择的这条记录吗？");
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Question);
  EXPECT_EQ(Listed(), (QList<qint64>{1, 2, 3, 4}));
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 1);
  EXPECT_EQ(SumPanel(), "45.33");
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 5);

  prompts.answers = {true};
  Click(Control<QPushButton>(page, "BitBtn34"));
  // The search ran again with the filter as it stands.
  EXPECT_EQ(Listed(), (QList<qint64>{1, 3, 4}));
  EXPECT_EQ(SumPanel(), "25.33");
  EXPECT_EQ(Scalar("select count(*) from wy_djb where xh = 2").toInt(), 1);
  EXPECT_EQ(Scalar("select jkdw from wy_djb where xh = 2").toString(), "上海交大");
}

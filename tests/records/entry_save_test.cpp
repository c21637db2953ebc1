#include <gtest/gtest.h>

#include <QFileInfo>

#include "frame/global.h"
#include "platform/handler.h"
#include "records/entry_support.h"
#include "support/controls.h"
#include "support/fulldisk.h"

using namespace tessaly;
using test::Control;
using test::Retype;

class EntrySave : public test::EntryFixture {
 protected:
  void TypeReceipt(const QString& payer, const QString& item = "水费") {
    Control<QComboBox>(page, "ComboBox1")->setFocus();
    Control<QComboBox>(page, "ComboBox1")->setEditText(QString());
    test::Type(Control<QComboBox>(page, "ComboBox1"), payer);
    Retype(Control<QLineEdit>(page, "Edit25"), item);
    Retype(Control<QLineEdit>(page, "Edit29"), "3");
    Retype(Control<QLineEdit>(page, "Edit33"), "2.5");
  }
  bool Save() {
    return RunHandler(
               [&] { QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton); }) &&
           prompts.boxes.empty();
  }
  QList<QVariantMap> Stored() { return Rows("select * from wy_djb order by iid"); }
};

TEST_F(EntrySave, ChecksInOrderWithNamesSavedFirst) {
  Retype(Control<QLineEdit>(page, "Edit12"), "收款人甲");
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(prompts.Texts(), QStringList{"交款单位不能为空！"});
  EXPECT_EQ(page->focusWidget(), Control<QComboBox>(page, "ComboBox1"));
  EXPECT_EQ(TGlobal().jsry, "收款人甲");

  test::Type(Control<QComboBox>(page, "ComboBox1"), "某单位");
  Control<QLineEdit>(page, "Edit1")->clear();
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(prompts.LastText(), "交款日期不能为空！");
  EXPECT_EQ(page->focusWidget(), Control<QLineEdit>(page, "Edit1"));

  Retype(Control<QLineEdit>(page, "Edit1"), "2008-03-07");
  for (QLineEdit* box : {Control<QLineEdit>(page, "Edit3"), Control<QLineEdit>(page, "Edit42"),
                         Control<QLineEdit>(page, "Edit8")})
    box->clear();
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(prompts.LastText(), "征收项目不能全为空！");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit3")->text(), "0");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit42")->text(), "0");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit8")->text(), "0.00");  // the filled total ran its rule
  EXPECT_TRUE(Stored().isEmpty());

  Control<QLineEdit>(page, "Edit13")->clear();
  Retype(Control<QLineEdit>(page, "Edit25"), "水费");
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(prompts.LastText(), "自动单据NO不能为空！");
}

TEST_F(EntrySave, SavesTheRowAddsTheNewPayerAndStartsTheNextReceipt) {
  TypeReceipt("交款单位");
  Control<QRadioButton>(page, "rb2")->setChecked(true);
  Retype(Control<QLineEdit>(page, "Edit2"), "M-7");
  Retype(Control<QLineEdit>(page, "Edit14"), "备注");
  ASSERT_TRUE(Save()) << prompts.LastText().toStdString();
  auto rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  const QVariantMap& r = rows[0];
  EXPECT_EQ(r["xh"].toInt(), 1);
  EXPECT_EQ(r["jkdw"].toString(), "交款单位");
  EXPECT_EQ(r["sddh"].toString(), "M-7");
  EXPECT_EQ(r["drq"].toString(), QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00");
  EXPECT_EQ(r["bh1"].toString(), "水费");
  EXPECT_EQ(r["sl1"].toDouble(), 3);
  EXPECT_EQ(r["dj1"].toDouble(), 2.5);
  EXPECT_EQ(r["je1"].toDouble(), 7.5);
  EXPECT_EQ(r["hjje"].toDouble(), 7.5);
  EXPECT_EQ(r["je5"].toDouble(), 0);
  EXPECT_EQ(r["jffs"].toString(), "支票");
  EXPECT_EQ(r["bz"].toString(), "备注");
  EXPECT_EQ(r["pyzjh"].toString(), "jkdw");
  auto payers = Rows("select jkdwmc, pyzjh from wy_jkdwb");
  ASSERT_EQ(payers.size(), 1);
  EXPECT_EQ(payers[0]["pyzjh"].toString(), "jkdw");
  // The page shows the next receipt, the payer list holds the new unit.
  EXPECT_EQ(Control<QLineEdit>(page, "Edit13")->text(), "2");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit25")->text(), "");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->count(), 1);
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(), "");
  EXPECT_TRUE(Control<QRadioButton>(page, "rb2")->isChecked());
  // The same unit again adds no second payer row; a typed total 7.50 is stored as 7.5.
  TypeReceipt("交款单位");
  Retype(Control<QLineEdit>(page, "Edit8"), "7.50");
  ASSERT_TRUE(Save());
  EXPECT_EQ(Rows("select * from wy_jkdwb").size(), 1);
  EXPECT_EQ(Stored().back()["hjje"].toDouble(), 7.5);
}

TEST_F(EntrySave, ReplacesEveryStoredRowWithTheSameNumber) {
  Exec("insert into wy_djb(xh, jkdw) values(4, '旧一')");
  Exec("insert into wy_djb(xh, jkdw) values(4, '旧二')");
  Exec("insert into wy_djb(xh, jkdw) values(9, '其它')");
  TypeReceipt("新单位");
  Control<QLineEdit>(page, "Edit13")->setText("4");  // as a loaded receipt holds it
  ASSERT_TRUE(Save());
  auto rows = Stored();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]["xh"].toInt(), 9);
  EXPECT_EQ(rows[1]["xh"].toInt(), 4);  // new iid: last in iid order
  EXPECT_EQ(rows[1]["jkdw"].toString(), "新单位");
}

TEST_F(EntrySave, AValueThatDoesNotConvertNeverCostsTheStoredReceipt) {
  Exec("insert into wy_djb(xh, jkdw, hjje) values(5, '已存', 10)");
  TypeReceipt("新单位");
  Control<QLineEdit>(page, "Edit13")->setText("5");
  Control<QLineEdit>(page, "Edit31")->setText("三");  // a quantity that is no number
  EXPECT_FALSE(Save());
  EXPECT_EQ(prompts.LastText(), "'三' is not a valid floating point value.");
  auto rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "已存");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(),
            "新单位");  // the page keeps its content
  // A bad date likewise.
  prompts.Clear();
  Control<QLineEdit>(page, "Edit31")->setText("0");
  Retype(Control<QLineEdit>(page, "Edit1"), "2008-02-30");
  EXPECT_FALSE(Save());
  EXPECT_EQ(prompts.LastText(), "'2008-02-30' is not a valid date and time.");
  EXPECT_EQ(Stored().size(), 1);
}

// The store refuses the new row after the stored ones with its number were
// deleted: the delete goes back with it, so both stored receipts stay, the
// error says why, the page keeps the receipt, and the same save succeeds once
// the store takes it.
TEST_F(EntrySave, AnInsertTheStoreRefusesKeepsTheStoredReceipts) {
  Exec("insert into wy_djb(xh, jkdw, hjje) values(5, '已存一', 10)");
  Exec("insert into wy_djb(xh, jkdw, hjje) values(5, '已存二', 20)");
  Exec(
      "create trigger refuse_receipt before insert on wy_djb "
      "begin select raise(abort, 'receipts are switched off'); end");
  const QList<QVariantMap> stored = Stored();
  TypeReceipt("新单位");
  Control<QLineEdit>(page, "Edit13")->setText("5");
  EXPECT_FALSE(Save());
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "error");
  EXPECT_EQ(prompts.LastText(), "receipts are switched off.");
  EXPECT_EQ(Stored(), stored);
  EXPECT_TRUE(Rows("select * from wy_jkdwb").isEmpty());
  EXPECT_EQ(Control<QLineEdit>(page, "Edit13")->text(), "5");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(), "新单位");

  Exec("drop trigger refuse_receipt");
  prompts.Clear();
  ASSERT_TRUE(Save()) << prompts.LastText().toStdString();
  const QList<QVariantMap> rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "新单位");
}

TEST_F(EntrySave, NumbersNoStoredNumberCanHoldAreConversionErrors) {
  const QString huge = "17" + QString(307, '0');  // 1.7e308: the sum of two overflows
  struct Case {
    std::vector<std::pair<QLineEdit*, QString>> typed;
    const char* error;
  };
  const Case cases[] = {
      {{{Control<QLineEdit>(page, "Edit29"), "1e309"}},
       "'1e309' is not a valid floating point value."},
      {{{Control<QLineEdit>(page, "Edit29"), "1e200"},
        {Control<QLineEdit>(page, "Edit33"), "1e200"}},
       "'1E400' is not a valid floating point value."},
      {{{Control<QLineEdit>(page, "Edit42"), "1e309"}},
       "'1e309' is not a valid floating point value."},
      {{{Control<QLineEdit>(page, "Edit3"), huge}, {Control<QLineEdit>(page, "Edit4"), huge}},
       "'3.4E308' is not a valid floating point value."},
  };
  for (const Case& c : cases) {
    page->BitBtn1Click();
    TypeReceipt("新单位");
    for (const auto& [box, text] : c.typed) Retype(box, text);
    prompts.Clear();
    EXPECT_FALSE(Save());
    EXPECT_EQ(prompts.Texts(), QStringList{c.error});
    EXPECT_TRUE(Stored().isEmpty());
    EXPECT_TRUE(Rows("select * from wy_jkdwb").isEmpty());
  }
}

TEST_F(EntrySave, PrintOnSavePrintsTheSavedReceiptBeforeTheNextOne) {
  QStringList printed;
  page->OnPrintOnSave = [&] {
    printed << Control<QLineEdit>(page, "Edit13")->text() + ":" +
                   Control<QComboBox>(page, "ComboBox1")->currentText();
  };
  Control<QCheckBox>(page, "ccbb1")->setChecked(true);
  TypeReceipt("甲单位");
  ASSERT_TRUE(Save());
  EXPECT_EQ(printed, QStringList{"1:甲单位"});
  EXPECT_EQ(Control<QLineEdit>(page, "Edit13")->text(), "2");
  // A stop in the print ends the save after the receipt was stored.
  page->OnPrintOnSave = [] { throw SilentStop(); };
  TypeReceipt("乙单位");
  EXPECT_TRUE(RunHandler(
      [&] { QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton); }));
  EXPECT_EQ(Stored().size(), 2);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit13")->text(),
            "2");  // the saved receipt stays on the page
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->count(), 1);  // the list was not refilled
  Control<QCheckBox>(page, "ccbb1")->setChecked(false);
  page->OnPrintOnSave = [&] { printed << "unexpected"; };
  TypeReceipt("丙单位");
  ASSERT_TRUE(Save());
  EXPECT_EQ(printed.size(), 1);
}

TEST_F(EntrySave, EnterInTheRemarkBoxSaves) {
  TypeReceipt("甲单位");
  Control<QLineEdit>(page, "Edit14")->setFocus();
  test::Enter(Control<QLineEdit>(page, "Edit14"));
  EXPECT_EQ(Stored().size(), 1);
}

TEST_F(EntrySave, AmountsTypedBeyondCentsAreSavedShownAndPrintedAsCents) {
  // Rows typed as 1.004, 1.004 and 0.125 print as 1.00, 1.00 and 0.12.  The
  // save rounds each row to cents first, so screen, store and paper show one
  // set of amounts, and the rows add up to the total; the total shown while
  // the rows are typed is already that sum, not the 2.13 of 2.133 as typed.
  QStringList shown;
  page->OnPrintOnSave = [&] {
    for (QLineEdit* box : {Control<QLineEdit>(page, "Edit3"), Control<QLineEdit>(page, "Edit4"),
                           Control<QLineEdit>(page, "Edit42"), Control<QLineEdit>(page, "Edit8")})
      shown << box->text();
  };
  Control<QCheckBox>(page, "ccbb1")->setChecked(true);
  TypeReceipt("甲单位");
  Retype(Control<QLineEdit>(page, "Edit3"), "1.004");
  Retype(Control<QLineEdit>(page, "Edit4"), "1.004");
  Retype(Control<QLineEdit>(page, "Edit42"), "0.125");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit8")->text(), "2.12");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit7")->text(), "贰元壹角贰分");
  ASSERT_TRUE(Save()) << prompts.LastText().toStdString();
  EXPECT_EQ(shown, (QStringList{"1", "1", "0.12", "2.12"}));
  const QVariantMap r = Stored().back();
  EXPECT_EQ(r["je1"].toDouble(), 1);
  EXPECT_EQ(r["je2"].toDouble(), 1);
  EXPECT_EQ(r["je5"].toDouble(), 0.12);
  EXPECT_EQ(r["hjje"].toDouble(), 2.12);

  // Two decimals or fewer stay as typed; a text that is no number is left to
  // the save's conversion error, and nothing is stored.
  TypeReceipt("乙单位");
  Retype(Control<QLineEdit>(page, "Edit3"), "1.5");
  Retype(Control<QLineEdit>(page, "Edit4"), "2.25");
  Retype(Control<QLineEdit>(page, "Edit42"), "1.2.345");
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit3")->text(), "1.5");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit4")->text(), "2.25");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit42")->text(), "1.2.345");
  EXPECT_FALSE(prompts.boxes.empty());
  EXPECT_EQ(Stored().size(), 1);

  // The row-5 box takes any text: an amount written with an exponent is no
  // more cents than one written with three decimals, and is rounded alike.
  prompts.Clear();
  shown.clear();
  page->BitBtn1Click();
  TypeReceipt("丙单位");
  Retype(Control<QLineEdit>(page, "Edit29"), "0");
  Retype(Control<QLineEdit>(page, "Edit3"), "2");
  Retype(Control<QLineEdit>(page, "Edit42"), "125e-3");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit8")->text(), "2.12");
  ASSERT_TRUE(Save()) << prompts.LastText().toStdString();
  EXPECT_EQ(shown, (QStringList{"2", "0", "0.12", "2.12"}));
  EXPECT_EQ(Stored().back()["je5"].toDouble(), 0.12);
  EXPECT_EQ(Stored().back()["hjje"].toDouble(), 2.12);
}

// A disk that fills up while a receipt replaces its stored row: the save says
// why, the stored receipt stays as it was, the page keeps what was typed, and
// the same save succeeds once there is room again.
TEST_F(EntrySave, FullDiskKeepsTheStoredReceiptAndTheTypedOne) {
  Exec("insert into wy_djb(xh, jkdw, hjje) values(5, '已存', 10)");
  TypeReceipt("新单位");
  Control<QLineEdit>(page, "Edit13")->setText("5");
  // A remark long enough that the new row needs room the store does not have.
  Control<QLineEdit>(page, "Edit14")->setText(QString(3000, QChar(u'长')));
  DemoDM->CloseConnection();  // the store's own size, settled
  const qint64 size = QFileInfo(PathOf(kDatabaseFile)).size();
  ASSERT_TRUE(DemoDM->OpenConnection());
  {
    test::ScopedFileSizeLimit limit(static_cast<rlim_t>(size));
    ASSERT_TRUE(limit.Ok());
    EXPECT_FALSE(Save());
  }
  ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.LastText().toStdString();
  EXPECT_EQ(prompts.boxes[0].kind, "error");
  EXPECT_TRUE(prompts.LastText().startsWith("disk I/O error")) << prompts.LastText().toStdString();
  auto rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "已存");
  EXPECT_EQ(rows[0]["hjje"].toDouble(), 10);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit13")->text(), "5");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(), "新单位");

  prompts.Clear();
  ASSERT_TRUE(Save()) << prompts.LastText().toStdString();
  rows = Stored();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0]["jkdw"].toString(), "新单位");
  EXPECT_EQ(rows[0]["bz"].toString().size(), 3000);
}

// The receipt on the entry page as a value: each column of wy_djb is read off
// the box the receipt table names for it, and a stored receipt put onto the
// page lands in those same boxes and keeps its stored amounts.
#include <QRadioButton>

#include "records/entry_support.h"
#include "records/receiptcolumns.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;

namespace {

// Each column of wy_djb and the entry page's box it is saved from and loaded
// into; jffs is the payment radios, pyzjh the initials of the payer box.
const std::pair<const char*, const char*> kColumnBoxes[] = {
    {"xh", "Edit13"},       {"sddh", "Edit2"},      {"jkdw", "ComboBox1"},
    {"drq", "Edit1"},       {"kxnr1", "ComboBox2"}, {"kxnr2", "ComboBox3"},
    {"kxnr3", "ComboBox4"}, {"kxnr4", "ComboBox5"}, {"je1", "Edit3"},
    {"je2", "Edit4"},       {"je3", "Edit5"},       {"je4", "Edit6"},
    {"hjje", "Edit8"},      {"bz", "Edit14"},       {"kj", "Edit9"},
    {"jz", "Edit10"},       {"cn", "Edit11"},       {"jsr", "Edit12"},
    {"sflb6", "ComboBox6"}, {"sflb7", "ComboBox7"}, {"sflb8", "ComboBox8"},
    {"sflb9", "ComboBox9"}, {"bh1", "Edit25"},      {"bh2", "Edit26"},
    {"bh3", "Edit27"},      {"bh4", "Edit28"},      {"sl1", "Edit29"},
    {"sl2", "Edit30"},      {"sl3", "Edit31"},      {"sl4", "Edit32"},
    {"dj1", "Edit33"},      {"dj2", "Edit34"},      {"dj3", "Edit35"},
    {"dj4", "Edit36"},      {"bh5", "Edit38"},      {"sflb10", "ComboBox11"},
    {"sl5", "Edit40"},      {"dj5", "Edit41"},      {"je5", "Edit42"},
};

const TReceiptColumn& Column(const char* name) {
  for (const TReceiptColumn& c : ReceiptColumns())
    if (QLatin1String(c.name) == QLatin1String(name)) return c;
  throw std::runtime_error(std::string("no column ") + name);
}

}  // namespace

class EntryReceipt : public test::EntryFixture {
 protected:
  QString BoxText(const char* name) const {
    QWidget* box = page->findChild<QWidget*>(QLatin1String(name));
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
    if (auto* combo = qobject_cast<QComboBox*>(box)) return combo->currentText();
    ADD_FAILURE() << "no box " << name;
    return {};
  }
};

TEST_F(EntryReceipt, EachColumnIsReadFromItsOwnBox) {
  // Every box gets a text of its own; numbers where a change rule reads one.
  int n = 0;
  for (auto [column, name] : kColumnBoxes) {
    QWidget* box = page->findChild<QWidget*>(QLatin1String(name));
    const QString text = QString::number(++n);
    if (auto* edit = qobject_cast<QLineEdit*>(box))
      edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(box))
      combo->setEditText(text);
  }
  Control<QRadioButton>(page, "rb3")->setChecked(true);
  // The change rules have rewritten amounts and total; every box still holds
  // a text no other box holds.
  QStringList texts;
  for (auto [column, name] : kColumnBoxes) texts << BoxText(name);
  ASSERT_EQ(texts.removeDuplicates(), 0) << texts.join(' ').toStdString();
  const TReceipt receipt = page->ReadReceipt();
  for (auto [column, name] : kColumnBoxes)
    EXPECT_EQ(Column(column).Text(receipt), BoxText(name)) << column;
  EXPECT_EQ(Column("jffs").Text(receipt), "信用卡");
  EXPECT_EQ(Column("pyzjh").Text(receipt), BoxText("ComboBox1"));  // its initials are taken from it
  EXPECT_EQ(ReceiptColumns().size(), std::size(kColumnBoxes) + 2);
}

TEST_F(EntryReceipt, AShownReceiptLandsInItsBoxesWithItsStoredAmounts) {
  // Row 1 priced, row 2 with a typed amount and no quantity or price, row 5
  // priced with an amount stored apart from its product: the quantities and
  // prices recompute every amount as they go in, and the stored ones win.
  TReceipt r;
  r.number = "17";
  r.manualNumber = "M-7";
  r.payer = "北京大学";
  r.date = "2024-03-01";
  r.items[0] = {"水费", "内容1", "2", "吨", "2.5", "5"};
  r.items[1] = {"杂费", "内容2", "0", "次", "0", "3.21"};
  r.items[2] = {"", "", "0", "", "0", ""};
  r.items[3] = {"", "内容4", "0", "", "0", "0"};
  r.items[4] = {"电费", "", "3", "度", "1", "2.5"};
  r.total = "10.71";
  r.remark = "备注";
  r.payment = "支票";
  r.accountant = "会计甲";
  r.bookkeeper = "记帐乙";
  r.cashier = "出纳丙";
  r.payee = "收款丁";
  page->ShowReceipt(r);

  for (auto [column, name] : kColumnBoxes) {
    const QString stored = Column(column).Text(r);
    // An empty amount shows the 0 a save or a print fills in.
    const bool amount = QLatin1String(column).startsWith(QLatin1String("je"));
    EXPECT_EQ(BoxText(name), amount && stored.isEmpty() ? "0" : stored) << column;
  }
  EXPECT_TRUE(Control<QRadioButton>(page, "rb2")->isChecked());
  EXPECT_EQ(Control<QLineEdit>(page, "Edit7")->text(), "壹拾元柒角壹分");

  // A method no radio carries leaves the radios as they are.
  page->BitBtn1Click();
  r.payment = "转账";
  page->ShowReceipt(r);
  EXPECT_TRUE(Control<QRadioButton>(page, "rb2")->isChecked());
  EXPECT_EQ(page->ReadReceipt().payment, "支票");
}

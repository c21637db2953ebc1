// The entry page as the operator types a receipt: new receipt, row amounts,
// the total and its capitals, the Enter chain and the amount filter.
#include <QClipboard>

#include "frame/money.h"
#include "platform/handler.h"
#include "records/entry_support.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;
using test::Enter;
using test::Retype;
using test::Type;

class EntryTotals : public test::EntryFixture {
 protected:
  QString T(QLineEdit* box) const { return box->text(); }
};

TEST_F(EntryTotals, NewReceiptTakesTheNextNumberTodayAndTheNames) {
  EXPECT_EQ(Control<QLineEdit>(page, "Edit13")->text(), "1");  // empty table

  Exec("insert into wy_djb(xh) values (5)");
  Exec("insert into wy_djb(xh) values (41)");
  Exec("insert into wy_djb(xh) values (7)");
  GlobalSettings->kjy = "会计甲";
  GlobalSettings->jzy = "记帐乙";
  GlobalSettings->cny = "出纳丙";
  GlobalSettings->jsry = "收款丁";
  Control<QComboBox>(page, "ComboBox1")->addItems({"北京大学", "上海交大"});
  Control<QComboBox>(page, "ComboBox1")->setEditText("北京大学");
  Control<QLineEdit>(page, "Edit2")->setText("M-7");
  Control<QLineEdit>(page, "Edit14")->setText("remark");
  Control<QLineEdit>(page, "Edit25")->setText("水费");
  Control<QLineEdit>(page, "Edit38")->setText("电费");
  Control<QComboBox>(page, "ComboBox2")->setEditText("content");
  Control<QComboBox>(page, "ComboBox11")->setEditText("度");

  ClickNew();
  EXPECT_EQ(Control<QLineEdit>(page, "Edit13")->text(), "42");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit1")->text(), QDate::currentDate().toString("yyyy-MM-dd"));
  EXPECT_EQ(Control<QLineEdit>(page, "Edit9")->text(), "会计甲");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit10")->text(), "记帐乙");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit11")->text(), "出纳丙");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit12")->text(), "收款丁");
  for (QWidget* w : {static_cast<QWidget*>(Control<QLineEdit>(page, "Edit2")),
                     static_cast<QWidget*>(Control<QLineEdit>(page, "Edit14")),
                     static_cast<QWidget*>(Control<QLineEdit>(page, "Edit25")),
                     static_cast<QWidget*>(Control<QLineEdit>(page, "Edit38")),
                     static_cast<QWidget*>(Control<QLineEdit>(page, "Edit7"))})
    EXPECT_EQ(qobject_cast<QLineEdit*>(w)->text(), "") << w->objectName().toStdString();
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->currentText(), "");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox1")->count(), 2);  // the list keeps its lines
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox2")->currentText(), "");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox11")->currentText(), "");
  for (QLineEdit* box : {Control<QLineEdit>(page, "Edit29"), Control<QLineEdit>(page, "Edit33"),
                         Control<QLineEdit>(page, "Edit40"), Control<QLineEdit>(page, "Edit41")})
    EXPECT_EQ(box->text(), "0");
  // Quantities and prices were all 0 already: amounts and total stay empty.
  for (QLineEdit* box : {Control<QLineEdit>(page, "Edit3"), Control<QLineEdit>(page, "Edit6"),
                         Control<QLineEdit>(page, "Edit42"), Control<QLineEdit>(page, "Edit8")})
    EXPECT_EQ(box->text(), "") << box->objectName().toStdString();
  // The number is only shown, nothing is written.
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 3);
}

TEST_F(EntryTotals, QuantityTimesPriceGivesThePlainSum) {
  Retype(Control<QLineEdit>(page, "Edit29"), "3");
  Retype(Control<QLineEdit>(page, "Edit33"), "2.5");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "7.5");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.5");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "柒元伍角整");
  // Row 5 works the same way through its own change rules.
  Retype(Control<QLineEdit>(page, "Edit40"), "2");
  Retype(Control<QLineEdit>(page, "Edit41"), "0.1");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit42")), "0.2");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.7");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "柒元柒角整");
  // Products are taken in extended precision and shown in the general form.
  Retype(Control<QLineEdit>(page, "Edit30"), "3");
  Retype(Control<QLineEdit>(page, "Edit34"), "0.1");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit4")), "0.3");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "8");
}

TEST_F(EntryTotals, TypedAmountShowsTheTotalWithTwoDecimals) {
  Retype(Control<QLineEdit>(page, "Edit3"), "7.5");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.50");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "柒元伍角整");
  // Empty amounts were set to 0 on the way.
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit4")), "0");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit42")), "0");
}

TEST_F(EntryTotals, TypedAmountIsRecomputedByALaterQuantityButKeptWhenTypedAfter) {
  Retype(Control<QLineEdit>(page, "Edit3"), "7.5");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.50");
  Retype(Control<QLineEdit>(page, "Edit30"), "2");  // a quantity of another row
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "0");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "0");

  Retype(Control<QLineEdit>(page, "Edit34"), "3");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit4")), "6");
  Retype(Control<QLineEdit>(page, "Edit3"), "7.5");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "7.5");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit4")), "6");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "13.50");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "壹拾叁元伍角整");
}

TEST_F(EntryTotals, RoundingOfTypedAndComputedTotals) {
  // Typed amounts: half to even.
  const std::pair<const char*, const char*> typed[] = {
      {"0.125", "0.12"}, {"0.375", "0.38"}, {"2.675", "2.67"}, {"12.345", "12.35"}};
  for (auto [amount, total] : typed) {
    ClickNew();
    Retype(Control<QLineEdit>(page, "Edit3"), amount);
    EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), total) << amount;
  }
  // 1 x 0.125 is money: the row amount is rounded half to even as well.
  ClickNew();
  Retype(Control<QLineEdit>(page, "Edit29"), "1");
  Retype(Control<QLineEdit>(page, "Edit33"), "0.125");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "0.12");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "0.12");
  // A total with more decimals (as a receipt stored so loads it): leaving the
  // box rounds half to even, as the printed cells do.
  const std::pair<const char*, const char*> left[] = {
      {"0.125", "0.12"}, {"0.135", "0.14"}, {"-0.125", "-0.12"}, {"7.5", "7.50"}};
  for (auto [stored, shown] : left) {
    Control<QLineEdit>(page, "Edit8")->setText(stored);
    Control<QLineEdit>(page, "Edit8")->setFocus();
    QTest::keyClick(Control<QLineEdit>(page, "Edit8"), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Control<QLineEdit>(page, "Edit8"));
    EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), shown) << stored;
    EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), AmountToCapitals(shown)) << stored;
  }
}

TEST_F(EntryTotals, RowAmountsAreRoundedToCentsAndShownPlain) {
  struct Case {
    const char *quantity, *price, *amount;
  };
  const Case cases[] = {
      {"126.5", "0.85", "107.53"},  // 107.525: its double lies just above the half
      {"1", "0.375", "0.38"},      {"1", "2.675", "2.67"},  // its double lies below the half
      {"0.333", "3", "1"},         {"3", "2.5", "7.5"},     // no fixed decimals forced
      {"-3", "0.335", "-1"},       {"7", "0.001", "0.01"},
  };
  for (const Case& c : cases) {
    ClickNew();
    Retype(Control<QLineEdit>(page, "Edit30"), c.quantity);
    Retype(Control<QLineEdit>(page, "Edit34"), c.price);
    EXPECT_EQ(T(Control<QLineEdit>(page, "Edit4")), c.amount) << c.quantity << " x " << c.price;
    EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), c.amount) << c.quantity << " x " << c.price;
  }

  // A receipt of three priced rows: amounts, total and capitals agree to the cent.
  ClickNew();
  const std::tuple<QLineEdit*, QLineEdit*, const char*, const char*> rows[] = {
      {Control<QLineEdit>(page, "Edit29"), Control<QLineEdit>(page, "Edit33"), "126.5", "0.85"},
      {Control<QLineEdit>(page, "Edit30"), Control<QLineEdit>(page, "Edit34"), "10", "15.5"},
      {Control<QLineEdit>(page, "Edit40"), Control<QLineEdit>(page, "Edit41"), "3", "280"}};
  for (auto [quantity, price, q, p] : rows) {
    Retype(quantity, q);
    Retype(price, p);
  }
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "107.53");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit4")), "155");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit42")), "840");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "1102.53");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "壹仟壹佰零贰元伍角叁分");
}

TEST_F(EntryTotals, NumbersBeyondTheDoubleRangeAreNoNumbers) {
  // Pasted whole, so that each box changes once.
  auto paste = [](QLineEdit* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(box->text(), text);
  };
  // A product that no stored number can hold is written out as it is, never
  // as INF, and the total does not take it: the save refuses it (its own test).
  paste(Control<QLineEdit>(page, "Edit33"), "1e200");
  paste(Control<QLineEdit>(page, "Edit29"), "1e200");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "1E400");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "0");
  // A typed 1e309 is no number: the rule stops where it stands.
  ClickNew();
  Retype(Control<QLineEdit>(page, "Edit29"), "2");
  paste(Control<QLineEdit>(page, "Edit33"), "1e309");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "0");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "0");
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(EntryTotals, BackspaceEmptyingAnAmountLeavesTheTotal) {
  Retype(Control<QLineEdit>(page, "Edit3"), "5");
  Retype(Control<QLineEdit>(page, "Edit4"), "2");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.00");
  Control<QLineEdit>(page, "Edit4")->setFocus();
  Control<QLineEdit>(page, "Edit4")->end(false);
  QTest::keyClick(Control<QLineEdit>(page, "Edit4"), Qt::Key_Backspace);
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit4")), "");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.00");
  // The next change of another amount fills the empty one and recomputes.
  Retype(Control<QLineEdit>(page, "Edit5"), "1");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit4")), "0");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "6.00");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "陆元整");
}

TEST_F(EntryTotals, AmountFilterOfRowsOneToFour) {
  for (QLineEdit* box : {Control<QLineEdit>(page, "Edit3"), Control<QLineEdit>(page, "Edit4"),
                         Control<QLineEdit>(page, "Edit5"), Control<QLineEdit>(page, "Edit6")}) {
    Retype(box, "1a2 b.5x");
    EXPECT_EQ(box->text(), "12.5") << box->objectName().toStdString();
    QTest::keyClick(box, Qt::Key_Minus);
    EXPECT_EQ(box->text(), "12.5-");  // a lone sign still goes in; the sums then stop
  }
  // Pasting letters is kept out as well.
  QApplication::clipboard()->setText("abc");
  Control<QLineEdit>(page, "Edit3")->clear();
  Control<QLineEdit>(page, "Edit3")->setFocus();
  QTest::keyClick(Control<QLineEdit>(page, "Edit3"), Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit3")->text(), "");
  // Row 5 has no filter.
  Retype(Control<QLineEdit>(page, "Edit42"), "1a");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit42")->text(), "1a");
}

TEST_F(EntryTotals, TextThatIsNotANumberStopsTheSumsSilently) {
  Retype(Control<QLineEdit>(page, "Edit3"), "4");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit8")), "4.00");
  Retype(Control<QLineEdit>(page, "Edit42"), "x");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "4.00");
  // A quantity change recomputes every row, also row 5 from its 0 x 0.
  Retype(Control<QLineEdit>(page, "Edit29"), "2");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "0");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit42")), "0");
  EXPECT_TRUE(prompts.boxes.empty());
  Retype(Control<QLineEdit>(page, "Edit33"), "1.5.");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit33")), "1.5.");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "3");  // from "1.5" before the second point
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(EntryTotals, NewReceiptAfterAmountsAndPrices) {
  // A typed row-5 amount with quantity and price 0 is emptied.
  Retype(Control<QLineEdit>(page, "Edit42"), "9");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit8")), "9.00");
  ClickNew();
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit42")), "");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "");

  // A priced receipt: resetting quantities and prices leaves 0 everywhere.
  Retype(Control<QLineEdit>(page, "Edit31"), "2");
  Retype(Control<QLineEdit>(page, "Edit35"), "4");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit8")), "8");
  ClickNew();
  for (QLineEdit* box : {Control<QLineEdit>(page, "Edit3"), Control<QLineEdit>(page, "Edit4"),
                         Control<QLineEdit>(page, "Edit5"), Control<QLineEdit>(page, "Edit6"),
                         Control<QLineEdit>(page, "Edit42"), Control<QLineEdit>(page, "Edit8")})
    EXPECT_EQ(box->text(), "0") << box->objectName().toStdString();
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "");
}

TEST_F(EntryTotals, WritingTheSameTextRunsNoRule) {
  Retype(Control<QLineEdit>(page, "Edit3"), "7.5");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.50");
  Control<QLineEdit>(page, "Edit29")->setText("0");  // already "0": comje must not run
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "7.5");
  Control<QLineEdit>(page, "Edit29")->setText("00");  // a real change: it runs
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "0");
}

TEST_F(EntryTotals, PaymentMethodIsKeptAcrossNewReceipts) {
  EXPECT_EQ(page->PaymentMethod(), "现金");
  Control<QRadioButton>(page, "rb2")
      ->setChecked(true);  // as a loaded receipt paid by cheque sets it
  ClickNew();
  EXPECT_TRUE(Control<QRadioButton>(page, "rb2")->isChecked());
  EXPECT_EQ(page->PaymentMethod(), "支票");
}

TEST_F(EntryTotals, EnterChain) {
  int saves = 0;
  page->OnSave = [&] { ++saves; };
  auto enterIn = [](QWidget* w) {
    w->setFocus();
    Enter(w);
  };
  enterIn(Control<QComboBox>(page, "ComboBox1"));  // payer lookup without units
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit2"));
  enterIn(Control<QLineEdit>(page, "Edit1"));
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit2"));
  enterIn(Control<QLineEdit>(page, "Edit2"));
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit25"));
  const std::pair<QWidget*, QWidget*> chain[] = {
      {Control<QComboBox>(page, "ComboBox6"), Control<QLineEdit>(page, "Edit3")},
      {Control<QComboBox>(page, "ComboBox7"), Control<QLineEdit>(page, "Edit4")},
      {Control<QComboBox>(page, "ComboBox8"), Control<QLineEdit>(page, "Edit5")},
      {Control<QComboBox>(page, "ComboBox9"), Control<QLineEdit>(page, "Edit6")},
      {Control<QLineEdit>(page, "Edit3"), Control<QLineEdit>(page, "Edit4")},
      {Control<QLineEdit>(page, "Edit4"), Control<QLineEdit>(page, "Edit5")},
      {Control<QLineEdit>(page, "Edit5"), Control<QLineEdit>(page, "Edit6")},
      {Control<QLineEdit>(page, "Edit6"), Control<QLineEdit>(page, "Edit8")},
      {Control<QLineEdit>(page, "Edit8"), Control<QLineEdit>(page, "Edit14")}};
  for (auto [from, to] : chain) {
    enterIn(from);
    EXPECT_EQ(Focused(), to) << from->objectName().toStdString();
  }
  // Boxes without a key handler keep the focus.
  for (QWidget* w : {static_cast<QWidget*>(Control<QLineEdit>(page, "Edit25")),
                     static_cast<QWidget*>(Control<QLineEdit>(page, "Edit29")),
                     static_cast<QWidget*>(Control<QLineEdit>(page, "Edit42")),
                     static_cast<QWidget*>(Control<QComboBox>(page, "ComboBox11"))}) {
    enterIn(w);
    EXPECT_EQ(Focused(), w) << w->objectName().toStdString();
  }
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox6")->count(),
            0);  // Enter adds no line to a unit list
  EXPECT_EQ(saves, 0);
  enterIn(Control<QLineEdit>(page, "Edit14"));
  EXPECT_EQ(saves, 1);

  // The total is rewritten with two decimals when Enter leaves it.
  Retype(Control<QLineEdit>(page, "Edit29"), "3");
  Retype(Control<QLineEdit>(page, "Edit33"), "2.5");
  ASSERT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.5");
  enterIn(Control<QLineEdit>(page, "Edit8"));
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "7.50");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit7")), "柒元伍角整");
}

TEST_F(EntryTotals, ButtonsCallTheHooksOfTheMainWindow) {
  QStringList calls;
  page->OnSave = [&] { calls << "save"; };
  page->OnPreview = [&] { calls << "preview"; };
  page->OnDesign = [&] { calls << "design"; };
  page->OnPdf = [&] { calls << "pdf"; };
  for (QPushButton* b :
       {Control<QPushButton>(page, "BitBtn3"), Control<QPushButton>(page, "BitBtn2"),
        Control<QPushButton>(page, "BitBtn4"), Control<QPushButton>(page, "BitBtn39")})
    QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(calls, (QStringList{"save", "preview", "design", "pdf"}));
  EXPECT_EQ(Control<QPushButton>(page, "BitBtn3")->text(), "保存");
  // A stop in a hook ends quietly; an error reaches the default error dialog.
  page->OnSave = [] { throw SilentStop(); };
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn3"), Qt::LeftButton);
  page->OnSave = [] { throw AppError("boom"); };
  Control<QLineEdit>(page, "Edit14")->setFocus();
  Enter(Control<QLineEdit>(page, "Edit14"));
  EXPECT_EQ(prompts.Texts(), QStringList{"boom."});
}

TEST_F(EntryTotals, PrintOnSaveBoxWritesTheSetting) {
  QTest::mouseClick(Control<QCheckBox>(page, "ccbb1"), Qt::LeftButton);
  EXPECT_EQ(GlobalSettings->ss_dy, "是");
  EXPECT_EQ(TGlobal().ss_dy, "是");  // saved at once
  QTest::mouseClick(Control<QCheckBox>(page, "ccbb1"), Qt::LeftButton);
  EXPECT_EQ(TGlobal().ss_dy, "否");
  Control<QCheckBox>(page, "ccbb1")->setChecked(true);  // the frame ticks it at start
  EXPECT_EQ(TGlobal().ss_dy, "是");
}

TEST_F(EntryTotals, TabOrderOfTheShownControls) {
  const QStringList expected = {
      "ComboBox1", "Edit1",    "Edit2",     "Edit3",     "Edit4",      "Edit5",     "Edit6",
      "Edit7",     "Edit8",    "Edit12",    "BitBtn1",   "BitBtn2",    "BitBtn3",   "BitBtn4",
      "Edit13",    "Edit14",   "ComboBox6", "ComboBox7", "ComboBox8",  "ComboBox9", "Edit25",
      "Edit26",    "Edit27",   "Edit28",    "Edit29",    "Edit30",     "Edit31",    "Edit32",
      "Edit33",    "Edit34",   "Edit35",    "Edit36",    "BitBtn29",   "BitBtn30",  "BitBtn31",
      "BitBtn32",  "Edit38",   "BitBtn33",  "Edit40",    "ComboBox11", "Edit41",    "Edit42",
      "ccbb1",     "BitBtn39", "ComboBox1"};
  Control<QComboBox>(page, "ComboBox1")->setFocus();
  QStringList seen = {QApplication::focusWidget()->objectName()};
  for (int i = 1; i < expected.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    seen << QApplication::focusWidget()->objectName();
  }
  EXPECT_EQ(seen, expected);
  // The hidden helpers exist but are never shown.
  for (QWidget* w : {static_cast<QWidget*>(Control<QPushButton>(page, "BitBtn5")),
                     static_cast<QWidget*>(Control<QPushButton>(page, "comje")),
                     static_cast<QWidget*>(Control<QPushButton>(page, "BitBtn10")),
                     static_cast<QWidget*>(Control<QPushButton>(page, "BitBtn35")),
                     static_cast<QWidget*>(Control<QPushButton>(page, "print2")),
                     static_cast<QWidget*>(Control<QRadioButton>(page, "rb1")),
                     static_cast<QWidget*>(Control<QLineEdit>(page, "Edit9")),
                     static_cast<QWidget*>(Control<QComboBox>(page, "ComboBox2"))})
    EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
  EXPECT_EQ(Control<QPushButton>(page, "BitBtn10")->text(), "print");
}

TEST_F(EntryTotals, FocusMovedByTheProgramSelectsTheWholeText) {
  // Enter moves on into a box whose whole text is then selected.
  Retype(Control<QLineEdit>(page, "Edit2"), "M-7");
  Retype(Control<QLineEdit>(page, "Edit25"), "水费");
  Retype(Control<QLineEdit>(page, "Edit3"), "7.5");
  Retype(Control<QLineEdit>(page, "Edit4"), "1");
  Retype(Control<QLineEdit>(page, "Edit5"), "2");
  Retype(Control<QLineEdit>(page, "Edit6"), "3");
  Retype(Control<QLineEdit>(page, "Edit14"), "备注");
  const std::pair<QWidget*, QLineEdit*> chain[] = {
      {Control<QLineEdit>(page, "Edit1"), Control<QLineEdit>(page, "Edit2")},
      {Control<QLineEdit>(page, "Edit2"), Control<QLineEdit>(page, "Edit25")},
      {Control<QComboBox>(page, "ComboBox6"), Control<QLineEdit>(page, "Edit3")},
      {Control<QComboBox>(page, "ComboBox7"), Control<QLineEdit>(page, "Edit4")},
      {Control<QComboBox>(page, "ComboBox8"), Control<QLineEdit>(page, "Edit5")},
      {Control<QComboBox>(page, "ComboBox9"), Control<QLineEdit>(page, "Edit6")},
      {Control<QLineEdit>(page, "Edit3"), Control<QLineEdit>(page, "Edit4")},
      {Control<QLineEdit>(page, "Edit4"), Control<QLineEdit>(page, "Edit5")},
      {Control<QLineEdit>(page, "Edit5"), Control<QLineEdit>(page, "Edit6")},
      {Control<QLineEdit>(page, "Edit6"), Control<QLineEdit>(page, "Edit8")},
      {Control<QLineEdit>(page, "Edit8"), Control<QLineEdit>(page, "Edit14")}};
  for (auto [from, to] : chain) {
    from->setFocus();
    Enter(from);
    ASSERT_EQ(Focused(), to) << from->objectName().toStdString();
    EXPECT_FALSE(to->text().isEmpty()) << to->objectName().toStdString();
    EXPECT_EQ(to->selectedText(), to->text()) << to->objectName().toStdString();
  }

  // So typing replaces the amount instead of adding to it.
  Control<QComboBox>(page, "ComboBox6")->setFocus();
  Enter(Control<QComboBox>(page, "ComboBox6"));
  Type(Control<QLineEdit>(page, "Edit3"), "8");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit3")), "8");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit8")), "14.00");

  // A new receipt selects what the box with the focus now holds (a quantity
  // reset to 0), as when the frame starts one on turning to the page.
  Retype(Control<QLineEdit>(page, "Edit29"), "2");
  page->BitBtn1Click();
  ASSERT_EQ(Focused(), Control<QLineEdit>(page, "Edit29"));
  Type(Control<QLineEdit>(page, "Edit29"), "10");
  EXPECT_EQ(T(Control<QLineEdit>(page, "Edit29")), "10");
}

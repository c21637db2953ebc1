// The payer lookup with its picker and the item pickers of the entry page,
// driven with keys against a real store.
#include <gtest/gtest-spi.h>

#include <QHeaderView>
#include <QTimer>

#include "frame/dbgrid.h"
#include "records/entry_support.h"
#include "support/controls.h"
#include "support/guards.h"

using namespace tessaly;
using test::Control;
using test::Enter;
using test::OnModal;
using test::Type;

namespace {

// Titles of the grid's shown columns, left to right.
QStringList ShownTitles(TDBGrid* grid) {
  // Only shown columns are listed, so hidden fields of the dataset never reach the expected
  // titles.
  QStringList out;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) out << grid->model()->headerData(c, Qt::Horizontal).toString();
  return out;
}

QString Cell(TDBGrid* grid, int row, const QString& field) {
  // The column is found by field name in the dataset, so the tests do not depend on the grid's
  // column order.
  TDataSource* src = grid->DataSource();
  int col = src->DataSet()->FieldNames().indexOf(field);
  return src->index(row, col).data().toString();
}

}  // namespace

// Seeds four units in wy_jkdwb; three have initials, and the last has only a name.
class PayerLookup : public test::EntryFixture {
 protected:
  // A picker that comes up where none should fails the test instead of
  // waiting for a key until the run's time limit.
  test::ModalWatchdog watchdog;
  void SetUp() override {
    EntryFixture::SetUp();
    Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values ('北京大学', 'BJDX')");
    Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values ('北京理工', 'BJLG')");
    Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values ('上海交大', 'SHJD')");
    // Added on the master-data page: no initials.
    Exec("insert into wy_jkdwb(jkdwmc) values ('南方公司')");
  }
  // Types into the payer box and presses Enter there.
  void Lookup(const QString& typed) {
    // The edit text is cleared first so every lookup starts from an empty box; Enter is what
    // starts the lookup.
    QComboBox* box = Control<QComboBox>(page, "ComboBox1");
    box->setEditText(QString());
    box->setFocus();
    Type(box, typed);
    Enter(box);
  }
  QString Payer() const { return Control<QComboBox>(page, "ComboBox1")->currentText(); }
};

TEST_F(PayerLookup, NoHitKeepsTheTypedNameAndOpensNothing) {
  bool picker = false;
  // The zero timer fires only once the event loop runs. If a picker opened, it fires inside that
  // picker's loop, records it and rejects it; otherwise the processEvents call below runs it
  // harmlessly.
  QTimer::singleShot(0, [&] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      picker = true;
      d->reject();
    }
  });
  Lookup("xyz");
  QCoreApplication::processEvents();
  // With no hit, the typed text stays as a new unit and focus moves on to Edit2.
  EXPECT_EQ(Payer(), "xyz");
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit2"));
  EXPECT_FALSE(picker);
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(PayerLookup, OneHitFillsTheNameByInitialsOrByName) {
  const std::pair<const char*, const char*> cases[] = {
      {"shj", "上海交大"},  // part of the initials, any case
      {"HJ", "上海交大"},
      {"理工", "北京理工"},  // part of the name
      {"南方", "南方公司"},  // a unit without initials, by its name
  };
  // Each typed text hits exactly one unit, so no picker opens. "shj" and "HJ" are both parts of
  // SHJD in any case, "理工" is part only of 北京理工's name, and 南方公司 is found by its name alone.
  for (auto [typed, name] : cases) {
    Control<QLineEdit>(page, "Edit1")->setFocus();
    Lookup(QString::fromUtf8(typed));
    EXPECT_EQ(Payer(), QString::fromUtf8(name)) << typed;
    EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit2")) << typed;
    // The lookup query qdw7 is closed again after a single hit.
    EXPECT_FALSE(DemoDM->qdw7->Active());
  }
}

TEST_F(PayerLookup, TypedPercentAndUnderscoreMatchThemselves) {
  // "_" and "%" in a typed name are characters of the name, not wildcards: a
  // typed "甲_1" must not be taken for the one other unit "甲A1", nor "%"
  // for every unit.
  Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values ('甲A1', 'JA1')");
  const struct {
    const char* typed;
    const char* payer;  // the box after the lookup
    int dialogs;        // pickers that came up
  } cases[] = {
      {"甲_1", "甲_1", 0},  // no unit holds it: a new unit, as typed
      {"%", "%", 0},
      {"\\", "\\", 0},
      {"甲A", "甲A1", 0},
  };
  // Every 10 ms, the timer counts and rejects any open picker. It is made per case, so its count
  // starts at zero and it stops when the iteration ends.
  for (const auto& c : cases) {
    // A picker that comes up at any time of the lookup is counted and closed.
    int dialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++dialogs;
        d->reject();
      }
    });
    closer.start(10);
    Lookup(QString::fromUtf8(c.typed));
    QCoreApplication::processEvents();
    // "甲A" is part of only 甲A1, so it fills that name without a picker; the other texts hit
    // nothing and stay as typed.
    EXPECT_EQ(Payer(), QString::fromUtf8(c.payer)) << c.typed;
    EXPECT_EQ(dialogs, c.dialogs) << c.typed;
  }
  Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values ('甲_1', 'J_1')");
  // Now "_1" is part of 甲_1's name and of its initials J_1, but of neither 甲A1 nor JA1. It is
  // therefore a single literal hit.
  Lookup("_1");
  EXPECT_EQ(Payer(), "甲_1");
}

TEST_F(PayerLookup, SeveralHitsConfirmedWithEnterOnTheChosenRow) {
  QStringList shown, titles;
  QString caption;
  int result = 0;
  // "bj" is part of BJDX and BJLG, so two hits open the picker listing both.
  OnModal([&](QDialog* d) {
    auto* picker = qobject_cast<TFormdcjkdw*>(d);
    ASSERT_TRUE(picker);
    // The result code is taken from finished, because the picker is gone by the time the lookup
    // returns.
    QObject::connect(picker, &QDialog::finished, [&result](int r) { result = r; });
    EXPECT_EQ(Formdcjkdw, picker);
    caption = picker->windowTitle();
    TDBGrid* grid = Control<TPickerGrid>(picker, "DBGrid1");
    titles = ShownTitles(grid);
    for (int r = 0; r < grid->model()->rowCount(); ++r) shown << Cell(grid, r, "jkdwmc");
    // RecNo counts from 0 here, so 0 is the first row.
    EXPECT_EQ(DemoDM->qdw7->RecNo(), 0);  // the first row is current
    grid->setFocus();
    // Down moves from 北京大学 to 北京理工, and Enter confirms that row.
    QTest::keyClick(grid, Qt::Key_Down);
    Enter(grid);
  });
  Control<QLineEdit>(page, "Edit2")->setText("M-7");
  // Edit2's text is set before the lookup so the end of the test can check that it is selected
  // once focus lands there.
  Lookup("bj");
  EXPECT_EQ(caption, "单位信息查询");
  EXPECT_EQ(titles, QStringList{"交款单位名称"});
  EXPECT_EQ(shown, (QStringList{"北京大学", "北京理工"}));
  EXPECT_EQ(Payer(), "北京理工");
  EXPECT_EQ(result, TFormdcjkdw::kConfirmed);
  EXPECT_EQ(Formdcjkdw, nullptr);
  EXPECT_FALSE(DemoDM->qdw7->Active());
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit2"));
  EXPECT_EQ(Control<QLineEdit>(page, "Edit2")->selectedText(),
            "M-7");  // typing replaces the manual number
}

TEST_F(PayerLookup, EmptyBoxListsEveryUnitAndADoubleClickConfirms) {
  int rows = 0;
  OnModal([&](QDialog* d) {
    TDBGrid* grid = Control<TPickerGrid>(qobject_cast<TFormdcjkdw*>(d), "DBGrid1");
    rows = grid->model()->rowCount();
    // The third row is 上海交大, as the expected payer shows; double-clicking a cell of it confirms
    // the picker.
    QRect cell = grid->visualRect(grid->model()->index(2, 1));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  });
  Lookup("");
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(Payer(), "上海交大");
}

TEST_F(PayerLookup, CancelEmptiesTheBoxAndEscDoesNothing) {
  bool openAfterEsc = false;
  int result = 0;
  OnModal([&](QDialog* d) {
    auto* picker = qobject_cast<TFormdcjkdw*>(d);
    QObject::connect(picker, &QDialog::finished, [&result](int r) { result = r; });
    // Escape on the grid and on the picker both leave it open; only BitBtn2 cancels, and a cancel
    // empties the payer box.
    QTest::keyClick(Control<TPickerGrid>(picker, "DBGrid1"), Qt::Key_Escape);
    QTest::keyClick(picker, Qt::Key_Escape);
    openAfterEsc = picker->isVisible();
    QTest::mouseClick(Control<QPushButton>(picker, "BitBtn2"), Qt::LeftButton);
  });
  Lookup("BJ");
  EXPECT_TRUE(openAfterEsc);
  EXPECT_EQ(Payer(), "");
  EXPECT_EQ(result, TFormdcjkdw::kCancelled);
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit2"));
}

TEST_F(PayerLookup, ConfirmButtonTakesTheCurrentRow) {
  OnModal([&](QDialog* d) {
    auto* picker = qobject_cast<TFormdcjkdw*>(d);
    // The current row is moved on the dataset itself; BitBtn1 takes whatever row is current, here
    // the second of the two "京" hits.
    DemoDM->qdw7->SetRecNo(1);
    QTest::mouseClick(Control<QPushButton>(picker, "BitBtn1"), Qt::LeftButton);
  });
  Lookup("京");
  EXPECT_EQ(Payer(), "北京理工");
}

TEST_F(PayerLookup, CtrlDeleteInThePickerDeletesTheUnitAfterTheQuestion) {
  // A receipt that names 北京大学 shows that deleting the unit leaves receipts untouched.
  Exec("insert into wy_djb(xh, jkdw) values (1, '北京大学')");
  QStringList left;
  OnModal([&](QDialog* d) {
    TDBGrid* grid = Control<TPickerGrid>(qobject_cast<TFormdcjkdw*>(d), "DBGrid1");
    grid->setFocus();
    // Answers are used in order: the first Ctrl+Delete gets Cancel and keeps the row, and the
    // second gets OK and deletes it.
    prompts.answers = {false, true};
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);  // Cancel
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);  // OK
    for (int r = 0; r < grid->model()->rowCount(); ++r) left << Cell(grid, r, "jkdwmc");
    Enter(grid);
  });
  Lookup("BJ");
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[0].kind, "okcancel");
  EXPECT_EQ(prompts.boxes[0].text, "Delete record?");
  EXPECT_EQ(left, QStringList{"北京理工"});
  // After the first row is deleted, 北京理工 becomes current, so Enter takes it.
  EXPECT_EQ(Payer(), "北京理工");  // the row that became current
  EXPECT_EQ(Scalar("select count(*) from wy_jkdwb where jkdwmc = '北京大学'").toInt(), 0);
  EXPECT_EQ(Scalar("select count(*) from wy_jkdwb").toInt(), 3);
  EXPECT_EQ(Scalar("select jkdw from wy_djb").toString(), "北京大学");  // receipts unchanged
}

class ItemPicker : public test::EntryFixture {
 protected:
  test::ModalWatchdog watchdog;
  // 物业费 has an empty description, so a description search can never find it.
  void AddItems() {
    Exec("insert into x_spmcb(bh, mc, dw) values ('水费', 'water', '吨')");
    Exec("insert into x_spmcb(bh, mc, dw) values ('电费', 'power', '度')");
    Exec("insert into x_spmcb(bh, mc, dw) values ('物业费', '', '月')");
  }
  void FillContents() {
    const char* texts[] = {"k1", "k2", "k3", "k4"};
    QComboBox* boxes[] = {
        Control<QComboBox>(page, "ComboBox2"), Control<QComboBox>(page, "ComboBox3"),
        Control<QComboBox>(page, "ComboBox4"), Control<QComboBox>(page, "ComboBox5")};
    // ComboBox2 to ComboBox5 get texts k1 to k4, so a test can see which content box a pick
    // empties.
    for (int i = 0; i < 4; ++i) boxes[i]->setEditText(texts[i]);
  }
  QStringList Contents() const {
    return {Control<QComboBox>(page, "ComboBox2")->currentText(),
            Control<QComboBox>(page, "ComboBox3")->currentText(),
            Control<QComboBox>(page, "ComboBox4")->currentText(),
            Control<QComboBox>(page, "ComboBox5")->currentText()};
  }
};

TEST_F(ItemPicker, EmptyItemTableReportsAndOpensNoDialog) {
  // With x_spmcb empty, BitBtn29 shows one message and opens no picker; the watchdog would fail
  // the test if one came up.
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn29"), Qt::LeftButton);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "message");
  EXPECT_EQ(prompts.boxes[0].caption, "Quillet");
  EXPECT_EQ(prompts.boxes[0].text, "没有查询到您需要的数据！");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit25")->text(), "");
}

TEST_F(ItemPicker, PickInRowOneSetsNameUnitAndFocusAndEmptiesItsContent) {
  AddItems();
  FillContents();
  QStringList titles, order;
  QString caption;
  QString focusOnShow;
  OnModal([&](QDialog* d) {
    auto* picker = qobject_cast<TFormdcwpxx*>(d);
    ASSERT_TRUE(picker);
    EXPECT_EQ(Formdcwpxx, picker);
    caption = picker->windowTitle();
    if (QWidget* f = picker->focusWidget()) focusOnShow = f->objectName();
    TDBGrid* grid = Control<TPickerGrid>(picker, "DBGrid1");
    titles = ShownTitles(grid);
    for (int r = 0; r < grid->model()->rowCount(); ++r) order << Cell(grid, r, "bh");
    // The grid lists items by bh: 水费, 物业费, 电费. Down selects 物业费, and Enter confirms it into row
    // one.
    QTest::keyClick(grid, Qt::Key_Down);
    Enter(grid);
  });
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn29"), Qt::LeftButton);
  EXPECT_EQ(caption, "征收项目信息查询");
  EXPECT_EQ(focusOnShow, "DBGrid1");
  EXPECT_EQ(titles, (QStringList{"征收项目", "单位"}));
  EXPECT_EQ(order, (QStringList{"水费", "物业费", "电费"}));  // by item name
  EXPECT_EQ(Control<QLineEdit>(page, "Edit25")->text(), "物业费");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox6")->currentText(), "月");
  // A pick in row one empties only that row's content box, ComboBox2.
  EXPECT_EQ(Contents(), (QStringList{"", "k2", "k3", "k4"}));
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit29"));
  EXPECT_FALSE(DemoDM->qdcwp->Active());
  EXPECT_EQ(Formdcwpxx, nullptr);
  // The quantity's 0 is selected: typing replaces it.
  EXPECT_EQ(Control<QLineEdit>(page, "Edit29")->selectedText(), "0");
  Type(Control<QLineEdit>(page, "Edit29"), "10");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit29")->text(), "10");
}

TEST_F(ItemPicker, SearchByNameOrDescription) {
  AddItems();
  QList<QStringList> results;
  OnModal([&](QDialog* d) {
    auto* picker = qobject_cast<TFormdcwpxx*>(d);
    TDBGrid* grid = Control<TPickerGrid>(picker, "DBGrid1");
    // Each search clears and retypes the search box and runs the query with BitBtn3, since Enter
    // in that box does nothing. It then records the bh column of the rows found.
    auto search = [&](const QString& text) {
      Control<QLineEdit>(picker, "Edit1")->clear();
      Control<QLineEdit>(picker, "Edit1")->setFocus();
      Type(Control<QLineEdit>(picker, "Edit1"), text);
      Enter(Control<QLineEdit>(picker, "Edit1"));  // Enter in the search box does nothing
      QTest::mouseClick(Control<QPushButton>(picker, "BitBtn3"), Qt::LeftButton);
      QStringList rows;
      for (int r = 0; r < grid->model()->rowCount(); ++r) rows << Cell(grid, r, "bh");
      results << rows;
    };
    // "wat" hits only water; "费" hits every bh; an empty text lists all rows; "%" and "_" match
    // only themselves and find nothing.
    search("wat");
    search("费");
    search("");
    search("%");  // no item holds a "%" or a "_"
    search("_");
    search("电");
    EXPECT_TRUE(picker->isVisible());
    QTest::mouseClick(Control<QPushButton>(picker, "BitBtn1"), Qt::LeftButton);
  });
  // BitBtn30 is row two, so the confirmed 电费 goes to Edit26, its unit to ComboBox7, and focus to
  // Edit30.
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn30"), Qt::LeftButton);
  ASSERT_EQ(results.size(), 6);
  EXPECT_EQ(results[0], QStringList{"水费"});
  EXPECT_EQ(results[1], (QStringList{"水费", "物业费", "电费"}));
  EXPECT_EQ(results[2], (QStringList{"水费", "物业费", "电费"}));
  EXPECT_EQ(results[3], QStringList{});
  EXPECT_EQ(results[4], QStringList{});
  EXPECT_EQ(results[5], QStringList{"电费"});
  EXPECT_EQ(Control<QLineEdit>(page, "Edit26")->text(), "电费");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox7")->currentText(), "度");
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit30"));
}

TEST_F(ItemPicker, RowFiveTouchesNoContentBox) {
  AddItems();
  FillContents();
  OnModal(
      [&](QDialog* d) { Enter(Control<TPickerGrid>(qobject_cast<TFormdcwpxx*>(d), "DBGrid1")); });
  // BitBtn33 is row five. Enter confirms the first row, 水费, and no content box is touched.
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn33"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit38")->text(), "水费");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox11")->currentText(), "吨");
  EXPECT_EQ(Contents(), (QStringList{"k1", "k2", "k3", "k4"}));
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit40"));
}

TEST_F(ItemPicker, CancelAndCloseChangeNothing) {
  AddItems();
  FillContents();
  Control<QLineEdit>(page, "Edit27")->setText("old");
  Control<QComboBox>(page, "ComboBox8")->setEditText("old unit");
  Control<QLineEdit>(page, "Edit2")->setFocus();
  OnModal([&](QDialog* d) {
    QTest::mouseClick(Control<QPushButton>(qobject_cast<TFormdcwpxx*>(d), "BitBtn2"),
                      Qt::LeftButton);
  });
  // BitBtn31 is row three. The first round cancels with BitBtn2, and the second round closes the
  // window, which also yields kCancelled.
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn31"), Qt::LeftButton);
  test::Activate(page.get());
  Control<QLineEdit>(page, "Edit2")->setFocus();
  int result = 0;
  OnModal([&](QDialog* d) {
    d->close();  // the close box
    result = d->result();
  });
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn31"), Qt::LeftButton);
  EXPECT_EQ(result, TFormdcwpxx::kCancelled);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit27")->text(), "old");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox8")->currentText(), "old unit");
  EXPECT_EQ(Contents(), (QStringList{"k1", "k2", "k3", "k4"}));
  EXPECT_FALSE(DemoDM->qdcwp->Active());
}

TEST_F(ItemPicker, ConfirmingAnEmptySearchEmptiesNameAndUnit) {
  AddItems();
  Control<QLineEdit>(page, "Edit28")->setText("old");
  Control<QComboBox>(page, "ComboBox9")->setEditText("old unit");
  OnModal([&](QDialog* d) {
    auto* picker = qobject_cast<TFormdcwpxx*>(d);
    Type(Control<QLineEdit>(picker, "Edit1"), "nothing like this");
    QTest::mouseClick(Control<QPushButton>(picker, "BitBtn3"), Qt::LeftButton);
    EXPECT_EQ(Control<TPickerGrid>(picker, "DBGrid1")->model()->rowCount(), 0);
    // Confirming with no row found empties the name and unit rather than keeping the old values,
    // and shows no message.
    QTest::mouseClick(Control<QPushButton>(picker, "BitBtn1"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn32"), Qt::LeftButton);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit28")->text(), "");
  EXPECT_EQ(Control<QComboBox>(page, "ComboBox9")->currentText(), "");
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(ItemPicker, CtrlDeleteDeletesTheItem) {
  AddItems();
  OnModal([&](QDialog* d) {
    TDBGrid* grid = Control<TPickerGrid>(qobject_cast<TFormdcwpxx*>(d), "DBGrid1");
    prompts.answers = {true};
    // Ctrl+Delete removes the current first row, 水费, after an OK; Enter then takes 物业费, the new
    // current row.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    Enter(grid);
  });
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn29"), Qt::LeftButton);
  EXPECT_EQ(prompts.Texts(), QStringList{"Delete record?"});
  EXPECT_EQ(Scalar("select count(*) from x_spmcb where bh = '水费'").toInt(), 0);
  EXPECT_EQ(Scalar("select count(*) from x_spmcb").toInt(), 2);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit25")->text(), "物业费");
}

// The guard the lookup fixtures hold: every picker that comes up where none
// should, the first and each one after it, is closed and fails the test.
TEST(LookupWatchdog, ClosesEveryModalWindowLeftOpenPastItsLimit) {
  // Ends a window the guard leaves open, so that this test cannot hang either.
  bool leftOpen = false;
  QTimer backstop;
  // The 3000 ms backstop ends any window the guard fails to close, so this test cannot hang
  // either.
  QObject::connect(&backstop, &QTimer::timeout, [&leftOpen] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      leftOpen = true;
      d->done(-1);
    }
  });
  backstop.start(3000);

  testing::TestPartResultArray failures;
  {
    // The fake reporter collects the guard's failures instead of failing this test, so they can be
    // counted.
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    // With a 50 ms limit, each exec blocks until the guard closes its window. Two windows must
    // give two failures, which shows the guard still works after the first.
    test::ModalWatchdog watchdog(50);
    for (int i = 0; i < 2; ++i) {
      QDialog picker;
      picker.exec();
    }
  }
  // The backstop must never have fired; every window was closed by the guard.
  EXPECT_FALSE(leftOpen);
  ASSERT_EQ(failures.size(), 2);
  for (int i = 0; i < failures.size(); ++i)
    EXPECT_STREQ(failures.GetTestPartResult(i).message(), "Failed\na modal window stayed open");
}

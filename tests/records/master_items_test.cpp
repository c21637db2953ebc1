// The payer-unit and collection-item groups of the master-data page: the
// add-payer dialog, Ctrl+Delete in the payer grid, items saved and deleted
// with and without the question.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QPushButton>
#include <QSet>

#include "master_support.h"
#include "records/xzjkdw.h"
#include "support/controls.h"

using namespace tessaly;
using test::Activate;
using test::ClickCell;
using test::Column;
using test::Control;
using test::CtrlDelete;
using test::OnModal;
using test::ShownTitles;
using test::Type;

namespace {

class MasterItems : public test::MasterFixture {
 protected:
  void AddItem(const QString& name, const QString& unit) {
    Exec("insert into x_spmcb(bh, mc, dw) values(?, '', ?)", {name, unit});
  }
  QStringList StoredItems() {
    QStringList out;
    for (const auto& r : Rows("select bh from x_spmcb order by iid")) out << r["bh"].toString();
    return out;
  }
};

TEST_F(MasterItems, GridsShowOnlyTheirNamedColumns) {
  Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values('甲单位', 'JDW')");
  AddItem("水费", "吨");
  page->OpenLists();
  EXPECT_EQ(ShownTitles(Control<TDBGrid>(page, "DBGrid2")), QStringList{"交款单位名称"});
  EXPECT_EQ(ShownTitles(Control<TDBGrid>(page, "DBGrid8")), (QStringList{"征收项目", "单位"}));
  // Reopening a list keeps the choice of columns.
  page->OpenLists();
  EXPECT_EQ(ShownTitles(Control<TDBGrid>(page, "DBGrid2")), QStringList{"交款单位名称"});
  EXPECT_EQ(ShownTitles(Control<TDBGrid>(page, "DBGrid8")), (QStringList{"征收项目", "单位"}));
  // Neither grid edits in place.
  ClickCell(Control<TDBGrid>(page, "DBGrid8"), 0, "bh");
  QTest::keyClicks(Control<TDBGrid>(page, "DBGrid8"), "x");
  EXPECT_EQ(StoredItems(), QStringList{"水费"});
}

TEST_F(MasterItems, AddPayerDialogStoresEachNameAndStaysOpen) {
  Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values('甲单位', 'JDW')");
  page->OpenLists();
  QString caption;
  QStringList boxTexts, listedWhileOpen;
  QList<bool> nameBoxFocused;
  bool sameAsGlobal = false;
  OnModal([&](QDialog* d) {
    auto* dialog = qobject_cast<TFormxzjkdw*>(d);
    ASSERT_TRUE(dialog);
    sameAsGlobal = Formxzjkdw == dialog;
    caption = dialog->windowTitle();
    // Empty name: refused, nothing stored.
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    for (int i = 0; i < 2; ++i) {
      Type(Control<QLineEdit>(dialog, "Edit1"), "测试单位");
      QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
      boxTexts << Control<QLineEdit>(dialog, "Edit1")->text();
      // The click took the focus to "保存"; the save gives it back to the name box.
      nameBoxFocused << (dialog->focusWidget() == Control<QLineEdit>(dialog, "Edit1"));
    }
    listedWhileOpen = Column(Control<TDBGrid>(page, "DBGrid2"), "jkdwmc");
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
  });
  Click(Control<QPushButton>(page, "BitBtn37"));

  EXPECT_EQ(caption, "添加交款单位");
  EXPECT_TRUE(sameAsGlobal);
  EXPECT_EQ(Formxzjkdw, nullptr);
  EXPECT_EQ(prompts.Texts(), QStringList{"交款单位名称不能为空！"});
  EXPECT_EQ(prompts.boxes[0].caption, "Quillet");
  EXPECT_EQ(boxTexts, (QStringList{"", ""}));
  EXPECT_EQ(nameBoxFocused, (QList<bool>{true, true}));
  // Both are stored with their name only, no initials, and listed last in
  // the order added.
  auto rows = Rows("select jkdwmc, pyzjh from wy_jkdwb order by iid");
  ASSERT_EQ(rows.size(), 3);
  for (int i : {1, 2}) {
    EXPECT_EQ(rows[i]["jkdwmc"].toString(), "测试单位");
    EXPECT_TRUE(rows[i]["pyzjh"].isNull());
  }
  EXPECT_EQ(listedWhileOpen, (QStringList{"甲单位", "测试单位", "测试单位"}));
}

TEST_F(MasterItems, CtrlDeleteInThePayerGridRemovesTheUnitOnly) {
  for (const char* name : {"甲单位", "乙单位", "丙单位"})
    Exec("insert into wy_jkdwb(jkdwmc) values(?)", {QString::fromUtf8(name)});
  Exec("insert into wy_djb(xh, jkdw, hjje) values(1, '乙单位', 10)");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid2");

  ClickCell(grid, 1, "jkdwmc");
  prompts.answers = {false};  // Cancel
  CtrlDelete(grid);
  EXPECT_EQ(Column(grid, "jkdwmc"), (QStringList{"甲单位", "乙单位", "丙单位"}));

  ClickCell(grid, 1, "jkdwmc");
  prompts.answers = {true};
  CtrlDelete(grid);
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[1].kind, "okcancel");
  EXPECT_EQ(prompts.boxes[1].text, "Delete record?");
  EXPECT_EQ(Column(grid, "jkdwmc"), (QStringList{"甲单位", "丙单位"}));
  EXPECT_EQ(Scalar("select count(*) from wy_jkdwb where jkdwmc = '乙单位'").toInt(), 0);
  EXPECT_EQ(Scalar("select jkdw from wy_djb where xh = 1").toString(), "乙单位");
}

TEST_F(MasterItems, SavingAnItem) {
  AddItem("水费", "吨");
  page->OpenLists();

  // The name is required, the unit is not.
  Type(Control<QLineEdit>(page, "Edit39"), "吨");
  Click(Control<QPushButton>(page, "BitBtn27"));
  EXPECT_EQ(prompts.Texts(), QStringList{"编号不能为空"});
  EXPECT_EQ(prompts.boxes[0].kind, "message");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit39")->text(), "吨");
  EXPECT_EQ(StoredItems(), QStringList{"水费"});

  Control<QLineEdit>(page, "Edit39")->clear();
  Type(Control<QLineEdit>(page, "Edit37"), "电费");
  Type(Control<QLineEdit>(page, "Edit39"), "度");
  Click(Control<QPushButton>(page, "BitBtn27"));
  Type(Control<QLineEdit>(page, "Edit37"), "手续费");
  Click(Control<QPushButton>(page, "BitBtn27"));
  EXPECT_EQ(Control<QLineEdit>(page, "Edit37")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit39")->text(), "");
  auto rows = Rows("select bh, mc, dw from x_spmcb order by iid");
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1]["bh"].toString(), "电费");
  EXPECT_EQ(rows[1]["dw"].toString(), "度");
  EXPECT_EQ(rows[2]["dw"].toString(), "");
  EXPECT_FALSE(rows[2]["dw"].isNull());
  for (const auto& r : rows.mid(1)) {
    EXPECT_EQ(r["mc"].toString(), "");
    EXPECT_FALSE(r["mc"].isNull());
  }
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid8"), "bh"),
            (QStringList{"水费", "电费", "手续费"}));
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid8"), "dw"), (QStringList{"吨", "度", ""}));
}

TEST_F(MasterItems, DeleteAsksAndRemovesTheRowUnderTheCursor) {
  // Two items of the same name: the delete goes by the row's key.
  AddItem("水费", "吨");
  AddItem("电费", "度");
  AddItem("电费", "千瓦时");
  page->OpenLists();

  ClickCell(Control<TDBGrid>(page, "DBGrid8"), 1, "bh");
  prompts.answers = {false};
  Click(Control<QPushButton>(page, "BitBtn36"));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "yesno");
  EXPECT_EQ(prompts.boxes[0].caption, "询问");
  EXPECT_EQ(prompts.boxes[0].text, "您确定要删除些条记录吗？");
  EXPECT_EQ(StoredItems().size(), 3);

  ClickCell(Control<TDBGrid>(page, "DBGrid8"), 1, "bh");
  prompts.answers = {true};
  Click(Control<QPushButton>(page, "BitBtn36"));
  auto rows = Rows("select bh, dw from x_spmcb order by iid");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[1]["dw"].toString(), "千瓦时");
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid8"), "dw"), (QStringList{"吨", "千瓦时"}));
}

TEST_F(MasterItems, DeleteOfAnEmptyListDoesNothing) {
  page->OpenLists();
  Click(Control<QPushButton>(page, "BitBtn36"));
  page->BitBtn28Click();
  EXPECT_TRUE(prompts.boxes.empty());
  // Also with the list never opened.
  DemoDM->qwpcx->Close();
  Click(Control<QPushButton>(page, "BitBtn36"));
  page->BitBtn28Click();
  EXPECT_TRUE(prompts.boxes.empty());
}

// The item group's second "删除" deletes the current item without a
// question, so it is kept out of the operator's reach: neither shown nor
// reached with Tab or Shift+Tab; only code clicks it.
TEST_F(MasterItems, HiddenDeleteRemovesWithoutAQuestion) {
  AddItem("水费", "吨");
  AddItem("电费", "度");
  page->OpenLists();
  EXPECT_FALSE(Control<QPushButton>(page, "BitBtn28")->isVisible());
  EXPECT_EQ(Control<QPushButton>(page, "BitBtn28")->focusPolicy(), Qt::NoFocus);
  // Tab from the item name round the whole page, and Shift+Tab from the box
  // that follows the item group.
  struct Walk {
    QWidget* from;
    Qt::KeyboardModifiers keys;
    int presses;
    QList<QWidget*> passes;  // the walk goes past where BitBtn28 lies
  };
  const Walk walks[] = {
      {Control<QLineEdit>(page, "Edit37"),
       Qt::NoModifier,
       60,
       {Control<QPushButton>(page, "BitBtn36"), Control<QLineEdit>(page, "Edit19")}},
      {Control<QLineEdit>(page, "Edit19"),
       Qt::ShiftModifier,
       5,
       {Control<TDBGrid>(page, "DBGrid8")}}};
  for (const Walk& walk : walks) {
    walk.from->setFocus();
    QSet<QWidget*> reached;
    for (int i = 0; i < walk.presses; ++i) {
      QWidget* now = QApplication::focusWidget();
      ASSERT_NE(now, nullptr);
      QTest::keyClick(now, Qt::Key_Tab, walk.keys);
      reached << QApplication::focusWidget();
    }
    for (QWidget* w : walk.passes) EXPECT_TRUE(reached.contains(w)) << qPrintable(w->objectName());
    EXPECT_FALSE(reached.contains(Control<QPushButton>(page, "BitBtn28")));
  }
  EXPECT_EQ(StoredItems(), (QStringList{"水费", "电费"}));
  ClickCell(Control<TDBGrid>(page, "DBGrid8"), 0, "bh");
  page->BitBtn28Click();
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_EQ(StoredItems(), QStringList{"电费"});
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid8"), "bh"), QStringList{"电费"});
}

}  // namespace

// Names copied from elsewhere may carry line breaks; the boxes keep them on
// one line (each break a blank), as the entry page does, so a unit or item
// reads in its list, the pickers and on the paper as it did in its box.
TEST_F(MasterItems, PastedLineBreaksBecomeBlanks) {
  auto paste = [](QWidget* box, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  };
  paste(Control<QLineEdit>(page, "Edit37"), "电费\n二");
  paste(Control<QLineEdit>(page, "Edit39"), "度\r\n");
  Click(Control<QPushButton>(page, "BitBtn27"));
  OnModal([&](QDialog* d) {
    auto* dialog = qobject_cast<TFormxzjkdw*>(d);
    ASSERT_TRUE(dialog);
    paste(Control<QLineEdit>(dialog, "Edit1"), "测试\r单位");
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
  });
  Click(Control<QPushButton>(page, "BitBtn37"));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  auto items = Rows("select bh, dw from x_spmcb order by iid");
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]["bh"].toString(), "电费 二");
  EXPECT_EQ(items[0]["dw"].toString(), "度 ");
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid2"), "jkdwmc"), QStringList{"测试 单位"});
}

// A new operator row typed into the operator grid (Insert, number and name)
// is not lost when the operator turns to another page, closes the program or
// saves another operator with the boxes: it is stored, or, when it cannot be,
// the operator is asked whether to give it up.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>

#include "frame/datamod.h"
#include "frame/dbgrid.h"
#include "records/entry_support.h"
#include "records/master_support.h"
#include "records/masterpage.h"
#include "support/controls.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;

namespace {

const QString kGiveUp = QStringLiteral("新增的操作人员没有保存，要放弃这条记录吗？");

class OperatorRow : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    StartMainWindow();
    ASSERT_FALSE(window->Terminated());
    window->resize(1100, 620);
    test::Activate(window.get());
    ClickTab(2);
    grid = Control<TDBGrid>(window->TabSheet4, "DBGrid4");
    prompts.Clear();
  }

  // Insert in the operator grid, then number and name typed into the new
  // row's cells; the last cell's editor is left open when commitLast is false.
  void TypeNewRow(const QString& number, const QString& name, bool commitLast = true) {
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    QTest::qWait(0);
    const int row = grid->currentIndex().row();
    const std::pair<const char*, QString> cells[] = {{"py", number}, {"zgxm", name}};
    for (const auto& [field, text] : cells) {
      if (text.isEmpty()) continue;
      const int col = static_cast<int>(DemoDM->qc->FieldNames().indexOf(field));
      const QModelIndex at = grid->model()->index(row, col);
      QPoint pos = grid->viewport()->mapTo(grid->window(), grid->visualRect(at).center());
      QTest::mouseDClick(grid->window()->windowHandle(), Qt::LeftButton, {}, pos);
      auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_TRUE(editor) << field;
      editor->selectAll();
      test::Type(editor, text);
      if (commitLast || QString(field) == "py") {
        test::Enter(editor);
        QTest::qWait(0);
      }
    }
    ASSERT_TRUE(DemoDM->qc->Inserting());
  }

  QString NameOf(const QString& number) {
    return Scalar("select zgxm from zgxxb where py = ?", {number}).toString();
  }
  int Operators() { return Scalar("select count(*) from zgxxb").toInt(); }

  TDBGrid* grid = nullptr;
};

TEST_F(OperatorRow, IsStoredWhenTheOperatorTurnsToAnotherPage) {
  for (bool commitLast : {true, false}) {
    SCOPED_TRACE(commitLast ? "name committed" : "name's editor open");
    const QString number = commitLast ? "777" : "778";
    TypeNewRow(number, "新人", commitLast);
    ClickTab(0);
    EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet1);
    EXPECT_EQ(NameOf(number), "新人");
    EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
    ClickTab(2);
    EXPECT_TRUE(test::Column(grid, "py").contains(number));
  }
}

TEST_F(OperatorRow, IsStoredWhenTheProgramCloses) {
  TypeNewRow("777", "新人", false);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(NameOf("777"), "新人");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(OperatorRow, IsStoredBeforeTheBoxesSaveAnother) {
  TypeNewRow("777", "新人");
  auto* master = window->TabSheet4;
  for (auto [box, text] : {std::pair{Control<QLineEdit>(master, "Edit19"), "009"},
                           {Control<QLineEdit>(master, "Edit20"), "老王"},
                           {Control<QLineEdit>(master, "Edit21"), "pw"}}) {
    box->setFocus();
    test::Type(box, text);
  }
  QTest::mouseClick(Control<QPushButton>(master, "BitBtn14"), Qt::LeftButton);
  EXPECT_EQ(NameOf("777"), "新人");
  EXPECT_EQ(NameOf("009"), "老王");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

// A row that cannot be stored (no number, or another operator's): its refusal
// is shown and the operator is asked; No keeps it on the page (the window stays
// open), Yes gives it up.
TEST_F(OperatorRow, ThatCannotBeStoredIsGivenUpOnlyWhenTheOperatorSaysSo) {
  for (bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "turning the page");
    auto leave = [&] {
      if (closing) return window->close();
      ClickTab(0);
      return window->pg1->currentWidget() != window->TabSheet4;
    };
    TypeNewRow("", "新人");
    prompts.answers = {false};
    EXPECT_FALSE(leave());
    EXPECT_EQ(prompts.Texts(), (QStringList{"用户编号不能为空！", kGiveUp}));
    EXPECT_EQ(window->pg1->currentWidget(), window->TabSheet4);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(DemoDM->qc->Inserting());
    EXPECT_TRUE(test::Column(grid, "zgxm").contains("新人"));

    prompts.Clear();
    prompts.answers = {true};
    EXPECT_TRUE(leave());
    EXPECT_EQ(prompts.Texts(), (QStringList{"用户编号不能为空！", kGiveUp}));
    EXPECT_EQ(Operators(), 1);
    prompts.Clear();
    if (!closing) ClickTab(2);
  }
}

}  // namespace

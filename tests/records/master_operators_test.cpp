// The operator group of the master-data page: saving by number with the
// password stored as a hash that the login accepts, "删除" refusing the
// built-in operator, which neither the grid's Ctrl+Delete nor its in-place
// editing can delete or renumber either, numbers kept unique, rows added in
// the grid with Insert, the last operator always kept, and the grid never
// showing the password column.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

#include "frame/dl.h"
#include "frame/password.h"
#include "master_support.h"
#include "support/controls.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::ClickCell;
using test::Column;
using test::Control;
using test::CtrlDelete;
using test::OnModal;
using test::ShownTitles;
using test::Type;

namespace {

class Operators : public test::MasterFixture {
 protected:
  void Save(const QString& number, const QString& name, const QString& password) {
    for (auto [box, text] : {std::pair{Control<QLineEdit>(page, "Edit19"), number},
                             {Control<QLineEdit>(page, "Edit20"), name},
                             {Control<QLineEdit>(page, "Edit21"), password}}) {
      box->setFocus();
      box->clear();
      Type(box, text);
    }
    Click(Control<QPushButton>(page, "BitBtn14"));
  }
  void AddOperator(const QString& number, const QString& name, const QString& password) {
    Exec("insert into zgxxb(py, zgxm, mm) values(?, ?, ?)", {number, name, HashPassword(password)});
  }
  QStringList Numbers() {
    QStringList out;
    for (const auto& r : Rows("select py from zgxxb order by iid")) out << r["py"].toString();
    return out;
  }
  QString StoredHash(const QString& number) {
    return Scalar("select mm from zgxxb where py = ?", {number}).toString();
  }
  // Types text into a cell of grid, replacing what it holds, and commits it
  // with Enter (the view commits from its event loop).
  void TypeIntoCell(TDBGrid* grid, int row, const QString& field, const QString& text) {
    test::DoubleClickCell(grid, row, field);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << field.toStdString();
    editor->selectAll();
    Type(editor, text);
    test::Enter(editor);
    QTest::qWait(0);
  }
  // Logs in through the real login dialog; false when it refused.
  bool LogsIn(const QString& number, const QString& password) {
    TFormdl dialog;
    OnModal([&](QDialog*) {
      Control<QComboBox>(&dialog, "ComboBox1")->setEditText(number);
      Type(Control<QLineEdit>(&dialog, "Edit1"), password);
      test::Enter(Control<QLineEdit>(&dialog, "Edit1"));
      if (dialog.isVisible())
        QTest::mouseClick(Control<QPushButton>(&dialog, "BitBtn2"), Qt::LeftButton);
    });
    bool ok = dialog.Execute();
    // The login opens the connection anew; the page's lists reopen.
    page->OpenLists();
    return ok;
  }
  int RowOf(const QString& number) {
    return static_cast<int>(Column(Control<TDBGrid>(page, "DBGrid4"), "py").indexOf(number));
  }
};

TEST_F(Operators, EmptyBoxesAreRefusedInOrder) {
  struct Case {
    const char *number, *name, *password, *message;
  } cases[] = {
      {"", "张三", "pw", "用户编号不能为空！"},
      {"007", "", "pw", "名称不能为空！"},
      {"007", "张三", "", "密码不能为空！"},
      {"", "", "", "用户编号不能为空！"},
  };
  for (const Case& c : cases) {
    prompts.Clear();
    Save(c.number, c.name, c.password);
    ASSERT_EQ(prompts.boxes.size(), 1u) << c.message;
    EXPECT_EQ(prompts.boxes[0].kind, "message");
    EXPECT_EQ(prompts.boxes[0].text, c.message);
    EXPECT_EQ(Control<QLineEdit>(page, "Edit19")->text(), c.number);
    EXPECT_EQ(Control<QLineEdit>(page, "Edit20")->text(), c.name);
    EXPECT_EQ(Control<QLineEdit>(page, "Edit21")->text(), c.password);
    EXPECT_EQ(Numbers(), QStringList{"005"});
  }
}

TEST_F(Operators, NewNumberIsAddedWithAHashThatLogsIn) {
  Save("007", "张三", "s3cret");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  EXPECT_EQ(Control<QLineEdit>(page, "Edit19")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit20")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit21")->text(), "");
  EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(page, "Edit19"));
  EXPECT_EQ(Numbers(), (QStringList{"005", "007"}));
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid4"), "py"), (QStringList{"005", "007"}));
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid4"), "zgxm").last(), "张三");

  const QString hash = StoredHash("007");
  EXPECT_FALSE(hash.contains("s3cret"));
  EXPECT_TRUE(hash.startsWith("$argon2"));
  EXPECT_TRUE(VerifyPassword(hash, "s3cret"));
  EXPECT_FALSE(LogsIn("007", "s3cre"));
  EXPECT_EQ(prompts.LastText(), "用户编号或密码不对！");
  EXPECT_TRUE(LogsIn("007", "s3cret"));
}

TEST_F(Operators, ExistingNumberGetsNewNameAndPassword) {
  AddOperator("007", "张三", "old");
  page->OpenLists();
  Save("007", "李四", "new");
  Save("005", "管理员", "admin2");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  auto rows = Rows("select py, zgxm, mm from zgxxb order by iid");
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0]["zgxm"].toString(), "管理员");
  EXPECT_EQ(rows[1]["py"].toString(), "007");
  EXPECT_EQ(rows[1]["zgxm"].toString(), "李四");
  EXPECT_FALSE(VerifyPassword(rows[1]["mm"].toString(), "old"));
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid4"), "zgxm"), (QStringList{"管理员", "李四"}));
  EXPECT_FALSE(LogsIn("005", test::kTestPassword));
  EXPECT_TRUE(LogsIn("005", "admin2"));
  EXPECT_TRUE(LogsIn("007", "new"));
}

TEST_F(Operators, DeleteRefusesTheBuiltInOperator) {
  AddOperator("007", "张三", "pw");
  page->OpenLists();
  ClickCell(Control<TDBGrid>(page, "DBGrid4"), RowOf("005"), "py");
  prompts.answers = {true};
  Click(Control<QPushButton>(page, "BitBtn15"));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "message");
  EXPECT_EQ(prompts.boxes[0].text, "系统默认超级用户不能删除！");
  EXPECT_EQ(Numbers(), (QStringList{"005", "007"}));
}

TEST_F(Operators, DeleteAsksAndRemovesEveryRowOfTheNumber) {
  AddOperator("007", "张三", "pw");
  AddOperator("008", "王五", "pw");
  AddOperator("007", "张三二", "pw");
  page->OpenLists();

  ClickCell(Control<TDBGrid>(page, "DBGrid4"), 1, "zgxm");
  prompts.answers = {false};
  Click(Control<QPushButton>(page, "BitBtn15"));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "yesno");
  EXPECT_EQ(prompts.boxes[0].text, "您确定要删除些条记录吗？");
  EXPECT_EQ(Numbers().size(), 4);

  ClickCell(Control<TDBGrid>(page, "DBGrid4"), 1, "zgxm");
  prompts.answers = {true};
  Click(Control<QPushButton>(page, "BitBtn15"));
  EXPECT_EQ(Numbers(), (QStringList{"005", "008"}));
  EXPECT_EQ(Column(Control<TDBGrid>(page, "DBGrid4"), "py"), (QStringList{"005", "008"}));
  EXPECT_FALSE(LogsIn("007", "pw"));
}

TEST_F(Operators, DeleteWithAnEmptyListDoesNothing) {
  Exec("delete from zgxxb");
  page->OpenLists();
  Click(Control<QPushButton>(page, "BitBtn15"));
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(Operators, GridEditsNamesInPlaceAndDeletesOthers) {
  AddOperator("007", "张三", "pw");
  AddOperator("008", "王五", "pw");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");

  // The name is edited in place.
  TypeIntoCell(grid, 1, "zgxm", "赵六");
  EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '007'").toString(), "赵六");

  // The grid's own delete takes another operator after its question.
  ClickCell(grid, RowOf("008"), "py");
  prompts.answers = {true};
  CtrlDelete(grid);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].text, "Delete record?");
  EXPECT_EQ(Numbers(), (QStringList{"005", "007"}));
  EXPECT_EQ(Column(grid, "py"), (QStringList{"005", "007"}));
}

// A number typed in the grid stays the one operator's identity: another
// operator's number (the built-in one's included) or an empty one is refused
// with a message, and the stored number stays.
TEST_F(Operators, GridNumberEditNeverDuplicatesOrEmptiesANumber) {
  AddOperator("007", "张三", "pw");
  AddOperator("008", "王五", "pw");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  const struct {
    const char* typed;
    const char* message;  // empty: taken
    const char* stored;
  } cases[] = {
      {"005", "用户编号“005”已经有别的操作人员在用，不能重复！", "008"},
      {"007", "用户编号“007”已经有别的操作人员在用，不能重复！", "008"},
      {"", "用户编号不能为空！", "008"},
      {"008", "", "008"},  // its own number again
      {"009", "", "009"},
  };
  for (const auto& c : cases) {
    prompts.Clear();
    const QString before = Column(grid, "py").last();
    test::DoubleClickCell(grid, RowOf(before), "py");
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor) << c.typed;
    editor->selectAll();
    if (*c.typed) {
      Type(editor, QString::fromUtf8(c.typed));
    } else {
      QTest::keyClick(editor, Qt::Key_Delete);
    }
    test::Enter(editor);
    QTest::qWait(0);
    EXPECT_EQ(prompts.Texts().join('|').toStdString(), c.message) << c.typed;
    EXPECT_EQ(Numbers(), (QStringList{"005", "007", QString::fromUtf8(c.stored)})) << c.typed;
  }
  EXPECT_TRUE(LogsIn("009", "pw"));
}

// Insert in the grid starts a new operator row: typed number and name are
// stored when the current row moves off it, an untouched row goes away, Esc
// drops it, and a row without a number of its own is not stored.  The new
// operator logs in only once "保存" has given it a password.
TEST_F(Operators, InsertKeyAddsAnOperatorRowStoredWhenLeft) {
  AddOperator("007", "张三", "pw");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  auto typeInto = [&](const char* field, const QString& text) {
    TypeIntoCell(grid, grid->currentIndex().row(), field, text);
  };
  auto key = [&](Qt::Key k) {
    grid->setFocus();
    QTest::keyClick(grid, k);
    QTest::qWait(0);
  };

  // Insert, then away untouched: nothing is stored, the row goes.
  ClickCell(grid, RowOf("007"), "py");
  key(Qt::Key_Insert);
  EXPECT_EQ(Column(grid, "py"), (QStringList{"005", "", "007"}));
  EXPECT_EQ(grid->currentIndex().row(), 1);
  key(Qt::Key_Up);
  EXPECT_EQ(Column(grid, "py"), (QStringList{"005", "007"}));
  EXPECT_EQ(Numbers(), (QStringList{"005", "007"}));
  // Also after an editor was opened on it and left empty.
  ClickCell(grid, RowOf("007"), "py");
  key(Qt::Key_Insert);
  test::DoubleClickCell(grid, 1, "py");
  ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
  QTest::qWait(0);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  EXPECT_EQ(Column(grid, "py"), (QStringList{"005", "007"}));

  // Number and name typed, then Down: stored as one row, without a password.
  ClickCell(grid, RowOf("007"), "py");
  key(Qt::Key_Insert);
  typeInto("py", "010");
  typeInto("zgxm", "李四");
  EXPECT_EQ(Numbers(), (QStringList{"005", "007"}));  // not yet
  key(Qt::Key_Down);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  EXPECT_EQ(Numbers(), (QStringList{"005", "007", "010"}));
  EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '010'").toString(), "李四");
  EXPECT_TRUE(Scalar("select mm from zgxxb where py = '010'").isNull());
  EXPECT_EQ(Column(grid, "py"), (QStringList{"005", "010", "007"}));
  // The stored row is a row like the others: its name edits in place.
  ClickCell(grid, RowOf("010"), "py");
  typeInto("zgxm", "李四四");
  EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '010'").toString(), "李四四");

  // Only a name typed: leaving is refused, the row stays current; Esc drops it.
  ClickCell(grid, RowOf("007"), "py");
  key(Qt::Key_Insert);
  const int added = grid->currentIndex().row();
  typeInto("zgxm", "王五");
  prompts.Clear();
  key(Qt::Key_Up);
  EXPECT_EQ(prompts.Texts(), QStringList{"用户编号不能为空！"});
  EXPECT_EQ(grid->currentIndex().row(), added);
  EXPECT_EQ(DemoDM->qc->RecNo(), added);
  // Another operator's number is refused as it is typed.
  prompts.Clear();
  typeInto("py", "007");
  EXPECT_EQ(prompts.Texts(), QStringList{"用户编号“007”已经有别的操作人员在用，不能重复！"});
  key(Qt::Key_Escape);
  EXPECT_EQ(Column(grid, "zgxm").contains("王五"), false);
  EXPECT_EQ(Numbers(), (QStringList{"005", "007", "010"}));
  EXPECT_EQ(grid->currentIndex().row(), DemoDM->qc->RecNo());

  // No login without a password; "保存" gives it one.
  EXPECT_FALSE(LogsIn("010", ""));
  Save("010", "李四", "pw10");
  EXPECT_TRUE(LogsIn("010", "pw10"));
}

TEST_F(Operators, OtherGridsTakeNoNewRows) {
  Exec("insert into wy_jkdwb(jkdwmc) values ('甲单位')");
  Exec("insert into x_spmcb(bh, mc, dw) values ('水费', '', '吨')");
  page->OpenLists();
  for (TDBGrid* grid : {Control<TDBGrid>(page, "DBGrid2"), Control<TDBGrid>(page, "DBGrid8")}) {
    const int before = grid->model()->rowCount();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Insert);
    EXPECT_EQ(grid->model()->rowCount(), before) << grid->objectName().toStdString();
  }
  EXPECT_TRUE(prompts.boxes.empty());
}

// An edit that the store refuses keeps the stored name; the page shows the
// store's reason in the default error dialog.
TEST_F(Operators, GridEditTheStoreRefusesShowsItsReason) {
  AddOperator("007", "张三", "pw");
  page->OpenLists();
  Exec(
      "create trigger no_rename before update on zgxxb "
      "begin select raise(abort, 'renaming is switched off'); end");
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  TypeIntoCell(grid, RowOf("007"), "zgxm", "赵六");
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "error");
  EXPECT_TRUE(prompts.boxes[0].text.contains("renaming is switched off"))
      << prompts.boxes[0].text.toStdString();
  EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '007'").toString(), "张三");
}

// A row that another program deleted while the operator typed its name or
// number in the grid: the edit stores nothing, the operator is told so, and
// the grid shows the store's rows again (the gone row no more, the typed text
// nowhere) on a current row from which the operator goes on.
TEST_F(Operators, GridEditOfARowAnotherProgramDeletedSavesNothingAndSaysSo) {
  // Another program: a second connection to the store, closed however the test ends.
  const QString other = QStringLiteral("another program");
  struct Closer {
    QString name;
    ~Closer() {
      QSqlDatabase::database(name, false).close();
      QSqlDatabase::removeDatabase(name);
    }
  } closer{other};
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", other);
    db.setDatabaseName(PathOf(kDatabaseFile));
    ASSERT_TRUE(db.open());
  }
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  const struct {
    const char* field;
    const char* typed;
  } cases[] = {{"zgxm", "赵六"}, {"py", "017"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    const QString typed = QString::fromUtf8(c.typed);
    Exec("delete from zgxxb where py <> '005'");
    AddOperator("007", "张三", "pw");
    AddOperator("008", "王五", "pw");
    page->OpenLists();
    prompts.Clear();

    ClickCell(grid, RowOf("007"), c.field);
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    Type(editor, typed);
    {
      QSqlQuery q(QSqlDatabase::database(other, false));
      ASSERT_TRUE(q.exec("delete from zgxxb where py = '007'"))
          << q.lastError().text().toStdString();
    }
    // The editor commits from the event loop; the list reopens after the commit.
    test::Enter(editor);
    QTest::qWait(0);
    QTest::qWait(0);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, "error");
    EXPECT_EQ(prompts.boxes[0].text.toStdString(), "这条记录已不在数据库中，修改没有保存.");
    EXPECT_FALSE(Column(grid, c.field).contains(typed));
    EXPECT_EQ(Numbers(), (QStringList{"005", "008"}));
    EXPECT_EQ(Scalar("select count(*) from zgxxb where py = ? or zgxm = ?", {typed, typed}).toInt(),
              0);
    EXPECT_EQ(Column(grid, "py"), (QStringList{"005", "008"}));
    for (QLineEdit* box : grid->viewport()->findChildren<QLineEdit*>())
      EXPECT_FALSE(box->isVisible());  // no editor left open
    EXPECT_EQ(grid->currentIndex().row(), DemoDM->qc->RecNo());
    EXPECT_EQ(DemoDM->qc->FieldByName("py").AsString(), "008");

    // The next edit is stored as usual.
    TypeIntoCell(grid, RowOf("008"), "zgxm", "钱七");
    EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '008'").toString(), "钱七");
    EXPECT_EQ(Column(grid, "zgxm"), (QStringList{"系统管理员", "钱七"}));
    EXPECT_EQ(prompts.boxes.size(), 1u) << prompts.LastText().toStdString();
  }
}

// The built-in operator keeps its number and its row whichever way the
// operator tries: a key typed into its number in the grid, "删除", or the
// grid's Ctrl+Delete.  Its name may change.
TEST_F(Operators, BuiltInOperatorCanBeNeitherRenamedNorDeleted) {
  AddOperator("007", "张三", "pw");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  const QString refused = "系统默认超级用户不能删除！";

  // A stray key on its number opens the editor; Enter would store "9".
  ClickCell(grid, RowOf("005"), "py");
  QTest::keyClick(grid, Qt::Key_9);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_TRUE(editor);
  test::Enter(editor);
  QTest::qWait(0);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "message");
  EXPECT_EQ(prompts.boxes[0].text.toStdString(), "系统默认超级用户的编号不能修改！");
  EXPECT_EQ(Numbers(), (QStringList{"005", "007"}));
  EXPECT_EQ(Column(grid, "py"), (QStringList{"005", "007"}));

  // Its name can be changed in place.
  TypeIntoCell(grid, RowOf("005"), "zgxm", "管理员");
  EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '005'").toString().toStdString(), "管理员");

  // Ctrl+Delete is refused before any question.
  prompts.Clear();
  ClickCell(grid, RowOf("005"), "py");
  prompts.answers = {true};
  CtrlDelete(grid);
  EXPECT_EQ(prompts.Texts().join('|').toStdString(), refused.toStdString());
  // "删除" as before.
  prompts.Clear();
  prompts.answers = {true};
  Click(Control<QPushButton>(page, "BitBtn15"));
  EXPECT_EQ(prompts.Texts().join('|').toStdString(), refused.toStdString());
  EXPECT_EQ(Numbers(), (QStringList{"005", "007"}));
  EXPECT_TRUE(LogsIn("005", test::kTestPassword));
}

// In a store whose built-in operator is gone, the last operator stays, by
// "删除" and by Ctrl+Delete alike.
TEST_F(Operators, TheLastOperatorNeverGoes) {
  Exec("delete from zgxxb");
  AddOperator("007", "张三", "pw");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  const std::function<void()> ways[] = {
      [&] { Click(Control<QPushButton>(page, "BitBtn15")); },
      [&] { CtrlDelete(grid); },
  };
  for (const auto& way : ways) {
    prompts.Clear();
    prompts.answers = {true};
    ClickCell(grid, 0, "py");
    way();
    EXPECT_EQ(prompts.Texts().join('|').toStdString(), "至少要保留一个操作人员，不能删除！");
    EXPECT_EQ(Numbers(), QStringList{"007"});
  }
  EXPECT_TRUE(LogsIn("007", "pw"));
}

TEST_F(Operators, PasswordIsNeverShownNorEditable) {
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  EXPECT_EQ(ShownTitles(grid), (QStringList{"用户编号", "名称"}));
  const QString hash = StoredHash("005");
  for (int c = 0; c < grid->model()->columnCount(); ++c) {
    if (grid->isColumnHidden(c)) continue;
    EXPECT_NE(grid->model()->index(0, c).data().toString(), hash);
  }
  int mm = test::ColumnOf(grid, "mm");
  ASSERT_GE(mm, 0);
  EXPECT_TRUE(grid->isColumnHidden(mm));
  EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, mm)) & Qt::ItemIsEditable);
  // Choosing a row fills no box.
  ClickCell(grid, 0, "py");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit19")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit21")->text(), "");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit21")->echoMode(), QLineEdit::Password);
  // A typed password shows "*" for every character.
  Control<QLineEdit>(page, "Edit21")->setFocus();
  QTest::keyClicks(Control<QLineEdit>(page, "Edit21"), "pw");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit21")->displayText(), "**");
}

TEST_F(Operators, ArrowKeysMoveFromTheHiddenFirstColumn) {
  AddOperator("007", "张三", "pw");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  grid->setFocus();
  EXPECT_EQ(DemoDM->qc->RecNo(), 0);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(DemoDM->qc->RecNo(), 1);
  EXPECT_FALSE(grid->isColumnHidden(grid->currentIndex().column()));
}

// Turning to the page in the real main window lists its three tables with
// their own columns only.
class MasterPageInMainWindow : public test::MainWindowFixture {};

TEST_F(MasterPageInMainWindow, TurningToThePageListsThemWithoutPasswords) {
  Exec("insert into wy_jkdwb(jkdwmc) values('甲单位')");
  Exec("insert into x_spmcb(bh, mc, dw) values('水费', '', '吨')");
  StartMainWindow();
  ClickTab(2);
  auto* master = window->TabSheet4;
  EXPECT_EQ(ShownTitles(Control<TDBGrid>(master, "DBGrid2")), QStringList{"交款单位名称"});
  EXPECT_EQ(ShownTitles(Control<TDBGrid>(master, "DBGrid8")), (QStringList{"征收项目", "单位"}));
  EXPECT_EQ(ShownTitles(Control<TDBGrid>(master, "DBGrid4")), (QStringList{"用户编号", "名称"}));
  EXPECT_EQ(Column(Control<TDBGrid>(master, "DBGrid2"), "jkdwmc"), QStringList{"甲单位"});
  EXPECT_EQ(Column(Control<TDBGrid>(master, "DBGrid4"), "py"), QStringList{"005"});
}

}  // namespace

// A number or name pasted into the grid with a line break is stored with a
// blank in its place, as the boxes above the grid keep it: a number with a
// break could never be typed at the login.
TEST_F(Operators, GridEditsKeepPastedTextOnOneLine) {
  AddOperator("007", "张三", "pw");
  page->OpenLists();
  TDBGrid* grid = Control<TDBGrid>(page, "DBGrid4");
  const struct {
    const char* field;
    const char* pasted;
    const char* stored;
  } cases[] = {{"py", "017\n", "017 "}, {"zgxm", "赵\r\n六", "赵 六"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    test::DoubleClickCell(grid, RowOf(QString::fromUtf8(c.field) == "py" ? "007" : "017 "),
                          c.field);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    editor->selectAll();
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    test::Enter(editor);
    QTest::qWait(0);
    EXPECT_EQ(Scalar(QString("select %1 from zgxxb where zgxm <> '' and py <> '005'").arg(c.field))
                  .toString(),
              QString::fromUtf8(c.stored));
  }
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

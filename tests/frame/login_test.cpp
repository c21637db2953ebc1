/*
 * Tests the login dialog TFormdl in a program folder set up by ProgramFolderFixture. Each test
 * gets a fresh dialog in SetUp, and TearDown destroys it before the base fixture tears down. The
 * helpers show the dialog and type into the number box ComboBox1 and the password box Edit1 with
 * real key events. The tests then check the prompts the fixture records, the dialog result, the
 * saved settings and whether DemoDM is connected. The database test builds its own TFormdl for
 * each case, so that every case starts from a newly built store.
 */
#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <functional>

#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "frame/password.h"
#include "support/controls.h"
#include "support/fixture.h"

using namespace tessaly;
using test::Control;

class Login : public test::ProgramFolderFixture {
 protected:
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    dialog = std::make_unique<TFormdl>();
  }
  void TearDown() override {
    // The dialog is released before the base TearDown runs, so it never outlives the folder the
    // fixture prepared.
    dialog.reset();
    ProgramFolderFixture::TearDown();
  }
  // Shows the dialog as the main window does, and returns once it has shown.
  void Show() {
    dialog->show();
    // A failed wait ends only this helper, not the calling test, because gtest fatal assertions
    // return from the function they are in.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->activateWindow();
    // Focus starts in ComboBox1, so the focus checks and the Enter test begin from the number box.
    Control<QComboBox>(dialog, "ComboBox1")->setFocus();
  }
  void TypeNumber(const QString& number) {
    // Clearing the edit text first makes the typed keys replace the shown number, such as the
    // preselected 005, instead of being appended to it.
    Control<QComboBox>(dialog, "ComboBox1")->setEditText(QString());
    QTest::keyClicks(Control<QComboBox>(dialog, "ComboBox1"), number);
  }
  void TypePassword(const QString& pw) {
    // Cleared first for the same reason: keyClicks inserts at the cursor and would otherwise add
    // to the previous password.
    Control<QLineEdit>(dialog, "Edit1")->clear();
    QTest::keyClicks(Control<QLineEdit>(dialog, "Edit1"), pw);
  }
  std::unique_ptr<TFormdl> dialog;
};

TEST_F(Login, FirstStartPreselects005AndListsOperators) {
  // The row goes in before Show, so it is in the list the dialog fills while showing. The expected
  // list is 005 first, then 101, for a count of 2.
  Exec("insert into zgxxb(py, zgxm, mm) values('101', '甲', ?)", {HashPassword("x")});
  Show();
  EXPECT_TRUE(DemoDM->Connected());
  EXPECT_EQ(Control<QComboBox>(dialog, "ComboBox1")->count(), 2);
  EXPECT_EQ(Control<QComboBox>(dialog, "ComboBox1")->itemText(0), "005");
  EXPECT_EQ(Control<QComboBox>(dialog, "ComboBox1")->itemText(1), "101");
  EXPECT_EQ(Control<QComboBox>(dialog, "ComboBox1")->currentText(), "005");
  // Selected, so that typing another number replaces it.
  EXPECT_EQ(Control<QComboBox>(dialog, "ComboBox1")->lineEdit()->selectedText(), "005");
  EXPECT_EQ(dialog->windowTitle(), "用户登陆");
  // No prompt at all on a normal first start.
  EXPECT_TRUE(prompts.boxes.empty());
}

// Three attempts in a row on one dialog. An empty number gives one prompt and puts focus back on
// the number box. A wrong password for 005 gives a second prompt and keeps the typed password. The
// right password then accepts.
TEST_F(Login, EmptyNumberAndWrongPasswordKeepTheDialogOpen) {
  Show();
  TypeNumber("");
  QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
  ASSERT_EQ(prompts.Texts(), QStringList{"用户编号不能为空"});
  EXPECT_EQ(prompts.boxes[0].caption, "Quillet");
  EXPECT_TRUE(Control<QComboBox>(dialog, "ComboBox1")->hasFocus());
  EXPECT_TRUE(dialog->isVisible());

  TypeNumber("005");
  TypePassword("2");
  EXPECT_EQ(Control<QLineEdit>(dialog, "Edit1")->displayText(),
            "*");  // each character shows as "*"
  QTest::keyClick(Control<QLineEdit>(dialog, "Edit1"), Qt::Key_Return);
  EXPECT_EQ(prompts.LastText(), "用户编号或密码不对！");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Control<QLineEdit>(dialog, "Edit1")->text(), "2");

  TypePassword(test::kTestPassword);
  QTest::keyClick(Control<QLineEdit>(dialog, "Edit1"), Qt::Key_Return);
  // Still two boxes: a successful login adds no message of its own.
  EXPECT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

// Enter in the number box only moves focus to Edit1 and selects all of its text, 2 characters for
// "12". It shows no prompt and does not close the dialog.
TEST_F(Login, EnterInNumberBoxOnlyMovesToPassword) {
  Show();
  TypeNumber("005");
  Control<QLineEdit>(dialog, "Edit1")->setText("12");
  QTest::keyClick(Control<QComboBox>(dialog, "ComboBox1"), Qt::Key_Return);
  EXPECT_TRUE(Control<QLineEdit>(dialog, "Edit1")->hasFocus());
  EXPECT_EQ(Control<QLineEdit>(dialog, "Edit1")->selectionLength(),
            2);  // typing replaces the password
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_TRUE(dialog->isVisible());
  QTest::keyClick(Control<QLineEdit>(dialog, "Edit1"), Qt::Key_Escape);  // Esc does nothing
  EXPECT_TRUE(dialog->isVisible());
}

// The number 777 is logged in with an empty password, stored as a hash like any other.
TEST_F(Login, TypedNumberNotInListLogsInAndIsRememberedForNextStart) {
  Show();
  // Added after the list was filled, so only typing reaches it.
  Exec("insert into zgxxb(py, zgxm, mm) values('777', '乙', ?)", {HashPassword("")});
  TypeNumber("777");
  TypePassword("");
  QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(GlobalSettings->ss_czy, "777");
  // A newly constructed TGlobal reads the settings file, which stands in for the program's next
  // start.
  TGlobal nextStart;
  EXPECT_EQ(nextStart.ss_czy, "777");
  // The password is nowhere in the settings file.
  QFile ini(GlobalSettings->IniPath);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_FALSE(ini.readAll().contains("mm="));
}

// The stored value begins with the argon2 marker. Neither the hash itself nor a plain-text value
// in the mm column verifies as a password.
TEST_F(Login, StoredPasswordIsAHashAndPlainTextNeverMatches) {
  QString stored = Scalar("select mm from zgxxb where py = '005'").toString();
  EXPECT_TRUE(stored.startsWith("$argon2"));
  EXPECT_TRUE(VerifyPassword(stored, test::kTestPassword));
  EXPECT_FALSE(VerifyPassword(stored, stored));
  EXPECT_FALSE(VerifyPassword(test::kTestPassword, test::kTestPassword));
}

namespace {

// Runs statements on an SQLite file through a connection of its own.
void ExecOn(const QString& file, const QStringList& statements) {
  // The connection has a fixed name of its own, so it never replaces the connection DemoDM uses.
  const QString name = QStringLiteral("login_test_other");
  {
    // The QSqlDatabase handle lives in the inner block so it is destroyed before removeDatabase
    // runs. Qt warns when a connection is removed while a handle still refers to it.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(file);
    ASSERT_TRUE(db.open());
    for (const QString& sql : statements) {
      QSqlQuery q(db);
      ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    db.close();
  }
  QSqlDatabase::removeDatabase(name);
}

}  // namespace

TEST_F(Login, DatabaseThatIsNotTheStoreEndsTheProgram) {
  // Whatever stands in place of the store, the login shows "data error", ends
  // the program and leaves the file as it was (a missing one is never made).
  const QString db = PathOf(kDatabaseFile);
  // Each case pairs a label for SCOPED_TRACE with a step that damages a freshly made store.
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"missing", [&] { QFile::remove(db); }},
      {"not a database",
       [&] {
         QFile f(db);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray(2048, 'z'));
       }},
      {"empty file",
       [&] {
         QFile f(db);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
       }},
      {"another program's database",
       [&] {
         QFile::remove(db);
         ExecOn(db, {"create table notes(id integer primary key, body text)",
                     "insert into notes(body) values('keep me')"});
       }},
      {"the store without its operator table", [&] { ExecOn(db, {"drop table zgxxb"}); }},
      {"the store without its print table", [&] { ExecOn(db, {"drop table wy_djb_bb"}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The program's connection is closed first, so the store file can be rebuilt and altered under
    // it.
    DemoDM->CloseConnection();
    // Every case starts from a newly made store, so no case depends on what an earlier one left
    // behind.
    test::MakeStore(db);
    c.make();
    QByteArray before;
    // The bytes are captured after the damage, so the later comparison shows the login left the
    // file exactly as it found it.
    if (QFile f(db); f.open(QIODevice::ReadOnly)) before = f.readAll();
    const bool existed = QFile::exists(db);
    prompts.Clear();
    TFormdl dlg;
    // The timer only fires if Execute is still running after two seconds; then the case fails
    // instead of blocking the run.
    QTimer::singleShot(2000, &dlg, [&] { dlg.reject(); });  // only if it hangs
    EXPECT_FALSE(dlg.Execute());
    EXPECT_TRUE(dlg.Terminated());
    EXPECT_EQ(prompts.Texts(), QStringList{"data error"});
    EXPECT_FALSE(DemoDM->Connected());
    // ASSERT stops the loop when the login created or deleted the file, because the byte
    // comparison below would then say nothing.
    ASSERT_EQ(QFile::exists(db), existed);
    if (QFile f(db); f.open(QIODevice::ReadOnly)) {
      EXPECT_EQ(f.readAll(), before);
    }
  }
}

TEST_F(Login, QuitEndsTheProgram) {
  // A zero-delay timer delivers the click once Execute's event loop is running. Clicking BitBtn2
  // must make Execute return false and set Terminated.
  QTimer::singleShot(0, dialog.get(), [this] {
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(dialog->Terminated());
}

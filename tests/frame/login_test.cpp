#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "frame/password.h"
#include "support/fixture.h"

using namespace tessaly;

class Login : public test::ProgramFolderFixture {
 protected:
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    dialog = std::make_unique<TFormdl>();
  }
  void TearDown() override {
    dialog.reset();
    ProgramFolderFixture::TearDown();
  }
  // Shows the dialog as the main window does, and returns once it has shown.
  void Show() {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->activateWindow();
    dialog->ui.ComboBox1->setFocus();
  }
  void TypeNumber(const QString& number) {
    dialog->ui.ComboBox1->setEditText(QString());
    QTest::keyClicks(dialog->ui.ComboBox1, number);
  }
  void TypePassword(const QString& pw) {
    dialog->ui.Edit1->clear();
    QTest::keyClicks(dialog->ui.Edit1, pw);
  }
  std::unique_ptr<TFormdl> dialog;
};

TEST_F(Login, FirstStartPreselects005AndListsOperators) {
  Exec("insert into zgxxb(py, zgxm, mm) values('101', '甲', ?)", {HashPassword("x")});
  Show();
  EXPECT_TRUE(DemoDM->Connected());
  EXPECT_EQ(dialog->ui.ComboBox1->count(), 2);
  EXPECT_EQ(dialog->ui.ComboBox1->itemText(0), "005");
  EXPECT_EQ(dialog->ui.ComboBox1->itemText(1), "101");
  EXPECT_EQ(dialog->ui.ComboBox1->currentText(), "005");
  // Selected, so that typing another number replaces it.
  EXPECT_EQ(dialog->ui.ComboBox1->lineEdit()->selectedText(), "005");
  EXPECT_EQ(dialog->windowTitle(), "用户登陆");
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(Login, EmptyNumberAndWrongPasswordKeepTheDialogOpen) {
  Show();
  TypeNumber("");
  QTest::mouseClick(dialog->ui.BitBtn1, Qt::LeftButton);
  ASSERT_EQ(prompts.Texts(), QStringList{"用户编号不能为空"});
  EXPECT_EQ(prompts.boxes[0].caption, "Quillet");
  EXPECT_TRUE(dialog->ui.ComboBox1->hasFocus());
  EXPECT_TRUE(dialog->isVisible());

  TypeNumber("005");
  TypePassword("2");
  EXPECT_EQ(dialog->ui.Edit1->displayText(), "*");  // each character shows as "*"
  QTest::keyClick(dialog->ui.Edit1, Qt::Key_Return);
  EXPECT_EQ(prompts.LastText(), "用户编号或密码不对！");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->ui.Edit1->text(), "2");

  TypePassword(test::kTestPassword);
  QTest::keyClick(dialog->ui.Edit1, Qt::Key_Return);
  EXPECT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(Login, EnterInNumberBoxOnlyMovesToPassword) {
  Show();
  TypeNumber("005");
  dialog->ui.Edit1->setText("12");
  QTest::keyClick(dialog->ui.ComboBox1, Qt::Key_Return);
  EXPECT_TRUE(dialog->ui.Edit1->hasFocus());
  EXPECT_EQ(dialog->ui.Edit1->selectionLength(), 2);  // typing replaces the password
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_TRUE(dialog->isVisible());
  QTest::keyClick(dialog->ui.Edit1, Qt::Key_Escape);  // Esc does nothing
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(Login, TypedNumberNotInListLogsInAndIsRememberedForNextStart) {
  Show();
  // Added after the list was filled, so only typing reaches it.
  Exec("insert into zgxxb(py, zgxm, mm) values('777', '乙', ?)", {HashPassword("")});
  TypeNumber("777");
  TypePassword("");
  QTest::mouseClick(dialog->ui.BitBtn1, Qt::LeftButton);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(GlobalSettings->ss_czy, "777");
  TGlobal nextStart;
  EXPECT_EQ(nextStart.ss_czy, "777");
  // The password is nowhere in the settings file.
  QFile ini(GlobalSettings->IniPath);
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_FALSE(ini.readAll().contains("mm="));
}

TEST_F(Login, StoredPasswordIsAHashAndPlainTextNeverMatches) {
  QString stored = Scalar("select mm from zgxxb where py = '005'").toString();
  EXPECT_TRUE(stored.startsWith("$argon2"));
  EXPECT_TRUE(VerifyPassword(stored, test::kTestPassword));
  EXPECT_FALSE(VerifyPassword(stored, stored));
  EXPECT_FALSE(VerifyPassword(test::kTestPassword, test::kTestPassword));
}

TEST_F(Login, MissingOrCorruptDatabaseEndsTheProgram) {
  for (bool corrupt : {false, true}) {
    QFile::remove(PathOf(kDatabaseFile));
    if (corrupt) {
      QFile f(PathOf(kDatabaseFile));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(2048, 'z'));
    }
    prompts.Clear();
    TFormdl dlg;
    bool result = true;
    QTimer::singleShot(2000, &dlg, [&] { dlg.reject(); });  // only if it hangs
    result = dlg.Execute();
    EXPECT_FALSE(result);
    EXPECT_TRUE(dlg.Terminated());
    EXPECT_EQ(prompts.Texts(), QStringList{"data error"});
    EXPECT_EQ(QFile::exists(PathOf(kDatabaseFile)), corrupt);  // never made
  }
}

TEST_F(Login, QuitEndsTheProgram) {
  QTimer::singleShot(0, dialog.get(), [this] {
    QTest::mouseClick(dialog->ui.BitBtn2, Qt::LeftButton);
  });
  EXPECT_FALSE(dialog->Execute());
  EXPECT_TRUE(dialog->Terminated());
}

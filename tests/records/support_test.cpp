// The backup page: "在线帮助" opens the support dialog, whose buttons and link
// open the maker's contacts through the shell, and "数据备份" opens the backup
// dialog, after which the connection works again.
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>

#include "entry_support.h"
#include "frame/backup.h"
#include "records/backuppage.h"
#include "records/zxbz.h"
#include "support/controls.h"

using namespace tessaly;
using test::Activate;
using test::Control;
using test::OnModal;

namespace {

// Shows the backup page on its own, without the main window, and waits until it is exposed so that
// synthesized clicks reach it.
class BackupPage : public test::ProgramFolderFixture {
 protected:
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    page = std::make_unique<TBackupPage>();
    page->resize(800, 500);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    Activate(page.get());
  }
  void TearDown() override {
    // The page is destroyed before the base TearDown deletes the data module and settings, so it
    // never outlives them.
    page.reset();
    ProgramFolderFixture::TearDown();
  }
  std::unique_ptr<TBackupPage> page;
};

TEST_F(BackupPage, SupportDialogOpensEachLinkAndStaysOpen) {
  QString caption;
  QStringList openedWhileShown;
  bool sameAsGlobal = false, openAfterLinks = false;
  // The handler runs while the dialog is modal. It only records what it sees, and the checks run
  // after the page's click returns.
  OnModal([&](QDialog* d) {
    auto* dialog = qobject_cast<TFormzxbz*>(d);
    ASSERT_TRUE(dialog);
    sameAsGlobal = Formzxbz == dialog;
    caption = dialog->windowTitle();
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn1"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn2"), Qt::LeftButton);
    QTest::mouseClick(Control<QLabel>(dialog, "Label17"), Qt::LeftButton);
    // A press that is released elsewhere opens nothing.
    QTest::mousePress(Control<QLabel>(dialog, "Label17"), Qt::LeftButton);
    // The release lands outside the label, so the press is never completed as a click.
    QTest::mouseRelease(Control<QLabel>(dialog, "Label17"), Qt::LeftButton, {}, QPoint(-20, -20));
    // The opened links are copied before BitBtn3 closes the dialog. Their order is the click order
    // checked below.
    openedWhileShown = shell.urls;
    openAfterLinks = dialog->isVisible();
    QTest::mouseClick(Control<QPushButton>(dialog, "BitBtn3"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn26"), Qt::LeftButton);

  EXPECT_EQ(caption, "在线技术支持");
  EXPECT_TRUE(sameAsGlobal);
  // The global points at the dialog only while it is shown and is cleared once it closes.
  EXPECT_EQ(Formzxbz, nullptr);
  EXPECT_TRUE(openAfterLinks);
  const TSupportContacts& c = SupportContacts();
  EXPECT_EQ(openedWhileShown, (QStringList{c.ChatLink(c.chat1), c.ChatLink(c.chat2), c.website}));
  EXPECT_NE(c.chat1, c.chat2);
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(BackupPage, SupportDialogShowsTheContacts) {
  QStringList texts;
  OnModal([&](QDialog* d) {
    auto* dialog = qobject_cast<TFormzxbz*>(d);
    for (QLabel* l : {Control<QLabel>(dialog, "Label2"), Control<QLabel>(dialog, "Label3"),
                      Control<QLabel>(dialog, "Label4"), Control<QLabel>(dialog, "Label5"),
                      Control<QLabel>(dialog, "Label17")})
      texts << l->text();
    // Five label texts followed by three button captions make the eight texts checked below.
    texts << Control<QPushButton>(dialog, "BitBtn1")->text()
          << Control<QPushButton>(dialog, "BitBtn2")->text()
          << Control<QPushButton>(dialog, "BitBtn3")->text();
    // Closing the dialog lets the page's click return.
    dialog->close();
  });
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn26"), Qt::LeftButton);
  const TSupportContacts& c = SupportContacts();
  ASSERT_EQ(texts.size(), 8);
  EXPECT_TRUE(texts[0].contains(c.chat1));
  EXPECT_TRUE(texts[1].contains(c.chat2));
  EXPECT_TRUE(texts[2].contains(c.email));
  EXPECT_TRUE(texts[3].contains(c.telephone));
  EXPECT_EQ(texts.mid(4), (QStringList{"进入开发商网站", "QQ联系", "QQ联系", "返回"}));
}

TEST_F(BackupPage, BackupButtonCopiesTheStoreAndReportsTheCycledConnection) {
  int afterBackup = 0;
  // Counts how often the page reports that the connection was cycled. It should be one per
  // completed backup.
  page->AfterBackup = [&] { ++afterBackup; };
  bool sameAsGlobal = false;
  OnModal([&](QDialog* d) {
    sameAsGlobal = Formxtbf == d;
    // BitBtn1 starts the backup. The copy check and the count of zgxxb rows then show that the
    // copy matches the store and that the connection still answers.
    QTest::mouseClick(Control<QPushButton>(qobject_cast<TFormxtbf*>(d), "BitBtn1"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(page, "SpeedButton36"), Qt::LeftButton);
  EXPECT_TRUE(sameAsGlobal);
  EXPECT_EQ(Formxtbf, nullptr);
  EXPECT_EQ(prompts.Texts(), QStringList{"数据备份完毕"});
  EXPECT_EQ(afterBackup, 1);
  QFile copy(PathOf("backup/" + kDatabaseFile)), store(PathOf(kDatabaseFile));
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && store.open(QIODevice::ReadOnly));
  EXPECT_EQ(copy.readAll(), store.readAll());
  EXPECT_EQ(Scalar("select count(*) from zgxxb").toInt(), 1);

  // Closed without a backup: the connection was never touched.
  OnModal([&](QDialog* d) {
    // BitBtn3 closes the dialog without a backup, so the counter must stay at one.
    QTest::mouseClick(Control<QPushButton>(qobject_cast<TFormxtbf*>(d), "BitBtn3"), Qt::LeftButton);
  });
  QTest::mouseClick(Control<QPushButton>(page, "SpeedButton36"), Qt::LeftButton);
  EXPECT_EQ(afterBackup, 1);
}

}  // namespace

// The backup dialog and its folder chooser, driven with clicks and keys
// against the real store file: copies to the default and to a chosen folder,
// the refusals, failed copies that leave an earlier copy whole, and the drive
// tests of the chooser on drives of the test's own making.
#include "frame/backup.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <csignal>

#include "frame/datamod.h"
#include "platform/folderlock.h"
#include "platform/programdir.h"
#include "records/entry_support.h"
#include "support/chinesetexts.h"
#include "support/controls.h"
#include "support/damagedstore.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/fulldisk.h"
#include "support/otherprogram.h"

using namespace tessaly;
using test::Control;
using test::OnModal;
using test::Type;

namespace {

class Backup : public test::ProgramFolderFixture {
 protected:
  void TearDown() override {
    DriveLister = nullptr;
    test::ProgramFolderFixture::TearDown();
  }
  QString Store() const { return PathOf(kDatabaseFile); }
  QString DefaultFolder() const { return Folder() + "backup"; }

  // Opens the backup dialog as the backup page does and drives it; returns
  // the dialog's result.
  int RunDialog(std::function<void(TFormxtbf*)> drive) {
    TFormxtbf dialog;
    Formxtbf = &dialog;
    OnModal([&](QDialog* d) {
      ASSERT_EQ(d, &dialog);
      drive(&dialog);
      if (dialog.isVisible())
        QTest::mouseClick(Control<QPushButton>(&dialog, "BitBtn3"), Qt::LeftButton);
    });
    int result = dialog.exec();
    Formxtbf = nullptr;
    cycled = dialog.ConnectionCycled();
    return result;
  }
  void ClickBackup(TFormxtbf* d) {
    QTest::mouseClick(Control<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
  }
  void ChooseOwnFolder(TFormxtbf* d, const QString& folder) {
    QTest::mouseClick(Control<QRadioButton>(d, "RadioButton2"), Qt::LeftButton);
    // As the chooser leaves it.
    Control<QLineEdit>(d, "Edit1")->setText(folder);
  }
  // The store answers again through the data module's connection.
  void ExpectConnectionWorks() {
    EXPECT_TRUE(DemoDM->Connected());
    TQuery* q = DemoDM->qcx;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add("select count(*) as expr1001 from zgxxb ");
    q->Open();
    EXPECT_EQ(q->FieldByName("expr1001").AsInteger(), 1);
    q->Close();
  }
  // Names in a folder other than the database copy (temporary leftovers).
  QStringList Others(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(kDatabaseFile);
    return names;
  }

  bool cycled = false;
};

TEST_F(Backup, DefaultFolderIsMadeAndHoldsACopyOfTheStore) {
  Exec("insert into wy_jkdwb(jkdwmc) values('甲单位')");
  QString caption, text;
  bool boxOn = true, chooserOn = true, defaultChosen = false;
  int result = RunDialog([&](TFormxtbf* d) {
    caption = d->windowTitle();
    text = Control<QLineEdit>(d, "Edit1")->text();
    boxOn = Control<QLineEdit>(d, "Edit1")->isEnabled();
    chooserOn = Control<QPushButton>(d, "BitBtn4")->isEnabled();
    defaultChosen = Control<QRadioButton>(d, "RadioButton1")->isChecked();
    ClickBackup(d);
  });
  EXPECT_EQ(caption, "数据备份与恢复");
  EXPECT_EQ(text, DefaultFolder());
  EXPECT_FALSE(boxOn);
  EXPECT_FALSE(chooserOn);
  EXPECT_TRUE(defaultChosen);
  EXPECT_EQ(result, QDialog::Accepted);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "notice");
  EXPECT_EQ(prompts.boxes[0].caption, "提示");
  EXPECT_EQ(prompts.boxes[0].text, "数据备份完毕");
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Information);
  QString copy = DefaultFolder() + "/" + kDatabaseFile;
  ASSERT_TRUE(QFile::exists(copy));
  EXPECT_EQ(test::FileBytes(copy), test::FileBytes(Store()));
  EXPECT_TRUE(Others(DefaultFolder()).isEmpty());
  EXPECT_TRUE(cycled);
  ExpectConnectionWorks();
}

TEST_F(Backup, SecondBackupReplacesTheFirst) {
  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  QString copy = DefaultFolder() + "/" + kDatabaseFile;
  QByteArray first = test::FileBytes(copy);
  for (int i = 0; i < 200; ++i) Exec("insert into wy_jkdwb(jkdwmc) values('乙单位')");
  ASSERT_NE(test::FileBytes(Store()), first);
  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  EXPECT_EQ(test::FileBytes(copy), test::FileBytes(Store()));
  EXPECT_TRUE(Others(DefaultFolder()).isEmpty());
  EXPECT_EQ(prompts.Texts(), (QStringList{"数据备份完毕", "数据备份完毕"}));
}

TEST_F(Backup, SwitchingFoldersAndTypingIntoTheFolderBox) {
  QString afterSwitch, afterTyping, afterBack;
  bool boxOn = false, chooserOn = false, boxFocused = false, lockedAgain = false;
  RunDialog([&](TFormxtbf* d) {
    QTest::mouseClick(Control<QRadioButton>(d, "RadioButton2"), Qt::LeftButton);
    afterSwitch = Control<QLineEdit>(d, "Edit1")->text();
    boxOn = Control<QLineEdit>(d, "Edit1")->isEnabled();
    chooserOn = Control<QPushButton>(d, "BitBtn4")->isEnabled();
    boxFocused = QApplication::focusWidget() == Control<QLineEdit>(d, "Edit1");
    Control<QLineEdit>(d, "Edit1")->end(false);
    // Only digits and letters go in; Backspace deletes.
    QTest::keyClicks(Control<QLineEdit>(d, "Edit1"), "x1:\\./ -Y");
    Type(Control<QLineEdit>(d, "Edit1"), "备份");
    QTest::keyClick(Control<QLineEdit>(d, "Edit1"), Qt::Key_Backspace);
    afterTyping = Control<QLineEdit>(d, "Edit1")->text();
    QTest::mouseClick(Control<QRadioButton>(d, "RadioButton1"), Qt::LeftButton);
    afterBack = Control<QLineEdit>(d, "Edit1")->text();
    lockedAgain = !Control<QLineEdit>(d, "Edit1")->isEnabled() &&
                  !Control<QPushButton>(d, "BitBtn4")->isEnabled();
  });
  EXPECT_EQ(afterSwitch, DefaultFolder());
  EXPECT_TRUE(boxOn);
  EXPECT_TRUE(chooserOn);
  EXPECT_TRUE(boxFocused);
  EXPECT_EQ(afterTyping, DefaultFolder() + "x1");
  EXPECT_EQ(afterBack, DefaultFolder());
  EXPECT_TRUE(lockedAgain);
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(Backup, TypedNameIsAFolderBelowTheProgramFolder) {
  RunDialog([&](TFormxtbf* d) {
    QTest::mouseClick(Control<QRadioButton>(d, "RadioButton2"), Qt::LeftButton);
    Control<QLineEdit>(d, "Edit1")->selectAll();
    QTest::keyClicks(Control<QLineEdit>(d, "Edit1"), "Copies2");
    ClickBackup(d);
  });
  EXPECT_EQ(prompts.LastText(), "数据备份完毕");
  EXPECT_EQ(test::FileBytes(PathOf("Copies2/" + kDatabaseFile)), test::FileBytes(Store()));
}

TEST_F(Backup, RefusalsLeaveTheConnectionAndTheStoreAlone) {
  QByteArray before = test::FileBytes(Store());
  QString outside =
      QDir::tempPath() + "/no-such-parent-" + QString::number(QCoreApplication::applicationPid());
  struct Case {
    QString folder, message;
  } cases[] = {
      {Folder(), "备份路径不对，不能备份！"},
      {Folder() + "sub/..", "备份路径不对，不能备份！"},
      {PathOf("self"), "备份路径不对，不能备份！"},  // a link to the program folder
      {PathOf("missing/deeper"), "路径不存在，不能备份！"},
      {outside + "/child", "路径不存在，不能备份！"},
      {"", "路径不存在，不能备份！"},
  };
  QDir(Folder()).mkdir("sub");
  ASSERT_TRUE(QFile::link(Folder(), PathOf("self")));
  for (const Case& c : cases) {
    prompts.Clear();
    // An open list shows whether the connection was closed meanwhile.
    DemoDM->qc->Close();
    DemoDM->qc->SQL.Clear();
    DemoDM->qc->SQL.Add("select * from zgxxb order by iid ");
    DemoDM->qc->Open();
    bool stillOpen = false;
    int result = RunDialog([&](TFormxtbf* d) {
      ChooseOwnFolder(d, c.folder);
      ClickBackup(d);
      stillOpen = d->isVisible();
    });
    EXPECT_TRUE(stillOpen) << c.folder.toStdString();
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].caption, "提示");
    EXPECT_EQ(prompts.boxes[0].text, c.message) << c.folder.toStdString();
    EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::None);
    EXPECT_FALSE(cycled);
    EXPECT_TRUE(DemoDM->qc->Active());
  }
  EXPECT_FALSE(QFileInfo::exists(PathOf("missing")));
  EXPECT_FALSE(QFileInfo::exists(outside));
  EXPECT_EQ(test::FileBytes(Store()), before);
}

// Every PDF run empties Exportone below the program folder, its sub-folders
// too: a backup there would be deleted without a word.  The backup refuses
// such a folder, also one reached through a link, and writes nothing, not
// even the folder itself.
TEST_F(Backup, NeverGoesWhereThePdfRunDeletesFiles) {
  const QString refused =
      "备份路径不对，不能备份！\n每次生成PDF文件时，程序都会清空Exportone文件夹和它的子文件夹。";
  const QString one = PathOf("Exportone");
  auto typeFolder = [](TFormxtbf* d, const QString& name) {
    QTest::mouseClick(Control<QRadioButton>(d, "RadioButton2"), Qt::LeftButton);
    Control<QLineEdit>(d, "Edit1")->selectAll();
    QTest::keyClicks(Control<QLineEdit>(d, "Edit1"), name);
  };
  // The folder chosen by choose is refused and the dialog stays open.
  auto expectRefused = [&](const std::function<void(TFormxtbf*)>& choose) {
    prompts.Clear();
    bool stillOpen = false;
    RunDialog([&](TFormxtbf* d) {
      choose(d);
      ClickBackup(d);
      stillOpen = d->isVisible();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].caption, "提示");
    EXPECT_EQ(prompts.boxes[0].text.toStdString(), refused.toStdString());
    EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::None);
    EXPECT_FALSE(cycled);
  };
  // Typed while Exportone is not there yet: the next run makes and empties it.
  expectRefused([&](TFormxtbf* d) { typeFolder(d, "Exportone"); });
  EXPECT_FALSE(QFileInfo::exists(one));

  ASSERT_TRUE(QDir().mkpath(one + "/sub/deeper"));
  ASSERT_TRUE(QFile::link(one + "/sub", PathOf("shortcut")));
  const QString outside =
      QDir::tempPath() + "/exportone-link-" + QString::number(QCoreApplication::applicationPid());
  ASSERT_TRUE(QFile::link(one + "/sub/deeper", outside));
  for (const QString& folder :
       {one, one + "/sub/deeper", PathOf("shortcut"), PathOf("shortcut/deeper"), outside}) {
    SCOPED_TRACE(folder.toStdString());
    expectRefused([&](TFormxtbf* d) { ChooseOwnFolder(d, folder); });
  }
  QFile::remove(outside);
  QStringList written;
  QDirIterator it(one, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) written << it.next();
  written.sort();
  EXPECT_EQ(written.join(',').toStdString(),
            QStringList({one + "/sub", one + "/sub/deeper"}).join(',').toStdString());

  // A folder whose name only begins the same takes the backup.
  prompts.Clear();
  RunDialog([&](TFormxtbf* d) {
    typeFolder(d, "Exportone2");
    ClickBackup(d);
  });
  EXPECT_EQ(prompts.Texts(), QStringList{"数据备份完毕"});
  EXPECT_TRUE(test::FileBytes(PathOf("Exportone2/") + kDatabaseFile) == test::FileBytes(Store()));
}

TEST_F(Backup, FailedCopyIsReportedAndTheDialogStaysOpen) {
  // A folder stands where the copy should go.
  QString target = PathOf("blocked/" + kDatabaseFile);
  ASSERT_TRUE(QDir().mkpath(target + "/inside"));
  bool stillOpen = false;
  RunDialog([&](TFormxtbf* d) {
    ChooseOwnFolder(d, PathOf("blocked"));
    ClickBackup(d);
    stillOpen = d->isVisible();
  });
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].caption, "提示");
  // The notice names the system's reason after the message.
  EXPECT_TRUE(
      prompts.boxes[0].text.startsWith("数据备份出错，请确定退出了所有应用程序！\nIs a directory"))
      << prompts.boxes[0].text.toStdString();
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Information);
  EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
  EXPECT_TRUE(Others(PathOf("blocked")).isEmpty());
  EXPECT_TRUE(cycled);
  ExpectConnectionWorks();
}

TEST_F(Backup, CopyBrokenOffHalfWayKeepsTheEarlierCopyWhole) {
  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  QString copy = DefaultFolder() + "/" + kDatabaseFile;
  QByteArray earlier = test::FileBytes(copy);
  ASSERT_FALSE(earlier.isEmpty());
  for (int i = 0; i < 300; ++i) Exec("insert into wy_jkdwb(jkdwmc) values('丙单位')");
  ASSERT_GT(QFileInfo(Store()).size(), 16384);

  // Files of this process may not grow past 8 KiB while the copy runs: the
  // write fails part-way, as on a full disc.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 8192;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  prompts.Clear();
  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(prompts.Texts().join('|').toStdString(),
            "数据备份出错，请确定退出了所有应用程序！\nFile too large");
  EXPECT_EQ(test::FileBytes(copy), earlier);
  EXPECT_TRUE(Others(DefaultFolder()).isEmpty()) << Others(DefaultFolder()).join(",").toStdString();
  ExpectConnectionWorks();
}

// A copy whose last piece fails only when the file's buffer is flushed does
// not replace the earlier copy, and the notice names what went wrong.
TEST_F(Backup, IncompleteCopyNeverReplacesTheEarlierOne) {
  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  const QString copy = DefaultFolder() + "/" + kDatabaseFile;
  const QByteArray earlier = test::FileBytes(copy);
  ASSERT_FALSE(earlier.isEmpty());
  const QString failed = "数据备份出错，请确定退出了所有应用程序！";

  // The store grows just past 1 MiB, so that its last piece is small enough
  // to wait in the buffer; the disk is full just past 1 MiB.
  const qint64 mib = 1 << 20;
  Exec("create table pad(b blob)");
  Exec("insert into pad(b) values(zeroblob(1000000))");
  while (QFileInfo(Store()).size() <= mib) Exec("insert into pad(b) values(zeroblob(2000))");
  ASSERT_LT(QFileInfo(Store()).size(), mib + 16384);
  prompts.Clear();
  {
    test::ScopedFileSizeLimit limit(mib + 100);
    ASSERT_TRUE(limit.Ok());
    RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  }
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].text.toStdString(), (failed + "\nFile too large").toStdString());
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Information);
  EXPECT_TRUE(test::FileBytes(copy) == earlier);
  EXPECT_TRUE(Others(DefaultFolder()).isEmpty()) << Others(DefaultFolder()).join(",").toStdString();
  ExpectConnectionWorks();
}

// The program shows Qt's own texts in Chinese, where Qt's "Unknown error" for
// a write cut short reads "未知错误": the notice still names the system's
// reason, for a copy cut off part way and for one whose last piece fails when
// the buffer is flushed.
TEST_F(Backup, AFullDiskIsNamedInTheSystemsWordsUnderChineseTexts) {
  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  const QString copy = DefaultFolder() + "/" + kDatabaseFile;
  const QByteArray earlier = test::FileBytes(copy);
  ASSERT_FALSE(earlier.isEmpty());
  const qint64 mib = 1 << 20;
  Exec("create table pad(b blob)");
  Exec("insert into pad(b) values(zeroblob(1000000))");
  while (QFileInfo(Store()).size() <= mib) Exec("insert into pad(b) values(zeroblob(2000))");
  test::ScopedChineseTexts texts;
  ASSERT_TRUE(texts.Ok());
  for (const rlim_t bytes : {rlim_t(8192), rlim_t(mib + 100)}) {
    SCOPED_TRACE(bytes);
    prompts.Clear();
    {
      test::ScopedFileSizeLimit limit(bytes);
      ASSERT_TRUE(limit.Ok());
      RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
    }
    EXPECT_EQ(prompts.Texts().join('|').toStdString(),
              "数据备份出错，请确定退出了所有应用程序！\nFile too large");
    EXPECT_TRUE(test::FileBytes(copy) == earlier);
  }
  ExpectConnectionWorks();
}

// A store with a damaged page is copied all the same, into an empty folder
// too: the office keeps a copy before it tries a repair.  The backup is the
// store file byte for byte.
TEST_F(Backup, DamagedStoreIsCopiedByteForByte) {
  for (int i = 0; i < 40; ++i)
    Exec("insert into wy_jkdwb(jkdwmc, pyzjh) values(?, 'SHZJ')", {QString("损坏单位%1").arg(i)});
  Exec("create table pad(b blob)");
  Exec("insert into pad(b) values(zeroblob(200000))");
  DemoDM->CloseConnection();
  ASSERT_GT(test::DamagePagesHolding(Store(), "SHZJ"), 0);
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
    db.setDatabaseName(Store());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("pragma quick_check") && q.next());
    EXPECT_NE(q.value(0).toString(), "ok");
  }
  QSqlDatabase::removeDatabase("check");
  ASSERT_TRUE(DemoDM->OpenConnection());

  const QString folder = PathOf("empty");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray store = test::FileBytes(Store());
  prompts.Clear();
  RunDialog([&](TFormxtbf* d) {
    ChooseOwnFolder(d, folder);
    ClickBackup(d);
  });
  EXPECT_EQ(prompts.Texts(), QStringList{"数据备份完毕"});
  EXPECT_TRUE(test::FileBytes(folder + "/" + kDatabaseFile) == store);
  EXPECT_TRUE(test::FileBytes(Store()) == store);
  EXPECT_TRUE(Others(folder).isEmpty()) << Others(folder).join(",").toStdString();
}

// Another program runs in the folder chosen for the backup: its store is open
// there.  The backup leaves that folder alone and says why; so it does when
// the copy would land on this program's own store under another name.
TEST_F(Backup, NeverLandsOnAStoreAProgramHolds) {
  test::OtherProgram running(PathOf("other"));
  const QString other = running.Folder();
  QProcess& program = running.Process();
  // Running: it holds its store.
  ASSERT_TRUE(running.HoldsItsStore());
  QTest::qWait(500);
  auto snapshot = [](const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
      files[name] = test::FileBytes(folder + name);
    return files;
  };
  const QMap<QString, QByteArray> before = snapshot(other);
  ASSERT_TRUE(before.contains(kDatabaseFile));
  const QByteArray own = test::FileBytes(Store());
  // This program's store under another name.
  ASSERT_TRUE(QDir().mkpath(PathOf("linked")));
  ASSERT_EQ(::link(QFile::encodeName(Store()).constData(),
                   QFile::encodeName(PathOf("linked/") + kDatabaseFile).constData()),
            0);
  ASSERT_TRUE(QDir().mkpath(PathOf("viasymlink")));
  ASSERT_TRUE(QFile::link(Store(), PathOf("viasymlink/") + kDatabaseFile));

  struct Case {
    QString folder, message;
    BoxIcon icon;
  } cases[] = {
      {other,
       "数据备份出错，请确定退出了所有应用程序！\n"
       "备份路径中的数据库正由另一个正在运行的程序使用。",
       BoxIcon::Information},
      {PathOf("linked"), "备份路径不对，不能备份！", BoxIcon::None},
      {PathOf("viasymlink"), "备份路径不对，不能备份！", BoxIcon::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.toStdString());
    prompts.Clear();
    bool stillOpen = false;
    RunDialog([&](TFormxtbf* d) {
      ChooseOwnFolder(d, c.folder);
      ClickBackup(d);
      stillOpen = d->isVisible();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].caption, "提示");
    EXPECT_EQ(prompts.boxes[0].text.toStdString(), c.message.toStdString());
    EXPECT_EQ(prompts.boxes[0].icon, c.icon);
    EXPECT_FALSE(cycled);
  }
  EXPECT_TRUE(snapshot(other) == before);
  EXPECT_TRUE(test::FileBytes(Store()) == own);
  EXPECT_TRUE(test::FileBytes(PathOf("linked/") + kDatabaseFile) == own);
  EXPECT_TRUE(QFileInfo(PathOf("viasymlink/") + kDatabaseFile).isSymLink());
  EXPECT_TRUE(Others(PathOf("linked")).isEmpty());
  EXPECT_EQ(program.state(), QProcess::Running);
  ExpectConnectionWorks();

  // Once the other program has ended, its folder takes a backup.
  program.kill();
  ASSERT_TRUE(program.waitForFinished(10000));
  prompts.Clear();
  RunDialog([&](TFormxtbf* d) {
    ChooseOwnFolder(d, other);
    ClickBackup(d);
  });
  EXPECT_EQ(prompts.Texts(), QStringList{"数据备份完毕"});
  EXPECT_TRUE(test::FileBytes(other + kDatabaseFile) == own);
}

// Another program switched the store to write-ahead logging and keeps it
// open: the receipts saved since are in the "-wal" file beside the store,
// not yet in the store file.  The backup holds them all, or it says why not.
TEST_F(Backup, CopyOfAStoreInWriteAheadModeHoldsEveryReceipt) {
  const QString other = QStringLiteral("another program");
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", other);
    db.setDatabaseName(Store());
    ASSERT_TRUE(db.open());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("pragma journal_mode=wal"));
    ASSERT_TRUE(q.exec("select count(*) from wy_djb"));
  }
  for (int i = 1; i <= 20; ++i)
    Exec("insert into wy_djb(xh, jkdw, hjje) values(?, '单位', 1.5)", {i});
  ASSERT_GT(QFileInfo(Store() + "-wal").size(), 0);
  const QString copy = DefaultFolder() + "/" + kDatabaseFile;
  auto receiptsIn = [](const QString& file) {
    int n = -1;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "copy");
      db.setDatabaseName(file);
      db.setConnectOptions("QSQLITE_OPEN_READONLY");
      if (db.open()) {
        QSqlQuery q(db);
        if (q.exec("select count(*) from wy_djb") && q.next()) n = q.value(0).toInt();
      }
    }
    QSqlDatabase::removeDatabase("copy");
    return n;
  };

  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].text, "数据备份完毕");
  EXPECT_EQ(receiptsIn(copy), 20);
  ExpectConnectionWorks();

  // The other program reads in a transaction begun before more receipts were
  // saved: they cannot go into the store file yet, and the backup says so.
  {
    QSqlQuery q(QSqlDatabase::database(other, false));
    ASSERT_TRUE(q.exec("begin"));
    ASSERT_TRUE(q.exec("select count(*) from wy_djb"));
  }
  for (int i = 21; i <= 30; ++i)
    Exec("insert into wy_djb(xh, jkdw, hjje) values(?, '单位', 1.5)", {i});
  prompts.Clear();
  RunDialog([&](TFormxtbf* d) { ClickBackup(d); });
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].text, "数据备份出错，请确定退出了所有应用程序！\ndatabase is locked");
  EXPECT_EQ(receiptsIn(copy), 20);  // the earlier copy stays
  ExpectConnectionWorks();
  {
    QSqlDatabase db = QSqlDatabase::database(other, false);
    QSqlQuery(db).exec("rollback");
    db.close();
  }
  QSqlDatabase::removeDatabase(other);
}

// What a fresh connection finds in a database file: the integrity check's
// answer and the payers of its receipts in the order they were saved.
struct Opened {
  QString integrity;
  QStringList payers;
};

Opened OpenFresh(const QString& file) {
  Opened o;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fresh");
    db.setDatabaseName(file);
    if (!db.open()) {
      o.integrity = db.lastError().text();
    } else {
      QSqlQuery q(db);
      if (!q.exec("pragma integrity_check")) o.integrity = q.lastError().text();
      while (q.next()) o.integrity += q.value(0).toString();
      if (q.exec("select jkdw from wy_djb order by iid"))
        while (q.next()) o.payers << q.value(0).toString();
    }
  }
  QSqlDatabase::removeDatabase("fresh");
  return o;
}

// A store of another program in folder, left as that program left it when it
// died in the middle of its work: the store file and the files SQLite keeps
// beside it, as they were on the disk at that moment.  With wal the program
// had its receipts in the log, not yet in the store file; without, it was
// changing every receipt when it died and the journal holds them as they were.
// Returns the leftovers beside the store file by their suffix.
QMap<QString, QByteArray> LeaveStoreOfADeadProgram(const QString& folder, bool wal) {
  const QString store = folder + kDatabaseFile;
  test::MakeStore(store);
  QMap<QString, QByteArray> files;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "died");
    db.setDatabaseName(store);
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    if (wal) {
      EXPECT_TRUE(q.exec("pragma journal_mode=wal"));
      EXPECT_TRUE(q.exec("pragma wal_autocheckpoint=0"));
    }
    EXPECT_TRUE(q.exec("begin"));
    q.prepare("insert into wy_djb(xh, jkdw, hjje, bz) values(?, ?, 9, ?)");
    for (int i = 1; i <= 300; ++i) {
      q.addBindValue(i);
      q.addBindValue(QString("别家单位%1").arg(i));
      q.addBindValue(QString(200, 'x'));
      EXPECT_TRUE(q.exec());
    }
    EXPECT_TRUE(q.exec("commit"));
    if (!wal) {
      // A small page cache: the changed pages go out to the store file
      // before the end, behind the synced journal.
      EXPECT_TRUE(q.exec("pragma cache_size=10"));
      EXPECT_TRUE(q.exec("begin"));
      EXPECT_TRUE(q.exec("update wy_djb set jkdw = '改过', bz = ''"));
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
      if (QFileInfo::exists(store + suffix)) files[suffix] = test::FileBytes(store + suffix);
    if (!wal) q.exec("rollback");
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("died");
  for (auto it = files.cbegin(); it != files.cend(); ++it) {
    QFile f(store + it.key());
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                f.write(it.value()) == it.value().size());
  }
  files.remove("");
  return files;
}

// The folder chosen for the backup holds the store of a program that died
// there, with its hot journal or its log beside it.  The copy put in place
// opens as this program's store: SQLite finds none of the leftovers.
TEST_F(Backup, LeftoversOfADeadProgramNeverSpoilTheCopy) {
  QStringList ours;
  for (int i = 1; i <= 30; ++i) {
    ours << QString("本单位%1").arg(i);
    Exec("insert into wy_djb(xh, jkdw, hjje) values(?, ?, 1.5)", {i, ours.last()});
  }
  struct Case {
    const char* name;
    bool wal;
    QStringList leftovers;
  } cases[] = {
      {"hot journal", false, {"-journal"}},
      {"log with frames not in the store file", true, {"-shm", "-wal"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = PathOf(QString("died%1/").arg(c.wal));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QMap<QString, QByteArray> left = LeaveStoreOfADeadProgram(folder, c.wal);
    ASSERT_EQ(left.keys(), c.leftovers);
    // The leftovers do harm: beside a plain copy of this store, they spoil it.
    const QString scratch = PathOf(QString("scratch%1/").arg(c.wal));
    ASSERT_TRUE(QDir().mkpath(scratch));
    ASSERT_TRUE(QFile::copy(Store(), scratch + kDatabaseFile));
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
      QFile f(scratch + kDatabaseFile + it.key());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(it.value()) == it.value().size());
    }
    const Opened spoiled = OpenFresh(scratch + kDatabaseFile);
    ASSERT_TRUE(spoiled.integrity != "ok" || spoiled.payers != ours);

    prompts.Clear();
    RunDialog([&](TFormxtbf* d) {
      ChooseOwnFolder(d, folder);
      ClickBackup(d);
    });
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text.toStdString(), "数据备份完毕");
    EXPECT_TRUE(test::FileBytes(folder + kDatabaseFile) == test::FileBytes(Store()));
    EXPECT_TRUE(Others(folder).isEmpty()) << Others(folder).join(",").toStdString();
    const Opened copy = OpenFresh(folder + kDatabaseFile);
    EXPECT_EQ(copy.integrity.toStdString(), "ok");
    EXPECT_TRUE(copy.payers == ours)
        << copy.payers.size() << " receipts, the first of " << copy.payers.value(0).toStdString();
    ExpectConnectionWorks();
  }
}

// A leftover that cannot be removed keeps the copy out: the earlier store
// there stays, and the notice says why.
TEST_F(Backup, LeftoverThatCannotBeRemovedKeepsTheCopyOut) {
  const QString folder = PathOf("died/");
  ASSERT_TRUE(QDir().mkpath(folder + kDatabaseFile + "-journal/inside"));
  test::MakeStore(folder + kDatabaseFile);
  const QByteArray earlier = test::FileBytes(folder + kDatabaseFile);
  bool stillOpen = false;
  RunDialog([&](TFormxtbf* d) {
    ChooseOwnFolder(d, folder);
    ClickBackup(d);
    stillOpen = d->isVisible();
  });
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].caption, "提示");
  EXPECT_EQ(prompts.boxes[0].text.toStdString(),
            "数据备份出错，请确定退出了所有应用程序！\nIs a directory");
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Information);
  EXPECT_TRUE(test::FileBytes(folder + kDatabaseFile) == earlier);
  EXPECT_TRUE(Others(folder).isEmpty()) << Others(folder).join(",").toStdString();
  EXPECT_TRUE(QFileInfo(folder + kDatabaseFile + "-journal/inside").isDir());
  ExpectConnectionWorks();
}

// ---------------------------------------------------------------- chooser

TEST(Drives, HomeFolderFirstThenTheRootThenOwnVolumes) {
  QList<TDrive> drives = ListDrives();
  ASSERT_GE(drives.size(), 2);
  EXPECT_EQ(drives[0].root, QDir::cleanPath(QDir::homePath()));
  EXPECT_FALSE(drives[0].volume);
  EXPECT_EQ(drives[1].root, "/");
  EXPECT_FALSE(drives[1].volume);
  QStringList roots;
  for (const TDrive& d : drives) {
    EXPECT_TRUE(QFileInfo(d.root).isDir()) << d.root.toStdString();
    EXPECT_FALSE(roots.contains(d.root)) << d.root.toStdString();
    roots << d.root;
  }
  for (const TDrive& d : drives.mid(2)) EXPECT_TRUE(d.volume);
}

class Chooser : public Backup {
 protected:
  void SetUp() override {
    Backup::SetUp();
    home = PathOf("home");
    stick = PathOf("stick");
    QDir().mkpath(home);
    QDir().mkpath(stick + "/old");
    DriveLister = [this] {
      return QList<TDrive>{
          {"home", home, true, false, false},
          {"/", Folder().chopped(1), true, false, false},
          {"disc", stick, true, true, true},                 // mounted read-only
          {"empty", PathOf("nothing"), false, false, true},  // no medium
          {"locked", "/proc", true, false, true},            // cannot be written
          {"stick", stick, true, false, true},
      };
    };
  }

  // Opens the chooser from the backup dialog with "..." and drives it.
  QString Choose(std::function<void(Tqdljfm*)> drive) {
    QString chosen;
    RunDialog([&](TFormxtbf* d) {
      QTest::mouseClick(Control<QRadioButton>(d, "RadioButton2"), Qt::LeftButton);
      OnModal([&](QDialog* c) {
        auto* chooser = qobject_cast<Tqdljfm*>(c);
        ASSERT_TRUE(chooser);
        EXPECT_EQ(qdljfm, chooser);
        drive(chooser);
      });
      QTest::mouseClick(Control<QPushButton>(d, "BitBtn4"), Qt::LeftButton);
      chosen = Control<QLineEdit>(d, "Edit1")->text();
      // A drive refused in the chooser ends the run there.
      bool refused = std::any_of(prompts.boxes.begin(), prompts.boxes.end(),
                                 [](const test::Box& b) { return b.kind == "notice"; });
      if (!refused) ClickBackup(d);
    });
    EXPECT_EQ(qdljfm, nullptr);
    return chosen;
  }

  // Clicks a folder in the folder list as the operator does.
  void ClickFolder(Tqdljfm* c, const QString& path) {
    QTreeView* tree = Control<QTreeView>(c, "DirectoryListBox1");
    QModelIndex at = c->FolderModel()->index(path);
    ASSERT_TRUE(at.isValid()) << path.toStdString();
    for (QModelIndex p = at.parent(); p.isValid(); p = p.parent()) tree->expand(p);
    tree->scrollTo(at);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(at).center());
  }
  QStringList ListedFiles(Tqdljfm* c) {
    QListView* list = Control<QListView>(c, "FileListBox1");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; }, 3000))
        << "the file list stayed empty";
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(list->rootIndex()); ++r)
      out << list->model()->index(r, 0, list->rootIndex()).data().toString();
    return out;
  }

  QString home, stick;
};

TEST_F(Chooser, ChosenFolderTakesTheBackup) {
  QDir(Folder()).mkdir("copies");
  QString caption, startFolder, hint;
  QStringList files;
  QString chosen = Choose([&](Tqdljfm* c) {
    caption = c->windowTitle();
    hint = Control<QLabel>(c, "Label1")->text();
    startFolder = c->CurrentFolder();
    files = ListedFiles(c);
    ClickFolder(c, PathOf("copies"));
    QTest::mouseClick(Control<QPushButton>(c, "BitBtn2"), Qt::LeftButton);
  });
  EXPECT_EQ(caption, "确定路径");
  EXPECT_EQ(hint, "提示：双击左边的目录选择备份的目录！");
  // The default folder does not exist yet: the chooser starts in the program folder.
  EXPECT_EQ(startFolder, Folder().chopped(1));
  EXPECT_EQ(files, QStringList{kDatabaseFile});
  EXPECT_EQ(chosen, PathOf("copies"));
  EXPECT_EQ(prompts.Texts(), QStringList{"数据备份完毕"});
  EXPECT_EQ(test::FileBytes(PathOf("copies/" + kDatabaseFile)), test::FileBytes(Store()));
}

TEST_F(Chooser, DriveRootIsWrittenWithoutAClosingSlash) {
  QString chosen = Choose([&](Tqdljfm* c) {
    Control<QComboBox>(c, "DriveComboBox1")->setCurrentIndex(5);  // the stick
    QTest::mouseClick(Control<QPushButton>(c, "BitBtn2"), Qt::LeftButton);
  });
  EXPECT_EQ(chosen, stick);
  EXPECT_EQ(test::FileBytes(stick + "/" + kDatabaseFile), test::FileBytes(Store()));
  // The write test leaves nothing behind on the stick.
  EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"old", kDatabaseFile}));
}

TEST_F(Chooser, DrivesThatCannotTakeABackupFallBackToHome) {
  struct Case {
    int drive;
    const char* message;
  } cases[] = {
      {2, "光盘是只读的存储器，不能保存!"},
      {3, "驱动器内没有磁盘!"},
      {4, "软盘不可写，请检查软盘是否写保护!"},
  };
  for (const Case& c : cases) {
    prompts.Clear();
    int index = -1;
    QString folder;
    QString chosen = Choose([&](Tqdljfm* chooser) {
      Control<QComboBox>(chooser, "DriveComboBox1")->setCurrentIndex(c.drive);
      index = Control<QComboBox>(chooser, "DriveComboBox1")->currentIndex();
      folder = chooser->CurrentFolder();
      // Closed by its title bar: the folder text stays.
      chooser->close();
    });
    ASSERT_EQ(prompts.boxes.size(), 1u) << c.message;
    EXPECT_EQ(prompts.boxes[0].caption, "Morvane提示");
    EXPECT_EQ(prompts.boxes[0].text, c.message);
    EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(folder, home);
    EXPECT_EQ(chosen, DefaultFolder());
  }
}

TEST_F(Chooser, NewFolderBelowTheListedFolder) {
  QString chosen = Choose([&](Tqdljfm* c) {
    ClickFolder(c, stick);
    // Cancel, an empty name and names that leave the folder create nothing.
    prompts.answers = {QVariant(), QString(""), QString("../escape"), QString(".."),
                       QString("new1")};
    for (int i = 0; i < 5; ++i)
      QTest::mouseClick(Control<QPushButton>(c, "BitBtn1"), Qt::LeftButton);
    ClickFolder(c, stick + "/new1");
    QTest::mouseClick(Control<QPushButton>(c, "BitBtn2"), Qt::LeftButton);
  });
  ASSERT_GE(prompts.boxes.size(), 5u);
  EXPECT_EQ(prompts.boxes[0].kind, "input");
  EXPECT_EQ(prompts.boxes[0].caption, "新建文件夹");
  EXPECT_EQ(prompts.boxes[0].text, "新文件夹名称：");
  EXPECT_EQ(QDir(stick).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"new1", "old"}));
  EXPECT_FALSE(QFileInfo::exists(PathOf("escape")));
  EXPECT_EQ(chosen, stick + "/new1");
  EXPECT_EQ(test::FileBytes(stick + "/new1/" + kDatabaseFile), test::FileBytes(Store()));
}

}  // namespace

// One program at a time per program folder and per store, tried with the real
// program: a second one on the same folder or the same store file does not
// start and says why, a lock left by a program that was killed (or an empty
// one) is taken over, and a file-size limit at start is reported instead of
// ending the program.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <list>

#include "frame/datamod.h"
#include "platform/folderlock.h"
#include "platform/programdir.h"
#include "support/files.h"
#include "support/fixture.h"

using namespace tessaly;

namespace {

const QString kRunning = QStringLiteral("程序已经在运行");

class SingleProgram : public test::ProgramFolderFixture {
 protected:
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    // The program's folder is the folder of its file: a copy of it here.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSALY_PROGRAM), PathOf("tessaly")));
    store = test::FileBytes(PathOf(kDatabaseFile));
  }
  void TearDown() override {
    for (auto& p : running) {
      p.process->kill();
      p.process->waitForFinished(5000);
    }
    running.clear();
    ProgramFolderFixture::TearDown();
  }

  struct Run {
    std::unique_ptr<QProcess> process;
    QByteArray errors;  // what it wrote to its standard error output
  };

  // Starts the program of the folder (or the program file given); setup runs
  // in the new process before the program does.
  Run& Start(std::function<void()> setup = {}, const QString& program = {}) {
    running.push_back({std::make_unique<QProcess>(), {}});
    Run& run = running.back();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    run.process->setProcessEnvironment(env);
    if (setup) run.process->setChildProcessModifier(setup);
    QObject::connect(run.process.get(), &QProcess::readyReadStandardError,
                     [&run] { run.errors += run.process->readAllStandardError(); });
    run.process->start(program.isEmpty() ? PathOf("tessaly") : program, {});
    EXPECT_TRUE(run.process->waitForStarted(10000));
    return run;
  }

  // Whether the program comes to hold the folder's lock within 20 s.
  bool ComesToHoldTheLock(const Run& run) {
    return QTest::qWaitFor([&] { return LockHolder() == run.process->processId(); }, 20000);
  }

  // The process the lock file names; 0 without a lock file.
  qint64 LockHolder() {
    QFile f(PathOf(kLockFileName));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readLine().trimmed().toLongLong();
  }

  // A program started in another folder on this folder's store: it says that
  // the store is in use and goes no further, while the first one runs on.
  void ExpectStaysOutOfTheSameStore(Run& second, const QString& folder, Run& first) {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return QString::fromUtf8(second.errors).contains(kRunning) ||
                 second.process->state() == QProcess::NotRunning;
        },
        20000));
    EXPECT_TRUE(QString::fromUtf8(second.errors).contains(QStringLiteral("同一个数据库")))
        << second.errors.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("tessaly.ini")));
    EXPECT_TRUE(test::FileBytes(PathOf(kDatabaseFile)) == store);
    EXPECT_EQ(first.process->state(), QProcess::Running);
  }

  std::list<Run> running;
  QByteArray store;
};

TEST_F(SingleProgram, SecondProgramOnTheFolderDoesNotStart) {
  Run& first = Start();
  ASSERT_TRUE(ComesToHoldTheLock(first)) << first.errors.toStdString();

  // A second program: it says so and goes no further.
  Run& second = Start();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QString::fromUtf8(second.errors).contains(kRunning); }, 20000))
      << second.errors.toStdString();
  EXPECT_EQ(LockHolder(), first.process->processId());
  EXPECT_FALSE(QFile::exists(PathOf("tessaly.ini")));
  EXPECT_TRUE(test::FileBytes(PathOf(kDatabaseFile)) == store);

  // The same refusal as the operator sees it, in a box.
  TFolderLock third(ProgramDir());
  EXPECT_FALSE(third.Take());
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "message");
  EXPECT_TRUE(prompts.boxes[0].text.startsWith(kRunning)) << prompts.boxes[0].text.toStdString();
  EXPECT_EQ(first.process->state(), QProcess::Running);
}

// The folder reached by another path, through a link to it or to the
// program file, is the same folder: the second program stays out.
TEST_F(SingleProgram, SecondProgramThroughALinkedPathDoesNotStart) {
  Run& first = Start();
  ASSERT_TRUE(ComesToHoldTheLock(first)) << first.errors.toStdString();
  QTemporaryDir elsewhere;
  ASSERT_TRUE(elsewhere.isValid());
  const QString linkedFolder = elsewhere.filePath("folder");
  const QString linkedProgram = elsewhere.filePath("quillet");
  ASSERT_TRUE(QFile::link(Folder(), linkedFolder));
  ASSERT_TRUE(QFile::link(PathOf("tessaly"), linkedProgram));
  for (const QString& program : {linkedFolder + "/tessaly", linkedProgram}) {
    Run& second = Start({}, program);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QString::fromUtf8(second.errors).contains(kRunning); }, 20000))
        << program.toStdString() << ": " << second.errors.toStdString();
    EXPECT_EQ(LockHolder(), first.process->processId());
  }
  EXPECT_TRUE(test::FileBytes(PathOf(kDatabaseFile)) == store);
  EXPECT_EQ(first.process->state(), QProcess::Running);
}

// Another program folder whose store is a link to this folder's store works
// on the same receipts: its program stays out while this one runs, and starts
// once this one has ended.
TEST_F(SingleProgram, SecondProgramOnTheSameStoreFromAnotherFolderDoesNotStart) {
  Run& first = Start();
  ASSERT_TRUE(ComesToHoldTheLock(first)) << first.errors.toStdString();
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  ASSERT_TRUE(QFile::copy(PathOf("tessaly"), other.filePath("tessaly")));
  ASSERT_TRUE(QFile::link(PathOf(kDatabaseFile), other.filePath(kDatabaseFile)));

  Run& second = Start({}, other.filePath("tessaly"));
  ExpectStaysOutOfTheSameStore(second, other.path(), first);

  // Its box is up until the operator closes it; then both have ended.
  for (Run* run : {&second, &first}) {
    run->process->kill();
    ASSERT_TRUE(run->process->waitForFinished(10000));
  }
  Run& later = Start({}, other.filePath("tessaly"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(other.filePath(kLockFileName)); }, 20000));
  QTest::qWait(500);
  EXPECT_FALSE(QString::fromUtf8(later.errors).contains(kRunning)) << later.errors.toStdString();
  EXPECT_EQ(later.process->state(), QProcess::Running);
}

// The same, with the store reached through a link to this program's folder.
TEST_F(SingleProgram, SecondProgramOnTheStoreThroughALinkedFolderDoesNotStart) {
  Run& first = Start();
  ASSERT_TRUE(ComesToHoldTheLock(first)) << first.errors.toStdString();
  QTemporaryDir other;
  ASSERT_TRUE(other.isValid());
  const QString linkedFolder = other.filePath("folder");
  ASSERT_TRUE(QFile::link(Folder(), linkedFolder));
  const QString program = other.filePath("second/tessaly");
  ASSERT_TRUE(QDir().mkpath(other.filePath("second")));
  ASSERT_TRUE(QFile::copy(PathOf("tessaly"), program));
  ASSERT_TRUE(
      QFile::link(linkedFolder + "/" + kDatabaseFile, other.filePath("second/") + kDatabaseFile));

  ExpectStaysOutOfTheSameStore(Start({}, program), other.filePath("second"), first);
}

// Another program folder whose store is a hard link of this folder's store:
// the same file under a path of its own.  Its program stays out while this
// one runs, so the two cannot hand out the same receipt numbers.
TEST_F(SingleProgram, SecondProgramOnAHardLinkOfTheStoreDoesNotStart) {
  Run& first = Start();
  ASSERT_TRUE(ComesToHoldTheLock(first)) << first.errors.toStdString();
  const QString other = PathOf("other/");
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(QFile::copy(PathOf("tessaly"), other + "tessaly"));
  ASSERT_EQ(::link(QFile::encodeName(PathOf(kDatabaseFile)).constData(),
                   QFile::encodeName(other + kDatabaseFile).constData()),
            0);

  ExpectStaysOutOfTheSameStore(Start({}, other + "tessaly"), other, first);
}

// A lock file that no running program holds never blocks a start, also an
// empty one, as a power cut between creating and writing it leaves behind.
TEST_F(SingleProgram, EmptyLockFilesLeftByAPowerCutDoNotBlockAStart) {
  for (const QString& name : {kLockFileName, kDatabaseFile + ".lock"}) {
    QFile f(PathOf(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  }
  Run& run = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LockHolder() == run.process->processId(); }, 20000))
      << run.errors.toStdString();
  QTest::qWait(500);
  EXPECT_FALSE(QString::fromUtf8(run.errors).contains(kRunning)) << run.errors.toStdString();
  EXPECT_EQ(run.process->state(), QProcess::Running);

  // While it runs, its store is held; once it has ended, neither lock blocks.
  TFolderLock storeLock = TFolderLock::ForStore(PathOf(kDatabaseFile));
  EXPECT_EQ(storeLock.TryTake(), TFolderLock::Result::Held);
  run.process->kill();
  ASSERT_TRUE(run.process->waitForFinished(10000));
  TFolderLock folderLock(ProgramDir());
  EXPECT_TRUE(folderLock.Take());
  EXPECT_TRUE(storeLock.Take());
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(SingleProgram, LockOfAKilledProgramIsTakenOver) {
  Run& crashed = Start();
  const qint64 pid = crashed.process->processId();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LockHolder() == pid; }, 20000));
  crashed.process->kill();
  ASSERT_TRUE(crashed.process->waitForFinished(10000));
  ASSERT_EQ(LockHolder(), pid);  // left behind

  Run& next = Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return LockHolder() == next.process->processId(); }, 20000))
      << next.errors.toStdString();
  EXPECT_FALSE(QString::fromUtf8(next.errors).contains(kRunning));
  EXPECT_EQ(next.process->state(), QProcess::Running);

  next.process->kill();
  ASSERT_TRUE(next.process->waitForFinished(10000));
  TFolderLock here(ProgramDir());
  EXPECT_TRUE(here.Take());
  EXPECT_TRUE(prompts.boxes.empty());
}

// With SIGXFSZ at its default a write past the file-size limit would kill
// the program; it reports the failed lock file instead.
TEST_F(SingleProgram, FileSizeLimitAtStartIsReportedNotFatal) {
  Run& run = Start([] {
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{1, 1};
    setrlimit(RLIMIT_FSIZE, &limit);
  });
  const bool said = QTest::qWaitFor(
      [&] {
        return run.process->state() == QProcess::NotRunning ||
               QString::fromUtf8(run.errors).contains(QStringLiteral("无法建立锁文件"));
      },
      20000);
  ASSERT_TRUE(said);
  EXPECT_FALSE(run.process->state() == QProcess::NotRunning &&
               run.process->exitStatus() == QProcess::CrashExit)
      << "ended by signal";
  EXPECT_TRUE(run.errors.contains("File too large")) << run.errors.toStdString();
  EXPECT_TRUE(test::FileBytes(PathOf(kDatabaseFile)) == store);
}

// The lock file or the settings file made a link (symbolic or hard) to the
// store or the template: the program does not start, says why, and the file
// the link leads to keeps every byte (the lock was truncated through the
// link, the settings written over the store at the end).
TEST_F(SingleProgram, LinksInTheProgramFolderNeverReachTheStore) {
  const QString tpl = PathOf("report/st.rmf");
  const QByteArray tplBytes = test::FileBytes(tpl);
  ASSERT_FALSE(tplBytes.isEmpty());
  const struct {
    const char* name;
    QString target;
    bool hard;
    const char* says;
  } cases[] = {
      {"tessaly.lock", PathOf(kDatabaseFile), false, "无法建立锁文件"},
      {"tessaly.lock", PathOf(kDatabaseFile), true, "无法建立锁文件"},
      {"tessaly.ini", PathOf(kDatabaseFile), false, "设置文件"},
      {"tessaly.ini", PathOf(kDatabaseFile), true, "设置文件"},
      {"tessaly.ini", tpl, false, "设置文件"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.hard ? " hard" : " symbolic") + " -> " +
                 c.target.toStdString());
    const QString link = PathOf(c.name);
    if (c.hard)
      ASSERT_EQ(
          ::link(QFile::encodeName(c.target).constData(), QFile::encodeName(link).constData()), 0);
    else
      ASSERT_TRUE(QFile::link(c.target, link));
    Run& run = Start();
    const bool said = QTest::qWaitFor(
        [&] {
          return run.process->state() == QProcess::NotRunning ||
                 QString::fromUtf8(run.errors).contains(QString::fromUtf8(c.says));
        },
        20000);
    EXPECT_TRUE(said && QString::fromUtf8(run.errors).contains(QStringLiteral("链接")))
        << run.errors.toStdString();
    run.process->kill();
    run.process->waitForFinished(10000);
    EXPECT_TRUE(test::FileBytes(PathOf(kDatabaseFile)) == store);
    EXPECT_TRUE(test::FileBytes(tpl) == tplBytes);
    ASSERT_TRUE(QFile::remove(link));
  }
  // Without the links the program starts.
  Run& run = Start();
  EXPECT_TRUE(ComesToHoldTheLock(run)) << run.errors.toStdString();
}

}  // namespace

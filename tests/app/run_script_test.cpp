// ./run builds what the program folder needs and starts the program; ./run
// test builds everything and runs the tests.  The script runs for real, with
// cmake, ctest, the package tools and the program replaced by stand-ins that
// write down how they were called.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class RunScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QDir(dir_.path()).mkpath("bin");
    QDir(dir_.path()).mkpath("build");
    QDir(dir_.path()).mkpath("home/report");
    const QString log = dir_.filePath("calls.log");
    // Every stand-in logs its name and arguments, one call a line.
    const QString logLine = "echo \"$(basename \"$0\") $*\" >> '" + log + "'\n";
    Script("bin/cmake", logLine);
    Script("bin/ctest", logLine);
    Script("bin/apt-get", logLine + "exit 1\n");
    Script("bin/sudo", logLine + "exit 1\n");
    Script("bin/dpkg-query", "printf 'install ok installed'\n");
    Script("home/tessaly", logLine);
    Script("home/makestore", logLine);
    QFile store(dir_.filePath("home/vekDemo.db"));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
  }

  void Script(const QString& name, const QString& body) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body).toUtf8());
    f.close();
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
  }

  // Runs the script with args; returns the logged calls.
  QStringList Run(const QStringList& args) {
    QFile::remove(dir_.filePath("calls.log"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", dir_.filePath("bin") + ":" + env.value("PATH"));
    env.insert("TESSALY_HOME", dir_.filePath("home"));
    env.insert("TESSALY_BUILD", dir_.filePath("build"));
    env.remove("TESSALY_WERROR");
    p.setProcessEnvironment(env);
    p.start("bash", QStringList{QStringLiteral(TESSALY_SOURCE_DIR "/run")} + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile log(dir_.filePath("calls.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
  }

  static QStringList Builds(const QStringList& calls) {
    QStringList builds;
    for (const QString& c : calls)
      if (c.startsWith("cmake --build")) builds << c;
    return builds;
  }

  // The targets a build line names after --target (none: everything).
  static QStringList Targets(const QString& build) {
    QStringList words = build.split(' ', Qt::SkipEmptyParts);
    int at = words.indexOf("--target");
    if (at < 0) return {};
    QStringList targets;
    for (int i = at + 1; i < words.size() && !words[i].startsWith('-'); ++i) targets << words[i];
    return targets;
  }

  QTemporaryDir dir_;
};

TEST_F(RunScript, StartingTheProgramBuildsOnlyTheProgramAndTheStoreMaker) {
  const QStringList calls = Run({});
  const QStringList builds = Builds(calls);
  ASSERT_EQ(builds.size(), 1) << calls.join('\n').toStdString();
  QStringList targets = Targets(builds[0]);
  targets.sort();
  EXPECT_EQ(targets, (QStringList{"makestore", "tessaly"})) << builds[0].toStdString();
  EXPECT_TRUE(calls.contains("tessaly ")) << calls.join('\n').toStdString();  // started
  for (const QString& c : calls) EXPECT_FALSE(c.startsWith("ctest")) << c.toStdString();
}

TEST_F(RunScript, TestBuildsEverythingAndRunsTheTests) {
  const QStringList calls = Run({"test"});
  const QStringList builds = Builds(calls);
  ASSERT_EQ(builds.size(), 1) << calls.join('\n').toStdString();
  EXPECT_EQ(Targets(builds[0]), QStringList{}) << builds[0].toStdString();
  bool tested = false;
  for (const QString& c : calls) tested = tested || c.startsWith("ctest");
  EXPECT_TRUE(tested) << calls.join('\n').toStdString();
  EXPECT_FALSE(calls.contains("tessaly "));  // the program is not started
}

}  // namespace

#pragma once
// Another program running on a store of its own: a copy of the real program
// started in a folder of the test's, holding that folder's store as long as
// it runs.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "frame/datamod.h"
#include "platform/folderlock.h"
#include "support/fixture.h"

namespace tessaly::test {

class OtherProgram {
 public:
  // Makes folder with a fresh store and a copy of the program, and starts it.
  explicit OtherProgram(const QString& folder) : folder_(QDir(folder).absolutePath() + '/') {
    QDir().mkpath(folder_);
    MakeStore(Store());
    QFile::copy(QStringLiteral(TESSALY_PROGRAM), folder_ + "tessaly");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process_.setProcessEnvironment(env);
    process_.start(folder_ + "tessaly", {});
  }
  ~OtherProgram() {
    process_.kill();
    process_.waitForFinished(10000);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  // True once the program holds its store (within 20 s).
  bool HoldsItsStore() {
    return process_.waitForStarted(10000) &&
           QTest::qWaitFor(
               [&] {
                 TFolderLock probe = TFolderLock::ForStore(Store());
                 return probe.TryTake() == TFolderLock::Result::Held;
               },
               20000);
  }
  QString Store() const { return folder_ + kDatabaseFile; }
  QString Folder() const { return folder_; }
  QProcess& Process() { return process_; }

 private:
  QString folder_;
  QProcess process_;
};

}  // namespace tessaly::test

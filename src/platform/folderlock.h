#pragma once
// One program at a time per program folder: a lock file in the folder, held
// while the program runs.  Two programs on one store would hand out the same
// receipt numbers and overwrite each other's receipts.  A lock left behind by
// a program that ended without releasing it (a crash, a power cut) is taken
// over, since the process it names no longer runs.
#include <QLockFile>
#include <QString>

namespace tessaly {

// Name of the lock file in the program folder.
inline const QString kLockFileName = QStringLiteral("tessaly.lock");

class TFolderLock {
 public:
  // The lock of folder (with or without its closing "/"); not yet taken.
  explicit TFolderLock(const QString& folder);
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // True when this program now holds the folder.  Otherwise the operator is
  // told why in a plain message box (the text also goes to the standard
  // error output) and the program must not go on.
  bool Take();
  QString Path() const { return lock_.fileName(); }

 private:
  QLockFile lock_;
};

}  // namespace tessaly

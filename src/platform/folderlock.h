#pragma once
// One program at a time per program folder and per store: a lock file in the
// folder and one beside the store file (links resolved), held while the
// program runs.  Two programs on one store would hand out the same receipt
// numbers and overwrite each other's receipts, also when the second one's
// program folder reaches the store through a link.  A lock left behind by a
// program that ended without releasing it (a crash, a power cut) is taken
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

  // The lock of the store file at path: "<store>.lock" beside the file the
  // path leads to.  A store that does not exist has nothing to guard: Take()
  // then succeeds and the data module reports the missing store.
  static TFolderLock ForStore(const QString& path);

  // True when this program now holds the folder (or the store).  Otherwise
  // the operator is told why in a plain message box (the text also goes to
  // the standard error output) and the program must not go on.
  bool Take();
  QString Path() const { return lock_.fileName(); }

 private:
  TFolderLock(const QString& lockFile, const QString& guarded);

  QLockFile lock_;
  QString guarded_;  // the store file, or empty for a program folder
};

}  // namespace tessaly

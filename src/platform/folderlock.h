#pragma once
// One program at a time per program folder and per store, held while the
// program runs.  Two programs on one store would hand out the same receipt
// numbers and overwrite each other's receipts, also when the second one's
// program folder reaches the store through a symbolic or a hard link.
//
// Both are advisory flock() locks, which belong to the open file and end with
// the process that holds them, whatever way it ends.  The folder's lock lies
// on the file "tessaly.lock" in the folder, which names the holder's process;
// the store's lock lies on the store file itself, so that it follows the file
// and not the path.  A lock file that no running program holds (left by a
// crash or a power cut, also an empty one) never blocks a start.  flock()
// locks are independent of the POSIX record locks SQLite takes on the store:
// neither disturbs the other, and SQLite closing its own descriptors leaves
// the store's lock in place.
#include <QString>

namespace tessaly {

// Name of the lock file in the program folder.
inline const QString kLockFileName = QStringLiteral("tessaly.lock");

// Tells the operator why the program does not start: a plain message box,
// and the same text on the standard error output.
void TellWhyNoStart(const QString& text);

class TFolderLock {
 public:
  enum class Result { Taken, Held, Failed };

  // The lock of folder (with or without its closing "/"); not yet taken.
  explicit TFolderLock(const QString& folder);
  ~TFolderLock();  // releases it; a folder's lock file is removed
  TFolderLock(const TFolderLock&) = delete;
  TFolderLock& operator=(const TFolderLock&) = delete;

  // The lock of the store file at path, on the file the path leads to.  A
  // store that does not exist (or cannot be opened) has nothing to guard:
  // it is taken at once and the data module reports the store.
  static TFolderLock ForStore(const QString& path);

  // Tries once, without a box: Held when another program (or another lock
  // of this one) holds it, Failed with *reason when it cannot be taken.
  Result TryTake(QString* reason = nullptr);
  // True when this program now holds the folder (or the store).  Otherwise
  // the operator is told why in a plain message box (the text also goes to
  // the standard error output) and the program must not go on.
  bool Take();
  bool Held() const { return fd_ >= 0; }
  void Release();
  // The lock file, or the store file.
  QString Path() const { return path_; }

 private:
  TFolderLock(const QString& path, bool store);
  Result TakeFolder(QString* reason);
  Result TakeStore(QString* reason);

  QString path_;
  bool store_ = false;
  int fd_ = -1;
};

}  // namespace tessaly

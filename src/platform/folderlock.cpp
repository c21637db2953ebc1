#include "platform/folderlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "platform/prompts.h"
#include "platform/safefile.h"

namespace tessaly {

namespace {

int LockNow(int fd) {
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? 0 : errno;
}

}  // namespace

TFolderLock::TFolderLock(const QString& folder)
    : TFolderLock(QDir(folder).filePath(kLockFileName), false) {}

TFolderLock::TFolderLock(const QString& path, bool store) : path_(path), store_(store) {}

TFolderLock::~TFolderLock() { Release(); }

TFolderLock TFolderLock::ForStore(const QString& path) { return TFolderLock(path, true); }

void TFolderLock::Release() {
  if (fd_ < 0) return;
  // Removed while still held: a program that opened the file meanwhile finds
  // it gone once it holds it, and tries again on a new one.
  if (!store_) ::unlink(QFile::encodeName(path_).constData());
  ::close(fd_);
  fd_ = -1;
}

TFolderLock::Result TFolderLock::TryTake(QString* reason) {
  if (fd_ >= 0) return Result::Taken;
  return store_ ? TakeStore(reason) : TakeFolder(reason);
}

TFolderLock::Result TFolderLock::TakeStore(QString* reason) {
  const QByteArray name = QFile::encodeName(path_);
  // Not held open waiting for a writer when the name is a pipe.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Result::Taken;  // nothing to guard
  const int err = LockNow(fd);
  if (err == 0) {
    fd_ = fd;
    return Result::Taken;
  }
  ::close(fd);
  if (err == EWOULDBLOCK) return Result::Held;
  if (reason) *reason = SystemErrorText(err);
  return Result::Failed;
}

TFolderLock::Result TFolderLock::TakeFolder(QString* reason) {
  const QByteArray name = QFile::encodeName(path_);
  auto fail = [reason](int err) {
    if (reason) *reason = SystemErrorText(err ? err : EIO);
    return Result::Failed;
  };
  auto linked = [reason] {
    if (reason) *reason = QStringLiteral("它是指向另一个文件的链接，程序不会通过它写入");
    return Result::Failed;
  };
  // A few tries: the file may be removed by a program that ends meanwhile.
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Never through a link: a lock file that is a symbolic link (or another
    // name of a file, a hard link) would have the store or another file of
    // the operator's truncated below.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno == ELOOP ? linked() : fail(errno);
    int err = LockNow(fd);
    if (err != 0) {
      ::close(fd);
      return err == EWOULDBLOCK ? Result::Held : fail(err);
    }
    struct stat held = {};
    struct stat named = {};
    if (::fstat(fd, &held) != 0 || ::stat(name.constData(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
      ::close(fd);
      continue;
    }
    if (!S_ISREG(held.st_mode) || held.st_nlink != 1) {
      ::close(fd);
      return linked();
    }
    // Whatever the file held (a number of an ended process, nothing after a
    // power cut) gives way to this process's number.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    errno = 0;
    if (::ftruncate(fd, 0) != 0 || !WriteAll(fd, pid)) {
      err = errno;
      ::unlink(name.constData());
      ::close(fd);
      return fail(err);
    }
    fd_ = fd;
    return Result::Taken;
  }
  return fail(EAGAIN);
}

bool TFolderLock::Take() {
  QString reason;
  const Result result = TryTake(&reason);
  if (result == Result::Taken) return true;
  QString text;
  if (result == Result::Held) {
    text = !store_ ? QStringLiteral("程序已经在运行：同一个程序文件夹（%1）同时只能运行一个程序。")
                         .arg(QDir::toNativeSeparators(QFileInfo(path_).absolutePath()))
                   : QStringLiteral("程序已经在运行：同一个数据库（%1）同时只能由一个程序使用。")
                         .arg(QDir::toNativeSeparators(QFileInfo(path_).canonicalFilePath()));
  } else if (!store_) {
    text = QStringLiteral("无法建立锁文件“%1”：%2。程序不能启动。")
               .arg(QDir::toNativeSeparators(path_), reason);
  } else {
    text = QStringLiteral("无法锁定数据库“%1”：%2。程序不能启动。")
               .arg(QDir::toNativeSeparators(path_), reason);
  }
  TellWhyNoStart(text);
  return false;
}

void TellWhyNoStart(const QString& text) {
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  CurrentPrompts().Message(text);
}

}  // namespace tessaly

#include "platform/folderlock.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/prompts.h"

namespace tessaly {

TFolderLock::TFolderLock(const QString& folder)
    : TFolderLock(QDir(folder).filePath(kLockFileName), QString()) {}

TFolderLock::TFolderLock(const QString& lockFile, const QString& guarded)
    : lock_(lockFile), guarded_(guarded) {
  // The lock lasts as long as the program: it is stale only when the process
  // it names has ended, never because of its age.
  lock_.setStaleLockTime(0);
}

TFolderLock TFolderLock::ForStore(const QString& path) {
  const QString real = QFileInfo(path).canonicalFilePath();
  return TFolderLock(real.isEmpty() ? QString() : real + QStringLiteral(".lock"), real);
}

bool TFolderLock::Take() {
  if (lock_.fileName().isEmpty()) return true;  // a store that is not there
  errno = 0;
  if (lock_.tryLock(0)) return true;
  const int err = errno;
  QString text;
  if (lock_.error() == QLockFile::LockFailedError) {
    text = guarded_.isEmpty()
               ? QStringLiteral("程序已经在运行：同一个程序文件夹（%1）同时只能运行一个程序。")
                     .arg(QDir::toNativeSeparators(QFileInfo(Path()).absolutePath()))
               : QStringLiteral("程序已经在运行：同一个数据库（%1）同时只能由一个程序使用。")
                     .arg(QDir::toNativeSeparators(guarded_));
  } else {
    const int cause = err ? err : lock_.error() == QLockFile::PermissionError ? EACCES : EIO;
    const QString reason = QString::fromLocal8Bit(std::strerror(cause));
    text = QStringLiteral("无法建立锁文件“%1”：%2。程序不能启动。")
               .arg(QDir::toNativeSeparators(Path()), reason);
  }
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  std::fflush(stderr);
  CurrentPrompts().Message(text);
  return false;
}

}  // namespace tessaly

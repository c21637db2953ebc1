#include "platform/safefile.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace tessaly {

QString SystemErrorText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString FileErrorReason(const QIODevice& device) {
  // A write cut short part way leaves the device without a reason of its
  // own; it then says Qt's "Unknown error", in the language of the installed
  // translations (the program's: "未知错误").  The system's reason is errno's.
  QString reason = device.errorString();
  if (reason.isEmpty() || reason == QLatin1String("Unknown error") ||
      reason == QCoreApplication::translate("QIODevice", "Unknown error")) {
    const int err = errno;
    reason = err ? SystemErrorText(err) : QStringLiteral("Write error");
  }
  return reason;
}

QString CannotCreateFileText(const QString& fileName, const QString& reason) {
  return QStringLiteral("无法创建文件“%1”：%2").arg(fileName, reason);
}

TSafeFile::TSafeFile(const QString& path) : path_(path), file_(path) {}

TSafeFile::~TSafeFile() {
  if (!done_) file_.cancelWriting();
}

bool TSafeFile::Fail(const QString& reason) {
  if (!failed_) reason_ = reason;
  failed_ = true;
  file_.cancelWriting();
  return false;
}

bool TSafeFile::Open() {
  failed_ = false;
  reason_.clear();
  // No direct-write fallback: a folder where no temporary file can be made
  // must fail rather than overwrite the target in place.
  if (!file_.open(QIODevice::WriteOnly)) return Fail(FileErrorReason(file_));
  return true;
}

bool TSafeFile::Write(const char* data, qint64 size) {
  if (failed_) return false;
  if (size <= 0) return true;
  errno = 0;
  if (file_.write(data, size) != size) return Fail(FileErrorReason(file_));
  return true;
}

bool TSafeFile::Seek(qint64 pos) {
  if (failed_) return false;
  errno = 0;
  if (!file_.seek(pos)) return Fail(FileErrorReason(file_));
  return true;
}

bool TSafeFile::Commit() {
  if (failed_) return false;
  if (!file_.isOpen()) return Fail(QStringLiteral("File not open"));
  errno = 0;
  // QSaveFile::commit() does not notice a write that failed while its own
  // buffer was flushed; flush first and check.
  if (!file_.flush() || file_.error() != QFileDevice::NoError) return Fail(FileErrorReason(file_));
  errno = 0;
  if (!file_.commit()) {
    failed_ = true;
    reason_ = FileErrorReason(file_);
    done_ = true;
    return false;
  }
  done_ = true;
  return true;
}

void TSafeFile::Cancel() {
  failed_ = true;
  if (reason_.isEmpty()) reason_ = QStringLiteral("Cancelled");
  file_.cancelWriting();
}

bool WriteFileSafely(const QString& path, const QByteArray& data, QString* reason) {
  TSafeFile file(path);
  const bool ok = file.Open() && file.Write(data) && file.Commit();
  if (!ok && reason) *reason = file.Reason();
  return ok;
}

bool WriteAll(int fd, const QByteArray& data) {
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, at, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    at += n;
    left -= n;
  }
  return true;
}

bool WriteFileUnsynced(const QString& path, const QByteArray& data, QString* reason) {
  auto fail = [reason](int err) {
    if (reason) *reason = SystemErrorText(err);
    return false;
  };
  const QByteArray target = QFile::encodeName(path);
  // A fresh name beside the target; the mode honours the umask as a new file's would.
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    temp = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt >= 100)) return fail(errno);
  }
  if (!WriteAll(fd, data)) {
    const int err = errno;
    ::close(fd);
    ::unlink(temp.constData());
    return fail(err);
  }
  if (::close(fd) != 0 || std::rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    return fail(err);
  }
  return true;
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tessaly

#include "platform/safefile.h"

#include <csignal>
#include <cstring>
#include <cerrno>

namespace tessaly {

QString FileErrorReason(const QIODevice& device) {
  QString reason = device.errorString();
  if (reason.isEmpty() || reason == QLatin1String("Unknown error")) {
    const int err = errno;
    reason = err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("Write error");
  }
  return reason;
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

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tessaly

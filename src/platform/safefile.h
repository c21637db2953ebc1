#pragma once
// Files that hold the operator's data are written all or nothing: the bytes go
// to a temporary file beside the target, every write and the final flush are
// checked, and the temporary file is renamed over the target only when it is
// complete.  Any failure leaves the older file in place and keeps the
// system's reason ("No space left on device", "File too large").
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace tessaly {

class TSafeFile {
 public:
  explicit TSafeFile(const QString& path);
  ~TSafeFile();  // a file that was not committed is thrown away
  TSafeFile(const TSafeFile&) = delete;
  TSafeFile& operator=(const TSafeFile&) = delete;

  // Each returns false on failure; Reason() then tells why.
  bool Open();
  bool Write(const char* data, qint64 size);
  bool Write(const QByteArray& data) { return Write(data.constData(), data.size()); }
  // Moves to pos to write there (over what was written before).
  bool Seek(qint64 pos);
  // Flushes, syncs and renames into place.
  bool Commit();
  // Throws the temporary file away; the target is not touched.
  void Cancel();

  // The device to write into directly (a caller that writes through its own
  // stream must still end with Commit(), which checks the device's state).
  QIODevice& Device() { return file_; }
  const QString& Path() const { return path_; }
  QString Reason() const { return reason_; }

 private:
  bool Fail(const QString& reason);

  QString path_;
  QSaveFile file_;
  QString reason_;
  bool failed_ = false;
  bool done_ = false;
};

// Writes every byte of data to the open descriptor fd, going on after an
// interrupted or short write; false with errno set when the file takes no
// more (ENOSPC when a write takes nothing).
bool WriteAll(int fd, const QByteArray& data);

// Writes data to path all or nothing; false with *reason set on failure.
bool WriteFileSafely(const QString& path, const QByteArray& data, QString* reason = nullptr);

// The same all-or-nothing write (a temporary file beside the target, renamed
// over it once complete) without syncing the file to the disk: for
// intermediate files that are made again whenever they are needed (page files
// of a PDF), where a sync per file would cost more than the file itself.
bool WriteFileUnsynced(const QString& path, const QByteArray& data, QString* reason = nullptr);

// The message for a file that cannot be created (a worksheet, a PDF, a page
// picture), with the reason after it: 无法创建文件“name”：reason.
QString CannotCreateFileText(const QString& fileName, const QString& reason);

// The C library's text for the error number err ("No space left on device").
QString SystemErrorText(int err);

// The system's text for a failed operation of device (errno's text where the
// device has none of its own).
QString FileErrorReason(const QIODevice& device);

// A file-size limit (RLIMIT_FSIZE) raises SIGXFSZ, which would kill the
// program with a cut file; ignored, the write fails with EFBIG instead and
// the write error path reports it.
void IgnoreFileSizeSignal();

}  // namespace tessaly

#pragma once
// The worksheet writer: BIFF2 files, the binary worksheet format of early
// spreadsheet programs, which current spreadsheet programs still open.
//
// A file is a sequence of records: a 16-bit id, a 16-bit length of the data
// that follows and the data, every number little-endian.  The file starts
// with BOF, the code page (936, GBK), the count of built-in formats (21) and
// the 21 built-in FORMAT records; cell records (LABEL, NUMBER, INTEGER)
// follow; EOF ends it.  Every cell carries the three BIFF2 attribute bytes,
// which stay 00 00 00 (format "General", font 0, no protection, general
// alignment, no borders).  Texts are GBK bytes without a terminator; a
// character GBK cannot hold is written as "?".
#include <QByteArray>
#include <QString>
#include <array>
#include <memory>

class QIODevice;

namespace tessaly {

class TSafeFile;

// Record ids.
enum : quint16 {
  kXlsInteger = 0x0002,
  kXlsNumber = 0x0003,
  kXlsLabel = 0x0004,
  kXlsBof = 0x0009,
  kXlsEof = 0x000A,
  kXlsFormat = 0x001E,
  kXlsFormatCount = 0x001F,
  kXlsCodePage = 0x0042,
};

// The code page the CODEPAGE record names: Windows 936, GBK.
inline constexpr quint16 kXlsGbkCodePage = 936;

// Longest text a LABEL or FORMAT record holds: its length is one byte.
inline constexpr int kXlsMaxText = 255;
// Largest row and column number of a cell record.
inline constexpr int kXlsMaxRow = 0xFFFF;

// An open worksheet file (or any writable device, for tests).  Each record is
// handed to the device in one write; a failed write raises AppError.
class TXlsFile {
 public:
  // Writes to out, which is open for writing and not owned.
  explicit TXlsFile(QIODevice* out);
  ~TXlsFile();
  TXlsFile(const TXlsFile&) = delete;
  TXlsFile& operator=(const TXlsFile&) = delete;

  // One record: header and data.
  void WriteRecord(quint16 id, const QByteArray& data);
  // Row, column and the current attribute bytes: the head of every cell record.
  QByteArray CellHead(quint16 row, quint16 col) const;
  void Close();

 private:
  friend std::unique_ptr<TXlsFile> XlsCreateFile(const QString& fileName);
  // Set when the writer made the file itself: written beside the target and
  // renamed into place only once complete.
  std::unique_ptr<TSafeFile> file_;
  QIODevice* out_;
  // Protection; font and format index; alignment, borders and shading.
  std::array<char, 3> attributes_{0, 0, 0};
};

// Creates the file (an existing one is emptied) and writes its head: BOF,
// CODEPAGE 936, the format count 21 and the built-in FORMAT records.  A file that cannot be
// created raises AppError "无法创建文件“...”：...".
std::unique_ptr<TXlsFile> XlsCreateFile(const QString& fileName);
// The same head on an open device.
std::unique_ptr<TXlsFile> XlsCreateFile(QIODevice* out);

// Appends one FORMAT record.
void XlsWriteFormat(TXlsFile& file, const QString& text);
// Appends one LABEL cell: the text's GBK bytes ("?" for a character GBK
// cannot hold), cut after the last whole character that fits into 255 bytes.
void XlsWriteLabel(TXlsFile& file, quint16 row, quint16 col, const QString& text);
// Appends one NUMBER cell: the value as an IEEE 754 double.
void XlsWriteNumber(TXlsFile& file, quint16 row, quint16 col, double value);
// Appends one INTEGER cell: the low 16 bits of value, unsigned.
void XlsWriteInteger(TXlsFile& file, quint16 row, quint16 col, int value);
// Appends EOF and closes the file, which then replaces an older one; a write
// that failed on the way raises AppError.
void XlsCloseFile(TXlsFile& file);

// The GBK bytes a LABEL holds for text (at most 255, never half a character,
// "?" for a character GBK cannot hold).
QByteArray XlsLabelBytes(const QString& text);
// The built-in format texts, index 0 to 20, in file order.
const std::array<const char*, 21>& XlsBuiltInFormats();

}  // namespace tessaly

/*
 * Writes BIFF2 worksheet files as a stream of records, each made of a little-endian id word, a
 * length word and its data. XlsCreateFile writes the opening records: BOF, code page, the format
 * count and the built-in formats. Each cell writer then adds one record built from CellHead and
 * its value, and XlsCloseFile ends the stream with EOF and commits the file. Texts are stored as
 * GBK bytes, cut to length by XlsLabelBytes and preceded by one length byte.
 */
#include "records/worksheet.h"

#include <QtEndian>
#include <cerrno>

#include "platform/gbk.h"
#include "platform/handler.h"
#include "platform/safefile.h"

namespace tessaly {

namespace {

// Little-endian: 0x1234 is appended as 0x34, then 0x12.
void PutWord(QByteArray& data, quint16 value) {
  data.append(static_cast<char>(value & 0xFF));
  data.append(static_cast<char>(value >> 8));
}

QByteArray Word(quint16 value) {
  QByteArray data;
  PutWord(data, value);
  return data;
}

// A format text with its length byte.
QByteArray CountedText(const QByteArray& bytes) {
  QByteArray data;
  data.append(static_cast<char>(bytes.size()));
  data.append(bytes);
  return data;
}

}  // namespace

const std::array<const char*, 21>& XlsBuiltInFormats() {
  // The texts the worksheet files of this program have always carried; the
  // slashes stand where the original format texts had escape characters.
  static const std::array<const char*, 21> formats = {
      "General",
      "0",
      "0.00",
      "#,##0",
      "#,##0.00",
      "/\"$/\"#,##0_);//(/\"$/\"#,##0//)",
      "/\"$/\"#,##0_);[Red]//(/\"$/\"#,##0//)",
      "/\"$/\"#,##0.00_);//(/\"$/\"#,##0.00//)",
      "/\"$/\"#,##0.00_);[Red]//(/\"$/\"#,##0.00//)",
      "0%",
      "0.00%",
      "0.00E+00",
      "m/d/yy",
      "d//-mmm//-yy",
      "d//-mmm",
      "mmm//-yy",
      "h:mm// AM/PM",
      "h:mm:ss// AM/PM",
      "h:mm",
      "h:mm:ss",
      "m/d/yy// h:mm",
  };
  return formats;
}

QByteArray XlsLabelBytes(const QString& text) {
  QByteArray bytes = ToGbkOrQuestionMark(text);
  if (bytes.size() <= kXlsMaxText) return bytes;
  // Too long: whole characters only, so the cell never ends in half a
  // two-byte character.
  qsizetype kept = 0;
  while (kept < bytes.size()) {
    // A byte of 0x81 or more starts a two-byte GBK character. When that character's second byte
    // would pass kXlsMaxText, the loop stops before it, so kept can end one byte below the limit.
    qsizetype len = static_cast<unsigned char>(bytes[kept]) >= 0x81 ? 2 : 1;
    if (kept + len > kXlsMaxText) break;
    kept += len;
  }
  bytes.truncate(kept);
  return bytes;
}

// ---------------------------------------------------------------- TXlsFile

TXlsFile::TXlsFile(QIODevice* out) : out_(out) {}

TXlsFile::~TXlsFile() = default;

void TXlsFile::WriteRecord(quint16 id, const QByteArray& data) {
  QByteArray record;
  record.reserve(4 + data.size());
  PutWord(record, id);
  PutWord(record, static_cast<quint16>(data.size()));
  record.append(data);
  // Once XlsCreateFile has handed over the disk file, records go through it. The opening records,
  // written before that, and every record of a file made over a plain device go straight to out_.
  if (file_) {
    if (!file_->Write(record))
      throw AppError(
          QStringLiteral("Cannot write file \"%1\". %2").arg(file_->Path(), file_->Reason()));
    return;
  }
  errno = 0;
  if (out_->write(record) != record.size()) {
    auto* device = qobject_cast<QFileDevice*>(out_);
    throw AppError(QStringLiteral("Cannot write file. %1")
                       .arg(device ? FileErrorReason(*device) : out_->errorString()));
  }
}

QByteArray TXlsFile::CellHead(quint16 row, quint16 col) const {
  QByteArray data;
  data.reserve(16);
  PutWord(data, row);
  PutWord(data, col);
  // After the row and column come the three attribute bytes that every cell record of this writer
  // carries.
  data.append(attributes_.data(), 3);
  return data;
}

void TXlsFile::Close() {
  // EOF is written before the commit so that the committed file is complete; a failed commit is
  // reported as a write error.
  WriteRecord(kXlsEof, {});
  if (file_ && !file_->Commit())
    throw AppError(
        QStringLiteral("Cannot write file \"%1\". %2").arg(file_->Path(), file_->Reason()));
}

// ---------------------------------------------------------------- writers

std::unique_ptr<TXlsFile> XlsCreateFile(QIODevice* out) {
  auto file = std::make_unique<TXlsFile>(out);
  file->WriteRecord(kXlsBof, Word(0x0005) + Word(0x0010));  // BIFF2 worksheet
  // The texts are GBK: said in the file, so that a spreadsheet program reads
  // them right whatever the code page of its machine.
  file->WriteRecord(kXlsCodePage, Word(kXlsGbkCodePage));
  file->WriteRecord(kXlsFormatCount, Word(21));
  // The formats are written in the order of XlsBuiltInFormats, and each later XlsWriteFormat call
  // follows the last of them.
  for (const char* format : XlsBuiltInFormats()) XlsWriteFormat(*file, QString::fromLatin1(format));
  return file;
}

std::unique_ptr<TXlsFile> XlsCreateFile(const QString& fileName) {
  auto disk = std::make_unique<TSafeFile>(fileName);
  if (!disk->Open()) throw AppError(CannotCreateFileText(fileName, disk->Reason()));
  std::unique_ptr<TXlsFile> file = XlsCreateFile(&disk->Device());
  // The TXlsFile takes ownership of the disk file. This keeps alive the device it writes to and
  // sends the following records through TSafeFile::Write.
  file->file_ = std::move(disk);
  return file;
}

void XlsWriteFormat(TXlsFile& file, const QString& text) {
  file.WriteRecord(kXlsFormat, CountedText(XlsLabelBytes(text)));
}

void XlsWriteLabel(TXlsFile& file, quint16 row, quint16 col, const QString& text) {
  file.WriteRecord(kXlsLabel, file.CellHead(row, col) + CountedText(XlsLabelBytes(text)));
}

void XlsWriteNumber(TXlsFile& file, quint16 row, quint16 col, double value) {
  char bytes[8];
  qToLittleEndian(value, bytes);
  file.WriteRecord(kXlsNumber, file.CellHead(row, col) + QByteArray(bytes, 8));
}

void XlsWriteInteger(TXlsFile& file, quint16 row, quint16 col, int value) {
  // Only the low 16 bits are kept, so 70000 would be written as 4464. The export sends values
  // outside 0..65535 as NUMBER cells instead.
  file.WriteRecord(kXlsInteger,
                   file.CellHead(row, col) + Word(static_cast<quint16>(value & 0xFFFF)));
}

void XlsCloseFile(TXlsFile& file) { file.Close(); }

}  // namespace tessaly

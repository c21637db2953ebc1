#pragma once
// PDF objects held in memory and written out as PDF text.  Every text here is
// an 8-bit byte string (QByteArray); lines end with LF alone.  An object
// writes only itself: the document writer adds object numbers and line ends.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/handler.h"

namespace tessaly {

// A write that the output did not take in full (a full disk, a closed
// device).  The file writer turns it into a message that names the file.
class PdfWriteError : public AppError {
 public:
  using AppError::AppError;
};

// Writes size bytes; throws PdfWriteError when the device takes fewer.
void PdfWrite(QIODevice& out, const char* data, qint64 size);
// The bytes of text unchanged.
void EmitText(QIODevice& out, const QByteArray& text);
// The bytes of text and one LF.
void EmitLine(QIODevice& out, const QByteArray& text);

// The text of a number as PDF numbers are written: the general form with at
// most 15 significant digits ("595", "0.5", "-1", "1E-6", "1E20") and "."
// as the decimal separator whatever the locale.
QByteArray PDFNumberText(double x);

class TPdfObject {
 public:
  TPdfObject() = default;
  TPdfObject(const TPdfObject&) = delete;
  TPdfObject& operator=(const TPdfObject&) = delete;
  virtual ~TPdfObject() = default;

  // Writes the object's PDF text at the device's current position.
  virtual void EmitTo(QIODevice& out) = 0;

  int32_t FIndirectNum = 0;  // 0 for a direct object, else its object number
  qint64 FFileOffset = 0;    // where its "n 0 obj" line begins in the output
  bool FShared = false;      // set: containers that hold it do not free it
};

using TPdfPtr = std::unique_ptr<TPdfObject>;

class TPdfRefObject : public TPdfObject {
 public:
  TPdfRefObject(int32_t target, int32_t generation) : FTargetNum(target), FGeneration(generation) {}
  void EmitTo(QIODevice& out) override;

  int32_t FTargetNum;
  int32_t FGeneration;
};

class TPdfNumericObject : public TPdfObject {
 public:
  explicit TPdfNumericObject(double value) : FNumber(value) {}
  void EmitTo(QIODevice& out) override;

  double FNumber;
};

class TPdfStringObject : public TPdfObject {
 public:
  explicit TPdfStringObject(QByteArray text) : FText(std::move(text)) {}
  void EmitTo(QIODevice& out) override;

  QByteArray FText;
};

class TPdfNameObject : public TPdfObject {
 public:
  // name without the leading "/"
  explicit TPdfNameObject(QByteArray name) : FNameText(std::move(name)) {}
  void EmitTo(QIODevice& out) override;

  QByteArray FNameText;
};

// An array owns its items, except those whose FShared is set.
class TPdfArrayObject : public TPdfObject {
 public:
  TPdfArrayObject() = default;
  ~TPdfArrayObject() override;
  void EmitTo(QIODevice& out) override;

  void Add(TPdfPtr item);
  int Count() const { return int(FItems.size()); }
  TPdfObject* Item(int index) const { return FItems[size_t(index)].get(); }

 private:
  std::vector<TPdfPtr> FItems;
};

// A dictionary keeps its entries in the order they were added or inserted
// and owns its values, except those whose FShared is set.  Keys are byte
// strings without the leading "/"; adding does not look for an existing key.
class TPdfDictionaryObject : public TPdfObject {
 public:
  TPdfDictionaryObject() = default;
  ~TPdfDictionaryObject() override;
  void EmitTo(QIODevice& out) override;

  void Add(QByteArray key, TPdfPtr value);
  void Insert(int position, QByteArray key, TPdfPtr value);
  // Position of the first entry whose key matches regardless of letter case, or -1.
  int IndexOf(const QByteArray& key) const;
  int Count() const { return int(FEntries.size()); }
  const QByteArray& KeyAt(int position) const { return FEntries[size_t(position)].first; }
  TPdfObject* ValueAt(int position) const { return FEntries[size_t(position)].second.get(); }
  // The value of the first entry with that key, or nullptr.
  TPdfObject* Find(const QByteArray& key) const;
  // Puts value at position and hands back the old value without freeing it
  // (nullptr when the old value was shared: its owner is elsewhere).
  TPdfPtr PutValueAt(int position, TPdfPtr value);

 private:
  std::vector<std::pair<QByteArray, TPdfPtr>> FEntries;
};

// A stream: its dictionary (always with a "Length" entry, first) and its own
// copy of the data bytes.
class TPdfStreamObject : public TPdfObject {
 public:
  TPdfStreamObject();
  TPdfStreamObject(const char* bytes, int32_t length);
  explicit TPdfStreamObject(QByteArray bytes);  // takes the bytes over
  void EmitTo(QIODevice& out) override;         // puts the data size into "Length" first

  TPdfDictionaryObject& Dict() { return *FStreamDict; }
  int32_t FDataSize() const { return int32_t(FData.size()); }

  QByteArray FData;
  std::unique_ptr<TPdfDictionaryObject> FStreamDict;
};

// Small makers for the values the writer puts into containers.
inline TPdfPtr PdfName(const QByteArray& name) { return std::make_unique<TPdfNameObject>(name); }
inline TPdfPtr PdfNumber(double value) { return std::make_unique<TPdfNumericObject>(value); }
inline TPdfPtr PdfRef(int32_t target) { return std::make_unique<TPdfRefObject>(target, 0); }
inline TPdfPtr PdfString(const QByteArray& text) {
  return std::make_unique<TPdfStringObject>(text);
}

}  // namespace tessaly

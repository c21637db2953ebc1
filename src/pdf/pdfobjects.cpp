#include "pdf/pdfobjects.h"

#include <cerrno>

#include "platform/safefile.h"
#include "platform/textformat.h"

namespace tessaly {

void PdfWrite(QIODevice& out, const char* data, qint64 size) {
  if (size <= 0) return;
  errno = 0;
  const qint64 written = out.write(data, size);
  if (written != size) {
    // The system's reason: the device's own, or errno's where it has none.
    throw PdfWriteError(FileErrorReason(out));
  }
}

void EmitText(QIODevice& out, const QByteArray& text) {
  PdfWrite(out, text.constData(), text.size());
}

void EmitLine(QIODevice& out, const QByteArray& text) {
  QByteArray line;
  line.reserve(text.size() + 1);
  line.append(text).append('\n');
  EmitText(out, line);
}

QByteArray PDFNumberText(double x) {
  QByteArray text = FloatToStr(x).toLatin1();
  text.replace(',', '.');
  return text;
}

void TPdfRefObject::EmitTo(QIODevice& out) {
  EmitText(out, QByteArray::number(FTargetNum) + ' ' + QByteArray::number(FGeneration) + " R");
}

void TPdfNumericObject::EmitTo(QIODevice& out) { EmitText(out, PDFNumberText(FNumber)); }

void TPdfStringObject::EmitTo(QIODevice& out) {
  QByteArray text;
  text.reserve(FText.size() + 2);
  text.append('(');
  for (char ch : FText) {
    switch (static_cast<unsigned char>(ch)) {
      case 0x08: text.append("\\b"); break;
      case 0x09: text.append("\\t"); break;
      case 0x0A: text.append("\\n"); break;
      case 0x0C: text.append("\\f"); break;
      case 0x0D: text.append("\\r"); break;
      case 0x28: text.append("\\("); break;
      case 0x29: text.append("\\)"); break;
      case 0x5C: text.append("\\\\"); break;
      default: text.append(ch);
    }
  }
  text.append(')');
  EmitText(out, text);
}

void TPdfNameObject::EmitTo(QIODevice& out) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray text;
  text.reserve(FNameText.size() + 1);
  text.append('/');
  for (char ch : FNameText) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x21 || b > 0x7E) {
      text.append('#').append(kHex[b >> 4]).append(kHex[b & 15]);
    } else {
      text.append(ch);
    }
  }
  EmitText(out, text);
}

// Containers free their items from the last to the first; a shared item is
// let go without being freed.
template <typename Vector, typename Get>
static void ReleaseFromLast(Vector& items, Get get) {
  while (!items.empty()) {
    TPdfPtr& item = get(items.back());
    if (item && item->FShared) (void)item.release();
    items.pop_back();
  }
}

TPdfArrayObject::~TPdfArrayObject() {
  ReleaseFromLast(FItems, [](TPdfPtr& p) -> TPdfPtr& { return p; });
}

void TPdfArrayObject::Add(TPdfPtr item) { FItems.push_back(std::move(item)); }

void TPdfArrayObject::EmitTo(QIODevice& out) {
  EmitText(out, QByteArrayLiteral("["));
  for (auto& item : FItems) {
    item->EmitTo(out);
    EmitText(out, QByteArrayLiteral(" "));
  }
  EmitText(out, QByteArrayLiteral("]"));
}

TPdfDictionaryObject::~TPdfDictionaryObject() {
  ReleaseFromLast(FEntries, [](std::pair<QByteArray, TPdfPtr>& e) -> TPdfPtr& { return e.second; });
}

void TPdfDictionaryObject::Add(QByteArray key, TPdfPtr value) {
  FEntries.emplace_back(std::move(key), std::move(value));
}

void TPdfDictionaryObject::Insert(int position, QByteArray key, TPdfPtr value) {
  FEntries.emplace(FEntries.begin() + position, std::move(key), std::move(value));
}

int TPdfDictionaryObject::IndexOf(const QByteArray& key) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].first.compare(key, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

TPdfObject* TPdfDictionaryObject::Find(const QByteArray& key) const {
  const int i = IndexOf(key);
  return i < 0 ? nullptr : ValueAt(i);
}

TPdfPtr TPdfDictionaryObject::PutValueAt(int position, TPdfPtr value) {
  TPdfPtr old = std::exchange(FEntries[size_t(position)].second, std::move(value));
  if (old && old->FShared) (void)old.release();
  return old;
}

void TPdfDictionaryObject::EmitTo(QIODevice& out) {
  EmitText(out, QByteArrayLiteral("<< "));
  for (auto& [key, value] : FEntries) {
    EmitText(out, '/' + key + ' ');
    value->EmitTo(out);
    EmitText(out, QByteArrayLiteral("\n"));
  }
  EmitText(out, QByteArrayLiteral(">>"));
}

TPdfStreamObject::TPdfStreamObject() : FStreamDict(std::make_unique<TPdfDictionaryObject>()) {
  FStreamDict->Add("Length", PdfNumber(0));
}

TPdfStreamObject::TPdfStreamObject(const char* bytes, int32_t length) : TPdfStreamObject() {
  if (bytes && length > 0) FData = QByteArray(bytes, length);
}

TPdfStreamObject::TPdfStreamObject(QByteArray bytes) : TPdfStreamObject() {
  FData = std::move(bytes);
}

void TPdfStreamObject::EmitTo(QIODevice& out) {
  // "Length" always tells the real size, whatever the dictionary held before.
  const int at = FStreamDict->IndexOf("Length");
  if (at >= 0)
    FStreamDict->PutValueAt(at, PdfNumber(double(FData.size())));
  else
    FStreamDict->Insert(0, "Length", PdfNumber(double(FData.size())));
  FStreamDict->EmitTo(out);
  EmitText(out, QByteArrayLiteral("\nstream\n"));
  EmitText(out, FData);
  EmitText(out, QByteArrayLiteral("\nendstream"));
}

}  // namespace tessaly

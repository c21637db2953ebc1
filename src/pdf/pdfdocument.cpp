#include "pdf/pdfdocument.h"

#include <cerrno>

#include "platform/safefile.h"

namespace tessaly {

void RegisterIndirect(TPdfObjectTable& table, TPdfObject* object) {
  table.push_back(object);
  object->FIndirectNum = int32_t(table.size());
}

std::unique_ptr<TPdfDictionaryObject> MakeCatalogDict(TPdfObjectTable& table) {
  auto catalog = std::make_unique<TPdfDictionaryObject>();
  catalog->Add("Type", PdfName("Catalog"));
  RegisterIndirect(table, catalog.get());
  return catalog;
}

std::unique_ptr<TPDFBuildState> BeginPDFBuild() {
  auto state = std::make_unique<TPDFBuildState>();
  state->CatalogDict = MakeCatalogDict(state->ObjectTable);
  auto resources = std::make_unique<TPdfDictionaryObject>();
  resources->FShared = true;
  auto procSet = std::make_unique<TPdfArrayObject>();
  procSet->Add(PdfName("PDF"));
  procSet->Add(PdfName("ImageB"));
  resources->Add("ProcSet", std::move(procSet));
  resources->Add("XObject", std::make_unique<TPdfDictionaryObject>());
  RegisterIndirect(state->ObjectTable, resources.get());
  state->ResourceDict = std::move(resources);
  return state;
}

void MakePageDict(TPdfObjectTable& table, std::vector<std::unique_ptr<TPdfDictionaryObject>>& pages,
                  TPdfDictionaryObject* resources, int32_t contentsNum,
                  std::unique_ptr<TPdfArrayObject> mediaBox) {
  auto page = std::make_unique<TPdfDictionaryObject>();
  page->Add("Type", PdfName("Page"));
  if (resources) page->Add("Resources", PdfRef(resources->FIndirectNum));
  page->Add("MediaBox", std::move(mediaBox));
  page->Add("Contents", PdfRef(contentsNum));
  RegisterIndirect(table, page.get());
  pages.push_back(std::move(page));
}

std::unique_ptr<TPdfDictionaryObject> MakePageTreeDict(
    TPdfObjectTable& table, std::vector<std::unique_ptr<TPdfDictionaryObject>>& pages) {
  auto tree = std::make_unique<TPdfDictionaryObject>();
  RegisterIndirect(table, tree.get());
  tree->Add("Type", PdfName("Pages"));
  auto kids = std::make_unique<TPdfArrayObject>();
  for (auto& page : pages) {
    kids->Add(PdfRef(page->FIndirectNum));
    page->Add("Parent", PdfRef(tree->FIndirectNum));
  }
  tree->Add("Kids", std::move(kids));
  tree->Add("Count", PdfNumber(double(pages.size())));
  static_cast<TPdfDictionaryObject*>(table.front())->Add("Pages", PdfRef(tree->FIndirectNum));
  return tree;
}

void TPdfSpooledObject::EmitTo(QIODevice& out) {
  // The seek writes out what waits in the spool's buffer: a full disk shows here.
  errno = 0;
  if (!spool_->seek(offset_)) throw PdfWriteError(FileErrorReason(*spool_));
  QByteArray chunk;
  for (qint64 left = size_; left > 0;) {
    errno = 0;
    chunk = spool_->read(std::min<qint64>(left, 1 << 16));
    if (chunk.isEmpty()) throw PdfWriteError(FileErrorReason(*spool_));
    EmitText(out, chunk);
    left -= chunk.size();
  }
}

QByteArray PadLeftWith(const QByteArray& text, int length, char pad) {
  if (text.size() >= length) return text;
  return QByteArray(length - text.size(), pad) + text;
}

void EmitFileHeader(QIODevice& out) {
  EmitLine(out, "%PDF-1.4");
  EmitLine(out, QByteArray("%\xC8\xD2\xF0\xFE", 5));
}

void EmitIndirectObjects(QIODevice& out, TPdfObjectTable& table,
                         const std::function<void(const TPdfObject&)>& afterEach) {
  for (TPdfObject* object : table) {
    const qint64 position = out.pos();
    EmitLine(out, QByteArray::number(object->FIndirectNum) + " 0 obj");
    object->EmitTo(out);
    EmitText(out, QByteArrayLiteral("\nendobj\n"));
    object->FFileOffset = position;
    if (afterEach) afterEach(*object);
  }
}

void EmitXRefAndTrailer(QIODevice& out, TPdfObjectTable& table, TPdfObject* info) {
  const qint64 xref = out.pos();
  const QByteArray size = QByteArray::number(qsizetype(table.size()) + 1);
  QByteArray text;
  text.reserve(64 + qsizetype(table.size()) * 20);
  text.append("xref\n0 ").append(size).append("\n0000000000 65535 f \n");
  for (TPdfObject* object : table)
    text.append(PadLeftWith(QByteArray::number(object->FFileOffset), 10, '0'))
        .append(" 00000 n \n");
  text.append("trailer\n<< /Size ").append(size).append("\n/Root 1 0 R\n/Info ");
  text.append(QByteArray::number(info->FIndirectNum)).append(" 0 R\n>>\n");
  text.append("startxref\n").append(QByteArray::number(xref)).append("\n%%EOF\n");
  EmitText(out, text);
}

void FinishPDFBuild(std::unique_ptr<TPDFBuildState> state, QIODevice& out,
                    const QDateTime& created) {
  if (!state) return;
  // Every object stays owned by the state (or by the locals below) until the
  // end of this function, whether the writing completes or throws.
  auto tree = MakePageTreeDict(state->ObjectTable, state->PageDicts);
  auto info = std::make_unique<TPdfDictionaryObject>();
  info->Add("CreationDate",
            PdfString("D:" + created.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()));
  RegisterIndirect(state->ObjectTable, info.get());
  EmitFileHeader(out);
  // Page i's picture is object 3i (see the layout above).
  const int32_t lastImage = 3 * int32_t(state->PageDicts.size());
  EmitIndirectObjects(out, state->ObjectTable, [&state, lastImage](const TPdfObject& object) {
    const int32_t n = object.FIndirectNum;
    if (state->OnImageEmitted && n % 3 == 0 && n >= 3 && n <= lastImage) state->OnImageEmitted();
  });
  EmitXRefAndTrailer(out, state->ObjectTable, info.get());
}

}  // namespace tessaly

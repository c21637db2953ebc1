#pragma once
// One PDF document while it is built, and its file layout: header, numbered
// objects, cross-reference table and trailer (PDF 1.4, LF line ends).
//
// A document of N pages has the objects: 1 catalog, 2 resources (shared by
// every page), then per page i the image 3i, the content stream 3i+1 and the
// page dictionary 3i+2, then the page tree 3N+3 and the information 3N+4.
#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <functional>
#include <memory>
#include <vector>

#include "pdf/pdfobjects.h"

namespace tessaly {

using TPdfObjectTable = std::vector<TPdfObject*>;  // entry k is object k + 1; owns nothing

// An object whose PDF text was written to a spool device when it was made;
// emitting it copies those bytes.  The large image streams go this way, so a
// document's memory does not grow with its pages.
class TPdfSpooledObject : public TPdfObject {
 public:
  TPdfSpooledObject(QIODevice* spool, qint64 offset, qint64 size)
      : spool_(spool), offset_(offset), size_(size) {}
  void EmitTo(QIODevice& out) override;

 private:
  QIODevice* spool_;
  qint64 offset_;
  qint64 size_;
};

struct TPDFBuildState {
  // Where each page's image stream is written as it is coded; without one
  // the streams stay in memory until the document is finished.  The spool
  // must outlive the state.
  QIODevice* Spool = nullptr;
  std::vector<std::unique_ptr<TPdfSpooledObject>> SpooledImages;
  TPdfObjectTable ObjectTable;
  std::vector<std::unique_ptr<TPdfDictionaryObject>> PageDicts;
  std::vector<std::unique_ptr<TPdfStreamObject>> ImageStreams;
  std::vector<std::unique_ptr<TPdfStreamObject>> ContentStreams;
  std::unique_ptr<TPdfDictionaryObject> ResourceDict;
  std::unique_ptr<TPdfDictionaryObject> CatalogDict;
  // Called by FinishPDFBuild after each page's picture has been written out,
  // so that copying a long document's pictures can report as it goes.
  std::function<void()> OnImageEmitted;
};

// A new document with its catalog (object 1) and resources (object 2).
std::unique_ptr<TPDFBuildState> BeginPDFBuild();

// Appends object to the table and gives it the table's new length as number.
void RegisterIndirect(TPdfObjectTable& table, TPdfObject* object);

std::unique_ptr<TPdfDictionaryObject> MakeCatalogDict(TPdfObjectTable& table);

// Makes and registers one page dictionary (Type, Resources, MediaBox,
// Contents) and appends it to pages; it takes the media box over.
void MakePageDict(TPdfObjectTable& table, std::vector<std::unique_ptr<TPdfDictionaryObject>>& pages,
                  TPdfDictionaryObject* resources, int32_t contentsNum,
                  std::unique_ptr<TPdfArrayObject> mediaBox);

// Makes and registers the page tree, gives every page its Parent and the
// catalog (table entry 0) its Pages.
std::unique_ptr<TPdfDictionaryObject> MakePageTreeDict(
    TPdfObjectTable& table, std::vector<std::unique_ptr<TPdfDictionaryObject>>& pages);

// Completes the document, writes it into out at its current position and
// frees it.  Does nothing without a state.  The information dictionary's
// CreationDate is `created` (local time).  A write that out does not take in
// full throws PdfWriteError; the state is freed all the same.
void FinishPDFBuild(std::unique_ptr<TPDFBuildState> state, QIODevice& out,
                    const QDateTime& created = QDateTime::currentDateTime());

void EmitFileHeader(QIODevice& out);
// Writes every object in table order; afterEach (when set) is called with
// each object once it is written.
void EmitIndirectObjects(QIODevice& out, TPdfObjectTable& table,
                         const std::function<void(const TPdfObject&)>& afterEach = {});
void EmitXRefAndTrailer(QIODevice& out, TPdfObjectTable& table, TPdfObject* info);

// text with pad put in front until it is at least length characters long.
QByteArray PadLeftWith(const QByteArray& text, int length, char pad);

}  // namespace tessaly

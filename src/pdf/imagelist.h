#pragma once
// The page image list: the pages of a PDF file as entries that name their
// picture files ("file::frame"), each with its TImageParams.  Pictures are
// read when they are needed, never when the source is set; the list is
// never shown.
#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "pdf/imageparams.h"
#include "pdf/raster.h"

namespace tessaly {

class TMultiImageList;

// The list's I/O companion: the parameter records and the PDF writer.
class TMultiImageIO {
 public:
  explicit TMultiImageIO(TMultiImageList* list = nullptr) : list_(list) {}

  TMultiImageList* List() const { return list_; }
  // The entry's record, or nullptr when index is out of range or no list is attached.
  TImageParams* EntryParams(int index) const;

  // Writes every entry, in order, as one page of one PDF file: the file is
  // created anew (an existing one is replaced) and receives all its bytes
  // once the document is complete.  Raises AppError "无法创建文件“%s”：%s"
  // when the file cannot be created, and "Cannot write file "%s". %s" when
  // the disk does not take the document in full; after a failure no
  // partial file is left under the name.
  void SavePagesAsPDFFile(const QString& fileName);
  // Writes the document into out at its current position; writes nothing
  // without a list or without entries.  PdfWriteError on a short write.
  void SavePagesAsPDF(QIODevice& out);

  // Called after each page is coded (pages done, pages in all), and again
  // (all pages done) after each page is copied into the file at the end, so
  // that a long document can report how far it is and let the windows repaint.
  std::function<void(int done, int count)> OnPageWritten;

 private:
  // The document into out; each page's coded image goes to spool as it is
  // made (kept in memory without one).
  void WritePages(QIODevice& out, QIODevice* spool);

  TMultiImageList* list_;
};

class TMultiImageList {
 public:
  TMultiImageList();
  ~TMultiImageList();
  TMultiImageList(const TMultiImageList&) = delete;
  TMultiImageList& operator=(const TMultiImageList&) = delete;

  int Count() const { return int(entries_.size()); }

  // A new empty entry at index (appended when index is not below the count);
  // its parameter record exists at once, with the defaults.
  void InsertBlankEntry(int index);
  // name is a file name, "::" and a frame number (the frame has no effect for
  // a JPEG file).  Nothing is read now.
  void SetEntrySource(int index, const QString& name);
  QString EntrySource(int index) const;
  QString EntryFileName(int index) const;
  void RemoveAllEntries();

  // A refresh counter: hold adds 1; release subtracts 1 when above 0 and
  // refreshes the list when it reaches 0.  The list is never shown, so a
  // refresh only counts.
  void HoldRefresh();
  void ReleaseRefresh();
  int RefreshHolds() const { return holds_; }
  int RefreshCount() const { return refreshes_; }

  // The I/O companion, created and attached on first use.
  TMultiImageIO& EntryIO();
  // The entry's record, or nullptr when index is out of range.
  TImageParams* EntryParams(int index);

  // The entry's picture as 24-bit colour in raster.  A file that cannot be
  // read gives the substitute picture; the entry still counts as a page.
  // Returns false for the substitute.  Pixels are decoded straight into the
  // caller's raster and not kept in the list, so a long batch needs memory
  // for one page only; the entry remembers the picture's size.
  bool LoadEntry(int index, TRasterBitmap& raster);
  // Whether the entry has been loaded, and what it gave.
  bool EntryLoaded(int index) const;
  int EntryWidth(int index) const;
  int EntryHeight(int index) const;
  bool EntryIsSubstitute(int index) const;

  // The picture shown for a file that cannot be read: a 32 x 32 page icon.
  static void MakeSubstitutePicture(TRasterBitmap& raster);

 private:
  struct Entry {
    QString source;
    QString fileName;
    int frame = 0;
    TImageParams params;
    bool loaded = false;
    bool substitute = false;
    int width = 0;
    int height = 0;
  };
  std::vector<Entry> entries_;
  std::unique_ptr<TMultiImageIO> io_;
  int holds_ = 0;
  int refreshes_ = 0;
};

}  // namespace tessaly

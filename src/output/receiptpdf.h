#pragma once
// Receipts as PDF files: the report's pages exported as JPEG page files into
// Exportone, the first page of each receipt put into the page image list and
// written as one PDF file into Exportpdf.
#include <QString>

class QListWidget;

namespace tessaly {

class TEntryPage;
class TReport;
class TReceiptPrint;
class TJPEGExportFilter;
class TMultiImageList;

// A path with one trailing "/".
QString AddTrailingSlash(const QString& path);
// True for the entries "." and "..".
bool IsDotEntry(const QString& name);
// A payer unit or receipt number as part of a file name: path separators and
// NUL cannot lead the file into another folder.
QString FileNamePart(const QString& text);

class TReceiptPdf {
 public:
  TReceiptPdf(TEntryPage* page, TReceiptPrint* print, TReport* report, TJPEGExportFilter* jpeg,
              TMultiImageList* pageImages, QListWidget* lbfiles);

  // "生成PDF文件": the receipt on the entry page as one PDF file.
  void BitBtn39Click();
  // "批量生成PDF": the first page of every receipt of the query list in one file.
  void MenuItem3Click();

  // Appends the entries found under folder (its own first, then those of its
  // sub-folders, depth first) to lbfiles2.
  void ListFilesInto(const QString& folder);
  // Empties Exportone of files and makes Exportone and Exportpdf; errors are
  // swallowed so the command goes on.
  void PrepareExportFolders();
  // Exportone/<xh>.jpg: the export target of a receipt's page files.
  static QString ExportTarget(const QString& xh);
  // Deletes a receipt's first two page files.
  static void DeleteFirstPageFiles(const QString& xh);
  // Composes the print table's rows and writes their pages as JPEG files.
  void ExportPageFiles(const QString& xh);
  // Writes the page image list as a PDF file and opens its folder.
  void WritePdfAndShowFolder(const QString& pdfName);
  // Entry index of the page list: the receipt's first page file, LZW-coded.
  void AddFirstPage(int index, const QString& xh);

 private:
  TEntryPage* page_;
  TReceiptPrint* print_;
  TReport* report_;
  TJPEGExportFilter* jpeg_;
  TMultiImageList* images_;
  QListWidget* lbfiles_;
};

// Lets pending window messages run (the window repaints) while a command
// works; the operator's input waits.  The export is synchronous, so no
// pause is needed for files to settle.
void LetEventsRun();

}  // namespace tessaly

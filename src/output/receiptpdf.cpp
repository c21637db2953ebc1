#include "output/receiptpdf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QSet>

#include "frame/datamod.h"
#include "output/batchprogress.h"
#include "output/receiptprint.h"
#include "output/report/jpegexport.h"
#include "output/report/report.h"
#include "pdf/imagelist.h"
#include "pdf/imageparams.h"
#include "platform/handler.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "platform/textformat.h"
#include "records/entrypage.h"
#include "records/loadreceipt.h"
#include "records/receipt.h"

namespace tessaly {
QString AddTrailingSlash(const QString& path) { return path.endsWith('/') ? path : path + '/'; }

bool IsDotEntry(const QString& name) { return name == "." || name == ".."; }

QString FileNamePart(const QString& text) {
  QString out = text;
  out.replace('/', '_');
  out.replace(QChar(0), '_');
  return out;
}

void LetEventsRun() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

TReceiptPdf::TReceiptPdf(TEntryPage* page, TReceiptPrint* print, TReport* report,
                         TJPEGExportFilter* jpeg, TMultiImageList* pageImages, QListWidget* lbfiles)
    : page_(page),
      print_(print),
      report_(report),
      jpeg_(jpeg),
      images_(pageImages),
      lbfiles_(lbfiles) {}

void TReceiptPdf::ListFilesInto(const QString& folder) {
  QString p = AddTrailingSlash(folder);
  QDir dir(p);
  // Paths are kept as they are: file names on Linux are case-sensitive.
  const QStringList all =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : all) lbfiles_->addItem(p + name);
  // Hidden sub-folders (names beginning with ".") are not searched, nor are
  // links to folders: the files behind them belong elsewhere.
  const QStringList folders =
      dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
  for (const QString& name : folders)
    if (!IsDotEntry(name)) ListFilesInto(p + name);
}

void TReceiptPdf::PrepareExportFolders() {
  try {
    QString one = ProgramDir() + QStringLiteral("Exportone");
    if (!QFileInfo(one).isDir()) QDir().mkdir(one);
    LetEventsRun();
    lbfiles_->clear();
    // When Exportone is itself a link, the files behind it belong to the
    // folder elsewhere: nothing is listed or deleted there.
    if (!QFileInfo(one).isSymLink()) ListFilesInto(one);
    for (int i = 0; i < lbfiles_->count(); ++i) {
      QFileInfo f(lbfiles_->item(i)->text());
      if (f.isFile()) QFile::remove(f.filePath());
    }
    LetEventsRun();
    QString pdf = ProgramDir() + QStringLiteral("Exportpdf");
    if (!QFileInfo(pdf).isDir()) QDir().mkdir(pdf);
  } catch (...) {
    // The preparation is best effort; the command goes on.
  }
}

QString TReceiptPdf::ExportTarget(const QString& xh) {
  return ProgramDir() + QStringLiteral("Exportone/") + FileNamePart(xh) + QStringLiteral(".jpg");
}

void TReceiptPdf::DeleteFirstPageFiles(const QString& xh) {
  for (int n : {1, 2}) {
    QString f = TReport::PageFileName(ExportTarget(xh), QStringLiteral("jpg"), n);
    if (QFile::exists(f)) QFile::remove(f);
  }
}

void TReceiptPdf::ExportPageFiles(const QString& xh) {
  DemoDM->qkdst->Close();
  print_->LoadTemplateOrStop();
  print_->ComposeOrStop();
  // The page files only carry the pictures into the PDF, which is synced
  // once when it is complete: they are not synced one by one.
  jpeg_->SyncFiles = false;
  try {
    report_->ExportPages(*jpeg_, ExportTarget(xh));
  } catch (...) {
    jpeg_->SyncFiles = true;
    throw;
  }
  jpeg_->SyncFiles = true;
  LetEventsRun();
}

void TReceiptPdf::WritePdfAndShowFolder(const QString& pdfName) {
  const QString file = ProgramDir() + QStringLiteral("Exportpdf/") + pdfName;
  images_->EntryIO().SavePagesAsPDFFile(file);
  OpenFolderOfWrittenFile(ProgramDir() + QStringLiteral("Exportpdf"), file);
}

void TReceiptPdf::AddFirstPage(int index, const QString& xh) {
  images_->InsertBlankEntry(index);
  images_->SetEntrySource(index, TReport::PageFileName(ExportTarget(xh), QStringLiteral("jpg"), 1) +
                                     QStringLiteral("::") + QString::number(index));
  images_->EntryIO().EntryParams(index)->PdfImageCodec = picLZW;
}

void TReceiptPdf::MenuItem3Click() {
  TQuery* list = DemoDM->qwycx;
  if (!list->Active() || list->IsEmpty()) return;
  // The receipts as the store holds them now, each read again as it is
  // written (see the batch print).
  list->DropReadRows();
  TReceiptPrint::CheckListAmountsFit();
  // A missing or broken template stops the run before any file is touched.
  print_->LoadTemplateOrStop();
  PrepareExportFolders();
  images_->RemoveAllEntries();
  images_->HoldRefresh();
  TBatchProgress progress(list->RecordCount(), page_->window());
  // The page files are named by the receipt number.  Two listed receipts
  // under one number (older data, or stores put together) would write the
  // same files, and the later picture would stand for both in the PDF: a
  // number met again in this run gets the row's place in the list after it.
  QSet<QString> named;
  TGroupedWrites grouped(DemoDM);
  int i = 0;
  for (list->First(); !list->Eof(); list->Next(), ++i) {
    progress.Step(i + 1);
    list->ReadRowAgain(list->RecNo());
    TReceiptPrint::EmptyPrintTable();
    const QString number = list->FieldByName("xh").AsString();
    QString xh = number;
    for (int n = i + 1; named.contains(xh); ++n)
      xh = number + QLatin1Char('_') + QString::number(n);
    named.insert(xh);
    DeleteFirstPageFiles(xh);
    page_->BitBtn1Click();
    LoadReceiptToEntry(*page_);
    print_->print2Click();
    ExportPageFiles(xh);
    AddFirstPage(i, xh);
  }
  grouped.Commit();
  list->First();
  images_->ReleaseRefresh();
  // Writing the pages of a long batch takes a while: the dialog says so and
  // counts the pages, and the windows repaint meanwhile.
  progress.Finishing(QStringLiteral("正在生成PDF文件"), images_->Count());
  TMultiImageIO& io = images_->EntryIO();
  io.OnPageWritten = [&progress](int done, int) { progress.FinishStep(done); };
  struct Unhook {
    TMultiImageIO& io;
    ~Unhook() { io.OnPageWritten = nullptr; }
  } unhook{io};
  WritePdfAndShowFolder(QStringLiteral("批量生成PDF_") + DateToStr(QDate::currentDate()) +
                        QStringLiteral(".PDF"));
}

void TReceiptPdf::BitBtn39Click() {
  page_->CheckRequired(false);
  page_->SettleAmounts(true);
  const TReceipt receipt = page_->ReadReceipt();
  TReceiptPrint::CheckAmountsFit(receipt);
  print_->LoadTemplateOrStop();
  PrepareExportFolders();
  const QString& xh = receipt.number;
  DeleteFirstPageFiles(xh);
  print_->BitBtn10Click();
  ExportPageFiles(xh);

  images_->RemoveAllEntries();
  AddFirstPage(0, xh);
  images_->ReleaseRefresh();
  WritePdfAndShowFolder(FileNamePart(receipt.payer) + '_' + FileNamePart(xh) +
                        QStringLiteral(".PDF"));
}

}  // namespace tessaly

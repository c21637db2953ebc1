// Writing the page image list as one PDF file, one page per entry.
#include <QFileInfo>
#include <QTemporaryFile>

#include "pdf/imagelist.h"
#include "pdf/imagepage.h"
#include "pdf/pdfdocument.h"
#include "platform/handler.h"
#include "platform/safefile.h"

namespace tessaly {

TImageParams* TMultiImageIO::EntryParams(int index) const {
  return list_ ? list_->EntryParams(index) : nullptr;
}

void TMultiImageIO::WritePages(QIODevice& out, QIODevice* spool) {
  if (!list_ || list_->Count() == 0) return;
  // One scratch raster serves every page.  With a spool each page's coded
  // image leaves memory as soon as it is made; the document reaches out only
  // once it is complete.
  TRasterBitmap scratch;
  std::unique_ptr<TPDFBuildState> document;
  for (int i = 0; i < list_->Count(); ++i) {
    const TImageParams params = *list_->EntryParams(i);
    if (i == 0) {
      document = BeginPDFBuild();
      document->Spool = spool;
      // Copying the coded pictures into the file is the last stretch of a
      // long document: it reports each page again, all pages done.
      document->OnImageEmitted = [this] {
        if (OnPageWritten) OnPageWritten(list_->Count(), list_->Count());
      };
    }
    list_->LoadEntry(i, scratch);
    AddImagePage(*document, scratch, params);
    if (OnPageWritten) OnPageWritten(i + 1, list_->Count());
  }
  FinishPDFBuild(std::move(document), out);
}

void TMultiImageIO::SavePagesAsPDF(QIODevice& out) { WritePages(out, nullptr); }

void TMultiImageIO::SavePagesAsPDFFile(const QString& fileName) {
  // The file is written to a temporary file beside it and renamed into place
  // only when complete: a failed run leaves the older file as it was.  The
  // coded pages wait in a second temporary file beside it.
  TSafeFile file(fileName);
  if (!file.Open()) throw AppError(CannotCreateFileText(fileName, file.Reason()));
  const QFileInfo target(fileName);
  QTemporaryFile spool(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                       QStringLiteral(".pages.XXXXXX"));
  if (!spool.open()) throw AppError(CannotCreateFileText(fileName, FileErrorReason(spool)));
  auto writeFailed = [&](const QString& reason) {
    file.Cancel();
    return AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
  };
  try {
    WritePages(file.Device(), &spool);
  } catch (const PdfWriteError& e) {
    throw writeFailed(e.Text());
  }
  spool.close();
  if (!file.Commit()) throw writeFailed(file.Reason());
}

}  // namespace tessaly

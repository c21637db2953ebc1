// Writing the page image list as one PDF file, one page per entry.
#include <QFile>
#include <sys/stat.h>

#include "pdf/imagelist.h"
#include "pdf/imagepage.h"
#include "pdf/pdfdocument.h"
#include "platform/handler.h"

namespace tessaly {

TImageParams* TMultiImageIO::EntryParams(int index) const {
  return list_ ? list_->EntryParams(index) : nullptr;
}

void TMultiImageIO::SavePagesAsPDF(QIODevice& out) {
  if (!list_ || list_->Count() == 0) return;
  // One scratch raster serves every page; the document stays in memory and
  // reaches out only once it is complete.
  TRasterBitmap scratch;
  std::unique_ptr<TPDFBuildState> document;
  for (int i = 0; i < list_->Count(); ++i) {
    const TImageParams params = *list_->EntryParams(i);
    if (i == 0) document = BeginPDFBuild();
    list_->LoadEntry(i, scratch);
    AddImagePage(*document, scratch, params);
  }
  FinishPDFBuild(std::move(document), out);
}

namespace {

// Only a regular file that we created is removed after a failure; a device
// or other special file named by the caller is left alone.
void RemoveIfRegularFile(const QString& fileName) {
  struct stat st {};
  const QByteArray local = QFile::encodeName(fileName);
  if (::lstat(local.constData(), &st) == 0 && S_ISREG(st.st_mode)) QFile::remove(fileName);
}

}  // namespace

void TMultiImageIO::SavePagesAsPDFFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    throw AppError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
  }
  auto writeFailed = [&](const QString& reason) {
    file.close();
    RemoveIfRegularFile(fileName);
    return AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(fileName, reason));
  };
  try {
    SavePagesAsPDF(file);
  } catch (const PdfWriteError& e) {
    throw writeFailed(e.Text());
  } catch (...) {
    // Nothing reached the file before the document was complete; an empty
    // file is of no use to anyone.
    file.close();
    RemoveIfRegularFile(fileName);
    throw;
  }
  // The file buffers what it is given: the last bytes reach the disk here.
  if (!file.flush()) throw writeFailed(file.errorString());
  file.close();
  if (file.error() != QFileDevice::NoError) throw writeFailed(file.errorString());
}

}  // namespace tessaly

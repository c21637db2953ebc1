/*
 * Writes one JPEG file per report page. The page is rendered to an image using the filter's public
 * settings, then written to the file that PageFile names for its page number.
 */
#include "output/report/jpegexport.h"

#include <QFile>

#include "output/report/report.h"
#include "platform/handler.h"
#include "platform/jpeg.h"
#include "platform/safefile.h"

namespace tessaly {

TJPEGExportFilter::TJPEGExportFilter(QObject* parent) : TExportFilter(parent) {}

QString TJPEGExportFilter::Description() const { return QStringLiteral("JPEG 图像"); }

QString TJPEGExportFilter::Extension() const { return QStringLiteral("jpg"); }

void TJPEGExportFilter::ExportPage(const TReportPage& page, int pageNo, const QString& targetName) {
  QString file = PageFile(targetName, pageNo);
  QImage image = RenderPage(page, Dpi, PixelFormat, ScaleX, ScaleY);
  QString error;
  // A failed write becomes an AppError carrying the file name and the reason, which ends the whole
  // export.
  if (!WriteJpegFile(file, image, Quality, Progressive, &error, SyncFiles))
    throw AppError(CannotCreateFileText(file, error));
}

}  // namespace tessaly

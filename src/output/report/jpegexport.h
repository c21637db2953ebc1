#pragma once
// The JPEG export filter: each page drawn on a 32-bit image at 96 dpi (an A4
// page gives 794 x 1123 pixels) and written as a 24-bit colour JPEG file,
// one file per page, named by TReport::PageFileName.
#include <QImage>

#include "output/report/exportfilter.h"

namespace tessaly {

class TJPEGExportFilter : public TExportFilter {
  Q_OBJECT
 public:
  explicit TJPEGExportFilter(QObject* parent = nullptr);

  bool ShowDialog = false;  // no options dialog: the values below are used
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  double Dpi = 96;
  QImage::Format PixelFormat = QImage::Format_RGB32;  // the page bitmap
  int Quality = 100;
  bool Progressive = true;
  // False for intermediate page files (a PDF's): written without a sync.
  bool SyncFiles = true;

  QString Description() const override;
  QString Extension() const override;
  // Raises AppError when the file cannot be written.
  void ExportPage(const TReportPage& page, int pageNo, const QString& targetName) override;
};

}  // namespace tessaly

#pragma once
// Export filters: the report hands them its pages, one by one, to write files.
// Every filter made registers itself, so the preview window can offer it.
#include <QObject>
#include <QString>
#include <vector>

#include "output/report/compose.h"

namespace tessaly {

class TExportFilter : public QObject {
  Q_OBJECT
 public:
  explicit TExportFilter(QObject* parent = nullptr);
  ~TExportFilter() override;

  // "JPEG 图像" and "jpg": shown in the preview's export choice.
  virtual QString Description() const = 0;
  virtual QString Extension() const = 0;

  // Called once before the first page and once after the last.
  virtual void BeginExport(const QString& targetName, int pageCount);
  // Writes page pageNo (from 1).  A file that cannot be written raises
  // AppError, which ends the export.
  virtual void ExportPage(const TReportPage& page, int pageNo, const QString& targetName) = 0;
  virtual void EndExport();
  // The file page pageNo (from 1) goes to: TReport::PageFileName with the
  // filter's extension.
  virtual QString PageFile(const QString& targetName, int pageNo) const;

  // The filters that exist now, in the order they were made.
  static const std::vector<TExportFilter*>& Registered();
};

}  // namespace tessaly

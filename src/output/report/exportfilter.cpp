/*
 * Keeps a list of the export filters that exist now: each constructor appends its filter and each
 * destructor removes it, so Registered gives them in creation order.
 */
#include "output/report/exportfilter.h"

#include <algorithm>

#include "output/report/report.h"

namespace tessaly {
namespace {
std::vector<TExportFilter*>& Filters() {
  // A function-local static is built on first use, so a filter made during static initialisation
  // still finds the list.
  static std::vector<TExportFilter*> filters;
  return filters;
}
}  // namespace

TExportFilter::TExportFilter(QObject* parent) : QObject(parent) { Filters().push_back(this); }

TExportFilter::~TExportFilter() {
  auto& f = Filters();
  f.erase(std::remove(f.begin(), f.end(), this), f.end());
}

void TExportFilter::BeginExport(const QString&, int) {}
void TExportFilter::EndExport() {}

QString TExportFilter::PageFile(const QString& targetName, int pageNo) const {
  return TReport::PageFileName(targetName, Extension(), pageNo);
}

const std::vector<TExportFilter*>& TExportFilter::Registered() { return Filters(); }

}  // namespace tessaly

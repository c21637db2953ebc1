#include "output/report/exportfilter.h"

#include <algorithm>

namespace tessaly {
namespace {
std::vector<TExportFilter*>& Filters() {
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

const std::vector<TExportFilter*>& TExportFilter::Registered() { return Filters(); }

}  // namespace tessaly

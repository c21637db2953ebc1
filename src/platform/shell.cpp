#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace tessaly {
namespace {
Shell* installed = nullptr;
}

Shell& CurrentShell() {
  static DesktopShell real;
  return installed ? *installed : real;
}

void InstallShell(Shell* s) { installed = s; }

void DesktopShell::OpenFolder(const QString& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void DesktopShell::OpenUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

}  // namespace tessaly

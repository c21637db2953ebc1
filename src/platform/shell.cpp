#include "platform/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/prompts.h"

namespace tessaly {
namespace {
Shell* installed = nullptr;

// How long the opener may take to report a failure; a file manager that is
// found keeps running or hands over within this time.
constexpr int kOpenerVerdictMs = 1500;
}  // namespace

Shell& CurrentShell() {
  static DesktopShell real;
  return installed ? *installed : real;
}

void InstallShell(Shell* s) { installed = s; }

void OpenFolderOfWrittenFile(const QString& folder, const QString& file) {
  if (CurrentShell().OpenFolder(folder)) return;
  CurrentPrompts().Message(
      QStringLiteral("无法打开文件夹，文件已保存在：\n%1").arg(QDir::toNativeSeparators(file)));
}

bool DesktopShell::OpenFolder(const QString& folder) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return false;
  // The process object outlives this call while the opener runs on.
  auto* process = new QProcess(QCoreApplication::instance());
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->start(opener, {QUrl::fromLocalFile(folder).toString()});
  if (!process->waitForStarted()) {
    process->deleteLater();
    return false;
  }
  if (!process->waitForFinished(kOpenerVerdictMs)) return true;  // still opening
  return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

void DesktopShell::OpenUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

}  // namespace tessaly

#include "platform/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "platform/handler.h"
#include "platform/prompts.h"

namespace tessaly {
namespace {
Shell* installed = nullptr;
}  // namespace

Shell& CurrentShell() {
  static DesktopShell real;
  return installed ? *installed : real;
}

void InstallShell(Shell* s) { installed = s; }

void OpenFolderOfWrittenFile(const QString& folder, const QString& file) {
  CurrentShell().OpenFolder(folder, [file](bool opened) {
    if (opened) return;
    CurrentPrompts().Message(
        QStringLiteral("无法打开文件夹，文件已保存在：\n%1").arg(QDir::toNativeSeparators(file)));
  });
}

void DesktopShell::OpenFolder(const QString& folder, std::function<void(bool opened)> then) {
  if (!then) then = [](bool) {};
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return then(false);
  // The process object outlives this call while the opener runs on: it may
  // take seconds to find no file manager, or run as long as the file manager
  // it started.  Its end gives the answer, from the event loop.
  auto* process = new QProcess(QCoreApplication::instance());
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  QObject::connect(process, &QProcess::finished, process,
                   [process, then](int exitCode, QProcess::ExitStatus status) {
                     process->deleteLater();
                     // An opener still running when the program ends is
                     // stopped with it; that tells nothing.
                     if (QCoreApplication::closingDown()) return;
                     RunHandler([&] { then(status == QProcess::NormalExit && exitCode == 0); });
                   });
  process->start(opener, {QUrl::fromLocalFile(folder).toString()});
  if (!process->waitForStarted()) {
    process->disconnect();
    process->deleteLater();
    then(false);
  }
}

void DesktopShell::OpenUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

}  // namespace tessaly

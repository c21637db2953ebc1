#include "platform/programdir.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace tessaly {
namespace {
QString overridden;
}

QString ProgramDir() {
  QString dir = overridden.isEmpty() ? QCoreApplication::applicationDirPath() : overridden;
  if (!dir.endsWith('/')) dir += '/';
  return dir;
}

void SetProgramDir(const QString& dir) { overridden = dir; }

QString ProgramFilePath() {
  QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  if (name.isEmpty()) name = QStringLiteral("tessaly");
  return ProgramDir() + name;
}

}  // namespace tessaly

#include "frame/ownfiles.h"

#include <QDir>
#include <QFileInfo>

#include "frame/datamod.h"
#include "frame/global.h"
#include "platform/programdir.h"

namespace tessaly {

namespace {

// The file a path leads to: links resolved, for a file that does not exist
// yet those of its folder.
QString RealPath(const QString& path) {
  const QFileInfo info(QDir::cleanPath(QDir(ProgramDir()).absoluteFilePath(path)));
  const QString real = info.canonicalFilePath();
  if (!real.isEmpty()) return real;
  // A link whose target does not exist yet would be written through.
  if (info.isSymLink()) return RealPath(info.symLinkTarget());
  const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? info.absoluteFilePath() : folder + '/' + info.fileName();
}

}  // namespace

QString TemplateFilePath() { return ProgramDir() + QStringLiteral("report/st.rmf"); }

QStringList ProgramOwnFiles() {
  QStringList files = {ProgramDir() + kDatabaseFile, TemplateFilePath()};
  files << (GlobalSettings ? GlobalSettings->IniPath : SettingsPathFor(ProgramFilePath()));
  return files;
}

bool IsProgramOwnFile(const QString& path) {
  const QString real = RealPath(path);
  for (const QString& own : ProgramOwnFiles())
    if (RealPath(own) == real) return true;
  return false;
}

}  // namespace tessaly

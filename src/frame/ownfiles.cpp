#include "frame/ownfiles.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "frame/datamod.h"
#include "frame/global.h"
#include "platform/folderlock.h"
#include "platform/programdir.h"
#include "platform/prompts.h"

namespace tessaly {

namespace {

// Not cleaned: "link/.." leads to the folder above the link's target, as the
// system resolves it when the file is written, not to the link's own folder.
QString Absolute(const QString& path) { return QDir(ProgramDir()).absoluteFilePath(path); }

// The file a path leads to: links resolved, for a file that does not exist
// yet those of its folder.
QString RealPath(const QString& path) {
  const QString absolute = Absolute(path);
  const QFileInfo info(absolute);
  const QString real = info.canonicalFilePath();
  if (!real.isEmpty()) return real;
  // A link whose target does not exist yet would be written through.
  if (info.isSymLink()) return RealPath(info.symLinkTarget());
  const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
  const QString folder = QFileInfo(absolute.left(slash + 1)).canonicalFilePath();
  return folder.isEmpty() ? QDir::cleanPath(absolute) : folder + absolute.mid(slash);
}

// Two names of one existing file (a hard link has a path of its own).
bool SameFile(const QString& a, const QString& b) {
  struct stat sa = {};
  struct stat sb = {};
  return ::stat(QFile::encodeName(Absolute(a)).constData(), &sa) == 0 &&
         ::stat(QFile::encodeName(Absolute(b)).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

QString TemplateFilePath() { return ProgramDir() + QStringLiteral("report/st.rmf"); }

QStringList ProgramOwnFiles() {
  const QString store = ProgramDir() + kDatabaseFile;
  QStringList files = {store};
  // SQLite keeps these beside the file the store's name leads to.
  for (const QString& base : {store, RealPath(store)})
    for (const char* suffix : {"-wal", "-journal", "-shm"}) files << base + QLatin1String(suffix);
  files << (GlobalSettings ? GlobalSettings->IniPath : SettingsPathFor(ProgramFilePath()));
  files << ProgramDir() + kLockFileName << TemplateFilePath();
  return files;
}

bool IsProgramOwnFile(const QString& path, bool templateAllowed) {
  const QString real = RealPath(path);
  QStringList own = ProgramOwnFiles();
  if (templateAllowed) own.removeAll(TemplateFilePath());
  for (const QString& file : own)
    if (RealPath(file) == real || SameFile(file, path)) return true;
  return false;
}

bool RefuseProgramOwnFile(const QString& path, const QString& action, bool templateAllowed) {
  if (!IsProgramOwnFile(path, templateAllowed)) return false;
  CurrentPrompts().Message(
      QStringLiteral(
          "“%1”是程序自己的文件（数据库、设置文件或报表模板），不能%2到这个文件，请另选文件名！")
          .arg(QDir::toNativeSeparators(path), action));
  return true;
}

}  // namespace tessaly

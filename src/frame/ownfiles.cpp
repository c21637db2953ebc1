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

namespace {

bool LeadsToOneOf(const QString& path, const QStringList& files) {
  const QString real = RealPath(path);
  for (const QString& file : files)
    if (RealPath(file) == real || SameFile(file, path)) return true;
  return false;
}

}  // namespace

bool IsProgramOwnFile(const QString& path, bool templateAllowed) {
  QStringList own = ProgramOwnFiles();
  if (templateAllowed) own.removeAll(TemplateFilePath());
  return LeadsToOneOf(path, own);
}

bool SettingsReachOwnFile(const QString& iniPath) {
  QStringList others = ProgramOwnFiles();
  others.removeAll(iniPath);
  return LeadsToOneOf(iniPath, others);
}

bool SettingsFileUsable(const QString& iniPath) {
  if (!SettingsReachOwnFile(iniPath)) return true;
  const QString text =
      QStringLiteral(
          "设置文件“%1”是指向程序自己的其他文件（数据库、锁文件或报表模板）的链接，"
          "程序不会写入它。程序不能启动。")
          .arg(QDir::toNativeSeparators(iniPath));
  TellWhyNoStart(text);
  return false;
}

bool IsStoreHeldElsewhere(const QString& path) {
  // Only a store that some program holds refuses the lock; any other file
  // (or one that does not exist yet) takes it and gives it back at once.
  TFolderLock probe = TFolderLock::ForStore(Absolute(path));
  return probe.TryTake() == TFolderLock::Result::Held;
}

bool RefuseWriteTarget(const QString& path, const QString& action, bool templateAllowed) {
  const QString shown = QDir::toNativeSeparators(path);
  if (IsProgramOwnFile(path, templateAllowed)) {
    CurrentPrompts().Message(
        QStringLiteral(
            "“%1”是程序自己的文件（数据库、设置文件或报表模板），不能%2到这个文件，请另选文件名！")
            .arg(shown, action));
    return true;
  }
  if (IsStoreHeldElsewhere(path)) {
    CurrentPrompts().Message(
        QStringLiteral("“%1”是另一个正在运行的程序的数据库，不能%2到这个文件，请另选文件名！")
            .arg(shown, action));
    return true;
  }
  return false;
}

}  // namespace tessaly

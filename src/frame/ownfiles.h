#pragma once
// The files the program itself lives on: the store with the files SQLite
// keeps beside it, the settings file, the lock file and the report template.
// A file the operator names for an export or a save must never be one of
// them, nor the store of another program that runs.
#include <QString>
#include <QStringList>

namespace tessaly {

// Path of the report template: report/st.rmf below the program folder.
QString TemplateFilePath();
// The store and its -wal, -journal and -shm files, the settings file, the
// lock file and the report template.
QStringList ProgramOwnFiles();
// True when path leads to one of them, also through symbolic or hard links
// or "..".  With templateAllowed the report template does not count (the
// designer saving the template).
bool IsProgramOwnFile(const QString& path, bool templateAllowed = false);
// True when the settings file at iniPath leads to another of them (the
// store, the lock file, the template), through a link: writing the settings
// there would destroy that file.
bool SettingsReachOwnFile(const QString& iniPath);
// At start: false, after telling the operator why in a plain message box
// (the text also goes to the standard error output), when the settings file
// leads to another of the program's own files; the program must not go on.
bool SettingsFileUsable(const QString& iniPath);
// True when path leads to a store that another running program holds (its
// store lock is taken): a file written there replaces that program's store.
bool IsStoreHeldElsewhere(const QString& path);
// When path leads to one of the program's own files or to a store another
// running program holds: says so in a plain message box, naming what was to
// be done ("导出", "保存", "打印"), and returns true; nothing may then be
// written.
bool RefuseWriteTarget(const QString& path, const QString& action, bool templateAllowed = false);

}  // namespace tessaly

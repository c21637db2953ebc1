#pragma once
// The files the program itself lives on: the store with the files SQLite
// keeps beside it, the settings file, the lock file and the report template.
// A file the operator names for an export or a save must never be one of
// them.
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
// When path leads to one of them: says so in a plain message box, naming
// what was to be done ("导出", "保存"), and returns true; nothing may then be
// written.
bool RefuseProgramOwnFile(const QString& path, const QString& action, bool templateAllowed = false);

}  // namespace tessaly

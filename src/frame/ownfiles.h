#pragma once
// The files the program itself lives on: the store, the settings file and
// the report template.  A file the operator names for an export must never
// be one of them.
#include <QString>
#include <QStringList>

namespace tessaly {

// Path of the report template: report/st.rmf below the program folder.
QString TemplateFilePath();
// The store, the settings file and the report template.
QStringList ProgramOwnFiles();
// True when path leads to one of them, also through links or "..".
bool IsProgramOwnFile(const QString& path);

}  // namespace tessaly

#pragma once
#include <QString>

namespace tessaly {

// The program folder, with its trailing "/": the folder of the running
// program file unless SetProgramDir chose another (tests, installs).
QString ProgramDir();
void SetProgramDir(const QString& dir);
// Full path of the running program file (or of its stand-in under an override).
QString ProgramFilePath();

}  // namespace tessaly

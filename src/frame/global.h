#pragma once
// The settings object: fifteen text settings kept in the settings file beside
// the program.  Created before any window, saved after every change and once
// more when destroyed.
#include <QByteArray>
#include <QString>
#include <array>

namespace tessaly {

class TGlobal {
 public:
  // The number of settings in the file.
  static constexpr size_t kKeyCount = 15;

  TGlobal();
  ~TGlobal();
  TGlobal(const TGlobal&) = delete;
  TGlobal& operator=(const TGlobal&) = delete;

  void LoadSettings();
  // Writes all fifteen keys, each on one line: line breaks in a value become
  // blanks (in the field as well), so the file reads back to the same values.
  // The older file stays when the new one cannot be written completely, and
  // "Unable to write to %s" is raised with the system's reason.
  void SaveSettings();

  QString IniPath;
  QString str_zg;
  QString str_kj;
  QString str_skr;
  QString str_bt;
  QString str_qy;
  QString strdyf;
  QString strdyfs1;
  QString strdyfs2;
  QString strdjbt;
  QString kjy;
  QString jzy;
  QString cny;
  QString jsry;
  QString ss_czy;
  QString ss_dy;

 private:
  // Each key's value as read and the file's line that held it: a value that
  // nothing changed is written back as that very line, byte for byte.
  struct Loaded {
    QString value;
    QByteArray line;  // empty when the file had no such key
  };
  std::array<Loaded, kKeyCount> loaded_;
};

// The one instance; exists from before the main window until after it closed.
extern TGlobal* GlobalSettings;

// Settings file of a program file: its extension replaced by ".ini", or
// ".ini" appended when it has none ("tessaly" -> "tessaly.ini").
QString SettingsPathFor(const QString& programFile);

}  // namespace tessaly

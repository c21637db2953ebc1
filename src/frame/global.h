#pragma once
// The settings object: fifteen text settings kept in the settings file beside
// the program.  Created before any window, saved after every change and once
// more when destroyed.
#include <QString>

namespace tessaly {

class TGlobal {
 public:
  TGlobal();
  ~TGlobal();
  TGlobal(const TGlobal&) = delete;
  TGlobal& operator=(const TGlobal&) = delete;

  void LoadSettings();
  // Writes all fifteen keys; raises "Unable to write to %s" when it cannot.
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
};

// The one instance; exists from before the main window until after it closed.
extern TGlobal* GlobalSettings;

// Settings file of a program file: its extension replaced by ".ini", or
// ".ini" appended when it has none ("tessaly" -> "tessaly.ini").
QString SettingsPathFor(const QString& programFile);

}  // namespace tessaly

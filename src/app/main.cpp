// Start and end of the program: the program folder locked, settings, main
// window, data module, login (from the main window's first showing), the
// message loop, settings saved.
#include <QApplication>

#include "app/formmain.h"
#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "frame/ownfiles.h"
#include "platform/folderlock.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/safefile.h"
#include "platform/translations.h"

using namespace tessaly;

int main(int argc, char** argv) {
  // A file-size limit then fails the write, which is reported, instead of
  // ending the program with a cut file.
  IgnoreFileSizeSignal();
  QApplication app(argc, argv);
  InstallChineseTranslations(&app);
  // A second program on the same folder stops before it reads or writes
  // anything there.
  TFolderLock lock(ProgramDir());
  if (!lock.Take()) return 1;
  // So does one whose store is another program's store under another name
  // (a symbolic or a hard link): the lock lies on the store file itself.
  TFolderLock storeLock = TFolderLock::ForStore(ProgramDir() + kDatabaseFile);
  if (!storeLock.Take()) return 1;
  // The settings are written when the program ends: never through a link
  // onto the store or another file the program lives on.
  if (!SettingsFileUsable(SettingsPathFor(ProgramFilePath()))) return 1;
  GlobalSettings = new TGlobal;
  QApplication::setApplicationName(kAppTitle);
  int rc = 0;
  {
    TFormmain mainWindow;
    Formmain = &mainWindow;
    DemoDM = new TDemoDM;
    mainWindow.ConnectDataModule();
    Formdl = new TFormdl(&mainWindow);
    mainWindow.showMaximized();
    if (!mainWindow.Terminated()) rc = app.exec();
    delete Formdl;
    Formdl = nullptr;
    delete DemoDM;
    DemoDM = nullptr;
    Formmain = nullptr;
  }
  delete GlobalSettings;  // writes every setting once more
  GlobalSettings = nullptr;
  return rc;
}

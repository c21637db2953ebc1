// Start and end of the program: settings, main window, data module, login
// (from the main window's first showing), the message loop, settings saved.
#include <QApplication>

#include "app/formmain.h"
#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "platform/prompts.h"
#include "platform/translations.h"

using namespace tessaly;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallChineseTranslations(&app);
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

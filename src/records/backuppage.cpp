#include "records/backuppage.h"

#include <QPushButton>
#include <memory>

#include "frame/backup.h"
#include "platform/handler.h"
#include "platform/modaluse.h"
#include "records/zxbz.h"

namespace tessaly {

TBackupPage::TBackupPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
  Wire(ui.SpeedButton36, &QPushButton::clicked, this, &TBackupPage::SpeedButton36Click);
  Wire(ui.BitBtn26, &QPushButton::clicked, this, &TBackupPage::BitBtn26Click);
}

void TBackupPage::SpeedButton36Click() {
  ModalUse<TFormxtbf> dialog(Formxtbf, window());
  dialog.Exec();
  if (dialog->ConnectionCycled() && AfterBackup) AfterBackup();
}

void TBackupPage::BitBtn26Click() {
  ModalUse<TFormzxbz> dialog(Formzxbz, window());
  dialog.Exec();
}

}  // namespace tessaly

#include "records/backuppage.h"

#include <QPushButton>
#include <memory>

#include "frame/backup.h"
#include "platform/handler.h"
#include "records/zxbz.h"

namespace tessaly {

TBackupPage::TBackupPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
  connect(ui.SpeedButton36, &QPushButton::clicked, this,
          [this] { RunHandler([this] { SpeedButton36Click(); }); });
  connect(ui.BitBtn26, &QPushButton::clicked, this,
          [this] { RunHandler([this] { BitBtn26Click(); }); });
}

void TBackupPage::SpeedButton36Click() {
  auto dialog = std::make_unique<TFormxtbf>(window());
  Formxtbf = dialog.get();
  struct Clear {
    ~Clear() { Formxtbf = nullptr; }
  } clear;
  dialog->exec();
  if (dialog->ConnectionCycled() && AfterBackup) AfterBackup();
}

void TBackupPage::BitBtn26Click() {
  auto dialog = std::make_unique<TFormzxbz>(window());
  Formzxbz = dialog.get();
  struct Clear {
    ~Clear() { Formzxbz = nullptr; }
  } clear;
  dialog->exec();
}

}  // namespace tessaly

#include "records/backuppage.h"

namespace tessaly {

TBackupPage::TBackupPage(QWidget* parent) : QWidget(parent) { ui.setupUi(this); }

}  // namespace tessaly

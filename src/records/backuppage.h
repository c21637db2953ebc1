#pragma once
// The backup page (TabSheet3): "数据备份" opens the backup dialog, "在线帮助"
// the support dialog.
#include <QWidget>

#include "ui_tabsheet3.h"

namespace tessaly {

class TBackupPage : public QWidget {
  Q_OBJECT
 public:
  explicit TBackupPage(QWidget* parent = nullptr);

  Ui::TabSheet3 ui;
};

}  // namespace tessaly

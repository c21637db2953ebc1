#pragma once
// The backup page (TabSheet3): "数据备份" opens the backup dialog, "在线帮助"
// the support dialog.
#include <QWidget>
#include <functional>

#include "ui_tabsheet3.h"

namespace tessaly {

class TBackupPage : public QWidget {
  Q_OBJECT
 public:
  explicit TBackupPage(QWidget* parent = nullptr);

  void SpeedButton36Click();  // "数据备份": the backup dialog
  void BitBtn26Click();       // "在线帮助": the support dialog

  // Runs after the backup dialog has closed when a backup closed the
  // connection and opened it again; every list of the data module is closed
  // by then.  May stay empty: the pages reopen their lists when turned to.
  std::function<void()> AfterBackup;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::TabSheet3 ui;
};

}  // namespace tessaly

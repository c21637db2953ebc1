#pragma once
// The master-data page (TabSheet4): payer units (DBGrid2), collection items
// (DBGrid8) and operators (DBGrid4), side by side.
#include <QWidget>

#include "ui_tabsheet4.h"

namespace tessaly {

class TMasterPage : public QWidget {
  Q_OBJECT
 public:
  explicit TMasterPage(QWidget* parent = nullptr);

  Ui::TabSheet4 ui;
};

}  // namespace tessaly

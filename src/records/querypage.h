#pragma once
// The query page (TabSheet2): the filters, the receipt list DBGrid1, the sum
// panel ssbb2 and the batch button BitBtn38 with its menu popdy.  lbfiles2 is
// a hidden list box the PDF commands use as scratch space.
#include <QWidget>

#include "ui_tabsheet2.h"

class QAction;
class QMenu;

namespace tessaly {

class TQueryPage : public QWidget {
  Q_OBJECT
 public:
  explicit TQueryPage(QWidget* parent = nullptr);

  Ui::TabSheet2 ui;

  // The batch menu.  No control carries it as its context menu; only
  // BitBtn38 pops it up.  MenuItem2 is the separator line.
  QMenu* popdy = nullptr;
  QAction* MenuItem1 = nullptr;  // "批量打印"
  QAction* MenuItem2 = nullptr;  // separator
  QAction* MenuItem3 = nullptr;  // "批量生成PDF"
};

}  // namespace tessaly

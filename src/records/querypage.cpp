#include "records/querypage.h"

#include <QAction>
#include <QMenu>

namespace tessaly {

TQueryPage::TQueryPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);

  // The sum panels belong in the status bar's own row: panel 0 the fixed
  // caption, panel 1 the sum.
  ui.ssbb2->addWidget(ui.ssbb2Panel0);
  ui.ssbb2->addWidget(ui.ssbb2Panel1);

  popdy = new QMenu(this);
  popdy->setObjectName(QStringLiteral("popdy"));
  MenuItem1 = popdy->addAction(QStringLiteral("批量打印"));
  MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
  MenuItem2 = popdy->addSeparator();
  MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
  MenuItem3 = popdy->addAction(QStringLiteral("批量生成PDF"));
  MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
}

}  // namespace tessaly

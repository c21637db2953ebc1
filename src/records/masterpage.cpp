#include "records/masterpage.h"

namespace tessaly {

TMasterPage::TMasterPage(QWidget* parent) : QWidget(parent) { ui.setupUi(this); }

}  // namespace tessaly

#include "platform/focus.h"

#include <QComboBox>
#include <QLineEdit>

namespace tessaly {

void SelectWholeText(QWidget* w) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    edit->selectAll();
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    if (QLineEdit* line = combo->lineEdit()) line->selectAll();
  }
}

void FocusAndSelect(QWidget* w) {
  if (!w) return;
  w->setFocus(Qt::OtherFocusReason);
  // An editable drop-down box passes the focus on to its line edit.
  SelectWholeText(w);
}

}  // namespace tessaly

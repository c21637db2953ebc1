#include "records/datebutton.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "platform/focus.h"
#include "platform/handler.h"
#include "platform/modaluse.h"
#include "platform/textformat.h"
#include "records/pickers.h"

namespace tessaly {

TDateButton::TDateButton(QLineEdit* box, QPushButton* button, QWidget* next)
    : QObject(box), box_(box), button_(button), next_(next) {
  connect(qApp, &QApplication::focusChanged, this, &TDateButton::FocusChanged);
}

void TDateButton::FocusChanged(QWidget* old, QWidget* now) {
  // No focus widget at all means the window lost the activation (a dialog
  // opened, another program came up): that is not leaving the box.
  if (!now || !box_ || !button_) return;
  if (now == box_)
    Enter();
  else if (old == box_)
    Exit();
  else if (old == button_)
    button_->hide();
}

void TDateButton::Enter() {
  if (button_) button_->show();
}

void TDateButton::Exit() {
  if (button_ && QApplication::focusWidget() != button_) button_->hide();
}

void TDateButton::Click() {
  struct HideButton {
    TDateButton* self;
    ~HideButton() {
      if (self->button_) self->button_->hide();
    }
  } hide{this};
  ModalUse<TBrDateForm> dialog(BrDateForm, box_ ? box_->window() : nullptr);
  if (dialog.Exec() != TBrDateForm::kConfirmed || !box_) return;
  box_->setText(DateTimeToStr(dialog->PickedDate()));
  if (next_) FocusAndSelect(next_);
}

TDateButton* AttachDateButton(QLineEdit* box, QPushButton* button, QWidget* next) {
  auto* link = new TDateButton(box, button, next);
  QSizePolicy policy = button->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  button->setSizePolicy(policy);
  button->setFocusPolicy(Qt::ClickFocus);
  button->setText(QStringLiteral(">>>"));
  button->setVisible(box->hasFocus());
  Wire(button, &QPushButton::clicked, link, &TDateButton::Click);
  return link;
}

}  // namespace tessaly

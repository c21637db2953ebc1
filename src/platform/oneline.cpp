#include "platform/oneline.h"

#include <QEvent>
#include <QLineEdit>
#include <algorithm>

namespace tessaly {

QString OnOneLine(const QString& text) {
  QString out = text;
  out.replace(QLatin1String("\r\n"), QLatin1String(" "));
  out.replace(QLatin1Char('\r'), QLatin1Char(' '));
  out.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return out;
}

QValidator::State TOneLineValidator::validate(QString& input, int& pos) const {
  if (!input.contains(QLatin1Char('\r')) && !input.contains(QLatin1Char('\n'))) return Acceptable;
  // The cursor stays behind the same character.
  const qsizetype at = OnOneLine(input.left(pos)).size();
  input = OnOneLine(input);
  pos = static_cast<int>(std::min(at, input.size()));
  return Acceptable;
}

void KeepOnOneLine(QLineEdit* box) { box->setValidator(new TOneLineValidator(box)); }

void KeepOnOneLine(QWidget* root) {
  for (QLineEdit* box : root->findChildren<QLineEdit*>()) KeepOnOneLine(box);
}

namespace {

// Keeps wheel events from the widget it watches; with onlyUnfocused, only
// while that widget does not have the focus.  The event is left unaccepted,
// so Qt offers it to the widget's parents.
class TWheelGuard : public QObject {
 public:
  TWheelGuard(QWidget* watched, bool onlyUnfocused)
      : QObject(watched), onlyUnfocused_(onlyUnfocused) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel) {
      auto* box = static_cast<QWidget*>(watched);
      if (!onlyUnfocused_ || !box->hasFocus()) {
        event->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool onlyUnfocused_;
};

}  // namespace

void WheelOnlyWhenFocused(QWidget* box) {
  box->setFocusPolicy(Qt::StrongFocus);
  box->installEventFilter(new TWheelGuard(box, true));
}

void TakeNoWheel(QWidget* w) { w->installEventFilter(new TWheelGuard(w, false)); }

}  // namespace tessaly

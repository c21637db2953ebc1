#include "platform/oneline.h"

#include <QComboBox>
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

class TWheelGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel) {
      auto* box = static_cast<QWidget*>(watched);
      if (!box->hasFocus()) {
        event->ignore();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void WheelOnlyWhenFocused(QComboBox* box) {
  box->setFocusPolicy(Qt::StrongFocus);
  box->installEventFilter(new TWheelGuard(box));
}

}  // namespace tessaly

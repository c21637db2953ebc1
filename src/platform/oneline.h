#pragma once
// One-line text boxes and stray input: text pasted or dropped into a box may
// carry line breaks, which the box cannot show as such while the store keeps
// them and the paper prints a second line; and a mouse wheel turned over a
// drop-down or number box changes it even when the operator is in another
// box, and over the page tabs it turns pages.
#include <QValidator>

class QLineEdit;
class QWidget;

namespace tessaly {

// Keeps a box's text on one line: every line break (CR LF, CR or LF) that is
// typed, pasted, dropped or set becomes one blank; nothing else changes.
class TOneLineValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// The text with each line break as one blank.
QString OnOneLine(const QString& text);

// Keeps box on one line (TOneLineValidator).
void KeepOnOneLine(QLineEdit* box);
// Keeps every text box below root on one line, the edit lines of drop-down
// boxes included.
void KeepOnOneLine(QWidget* root);

// The wheel steps through the box's list or value (a drop-down box, a number
// box) only while the box has the focus, given by a click or Tab; turned over
// it from elsewhere it changes nothing, takes no focus and goes on to the
// box's parents, so a scroll area around the box scrolls.
void WheelOnlyWhenFocused(QWidget* box);

// The wheel does nothing over w (a tab bar, whose wheel would turn pages).
void TakeNoWheel(QWidget* w);

}  // namespace tessaly

#pragma once
// A date box with its ">>>" button.  The button shows while the box or the
// button itself has the focus and hides as soon as the focus goes anywhere
// else; its click opens the date dialog, which writes the picked date into the
// box ("yyyy-MM-dd") and moves the focus on.
#include <QObject>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QWidget;

namespace tessaly {

class TDateButton : public QObject {
  Q_OBJECT
 public:
  // next: the control that takes the focus after a confirmed pick (none: the
  // focus stays).  Owned by the box.
  TDateButton(QLineEdit* box, QPushButton* button, QWidget* next = nullptr);

  // The box got the focus: the button shows.
  void Enter();
  // The box lost the focus: the button hides unless it now has the focus itself.
  void Exit();
  // The button's click: the date dialog; on "确定" the box takes the picked
  // date and the focus moves to next.  The button is hidden afterwards.
  void Click();

  QLineEdit* Box() const { return box_; }
  QPushButton* Button() const { return button_; }

 private:
  void FocusChanged(QWidget* old, QWidget* now);

  QPointer<QLineEdit> box_;
  QPointer<QPushButton> button_;
  QPointer<QWidget> next_;
};

// Wires box and button: focus shows/hides the button, its click runs Click()
// inside RunHandler.  The query page calls it for Edit17/BitBtn18 (next
// Edit18) and Edit18/BitBtn19 (no next).  The button starts hidden, keeps its
// place in the layout while hidden, and is never reached by Tab.
TDateButton* AttachDateButton(QLineEdit* box, QPushButton* button, QWidget* next = nullptr);

}  // namespace tessaly

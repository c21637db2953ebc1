#pragma once
// The operator login.  Opens the database connection for the whole run, lists
// the operator numbers and checks number and password.
#include <QDialog>

#include "ui_formdl.h"

namespace tessaly {

class TFormdl : public QDialog {
  Q_OBJECT
 public:
  explicit TFormdl(QWidget* parent = nullptr);

  // Shows the dialog modally; true after a successful login, false when the
  // program must end ("退出", or a database that cannot be opened).
  bool Execute();
  // True once "退出" or a failed connection asked the program to end.
  bool Terminated() const { return terminated_; }

  void FormShow();
  void ComboBox1KeyPress(QKeyEvent* event);
  void Edit1KeyPress(QKeyEvent* event);
  void BitBtn1Click();
  void BitBtn2Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::Formdl ui;

  void Terminate();
  // Puts the dialog, frame included, in the middle of its screen's free part.
  void CentreOnScreen();
  bool loggedIn_ = false;
  bool terminated_ = false;
};

extern TFormdl* Formdl;

}  // namespace tessaly

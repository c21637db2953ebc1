#pragma once
// The add-payer dialog of the master-data page: each "保存" stores the typed
// name as a new payer unit, without pinyin initials, and shows it in the
// payer-unit list; the dialog stays open, its name box ready for the next name.
#include <QDialog>

#include "ui_xzjkdw.h"

namespace tessaly {

class TFormxzjkdw : public QDialog {
  Q_OBJECT
 public:
  explicit TFormxzjkdw(QWidget* parent = nullptr);

  void BitBtn1Click();  // "保存"
  void BitBtn2Click();  // "返回"

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::Formxzjkdw ui;
};

// The dialog while it is shown.
extern TFormxzjkdw* Formxzjkdw;

}  // namespace tessaly

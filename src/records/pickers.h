#pragma once
// The small modal dialogs that fill boxes of the main window: the payer
// picker behind the payer lookup, the item picker behind the ">>>" of the item
// rows, and the date dialog behind the ">>>" of the date boxes.
//
// The two grid pickers show a query of the data module that the caller has
// just opened; the pick is that query's current row when the dialog closes.
// Both report a confirmation through their modal result (6 confirmed, 7
// cancelled), which the caller reads from the dialog's exec.
#include <QDateTime>
#include <QDialog>

#include "records/pickergrid.h"
#include "ui_dcjkdw.h"
#include "ui_dcwpxx.h"
#include "ui_pickdate.h"

namespace tessaly {

// Payer picker over qdw7.
class TFormdcjkdw : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kConfirmed = 6;
  static constexpr int kCancelled = 7;

  explicit TFormdcjkdw(QWidget* parent = nullptr);

  void BitBtn1Click();  // "确定": closes with modal result 6
  void BitBtn2Click();  // "取消": closes with modal result 7
  void DBGrid1KeyPress(QChar& key);
  void DBGrid1DblClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::Formdcjkdw ui;
};

// Item picker over qdcwp, with its own search.
class TFormdcwpxx : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kConfirmed = 6;
  static constexpr int kCancelled = 7;

  explicit TFormdcwpxx(QWidget* parent = nullptr);

  void FormShow();
  void BitBtn1Click();  // "确定": modal result 6
  void BitBtn2Click();  // "取消": modal result 7
  void BitBtn3Click();  // "查询": search by item name or description
  void DBGrid1KeyPress(QChar& key);
  void DBGrid1DblClick();

  // Closing the window or Esc counts as cancellation.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::Formdcwpxx ui;
};

// Date dialog: a month calendar, the year/month/day read-out and the
// stepping buttons.  Modal result 1 confirms, 2 cancels.
class TBrDateForm : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kConfirmed = 1;
  static constexpr int kCancelled = 2;

  explicit TBrDateForm(QWidget* parent = nullptr);

  void FormShow();
  void FormActivate();
  void CalendarChange();
  void prioryearClick();
  void nextyearClick();
  void PrevMonthBtnClick();
  void NextMonthBtnClick();
  void CalendarDblClick();
  void okBtnClick();
  void cancelBtnClick();

  // The selected date, without time of day.
  QDateTime PickedDate() const;

  // Esc cancels with modal result 2.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::BrDateForm ui;

  void StepTo(const QDate& date);
};

// The dialog of each kind while it is shown (nullptr otherwise).
extern TFormdcjkdw* Formdcjkdw;
extern TFormdcwpxx* Formdcwpxx;
extern TBrDateForm* BrDateForm;

}  // namespace tessaly

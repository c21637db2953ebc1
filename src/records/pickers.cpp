#include "records/pickers.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>

#include "frame/datamod.h"
#include "platform/handler.h"

namespace tessaly {

TFormdcjkdw* Formdcjkdw = nullptr;
TFormdcwpxx* Formdcwpxx = nullptr;
TBrDateForm* BrDateForm = nullptr;

namespace {

// Fixed dialog frame: a title bar without buttons, or with the close box only.
void FixFrame(QDialog* dialog, bool closeBox) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeBox) flags |= Qt::WindowCloseButtonHint;
  dialog->setWindowFlags(flags);
  dialog->setSizeGripEnabled(false);
}

}  // namespace

// ---------------------------------------------------------------- payer picker

TFormdcjkdw::TFormdcjkdw(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  FixFrame(this, false);
  DemoDM->qdw7_s->SetTitle(QStringLiteral("jkdwmc"), QStringLiteral("交款单位名称"));
  ui.DBGrid1->Attach(DemoDM->qdw7_s, {QStringLiteral("jkdwmc")});
  Wire(ui.BitBtn1, &QPushButton::clicked, this, &TFormdcjkdw::BitBtn1Click);
  Wire(ui.BitBtn2, &QPushButton::clicked, this, &TFormdcjkdw::BitBtn2Click);
  // The grid reports Enter and double-click on a row alike.
  Wire(ui.DBGrid1, &TDBGrid::rowActivated, this, &TFormdcjkdw::DBGrid1DblClick);
}

void TFormdcjkdw::BitBtn1Click() { done(kConfirmed); }

void TFormdcjkdw::BitBtn2Click() { done(kCancelled); }

void TFormdcjkdw::DBGrid1KeyPress(QChar& key) {
  if (key == QChar(13)) BitBtn1Click();
}

void TFormdcjkdw::DBGrid1DblClick() { BitBtn1Click(); }

void TFormdcjkdw::keyPressEvent(QKeyEvent* event) {
  // Neither button is the cancel button: Esc does nothing.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- item picker

TFormdcwpxx::TFormdcwpxx(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  FixFrame(this, true);
  DemoDM->qdcwp_s->SetTitle(QStringLiteral("bh"), QStringLiteral("征收项目"));
  DemoDM->qdcwp_s->SetTitle(QStringLiteral("dw"), QStringLiteral("单位"));
  ui.DBGrid1->Attach(DemoDM->qdcwp_s, {QStringLiteral("bh"), QStringLiteral("dw")});
  Wire(ui.BitBtn1, &QPushButton::clicked, this, &TFormdcwpxx::BitBtn1Click);
  Wire(ui.BitBtn2, &QPushButton::clicked, this, &TFormdcwpxx::BitBtn2Click);
  Wire(ui.BitBtn3, &QPushButton::clicked, this, &TFormdcwpxx::BitBtn3Click);
  Wire(ui.DBGrid1, &TDBGrid::rowActivated, this, &TFormdcwpxx::DBGrid1DblClick);
}

void TFormdcwpxx::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) RunHandler([this] { FormShow(); });
}

void TFormdcwpxx::FormShow() { ui.DBGrid1->setFocus(); }

void TFormdcwpxx::BitBtn1Click() { done(kConfirmed); }

void TFormdcwpxx::BitBtn2Click() { done(kCancelled); }

void TFormdcwpxx::reject() { done(kCancelled); }

void TFormdcwpxx::BitBtn3Click() {
  TQuery* q = DemoDM->qdcwp;
  // The search text anywhere in the name or the description; its own "%",
  // "_" and "\" match themselves.
  const QString pattern = '%' + LikeLiteral(ui.Edit1->text()) + '%';
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(
      QStringLiteral("select * from  x_spmcb where bh like :bh escape '\\' or mc like :mc escape "
                     "'\\'  order by bh "));
  q->ParamByName(QStringLiteral("bh")).SetString(pattern);
  q->ParamByName(QStringLiteral("mc")).SetString(pattern);
  q->Open();
}

void TFormdcwpxx::DBGrid1KeyPress(QChar& key) {
  if (key == QChar(13)) BitBtn1Click();
}

void TFormdcwpxx::DBGrid1DblClick() { BitBtn1Click(); }

// ---------------------------------------------------------------- date dialog

TBrDateForm::TBrDateForm(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  FixFrame(this, false);
  // Chinese weekday names (日 一 … 六) and month names whatever the user's
  // locale; the week starts on Sunday.
  ui.Calendar->setLocale(QLocale(QLocale::Chinese, QLocale::China));
  ui.Calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
  ui.Calendar->setFirstDayOfWeek(Qt::Sunday);
  // Starts on today and does not follow the clock afterwards.
  ui.Calendar->setSelectedDate(QDate::currentDate());
  CalendarChange();
  Wire(ui.Calendar, &QCalendarWidget::selectionChanged, this, &TBrDateForm::CalendarChange);
  // The calendar reports Enter and a double-click on a day as "activated".
  Wire(ui.Calendar, &QCalendarWidget::activated, this, &TBrDateForm::CalendarDblClick);
  Wire(ui.prioryear, &QPushButton::clicked, this, &TBrDateForm::prioryearClick);
  Wire(ui.nextyear, &QPushButton::clicked, this, &TBrDateForm::nextyearClick);
  Wire(ui.PrevMonthBtn, &QPushButton::clicked, this, &TBrDateForm::PrevMonthBtnClick);
  Wire(ui.NextMonthBtn, &QPushButton::clicked, this, &TBrDateForm::NextMonthBtnClick);
  Wire(ui.okBtn, &QPushButton::clicked, this, &TBrDateForm::okBtnClick);
  Wire(ui.cancelBtn, &QPushButton::clicked, this, &TBrDateForm::cancelBtnClick);
}

void TBrDateForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) RunHandler([this] { FormShow(); });
}

void TBrDateForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    RunHandler([this] { FormActivate(); });
}

void TBrDateForm::FormShow() { ui.Calendar->setFocus(); }

void TBrDateForm::FormActivate() { CalendarChange(); }

void TBrDateForm::CalendarChange() {
  QDate d = ui.Calendar->selectedDate();
  ui.nf->setText(QString::number(d.year()));
  ui.yf->setText(QString::number(d.month()));
  ui.rq->setText(QString::number(d.day()));
}

void TBrDateForm::StepTo(const QDate& date) {
  if (date.isValid()) ui.Calendar->setSelectedDate(date);
}

// A year step from 29 February lands on 28 February; a month step keeps the
// day where the month has it, else takes the month's last day.
void TBrDateForm::prioryearClick() { StepTo(ui.Calendar->selectedDate().addYears(-1)); }
void TBrDateForm::nextyearClick() { StepTo(ui.Calendar->selectedDate().addYears(1)); }
void TBrDateForm::PrevMonthBtnClick() { StepTo(ui.Calendar->selectedDate().addMonths(-1)); }
void TBrDateForm::NextMonthBtnClick() { StepTo(ui.Calendar->selectedDate().addMonths(1)); }

void TBrDateForm::CalendarDblClick() { okBtnClick(); }

void TBrDateForm::okBtnClick() { done(kConfirmed); }

void TBrDateForm::cancelBtnClick() { done(kCancelled); }

void TBrDateForm::reject() { done(kCancelled); }

QDateTime TBrDateForm::PickedDate() const {
  return QDateTime(ui.Calendar->selectedDate(), QTime(0, 0));
}

}  // namespace tessaly

#include "frame/dl.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QScreen>

#include "frame/datamod.h"
#include "frame/global.h"
#include "frame/password.h"
#include "platform/focus.h"
#include "platform/handler.h"
#include "platform/programdir.h"
#include "platform/prompts.h"

namespace tessaly {

TFormdl* Formdl = nullptr;

TFormdl::TFormdl(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  QFont f = font();
  f.setPointSizeF(10.5);  // a form file takes whole points only
  setFont(f);
  // No close box and no system menu: the dialog is left by its two buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  ui.ComboBox1->setCompleter(nullptr);
  ui.ComboBox1->installEventFilter(this);
  if (ui.ComboBox1->lineEdit()) ui.ComboBox1->lineEdit()->installEventFilter(this);
  ui.Edit1->installEventFilter(this);
  Wire(ui.BitBtn1, &QPushButton::clicked, this, &TFormdl::BitBtn1Click);
  Wire(ui.BitBtn2, &QPushButton::clicked, this, &TFormdl::BitBtn2Click);
}

bool TFormdl::Execute() {
  loggedIn_ = false;
  exec();
  return loggedIn_ && !terminated_;
}

void TFormdl::showEvent(QShowEvent* event) {
  // QDialog places the dialog over the middle of its parent; the login opens
  // while the main window is being shown maximised, before it has its
  // maximised place, so it goes in the middle of the screen's free part.
  QDialog::showEvent(event);
  if (!event->spontaneous()) CentreOnScreen();
  RunHandler([this] { FormShow(); });
}

void TFormdl::CentreOnScreen() {
  QScreen* on = parentWidget() ? parentWidget()->window()->screen() : screen();
  if (!on) return;
  QRect frame = frameGeometry();
  frame.moveCenter(on->availableGeometry().center());
  move(frame.topLeft());  // a window's position is that of its frame
}

void TFormdl::FormShow() {
  DemoDM->CloseConnection();
  DemoDM->ConnectionString = ProgramDir() + kDatabaseFile;
  if (!DemoDM->OpenConnection()) {
    // A store of a later program, or one that could not be brought forward,
    // says why below.
    QString text = QStringLiteral("data error");
    if (!DemoDM->OpenError().isEmpty()) text += QLatin1Char('\n') + DemoDM->OpenError();
    CurrentPrompts().Message(text);
    terminated_ = true;
    // Leaves the modal loop once it runs; nothing else of the start-up follows.
    QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    return;
  }
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select * from zgxxb order by iid "));
  q->Open();
  ui.ComboBox1->clear();
  ui.ComboBox1->setEditText(QString());
  for (q->First(); !q->Eof(); q->Next()) ui.ComboBox1->addItem(q->FieldByName("py").AsString());
  q->Close();
  ui.ComboBox1->setEditText(GlobalSettings->ss_czy);
  FocusAndSelect(ui.ComboBox1);
}

bool TFormdl::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (watched == ui.Edit1) {
        Edit1KeyPress(key);
        return true;
      }
      if (watched == ui.ComboBox1 || watched == ui.ComboBox1->lineEdit()) {
        ComboBox1KeyPress(key);
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormdl::keyPressEvent(QKeyEvent* event) {
  // Esc does nothing; Enter clicks only the button that has the focus.
  if (event->key() == Qt::Key_Escape) return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (auto* button = qobject_cast<QPushButton*>(focusWidget())) button->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TFormdl::closeEvent(QCloseEvent* event) {
  // The dialog closes only after a login or when the program ends.
  if (loggedIn_ || terminated_)
    event->accept();
  else
    event->ignore();
}

void TFormdl::ComboBox1KeyPress(QKeyEvent*) { FocusAndSelect(ui.Edit1); }

void TFormdl::Edit1KeyPress(QKeyEvent*) {
  RunHandler([this] { BitBtn1Click(); });
}

void TFormdl::BitBtn1Click() {
  QString number = ui.ComboBox1->currentText();
  if (number.isEmpty()) StopWith(QStringLiteral("用户编号不能为空"), ui.ComboBox1);
  // The row is selected by number only; the password is checked against its
  // stored hash in code, so it never travels in a statement.
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select * from zgxxb where py= :py "));
  q->ParamByName("py").SetString(number);
  q->Open();
  bool match = false;
  for (q->First(); !q->Eof() && !match; q->Next())
    match = VerifyPassword(q->FieldByName("mm").AsString(), ui.Edit1->text());
  if (!match) {
    q->Close();
    StopWith(QStringLiteral("用户编号或密码不对！"));
  }
  GlobalSettings->ss_czy = number;
  GlobalSettings->SaveSettings();
  loggedIn_ = true;
  accept();
}

void TFormdl::BitBtn2Click() { Terminate(); }

void TFormdl::Terminate() {
  terminated_ = true;
  reject();
}

}  // namespace tessaly

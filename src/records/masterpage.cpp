#include "records/masterpage.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "frame/datamod.h"
#include "frame/password.h"
#include "platform/focus.h"
#include "platform/handler.h"
#include "platform/modaluse.h"
#include "platform/oneline.h"
#include "platform/prompts.h"
#include "records/xzjkdw.h"

namespace tessaly {

namespace {

const char* const kPayerList = "select * from wy_jkdwb order by iid ";
const char* const kOperatorList = "select * from zgxxb order by iid ";
const char* const kItemList = "select * from x_spmcb order by iid ";
const char* const kDeleteQuestion = "您确定要删除些条记录吗？";

// Refuses the deletion of the operator number when it is the built-in
// operator or when no operator would be left: left is the number of
// operators that the deletion keeps.
void CheckOperatorMayGo(const QString& number, qint64 left) {
  if (number == kBuiltInOperator) StopWith(QStringLiteral("系统默认超级用户不能删除！"));
  if (left <= 0) StopWith(QStringLiteral("至少要保留一个操作人员，不能删除！"));
}

// The number of operators whose row is not the one with key iid, or whose
// number is not py.
qint64 OperatorsBeside(const char* condition, const char* param, const QVariant& value) {
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(
      QStringLiteral("select count(*) as n from zgxxb where %1").arg(QLatin1String(condition)));
  q->ParamByName(QLatin1String(param)).value = value;
  q->Open();
  const qint64 n = q->FieldByName("n").AsInteger();
  q->Close();
  return n;
}

// Closes q, gives it text and opens it.
void Reload(TQuery* q, const char* text) {
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QString::fromLatin1(text));
  q->Open();
}

// Closes and opens q again with its own text (its list text when it has none).
void Reopen(TQuery* q, const char* listText) {
  q->Close();
  if (q->SQL.IsEmpty()) q->SQL.Add(QString::fromLatin1(listText));
  q->Open();
}

}  // namespace

TMasterPage::TMasterPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);
  // The fields each grid shows; every other field (iid, pyzjh, mc and the
  // password hash mm) stays hidden.
  ui.DBGrid2->SetShownFields({"jkdwmc"});
  ui.DBGrid8->SetShownFields({"bh", "dw"});
  ui.DBGrid4->SetShownFields({"py", "zgxm"});
  // Operators may be added in their grid (Insert); they log in once "保存"
  // has given them a password.
  ui.DBGrid4->SetInsertAllowed(true);
  // Item names, units and operator numbers and names hold one line, pasted
  // text included; a password is taken as typed.
  for (QLineEdit* box : {ui.Edit37, ui.Edit39, ui.Edit19, ui.Edit20}) KeepOnOneLine(box);
  for (TDBGrid* grid : {ui.DBGrid2, ui.DBGrid8, ui.DBGrid4})
    grid->horizontalHeader()->setStretchLastSection(true);
  Wire(ui.BitBtn37, &QPushButton::clicked, this, &TMasterPage::BitBtn37Click);
  Wire(ui.BitBtn27, &QPushButton::clicked, this, &TMasterPage::BitBtn27Click);
  Wire(ui.BitBtn36, &QPushButton::clicked, this, &TMasterPage::BitBtn36Click);
  Wire(ui.BitBtn28, &QPushButton::clicked, this, &TMasterPage::BitBtn28Click);
  Wire(ui.BitBtn14, &QPushButton::clicked, this, &TMasterPage::BitBtn14Click);
  Wire(ui.BitBtn15, &QPushButton::clicked, this, &TMasterPage::BitBtn15Click);
}

void TMasterPage::ConnectDataModule() {
  ui.DBGrid2->SetDataSource(DemoDM->qdwf_s);
  ui.DBGrid8->SetDataSource(DemoDM->qwpcx_s);
  ui.DBGrid4->SetDataSource(DemoDM->qc_s);
  ConfigureGrids();
}

void TMasterPage::OpenLists() {
  Reload(DemoDM->qdwf, kPayerList);
  Reload(DemoDM->qc, kOperatorList);
  Reload(DemoDM->qwpcx, kItemList);
}

void TMasterPage::showEvent(QShowEvent* event) {
  // The grids may have been joined to their sources from outside; make sure
  // they show only their own fields before anything is drawn.
  ConfigureGrids();
  QWidget::showEvent(event);
}

void TMasterPage::ShowEditRefused(const QString& reason) { ShowErrorDialog(reason); }

void TMasterPage::ConfigureGrids() {
  if (!DemoDM) return;
  DemoDM->qdwf_s->SetTitle(QStringLiteral("jkdwmc"), QStringLiteral("交款单位名称"));
  DemoDM->qwpcx_s->SetTitle(QStringLiteral("bh"), QStringLiteral("征收项目"));
  DemoDM->qwpcx_s->SetTitle(QStringLiteral("dw"), QStringLiteral("单位"));
  DemoDM->qc_s->SetTitle(QStringLiteral("py"), QStringLiteral("用户编号"));
  DemoDM->qc_s->SetTitle(QStringLiteral("zgxm"), QStringLiteral("名称"));
  // Number and name of an operator can be edited in the grid; the password
  // column is never shown nor edited there.
  DemoDM->qc_s->SetEditable({QStringLiteral("py"), QStringLiteral("zgxm")});
  // An edit the store refuses is shown here, in the default error dialog.
  connect(DemoDM->qc_s, &TDataSource::EditRefused, this, &TMasterPage::ShowEditRefused,
          Qt::UniqueConnection);
  // Whatever the grid does keeps the built-in operator's number and row and
  // at least one operator.
  TQuery* list = DemoDM->qc;
  // The number is the operator's identity at the login and on this page:
  // never empty, never another operator's; a row added in the grid is
  // stored only with a number of its own.
  auto checkNumber = [list](int row, const QString& number) {
    if (number.isEmpty()) StopWith(QStringLiteral("用户编号不能为空！"));
    TQuery* q = DemoDM->qcx;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(
        QStringLiteral("select count(*) as n from zgxxb where py= :py and iid is not :iid "));
    q->ParamByName(QStringLiteral("py")).SetString(number);
    q->ParamByName(QStringLiteral("iid")).value =
        list->Value(row, static_cast<int>(list->FieldNames().indexOf(QStringLiteral("iid"))));
    q->Open();
    const bool taken = q->FieldByName(QStringLiteral("n")).AsInteger() > 0;
    q->Close();
    if (taken)
      StopWith(QStringLiteral("用户编号“%1”已经有别的操作人员在用，不能重复！").arg(number));
  };
  list->BeforeSetField = [list, checkNumber](int row, const QString& field, const QVariant& value) {
    if (field.compare(QLatin1String("py"), Qt::CaseInsensitive) != 0) return;
    const int col = static_cast<int>(list->FieldNames().indexOf(field));
    if (list->Value(row, col).toString() == kBuiltInOperator &&
        value.toString() != kBuiltInOperator)
      StopWith(QStringLiteral("系统默认超级用户的编号不能修改！"));
    checkNumber(row, value.toString());
  };
  list->BeforePost = [list, checkNumber](int row) {
    checkNumber(row,
                list->Value(row, static_cast<int>(list->FieldNames().indexOf(QStringLiteral("py"))))
                    .toString());
  };
  list->BeforeDelete = [list](int row) {
    const QStringList& fields = list->FieldNames();
    const QVariant iid = list->Value(row, static_cast<int>(fields.indexOf(QStringLiteral("iid"))));
    const QString number =
        list->Value(row, static_cast<int>(fields.indexOf(QStringLiteral("py")))).toString();
    CheckOperatorMayGo(number, OperatorsBeside("iid<> :iid ", "iid", iid));
  };
}

// ---------------------------------------------------------------- payer units

void TMasterPage::BitBtn37Click() {
  ModalUse<TFormxzjkdw> dialog(Formxzjkdw, window());
  dialog.Exec();
}

// ---------------------------------------------------------------- collection items

void TMasterPage::BitBtn27Click() {
  if (ui.Edit37->text().isEmpty()) StopWith(QStringLiteral("编号不能为空"));
  TQuery* q = DemoDM->qins;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("insert into x_spmcb(bh,mc,dw) values(:bh,:mc,:dw)"));
  q->ParamByName("bh").SetString(ui.Edit37->text());
  q->ParamByName("mc").SetString(QString());
  q->ParamByName("dw").SetString(ui.Edit39->text());
  q->ExecSQL();
  ui.Edit37->clear();
  ui.Edit39->clear();
  Reload(DemoDM->qwpcx, kItemList);
}

// Deletes the item that is current in the item list, by its key.
void DeleteCurrentItem() {
  TQuery* q = DemoDM->qup;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("delete from x_spmcb where iid= :iid "));
  q->ParamByName("iid").SetInteger(DemoDM->qwpcx->FieldByName("iid").AsInteger());
  q->ExecSQL();
}

void TMasterPage::BitBtn36Click() {
  TQuery* list = DemoDM->qwpcx;
  if (list->IsEmpty()) return;
  if (!CurrentPrompts().AskYesNo(QString::fromUtf8(kDeleteQuestion))) return;
  DeleteCurrentItem();
  Reopen(list, kItemList);
}

void TMasterPage::BitBtn28Click() {
  TQuery* list = DemoDM->qwpcx;
  if (!list->Active() || list->IsEmpty()) return;
  DeleteCurrentItem();
  Reload(list, kItemList);
}

// ---------------------------------------------------------------- operators

bool TMasterPage::KeepNewOperator() {
  TQuery* list = DemoDM ? DemoDM->qc : nullptr;
  if (!list || !list->Inserting()) return true;
  ui.DBGrid4->FinishEdit();
  if (RunHandler([list] { list->Post(); }) && !list->Inserting()) return true;
  if (!CurrentPrompts().AskYesNo(QStringLiteral("新增的操作人员没有保存，要放弃这条记录吗？")))
    return false;
  list->Cancel();
  return true;
}

void TMasterPage::BitBtn14Click() {
  // The list is opened again below: a row typed into the grid goes first.
  if (!KeepNewOperator()) return;
  if (ui.Edit19->text().isEmpty()) StopWith(QStringLiteral("用户编号不能为空！"));
  if (ui.Edit20->text().isEmpty()) StopWith(QStringLiteral("名称不能为空！"));
  if (ui.Edit21->text().isEmpty()) StopWith(QStringLiteral("密码不能为空！"));
  TQuery* find = DemoDM->qcx;
  find->Close();
  find->SQL.Clear();
  find->SQL.Add(QStringLiteral("select * from zgxxb where py= :py "));
  find->ParamByName("py").SetString(ui.Edit19->text());
  find->Open();
  // Only a hash of the password is stored; the login verifies against it.
  const QString hash = HashPassword(ui.Edit21->text());
  TQuery* q = DemoDM->qins;
  q->Close();
  q->SQL.Clear();
  if (find->IsEmpty()) {
    q->SQL.Add(QStringLiteral("insert into zgxxb(py,zgxm,mm) values(:py,:zgxm,:mm)"));
  } else {
    q->SQL.Add(QStringLiteral("update zgxxb set zgxm= :zgxm ,mm= :mm where py= :py "));
  }
  q->ParamByName("py").SetString(ui.Edit19->text());
  q->ParamByName("zgxm").SetString(ui.Edit20->text());
  q->ParamByName("mm").SetString(hash);
  q->ExecSQL();
  ui.Edit19->clear();
  ui.Edit20->clear();
  ui.Edit21->clear();
  FocusAndSelect(ui.Edit19);
  find->Close();
  Reopen(DemoDM->qc, kOperatorList);
}

void TMasterPage::BitBtn15Click() {
  TQuery* list = DemoDM->qc;
  if (list->IsEmpty()) return;
  const QString number = list->FieldByName("py").AsString();
  CheckOperatorMayGo(number, OperatorsBeside("py<> :py ", "py", number));
  if (!CurrentPrompts().AskYesNo(QString::fromUtf8(kDeleteQuestion))) return;
  TQuery* q = DemoDM->qup;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("delete from zgxxb where py= :py "));
  q->ParamByName("py").SetString(number);
  q->ExecSQL();
  Reopen(list, kOperatorList);
}

}  // namespace tessaly

#include "records/xzjkdw.h"

#include <QPushButton>

#include "frame/datamod.h"
#include "frame/pinyin.h"
#include "platform/handler.h"
#include "platform/oneline.h"
#include "platform/prompts.h"

namespace tessaly {

TFormxzjkdw* Formxzjkdw = nullptr;

TFormxzjkdw::TFormxzjkdw(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  // Fixed dialog frame with the close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setSizeGripEnabled(false);
  // The name holds one line, pasted text included.
  KeepOnOneLine(ui.Edit1);
  Wire(ui.BitBtn1, &QPushButton::clicked, this, &TFormxzjkdw::BitBtn1Click);
  Wire(ui.BitBtn2, &QPushButton::clicked, this, &TFormxzjkdw::BitBtn2Click);
}

void TFormxzjkdw::BitBtn1Click() {
  if (ui.Edit1->text().isEmpty()) StopWith(QStringLiteral("交款单位名称不能为空！"));
  TQuery* q = DemoDM->qins;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("insert into wy_jkdwb(pyzjh,jkdwmc) values(:pyzjh,:jkdwmc) "));
  q->ParamByName("pyzjh").SetString(PinyinInitials(ui.Edit1->text()));
  q->ParamByName("jkdwmc").SetString(ui.Edit1->text());
  q->ExecSQL();
  // Units stored earlier without initials get theirs with this save.
  FillMissingPayerInitials();
  ui.Edit1->clear();
  ui.Edit1->setFocus();
  // The payer-unit list shows the new unit as its last row.
  TQuery* list = DemoDM->qdwf;
  list->Close();
  if (list->SQL.IsEmpty()) list->SQL.Add(QStringLiteral("select * from wy_jkdwb order by iid "));
  list->Open();
}

void TFormxzjkdw::BitBtn2Click() { close(); }

void FillMissingPayerInitials() {
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select iid, jkdwmc from wy_jkdwb where pyzjh is null or pyzjh = '' order by iid "));
  q->Open();
  QList<std::pair<qint64, QString>> missing;
  for (q->First(); !q->Eof(); q->Next())
    missing.append({q->FieldByName("iid").AsInteger(), q->FieldByName("jkdwmc").AsString()});
  q->Close();
  TQuery* up = DemoDM->qup;
  for (const auto& [iid, name] : missing) {
    const QString initials = PinyinInitials(name);
    if (initials.isEmpty()) continue;
    up->Close();
    up->SQL.Clear();
    up->SQL.Add(QStringLiteral("update wy_jkdwb set pyzjh= :pyzjh where iid= :iid "));
    up->ParamByName("pyzjh").SetString(initials);
    up->ParamByName("iid").SetInteger(iid);
    up->ExecSQL();
  }
}

}  // namespace tessaly

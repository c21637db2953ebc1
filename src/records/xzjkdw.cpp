#include "records/xzjkdw.h"

#include <QPushButton>

#include "frame/datamod.h"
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
  // The name only: a unit added here has no initials, and the entry page's
  // lookup finds it by its name.
  q->SQL.Add(QStringLiteral("insert into wy_jkdwb(jkdwmc) values(:jkdwmc) "));
  q->ParamByName("jkdwmc").SetString(ui.Edit1->text());
  q->ExecSQL();
  ui.Edit1->clear();
  ui.Edit1->setFocus();
  // The payer-unit list shows the new unit as its last row.
  TQuery* list = DemoDM->qdwf;
  list->Close();
  if (list->SQL.IsEmpty()) list->SQL.Add(QStringLiteral("select * from wy_jkdwb order by iid "));
  list->Open();
}

void TFormxzjkdw::BitBtn2Click() { close(); }

}  // namespace tessaly

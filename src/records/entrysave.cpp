// "保存": the receipt on the entry page becomes one row of wy_djb.
#include <QSqlDatabase>
#include <QSqlError>

#include "frame/datamod.h"
#include "frame/global.h"
#include "frame/pinyin.h"
#include "platform/handler.h"
#include "platform/prompts.h"
#include "platform/textformat.h"
#include "records/entrypage.h"

namespace tessaly {
namespace {

void SetText(TQuery* q, const char* name, const QString& text) { q->ParamByName(name).SetString(text); }

// Runs fn inside one transaction of the connection; an error rolls back all of it.
template <typename Fn>
void InOneTransaction(Fn fn) {
  QSqlDatabase db = DemoDM->democnn();
  bool began = db.transaction();
  try {
    fn();
  } catch (...) {
    if (began) db.rollback();
    throw;
  }
  if (began && !db.commit()) {
    QString text = db.lastError().text();
    db.rollback();
    throw AppError(text);
  }
}

}  // namespace

void TEntryPage::BitBtn3Click() {
  auto& u = ui;
  GlobalSettings->kjy = u.Edit9->text();
  GlobalSettings->jzy = u.Edit10->text();
  GlobalSettings->cny = u.Edit11->text();
  GlobalSettings->jsry = u.Edit12->text();
  GlobalSettings->SaveSettings();

  if (u.ComboBox1->currentText().isEmpty()) StopWith(QStringLiteral("交款单位不能为空！"), u.ComboBox1);
  if (u.Edit13->text().isEmpty()) StopWith(QStringLiteral("自动单据NO不能为空！"), u.Edit13);
  if (u.Edit1->text().isEmpty()) StopWith(QStringLiteral("交款日期不能为空！"), u.Edit1);
  ZeroEmptyAmounts(true);
  bool noItem = true;
  for (QLineEdit* item : {u.Edit25, u.Edit26, u.Edit27, u.Edit28, u.Edit38})
    noItem = noItem && item->text().isEmpty();
  if (noItem) StopWith(QStringLiteral("征收项目不能全为空！"), nullptr);

  // Every value is read before anything is written, and the replace runs as
  // one transaction: a value that does not convert never costs the stored
  // receipt its row.
  const qint64 xh = StrToInt(u.Edit13->text());
  TQuery* ins = DemoDM->qins;
  ins->Close();
  ins->SQL.Clear();
  ins->SQL.Add(QStringLiteral("insert into wy_djb(xh,sddh,jkdw,drq,kxnr1,kxnr2,kxnr3,kxnr4,je1,je2,je3,je4,hjje, "));
  ins->SQL.Add(QStringLiteral(" bz,jffs,kj,jz,cn,jsr,pyzjh,sflb6,sflb7,sflb8,sflb9,bh1,bh2,bh3,bh4,sl1,sl2,sl3,sl4,dj1,dj2,dj3,dj4,bh5,sflb10,sl5,dj5,je5 )"));
  ins->SQL.Add(QStringLiteral(" values(:xh,:sddh,:jkdw,:drq,:kxnr1,:kxnr2,:kxnr3,:kxnr4,:je1,:je2,:je3,:je4,:hjje,"));
  ins->SQL.Add(QStringLiteral("  :bz,:jffs,:kj,:jz,:cn,:jsr,:pyzjh,:sflb6,:sflb7,:sflb8,:sflb9,:bh1,:bh2,:bh3,:bh4,:sl1,:sl2,:sl3,:sl4,:dj1,:dj2,:dj3,:dj4,:bh5,:sflb10,:sl5,:dj5,:je5  )"));
  auto setNumber = [&](const char* name, QLineEdit* box) {
    ins->ParamByName(name).SetFloat(static_cast<double>(StrToFloat(box->text())));
  };
  ins->ParamByName("xh").SetInteger(xh);
  SetText(ins, "sddh", u.Edit2->text());
  SetText(ins, "jkdw", u.ComboBox1->currentText());
  ins->ParamByName("drq").SetDateTime(StrToDateTime(u.Edit1->text()));
  SetText(ins, "kxnr1", u.ComboBox2->currentText());
  SetText(ins, "kxnr2", u.ComboBox3->currentText());
  SetText(ins, "kxnr3", u.ComboBox4->currentText());
  SetText(ins, "kxnr4", u.ComboBox5->currentText());
  setNumber("je1", u.Edit3);
  setNumber("je2", u.Edit4);
  setNumber("je3", u.Edit5);
  setNumber("je4", u.Edit6);
  setNumber("hjje", u.Edit8);
  SetText(ins, "bz", u.Edit14->text());
  SetText(ins, "jffs", PaymentMethod());
  SetText(ins, "kj", u.Edit9->text());
  SetText(ins, "jz", u.Edit10->text());
  SetText(ins, "cn", u.Edit11->text());
  SetText(ins, "jsr", u.Edit12->text());
  SetText(ins, "pyzjh", PinyinInitials(u.ComboBox1->currentText()));
  SetText(ins, "sflb6", u.ComboBox6->currentText());
  SetText(ins, "sflb7", u.ComboBox7->currentText());
  SetText(ins, "sflb8", u.ComboBox8->currentText());
  SetText(ins, "sflb9", u.ComboBox9->currentText());
  SetText(ins, "bh1", u.Edit25->text());
  SetText(ins, "bh2", u.Edit26->text());
  SetText(ins, "bh3", u.Edit27->text());
  SetText(ins, "bh4", u.Edit28->text());
  setNumber("sl1", u.Edit29);
  setNumber("sl2", u.Edit30);
  setNumber("sl3", u.Edit31);
  setNumber("sl4", u.Edit32);
  setNumber("dj1", u.Edit33);
  setNumber("dj2", u.Edit34);
  setNumber("dj3", u.Edit35);
  setNumber("dj4", u.Edit36);
  SetText(ins, "bh5", u.Edit38->text());
  SetText(ins, "sflb10", u.ComboBox11->currentText());
  setNumber("sl5", u.Edit40);
  setNumber("dj5", u.Edit41);
  setNumber("je5", u.Edit42);

  InOneTransaction([&] {
    TQuery* cx = DemoDM->qcx;
    cx->Close();
    cx->SQL.Clear();
    cx->SQL.Add(QStringLiteral("select count(*) as expr1001 from wy_djb where xh= :xh "));
    cx->ParamByName("xh").SetInteger(xh);
    cx->Open();
    if (cx->FieldByName("expr1001").AsInteger() != 0) {
      TQuery* up = DemoDM->qup;
      up->Close();
      up->SQL.Clear();
      up->SQL.Add(QStringLiteral("delete from wy_djb where xh= :xh "));
      up->ParamByName("xh").SetInteger(xh);
      up->ExecSQL();
    }
    cx->Close();
    ins->ExecSQL();
  });

  TQuery* cx = DemoDM->qcx;
  cx->Close();
  cx->SQL.Clear();
  cx->SQL.Add(QStringLiteral("select count(*) as expr1001 from wy_jkdwb where jkdwmc= :jkdwmc "));
  cx->ParamByName("jkdwmc").SetString(u.ComboBox1->currentText());
  cx->Open();
  if (cx->FieldByName("expr1001").AsInteger() == 0) {
    TQuery* up = DemoDM->qup;
    up->Close();
    up->SQL.Clear();
    up->SQL.Add(QStringLiteral("insert into wy_jkdwb(pyzjh,jkdwmc) values(:pyzjh,:jkdwmc)"));
    up->ParamByName("pyzjh").SetString(PinyinInitials(u.ComboBox1->currentText()));
    up->ParamByName("jkdwmc").SetString(u.ComboBox1->currentText());
    up->ExecSQL();
  }
  cx->Close();

  if (u.ccbb1->isChecked() && OnPrintOnSave) OnPrintOnSave();  // BitBtn35
  BitBtn1Click();

  FillPayerList();
}

void TEntryPage::FillPayerList() {
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select * from wy_jkdwb order by iid "));
  q->Open();
  ui.ComboBox1->clear();
  for (q->First(); !q->Eof(); q->Next()) ui.ComboBox1->addItem(q->FieldByName("jkdwmc").AsString());
  ui.ComboBox1->setEditText(QString());
  q->Close();
}

}  // namespace tessaly

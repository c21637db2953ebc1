// "保存": the receipt on the entry page becomes one row of wy_djb.
#include <QComboBox>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>

#include "frame/datamod.h"
#include "frame/global.h"
#include "frame/pinyin.h"
#include "platform/handler.h"
#include "platform/prompts.h"
#include "platform/textformat.h"
#include "records/entrypage.h"
#include "records/receipt.h"
#include "records/receiptcolumns.h"

namespace tessaly {
namespace {

// The insert in four lines: the columns up to the total, the rest, and their
// parameters in the same two lines.
void AddInsertStatement(TQuery* q, const std::vector<TReceiptColumn>& columns) {
  constexpr qsizetype kFirstLine = 13;  // xh .. hjje
  QStringList names, params;
  for (const TReceiptColumn& c : columns) {
    names << QString::fromLatin1(c.name);
    params << QLatin1Char(':') + QString::fromLatin1(c.name);
  }
  q->SQL.Add(QStringLiteral("insert into wy_djb(") + names.mid(0, kFirstLine).join(',') +
             QStringLiteral(", "));
  q->SQL.Add(QLatin1Char(' ') + names.mid(kFirstLine).join(',') + QStringLiteral(" )"));
  q->SQL.Add(QStringLiteral(" values(") + params.mid(0, kFirstLine).join(',') + QLatin1Char(','));
  q->SQL.Add(QStringLiteral("  ") + params.mid(kFirstLine).join(',') + QStringLiteral("  )"));
}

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

// A column's value as the save writes it, read from the receipt; a text that
// does not convert raises the conversion error.
QVariant SavedValue(const TReceipt& receipt, const TReceiptColumn& column) {
  const QString& text = column.Text(receipt);
  switch (column.value) {
    case TReceiptValue::Integer: return QVariant::fromValue(qint64(StrToInt(text)));
    case TReceiptValue::Number:
    case TReceiptValue::Amount:
    case TReceiptValue::Total: return static_cast<double>(StrToFloat(text));
    case TReceiptValue::DateTime: return StrToDateTime(text);
    case TReceiptValue::Initials: return PinyinInitials(text);
    default: return text;
  }
}

// Adds the payer unit with its pinyin initials to wy_jkdwb when no unit of
// that name is there yet.
void AddPayerUnit(const QString& payer) {
  TQuery* cx = DemoDM->qcx;
  cx->Close();
  cx->SQL.Clear();
  cx->SQL.Add(QStringLiteral("select count(*) as expr1001 from wy_jkdwb where jkdwmc= :jkdwmc "));
  cx->ParamByName("jkdwmc").SetString(payer);
  cx->Open();
  if (cx->FieldByName("expr1001").AsInteger() == 0) {
    TQuery* up = DemoDM->qup;
    up->Close();
    up->SQL.Clear();
    up->SQL.Add(QStringLiteral("insert into wy_jkdwb(pyzjh,jkdwmc) values(:pyzjh,:jkdwmc)"));
    up->ParamByName("pyzjh").SetString(PinyinInitials(payer));
    up->ParamByName("jkdwmc").SetString(payer);
    up->ExecSQL();
  }
  cx->Close();
}

// The stored receipt with key iid, its columns in ReceiptColumns() order;
// empty when the store holds no row with that key.
std::vector<QVariant> StoredReceipt(const QVariant& iid) {
  TQuery* cx = DemoDM->qcx;
  cx->Close();
  cx->SQL.Clear();
  cx->SQL.Add(QStringLiteral("select * from wy_djb where iid= :iid "));
  cx->ParamByName("iid").value = iid;
  cx->Open();
  std::vector<QVariant> row;
  if (!cx->IsEmpty()) row = StoredColumns(*cx);
  cx->Close();
  return row;
}

bool SameStoredRow(const std::vector<QVariant>& a, const std::vector<QVariant>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].isNull() != b[i].isNull() || (!a[i].isNull() && a[i] != b[i])) return false;
  return true;
}

}  // namespace

void TEntryPage::BitBtn3Click() {
  SaveNamesToSettings();
  CheckRequired(true);
  SettleAmounts(true);
  const TReceipt receipt = ReadReceipt();
  if (!receipt.HasItem()) StopWith(QStringLiteral("征收项目不能全为空！"), nullptr);

  // Every value is read before anything is written, and the replace runs as
  // one transaction: a value that does not convert never costs the stored
  // receipt its row.  A loaded receipt's column the operator left alone goes
  // back as it was stored.
  const std::vector<TReceiptColumn>& columns = ReceiptColumns();
  std::vector<QVariant> values;
  std::vector<bool> kept;
  for (size_t i = 0; i < columns.size(); ++i) {
    const QVariant* stored = StoredIfLeftAsLoaded(receipt, i);
    kept.push_back(stored != nullptr);
    values.push_back(stored ? *stored : SavedValue(receipt, columns[i]));
  }
  const qint64 xh = values.front().toLongLong();  // the list starts with xh, read from the page
  TQuery* ins = DemoDM->qins;
  ins->Close();
  ins->SQL.Clear();
  AddInsertStatement(ins, columns);
  for (size_t i = 0; i < columns.size(); ++i) {
    TParam& p = ins->ParamByName(QString::fromLatin1(columns[i].name));
    if (kept[i]) {
      p.value = values[i];
      continue;
    }
    switch (columns[i].value) {
      case TReceiptValue::Integer: p.SetInteger(values[i].toLongLong()); break;
      case TReceiptValue::Number:
      case TReceiptValue::Amount:
      case TReceiptValue::Total: p.SetFloat(values[i].toDouble()); break;
      case TReceiptValue::DateTime: p.SetDateTime(values[i].toDateTime()); break;
      default: p.SetString(values[i].toString()); break;
    }
  }

  QVariant savedKey;
  std::vector<QVariant> savedRow;
  bool loadedRowWent = false;
  const QVariant loadedKey = loaded_ ? loaded_->key : QVariant();
  InOneTransaction([&] {
    if (!loadedKey.isNull()) {
      // A receipt loaded with 修改 replaces its own row: another stored
      // receipt under the same number stays.  A row deleted, saved again or
      // changed since the load (by this or another program) is left alone:
      // replacing it would bring a deleted receipt back, store a second one
      // under its number, or undo the other change.
      if (!SameStoredRow(StoredReceipt(loadedKey), loaded_->stored)) {
        loadedRowWent = true;
        return;
      }
      TQuery* up = DemoDM->qup;
      up->Close();
      up->SQL.Clear();
      up->SQL.Add(QStringLiteral("delete from wy_djb where iid= :iid "));
      up->ParamByName("iid").value = loadedKey;
      up->ExecSQL();
      ins->ExecSQL();
      TQuery* cx = DemoDM->qcx;
      cx->Close();
      cx->SQL.Clear();
      cx->SQL.Add(QStringLiteral("select last_insert_rowid() as expr1001"));
      cx->Open();
      savedKey = cx->FieldByName("expr1001").Value();
      cx->Close();
      savedRow = StoredReceipt(savedKey);
      return;
    }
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
  if (loadedRowWent)
    StopWith(
        QStringLiteral("修改的这张单据在数据库中已被删除或改动过，没有保存，请重新查询后再修改！"),
        nullptr);
  // The page now holds the row just written: saved again (after a failed
  // print on save), it replaces that row.
  if (!loadedKey.isNull()) {
    loaded_->key = savedKey;
    loaded_->stored = savedRow;
  }

  AddPayerUnit(receipt.payer);

  if (ui.ccbb1->isChecked() && OnPrintOnSave) OnPrintOnSave();  // BitBtn35
  BitBtn1Click();

  FillPayerList();
}

void TEntryPage::FillUnitLists() {
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select distinct dw from x_spmcb order by dw "));
  q->Open();
  for (const TItemRowControls& row : rows_) {
    row.unit->clear();
    row.unit->setEditText(QString());
  }
  for (q->First(); !q->Eof(); q->Next())
    for (const TItemRowControls& row : rows_) row.unit->addItem(q->FieldByName("dw").AsString());
  for (const TItemRowControls& row : rows_) row.unit->setEditText(QString());
  q->Close();
}

void TEntryPage::PresetPrintOnSave() {
  if (GlobalSettings->ss_dy == QStringLiteral("是") && !ui.ccbb1->isChecked()) ui.ccbb1->click();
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

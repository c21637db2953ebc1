#include "output/receiptprint.h"

#include <QFileInfo>
#include <QVariantMap>
#include <vector>

#include "frame/datamod.h"
#include "frame/global.h"
#include "frame/money.h"
#include "frame/ownfiles.h"
#include "frame/pinyin.h"
#include "output/batchprogress.h"
#include "output/digitcells.h"
#include "output/report/report.h"
#include "platform/handler.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/textformat.h"
#include "records/entrypage.h"
#include "records/loadreceipt.h"

namespace tessaly {
namespace {

// The print table's 105 columns in insert order.
QStringList PrintColumns() {
  QStringList c = {"xh", "sddh", "jkdw", "drq", "kxnr1", "kxnr2", "kxnr3", "kxnr4",
                   "je1", "je2", "je3", "je4", "hjje"};
  auto cells = [&](const QString& suffix) {
    for (int i = 1; i <= 8; ++i) c << QStringLiteral("xx%1%2").arg(i).arg(suffix);
  };
  cells("");
  for (int i = 1; i <= 8; ++i) c << QStringLiteral("dx%1_5").arg(i);
  c << "bz" << "jffs" << "kj" << "jz" << "cn" << "jsr" << "pyzjh" << "nf" << "yf" << "rq"
    << "xjfs" << "zpfs" << "xykfs" << "qtfs";
  for (const char* s : {"_2", "_3", "_4", "_5"}) cells(s);
  c << "gsbt" << "bh1" << "bh2" << "bh3" << "bh4" << "sl1" << "sl2" << "sl3" << "sl4"
    << "dj1" << "dj2" << "dj3" << "dj4" << "dw1" << "dw2" << "dw3" << "dw4"
    << "bh5" << "dw5" << "sl5" << "dj5" << "je5";
  cells("_6");
  return c;
}

// The insert as 14 lines: seven of column names, seven of parameters.
void AddInsertStatement(TQuery* q) {
  const QStringList cols = PrintColumns();
  const int perLine = 15;
  for (int i = 0; i < cols.size(); i += perLine) {
    QString line = cols.mid(i, perLine).join(',');
    q->SQL.Add((i == 0 ? QStringLiteral("insert into wy_djb_bb(") : QStringLiteral(",")) + line +
               (i + perLine >= cols.size() ? QStringLiteral(")") : QString()));
  }
  for (int i = 0; i < cols.size(); i += perLine) {
    QStringList params;
    for (const QString& c : cols.mid(i, perLine)) params << ':' + c;
    q->SQL.Add((i == 0 ? QStringLiteral(" values(") : QStringLiteral(",")) + params.join(',') +
               (i + perLine >= cols.size() ? QStringLiteral(")") : QString()));
  }
}

void SetCells(TQuery* q, const PlaceCells& cells, const QString& prefix, const QString& suffix) {
  for (int i = 0; i < 8; ++i)
    q->ParamByName(QStringLiteral("%1%2%3").arg(prefix).arg(i + 1).arg(suffix)).SetString(cells[i]);
}

// A quantity, unit price or row-5 amount: the number, or the empty text for 0.
void SetNumberOrEmpty(TParam& p, const QString& text) {
  double v = static_cast<double>(StrToFloat(text));
  if (v == 0) p.SetString(QString());
  else p.SetFloat(v);
}

// The first of the amount texts (je1..je4, hjje, je5) the digit cells cannot
// show, in the "0.00" form; empty when all fit.
QString AmountBeyondTheForm(const QStringList& texts) {
  for (const QString& text : texts) {
    long double v = 0;
    if (TryStrToFloat(text, v) && !FitsDigitCells(v))
      return FormatFloat00(RoundToPlaces(2, static_cast<double>(v)));
  }
  return {};
}

[[noreturn]] void RefuseAmount(const QString& xh, const QString& amount) {
  StopWith(QStringLiteral("单据NO.%1的金额%2超出收据能打印的范围（-99999.99至999999.99），不能打印！")
               .arg(xh, amount));
}

}  // namespace

std::vector<QVariantMap> ReadPrintTable() {
  std::vector<QVariantMap> rows;
  ReadPrintTableRows([&rows](const QVariantMap& row) { rows.push_back(row); });
  return rows;
}

void ReadPrintTableRows(const std::function<void(const QVariantMap&)>& take) {
  DemoDM->qkdst->ForEachRow(
      [&take](const QStringList& fields, const std::vector<QVariant>& values) {
        QVariantMap row;
        for (qsizetype i = 0; i < fields.size(); ++i)
          row[fields[i]] = TField(fields[i], values[size_t(i)]).AsString();
        take(row);
      });
}

TReceiptPrint::TReceiptPrint(TEntryPage* page, TReport* report) : page_(page), report_(report) {}

QString TReceiptPrint::TemplatePath() { return TemplateFilePath(); }

void TReceiptPrint::BitBtn10Click() {
  auto& u = page_->ui;
  page_->SaveNamesToSettings();
  if (u.ComboBox1->currentText().isEmpty()) StopWith(QStringLiteral("交款单位不能为空！"), u.ComboBox1);
  if (u.Edit1->text().isEmpty()) StopWith(QStringLiteral("交款日期不能为空！"), u.Edit1);
  page_->SettleAmounts(false);
  if (u.Edit13->text().isEmpty()) StopWith(QStringLiteral("请点击新增按钮！"), nullptr);
  CheckAmountsFit();
  EmptyPrintTable();
  InsertPrintRow();
}

void TReceiptPrint::print2Click() {
  // The names of a stored receipt print with it but stay out of the
  // settings: a batch leaves the office's names for the next new receipt.
  page_->SettleAmounts(false);
  CheckAmountsFit();
  InsertPrintRow();
}

void TReceiptPrint::CheckAmountsFit() {
  auto& u = page_->ui;
  QStringList texts;
  for (QLineEdit* box : {u.Edit3, u.Edit4, u.Edit5, u.Edit6, u.Edit8, u.Edit42}) texts << box->text();
  const QString beyond = AmountBeyondTheForm(texts);
  if (!beyond.isEmpty()) RefuseAmount(u.Edit13->text(), beyond);
}

void TReceiptPrint::CheckListAmountsFit() {
  // Read from the list's rows as a load puts them on the entry page, without
  // walking the list; the refused receipt becomes the current row.
  TQuery* list = DemoDM->qwycx;
  const QStringList& names = list->FieldNames();
  auto column = [&names](const char* name) {
    for (int i = 0; i < names.size(); ++i)
      if (names[i].compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
    return -1;
  };
  const int xh = column("xh");
  std::vector<int> amounts;
  for (const char* name : {"je1", "je2", "je3", "je4", "hjje", "je5"}) amounts.push_back(column(name));
  for (int row = 0; row < list->RecordCount(); ++row) {
    QStringList texts;
    for (int c : amounts) texts << (c < 0 ? QString() : DisplayText(names[c], list->Value(row, c)));
    const QString beyond = AmountBeyondTheForm(texts);
    if (beyond.isEmpty()) continue;
    list->SetRecNo(row);
    RefuseAmount(xh < 0 ? QString() : DisplayText(names[xh], list->Value(row, xh)), beyond);
  }
}

void TReceiptPrint::EmptyPrintTable() {
  TQuery* up = DemoDM->qup;
  up->Close();
  up->SQL.Clear();
  up->SQL.Add(QStringLiteral("delete from wy_djb_bb "));
  up->ExecSQL();
}

void TReceiptPrint::InsertPrintRow() {
  auto& u = page_->ui;
  TQuery* q = DemoDM->qins;
  q->Close();
  q->SQL.Clear();
  AddInsertStatement(q);

  auto num = [](QLineEdit* box) { return StrToFloat(box->text()); };
  q->ParamByName("xh").SetInteger(StrToInt(u.Edit13->text()));
  q->ParamByName("sddh").SetString(u.Edit2->text());
  q->ParamByName("jkdw").SetString(u.ComboBox1->currentText());
  QDateTime drq = StrToDateTime(u.Edit1->text());
  q->ParamByName("drq").SetDateTime(drq);
  QComboBox* contents[] = {u.ComboBox2, u.ComboBox3, u.ComboBox4, u.ComboBox5};
  for (int i = 0; i < 4; ++i)
    q->ParamByName(QStringLiteral("kxnr%1").arg(i + 1)).SetString(contents[i]->currentText());
  QLineEdit* amounts[] = {u.Edit3, u.Edit4, u.Edit5, u.Edit6};
  for (int i = 0; i < 4; ++i)
    q->ParamByName(QStringLiteral("je%1").arg(i + 1)).SetFloat(static_cast<double>(num(amounts[i])));
  q->ParamByName("hjje").SetFloat(static_cast<double>(num(u.Edit8)));

  SetCells(q, AmountDigitCells(num(u.Edit3), false), "xx", "");
  SetCells(q, AmountDigitCells(num(u.Edit4), false), "xx", "_2");
  SetCells(q, AmountDigitCells(num(u.Edit5), false), "xx", "_3");
  SetCells(q, AmountDigitCells(num(u.Edit6), false), "xx", "_4");
  PlaceCells total = AmountDigitCells(num(u.Edit8), true);
  SetCells(q, total, "xx", "_5");
  SetCells(q, CapitalCells(total), "dx", "_5");
  SetCells(q, AmountDigitCells(num(u.Edit42), false), "xx", "_6");

  q->ParamByName("bz").SetString(u.Edit14->text());
  QRadioButton* radios[] = {u.rb1, u.rb2, u.rb3, u.rb4};
  const char* marks[] = {"xjfs", "zpfs", "xykfs", "qtfs"};
  q->ParamByName("jffs").SetString(page_->PaymentMethod());
  q->ParamByName("kj").SetString(u.Edit9->text());
  q->ParamByName("jz").SetString(u.Edit10->text());
  q->ParamByName("cn").SetString(u.Edit11->text());
  q->ParamByName("jsr").SetString(u.Edit12->text());
  q->ParamByName("pyzjh").SetString(PinyinInitials(u.ComboBox1->currentText()));
  q->ParamByName("nf").SetString(drq.date().toString(QStringLiteral("yyyy")));
  q->ParamByName("yf").SetString(drq.date().toString(QStringLiteral("MM")));
  q->ParamByName("rq").SetString(drq.date().toString(QStringLiteral("dd")));
  for (int i = 0; i < 4; ++i)
    q->ParamByName(marks[i]).SetString(radios[i]->isChecked() ? QStringLiteral("√") : QStringLiteral(" "));
  q->ParamByName("gsbt").SetString(GlobalSettings->strdjbt);
  QLineEdit* items[] = {u.Edit25, u.Edit26, u.Edit27, u.Edit28};
  QLineEdit* quantities[] = {u.Edit29, u.Edit30, u.Edit31, u.Edit32};
  QLineEdit* prices[] = {u.Edit33, u.Edit34, u.Edit35, u.Edit36};
  QComboBox* units[] = {u.ComboBox6, u.ComboBox7, u.ComboBox8, u.ComboBox9};
  for (int i = 0; i < 4; ++i) q->ParamByName(QStringLiteral("bh%1").arg(i + 1)).SetString(items[i]->text());
  for (int i = 0; i < 4; ++i)
    SetNumberOrEmpty(q->ParamByName(QStringLiteral("sl%1").arg(i + 1)), quantities[i]->text());
  for (int i = 0; i < 4; ++i)
    SetNumberOrEmpty(q->ParamByName(QStringLiteral("dj%1").arg(i + 1)), prices[i]->text());
  for (int i = 0; i < 4; ++i)
    q->ParamByName(QStringLiteral("dw%1").arg(i + 1)).SetString(units[i]->currentText());
  q->ParamByName("bh5").SetString(u.Edit38->text());
  q->ParamByName("dw5").SetString(u.ComboBox11->currentText());
  SetNumberOrEmpty(q->ParamByName("sl5"), u.Edit40->text());
  SetNumberOrEmpty(q->ParamByName("dj5"), u.Edit41->text());
  SetNumberOrEmpty(q->ParamByName("je5"), u.Edit42->text());
  q->ExecSQL();
}

void TReceiptPrint::PrepareReceipt() {
  BitBtn10Click();
  DemoDM->qkdst->Close();
  report_->LoadTemplate(TemplatePath());
  report_->ComposePages();
}

void TReceiptPrint::LoadTemplateOrStop() {
  if (!report_->LoadTemplate(TemplatePath())) StopWith(QStringLiteral("报表模板没有找到！"), nullptr);
  if (!report_->CheckTemplate()) throw SilentStop();
}

void TReceiptPrint::ComposeOrStop() {
  if (!report_->ComposePages()) throw SilentStop();
}

void TReceiptPrint::BitBtn2Click() {
  PrepareReceipt();
  report_->OpenPreview();
}

void TReceiptPrint::BitBtn35Click() {
  // Unlike the preview, printing stops at a missing or broken template
  // instead of printing a blank or placeholder sheet.
  BitBtn10Click();
  DemoDM->qkdst->Close();
  LoadTemplateOrStop();
  ComposeOrStop();
  report_->PrintWithDialog();
}

void TReceiptPrint::MenuItem1Click() {
  TQuery* list = DemoDM->qwycx;
  if (!list->Active() || list->IsEmpty()) return;
  CheckListAmountsFit();
  // A batch is printed from its preview: a missing or broken template stops
  // it before the walk.
  LoadTemplateOrStop();
  TGroupedWrites grouped(DemoDM);
  EmptyPrintTable();
  // The walk uses the list's own cursor, so the grid follows it.
  TBatchProgress progress(list->RecordCount(), page_->window());
  int n = 0;
  for (list->First(); !list->Eof(); list->Next()) {
    progress.Step(++n);
    page_->BitBtn1Click();
    LoadReceiptToEntry(*page_);
    print2Click();
  }
  grouped.Commit();
  list->First();
  DemoDM->qkdst->Close();
  LoadTemplateOrStop();
  ComposeOrStop();
  report_->OpenPreview();
}

void TReceiptPrint::BitBtn4Click() {
  QString path = TemplatePath();
  if (!QFileInfo(path).isFile()) StopWith(QStringLiteral("报表模板没有找到！"), nullptr);
  report_->LoadTemplate(path);
  report_->OpenDesigner();
}

}  // namespace tessaly

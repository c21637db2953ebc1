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
#include "records/receipt.h"
#include "records/receiptcolumns.h"

namespace tessaly {
namespace {

// The print table's 105 columns in insert order.
QStringList PrintColumns() {
  QStringList c = {"xh",    "sddh", "jkdw", "drq", "kxnr1", "kxnr2", "kxnr3",
                   "kxnr4", "je1",  "je2",  "je3", "je4",   "hjje"};
  auto cells = [&](const QString& suffix) {
    for (int i = 1; i <= 8; ++i) c << QStringLiteral("xx%1%2").arg(i).arg(suffix);
  };
  cells("");
  for (int i = 1; i <= 8; ++i) c << QStringLiteral("dx%1_5").arg(i);
  c << QStringList{"bz", "jffs", "kj", "jz",   "cn",   "jsr",   "pyzjh",
                   "nf", "yf",   "rq", "xjfs", "zpfs", "xykfs", "qtfs"};
  for (const char* s : {"_2", "_3", "_4", "_5"}) cells(s);
  c << QStringList{"gsbt", "bh1", "bh2", "bh3", "bh4", "sl1", "sl2", "sl3", "sl4", "dj1", "dj2",
                   "dj3",  "dj4", "dw1", "dw2", "dw3", "dw4", "bh5", "dw5", "sl5", "dj5", "je5"};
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
  if (v == 0)
    p.SetString(QString());
  else
    p.SetFloat(v);
}

// The receipt table's amount columns with digit cells, in its order: je1..je4,
// hjje, je5.
std::vector<const TReceiptColumn*> AmountColumns() {
  std::vector<const TReceiptColumn*> amounts;
  for (const TReceiptColumn& c : ReceiptColumns())
    if (c.value == TReceiptValue::Amount || c.value == TReceiptValue::Total) amounts.push_back(&c);
  return amounts;
}

// The first of the amount texts (in AmountColumns() order) the digit cells
// cannot show, in the "0.00" form; empty when all fit.
QString AmountBeyondTheForm(const QStringList& texts) {
  for (const QString& text : texts) {
    long double v = 0;
    if (TryStrToFloat(text, v) && !FitsDigitCells(v))
      return FormatFloat00(RoundToPlaces(2, static_cast<double>(v)));
  }
  return {};
}

[[noreturn]] void RefuseAmount(const QString& xh, const QString& amount) {
  StopWith(
      QStringLiteral("单据NO.%1的金额%2超出收据能打印的范围（-99999.99至999999.99），不能打印！")
          .arg(xh, amount));
}

}  // namespace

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
  page_->SaveNamesToSettings();
  page_->CheckRequired(false);
  page_->SettleAmounts(false);
  const TReceipt receipt = page_->ReadReceipt();
  if (receipt.number.isEmpty()) StopWith(QStringLiteral("请点击新增按钮！"), nullptr);
  CheckAmountsFit(receipt);
  EmptyPrintTable();
  InsertPrintRow(receipt);
}

void TReceiptPrint::print2Click() {
  // The names of a stored receipt print with it but stay out of the
  // settings: a batch leaves the office's names for the next new receipt.
  page_->SettleAmounts(false);
  const TReceipt receipt = page_->ReadReceipt();
  CheckAmountsFit(receipt);
  InsertPrintRow(receipt);
}

void TReceiptPrint::CheckAmountsFit(const TReceipt& receipt) {
  QStringList texts;
  for (const TReceiptColumn* c : AmountColumns()) texts << c->Text(receipt);
  const QString beyond = AmountBeyondTheForm(texts);
  if (!beyond.isEmpty()) RefuseAmount(receipt.number, beyond);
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
  for (const TReceiptColumn* c : AmountColumns()) amounts.push_back(column(c->name));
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

void TReceiptPrint::InsertPrintRow(const TReceipt& r) {
  TQuery* q = DemoDM->qins;
  q->Close();
  q->SQL.Clear();
  AddInsertStatement(q);

  // The values in the order of the fill, which decides which conversion
  // error is reported first.
  const auto& rows = r.items;
  q->ParamByName("xh").SetInteger(StrToInt(r.number));
  q->ParamByName("sddh").SetString(r.manualNumber);
  q->ParamByName("jkdw").SetString(r.payer);
  QDateTime drq = StrToDateTime(r.date);
  q->ParamByName("drq").SetDateTime(drq);
  for (int i = 0; i < 4; ++i)
    q->ParamByName(QStringLiteral("kxnr%1").arg(i + 1)).SetString(rows[i].content);
  for (int i = 0; i < 4; ++i)
    q->ParamByName(QStringLiteral("je%1").arg(i + 1))
        .SetFloat(static_cast<double>(StrToFloat(rows[i].amount)));
  q->ParamByName("hjje").SetFloat(static_cast<double>(StrToFloat(r.total)));

  // Digit cells: rows 1 to 4 end in "", "_2", "_3", "_4", the total in "_5"
  // (with its capitals), row 5 in "_6".
  for (int i = 0; i < 4; ++i)
    SetCells(q, AmountDigitCells(StrToFloat(rows[i].amount), false), "xx",
             i == 0 ? QString() : QStringLiteral("_%1").arg(i + 1));
  PlaceCells total = AmountDigitCells(StrToFloat(r.total), true);
  SetCells(q, total, "xx", "_5");
  SetCells(q, CapitalCells(total), "dx", "_5");
  SetCells(q, AmountDigitCells(StrToFloat(rows[4].amount), false), "xx", "_6");

  q->ParamByName("bz").SetString(r.remark);
  q->ParamByName("jffs").SetString(r.payment);
  q->ParamByName("kj").SetString(r.accountant);
  q->ParamByName("jz").SetString(r.bookkeeper);
  q->ParamByName("cn").SetString(r.cashier);
  q->ParamByName("jsr").SetString(r.payee);
  q->ParamByName("pyzjh").SetString(PinyinInitials(r.payer));
  q->ParamByName("nf").SetString(drq.date().toString(QStringLiteral("yyyy")));
  q->ParamByName("yf").SetString(drq.date().toString(QStringLiteral("MM")));
  q->ParamByName("rq").SetString(drq.date().toString(QStringLiteral("dd")));
  // The payment marks: "√" in the column of the receipt's method, a blank in the others.
  const char* marks[] = {"xjfs", "zpfs", "xykfs", "qtfs"};
  for (size_t i = 0; i < 4; ++i)
    q->ParamByName(marks[i]).SetString(r.payment == PaymentMethods()[i] ? QStringLiteral("√")
                                                                        : QStringLiteral(" "));
  q->ParamByName("gsbt").SetString(GlobalSettings->strdjbt);
  for (int i = 0; i < 4; ++i)
    q->ParamByName(QStringLiteral("bh%1").arg(i + 1)).SetString(rows[i].item);
  for (int i = 0; i < 4; ++i)
    SetNumberOrEmpty(q->ParamByName(QStringLiteral("sl%1").arg(i + 1)), rows[i].quantity);
  for (int i = 0; i < 4; ++i)
    SetNumberOrEmpty(q->ParamByName(QStringLiteral("dj%1").arg(i + 1)), rows[i].price);
  for (int i = 0; i < 4; ++i)
    q->ParamByName(QStringLiteral("dw%1").arg(i + 1)).SetString(rows[i].unit);
  q->ParamByName("bh5").SetString(rows[4].item);
  q->ParamByName("dw5").SetString(rows[4].unit);
  SetNumberOrEmpty(q->ParamByName("sl5"), rows[4].quantity);
  SetNumberOrEmpty(q->ParamByName("dj5"), rows[4].price);
  SetNumberOrEmpty(q->ParamByName("je5"), rows[4].amount);
  q->ExecSQL();
}

void TReceiptPrint::PrepareReceipt() {
  BitBtn10Click();
  DemoDM->qkdst->Close();
  report_->LoadTemplate(TemplatePath());
  report_->ComposePages();
}

void TReceiptPrint::LoadTemplateOrStop() {
  if (!report_->LoadTemplate(TemplatePath()))
    StopWith(QStringLiteral("报表模板没有找到！"), nullptr);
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
  // The receipts as the store holds them now; each is read again as it is
  // loaded, so one another program changes or deletes during the run is
  // printed as stored or stops the run.
  list->DropReadRows();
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
    list->ReadRowAgain(list->RecNo());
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

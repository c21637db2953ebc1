#include "records/querypage.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <optional>

#include "frame/datamod.h"
#include "frame/money.h"
#include "frame/ownfiles.h"
#include "platform/focus.h"
#include "platform/handler.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "platform/textformat.h"
#include "records/datebutton.h"
#include "records/entrypage.h"
#include "records/loadreceipt.h"
#include "records/worksheet.h"

namespace tessaly {

QList<TPackColumn> TQueryPage::GridColumns() {
  return {
      {"xh", QStringLiteral("自动编号"), 80},    {"sddh", QStringLiteral("手工单号"), 128},
      {"jkdw", QStringLiteral("交款单位"), 159}, {"bh1", QStringLiteral("征收项目1"), 80},
      {"je1", QStringLiteral("金额1"), 99},      {"bh2", QStringLiteral("征收项目2"), 115},
      {"je2", QStringLiteral("金额2"), 72},      {"bh3", QStringLiteral("征收项目3"), 82},
      {"je3", QStringLiteral("金额3"), 99},      {"bh4", QStringLiteral("征收项目4"), 90},
      {"je4", QStringLiteral("金额4"), 90},      {"bh5", QStringLiteral("征收项目5"), 70},
      {"je5", QStringLiteral("金额5"), 133},     {"hjje", QStringLiteral("合计金额"), 130},
      {"bz", QStringLiteral("备注"), 99},        {"jsr", QStringLiteral("收款人"), 99},
      {"drq", QStringLiteral("交款日期"), 99},
  };
}

TQueryPage::TQueryPage(QWidget* parent) : QWidget(parent) {
  ui.setupUi(this);

  // The sum panels belong in the status bar's own row: panel 0 the fixed
  // caption, panel 1 the sum.
  ui.ssbb2->addWidget(ui.ssbb2Panel0);
  ui.ssbb2->addWidget(ui.ssbb2Panel1);

  popdy = new QMenu(this);
  popdy->setObjectName(QStringLiteral("popdy"));
  MenuItem1 = popdy->addAction(QStringLiteral("批量打印"));
  MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
  MenuItem2 = popdy->addSeparator();
  MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
  MenuItem3 = popdy->addAction(QStringLiteral("批量生成PDF"));
  MenuItem3->setObjectName(QStringLiteral("MenuItem3"));

  // The list: 17 read-only columns over qwycx_s, numbered rows.
  ui.DBGrid1->SetColumns(GridColumns());

  // The date boxes' ">>>": a pick in the from-date moves on to the to-date.
  AttachDateButton(ui.Edit17, ui.BitBtn18, ui.Edit18);
  AttachDateButton(ui.Edit18, ui.BitBtn19);

  Wire(ui.BitBtn6, &QPushButton::clicked, this, &TQueryPage::BitBtn6Click);
  Wire(ui.BitBtn7, &QPushButton::clicked, this, &TQueryPage::BitBtn7Click);
  Wire(ui.BitBtn34, &QPushButton::clicked, this, &TQueryPage::BitBtn34Click);
  Wire(ui.BitBtn8, &QPushButton::clicked, this, &TQueryPage::BitBtn8Click);
  Wire(ui.BitBtn38, &QPushButton::clicked, this, &TQueryPage::BitBtn38Click);
}

void TQueryPage::ConnectDataModule() { ui.DBGrid1->SetDataSource(DemoDM->qwycx_s); }

void TQueryPage::PresetFilters() {
  ui.Edit15->clear();
  ui.Edit16->clear();
  ui.Edit17->setText(DateToStr(QDate::currentDate().addDays(-30)));
  ui.Edit18->setText(DateToStr(QDate::currentDate()));
}

void TQueryPage::OpenList() {
  QDateTime rq0 = StrToDateTime(ui.Edit17->text()).addDays(-30);
  TQuery* q = DemoDM->qwycx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select * from wy_djb where drq>= :rq0 and drq<= :rq1 order by iid "));
  q->ParamByName("rq0").SetDateTimeFrom(rq0);
  q->ParamByName("rq1").SetDateTime(StrToDateTime(ui.Edit18->text()));
  q->Open();
}

// ---------------------------------------------------------------- search

void TQueryPage::BitBtn6Click() {
  TQuery* sum = DemoDM->qsum;
  TQuery* list = DemoDM->qwycx;
  // The typed text is a prefix of the payer name or of its initials; it only
  // ever travels as a parameter value, and its own "%", "_" and "\" match
  // themselves (escaped with "\", the statements' ESCAPE character).
  const QString payer = LikeLiteral(ui.Edit15->text()) + QLatin1Char('%');
  // An empty box lists every receipt, also one whose payer name and initials
  // are NULL (rows of an older store or changed by hand), which no LIKE
  // matches.
  const QString payerCondition =
      ui.Edit15->text().isEmpty()
          ? QStringLiteral(
                "(pyzjh like :pyzjh escape '\\' or jkdw like :jkdw escape '\\' or jkdw is null ) ")
          : QStringLiteral("(pyzjh like :pyzjh escape '\\' or jkdw like :jkdw escape '\\' ) ");

  sum->Close();
  sum->SQL.Clear();
  // A total stored as a text (typed into the store by hand) is no amount:
  // SQLite would add the number its text begins with ("12abc" as 12).
  sum->SQL.Add(
      QStringLiteral("select sum(case typeof(hjje) when 'text' then 0 else hjje end) as expr1001 "
                     "from wy_djb where ") +
      payerCondition);
  list->Close();
  list->SQL.Clear();
  list->SQL.Add(QStringLiteral("select * from wy_djb where ") + payerCondition);
  auto addToBoth = [&](const QString& line) {
    sum->SQL.Add(line);
    list->SQL.Add(line);
  };

  const QString number = ui.Edit16->text();
  if (!number.isEmpty()) addToBoth(QStringLiteral(" and sddh= :sddh "));
  // A date box that does not read as a date ends the search here, with both
  // queries closed: the grid is empty and the sum panel keeps its text.
  std::optional<QDateTime> from, to;
  if (!ui.Edit17->text().isEmpty()) {
    from = StrToDateTime(ui.Edit17->text());
    addToBoth(QStringLiteral(" and drq>= :rq0 "));
  }
  if (!ui.Edit18->text().isEmpty()) {
    to = StrToDateTime(ui.Edit18->text());
    addToBoth(QStringLiteral(" and drq<= :rq1 "));
  }
  list->SQL.Add(QStringLiteral(" order by iid "));

  // Parameters once the statements are complete.
  for (TQuery* q : {sum, list}) {
    q->ParamByName(QStringLiteral("pyzjh")).SetString(payer);
    q->ParamByName(QStringLiteral("jkdw")).SetString(payer);
    if (!number.isEmpty()) q->ParamByName(QStringLiteral("sddh")).SetString(number);
    if (from) q->ParamByName(QStringLiteral("rq0")).SetDateTimeFrom(*from);
    if (to) q->ParamByName(QStringLiteral("rq1")).SetDateTime(*to);
  }

  list->Open();
  sum->Open();
  // The store adds doubles: a sum of whole cents comes back with noise in
  // its last digits, so it is rounded to cents before it is shown.
  ui.ssbb2Panel1->setText(
      FloatToStr(RoundToPlaces(2, sum->FieldByName(QStringLiteral("expr1001")).AsFloat())));
  sum->Close();
}

// ---------------------------------------------------------------- edit, delete

void TQueryPage::BitBtn7Click() {
  TQuery* list = DemoDM->qwycx;
  if (!list->Active() || list->IsEmpty()) return;
  TEntryPage* entry = EntryPage ? EntryPage() : nullptr;
  if (!entry) return;
  // The receipt as the store holds it now, not as the list read it: a row
  // saved again or deleted since stops here, before the page changes.
  list->ReadRowAgain(list->RecNo());
  // A page change by command: the entry page's own reload does not run.
  if (ShowEntryPage) ShowEntryPage();
  entry->BitBtn1Click();
  LoadReceiptToEntry(*entry);
  // The page change put the focus into the entry page: its box's loaded
  // text is selected, as after a new receipt.
  SelectWholeText(entry->focusWidget());
}

void TQueryPage::BitBtn34Click() {
  TQuery* list = DemoDM->qwycx;
  if (!list->Active() || list->IsEmpty()) return;
  list->ReadRowAgain(list->RecNo());
  if (!CurrentPrompts().AskYesNo(QStringLiteral("您确定要删除你选择的这条记录吗？"))) return;
  // The whole key: cut to 32 bits, a key past them would name another receipt.
  const qint64 iid = list->FieldByName(QStringLiteral("iid")).AsInteger();
  TQuery* q = DemoDM->qup;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("delete from wy_djb where iid= :iid "));
  q->ParamByName(QStringLiteral("iid")).SetInteger(iid);
  q->ExecSQL();
  // Another program deleted it while the question was up.
  if (q->RowsAffected() == 0) ShowErrorDialog(kNothingDeleted);
  BitBtn6Click();
}

void TQueryPage::BitBtn38Click() { popdy->popup(QCursor::pos()); }

// ---------------------------------------------------------------- export

void TQueryPage::BitBtn8Click() {
  TQuery* list = DemoDM->qwycx;
  if (!list->Active() || list->IsEmpty()) return;
  ExportGridToXls(list, ui.DBGrid1);
}

namespace {

// One cell as it goes into the worksheet.
struct Cell {
  enum Kind { Label, Number, Integer } kind = Label;
  QString text;
  double number = 0;
  int integer = 0;
};

// The cell of a field: integer fields give INTEGER cells (NUMBER cells when
// the value does not fit the record's 0..65535), floating-point fields NUMBER
// cells, everything else (texts, the date) its text.  NULL (and an empty
// text in a number column) reads as 0 or "".
Cell CellOf(const TQuery* dataSet, int field, const QVariant& stored) {
  const QString& name = dataSet->FieldNames()[field];
  const TField value(name, stored);
  Cell cell;
  switch (dataSet->FieldType(field).id()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong: {
      const qint64 v = value.AsInteger();
      if (v >= 0 && v <= 0xFFFF) {
        cell.kind = Cell::Integer;
        cell.integer = static_cast<int>(v);
      } else {
        cell.kind = Cell::Number;
        cell.number = static_cast<double>(v);
      }
      break;
    }
    case QMetaType::Float:
    case QMetaType::Double:
      cell.kind = Cell::Number;
      // An empty text in a number column is an empty field, as NULL is.
      cell.number = stored.typeId() == QMetaType::QString && stored.toString().isEmpty()
                        ? 0
                        : value.AsFloat();
      break;
    default: cell.text = value.AsString(); break;
  }
  return cell;
}

int FieldIndex(const TQuery* dataSet, const QString& name) {
  const QStringList& fields = dataSet->FieldNames();
  for (int i = 0; i < fields.size(); ++i)
    if (fields[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

struct Hourglass {
  Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void ExportGridToXls(TQuery* dataSet, TPackGrid* grid) {
  if (!dataSet->Active() || dataSet->IsEmpty()) return;
  // An existing file is replaced without a question.
  const QString name = CurrentPrompts().SaveFileNameOverwriting(
      QString(), QString(), QStringLiteral("Excel files (*.xls)"), QStringLiteral("xls"));
  if (name.isEmpty()) return;
  // The worksheet would replace the file the program lives on.
  if (RefuseWriteTarget(name, QStringLiteral("导出"))) throw SilentStop();

  // Rows are 16-bit: row 0 holds the titles, so at most 65535 records fit.
  const int records = std::min(dataSet->RecordCount(), kXlsMaxRow);
  const int left = dataSet->RecordCount() - records;
  {
    Hourglass wait;
    std::unique_ptr<TXlsFile> file = XlsCreateFile(name);
    try {
      XlsWriteFormat(*file, QStringLiteral("yyyy-mm-dd hh:mm:ss"));
      const QList<TPackColumn> columns = grid->Columns();
      for (int col = 0; col < columns.size(); ++col)
        if (columns[col].visible)
          XlsWriteLabel(*file, 0, static_cast<quint16>(col), columns[col].title);
      // The records are read by position: the list's cursor and with it the
      // grid stay where they are until the export is done.  They are read
      // from the store as the export goes, not from what the grid read.
      dataSet->DropReadRows();
      QElapsedTimer sinceRepaint;
      sinceRepaint.start();
      for (int record = 0; record < records; ++record) {
        for (int col = 0; col < columns.size(); ++col) {
          if (!columns[col].visible) continue;
          // A field that is missing or whose value does not convert leaves
          // its cell out; a row the store cannot give fails the export.
          const int field = FieldIndex(dataSet, columns[col].field);
          if (field < 0) continue;
          const QVariant stored = dataSet->Value(record, field);
          Cell cell;
          try {
            cell = CellOf(dataSet, field, stored);
          } catch (const std::exception&) {
            continue;
          }
          const auto row = static_cast<quint16>(record + 1);
          const auto column = static_cast<quint16>(col);
          switch (cell.kind) {
            case Cell::Label: XlsWriteLabel(*file, row, column, cell.text); break;
            case Cell::Number: XlsWriteNumber(*file, row, column, cell.number); break;
            case Cell::Integer: XlsWriteInteger(*file, row, column, cell.integer); break;
          }
        }
        // The window repaints during a long export; the operator's input
        // waits until it is done.
        if (sinceRepaint.elapsed() >= 50) {
          QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
          sinceRepaint.restart();
          if (!dataSet->Active() || dataSet->RecordCount() < records)
            throw AppError(QStringLiteral("The list was closed during the export"));
        }
      }
      XlsCloseFile(*file);
    } catch (...) {
      // The half-written worksheet is thrown away; an older file of that
      // name stays as it was.
      file.reset();
      throw;
    }
  }
  dataSet->First();
  if (left > 0)
    CurrentPrompts().Message(
        QStringLiteral("工作表最多容纳65535条记录，其余%1条记录没有导出。").arg(left));
  CurrentPrompts().Message(QStringLiteral("数据导出完毕！"));
  OpenFolderOfWrittenFile(QFileInfo(name).absolutePath() + QLatin1Char('/'), name);
}

}  // namespace tessaly

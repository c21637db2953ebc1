#pragma once
// The query page (TabSheet2): the filters, the receipt list DBGrid1, the sum
// panel ssbb2 and the batch button BitBtn38 with its menu popdy.  lbfiles2 is
// a hidden list box the PDF commands use as scratch space.
//
// The list is DemoDM->qwycx (shown through qwycx_s), the sum comes from
// DemoDM->qsum, the delete runs through DemoDM->qup.  The current row of the
// list is the receipt that "修改", "删除", the export and the batches act on.
#include <QWidget>
#include <functional>

#include "records/packgrid.h"
#include "ui_tabsheet2.h"

class QAction;
class QListWidget;
class QMenu;

namespace tessaly {

class TEntryPage;
class TQuery;

class TQueryPage : public QWidget {
  Q_OBJECT
 public:
  explicit TQueryPage(QWidget* parent = nullptr);

  // The batch menu.  No control carries it as its context menu; only
  // BitBtn38 pops it up.  MenuItem2 is the separator line.
  QMenu* popdy = nullptr;
  QAction* MenuItem1 = nullptr;  // "批量打印"
  QAction* MenuItem2 = nullptr;  // separator
  QAction* MenuItem3 = nullptr;  // "批量生成PDF"

  // Joins the list DBGrid1 to qwycx_s (after the data module exists).
  void ConnectDataModule();
  // The presets of the main window's first showing: both text filters
  // empty, the dates from 30 days before today (Edit17) to today (Edit18).
  void PresetFilters();
  // The loading when the operator turns to the page: every receipt dated
  // from 30 days before Edit17's date up to Edit18's date, in iid order,
  // without the text filters; the sum panel stays as it is.  A from-date
  // that is no date leaves the list as it was, a to-date that is no date
  // leaves it closed.
  void OpenList();
  // The hidden scratch list of the PDF commands (the file listing of Exportone).
  QListWidget* lbfiles2() const { return ui.lbfiles2; }

  // ---- hooks set by the main window ("修改" does nothing while one is empty)
  std::function<TEntryPage*()> EntryPage;  // the entry page
  std::function<void()> ShowEntryPage;     // makes it the active page, without its reload

  // ---- handlers
  // "查询": lists the receipts whose payer name or pinyin initials begin with
  // Edit15, whose manual number is Edit16 (when given) and whose date lies from
  // Edit17 to Edit18 (each when given), in iid order, and puts the sum of their
  // totals into the status bar.
  void BitBtn6Click();
  // "修改": the entry page comes to the front, starts a new receipt and takes
  // the current receipt of the list (LoadReceiptToEntry).
  void BitBtn7Click();
  // "删除": after the question, deletes the current receipt and searches again.
  void BitBtn34Click();
  // "导出Excel": the list as the grid shows it, into a worksheet file.
  void BitBtn8Click();
  // "批量打印批量生成PDF": pops the batch menu up at the mouse pointer.
  void BitBtn38Click();

  // The grid's columns: field, title and width, all read-only.
  static QList<TPackColumn> GridColumns();

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::TabSheet2 ui;
};

// Writes the data set as the grid shows it (the grid's shown columns, their
// order and titles) to a BIFF2 worksheet file the operator chooses: titles in
// row 0, the records from row 1 in list order.  Integer fields give INTEGER
// cells (NUMBER cells when outside 0..65535), floating-point fields NUMBER
// cells, every other field a LABEL with its text.  Afterwards the data set is
// on its first record, "数据导出完毕！" is shown and the file's folder opens.
void ExportGridToXls(TQuery* dataSet, TPackGrid* grid);

}  // namespace tessaly

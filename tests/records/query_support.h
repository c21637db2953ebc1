#pragma once
// The real main window, logged in, with receipts in the store; the query page
// driven with typed filters and clicks.
#include <QHeaderView>
#include <QTest>

#include "frame/datamod.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "records/querypage.h"
#include "support/controls.h"
#include "support/mainwindow.h"

namespace tessaly::test {

class QueryFixture : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    StartMainWindow();
    ASSERT_FALSE(window->Terminated());
    page = window->TabSheet2;
    entry = window->TabSheet1;
    // The main window joins the pages; until it does, the test does.
    if (!page->EntryPage) page->EntryPage = [this] { return window->TabSheet1; };
    if (!page->ShowEntryPage)
      page->ShowEntryPage = [this] { window->ActivatePage(window->TabSheet1); };
    window->resize(1100, 620);
    Activate(window.get());
    prompts.Clear();
  }

  // A stored receipt; columns not given stay NULL.
  void AddReceipt(const QVariantMap& columns) {
    QStringList names, marks;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
      names << it.key();
      marks << "?";
      values << it.value();
    }
    Exec(QString("insert into wy_djb(%1) values(%2)").arg(names.join(','), marks.join(',')),
         values);
  }

  // Types the four filters (an empty text empties the box) and clicks "查询".
  void Search(const QString& payer = {}, const QString& number = {}, const QString& from = {},
              const QString& to = {}) {
    const std::pair<QLineEdit*, QString> boxes[] = {{Control<QLineEdit>(page, "Edit15"), payer},
                                                    {Control<QLineEdit>(page, "Edit16"), number},
                                                    {Control<QLineEdit>(page, "Edit17"), from},
                                                    {Control<QLineEdit>(page, "Edit18"), to}};
    for (const auto& [box, text] : boxes) {
      box->setFocus();
      box->selectAll();
      QTest::keyClick(box, Qt::Key_Delete);
      Type(box, text);
    }
    Click(Control<QPushButton>(page, "BitBtn6"));
  }

  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // xh of the listed receipts, in list order.
  QList<qint64> Listed() const {
    QList<qint64> out;
    TQuery* q = DemoDM->qwycx;
    if (!q->Active()) return out;
    for (int row = 0; row < q->RecordCount(); ++row)
      out << TField("xh", q->Value(row, q->FieldNames().indexOf("xh"))).AsInteger();
    return out;
  }

  // Clicks the grid cell of a list row in the column of field.
  void ClickRow(int row, const QString& field = "jkdw") {
    TPackGrid* grid = Control<TPackGrid>(page, "DBGrid1");
    int col = DemoDM->qwycx->FieldNames().indexOf(field);
    QModelIndex idx = grid->model()->index(row, col);
    grid->scrollTo(idx);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(idx).center());
  }

  QString SumPanel() const { return Control<QLabel>(page, "ssbb2Panel1")->text(); }

  TQueryPage* page = nullptr;
  TEntryPage* entry = nullptr;
};

}  // namespace tessaly::test

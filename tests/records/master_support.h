#pragma once
// The master-data page on a fresh store, shown with its lists open as after
// the operator turned to it, driven with clicks and keys.
#include <QHeaderView>
#include <QTest>
#include <memory>

#include "entry_support.h"
#include "frame/datamod.h"
#include "frame/dbgrid.h"
#include "records/masterpage.h"
#include "support/fixture.h"

namespace tessaly::test {

// Titles of the grid's shown columns, left to right.
inline QStringList ShownTitles(TDBGrid* grid) {
  QStringList out;
  for (int c = 0; c < grid->model()->columnCount(); ++c)
    if (!grid->isColumnHidden(c)) out << grid->model()->headerData(c, Qt::Horizontal).toString();
  return out;
}

inline int ColumnOf(TDBGrid* grid, const QString& field) {
  return static_cast<int>(grid->DataSource()->DataSet()->FieldNames().indexOf(field));
}

// The text the grid shows in a row under a field.
inline QString Cell(TDBGrid* grid, int row, const QString& field) {
  return grid->model()->index(row, ColumnOf(grid, field)).data().toString();
}

// A field's texts in every row the grid shows.
inline QStringList Column(TDBGrid* grid, const QString& field) {
  QStringList out;
  for (int r = 0; r < grid->model()->rowCount(); ++r) out << Cell(grid, r, field);
  return out;
}

inline void ClickCell(TDBGrid* grid, int row, const QString& field) {
  QModelIndex at = grid->model()->index(row, ColumnOf(grid, field));
  grid->scrollTo(at);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
}

// A double-click as the window system delivers it (press, release, press,
// double-click, release).
inline void DoubleClickCell(TDBGrid* grid, int row, const QString& field) {
  QModelIndex at = grid->model()->index(row, ColumnOf(grid, field));
  grid->scrollTo(at);
  QPoint pos = grid->viewport()->mapTo(grid->window(), grid->visualRect(at).center());
  QTest::mouseDClick(grid->window()->windowHandle(), Qt::LeftButton, {}, pos);
}

inline void CtrlDelete(TDBGrid* grid) {
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
}

class MasterFixture : public ProgramFolderFixture {
 protected:
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    page = std::make_unique<TMasterPage>();
    page->ConnectDataModule();
    page->resize(1100, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    Activate(page.get());
    page->OpenLists();
  }
  void TearDown() override {
    page.reset();
    ProgramFolderFixture::TearDown();
  }
  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  std::unique_ptr<TMasterPage> page;
};

}  // namespace tessaly::test

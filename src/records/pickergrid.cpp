#include "records/pickergrid.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <utility>

namespace tessaly {

TPickerGrid::TPickerGrid(QWidget* parent) : TDBGrid(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->setStretchLastSection(true);
}

void TPickerGrid::Attach(TDataSource* src, const QStringList& fields) {
  SetDataSource(src);
  fields_ = fields;
  ApplyFields();
  if (!src) return;
  connect(src, &QAbstractItemModel::modelReset, this, &TPickerGrid::ApplyFields,
          Qt::UniqueConnection);
  connect(src, &QAbstractItemModel::rowsRemoved, this, [this] {
    if (rowAfterRemoval_ < 0 || !DataSource()) return;
    DataSource()->DataSet()->SetRecNo(std::exchange(rowAfterRemoval_, -1));
  });
}

void TPickerGrid::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
  // Runs before the selection model moves the current cell; the query already
  // stands on the row it keeps after the delete.
  if (DataSource()) rowAfterRemoval_ = DataSource()->DataSet()->RecNo();
  TDBGrid::rowsAboutToBeRemoved(parent, start, end);
}

void TPickerGrid::ApplyFields() {
  if (!DataSource()) return;
  const QStringList& names = DataSource()->DataSet()->FieldNames();
  for (int c = 0; c < names.size(); ++c)
    setColumnHidden(c, !fields_.contains(names[c], Qt::CaseInsensitive));
}

QModelIndex TPickerGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // The view cannot move from a cell of a hidden column; move the current cell
  // into the first shown column of the same row first (the row stays).
  QModelIndex cur = currentIndex();
  if (cur.isValid() && isColumnHidden(cur.column())) {
    for (int c = 0; c < model()->columnCount(); ++c) {
      if (isColumnHidden(c)) continue;
      selectionModel()->setCurrentIndex(model()->index(cur.row(), c), QItemSelectionModel::NoUpdate);
      break;
    }
  }
  return TDBGrid::moveCursor(action, modifiers);
}

}  // namespace tessaly

#pragma once
// The grid of the pickers: a data grid that shows only some fields of its
// query.  The arrow keys work from a current cell in a hidden column too (the
// grid puts its current cell into column 0 when it follows the query), and
// after Ctrl+Delete the query stays on the row that follows the deleted one
// (the view's own move of its current cell during the removal would otherwise
// drag the query one row further).
#include <QStringList>

#include "frame/dbgrid.h"

namespace tessaly {

class TPickerGrid : public TDBGrid {
  Q_OBJECT
 public:
  explicit TPickerGrid(QWidget* parent = nullptr);
  // Shows the source with only these fields, in the query's order; kept when
  // the query reopens.
  void Attach(TDataSource* source, const QStringList& fields);

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

 private:
  void ApplyFields();
  QStringList fields_;
  int rowAfterRemoval_ = -1;
};

}  // namespace tessaly

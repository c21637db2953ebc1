#pragma once
// A grid over a data source.  Its current row and the query's current row
// follow each other both ways; Ctrl+Delete deletes the current row after the
// grid's own question "Delete record?".  Where new rows are allowed, Insert
// starts one (stored when the current row moves off it, see TQuery::Insert)
// and Esc drops it.
#include <QTableView>

#include "frame/datamod.h"

namespace tessaly {

class TDBGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TDBGrid(QWidget* parent = nullptr);
  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return source_; }
  // Off for grids whose rows must not be deleted from the grid itself.
  void SetDeleteAllowed(bool allowed) { deleteAllowed_ = allowed; }
  // On for grids whose rows may be added in the grid itself (off by default).
  void SetInsertAllowed(bool allowed) { insertAllowed_ = allowed; }
  // Shows only these fields (in the query's order); kept when the list
  // reopens.  Empty: every field.
  void SetShownFields(const QStringList& fields);
  // A cell being edited: its text goes into the row and the edit ends.
  void FinishEdit();

 signals:
  // Enter or a double-click on a row.
  void rowActivated();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Keys move from the first shown column when the current cell is hidden.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void FollowQuery(int row);
  void ApplyShownFields();
  int FirstShownColumn() const;
  TDataSource* source_ = nullptr;
  bool deleteAllowed_ = true;
  bool insertAllowed_ = false;
  bool following_ = false;
  QStringList shownFields_;
};

}  // namespace tessaly

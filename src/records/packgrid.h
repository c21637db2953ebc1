#pragma once
// The query page's grid: a data grid with its own list of columns (field,
// title, width, shown or hidden) in place of the data set's fields, read-only
// cells, sort markers that title clicks set without reordering the list, a
// find dialog on Ctrl+F, Enter moving on like Tab, and the switch
// ShowSerialNo that numbers the rows in the indicator column.
//
// Indicator column (the vertical header): 11 pixels for the row marker; with
// ShowSerialNo on and the data set open it is as wide as the record count
// written in the grid's font plus those 11 pixels, and every row shows its
// 1-based record number centred left of the marker area.
#include <QHash>
#include <QList>
#include <QString>

#include "frame/dbgrid.h"

namespace tessaly {

struct TPackColumn {
  QString field;
  QString title;
  int width = 64;
  bool visible = true;
};

enum class TSortMarker { None, Up, Down };

class TPackGrid : public TDBGrid {
  Q_OBJECT
  Q_PROPERTY(bool ShowSerialNo READ ShowSerialNo WRITE SetShowSerialNo)
 public:
  // Width of the row-marker area of the indicator column.
  static constexpr int kMarkerWidth = 11;

  explicit TPackGrid(QWidget* parent = nullptr);

  bool ShowSerialNo() const { return showSerialNo_; }
  void SetShowSerialNo(bool on);

  // The grid's columns.  Fields of the data set that are not among them stay
  // out of sight.  Columns are found by the field name the model's header
  // gives under kFieldNameRole; titles go to the model's header data.
  void SetColumns(const QList<TPackColumn>& columns);
  // The columns left to right as the operator sees them now: moved and
  // resized by the operator, hidden ones included.
  const QList<TPackColumn>& Columns() const { return columns_; }

  // The marker a title carries; a click on a title turns it on (Up) and then
  // toggles it between Up and Down.  Several titles may carry one.
  TSortMarker SortMarker(const QString& field) const { return markers_.value(field.toLower()); }
  void ToggleSortMarker(const QString& field);

  // Width of the indicator column as laid out (only while it is shown).
  int IndicatorWidth() const;

  // The find dialog (Ctrl+F).
  void FindDialog();
  // Moves to the next cell after the current one whose text contains text
  // (any case), row by row and left to right over the shown columns, going on
  // from the top after the last row; false when no cell holds it.
  bool FindNext(const QString& text);

  void setModel(QAbstractItemModel* model) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  friend class TPackTitles;
  friend class TPackIndicator;
  // Field name of a model column ("" when there is none).
  QString FieldOf(int logical) const;
  // Model column of a field (-1 when the data set has none).
  int LogicalOf(const QString& field) const;
  // Shows, orders and sizes the sections after every reset of the model.
  void ApplyColumns();
  void TakeOperatorLayout();
  // A current cell in a column out of sight moves to the first shown column.
  void KeepCurrentInSight();
  void ApplyTitles();

  class TPackIndicator* indicator_ = nullptr;
  class TPackTitles* titles_ = nullptr;
  bool showSerialNo_ = false;
  bool applying_ = false;
  QList<TPackColumn> columns_;
  QHash<QString, TSortMarker> markers_;  // by field name in lower case
  QMetaObject::Connection rowsRemoved_;
  // The title row as last laid out for the model's fields, and those fields.
  QByteArray layout_;
  QStringList layoutFields_;
};

}  // namespace tessaly

#pragma once
// The grid of the pickers: a read-only data grid that shows only some fields
// of its query.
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
};

}  // namespace tessaly

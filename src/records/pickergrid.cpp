#include "records/pickergrid.h"

#include <QHeaderView>

namespace tessaly {

TPickerGrid::TPickerGrid(QWidget* parent) : TDBGrid(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  horizontalHeader()->setStretchLastSection(true);
}

void TPickerGrid::Attach(TDataSource* src, const QStringList& fields) {
  SetDataSource(src);
  SetShownFields(fields);
}

}  // namespace tessaly

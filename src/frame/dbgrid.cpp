#include "frame/dbgrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

#include "platform/handler.h"
#include "platform/oneline.h"
#include "platform/prompts.h"

namespace tessaly {

namespace {

// Cells are edited in a one-line box: a line break pasted there becomes a
// blank, as in the boxes of the pages.
class TOneLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* box = qobject_cast<QLineEdit*>(editor)) KeepOnOneLine(box);
    return editor;
  }
};

}  // namespace

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent) {
  setItemDelegate(new TOneLineDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void TDBGrid::SetDataSource(TDataSource* source) {
  if (source_) disconnect(source_->DataSet(), nullptr, this, nullptr);
  source_ = source;
  setModel(source);
  if (!source) return;
  TQuery* q = source->DataSet();
  connect(q, &TQuery::currentChanged, this, &TDBGrid::FollowQuery);
  connect(q, &TQuery::reset, this, [this, q] {
    ApplyShownFields();
    FollowQuery(q->RecNo());
  });
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            // While a row goes away the view moves its current index; the
            // query sets its own current row then.
            if (following_ || !current.isValid() || source_->DataSet()->Removing()) return;
            following_ = true;
            // Moving off a new row stores it; when that is refused the grid
            // goes back to the row the query stayed on.
            const bool moved =
                RunHandler([this, row = current.row()] { source_->DataSet()->SetRecNo(row); });
            following_ = false;
            if (!moved)
              QTimer::singleShot(0, this, [this] {
                if (source_) FollowQuery(source_->DataSet()->RecNo());
              });
          });
  ApplyShownFields();
  FollowQuery(q->RecNo());
}

void TDBGrid::FinishEdit() {
  if (state() != QAbstractItemView::EditingState) return;
  if (QWidget* editor = indexWidget(currentIndex())) {
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
}

void TDBGrid::SetShownFields(const QStringList& fields) {
  shownFields_ = fields;
  ApplyShownFields();
}

void TDBGrid::ApplyShownFields() {
  if (!source_ || shownFields_.isEmpty()) return;
  const QStringList& names = source_->DataSet()->FieldNames();
  for (int c = 0; c < names.size(); ++c)
    setColumnHidden(c, !shownFields_.contains(names[c], Qt::CaseInsensitive));
}

int TDBGrid::FirstShownColumn() const {
  int col = 0;
  while (source_ && col < source_->columnCount() - 1 && isColumnHidden(col)) ++col;
  return col;
}

void TDBGrid::FollowQuery(int row) {
  if (following_ || !source_ || row < 0 || row >= source_->rowCount()) return;
  following_ = true;
  int col = currentIndex().isValid() ? currentIndex().column() : -1;
  if (col < 0 || isColumnHidden(col)) col = FirstShownColumn();
  setCurrentIndex(source_->index(row, col));
  following_ = false;
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  if (source_ && event->key() == Qt::Key_Delete && (event->modifiers() & Qt::ControlModifier)) {
    if (!deleteAllowed_ || state() == QAbstractItemView::EditingState) return;
    RunHandler([this] {
      TQuery* q = source_->DataSet();
      if (!q->Active() || q->IsEmpty()) return;
      q->CheckDelete();
      if (CurrentPrompts().AskOkCancel(kAppTitle, QStringLiteral("Delete record?"),
                                       BoxIcon::Question))
        q->Delete();
    });
    return;
  }
  if (source_ && insertAllowed_ && state() != QAbstractItemView::EditingState &&
      event->modifiers() == Qt::NoModifier) {
    if (event->key() == Qt::Key_Insert) {
      RunHandler([this] { source_->DataSet()->Insert(); });
      return;
    }
    if (event->key() == Qt::Key_Escape && source_->DataSet()->Inserting()) {
      RunHandler([this] { source_->DataSet()->Cancel(); });
      return;
    }
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      state() != QAbstractItemView::EditingState) {
    emit rowActivated();
    return;
  }
  QTableView::keyPressEvent(event);
}

QModelIndex TDBGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  // A current cell in a hidden column (hidden after the rows came) cannot be
  // moved from; start from the first shown column of its row.
  QModelIndex cur = currentIndex();
  if (source_ && cur.isValid() && isColumnHidden(cur.column()))
    selectionModel()->setCurrentIndex(source_->index(cur.row(), FirstShownColumn()),
                                      QItemSelectionModel::NoUpdate);
  return QTableView::moveCursor(action, modifiers);
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  QModelIndex idx = indexAt(event->position().toPoint());
  bool editable = source_ && idx.isValid() && (source_->flags(idx) & Qt::ItemIsEditable);
  QTableView::mouseDoubleClickEvent(event);
  if (idx.isValid() && !editable) emit rowActivated();
}

}  // namespace tessaly

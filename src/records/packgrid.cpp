#include "records/packgrid.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "platform/handler.h"
#include "platform/prompts.h"

namespace tessaly {

namespace {

// A model shows columns only while its data set is open.
bool IsOpen(const QAbstractItemModel* model) { return model && model->columnCount() > 0; }

// A small filled triangle: pointing right (row marker), up or down (sort marker).
void Triangle(QPainter* p, const QPointF& a, const QPointF& b, const QPointF& c,
              const QColor& color) {
  QPainterPath path;
  path.moveTo(a);
  path.lineTo(b);
  path.lineTo(c);
  path.closeSubpath();
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->fillPath(path, color);
  p->restore();
}

}  // namespace

// ---------------------------------------------------------------- titles

// The title row: after every reset of the model it puts the grid's own
// columns back in place, and it draws the sort markers.
class TPackTitles : public QHeaderView {
 public:
  explicit TPackTitles(TPackGrid* grid) : QHeaderView(Qt::Horizontal, grid), grid_(grid) {}

  void reset() override {
    QHeaderView::reset();
    grid_->ApplyColumns();
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    painter->save();
    QHeaderView::paintSection(painter, rect, logical);
    painter->restore();
    TSortMarker marker = grid_->SortMarker(grid_->FieldOf(logical));
    if (marker == TSortMarker::None) return;
    const qreal s = 3.5;
    const QPointF c(rect.right() - 8, rect.center().y() + 0.5);
    QColor color = palette().color(QPalette::ButtonText);
    if (marker == TSortMarker::Up)
      Triangle(painter, {c.x() - s, c.y() + s / 2}, {c.x() + s, c.y() + s / 2},
               {c.x(), c.y() - s / 2 - 1}, color);
    else
      Triangle(painter, {c.x() - s, c.y() - s / 2}, {c.x() + s, c.y() - s / 2},
               {c.x(), c.y() + s / 2 + 1}, color);
  }

 private:
  TPackGrid* grid_;
};

// ---------------------------------------------------------------- indicator

// The indicator column: the row marker, and with ShowSerialNo the numbers.
class TPackIndicator : public QHeaderView {
 public:
  explicit TPackIndicator(TPackGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid) {}

  int Width() const { return width_; }

  // Lays out the width: 11 pixels without the switch; with it, the record
  // count's text width plus 11 while the data set is open, else unchanged.
  void UpdateWidth() {
    int width = width_;
    if (!grid_->ShowSerialNo()) {
      width = TPackGrid::kMarkerWidth;
    } else if (IsOpen(model())) {
      width = QFontMetrics(grid_->font()).horizontalAdvance(QString::number(model()->rowCount())) +
              TPackGrid::kMarkerWidth;
    }
    if (width == width_) return;
    width_ = width;
    updateGeometry();
    emit geometriesChanged();
  }

  QSize sizeHint() const override { return {width_, QHeaderView::sizeHint().height()}; }

  void reset() override {
    QHeaderView::reset();
    UpdateWidth();
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
    if (!rect.isValid()) return;
    // The fixed cell itself, without the header's own text.
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logical;
    opt.text.clear();
    opt.state |= QStyle::State_Raised;
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);

    if (grid_->ShowSerialNo() && IsOpen(model()) && model()->rowCount() > 0) {
      // The record number, centred in the part left of the marker area, its
      // top the height of "0" plus 2 pixels above the cell's bottom.  Only
      // the text is drawn: the cell's background stays.
      const QFontMetrics fm(grid_->font());
      const QString number = QString::number(logical + 1);
      const int x =
          rect.left() + (width() - fm.horizontalAdvance(number) - TPackGrid::kMarkerWidth) / 2;
      const int top = rect.bottom() + 1 - fm.height() - 2;
      painter->save();
      painter->setFont(grid_->font());
      painter->setBrush(Qt::NoBrush);
      painter->setPen(palette().color(QPalette::ButtonText));
      painter->drawText(x, top + fm.ascent(), number);
      painter->restore();
    }
    // The row marker of the current row.
    if (grid_->currentIndex().isValid() && grid_->currentIndex().row() == logical) {
      const qreal cx = rect.right() - TPackGrid::kMarkerWidth / 2.0 + 1;
      const qreal cy = rect.center().y() + 0.5;
      Triangle(painter, {cx - 2.5, cy - 4}, {cx - 2.5, cy + 4}, {cx + 2.5, cy},
               palette().color(QPalette::ButtonText));
    }
  }

 private:
  TPackGrid* grid_;
  int width_ = TPackGrid::kMarkerWidth;
};

// ---------------------------------------------------------------- grid

TPackGrid::TPackGrid(QWidget* parent) : TDBGrid(parent) {
  const int rowHeight = verticalHeader()->defaultSectionSize();
  indicator_ = new TPackIndicator(this);
  indicator_->setDefaultSectionSize(rowHeight);
  indicator_->setSectionResizeMode(QHeaderView::Fixed);
  indicator_->setSectionsClickable(true);
  indicator_->setHighlightSections(false);
  setVerticalHeader(indicator_);

  titles_ = new TPackTitles(this);
  titles_->setSectionsClickable(true);
  titles_->setSectionsMovable(true);
  titles_->setHighlightSections(false);
  titles_->setDefaultAlignment(Qt::AlignCenter);
  setHorizontalHeader(titles_);
  setSortingEnabled(false);

  Wire(titles_, &QHeaderView::sectionClicked, this,
       [this](int logical) { ToggleSortMarker(FieldOf(logical)); });
  connect(titles_, &QHeaderView::sectionResized, this, [this] { TakeOperatorLayout(); });
  connect(titles_, &QHeaderView::sectionMoved, this, [this] { TakeOperatorLayout(); });
}

void TPackGrid::SetShowSerialNo(bool on) {
  showSerialNo_ = on;
  indicator_->UpdateWidth();
  indicator_->viewport()->update();
}

int TPackGrid::IndicatorWidth() const { return indicator_->isVisible() ? indicator_->width() : 0; }

void TPackGrid::setModel(QAbstractItemModel* model) {
  TDBGrid::setModel(model);
  // The number column follows the number of records (a reset lays it out too).
  disconnect(rowsRemoved_);
  if (model)
    rowsRemoved_ = connect(model, &QAbstractItemModel::rowsRemoved, this,
                           [this] { indicator_->UpdateWidth(); });
  ApplyTitles();
  ApplyColumns();
  indicator_->UpdateWidth();
}

QString TPackGrid::FieldOf(int logical) const {
  if (!model() || logical < 0 || logical >= model()->columnCount()) return {};
  return model()->headerData(logical, Qt::Horizontal, kFieldNameRole).toString();
}

void TPackGrid::SetColumns(const QList<TPackColumn>& columns) {
  columns_ = columns;
  layout_.clear();
  ApplyTitles();
  ApplyColumns();
}

// Titles go to the model by column; a model that keeps them by field keeps
// them across reopened lists, and every reset applies them again.
void TPackGrid::ApplyTitles() {
  if (!IsOpen(model())) return;
  for (const TPackColumn& c : columns_) {
    const int logical = LogicalOf(c.field);
    if (logical >= 0 && model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole) != c.title)
      model()->setHeaderData(logical, Qt::Horizontal, c.title, Qt::DisplayRole);
  }
}

int TPackGrid::LogicalOf(const QString& field) const {
  if (!IsOpen(model())) return -1;
  const int count = std::min(model()->columnCount(), titles_->count());
  for (int i = 0; i < count; ++i)
    if (FieldOf(i).compare(field, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TPackGrid::ApplyColumns() {
  if (!IsOpen(model()) || columns_.isEmpty() || titles_->count() == 0) return;
  ApplyTitles();
  // A list reopened with the same fields (every search) takes the layout
  // made for it last time in one step: placing the sections one by one lays
  // the whole title row out again for each.
  QStringList fields;
  for (int logical = 0; logical < titles_->count(); ++logical) fields << FieldOf(logical);
  if (fields == layoutFields_ && !layout_.isEmpty()) {
    applying_ = true;
    const bool restored = titles_->restoreState(layout_);
    applying_ = false;
    if (restored) {
      KeepCurrentInSight();
      return;
    }
  }
  applying_ = true;
  for (int logical = 0; logical < titles_->count(); ++logical)
    titles_->setSectionHidden(logical, true);
  int visual = 0;
  for (const TPackColumn& c : columns_) {
    int logical = LogicalOf(c.field);
    if (logical < 0) continue;
    titles_->moveSection(titles_->visualIndex(logical), visual++);
    titles_->resizeSection(logical, c.width);
    titles_->setSectionHidden(logical, !c.visible);
  }
  applying_ = false;
  layoutFields_ = fields;
  layout_ = titles_->saveState();
  KeepCurrentInSight();
}

void TPackGrid::TakeOperatorLayout() {
  if (applying_ || !IsOpen(model())) return;
  layout_.clear();
  // Widths and order as the operator left them, kept across reopened lists.
  for (TPackColumn& c : columns_) {
    int logical = LogicalOf(c.field);
    if (logical >= 0 && !titles_->isSectionHidden(logical)) c.width = titles_->sectionSize(logical);
  }
  auto visual = [this](const TPackColumn& c) {
    int logical = LogicalOf(c.field);
    return logical < 0 ? INT_MAX : titles_->visualIndex(logical);
  };
  std::stable_sort(
      columns_.begin(), columns_.end(),
      [&](const TPackColumn& a, const TPackColumn& b) { return visual(a) < visual(b); });
}

void TPackGrid::ToggleSortMarker(const QString& field) {
  if (field.isEmpty()) return;
  TSortMarker& marker = markers_[field.toLower()];
  marker = marker == TSortMarker::Up ? TSortMarker::Down : TSortMarker::Up;
  titles_->viewport()->update();
}

void TPackGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  TDBGrid::currentChanged(current, previous);
  indicator_->viewport()->update();
  KeepCurrentInSight();
}

void TPackGrid::KeepCurrentInSight() {
  const QModelIndex current = currentIndex();
  if (!current.isValid() || !titles_->isSectionHidden(current.column())) return;
  for (int visual = 0; visual < titles_->count(); ++visual) {
    int logical = titles_->logicalIndex(visual);
    if (titles_->isSectionHidden(logical)) continue;
    setCurrentIndex(model()->index(current.row(), logical));
    return;
  }
}

void TPackGrid::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && state() != QAbstractItemView::EditingState) {
    // Enter moves on like Tab.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QTableView::keyPressEvent(&tab);
    return;
  }
  if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
    RunHandler([this] { FindDialog(); });
    return;
  }
  TDBGrid::keyPressEvent(event);
}

bool TPackGrid::FindNext(const QString& text) {
  QAbstractItemModel* m = model();
  if (!m || text.isEmpty()) return false;
  QList<int> shown;  // shown columns, left to right
  for (int visual = 0; visual < titles_->count(); ++visual)
    if (!titles_->isSectionHidden(titles_->logicalIndex(visual)))
      shown << titles_->logicalIndex(visual);
  const int rows = m->rowCount();
  const int cells = rows * static_cast<int>(shown.size());
  if (cells == 0) return false;
  int start = -1;  // the current cell's place in the walk
  if (currentIndex().isValid()) {
    int at = static_cast<int>(shown.indexOf(currentIndex().column()));
    if (at >= 0) start = currentIndex().row() * static_cast<int>(shown.size()) + at;
  }
  for (int step = 1; step <= cells; ++step) {
    int cell = (start + step + cells) % cells;
    QModelIndex idx = m->index(cell / shown.size(), shown[cell % shown.size()]);
    if (m->data(idx, Qt::DisplayRole).toString().contains(text, Qt::CaseInsensitive)) {
      setCurrentIndex(idx);
      scrollTo(idx);
      return true;
    }
  }
  return false;
}

void TPackGrid::FindDialog() {
  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("FindDialog"));
  dialog.setWindowTitle(QStringLiteral("查找"));
  auto* label = new QLabel(QStringLiteral("查找内容："), &dialog);
  auto* box = new QLineEdit(&dialog);
  box->setObjectName(QStringLiteral("FindText"));
  label->setBuddy(box);
  auto* next = new QPushButton(QStringLiteral("查找下一个"), &dialog);
  next->setObjectName(QStringLiteral("FindNext"));
  next->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("取消"), &dialog);
  cancel->setObjectName(QStringLiteral("FindCancel"));
  auto* line = new QHBoxLayout;
  line->addWidget(label);
  line->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(next);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(line);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
  Wire(next, &QPushButton::clicked, &dialog, [this, box] {
    if (box->text().isEmpty()) return;
    if (!FindNext(box->text()))
      CurrentPrompts().Message(QStringLiteral("未找到“%1”。").arg(box->text()));
  });
  dialog.exec();
}

}  // namespace tessaly

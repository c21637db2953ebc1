/*
 * A modal dialog edits a private copy of a report template. A canvas draws the paper, the content
 * area and the items at the chosen zoom, and turns mouse and key input into moves and resizes of
 * the selected item. A property pane shows and edits that same item. CanvasPointOf and MmAt
 * convert between canvas pixels and item millimetres, which are measured from the content corner
 * inside the top and left margins. Item edits go through ItemChanged, which marks the copy
 * modified, reloads the pane under the loading_ flag, repaints and retitles. Save validates and
 * writes the copy, emits Saved, and closing asks to save unsaved changes.
 */
#include "output/report/designer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>
#include <cmath>

#include "frame/ownfiles.h"
#include "output/report/compose.h"
#include "platform/handler.h"
#include "platform/oneline.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/safefile.h"
#include "platform/screenfit.h"

namespace tessaly {
namespace {

// Drag deltas and arrow-key moves use these steps, and new items are placed on the kStep grid.
constexpr double kStep = 0.5;          // mm, arrow keys and dragging
constexpr double kFineStep = 0.1;      // mm, with Ctrl (keys) or Alt (dragging)
// Also used negated as the lower bound of a line's width and height in LoadPanel.
constexpr double kMaxItemSize = 2000;  // mm, the size editors' limit

// Rounds to the nearest multiple of step, halfway cases away from zero: Snap(1.26, 0.5) =
// round(2.52) × 0.5 = 1.5.
double Snap(double v, double step) { return std::round(v / step) * step; }

// Projects p onto ab and clamps t to [0, 1], so a point beyond an end measures to that end. For
// a=(0,0), b=(10,0), p=(15,3), t=1.5 becomes 1 and the distance is hypot(-5,-3) ≈ 5.83. A
// zero-length segment measures to a.
double DistanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  QPointF ab = b - a;
  double len2 = QPointF::dotProduct(ab, ab);
  double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  QPointF q = a + t * ab - p;
  return std::hypot(q.x(), q.y());
}

// Keyboard tracking is off, so valueChanged, and with it the item edit, fires on Enter, focus loss
// or the arrows rather than on every typed digit.
QDoubleSpinBox* Spin(QWidget* parent, const char* name, double lo, double hi, double step,
                     int decimals = 2, const QString& suffix = QStringLiteral(" mm")) {
  auto* s = new QDoubleSpinBox(parent);
  s->setObjectName(QLatin1String(name));
  s->setRange(lo, hi);
  s->setSingleStep(step);
  s->setDecimals(decimals);
  s->setSuffix(suffix);
  s->setKeyboardTracking(false);
  return s;
}

// With autoDefault off, pressing Enter in an editor of the dialog does not press whichever button
// last had focus.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  return b;
}

// Label of an item kind for the pane and the status line; a value outside the three kinds gives
// the empty text.
QString KindText(TItemKind k) {
  switch (k) {
    case TItemKind::Text: return QStringLiteral("文本");
    case TItemKind::Line: return QStringLiteral("直线");
    case TItemKind::Frame: return QStringLiteral("方框");
  }
  return {};
}

}  // namespace

// ---------------------------------------------------------------- canvas

TDesignCanvas::TDesignCanvas(TReportDesigner* designer) : QWidget(designer), designer_(designer) {
  setObjectName(QStringLiteral("canvas"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
}

// ppm is pixels per millimetre: at zoom 1 and 96 dpi it is 96/25.4 ≈ 3.78, so 210 mm of paper
// takes ceil(793.7) = 794 pixels, plus the desk border on both sides. The fixed size is what makes
// the scroll area scroll, so this must run after any change of page size or zoom.
void TDesignCanvas::UpdateSize() {
  double ppm = designer_->zoom_ * logicalDpiX() / 25.4;
  setFixedSize(int(std::ceil(designer_->t_.pageSize.width() * ppm)) + 2 * kDesk,
               int(std::ceil(designer_->t_.pageSize.height() * ppm)) + 2 * kDesk);
  update();
}

// Paints grey desk, a shadow 3 pixels down-right and the white paper. Then the painter is scaled
// so one unit is a tenth of a millimetre, the unit PaintItem draws in. The items get their raw
// text, so [column] fields show as written.
void TDesignCanvas::paintEvent(QPaintEvent*) {
  const TReportTemplate& t = designer_->t_;
  double ppm = designer_->zoom_ * logicalDpiX() / 25.4;
  QPainter p(this);
  p.fillRect(rect(), QColor(0x90, 0x90, 0x90));
  QRectF paper(kDesk, kDesk, t.pageSize.width() * ppm, t.pageSize.height() * ppm);
  p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
  p.fillRect(paper, Qt::white);

  // Everything up to restore is in paper units; the selection below is drawn in plain canvas
  // pixels.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.translate(kDesk, kDesk);
  p.scale(ppm / kUnitsPerMm, ppm / kUnitsPerMm);
  QPen guide(QColor(0xb0, 0xb0, 0xd0), 0, Qt::DashLine);
  // Cosmetic pens stay one pixel wide whatever the scale.
  guide.setCosmetic(true);
  QRectF content = t.ContentRect();
  p.setPen(guide);
  p.drawRect(QRectF(content.topLeft() * kUnitsPerMm, content.size() * kUnitsPerMm));
  QPen outline(QColor(0x9c, 0xc0, 0xe8), 0, Qt::DotLine);
  outline.setCosmetic(true);
  // Item rectangles are relative to the content corner, so each is shifted by the left and top
  // margins.
  QPointF origin(t.margins.left(), t.margins.top());
  for (const TReportItem& item : t.items) {
    if (item.kind == TItemKind::Text) {
      // Text items also get a dotted outline, since their text alone does not show how far the
      // item reaches.
      p.setPen(outline);
      p.setBrush(Qt::NoBrush);
      QRectF r = item.rect.normalized().translated(origin);
      p.drawRect(QRectF(r.topLeft() * kUnitsPerMm, r.size() * kUnitsPerMm));
    }
    PaintItem(p, t, item, item.text);
  }
  p.restore();

  // The selection box is 2 pixels outside the item, and the filled 7×7 square near the
  // bottom-right corner is the handle that mousePressEvent looks for within 5 pixels.
  if (const TReportItem* selected = designer_->SelectedItem()) {
    const TReportItem& item = *selected;
    QPointF a = designer_->CanvasPointOf(item.rect.topLeft());
    QPointF b = designer_->CanvasPointOf(item.rect.bottomRight());
    QPen sel(QColor(0x20, 0x60, 0xe0), 1);
    p.setPen(sel);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(a, b).normalized().adjusted(-2, -2, 2, 2));
    p.fillRect(QRectF(b - QPointF(3, 3), QSizeF(7, 7)), QColor(0x20, 0x60, 0xe0));
  }
}

// The press records the start point in mm and the item's rectangle. mouseMoveEvent applies each
// delta to that start, not to the last position, so snapping never piles up rounding.
void TDesignCanvas::mousePressEvent(QMouseEvent* e) {
  setFocus(Qt::MouseFocusReason);
  if (e->button() != Qt::LeftButton) return;
  drag_ = Drag::None;
  dragged_ = false;
  QPointF pos = e->position();
  // The size handle of the selected item comes first.
  if (const TReportItem* selected = designer_->SelectedItem()) {
    QPointF b = designer_->CanvasPointOf(selected->rect.bottomRight());
    if (std::abs(pos.x() - b.x()) <= 5 && std::abs(pos.y() - b.y()) <= 5) drag_ = Drag::Resize;
  }
  if (drag_ == Drag::None) {
    // A click on empty paper selects -1, which clears the selection and starts no drag.
    designer_->Select(designer_->ItemAt(pos));
    if (designer_->SelectedItem()) drag_ = Drag::Move;
  }
  if (drag_ != Drag::None) {
    pressMm_ = designer_->MmAt(pos);
    startRect_ = designer_->SelectedItem()->rect;
  }
}

// Without a drag the status line follows the pointer in mm from the content corner.
void TDesignCanvas::mouseMoveEvent(QMouseEvent* e) {
  QPointF mm = designer_->MmAt(e->position());
  if (drag_ == Drag::None || !designer_->SelectedItem() || !(e->buttons() & Qt::LeftButton)) {
    designer_->status_->setText(
        QStringLiteral("X %1  Y %2 mm").arg(mm.x(), 0, 'f', 1).arg(mm.y(), 0, 'f', 1));
    return;
  }
  double step = (e->modifiers() & Qt::AltModifier) ? kFineStep : kStep;
  // Example: pressed at x 20.0, pointer at 21.3, step 0.5: the delta is Snap(1.3, 0.5) = 1.5.
  QPointF delta(Snap(mm.x() - pressMm_.x(), step), Snap(mm.y() - pressMm_.y(), step));
  TReportItem& item = *designer_->SelectedItem();
  QRectF r = startRect_;
  if (drag_ == Drag::Move) {
    r.translate(delta);
  } else {
    r.setWidth(startRect_.width() + delta.x());
    r.setHeight(startRect_.height() + delta.y());
    if (item.kind != TItemKind::Line) {
      r.setWidth(std::max(1.0, r.width()));
      r.setHeight(std::max(1.0, r.height()));
    }
  }
  // Only a real change marks the template modified, so a click without movement changes nothing.
  if (r != item.rect) {
    item.rect = r;
    dragged_ = true;
    designer_->ItemChanged();
  }
}

void TDesignCanvas::mouseReleaseEvent(QMouseEvent*) { drag_ = Drag::None; }

// Ctrl picks the fine step and Shift resizes instead of moving. Handled keys return without the
// base handler, so the arrows do not also scroll the view.
void TDesignCanvas::keyPressEvent(QKeyEvent* e) {
  bool fine = e->modifiers() & Qt::ControlModifier;
  bool resize = e->modifiers() & Qt::ShiftModifier;
  double step = fine ? kFineStep : kStep;
  switch (e->key()) {
    case Qt::Key_Left: designer_->Nudge(-step, 0, resize); return;
    case Qt::Key_Right: designer_->Nudge(step, 0, resize); return;
    case Qt::Key_Up: designer_->Nudge(0, -step, resize); return;
    case Qt::Key_Down: designer_->Nudge(0, step, resize); return;
    case Qt::Key_Delete: designer_->DeleteSelected(); return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
      int n = int(designer_->t_.items.size());
      if (n == 0) return;
      // Shift also reverses Tab. The modulo wraps around: with 3 items and item 0 selected,
      // backwards gives (0 - 1 + 3) % 3 = 2. With nothing selected, forwards starts at the first
      // item and backwards at the last.
      int dir = (e->key() == Qt::Key_Backtab || resize) ? -1 : 1;
      int current = designer_->SelectedIndex();
      int next = current < 0 ? (dir > 0 ? 0 : n - 1) : (current + dir + n) % n;
      designer_->Select(next);
      return;
    }
    default: break;
  }
  QWidget::keyPressEvent(e);
}

// -------------------------------------------------------------- designer

TReportDesigner::TReportDesigner(const TReportTemplate& t, const QString& fileName, QWidget* parent)
    : QDialog(parent), t_(t), fileName_(fileName) {
  setObjectName(QStringLiteral("ReportDesigner"));
  // t_ is a copy: the caller's template is untouched until Saved is emitted.
  setModal(true);
  resize(1180, 800);

  QLayout* toolBar = BuildToolBar();
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("canvasScroll"));
  canvas_ = new TDesignCanvas(this);
  scroll_->setWidget(canvas_);
  // A canvas smaller than the viewport is centred horizontally and kept at the top.
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

  auto* panel = new QWidget(this);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->addWidget(BuildPagePanel(panel));
  panelLayout->addWidget(BuildItemPanel(panel));
  panelLayout->addStretch(1);
  auto* panelScroll = new QScrollArea(this);
  panelScroll->setObjectName(QStringLiteral("propertyPane"));
  panelScroll->setWidget(panel);
  panelScroll->setWidgetResizable(true);
  panelScroll->setMinimumWidth(330);

  auto* split = new QSplitter(this);
  split->addWidget(scroll_);
  split->addWidget(panelScroll);
  // Extra width on resizing goes to the canvas, not to the property pane.
  split->setStretchFactor(0, 1);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(toolBar);
  layout->addWidget(split, 1);
  layout->addWidget(status_);

  // The wheel over the properties pane scrolls it; only the box the operator
  // is in takes the wheel (the designer has no undo).
  for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>()) WheelOnlyWhenFocused(box);
  for (QComboBox* box : findChildren<QComboBox*>()) WheelOnlyWhenFocused(box);

  // The canvas is sized and the pane filled only after every widget they use exists.
  ConnectItemEditors();
  canvas_->UpdateSize();
  LoadPanel();
  UpdateCaption();
  canvas_->setFocus();
  FitToScreen(this);
}

QLayout* TReportDesigner::BuildToolBar() {
  auto* bar = new QHBoxLayout;
  addText_ = Button(QStringLiteral("添加文本"), "btnAddText", this);
  addLine_ = Button(QStringLiteral("添加直线"), "btnAddLine", this);
  addFrame_ = Button(QStringLiteral("添加方框"), "btnAddFrame", this);
  delete_ = Button(QStringLiteral("删除"), "btnDelete", this);
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName(QStringLiteral("zoom"));
  // Each entry carries its zoom factor as item data; index 2 is 100%.
  for (int z : {50, 75, 100, 150, 200}) zoomBox_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
  zoomBox_->setCurrentIndex(2);
  save_ = Button(QStringLiteral("保存"), "btnSave", this);
  close_ = Button(QStringLiteral("关闭"), "btnClose", this);
  for (QWidget* w : {static_cast<QWidget*>(addText_), static_cast<QWidget*>(addLine_),
                     static_cast<QWidget*>(addFrame_), static_cast<QWidget*>(delete_)})
    bar->addWidget(w);
  bar->addSpacing(16);
  bar->addWidget(new QLabel(QStringLiteral("缩放"), this));
  bar->addWidget(zoomBox_);
  bar->addStretch(1);
  bar->addWidget(save_);
  bar->addWidget(close_);

  Wire(addText_, &QPushButton::clicked, this, [this] { AddItem(TItemKind::Text); });
  Wire(addLine_, &QPushButton::clicked, this, [this] { AddItem(TItemKind::Line); });
  Wire(addFrame_, &QPushButton::clicked, this, [this] { AddItem(TItemKind::Frame); });
  Wire(delete_, &QPushButton::clicked, this, [this] { DeleteSelected(); });
  Wire(save_, &QPushButton::clicked, this, [this] { Save(); });
  // Close goes through accept(), which asks about unsaved changes first.
  Wire(close_, &QPushButton::clicked, this, [this] { accept(); });
  // activated fires only on a choice by the operator.
  Wire(zoomBox_, &QComboBox::activated, this,
       [this] { SetZoom(zoomBox_->itemData(zoomBox_->currentIndex()).toDouble()); });
  return bar;
}

QWidget* TReportDesigner::BuildPagePanel(QWidget* parent) {
  auto* pageBox = new QGroupBox(QStringLiteral("页面"), parent);
  auto* form = new QFormLayout(pageBox);
  // The ranges let margins exceed the page; Save refuses such a template.
  pageW_ = Spin(pageBox, "pageWidth", 10, 2000, 1);
  pageH_ = Spin(pageBox, "pageHeight", 10, 2000, 1);
  marginL_ = Spin(pageBox, "marginLeft", 0, 500, 1);
  marginT_ = Spin(pageBox, "marginTop", 0, 500, 1);
  marginR_ = Spin(pageBox, "marginRight", 0, 500, 1);
  marginB_ = Spin(pageBox, "marginBottom", 0, 500, 1);
  form->addRow(QStringLiteral("宽度"), pageW_);
  form->addRow(QStringLiteral("高度"), pageH_);
  form->addRow(QStringLiteral("左边距"), marginL_);
  form->addRow(QStringLiteral("上边距"), marginT_);
  form->addRow(QStringLiteral("右边距"), marginR_);
  form->addRow(QStringLiteral("下边距"), marginB_);

  // Values are set before the connections below, so filling the editors neither calls ApplyPage
  // nor marks the template modified.
  pageW_->setValue(t_.pageSize.width());
  pageH_->setValue(t_.pageSize.height());
  marginL_->setValue(t_.margins.left());
  marginT_->setValue(t_.margins.top());
  marginR_->setValue(t_.margins.right());
  marginB_->setValue(t_.margins.bottom());
  for (QDoubleSpinBox* s : {pageW_, pageH_, marginL_, marginT_, marginR_, marginB_})
    connect(s, &QDoubleSpinBox::valueChanged, this, [this] { ApplyPage(); });
  return pageBox;
}

QWidget* TReportDesigner::BuildItemPanel(QWidget* parent) {
  itemBox_ = new QGroupBox(QStringLiteral("项目"), parent);
  auto* form = new QFormLayout(itemBox_);
  kind_ = new QLabel(itemBox_);
  kind_->setObjectName(QStringLiteral("propKind"));
  name_ = new QLineEdit(itemBox_);
  name_->setObjectName(QStringLiteral("propName"));
  text_ = new QPlainTextEdit(itemBox_);
  text_->setObjectName(QStringLiteral("propText"));
  text_->setFixedHeight(64);
  text_->setTabChangesFocus(true);
  field_ = new QComboBox(itemBox_);
  field_->setObjectName(QStringLiteral("propField"));
  insertField_ = Button(QStringLiteral("插入字段"), "btnInsertField", itemBox_);
  auto* fieldRow = new QHBoxLayout;
  fieldRow->addWidget(field_, 1);
  fieldRow->addWidget(insertField_);
  family_ = new QFontComboBox(itemBox_);
  family_->setObjectName(QStringLiteral("propFont"));
  // Only fonts that support Simplified Chinese are offered.
  family_->setWritingSystem(QFontDatabase::SimplifiedChinese);
  size_ = Spin(itemBox_, "propSize", 1, 200, 0.5, 1, QStringLiteral(" 磅"));
  bold_ = new QCheckBox(QStringLiteral("粗体"), itemBox_);
  bold_->setObjectName(QStringLiteral("propBold"));
  align_ = new QComboBox(itemBox_);
  align_->setObjectName(QStringLiteral("propAlign"));
  // The order of these entries must match THAlign and TVAlign: the editors convert the index
  // straight to the enum.
  align_->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
  valign_ = new QComboBox(itemBox_);
  valign_->setObjectName(QStringLiteral("propVAlign"));
  valign_->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
  wrap_ = new QCheckBox(QStringLiteral("自动换行"), itemBox_);
  wrap_->setObjectName(QStringLiteral("propWrap"));
  shrink_ = new QCheckBox(QStringLiteral("缩小字体以适应宽度"), itemBox_);
  shrink_->setObjectName(QStringLiteral("propShrink"));
  padding_ = Spin(itemBox_, "propPadding", 0, 50, 0.5);
  x_ = Spin(itemBox_, "propX", -500, 2000, kStep);
  y_ = Spin(itemBox_, "propY", -500, 2000, kStep);
  // Texts and frames take no negative size; LoadPanel opens it for lines.
  w_ = Spin(itemBox_, "propWidth", 0, kMaxItemSize, kStep);
  h_ = Spin(itemBox_, "propHeight", 0, kMaxItemSize, kStep);
  lineWidth_ = Spin(itemBox_, "propLineWidth", 0, 20, 0.05);
  dashed_ = new QCheckBox(QStringLiteral("虚线"), itemBox_);
  dashed_->setObjectName(QStringLiteral("propDashed"));
  form->addRow(QStringLiteral("类型"), kind_);
  form->addRow(QStringLiteral("名称"), name_);
  form->addRow(QStringLiteral("文本"), text_);
  form->addRow(QStringLiteral("字段"), fieldRow);
  form->addRow(QStringLiteral("字体"), family_);
  form->addRow(QStringLiteral("字号"), size_);
  form->addRow(QString(), bold_);
  form->addRow(QStringLiteral("水平对齐"), align_);
  form->addRow(QStringLiteral("垂直对齐"), valign_);
  form->addRow(QString(), wrap_);
  form->addRow(QString(), shrink_);
  form->addRow(QStringLiteral("左右留白"), padding_);
  form->addRow(QStringLiteral("左"), x_);
  form->addRow(QStringLiteral("上"), y_);
  form->addRow(QStringLiteral("宽"), w_);
  form->addRow(QStringLiteral("高"), h_);
  form->addRow(QStringLiteral("线宽"), lineWidth_);
  form->addRow(QString(), dashed_);

  // Fields offered: the data set's columns, then those used in the items.
  QStringList fields = t_.fields;
  for (const TReportItem& it : t_.items)
    for (const QString& name : FieldsOf(it.text))
      if (!fields.contains(name)) fields << name;
  field_->addItems(fields);
  Wire(insertField_, &QPushButton::clicked, this, [this] { InsertField(); });
  return itemBox_;
}

void TReportDesigner::ConnectItemEditors() {
  // Each editor changes its own property of the selected item only.
  auto edit = [this](auto&& change) {
    return [this, change](auto&&...) {
      if (loading_ || !SelectedItem()) return;
      change(*SelectedItem());
      ItemChanged();
    };
  };
  connect(name_, &QLineEdit::textEdited, this,
          edit([this](TReportItem& it) { it.name = name_->text(); }));
  connect(text_, &QPlainTextEdit::textChanged, this,
          edit([this](TReportItem& it) { it.text = text_->toPlainText(); }));
  connect(family_, &QFontComboBox::currentFontChanged, this,
          edit([this](TReportItem& it) { it.font.family = family_->currentFont().family(); }));
  connect(size_, &QDoubleSpinBox::valueChanged, this,
          edit([this](TReportItem& it) { it.font.size = size_->value(); }));
  connect(bold_, &QCheckBox::toggled, this,
          edit([this](TReportItem& it) { it.font.bold = bold_->isChecked(); }));
  connect(align_, &QComboBox::currentIndexChanged, this,
          edit([this](TReportItem& it) { it.align = THAlign(align_->currentIndex()); }));
  connect(valign_, &QComboBox::currentIndexChanged, this,
          edit([this](TReportItem& it) { it.valign = TVAlign(valign_->currentIndex()); }));
  connect(wrap_, &QCheckBox::toggled, this,
          edit([this](TReportItem& it) { it.wrap = wrap_->isChecked(); }));
  connect(shrink_, &QCheckBox::toggled, this,
          edit([this](TReportItem& it) { it.shrink = shrink_->isChecked(); }));
  connect(padding_, &QDoubleSpinBox::valueChanged, this,
          edit([this](TReportItem& it) { it.padding = padding_->value(); }));
  connect(x_, &QDoubleSpinBox::valueChanged, this,
          edit([this](TReportItem& it) { it.rect.moveLeft(x_->value()); }));
  connect(y_, &QDoubleSpinBox::valueChanged, this,
          edit([this](TReportItem& it) { it.rect.moveTop(y_->value()); }));
  connect(w_, &QDoubleSpinBox::valueChanged, this,
          edit([this](TReportItem& it) { it.rect.setWidth(w_->value()); }));
  connect(h_, &QDoubleSpinBox::valueChanged, this,
          edit([this](TReportItem& it) { it.rect.setHeight(h_->value()); }));
  connect(lineWidth_, &QDoubleSpinBox::valueChanged, this,
          edit([this](TReportItem& it) { it.lineWidth = lineWidth_->value(); }));
  connect(dashed_, &QCheckBox::toggled, this,
          edit([this](TReportItem& it) { it.dashed = dashed_->isChecked(); }));
}

// selected_ is -1 or a valid index. The pointer points into the item vector and lasts only until
// items are added or removed.
TReportItem* TReportDesigner::SelectedItem() {
  return selected_ >= 0 ? &t_.items[size_t(selected_)] : nullptr;
}

const TReportItem* TReportDesigner::SelectedItem() const {
  return selected_ >= 0 ? &t_.items[size_t(selected_)] : nullptr;
}

TReportDesigner::~TReportDesigner() = default;

void TReportDesigner::UpdateCaption() {
  // Caption: the file's name, or the untitled text, with an asterisk while modified.
  QString name = fileName_.isEmpty() ? QStringLiteral("未命名") : QFileInfo(fileName_).fileName();
  setWindowTitle(QStringLiteral("报表设计 - %1%2").arg(name, modified_ ? "*" : ""));
}

void TReportDesigner::SetZoom(double z) {
  // The scroll position is not adjusted to the new size.
  zoom_ = z;
  canvas_->UpdateSize();
}

// Adds the margin and the desk border, then rounds to a whole pixel. At 100% and 96 dpi, with a 10
// mm left margin, x = 20 mm gives kDesk + 30 × 3.78 ≈ kDesk + 113.
QPoint TReportDesigner::CanvasPointOf(const QPointF& mm) const {
  double ppm = zoom_ * canvas_->logicalDpiX() / 25.4;
  return QPoint(int(std::lround(TDesignCanvas::kDesk + (mm.x() + t_.margins.left()) * ppm)),
                int(std::lround(TDesignCanvas::kDesk + (mm.y() + t_.margins.top()) * ppm)));
}

// Inverse of CanvasPointOf, without rounding.
QPointF TReportDesigner::MmAt(const QPointF& canvasPoint) const {
  double ppm = zoom_ * canvas_->logicalDpiX() / 25.4;
  return QPointF((canvasPoint.x() - TDesignCanvas::kDesk) / ppm - t_.margins.left(),
                 (canvasPoint.y() - TDesignCanvas::kDesk) / ppm - t_.margins.top());
}

// Returns the index of the item under a canvas point, or -1 for none.
int TReportDesigner::ItemAt(const QPointF& canvasPoint) const {
  QPointF p = MmAt(canvasPoint);
  double ppm = zoom_ * canvas_->logicalDpiX() / 25.4;
  // The tolerance is 4 pixels in mm but never under 1 mm: 4/3.78 ≈ 1.06 mm at 100% and 96 dpi,
  // while at 200% 0.53 rises to 1.
  double tol = std::max(1.0, 4.0 / ppm);
  // Texts lie on top of the form's lines: they are found first.
  for (int i = int(t_.items.size()) - 1; i >= 0; --i) {
    const TReportItem& it = t_.items[size_t(i)];
    if (it.kind == TItemKind::Text && it.rect.normalized().contains(p)) return i;
  }
  for (int i = int(t_.items.size()) - 1; i >= 0; --i) {
    const TReportItem& it = t_.items[size_t(i)];
    // A line runs from topLeft to bottomRight even when its width or height is negative.
    if (it.kind == TItemKind::Line &&
        DistanceToSegment(p, it.rect.topLeft(), it.rect.bottomRight()) <= tol)
      return i;
    // A frame is hit only within tol of its border. A frame narrower than 2 × tol has no valid
    // inner rectangle, so all of it counts.
    if (it.kind == TItemKind::Frame) {
      QRectF r = it.rect.normalized();
      QRectF inner = r.adjusted(tol, tol, -tol, -tol);
      if (r.adjusted(-tol, -tol, tol, tol).contains(p) && !(inner.isValid() && inner.contains(p)))
        return i;
    }
  }
  return -1;
}

void TReportDesigner::Select(int index) {
  // Any index out of range clears the selection.
  if (index < -1 || index >= int(t_.items.size())) index = -1;
  selected_ = index;
  LoadPanel();
  canvas_->update();
  if (const TReportItem* item = SelectedItem()) {
    QPoint c = CanvasPointOf(item->rect.center());
    // Scrolls so the item's centre is in view with 60 pixels to spare.
    scroll_->ensureVisible(c.x(), c.y(), 60, 60);
  }
}

void TReportDesigner::ItemChanged() {
  modified_ = true;
  LoadPanel();
  canvas_->update();
  UpdateCaption();
}

// With nothing selected a default item is loaded, so the editors are reset and disabled.
void TReportDesigner::LoadPanel() {
  loading_ = true;
  bool has = SelectedItem() != nullptr;
  itemBox_->setEnabled(has);
  delete_->setEnabled(has);
  TReportItem it = has ? *SelectedItem() : TReportItem{};
  bool text = has && it.kind == TItemKind::Text;
  // Only a line runs backwards: texts and frames have no negative size.
  double smallest = it.kind == TItemKind::Line ? -kMaxItemSize : 0;
  w_->setMinimum(smallest);
  h_->setMinimum(smallest);
  kind_->setText(has ? KindText(it.kind) : QString());
  // Set only on a difference: rewriting the text would reset the caret of the editor the operator
  // is typing in.
  if (name_->text() != it.name) name_->setText(it.name);
  if (text_->toPlainText() != it.text) text_->setPlainText(it.text);
  // The stored family is resolved to an installed one so the combo box can show it. The item keeps
  // its stored family unless the operator picks a font.
  family_->setCurrentFont(QFont(ResolveFontFamily(it.font.family)));
  size_->setValue(it.font.size);
  bold_->setChecked(it.font.bold);
  align_->setCurrentIndex(int(it.align));
  valign_->setCurrentIndex(int(it.valign));
  wrap_->setChecked(it.wrap);
  shrink_->setChecked(it.shrink);
  padding_->setValue(it.padding);
  x_->setValue(it.rect.x());
  y_->setValue(it.rect.y());
  w_->setValue(it.rect.width());
  h_->setValue(it.rect.height());
  lineWidth_->setValue(it.lineWidth);
  dashed_->setChecked(it.dashed);
  for (QWidget* w :
       {static_cast<QWidget*>(text_), static_cast<QWidget*>(field_),
        static_cast<QWidget*>(insertField_), static_cast<QWidget*>(family_),
        static_cast<QWidget*>(size_), static_cast<QWidget*>(bold_), static_cast<QWidget*>(align_),
        static_cast<QWidget*>(valign_), static_cast<QWidget*>(wrap_),
        static_cast<QWidget*>(shrink_), static_cast<QWidget*>(padding_)})
    w->setEnabled(text);
  lineWidth_->setEnabled(has && !text);
  dashed_->setEnabled(has && !text);
  if (has)
    status_->setText(QStringLiteral("%1 %2  左 %3  上 %4  宽 %5  高 %6 mm")
                         .arg(KindText(it.kind), it.name)
                         .arg(it.rect.x(), 0, 'f', 1)
                         .arg(it.rect.y(), 0, 'f', 1)
                         .arg(it.rect.width(), 0, 'f', 1)
                         .arg(it.rect.height(), 0, 'f', 1));
  loading_ = false;
}

// Page size and margins are written as they stand; items are not moved, and Save checks the
// margins.
void TReportDesigner::ApplyPage() {
  if (loading_) return;
  t_.pageSize = QSizeF(pageW_->value(), pageH_->value());
  t_.margins =
      QMarginsF(marginL_->value(), marginT_->value(), marginR_->value(), marginB_->value());
  modified_ = true;
  canvas_->UpdateSize();
  UpdateCaption();
}

void TReportDesigner::InsertField() {
  if (!SelectedItem() || field_->currentText().isEmpty()) return;
  // Inserts "[name]" at the caret. The editor's textChanged then stores the new text in the item
  // through its edit slot.
  text_->insertPlainText(QStringLiteral("[%1]").arg(field_->currentText()));
  text_->setFocus();
}

// The new item takes the template's default font and is appended, so it is painted on top and
// found first by ItemAt.
void TReportDesigner::AddItem(TItemKind kind) {
  TReportItem it;
  it.kind = kind;
  it.font = t_.font;
  // In the middle of what the canvas shows.
  QRect view(scroll_->horizontalScrollBar()->value(), scroll_->verticalScrollBar()->value(),
             scroll_->viewport()->width(), scroll_->viewport()->height());
  // The centre of the visible part of the canvas, in mm, is kept inside the content area with 10
  // mm to spare and snapped to the kStep grid.
  QPointF c = MmAt(view.center());
  QRectF content = t_.ContentRect();
  c.setX(std::clamp(c.x(), 0.0, content.width() - 10));
  c.setY(std::clamp(c.y(), 0.0, content.height() - 10));
  QPointF at(Snap(c.x(), kStep), Snap(c.y(), kStep));
  switch (kind) {
    case TItemKind::Text:
      it.text = QStringLiteral("文本");
      it.rect = QRectF(at, QSizeF(40, 8));
      break;
    // A new line is 50 mm long and horizontal, with a height of zero.
    case TItemKind::Line: it.rect = QRectF(at, QSizeF(50, 0)); break;
    case TItemKind::Frame: it.rect = QRectF(at, QSizeF(40, 20)); break;
  }
  t_.items.push_back(it);
  modified_ = true;
  Select(int(t_.items.size()) - 1);
  UpdateCaption();
  canvas_->setFocus();
}

void TReportDesigner::DeleteSelected() {
  if (selected_ < 0) return;
  // The index no longer names an item after the erase, hence the Select(-1) below.
  t_.items.erase(t_.items.begin() + selected_);
  modified_ = true;
  Select(-1);
  UpdateCaption();
}

// Moves the selected item, or resizes it from its fixed top-left corner. Texts and frames keep at
// least kFineStep (0.1 mm) in each direction.
void TReportDesigner::Nudge(double dx, double dy, bool resize) {
  if (!SelectedItem()) return;
  TReportItem& it = *SelectedItem();
  if (resize) {
    it.rect.setWidth(it.rect.width() + dx);
    it.rect.setHeight(it.rect.height() + dy);
    if (it.kind != TItemKind::Line) {
      it.rect.setWidth(std::max(kFineStep, it.rect.width()));
      it.rect.setHeight(std::max(kFineStep, it.rect.height()));
    }
  } else {
    it.rect.translate(dx, dy);
  }
  ItemChanged();
}

// Checks run first, then the name prompt, the target check and the write. Any failure returns
// false with modified_ left as it was, so ConfirmClose keeps the dialog open.
bool TReportDesigner::Save() {
  // Example: a page 210 mm wide with left and right margins of 105 mm each gives 210 ≥ 210 and is
  // refused.
  if (t_.margins.left() + t_.margins.right() >= t_.pageSize.width() ||
      t_.margins.top() + t_.margins.bottom() >= t_.pageSize.height()) {
    CurrentPrompts().Notice(QStringLiteral("错误"),
                            QStringLiteral("页边距大于页面，模板没有保存。"), BoxIcon::Stop);
    return false;
  }
  // What the reader would refuse is never written: the next run could not use it.
  QString refused;
  if (!ParseTemplate(TemplateToJson(t_), &refused)) {
    CurrentPrompts().Notice(QStringLiteral("错误"),
                            QStringLiteral("%1，模板没有保存。").arg(refused), BoxIcon::Stop);
    return false;
  }
  if (fileName_.isEmpty()) {
    QString name = CurrentPrompts().SaveFileName(
        QStringLiteral("保存报表模板"), ProgramDir() + QStringLiteral("report"),
        QStringLiteral("报表模板 (*.rmf)"), QStringLiteral("rmf"));
    if (name.isEmpty()) return false;
    fileName_ = name;
  }
  // A template may replace the template, never another file the program
  // lives on; the next save asks for a name again.
  if (RefuseWriteTarget(fileName_, QStringLiteral("保存"), true)) {
    fileName_.clear();
    UpdateCaption();
    return false;
  }
  // All or nothing: a save that fails leaves the older template as it was.
  QString reason;
  if (!WriteFileSafely(fileName_, TemplateToJson(t_), &reason)) {
    CurrentPrompts().Notice(QStringLiteral("错误"),
                            QStringLiteral("无法保存报表模板“%1”：%2").arg(fileName_, reason),
                            BoxIcon::Stop);
    return false;
  }
  modified_ = false;
  UpdateCaption();
  // Only a successful save hands the edited copy and its file name to listeners.
  emit Saved(t_, fileName_);
  return true;
}

// Answering no closes without saving; answering yes closes only when Save succeeds.
bool TReportDesigner::ConfirmClose() {
  if (!modified_) return true;
  if (!CurrentPrompts().AskYesNo(QStringLiteral("报表模板已修改，是否保存？"))) return true;
  return Save();
}

void TReportDesigner::reject() {
  // reject (Escape or closing the window) and accept close unless ConfirmClose returns false.
  bool close = true;
  RunHandler([&] { close = ConfirmClose(); });
  if (close) QDialog::reject();
}

void TReportDesigner::accept() {
  bool close = true;
  RunHandler([&] { close = ConfirmClose(); });
  if (close) QDialog::accept();
}

}  // namespace tessaly

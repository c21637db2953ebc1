/*
 * A modal print-preview dialog over a TReport. It shows one page at a time on a TPreviewPage
 * inside a scroll area, with buttons for paging, zoom, open, save, find, page setup, print and
 * export. Pages are composed by a timer after the window is first shown. Every later change (page
 * number, zoom, new pages, a find hit) goes through Refresh, which fetches the page, sizes and
 * marks the view and enables the buttons. current_ is the shown page index, or -1 when there are
 * no pages. hitPage_ and hitText_ hold the last find hit, which is marked only while its page is
 * shown.
 */
#include "output/report/preview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <optional>

#include "frame/ownfiles.h"
#include "output/report/prepared.h"
#include "output/report/report.h"
#include "platform/handler.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/screenfit.h"

namespace tessaly {

// The page on its grey desk.
class TPreviewPage : public QWidget {
 public:
  explicit TPreviewPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageView"));
    setAutoFillBackground(false);
  }
  // Sizes the widget to the page plus kDesk on each side, so the scroll area scrolls over it; with
  // no page the size is zero. Example: a 210 mm page at zoom 1 and 96 dpi is 794 px, so the widget
  // is 818 px wide.
  void SetPage(std::optional<TReportPage> page, double zoom) {
    page_ = std::move(page);
    zoom_ = zoom;
    QSize s = page_ ? PageSize() + QSize(2 * kDesk, 2 * kDesk) : QSize(0, 0);
    setFixedSize(s);
    update();
  }
  QSize PageSize() const {
    if (!page_) return {};
    return QSize(int(std::lround(page_->sizeMm.width() * PxPerMm())),
                 int(std::lround(page_->sizeMm.height() * PxPerMm())));
  }
  // Pixels per millimetre from the screen's logical dpi: 96 dpi at zoom 1 gives about 3.78.
  double PxPerMm() const { return zoom_ * logicalDpiX() / 25.4; }
  static constexpr int kDesk = 12;
  // Marks a rectangle of the page (tenths of a millimetre); an empty one marks nothing.
  void SetMark(const QRectF& mark) {
    mark_ = mark;
    update();
  }
  // The mark in this widget's pixels.
  QRectF MarkRect() const {
    // mark_ is in page units, kUnitsPerMm to the millimetre; s turns them into pixels, and kDesk
    // shifts them onto the paper.
    double s = PxPerMm() / kUnitsPerMm;
    return QRectF(kDesk + mark_.x() * s, kDesk + mark_.y() * s, mark_.width() * s,
                  mark_.height() * s);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    if (!page_) return;
    QRect paper(QPoint(kDesk, kDesk), PageSize());
    // A dark copy, offset by 3 pixels and painted first, shows as the paper's shadow.
    p.fillRect(paper.translated(3, 3), QColor(0x40, 0x40, 0x40));
    p.fillRect(paper, Qt::white);
    p.save();
    // The page is drawn with its origin at the paper's corner and clipped to the paper, so nothing
    // spills onto the desk.
    p.translate(paper.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), paper.size()));
    DrawPage(p, *page_, PxPerMm());
    p.restore();
    if (!mark_.isEmpty()) {
      // The mark is grown by 2 pixels on each side so its frame does not cover the text it marks.
      QRectF m = MarkRect().adjusted(-2, -2, 2, 2);
      p.fillRect(m, QColor(255, 220, 0, 90));
      p.setPen(QPen(QColor(230, 0, 0), 2));
      p.drawRect(m);
    }
  }

 private:
  std::optional<TReportPage> page_;
  QRectF mark_;
  double zoom_ = 1.0;
};

namespace {
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QLatin1String(name));
  // With no auto-default, Enter does not press these buttons, and Tab-only focus means a click
  // does not take focus from the page or the find field.
  b->setAutoDefault(false);
  b->setFocusPolicy(Qt::TabFocus);
  return b;
}

struct ZoomChoice {
  const char* text;
  TReportPreview::ZoomMode mode;
  double factor;
};
// The zoom box's entries in this order; ZoomChosen and SetZoom match the box index against this
// table.
const ZoomChoice kZooms[] = {
    {"页宽", TReportPreview::ZoomMode::FitWidth, 1},
    {"整页", TReportPreview::ZoomMode::FitPage, 1},
    {"50%", TReportPreview::ZoomMode::Factor, 0.5},
    {"75%", TReportPreview::ZoomMode::Factor, 0.75},
    {"100%", TReportPreview::ZoomMode::Factor, 1.0},
    {"150%", TReportPreview::ZoomMode::Factor, 1.5},
    {"200%", TReportPreview::ZoomMode::Factor, 2.0},
};
}  // namespace

TReportPreview::TReportPreview(TReport* report, QWidget* parent)
    : QDialog(parent), report_(report) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(QStringLiteral("打印预览"));
  setModal(true);
  resize(900, 760);

  auto* bar = new QHBoxLayout;
  zoomBox_ = new QComboBox(this);
  zoomBox_->setObjectName(QStringLiteral("zoom"));
  for (const auto& z : kZooms) zoomBox_->addItem(QString::fromUtf8(z.text));
  first_ = Button(QStringLiteral("首页"), "btnFirst", this);
  prev_ = Button(QStringLiteral("上一页"), "btnPrev", this);
  pageBox_ = new QSpinBox(this);
  pageBox_->setObjectName(QStringLiteral("pageNo"));
  pageBox_->setMinimumWidth(60);
  pageCount_ = new QLabel(this);
  pageCount_->setObjectName(QStringLiteral("pageCount"));
  next_ = Button(QStringLiteral("下一页"), "btnNext", this);
  last_ = Button(QStringLiteral("末页"), "btnLast", this);
  load_ = Button(QStringLiteral("打开"), "btnLoad", this);
  save_ = Button(QStringLiteral("保存"), "btnSave", this);
  find_ = Button(QStringLiteral("查找"), "btnFind", this);
  pageSetup_ = Button(QStringLiteral("页面设置"), "btnPageSetup", this);
  print_ = Button(QStringLiteral("打印"), "btnPrint", this);
  export_ = Button(QStringLiteral("导出"), "btnExport", this);
  close_ = Button(QStringLiteral("关闭"), "btnClose", this);
  bar->addWidget(new QLabel(QStringLiteral("缩放"), this));
  bar->addWidget(zoomBox_);
  bar->addSpacing(12);
  // Paging controls sit left of the stretch; file and output actions sit right of it.
  for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(prev_),
                     static_cast<QWidget*>(pageBox_), static_cast<QWidget*>(pageCount_),
                     static_cast<QWidget*>(next_), static_cast<QWidget*>(last_)})
    bar->addWidget(w);
  bar->addStretch(1);
  bar->addWidget(load_);
  bar->addWidget(save_);
  bar->addWidget(find_);
  bar->addWidget(pageSetup_);
  bar->addWidget(print_);
  bar->addWidget(export_);
  bar->addWidget(close_);

  // The find bar, shown by the find button.
  findBar_ = new QWidget(this);
  findBar_->setObjectName(QStringLiteral("findBar"));
  auto* findLayout = new QHBoxLayout(findBar_);
  findLayout->setContentsMargins(0, 0, 0, 0);
  findText_ = new QLineEdit(findBar_);
  findText_->setObjectName(QStringLiteral("findText"));
  findPrev_ = Button(QStringLiteral("上一个"), "btnFindPrev", findBar_);
  findNext_ = Button(QStringLiteral("下一个"), "btnFindNext", findBar_);
  findLayout->addWidget(new QLabel(QStringLiteral("查找内容"), findBar_));
  findLayout->addWidget(findText_, 1);
  findLayout->addWidget(findPrev_);
  findLayout->addWidget(findNext_);
  findBar_->hide();

  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("pageScroll"));
  scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  scroll_->setBackgroundRole(QPalette::Dark);
  view_ = new TPreviewPage(scroll_);
  scroll_->setWidget(view_);
  scroll_->setWidgetResizable(false);

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("status"));

  // The row of buttons scrolls sideways on a screen narrower than it.
  auto* barRow = new QWidget(this);
  bar->setContentsMargins(0, 0, 0, 0);
  barRow->setLayout(bar);
  auto* barScroll = new TScrollWhenSmall(barRow, this, true);
  barScroll->setObjectName(QStringLiteral("buttonRow"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(barScroll);
  layout->addWidget(findBar_);
  layout->addWidget(scroll_, 1);
  layout->addWidget(status_);

  // activated fires only on a user's choice, so SetZoom changing the index does not come back
  // here.
  Wire(zoomBox_, &QComboBox::activated, this, [this] { ZoomChosen(zoomBox_->currentIndex()); });
  Wire(first_, &QPushButton::clicked, this, [this] { GoToPage(0); });
  Wire(prev_, &QPushButton::clicked, this, [this] { GoToPage(current_ - 1); });
  Wire(next_, &QPushButton::clicked, this, [this] { GoToPage(current_ + 1); });
  Wire(last_, &QPushButton::clicked, this, [this] { GoToPage(report_->PageCount() - 1); });
  // Only a value differing from the shown page navigates; Refresh also sets the value under a
  // signal blocker.
  Wire(pageBox_, &QSpinBox::valueChanged, this, [this] {
    if (pageBox_->value() - 1 != current_) GoToPage(pageBox_->value() - 1);
  });
  Wire(load_, &QPushButton::clicked, this, [this] { LoadClicked(); });
  Wire(save_, &QPushButton::clicked, this, [this] { SaveClicked(); });
  Wire(find_, &QPushButton::clicked, this, [this] { ShowFindBar(); });
  Wire(pageSetup_, &QPushButton::clicked, this, [this] { report_->PageSetup(); });
  Wire(findNext_, &QPushButton::clicked, this, [this] { FindNext(true); });
  Wire(findPrev_, &QPushButton::clicked, this, [this] { FindNext(false); });
  Wire(findText_, &QLineEdit::returnPressed, this, [this] { FindNext(true); });
  Wire(findText_, &QLineEdit::textEdited, this, [this] { ClearHit(); });
  Wire(print_, &QPushButton::clicked, this, [this] { PrintClicked(); });
  Wire(export_, &QPushButton::clicked, this, [this] { ExportClicked(); });
  Wire(close_, &QPushButton::clicked, this, [this] { accept(); });

  // Stays until ShowNewPages replaces it once composing is done.
  status_->setText(QStringLiteral("正在生成报表……"));
  // Refresh copes with a report that has no pages yet and shows an empty view.
  Refresh();
  // Wide enough for the whole row of buttons where the screen allows.
  const QMargins m = layout->contentsMargins();
  // The row's minimum width plus the layout margins; FitToScreen then keeps the window within the
  // screen.
  resize(qMax(width(), barRow->minimumSizeHint().width() + m.left() + m.right()), height());
  FitToScreen(this);
}

TReportPreview::~TReportPreview() = default;

void TReportPreview::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // showEvent runs on every show; started_ makes composing happen only on the first.
  if (started_) return;
  started_ = true;
  // The pages are made once the window exists, so it shows at once.
  QTimer::singleShot(10, this, [this] { RunHandler([this] { Compose(); }); });
}

void TReportPreview::Compose() {
  report_->ComposePages();
  ShowNewPages();
  // Listeners learn the page count once the new pages are shown.
  emit Composed(report_->PageCount());
}

void TReportPreview::ShowNewPages() {
  // Old hits point into the previous pages, so they are forgotten; the view starts at the first
  // page, scrolled to the top.
  hitPage_ = hitText_ = -1;
  current_ = report_->PageCount() > 0 ? 0 : -1;
  status_->setText(report_->PageCount() > 0 ? QString() : QStringLiteral("没有可显示的页面。"));
  Refresh();
  scroll_->verticalScrollBar()->setValue(0);
}

double TReportPreview::EffectiveZoom() const {
  // A fixed factor, or no page to measure, uses zoom_ as it is.
  if (zoomMode_ == ZoomMode::Factor || current_ < 0) return zoom_;
  const QSizeF paper = report_->Pages().PageSizeMm(size_t(current_));
  double dpmm = logicalDpiX() / 25.4;
  QSize room =
      scroll_->viewport()->size() - QSize(2 * TPreviewPage::kDesk + 4, 2 * TPreviewPage::kDesk + 4);
  double zw = room.width() / (paper.width() * dpmm);
  if (zoomMode_ == ZoomMode::FitWidth) {
    // Leave room for the vertical scroll bar that page width brings along.
    zw = (room.width() - scroll_->verticalScrollBar()->sizeHint().width()) / (paper.width() * dpmm);
    return std::max(0.1, zw);
  }
  // FitPage takes the smaller of the two factors so the whole page fits. Both modes keep at least
  // 0.1, so a tiny window still shows the page.
  double zh = room.height() / (paper.height() * dpmm);
  return std::max(0.1, std::min(zw, zh));
}

void TReportPreview::SetZoom(ZoomMode mode, double factor) {
  zoomMode_ = mode;
  zoom_ = factor;
  // Selects the box entry whose mode matches and, for Factor, whose factor matches; a factor not
  // in the table leaves the box unchanged.
  for (int i = 0; i < int(std::size(kZooms)); ++i)
    if (kZooms[i].mode == mode && (mode != ZoomMode::Factor || kZooms[i].factor == factor))
      zoomBox_->setCurrentIndex(i);
  Refresh();
}

void TReportPreview::ZoomChosen(int index) {
  // An index outside the table (activated can give -1) is ignored.
  if (index < 0 || index >= int(std::size(kZooms))) return;
  SetZoom(kZooms[index].mode, kZooms[index].factor);
}

void TReportPreview::GoToPage(int index) {
  int n = report_->PageCount();
  // With no pages, current_ is left as it is. Otherwise the index is clamped, so Prev on the first
  // page or Next on the last stays put.
  if (n == 0) return;
  current_ = std::clamp(index, 0, n - 1);
  Refresh();
  scroll_->verticalScrollBar()->setValue(0);
}

QString TReportPreview::PageText() const {
  int n = report_->PageCount();
  // Example: the third of ten pages reads "3 / 10"; with no pages it reads "0 / 0".
  return QStringLiteral("%1 / %2").arg(n == 0 ? 0 : current_ + 1).arg(n);
}

void TReportPreview::Refresh() {
  int n = report_->PageCount();
  // current_ is pulled into range first. A shorter page list moves it to the last page, and -1
  // becomes 0 once pages exist.
  if (current_ >= n) current_ = n - 1;
  if (current_ < 0 && n > 0) current_ = 0;
  std::optional<TReportPage> page;
  // Asking for the page may paint it or take it from the few kept.
  if (current_ >= 0) page = report_->Pages()[size_t(current_)];
  // The mark shows only on the hit's own page, and only while that text index still exists there.
  bool marked = page && hitPage_ >= 0 && hitPage_ == current_ && hitPage_ < n &&
                hitText_ < int(page->texts.size());
  QRectF mark = marked ? page->texts[size_t(hitText_)].rect : QRectF();
  view_->SetPage(std::move(page), EffectiveZoom());
  view_->SetMark(mark);
  {
    // Blocked so that setting the range and value does not fire valueChanged and navigate again.
    QSignalBlocker block(pageBox_);
    pageBox_->setRange(n == 0 ? 0 : 1, std::max(n, 0));
    pageBox_->setValue(n == 0 ? 0 : current_ + 1);
  }
  pageCount_->setText(QStringLiteral("/ %1").arg(n));
  bool has = n > 0;
  first_->setEnabled(has && current_ > 0);
  prev_->setEnabled(has && current_ > 0);
  next_->setEnabled(has && current_ < n - 1);
  last_->setEnabled(has && current_ < n - 1);
  pageBox_->setEnabled(has);
  save_->setEnabled(has);
  find_->setEnabled(has);
  findPrev_->setEnabled(has);
  findNext_->setEnabled(has);
  print_->setEnabled(has);
  // Export also needs at least one registered filter.
  export_->setEnabled(has && !TExportFilter::Registered().empty());
}

void TReportPreview::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // Fit modes depend on the viewport size, so a resize recomputes the zoom; a fixed factor needs
  // nothing.
  if (zoomMode_ != ZoomMode::Factor) Refresh();
}

void TReportPreview::keyPressEvent(QKeyEvent* e) {
  // Find, FindNext and FindPrevious are the platform's standard key sequences.
  if (e->matches(QKeySequence::Find)) {
    RunHandler([this] { ShowFindBar(); });
    return;
  }
  if (e->matches(QKeySequence::FindNext) || e->matches(QKeySequence::FindPrevious)) {
    bool forward = e->matches(QKeySequence::FindNext);
    RunHandler([this, forward] { FindNext(forward); });
    return;
  }
  switch (e->key()) {
    case Qt::Key_Escape:
      // Escape closes the find bar first, the window after.
      if (findBar_->isVisible()) {
        findBar_->hide();
        ClearHit();
        setFocus();
        return;
      }
      // Otherwise Escape reaches QDialog, which rejects and closes the window.
      break;
    // Page Down and Page Up step by one page; GoToPage clamps at the ends.
    case Qt::Key_PageDown: GoToPage(current_ + 1); return;
    case Qt::Key_PageUp: GoToPage(current_ - 1); return;
    // Home and End alone are left to the dialog; with Ctrl they go to the first and last page.
    case Qt::Key_Home:
      if (e->modifiers() & Qt::ControlModifier) {
        GoToPage(0);
        return;
      }
      break;
    case Qt::Key_End:
      if (e->modifiers() & Qt::ControlModifier) {
        GoToPage(report_->PageCount() - 1);
        return;
      }
      break;
    case Qt::Key_P:
      if (e->modifiers() & Qt::ControlModifier) {
        RunHandler([this] { PrintClicked(); });
        return;
      }
      break;
    default: break;
  }
  // Unhandled keys go to QDialog for its default handling.
  QDialog::keyPressEvent(e);
}

void TReportPreview::PrintClicked() {
  int keep = current_;
  report_->PrintWithDialog();
  // Printing composes anew; stay on the page shown.
  current_ = keep;
  // Refresh clamps the kept index if the new composing produced fewer pages.
  Refresh();
}

void TReportPreview::ExportClicked() {
  const auto& filters = TExportFilter::Registered();
  if (filters.empty() || report_->PageCount() == 0) return;
  // With one filter it is used directly; with several, a menu opens below the export button.
  TExportFilter* filter = filters.front();
  if (filters.size() > 1) {
    QMenu menu(this);
    for (TExportFilter* f : filters)
      menu.addAction(f->Description())->setData(QVariant::fromValue(static_cast<QObject*>(f)));
    QAction* chosen = menu.exec(export_->mapToGlobal(QPoint(0, export_->height())));
    if (!chosen) return;
    filter = qobject_cast<TExportFilter*>(chosen->data().value<QObject*>());
    if (!filter) return;
  }
  QString name = CurrentPrompts().SaveFileName(
      QStringLiteral("导出"), ProgramDir(),
      QStringLiteral("%1 (*.%2)").arg(filter->Description(), filter->Extension()),
      filter->Extension());
  if (name.isEmpty()) return;
  // Neither the chosen name nor a page's file may be one the program lives on.
  if (RefuseWriteTarget(name, QStringLiteral("导出"))) return;
  // Every page's file is checked before anything is written, so a refusal leaves no partial
  // export.
  for (int page = 1; page <= report_->PageCount(); ++page)
    if (RefuseWriteTarget(filter->PageFile(name, page), QStringLiteral("导出"))) return;
  report_->ExportPages(*filter, name);
}

void TReportPreview::LoadClicked() {
  QString name = CurrentPrompts().OpenFileName(
      QStringLiteral("打开报表"), ProgramDir(),
      QStringLiteral("报表文件 (*.%1)").arg(QLatin1String(kPreparedExtension)));
  if (name.isEmpty()) return;
  // A failed load leaves the title and the shown pages as they were.
  if (!report_->LoadPreparedReport(name)) return;
  // The title names the loaded file; ShowNewPages then restarts at the first page.
  setWindowTitle(QStringLiteral("打印预览 - %1").arg(QFileInfo(name).fileName()));
  ShowNewPages();
}

void TReportPreview::SaveClicked() {
  // There is nothing to save without pages.
  if (report_->PageCount() == 0) return;
  QString name = CurrentPrompts().SaveFileName(
      QStringLiteral("保存报表"), ProgramDir(),
      QStringLiteral("报表文件 (*.%1)").arg(QLatin1String(kPreparedExtension)),
      QLatin1String(kPreparedExtension));
  if (name.isEmpty()) return;
  if (RefuseWriteTarget(name, QStringLiteral("保存"))) return;
  report_->SavePreparedReport(name);
}

void TReportPreview::ShowFindBar() {
  findBar_->show();
  findText_->setFocus();
  // Selecting the old text lets typing replace it.
  findText_->selectAll();
}

void TReportPreview::ClearHit() {
  // Forgets the hit, so the next search starts from the shown page's first text, or its last when
  // searching backward.
  hitPage_ = hitText_ = -1;
  view_->SetMark(QRectF());
}

bool TReportPreview::FindNext(bool forward) {
  const QString needle = findText_->text();
  const TReportPages& pages = report_->Pages();
  // An empty needle, no pages or no shown page find nothing, and the status line is left as it is.
  if (needle.isEmpty() || pages.empty() || current_ < 0) return false;
  // The texts of every page in reading order, walked round from the last
  // hit (or from the current page) to the hit itself.  Only the pages that
  // hold the text are painted to find it among their texts.
  const int n = int(pages.size());
  const int step = forward ? 1 : -1;
  // The first text of a page from `from` on (backwards: down), before
  // `until`, that holds the needle; -1 for none.
  auto scan = [&](const TReportPage& on, int from, int until) {
    // Walks from `from` toward `until` in steps; `until` is exclusive, so equal bounds scan
    // nothing.
    for (int k = from; k != until; k += step)
      if (on.texts[size_t(k)].text.contains(needle, Qt::CaseInsensitive)) return k;
    return -1;
  };
  const TReportPage current = pages[size_t(current_)];
  const int count = int(current.texts.size());
  // The search continues from the last hit only if that hit is on the shown page; otherwise the
  // page is searched from its start (forward) or its end (backward).
  const bool fromHit = hitPage_ == current_ && hitText_ >= 0;
  // The current page is looked at in two parts: after the start now, and up
  // to the start at the end of the round.
  const int start = fromHit ? hitText_ + step : (forward ? 0 : count - 1);
  int page = -1, text = -1;
  bool wrapped = false;
  if ((text = scan(current, start, forward ? count : -1)) >= 0) {
    page = current_;
  } else {
    for (int i = 1; i < n && page < 0; ++i) {
      // The double modulo keeps the index in range backward too: current 0, step -1 and n 5 give
      // page 4.
      const int p = ((current_ + step * i) % n + n) % n;
      // The check without painting filters pages first; only a page that passes is painted.
      if (!pages.PageHasText(size_t(p), needle)) continue;
      const TReportPage other = pages[size_t(p)];
      const int k = scan(other, forward ? 0 : int(other.texts.size()) - 1,
                         forward ? int(other.texts.size()) : -1);
      // A page PageHasText accepts but whose painted texts hold no match is skipped.
      if (k < 0) continue;
      page = p;
      text = k;
      // Passing the last page (forward) or the first (backward) counts as wrapping, which the
      // status line reports.
      wrapped = forward ? p < current_ : p > current_;
    }
    if (page < 0) {
      // Last comes the shown page's part before start, which includes the hit itself, so a single
      // match is found again and reported as wrapped.
      const int k = scan(current, forward ? 0 : count - 1, start);
      if (k >= 0) {
        page = current_;
        text = k;
        wrapped = true;
      }
    }
  }
  if (page >= 0) {
    hitPage_ = page;
    hitText_ = text;
    // GoToPage refreshes the view, marking the text at hitPage_ and hitText_, so MarkRect then
    // gives its position.
    GoToPage(page);
    QRectF mark = view_->MarkRect();
    // Scrolls the mark's centre into view with 40 pixels to spare around the mark.
    scroll_->ensureVisible(int(mark.center().x()), int(mark.center().y()),
                           int(mark.width() / 2) + 40, int(mark.height() / 2) + 40);
    QString where = QStringLiteral("“%1”在第 %2 页").arg(needle).arg(page + 1);
    if (wrapped)
      where += forward ? QStringLiteral("（已从第一页起继续查找）")
                       : QStringLiteral("（已从最后一页起继续查找）");
    status_->setText(where);
    return true;
  }
  // With no match anywhere, any earlier mark is cleared.
  ClearHit();
  status_->setText(QStringLiteral("找不到“%1”。").arg(needle));
  return false;
}

}  // namespace tessaly

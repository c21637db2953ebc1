/*
 * Holds one template, a row source and the composed pages, and runs every later step from those
 * pages. LoadTemplate and SetTemplate fill template_ and templateError_. ComposePages feeds the
 * reader's rows into a fresh TReportPages while busy_ is set; busy_ makes the other entry points
 * refuse to run. Preview, printing, saving and exporting all work on pages_. LoadPreparedReport
 * replaces pages_ and sets pagesFromFile_, which makes printing skip composing and makes Request
 * take its name and paper from the file.
 */
#include "output/report/report.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QWidget>

#include "frame/ownfiles.h"
#include "output/report/designer.h"
#include "output/report/prepared.h"
#include "output/report/preview.h"
#include "platform/handler.h"
#include "platform/printing.h"
#include "platform/prompts.h"
#include "platform/safefile.h"

namespace tessaly {
namespace {

const QString kErrorCaption = QStringLiteral("错误");

void ShowError(const QString& text) { CurrentPrompts().Notice(kErrorCaption, text, BoxIcon::Stop); }

// A printer that writes a PDF file reports no write error of its own: on a
// full disk the file is cut off while the print looks done.  The file is
// whole when it ends with the PDF trailer.  Other printers are taken at
// their word.
bool PrintFileWhole(const QPrinter& printer) {
  // Only PDF output to a named file can be checked; every other printer counts as whole.
  if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
    return true;
  QFile file(printer.outputFileName());
  if (!file.open(QIODevice::ReadOnly)) return false;
  constexpr qint64 kTail = 64;
  // The trailer must sit in the last 64 bytes: a 1000-byte file is read from 936, and a file of 64
  // bytes or less is read from its start.
  if (file.size() > kTail && !file.seek(file.size() - kTail)) return false;
  return file.read(kTail).contains("%%EOF");
}

// Resets the busy flag however the composition ends.
struct BusyGuard {
  // Refers to the report's busy_, so the destructor clears it even when an exception such as
  // SilentStop leaves ComposePages.
  bool& flag;
  explicit BusyGuard(bool& f) : flag(f) { flag = true; }
  ~BusyGuard() { flag = false; }
};

// A size wider than tall is swapped and marked landscape: 297×210 mm becomes a 210×297 page in
// landscape, with no margins.
QPageLayout LayoutOf(QSizeF size) {
  auto orientation = QPageLayout::Portrait;
  if (size.width() > size.height()) {
    size.transpose();
    orientation = QPageLayout::Landscape;
  }
  return QPageLayout(QPageSize(size, QPageSize::Millimeter), orientation, QMarginsF(0, 0, 0, 0),
                     QPageLayout::Millimeter);
}

}  // namespace

TReport::TReport(QObject* parent) : QObject(parent) {}
TReport::~TReport() = default;

void TReport::SetDataProvider(std::function<ReportRows()> provider) {
  if (!provider) {
    reader_ = nullptr;
    return;
  }
  // Wraps the provider as a RowReader so ComposePages has a single path. The provider is called
  // afresh at each composition and its rows are held whole.
  reader_ = [provider = std::move(provider)](const std::function<void(const ReportRow&)>& take) {
    for (const ReportRow& row : provider()) take(row);
  };
}

void TReport::SetRowReader(RowReader reader) { reader_ = std::move(reader); }

QWidget* TReport::OwnerWindow() const {
  // owner_ is a QPointer, so a deleted owner falls back to the active window.
  if (owner_) return owner_->window();
  return QApplication::activeWindow();
}

bool TReport::LoadTemplate(const QString& fileName) {
  if (busy_) return false;
  QString name = fileName;
  // Only the last path segment is checked for a dot: "a.b/st" still becomes "a.b/st.rmf".
  QString last = name.mid(name.lastIndexOf('/') + 1);
  if (!last.contains('.')) name += QStringLiteral(".rmf");
  QFileInfo info(name);
  QFile file(name);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
    templateError_.clear();
    return false;
  }
  QByteArray bytes = file.readAll();
  file.close();
  // A page setup chosen for the old template is dropped once a file has been read.
  pageSetup_.reset();

  QString error;
  std::optional<TReportTemplate> t = ParseTemplate(bytes, &error);
  // The name is kept even for a broken template, so the designer and the print job name still
  // refer to that file.
  fileName_ = name;
  if (t) {
    template_ = std::move(*t);
    templateError_.clear();
  } else {
    // Taken as it is; the composition reports it.
    template_ = TReportTemplate{};
    templateError_ = QStringLiteral("报表模板“%1”无效：%2").arg(info.fileName(), error);
  }
  return true;
}

bool TReport::CheckTemplate() {
  if (templateError_.isEmpty()) return true;
  ShowError(templateError_);
  return false;
}

void TReport::SetTemplate(const TReportTemplate& t) {
  template_ = t;
  templateError_.clear();
  pageSetup_.reset();
}

void TReport::ClearPages() {
  pages_ = TReportPages();
  pagesFromFile_ = false;
}

bool TReport::ComposePages() {
  if (busy_) return false;
  QString error;
  {
    // The guard's scope ends before the error box and the signal, so PagesComposed handlers
    // already see Busy() false.
    BusyGuard guard(busy_);
    ClearPages();
    try {
      if (!templateError_.isEmpty()) throw AppError(templateError_);
      TReportPages pages(template_);
      if (reader_)
        reader_([&pages](const ReportRow& row) { pages.AddRow(row); });
      else
        pages.AddRow(ReportRow());
      pages_ = std::move(pages);
    } catch (const SilentStop&) {
      // A silent stop passes through with the pages cleared, and with no box and no signal.
      throw;
    } catch (const AppError& e) {
      error = e.Text();
    } catch (const std::exception& e) {
      error = ErrorText(e);
    }
  }
  if (!error.isEmpty()) {
    pages_ = TReportPages();
    ShowError(error);
    emit PagesComposed(0);
    return false;
  }
  emit PagesComposed(PageCount());
  return true;
}

void TReport::OpenPreview() {
  if (busy_) return;
  // The preview starts with no pages and composes them itself.
  ClearPages();
  TReportPreview preview(this, OwnerWindow());
  emit PreviewOpened(&preview);
  preview.exec();
}

// The job is named after the template title, or else after the template file. A loaded prepared
// file's name takes precedence over both. The paper is the chosen page setup, else the first page
// of a prepared file, else the template's size.
PrintRequest TReport::Request() const {
  PrintRequest request;
  request.documentName =
      template_.title.isEmpty() ? QFileInfo(fileName_).completeBaseName() : template_.title;
  if (pagesFromFile_) request.documentName = QFileInfo(preparedName_).completeBaseName();
  if (pageSetup_)
    request.pageLayout = *pageSetup_;
  else
    request.pageLayout =
        LayoutOf(pagesFromFile_ && !pages_.empty() ? pages_.PageSizeMm(0) : template_.pageSize);
  request.pageCount = PageCount();
  request.collate = false;
  return request;
}

bool TReport::PageSetup() {
  if (busy_) return false;
  std::optional<QPageLayout> chosen = CurrentPrinting().AskPageSetup(Request(), OwnerWindow());
  if (!chosen) return false;
  pageSetup_ = *chosen;
  return true;
}

bool TReport::PrintWithDialog() {
  if (busy_) return false;
  QPrinter* printer = CurrentPrinting().AskPrinter(Request(), OwnerWindow());
  if (!printer) return false;
  // Printed into a file: never over a file the program or another one lives on.
  if (!printer->outputFileName().isEmpty() &&
      RefuseWriteTarget(printer->outputFileName(), QStringLiteral("打印")))
    return false;
  // Pages of a prepared-report file are printed as they are.
  if (!pagesFromFile_ && !ComposePages()) return false;
  if (pages_.empty()) return false;

  const int n = PageCount();
  int from = 1, to = n;
  // The range is clamped to the pages there are: with 5 pages, 2–9 prints 2–5. A range starting at
  // 7 gives 7 > 5 and prints nothing.
  if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
    from = std::max(1, printer->fromPage());
    to = printer->toPage() > 0 ? std::min(n, printer->toPage()) : n;
  }
  if (from > to) return false;
  // Where the printing system does not make the copies itself, print them.
  int copies = printer->supportsMultipleCopies() ? 1 : std::max(1, printer->copyCount());
  bool collate = printer->collateCopies();
  std::vector<int> order;
  // With 3 copies of pages 1–2, collating gives 1,2,1,2,1,2 and otherwise 1,1,1,2,2,2.
  if (collate) {
    for (int c = 0; c < copies; ++c)
      for (int p = from; p <= to; ++p) order.push_back(p);
  } else {
    for (int p = from; p <= to; ++p)
      for (int c = 0; c < copies; ++c) order.push_back(p);
  }

  // A copy: the pages stay those printed whatever happens meanwhile.
  TReportPages pages = pages_;
  QPainter painter;
  if (!painter.begin(printer)) {
    ShowError(QStringLiteral("打印机无法开始打印。"));
    return false;
  }
  // Pages are drawn in millimetres, so logical DPI is turned into pixels per mm: 600 dpi gives
  // about 23.6.
  const double pxPerMmX = printer->logicalDpiX() / 25.4;
  const double pxPerMmY = printer->logicalDpiY() / 25.4;
  bool first = true;
  for (int p : order) {
    // Every page after the first starts with newPage; a failure ends the painter before reporting.
    if (!first && !printer->newPage()) {
      painter.end();
      ShowError(QStringLiteral("打印机无法开始新的一页。"));
      return false;
    }
    first = false;
    // order holds page numbers counted from 1.
    DrawPage(painter, pages[size_t(p - 1)], pxPerMmX, pxPerMmY);
  }
  const bool ended = painter.end();
  if (!ended || !PrintFileWhole(*printer)) {
    const QString file = printer->outputFileName();
    ShowError(
        file.isEmpty()
            ? QStringLiteral("打印没有完成，请检查打印机后重新打印。")
            : QStringLiteral("打印文件“%1”没有写完，磁盘可能已满或不能写入，请检查后重新打印。")
                  .arg(QDir::toNativeSeparators(file)));
    return false;
  }
  return true;
}

bool TReport::SavePreparedReport(const QString& fileName) {
  // Page by page: a report of thousands of pages is never held whole.
  TSafeFile file(fileName);
  // Commit is reached only after every page has been written; any earlier failure skips it and
  // reports the file's reason.
  if (!file.Open() || !WritePreparedReport(file, pages_) || !file.Commit()) {
    ShowError(QStringLiteral("无法保存报表文件“%1”：%2")
                  .arg(QDir::toNativeSeparators(fileName), file.Reason()));
    return false;
  }
  return true;
}

bool TReport::LoadPreparedReport(const QString& fileName) {
  if (busy_) return false;
  const QString shown = QDir::toNativeSeparators(fileName);
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    ShowError(QStringLiteral("无法打开报表文件“%1”：%2").arg(shown, FileErrorReason(file)));
    return false;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    ShowError(QStringLiteral("无法读取报表文件“%1”：%2").arg(shown, FileErrorReason(file)));
    return false;
  }
  // Stays Damaged unless the parser names another fault.
  PreparedFault fault = PreparedFault::Damaged;
  std::optional<std::vector<TReportPage>> pages = ParsePreparedReport(bytes, &fault);
  if (!pages) {
    switch (fault) {
      case PreparedFault::Foreign:
        ShowError(QStringLiteral("“%1”不是本程序保存的报表文件。").arg(shown));
        break;
      case PreparedFault::Newer:
        ShowError(QStringLiteral("报表文件“%1”由较新的版本保存，无法打开。").arg(shown));
        break;
      case PreparedFault::Damaged:
        ShowError(QStringLiteral("报表文件“%1”已损坏，无法打开。").arg(shown));
        break;
    }
    return false;
  }
  // From here printing and exporting use these pages without composing, and the paper comes from
  // them rather than a stale setup.
  pages_ = TReportPages(std::move(*pages));
  pagesFromFile_ = true;
  preparedName_ = fileName;
  pageSetup_.reset();
  return true;
}

void TReport::ExportPages(TExportFilter& filter, const QString& targetName) {
  if (pages_.empty()) return;
  // A copy: the events that run between pages may compose anew.
  TReportPages pages = pages_;
  // EndExport runs on both the normal and the exception path, so the filter is always closed once
  // begun.
  filter.BeginExport(targetName, int(pages.size()));
  try {
    for (size_t i = 0; i < pages.size(); ++i) {
      // Runs pending events before each page, which may change pages_; the loop works on the copy.
      QCoreApplication::processEvents();
      filter.ExportPage(pages[i], int(i) + 1, targetName);
    }
  } catch (...) {
    filter.EndExport();
    throw;
  }
  filter.EndExport();
}

void TReport::OpenDesigner() {
  if (!templateError_.isEmpty()) {
    ShowError(templateError_);
    return;
  }
  TReportDesigner designer(template_, fileName_, OwnerWindow());
  // A save replaces the template and file name but leaves the already composed pages as they are.
  connect(&designer, &TReportDesigner::Saved, this,
          [this](const TReportTemplate& t, const QString& file) {
            template_ = t;
            templateError_.clear();
            fileName_ = file;
          });
  emit DesignerOpened(&designer);
  designer.exec();
}

QString TReport::PageFileName(const QString& targetName, const QString& extension, int pageNo) {
  // Without a slash, lastIndexOf gives -1, so the folder is empty and the whole name is used.
  qsizetype slash = targetName.lastIndexOf('/');
  QString folder = targetName.left(slash + 1);
  QString name = targetName.mid(slash + 1);
  qsizetype dot = name.lastIndexOf('.');
  if (dot >= 0) name.truncate(dot);
  // The width is a minimum of four digits: 12345 stays "12345". Page -3 gives "X-0003.jpg", and
  // "/out/X.jpg" with page 1 gives "/out/X0001.jpg".
  QString number = QStringLiteral("%1").arg(qAbs(qint64(pageNo)), 4, 10, QLatin1Char('0'));
  if (pageNo < 0) number.prepend('-');
  return folder + name + number + '.' + extension;
}

}  // namespace tessaly

#include "platform/printing.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace tessaly {
namespace {
Printing* installed = nullptr;

void ApplyRequest(QPrinter& printer, const PrintRequest& request) {
  printer.setDocName(request.documentName);
  printer.setPageLayout(request.pageLayout);
  printer.setCollateCopies(request.collate);
  // Pages are laid out from the paper's edge, not from the printable area.
  printer.setFullPage(true);
  printer.setFromTo(0, 0);
  printer.setPrintRange(QPrinter::AllPages);
}
}  // namespace

Printing& CurrentPrinting() {
  static DialogPrinting real;
  return installed ? *installed : real;
}

void InstallPrinting(Printing* p) { installed = p; }

DialogPrinting::DialogPrinting() = default;
DialogPrinting::~DialogPrinting() = default;

QPrinter& DialogPrinting::Printer() {
  // Made on first use: a QPrinter talks to the printing system when created.
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

std::optional<QPageLayout> DialogPrinting::AskPageSetup(const PrintRequest& request,
                                                        QWidget* parent) {
  ApplyRequest(Printer(), request);
  QPageSetupDialog dialog(printer_.get(), parent);
  dialog.setWindowTitle(QStringLiteral("页面设置"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return printer_->pageLayout();
}

QPrinter* DialogPrinting::AskPrinter(const PrintRequest& request, QWidget* parent) {
  ApplyRequest(Printer(), request);
  QPrintDialog dialog(printer_.get(), parent);
  dialog.setWindowTitle(QStringLiteral("打印"));
  if (request.pageCount > 0) dialog.setMinMax(1, request.pageCount);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, request.pageCount > 0);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  if (dialog.exec() != QDialog::Accepted) return nullptr;
  return printer_.get();
}

std::optional<QPageLayout> PdfFilePrinting::AskPageSetup(const PrintRequest& request, QWidget*) {
  pageSetupRequests.push_back(request);
  return pageSetupChoice;
}

PdfFilePrinting::PdfFilePrinting(const QString& pdfFile) : file_(pdfFile) {}
PdfFilePrinting::~PdfFilePrinting() = default;

QPrinter* PdfFilePrinting::AskPrinter(const PrintRequest& request, QWidget*) {
  requests.push_back(request);
  if (!confirm) return nullptr;
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setOutputFileName(file_);
  ApplyRequest(*printer_, request);
  printer_->setCopyCount(copies);
  if (fromPage > 0 && toPage >= fromPage) {
    printer_->setPrintRange(QPrinter::PageRange);
    printer_->setFromTo(fromPage, toPage);
  }
  return printer_.get();
}

}  // namespace tessaly

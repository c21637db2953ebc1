#pragma once
// The print dialog and the printer.  The report engine asks CurrentPrinting()
// for a printer; the real service shows the print dialog, tests install a
// service that answers without a dialog and prints into a PDF file.
#include <QPageLayout>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

namespace tessaly {

// What a document asks of the print dialog.
struct PrintRequest {
  QString documentName;
  QPageLayout pageLayout;  // paper size and orientation the document is laid out for
  int pageCount = 0;       // offered as the page range
  bool collate = false;    // preset of the dialog's collate box
};

class Printing {
 public:
  virtual ~Printing() = default;
  // Shows the print dialog for the request.  nullptr when the operator
  // cancels; else the printer as the operator set it up, owned by the service
  // and valid until the next call.  Paint on it with a QPainter; the page
  // range and the number of copies are the printer's own settings.
  virtual QPrinter* AskPrinter(const PrintRequest& request, QWidget* parent) = 0;
  // The page-setup dialog on the printer that AskPrinter hands out, preset
  // with the request's paper.  The operator's paper size, orientation and
  // margins, or nullopt when cancelled.  A document passes the choice back in
  // the pageLayout of its next print request.
  virtual std::optional<QPageLayout> AskPageSetup(const PrintRequest& request, QWidget* parent) = 0;
};

// The service in use: the real print dialog unless one was installed.
Printing& CurrentPrinting();
// Installs p (not owned); nullptr goes back to the real print dialog.
void InstallPrinting(Printing* p);

// The real service: QPrintDialog over one printer that keeps the operator's
// last choice (printer, copies) for the whole run of the program.
class DialogPrinting : public Printing {
 public:
  DialogPrinting();
  ~DialogPrinting() override;
  QPrinter* AskPrinter(const PrintRequest& request, QWidget* parent) override;
  std::optional<QPageLayout> AskPageSetup(const PrintRequest& request, QWidget* parent) override;

 private:
  QPrinter& Printer();
  std::unique_ptr<QPrinter> printer_;
};

// A service without a dialog: answers OK or Cancel as told and prints into a
// PDF file.  It records every request.  Used by tests, and usable for a
// "print to file" command.
class PdfFilePrinting : public Printing {
 public:
  explicit PdfFilePrinting(const QString& pdfFile);
  ~PdfFilePrinting() override;

  bool confirm = true;                 // the dialog's answer: OK (true) or Cancel
  int copies = 1;                      // copies chosen in the "dialog"
  int fromPage = 0, toPage = 0;        // page range chosen; 0, 0 for all pages
  std::vector<PrintRequest> requests;  // every request, in order
  // The page-setup dialog's answer: the layout chosen, nullopt for Cancel.
  std::optional<QPageLayout> pageSetupChoice;
  std::vector<PrintRequest> pageSetupRequests;  // every page-setup request, in order

  QPrinter* AskPrinter(const PrintRequest& request, QWidget* parent) override;
  std::optional<QPageLayout> AskPageSetup(const PrintRequest& request, QWidget* parent) override;
  QString FileName() const { return file_; }
  // The printer of the last confirmed print (nullptr before one).
  QPrinter* Printer() const { return printer_.get(); }

 private:
  QString file_;
  std::unique_ptr<QPrinter> printer_;
};

}  // namespace tessaly

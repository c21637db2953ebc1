#pragma once
// The main window: a frame holding the four pages (entry, query, master data,
// backup) and wiring them to each other and to the print and export commands.
#include <QMainWindow>
#include <QTabWidget>
#include <memory>

namespace tessaly {

class TEntryPage;
class TQueryPage;
class TMasterPage;
class TBackupPage;
class TReport;
class TJPEGExportFilter;
class TMultiImageList;
class TReceiptPrint;
class TReceiptPdf;

class TFormmain : public QMainWindow {
  Q_OBJECT
 public:
  TFormmain();
  ~TFormmain() override;

  void FormCreate();
  void FormShow();
  // Per-page loading; runs only when the operator turns to a page.
  void pg1Change();
  // Joins the grids to the data module's sources (after the data module exists).
  void ConnectDataModule();
  // Makes page the active one without loading it (a page change by a command).
  void ActivatePage(QWidget* page);
  // True when the login ended the program.
  bool Terminated() const { return terminated_; }

  QTabWidget* pg1;
  TEntryPage* TabSheet1;
  TQueryPage* TabSheet2;
  TMasterPage* TabSheet4;
  TBackupPage* TabSheet3;

  // The report component, its JPEG export filter and the hidden page image list.
  TReport* rmkdst;
  TJPEGExportFilter* JPEGExport1;
  std::unique_ptr<TMultiImageList> PageImages4;
  // The print and PDF commands working on the entry page.
  std::unique_ptr<TReceiptPrint> Printer;
  std::unique_ptr<TReceiptPdf> PdfWriter;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void WireCommands();
  bool shown_ = false;
  bool terminated_ = false;
  bool changingByCode_ = false;
  QWidget* shownPage_ = nullptr;  // the page in front
};

extern TFormmain* Formmain;

// The program's look: one Fusion-based theme and the Song-style font.
void ApplyTheme();

}  // namespace tessaly

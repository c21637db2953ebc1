#pragma once
// The report engine: a template (report/st.rmf) and the rows of a data set
// make one page per row; the pages are previewed, printed and exported.
//
//   TReport report;
//   report.SetRowReader(&ReadPrintTableRows);  // re-read at every composition
//   report.LoadTemplate(ProgramDir() + "report/st.rmf");
//   report.ComposePages();
//   report.OpenPreview();
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "output/report/compose.h"
#include "output/report/exportfilter.h"
#include "output/report/pages.h"
#include "output/report/template.h"
#include "platform/printing.h"

namespace tessaly {

class TReport : public QObject {
  Q_OBJECT
 public:
  explicit TReport(QObject* parent = nullptr);
  ~TReport() override;

  // The rows of the data set; called at every composition, so the caller
  // reads its table afresh each time.  Errors it throws (AppError,
  // std::exception) become composition errors.  Without a provider the
  // template composes one page with empty fields.
  void SetDataProvider(std::function<ReportRows()> provider);
  // The same, for a data set read row by row: reader hands each row to take
  // in order, and the row need not outlive the call (a long print table is
  // never held whole).  Replaces the provider.
  using RowReader = std::function<void(const std::function<void(const ReportRow&)>& take)>;
  void SetRowReader(RowReader reader);
  // Parent of the engine's windows (preview, designer, print dialog).
  void SetOwnerWindow(QWidget* window) { owner_ = window; }

  // Loads a template file; ".rmf" is added to a name without extension.  An
  // existing file replaces the template and its name is remembered (true); a
  // missing or unreadable file leaves the old template (false).  A file that
  // is not a valid template is taken as it is: the next composition reports
  // it.  A missing file after a broken one drops the broken one's error, so
  // nothing reports a template that is no longer there.  Does nothing
  // (false) while a composition runs.
  bool LoadTemplate(const QString& fileName);
  // False, after showing the error as a composition would, when the
  // template held is broken.
  bool CheckTemplate();
  // The file of the loaded template (empty before the first load).
  QString FileName() const { return fileName_; }
  // The template held (the empty A4 page before the first load); a broken
  // template file leaves TemplateError() non-empty.
  const TReportTemplate& Template() const { return template_; }
  QString TemplateError() const { return templateError_; }
  // Replaces the template by one made in code (tests, tools).
  void SetTemplate(const TReportTemplate& t);

  // Composes every page from the template and the provider's rows, one page
  // per row.  An error is shown in a box captioned "错误" and gives false
  // with no pages.  Does nothing (false) while a composition runs.  The
  // pages keep their rows' field texts and are painted as they are used.
  bool ComposePages();
  int PageCount() const { return int(pages_.size()); }
  const TReportPages& Pages() const { return pages_; }
  void ClearPages();
  // True while a composition runs.
  bool Busy() const { return busy_; }

  // Discards the pages, opens the modal preview and composes from a 10 ms
  // timer once the preview is open.  Returns when the operator closes it.
  // Does nothing while a composition runs.
  void OpenPreview();

  // The print dialog (CurrentPrinting()); Cancel prints nothing (false); OK
  // composes again for the chosen printer and prints every page of the
  // chosen range (true when printed).  Does nothing while a composition runs.
  bool PrintWithDialog();

  // Writes the pages to a prepared-report file, all or nothing (true).  A
  // failure is shown in the box captioned "错误" with the system's reason and
  // leaves any older file as it was (false).
  bool SavePreparedReport(const QString& fileName);
  // Replaces the pages by those of a prepared-report file (true); printing
  // and exporting then use them as they are, without composing.  A missing,
  // foreign or damaged file is shown in the box captioned "错误" and leaves
  // the pages as they were (false).
  bool LoadPreparedReport(const QString& fileName);
  // True while the pages are those of a prepared-report file.
  bool PagesFromFile() const { return pagesFromFile_; }

  // The page-setup dialog (CurrentPrinting()) for the paper of the pages (or
  // of the template); the choice holds for the prints of these pages until a
  // template or a prepared-report file is loaded (true when chosen).
  bool PageSetup();

  // With pages, hands each page in order to the filter, letting pending
  // window messages run before each; without pages, nothing.  Errors of the
  // filter (AppError) reach the caller.
  void ExportPages(TExportFilter& filter, const QString& targetName);

  // The modal designer on the loaded template; a template saved there is
  // written to its file and becomes the report's template.
  void OpenDesigner();

  // targetName's folder + "%s%.4d.%s" of its name without extension, the page
  // number (from 1) and the extension: "X.jpg", "jpg", 1 gives "X0001.jpg".
  static QString PageFileName(const QString& targetName, const QString& extension, int pageNo);

  // The window that a dialog of the engine should sit on.
  QWidget* OwnerWindow() const;

 signals:
  // After every composition that ran (count 0 after an error).
  void PagesComposed(int count);
  // The preview or the designer window is open (tests drive them from here).
  void PreviewOpened(QWidget* preview);
  void DesignerOpened(QWidget* designer);

 private:
  // What the print and page-setup dialogs are asked for these pages.
  PrintRequest Request() const;

  RowReader reader_;
  TReportTemplate template_;
  QString templateError_;
  QString fileName_;
  TReportPages pages_;
  bool pagesFromFile_ = false;
  QString preparedName_;
  std::optional<QPageLayout> pageSetup_;
  bool busy_ = false;
  QPointer<QWidget> owner_;
};

}  // namespace tessaly

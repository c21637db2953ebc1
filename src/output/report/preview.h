#pragma once
// The modal preview window: one page at a time, zoom, page navigation, load
// and save of prepared-report files, find, page setup, print, export and
// close.  It composes the report's pages itself, from a 10 ms timer once it
// is shown.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace tessaly {

class TReport;
class TPreviewPage;

class TReportPreview : public QDialog {
  Q_OBJECT
 public:
  TReportPreview(TReport* report, QWidget* parent = nullptr);
  ~TReportPreview() override;

  // Current page (from 0) and zoom; -1 when there are no pages.
  int CurrentPage() const { return current_; }
  void GoToPage(int index);
  // Zoom as a factor of real size; FitWidth/FitPage follow the window.
  enum class ZoomMode { Factor, FitWidth, FitPage };
  void SetZoom(ZoomMode mode, double factor = 1.0);
  double EffectiveZoom() const;
  // "1 / 2" as the navigator shows it.
  QString PageText() const;
  TReport* Report() const { return report_; }
  // The find bar's text searched forwards or backwards from the current
  // page or the last hit, wrapping around; the page with the hit is shown
  // and the hit marked.  False when no page holds the text.
  bool FindNext(bool forward = true);

 signals:
  // The preview has composed its pages (count 0 after an error).
  void Composed(int pageCount);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Compose();
  // The first of new pages, nothing found yet.
  void ShowNewPages();
  void Refresh();
  void PrintClicked();
  void ExportClicked();
  void LoadClicked();
  void SaveClicked();
  void ShowFindBar();
  void ClearHit();
  void ZoomChosen(int index);

  TReport* report_;
  bool started_ = false;
  int current_ = -1;
  ZoomMode zoomMode_ = ZoomMode::FitWidth;
  double zoom_ = 1.0;
  int hitPage_ = -1, hitText_ = -1;  // the last hit of find

  QComboBox* zoomBox_;
  QPushButton *first_, *prev_, *next_, *last_, *load_, *save_, *find_, *pageSetup_, *print_,
      *export_, *close_;
  QWidget* findBar_;
  QLineEdit* findText_;
  QPushButton *findPrev_, *findNext_;
  QSpinBox* pageBox_;
  QLabel* pageCount_;
  QLabel* status_;
  QScrollArea* scroll_;
  TPreviewPage* view_;
};

}  // namespace tessaly

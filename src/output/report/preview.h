#pragma once
// The modal preview window: one page at a time, zoom, page navigation,
// print, export and close.  It composes the report's pages itself, from a
// 10 ms timer once it is shown.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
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

 signals:
  // The preview has composed its pages (count 0 after an error).
  void Composed(int pageCount);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void Compose();
  void Refresh();
  void PrintClicked();
  void ExportClicked();
  void ZoomChosen(int index);

  TReport* report_;
  bool started_ = false;
  int current_ = -1;
  ZoomMode zoomMode_ = ZoomMode::FitWidth;
  double zoom_ = 1.0;

  QComboBox* zoomBox_;
  QPushButton *first_, *prev_, *next_, *last_, *print_, *export_, *close_;
  QSpinBox* pageBox_;
  QLabel* pageCount_;
  QLabel* status_;
  QScrollArea* scroll_;
  TPreviewPage* view_;
};

}  // namespace tessaly

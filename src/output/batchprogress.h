#pragma once
// The progress of a run over several receipts: "第 n 张，共 N 张" in a modal
// dialog without a cancel button or close box, shown only when there is more
// than one receipt, then the finishing step (a batch PDF's writing) page by
// page; neither a close request nor Esc takes it down before the
// run ends.  Every step lets the windows repaint; the operator's input waits
// until the run is done.
#include <QString>
#include <memory>

class QProgressDialog;
class QWidget;

namespace tessaly {

class TBatchProgress {
 public:
  TBatchProgress(int total, QWidget* parent);
  ~TBatchProgress();
  TBatchProgress(const TBatchProgress&) = delete;
  TBatchProgress& operator=(const TBatchProgress&) = delete;

  // Receipt n (from 1) is being worked on; the bar stands at n of N, as
  // the text says.
  void Step(int n);
  // After the last receipt: the step that finishes the run (writing the
  // PDF of every page), counted in its own steps under its own text.
  void Finishing(const QString& text, int steps);
  // Step done (from 1) of the finishing step is done.
  void FinishStep(int done);
  // The dialog while it is shown (nullptr for a single receipt).
  QProgressDialog* Dialog() const { return dialog_.get(); }

 private:
  int total_;
  QString finishing_;
  int finishSteps_ = 0;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace tessaly

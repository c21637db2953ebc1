#pragma once
// The progress of a run over several receipts: "第 n 张，共 N 张" in a modal
// dialog without a cancel button or close box, shown only when there is more
// than one receipt; neither a close request nor Esc takes it down before the
// run ends.  Every step lets the windows repaint; the operator's input waits
// until the run is done.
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

  // Receipt n (from 1) is being worked on.
  void Step(int n);
  // The dialog while it is shown (nullptr for a single receipt).
  QProgressDialog* Dialog() const { return dialog_.get(); }

 private:
  int total_;
  std::unique_ptr<QProgressDialog> dialog_;
};

}  // namespace tessaly

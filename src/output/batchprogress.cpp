#include "output/batchprogress.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProgressDialog>

#include "platform/prompts.h"

namespace tessaly {

namespace {

// The run cannot be cancelled: a close request (the close box, Alt+F4) and Esc
// leave the dialog up until the run ends, as the run goes on regardless.
class TKeepUp : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
      return true;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

TBatchProgress::TBatchProgress(int total, QWidget* parent) : total_(total) {
  if (total_ <= 1) return;
  dialog_ = std::make_unique<QProgressDialog>(parent);
  dialog_->setObjectName(QStringLiteral("BatchProgress"));
  dialog_->setWindowTitle(kAppTitle);
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setCancelButton(nullptr);
  dialog_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  dialog_->installEventFilter(new TKeepUp(dialog_.get()));
  dialog_->setAutoClose(false);
  dialog_->setAutoReset(false);
  dialog_->setMinimumDuration(0);
  dialog_->setRange(0, total_);
  dialog_->setMinimumWidth(320);
  dialog_->show();
}

TBatchProgress::~TBatchProgress() = default;

void TBatchProgress::Step(int n) {
  if (dialog_) {
    dialog_->setLabelText(QStringLiteral("第 %1 张，共 %2 张").arg(n).arg(total_));
    dialog_->setValue(n);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBatchProgress::Finishing(const QString& text, int steps) {
  finishing_ = text;
  finishSteps_ = steps;
  if (dialog_) {
    // The text first: a modal dialog lets the windows repaint as its value changes.
    dialog_->setLabelText(text);
    dialog_->setRange(0, qMax(1, steps));
    dialog_->setValue(0);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TBatchProgress::FinishStep(int done) {
  if (dialog_) {
    dialog_->setLabelText(
        QStringLiteral("%1（%2 / %3）").arg(finishing_).arg(done).arg(finishSteps_));
    dialog_->setValue(done);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tessaly

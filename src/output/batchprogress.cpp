#include "output/batchprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include "platform/prompts.h"

namespace tessaly {

TBatchProgress::TBatchProgress(int total, QWidget* parent) : total_(total) {
  if (total_ <= 1) return;
  dialog_ = std::make_unique<QProgressDialog>(parent);
  dialog_->setObjectName(QStringLiteral("BatchProgress"));
  dialog_->setWindowTitle(kAppTitle);
  dialog_->setWindowModality(Qt::ApplicationModal);
  dialog_->setCancelButton(nullptr);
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
    dialog_->setValue(n - 1);
  }
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tessaly

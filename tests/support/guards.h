#pragma once
// Guards that undo what a test set up, also when an assertion ends the test
// early: a watchdog that fails the test and closes a modal window left open
// (so the run goes on instead of waiting out its time limit), and the install
// of a test printer that is removed again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "platform/printing.h"

namespace tessaly::test {

// Closes the modal windows that a broken test left open, so the run ends:
// once its time is up, every modal window that is or comes up is closed at
// once and fails the test.
class ModalWatchdog {
 public:
  explicit ModalWatchdog(int ms = 20000) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      timer_.setInterval(10);
      QWidget* w = QApplication::activeModalWidget();
      if (!w) return;
      ADD_FAILURE() << "a modal window stayed open";
      // A dialog ends without asking (a close could ask a question first).
      if (auto* d = qobject_cast<QDialog*>(w))
        d->done(-1);
      else
        w->close();
    });
    timer_.start(ms);
  }

 private:
  QTimer timer_;
};

// Installs a printing double for the guard's lifetime.
struct PrintingInstall {
  explicit PrintingInstall(Printing* p) { InstallPrinting(p); }
  ~PrintingInstall() { InstallPrinting(nullptr); }
  PrintingInstall(const PrintingInstall&) = delete;
  PrintingInstall& operator=(const PrintingInstall&) = delete;
};

}  // namespace tessaly::test

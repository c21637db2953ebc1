#pragma once
// Guards that undo what a test set up, also when an assertion ends the test
// early: a watchdog that fails the test and closes a modal window left open
// (so the run goes on instead of waiting out its time limit), and the install
// of a test printer that is removed again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/printing.h"

namespace tessaly::test {

// Closes a modal window that a broken test left open, so the run ends.
class ModalWatchdog {
 public:
  explicit ModalWatchdog(int ms = 20000) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
      ADD_FAILURE() << "a modal window stayed open";
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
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

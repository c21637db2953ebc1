#pragma once
// The entry page on a fresh store, shown and active, driven with keys.
#include <QApplication>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "frame/datamod.h"
#include "frame/global.h"
#include "records/entrypage.h"
#include "records/pickers.h"
#include "support/controls.h"
#include "support/fixture.h"

namespace tessaly::test {

// Makes w the active window, as the window manager does for a window that
// comes up or gets clicked.
inline void Activate(QWidget* w) {
  w->activateWindow();
  EXPECT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w->window(); }, 3000))
      << "the window did not become active";
}

// Types text into w as the operator does: ASCII key by key, other text (Chinese)
// as an input-method commit.
inline void Type(QWidget* w, const QString& text) {
  QString pending;
  auto commit = [&] {
    if (pending.isEmpty()) return;
    QInputMethodEvent e;
    e.setCommitString(pending);
    QApplication::sendEvent(w, &e);
    pending.clear();
  };
  for (QChar c : text) {
    if (c.unicode() < 0x80) {
      commit();
      QTest::keyClick(w, c.toLatin1());
    } else {
      pending += c;
    }
  }
  commit();
}

// Focuses the box, selects what it holds and types over it.
inline void Retype(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  Type(box, text);
}

inline void Enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

// Drives the next modal dialog from inside its own event loop: waits for it,
// activates it and runs drive.  A dialog that drive leaves open is closed after
// a few seconds so that a failing test cannot hang.
inline void OnModal(std::function<void(QDialog*)> drive) {
  QTimer::singleShot(0, [drive] {
    QDialog* d = nullptr;
    if (!QTest::qWaitFor(
            [&] { return (d = qobject_cast<QDialog*>(QApplication::activeModalWidget())); },
            3000)) {
      ADD_FAILURE() << "no modal dialog came up";
      return;
    }
    Activate(d);
    QPointer<QDialog> guard(d);
    drive(d);
    if (guard && guard->isVisible() &&
        !QTest::qWaitFor([guard] { return !guard || !guard->isVisible(); }, 3000)) {
      ADD_FAILURE() << "modal dialog left open";
      guard->done(-1);
    }
  });
}

class EntryFixture : public ProgramFolderFixture {
 protected:
  void SetUp() override {
    ProgramFolderFixture::SetUp();
    page = std::make_unique<TEntryPage>();
    page->resize(1000, 600);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    Activate(page.get());
    // The frame starts the first receipt when the window is first shown.
    page->BitBtn1Click();
  }
  void TearDown() override {
    page.reset();
    ProgramFolderFixture::TearDown();
  }
  // The control that has (or, while a dialog is up, will get back) the focus.
  QWidget* Focused() const { return page->focusWidget(); }
  void ClickNew() { QTest::mouseClick(Control<QPushButton>(page, "BitBtn1"), Qt::LeftButton); }

  std::unique_ptr<TEntryPage> page;
};

}  // namespace tessaly::test

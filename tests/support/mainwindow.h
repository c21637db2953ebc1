#pragma once
// Starts the real main window in a temporary program folder, logging in
// through the login dialog as an operator would.
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/formmain.h"
#include "frame/dl.h"
#include "support/fixture.h"

namespace tessaly::test {

class MainWindowFixture : public ProgramFolderFixture {
 protected:
  void TearDown() override {
    CloseMainWindow();
    ProgramFolderFixture::TearDown();
  }

  // Creates the main window and shows it; the login that its first showing
  // opens is answered with number and password (when given).
  void StartMainWindow(const QString& number = "005", const QString& password = kTestPassword,
                       bool quit = false) {
    window = std::make_unique<TFormmain>();
    Formmain = window.get();
    window->ConnectDataModule();
    Formdl = new TFormdl(window.get());
    QTimer::singleShot(0, Formdl, [=, this] {
      preselected = Formdl->ui.ComboBox1->currentText();
      if (quit) {
        QTest::mouseClick(Formdl->ui.BitBtn2, Qt::LeftButton);
        return;
      }
      Formdl->ui.ComboBox1->setEditText(number);
      QTest::keyClicks(Formdl->ui.Edit1, password);
      QTest::keyClick(Formdl->ui.Edit1, Qt::Key_Return);
    });
    window->show();
  }

  void CloseMainWindow() {
    delete Formdl;
    Formdl = nullptr;
    window.reset();
    Formmain = nullptr;
  }

  // Turns to a page as the operator does: a click on its tab.
  void ClickTab(int index) {
    QTabBar* bar = window->pg1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
  }

  std::unique_ptr<TFormmain> window;
  QString preselected;
};

}  // namespace tessaly::test

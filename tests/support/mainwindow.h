#pragma once
// Starts the real main window in a temporary program folder, logging in
// through the login dialog as an operator would.
#include <QDate>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/formmain.h"
#include "frame/dl.h"
#include "support/controls.h"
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
      preselected = Control<QComboBox>(Formdl, "ComboBox1")->currentText();
      if (quit) {
        QTest::mouseClick(Control<QPushButton>(Formdl, "BitBtn2"), Qt::LeftButton);
        return;
      }
      Control<QComboBox>(Formdl, "ComboBox1")->setEditText(number);
      QTest::keyClicks(Control<QLineEdit>(Formdl, "Edit1"), password);
      QTest::keyClick(Control<QLineEdit>(Formdl, "Edit1"), Qt::Key_Return);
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

  // Stores a receipt of today with one item (水费) paid in cash, as the
  // batch runs list it: number, payer, amount and accountant.
  void StoreTodaysReceipt(int xh, const QString& payer, double amount, const QString& kj) {
    Exec(
        "insert into wy_djb(xh, jkdw, drq, bh1, je1, hjje, kj, jffs, sl1, dj1, je2, je3, je4, je5, "
        "sl2, sl3, sl4, sl5, dj2, dj3, dj4, dj5) values(?, ?, ?, '水费', ?, ?, ?, '现金', 0, 0, 0, "
        "0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
        {xh, payer, QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00", amount, amount, kj});
  }

  std::unique_ptr<TFormmain> window;
  QString preselected;
};

}  // namespace tessaly::test

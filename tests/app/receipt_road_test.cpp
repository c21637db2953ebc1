// One receipt from the keyboard to the database and to paper, in the real
// main window.
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "platform/printing.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "support/mainwindow.h"

using namespace tessaly;

class ReceiptRoad : public test::MainWindowFixture {
 protected:
  void TypeReceipt(const QString& payer) {
    auto& u = window->TabSheet1->ui;
    u.ComboBox1->setFocus();
    test::Type(u.ComboBox1, payer);
    test::Retype(u.Edit25, "水费");
    test::Retype(u.Edit3, "12.34");
  }
};

TEST_F(ReceiptRoad, PrintOnSaveCancelledOrConfirmed) {
  PdfFilePrinting printing(PathOf("paper.pdf"));
  InstallPrinting(&printing);
  StartMainWindow();
  auto& u = window->TabSheet1->ui;
  ASSERT_TRUE(u.ccbb1->isChecked());

  printing.confirm = false;
  TypeReceipt("甲单位");
  QTest::mouseClick(u.BitBtn3, Qt::LeftButton);
  EXPECT_EQ(Rows("select * from wy_djb").size(), 1);
  EXPECT_EQ(printing.requests.size(), 1u);
  EXPECT_FALSE(QFile::exists(PathOf("paper.pdf")));
  EXPECT_EQ(u.Edit13->text(), "2");  // the save went on

  printing.confirm = true;
  TypeReceipt("乙单位");
  QTest::mouseClick(u.BitBtn3, Qt::LeftButton);
  InstallPrinting(nullptr);
  EXPECT_EQ(Rows("select * from wy_djb").size(), 2);
  ASSERT_TRUE(QFile::exists(PathOf("paper.pdf")));
  auto printed = Rows("select jkdw, xh from wy_djb_bb");
  ASSERT_EQ(printed.size(), 1);
  EXPECT_EQ(printed[0]["jkdw"].toString(), "乙单位");
  EXPECT_EQ(printed[0]["xh"].toInt(), 2);
  if (QFile::exists("/usr/bin/qpdf")) {
    QProcess qpdf;
    qpdf.start("qpdf", {"--show-npages", PathOf("paper.pdf")});
    qpdf.waitForFinished();
    EXPECT_EQ(qpdf.readAllStandardOutput().trimmed(), "1");
  }
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

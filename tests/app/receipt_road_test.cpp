// One receipt from the keyboard to the database and to paper, in the real
// main window.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <optional>

#include "frame/datamod.h"
#include "platform/printing.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "records/querypage.h"
#include "support/controls.h"
#include "support/files.h"
#include "support/fulldisk.h"
#include "support/guards.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;

class ReceiptRoad : public test::MainWindowFixture {
 protected:
  void TypeReceipt(const QString& payer) {
    auto* entry = window->TabSheet1;
    Control<QComboBox>(entry, "ComboBox1")->setFocus();
    test::Type(Control<QComboBox>(entry, "ComboBox1"), payer);
    test::Retype(Control<QLineEdit>(entry, "Edit25"), "水费");
    test::Retype(Control<QLineEdit>(entry, "Edit3"), "12.34");
  }
  // Types a receipt and saves it with a click on 保存 (print on save ticked).
  void SaveTypedReceipt(const QString& payer) {
    ASSERT_TRUE(Control<QCheckBox>(window->TabSheet1, "ccbb1")->isChecked());
    TypeReceipt(payer);
    QTest::mouseClick(Control<QPushButton>(window->TabSheet1, "BitBtn3"), Qt::LeftButton);
  }
};

TEST_F(ReceiptRoad, PrintOnSaveCancelledOrConfirmed) {
  PdfFilePrinting printing(PathOf("paper.pdf"));
  test::PrintingInstall installed(&printing);
  StartMainWindow();
  auto* entry = window->TabSheet1;
  ASSERT_TRUE(Control<QCheckBox>(entry, "ccbb1")->isChecked());

  printing.confirm = false;
  TypeReceipt("甲单位");
  QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(Rows("select * from wy_djb").size(), 1);
  EXPECT_EQ(printing.requests.size(), 1u);
  EXPECT_FALSE(QFile::exists(PathOf("paper.pdf")));
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(), "2");  // the save went on

  printing.confirm = true;
  TypeReceipt("乙单位");
  QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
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

// Printing into a file (the print dialog's "print to file") on a disk that
// fills up while the pages are written: the disk fills once the dialog is
// answered, after the receipt is stored.
class FullDiskPrinting : public PdfFilePrinting {
 public:
  using PdfFilePrinting::PdfFilePrinting;
  QPrinter* AskPrinter(const PrintRequest& request, QWidget* parent) override {
    limit.emplace(4096);
    return PdfFilePrinting::AskPrinter(request, parent);
  }
  std::optional<test::ScopedFileSizeLimit> limit;
};

TEST_F(ReceiptRoad, PrintOnSaveIntoAFileTheDiskCannotHoldSaysSo) {
  FullDiskPrinting printing(PathOf("paper.pdf"));
  test::PrintingInstall installed(&printing);
  StartMainWindow();
  SaveTypedReceipt("甲单位");
  printing.limit.reset();
  ASSERT_EQ(printing.requests.size(), 1u);
  ASSERT_TRUE(QFile::exists(PathOf("paper.pdf")));
  ASSERT_LE(QFileInfo(PathOf("paper.pdf")).size(), 4096);  // cut off by the full disk
  // The receipt is stored; the operator is told that the paper is not.
  EXPECT_EQ(Rows("select * from wy_djb").size(), 1);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].icon, BoxIcon::Stop);
  EXPECT_TRUE(prompts.LastText().contains(PathOf("paper.pdf"))) << prompts.LastText().toStdString();
  EXPECT_TRUE(prompts.LastText().contains("没有写完")) << prompts.LastText().toStdString();

  // With room again the same print succeeds without a message.
  prompts.Clear();
  printing.confirm = true;
  PdfFilePrinting roomy(PathOf("paper.pdf"));
  test::PrintingInstall again(&roomy);
  SaveTypedReceipt("乙单位");
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  EXPECT_GT(QFileInfo(PathOf("paper.pdf")).size(), 4096);
}

// Print on save with "print to file" set to the store: the receipt is
// stored, the print refused with a message, and the store stays a store
// (before, it became a PDF and the next start said "data error").
TEST_F(ReceiptRoad, PrintOnSaveIntoTheStoreFileIsRefused) {
  PdfFilePrinting printing(PathOf(kDatabaseFile));
  test::PrintingInstall installed(&printing);
  StartMainWindow();
  SaveTypedReceipt("甲单位");
  EXPECT_EQ(printing.requests.size(), 1u);
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_TRUE(prompts.LastText().contains("不能打印到这个文件"))
      << prompts.LastText().toStdString();
  EXPECT_TRUE(test::FileBytes(PathOf(kDatabaseFile)).startsWith("SQLite format 3"));
  EXPECT_EQ(Scalar("pragma integrity_check").toString(), "ok");
  EXPECT_EQ(Rows("select * from wy_djb").size(), 1);
  EXPECT_EQ(Control<QLineEdit>(window->TabSheet1, "Edit13")->text(), "2");  // the save went on
}

TEST_F(ReceiptRoad, MoneyAgreesOnScreenInTheStoreOnPaperAndInTheSum) {
  PdfFilePrinting printing(PathOf("paper.pdf"));
  test::PrintingInstall installed(&printing);
  StartMainWindow();
  auto* entry = window->TabSheet1;
  ASSERT_TRUE(Control<QCheckBox>(entry, "ccbb1")->isChecked());
  Control<QComboBox>(entry, "ComboBox1")->setFocus();
  test::Type(Control<QComboBox>(entry, "ComboBox1"), "甲单位");
  const std::tuple<QLineEdit*, QLineEdit*, QLineEdit*, const char*, const char*> rows[] = {
      {Control<QLineEdit>(entry, "Edit25"), Control<QLineEdit>(entry, "Edit29"),
       Control<QLineEdit>(entry, "Edit33"), "126.5", "0.85"},
      {Control<QLineEdit>(entry, "Edit26"), Control<QLineEdit>(entry, "Edit30"),
       Control<QLineEdit>(entry, "Edit34"), "10", "15.5"},
      {Control<QLineEdit>(entry, "Edit38"), Control<QLineEdit>(entry, "Edit40"),
       Control<QLineEdit>(entry, "Edit41"), "3", "280"}};
  for (auto [item, quantity, price, q, p] : rows) {
    test::Retype(item, "水费");
    test::Retype(quantity, q);
    test::Retype(price, p);
  }
  // On screen.
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit3")->text(), "107.53");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit4")->text(), "155");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit42")->text(), "840");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit8")->text(), "1102.53");
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit7")->text(), "壹仟壹佰零贰元伍角叁分");

  QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);  // saved, then printed
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

  // In the store.
  auto stored = Rows("select je1, je2, je5, hjje from wy_djb");
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0]["je1"].toDouble(), 107.53);
  EXPECT_EQ(stored[0]["je2"].toDouble(), 155);
  EXPECT_EQ(stored[0]["je5"].toDouble(), 840);
  EXPECT_EQ(stored[0]["hjje"].toDouble(), 1102.53);

  // On paper: the print table's amounts, digit cells and capitals.
  ASSERT_TRUE(QFile::exists(PathOf("paper.pdf")));
  auto printed = Rows("select * from wy_djb_bb");
  ASSERT_EQ(printed.size(), 1);
  const QVariantMap& p = printed[0];
  EXPECT_EQ(p["je1"].toDouble(), 107.53);
  EXPECT_EQ(p["hjje"].toDouble(), 1102.53);
  auto cells = [&p](const QString& prefix, const QString& suffix) {
    QStringList out;
    for (int i = 1; i <= 8; ++i) out << p[prefix + QString::number(i) + suffix].toString();
    return out;
  };
  EXPECT_EQ(cells("xx", ""), (QStringList{"3", "5", "7", "0", "1", "￥", " ", " "}));
  EXPECT_EQ(cells("xx", "_5"), (QStringList{"3", "5", "2", "0", "1", "1", "￥", " "}));
  EXPECT_EQ(cells("dx", "_5"), (QStringList{"叁", "伍", "贰", "零", "壹", "壹", "零", "零"}));

  // In the query page's sum.
  ClickTab(1);
  QTest::mouseClick(Control<QPushButton>(window->TabSheet2, "BitBtn6"), Qt::LeftButton);
  EXPECT_EQ(Control<QLabel>(window->TabSheet2, "ssbb2Panel1")->text(), "1102.53");
}

TEST_F(ReceiptRoad, NegativeAmountsBelowOneYuanKeepTheirSignOnPaper) {
  // A discount row of -0.30 and a refund of -0.50: the screen and the store
  // hold negative amounts, so the paper's digit cells must not read 0.30 and
  // 0.50.  The sign stands where it stands for -5: just below the "￥".
  PdfFilePrinting printing(PathOf("paper.pdf"));
  test::PrintingInstall installed(&printing);
  StartMainWindow();
  auto* entry = window->TabSheet1;
  ASSERT_TRUE(Control<QCheckBox>(entry, "ccbb1")->isChecked());
  struct Case {
    const char *row1, *row2, *total;
    QStringList row1Cells, row2Cells, totalCells;  // place 1 first
  };
  const Case cases[] = {
      {"100",
       "-0.3",
       "99.70",
       {"0", "0", "0", "0", "1", "￥", " ", " "},
       {"0", "3", "0", "-", "￥", " ", " ", " "},
       {"0", "7", "9", "9", "￥", " ", " ", " "}},
      {"-0.5",
       "0",
       "-0.50",
       {"0", "5", "0", "-", "￥", " ", " ", " "},
       {" ", " ", " ", " ", " ", " ", " ", " "},
       {"0", "5", "0", "-", "￥", " ", " ", " "}},
      {"-5",
       "4.99",
       "-0.01",
       {"0", "0", "5", "-", "￥", " ", " ", " "},
       {"9", "9", "4", "￥", " ", " ", " ", " "},
       {"1", "0", "0", "-", "￥", " ", " ", " "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row1) + " + " + c.row2);
    Control<QComboBox>(entry, "ComboBox1")->setFocus();
    test::Type(Control<QComboBox>(entry, "ComboBox1"), "甲单位");
    test::Retype(Control<QLineEdit>(entry, "Edit25"), "水费");
    test::Retype(Control<QLineEdit>(entry, "Edit3"), c.row1);
    test::Retype(Control<QLineEdit>(entry, "Edit4"), c.row2);
    EXPECT_EQ(Control<QLineEdit>(entry, "Edit8")->text(), c.total);
    QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"),
                      Qt::LeftButton);  // saved, then printed
    ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

    auto stored = Rows("select je1, je2, hjje from wy_djb order by iid desc limit 1");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["hjje"].toDouble(), QString(c.total).toDouble());
    auto printed = Rows("select * from wy_djb_bb");
    ASSERT_EQ(printed.size(), 1);
    const QVariantMap& p = printed[0];
    auto cells = [&p](const QString& suffix) {
      QStringList out;
      for (int i = 1; i <= 8; ++i) out << p["xx" + QString::number(i) + suffix].toString();
      return out;
    };
    EXPECT_EQ(cells(""), c.row1Cells);
    EXPECT_EQ(cells("_2"), c.row2Cells);
    EXPECT_EQ(cells("_5"), c.totalCells);
  }
}

TEST_F(ReceiptRoad, PrintOnSaveRefusesAnAmountTheFormCannotShowButTheSaveStores) {
  PdfFilePrinting printing(PathOf("paper.pdf"));
  test::PrintingInstall installed(&printing);
  StartMainWindow();
  auto* entry = window->TabSheet1;
  ASSERT_TRUE(Control<QCheckBox>(entry, "ccbb1")->isChecked());
  Control<QComboBox>(entry, "ComboBox1")->setFocus();
  test::Type(Control<QComboBox>(entry, "ComboBox1"), "甲单位");
  test::Retype(Control<QLineEdit>(entry, "Edit25"), "水费");
  test::Retype(Control<QLineEdit>(entry, "Edit3"), "1000000");
  QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
  EXPECT_EQ(
      prompts.Texts(),
      QStringList{
          "单据NO.1的金额1000000.00超出收据能打印的范围（-99999.99至999999.99），不能打印！"});
  auto stored = Rows("select hjje from wy_djb");
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0]["hjje"].toDouble(), 1000000);
  EXPECT_TRUE(printing.requests.empty());
  EXPECT_FALSE(QFile::exists(PathOf("paper.pdf")));
  EXPECT_TRUE(Rows("select xh from wy_djb_bb").isEmpty());
  EXPECT_EQ(Control<QLineEdit>(entry, "Edit13")->text(),
            "1");  // the saved receipt stays on the page
}

/*
 * Drives the PDF export command of TReceiptPdf over the entry page of OutputFixture. Checks on
 * payer and date run first. Then empty amounts become 0, Exportone is emptied and Exportpdf is
 * made, and only after that is the receipt number checked. A good receipt leaves a JPEG in
 * Exportone and writes Exportpdf/<payer>_<receipt number>.PDF, then asks the installed shell to
 * open that folder. Other cases show that emptying Exportone never reaches through links or into
 * hidden folders, and that an opener which fails late still brings its notice.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "output/output_support.h"
#include "output/receiptpdf.h"
#include "output/receiptprint.h"
#include "output/report/jpegexport.h"
#include "output/report/report.h"
#include "pdf/imagelist.h"
#include "platform/handler.h"
#include "platform/shell.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;

namespace {

// Page count by an independent reader; -1 when qpdf is missing or refuses the file.
int QpdfPages(const QString& file) {
  // A file qpdf --check rejects, or a check still running after 60 s, gives -1 before any page
  // count is read.
  QProcess check;
  check.start("qpdf", {"--check", file});
  if (!check.waitForFinished(60000) || check.exitCode() != 0) return -1;
  QProcess pages;
  pages.start("qpdf", {"--show-npages", file});
  pages.waitForFinished(60000);
  return pages.readAllStandardOutput().trimmed().toInt();
}

// Writes one byte so the file exists; a failed ASSERT returns only from this helper.
void Touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
  f.write("x");
}

}  // namespace

class ReceiptPdf : public test::OutputFixture {
 protected:
  void SetUp() override {
    OutputFixture::SetUp();
    // pdf keeps the fixture's page, print, report, jpeg, images and lbfiles, so all of them must
    // outlive it.
    pdf = std::make_unique<TReceiptPdf>(page.get(), print.get(), report.get(), &jpeg, &images,
                                        &lbfiles);
  }
  void TearDown() override {
    // Reset before the base TearDown, which frees the print and report that pdf uses.
    pdf.reset();
    OutputFixture::TearDown();
  }
  // Every receipt here uses 12.5, so after export Edit8 reads "12.50".
  void TypeReceipt(const QString& payer) { TypeMinimalReceipt(payer, "12.5"); }
  TJPEGExportFilter jpeg;
  TMultiImageList images;
  QListWidget lbfiles;
  std::unique_ptr<TReceiptPdf> pdf;
};

TEST_F(ReceiptPdf, WritesTheFirstPageAndOpensTheFolder) {
  TypeReceipt("东方公司");
  ASSERT_TRUE(RunHandler([&] { pdf->BitBtn39Click(); }));
  // The name joins the payer and the receipt number (1 here) with an underscore and ends in an
  // uppercase .PDF.
  QString file = PathOf("Exportpdf/东方公司_1.PDF");
  ASSERT_TRUE(QFile::exists(file));
  // The independent page count runs only where qpdf is installed.
  if (QFile::exists("/usr/bin/qpdf")) {
    EXPECT_EQ(QpdfPages(file), 1);
  }
  EXPECT_TRUE(QFile::exists(PathOf("Exportone/10001.jpg")));
  EXPECT_EQ(shell.folders, QStringList{Folder() + "Exportpdf"});
  // Export writes the amount back with two decimals and sets the empty fifth-row amount Edit42 to
  // "0".
  EXPECT_EQ(Control<QLineEdit>(page, "Edit8")->text(), "12.50");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit42")->text(), "0");

  // A second receipt gives a second file; the same one again replaces its file.
  page->BitBtn1Click();
  TypeReceipt("西方公司");
  Control<QLineEdit>(page, "Edit13")->setText("2");  // read-only: as a stored receipt loads it
  ASSERT_TRUE(RunHandler([&] { pdf->BitBtn39Click(); }));
  EXPECT_TRUE(QFile::exists(PathOf("Exportpdf/西方公司_2.PDF")));
  EXPECT_TRUE(QFile::exists(file));
  // Exportone was emptied before the second export, so the first receipt's image is gone.
  EXPECT_FALSE(QFile::exists(PathOf("Exportone/10001.jpg")));  // emptied first
  ASSERT_TRUE(RunHandler([&] { pdf->BitBtn39Click(); }));
  // Exporting the same payer and number again overwrites 西方公司_2.PDF, so Exportpdf still holds two
  // files.
  EXPECT_EQ(QDir(PathOf("Exportpdf")).entryList(QDir::Files).size(), 2);
}

TEST_F(ReceiptPdf, WithoutAFileManagerTellsWhereThePdfIs) {
  // With opens false the recording shell still records the folder but reports failure, and this
  // must bring one message that ends in the PDF's path.
  shell.opens = false;
  TypeReceipt("东方公司");
  ASSERT_TRUE(RunHandler([&] { pdf->BitBtn39Click(); }));
  const QString file = PathOf("Exportpdf/东方公司_1.PDF");
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(shell.folders, QStringList{Folder() + "Exportpdf"});
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_TRUE(prompts.LastText().endsWith("\n" + file)) << prompts.LastText().toStdString();
}

// On a desktop without a file manager the opener may take seconds to give
// up: the command does not wait for it, and the notice comes when it does.
TEST_F(ReceiptPdf, AnOpenerFailingAfterThreeSecondsStillBringsTheNotice) {
  QTemporaryDir bin;
  ASSERT_TRUE(bin.isValid());
  // A script named xdg-open, put first on PATH, sleeps 3 s and exits 3, so the opener fails only
  // well after the handler has returned.
  QFile script(bin.filePath("xdg-open"));
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(
      "#!/bin/sh\nsleep 3\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
  script.close();
  script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  DesktopShell desktop;
  // The destructor reinstalls the recording shell and restores PATH, even when an ASSERT leaves
  // the test early.
  struct Restore {
    Shell* recording;
    QByteArray path = qgetenv("PATH");
    ~Restore() {
      InstallShell(recording);
      qputenv("PATH", path);
    }
  } restore{&shell};
  // /bin and /usr/bin stay on PATH so sh and sleep still resolve.
  qputenv("PATH", QFile::encodeName(bin.path()) + ":/bin:/usr/bin");
  InstallShell(&desktop);

  TypeReceipt("东方公司");
  ASSERT_TRUE(RunHandler([&] { pdf->BitBtn39Click(); }));
  const QString file = PathOf("Exportpdf/东方公司_1.PDF");
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_TRUE(prompts.boxes.empty());  // the opener is still looking
  // Events are pumped for up to 60 s until the late failure posts its notice.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.boxes.empty(); }, 60000));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.LastText(), "无法打开文件夹，文件已保存在：\n" + file);
}

TEST_F(ReceiptPdf, ChecksComeFirstAndEmptyAmountsBecomeZero) {
  // With the payer empty the first check fails before anything touches the disk, so Exportone is
  // never made.
  Control<QLineEdit>(page, "Edit3")->clear();
  Control<QLineEdit>(page, "Edit8")->clear();
  EXPECT_FALSE(RunHandler([&] { pdf->BitBtn39Click(); }));
  EXPECT_EQ(prompts.Texts(), QStringList{"交款单位不能为空！"});
  EXPECT_EQ(page->focusWidget(), Control<QComboBox>(page, "ComboBox1"));
  EXPECT_FALSE(QDir(PathOf("Exportone")).exists());

  TypeReceipt("甲");
  Control<QLineEdit>(page, "Edit1")->clear();
  // With the date empty the check fails before empty amounts are zeroed, so Edit42 stays empty.
  Control<QLineEdit>(page, "Edit42")->clear();
  EXPECT_FALSE(RunHandler([&] { pdf->BitBtn39Click(); }));
  EXPECT_EQ(prompts.LastText(), "交款日期不能为空！");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit42")->text(), "");

  test::Retype(Control<QLineEdit>(page, "Edit1"), "2008-03-07");
  // With the number empty the check fails after zeroing and folder preparation, but no folder is
  // opened.
  Control<QLineEdit>(page, "Edit13")->clear();
  EXPECT_FALSE(RunHandler([&] { pdf->BitBtn39Click(); }));
  EXPECT_EQ(prompts.LastText(), "请点击新增按钮！");
  EXPECT_EQ(Control<QLineEdit>(page, "Edit42")->text(), "0");
  EXPECT_TRUE(QDir(PathOf("Exportpdf")).exists());  // the folders were prepared
  EXPECT_TRUE(shell.folders.isEmpty());
}

TEST_F(ReceiptPdf, AnAmountTheFormCannotShowWritesNothing) {
  TypeMinimalReceipt("东方公司", "1000000");
  // Row 99 shows whether the print table was touched: the range check refuses before any folder or
  // table change.
  Exec("insert into wy_djb_bb(xh) values(99)");
  EXPECT_FALSE(RunHandler([&] { pdf->BitBtn39Click(); }));
  EXPECT_EQ(
      prompts.Texts(),
      QStringList{
          "单据NO.1的金额1000000.00超出收据能打印的范围（-99999.99至999999.99），不能打印！"});
  EXPECT_FALSE(QDir(PathOf("Exportone")).exists());
  EXPECT_FALSE(QDir(PathOf("Exportpdf")).exists());
  EXPECT_TRUE(shell.folders.isEmpty());
  EXPECT_EQ(Rows("select xh from wy_djb_bb").size(), 1);
}

// Files are deleted at every depth while the folders remain; a hidden folder's files are neither
// deleted nor listed.
TEST_F(ReceiptPdf, PreparationEmptiesExportoneButKeepsFoldersAndHiddenOnes) {
  QDir(Folder()).mkpath("Exportone/sub/deeper");
  QDir(Folder()).mkpath("Exportone/.hidden");
  Touch(PathOf("Exportone/OLD.JPG"));
  Touch(PathOf("Exportone/sub/a.jpg"));
  Touch(PathOf("Exportone/sub/deeper/b.jpg"));
  Touch(PathOf("Exportone/.hidden/c.jpg"));
  pdf->PrepareExportFolders();
  EXPECT_FALSE(QFile::exists(PathOf("Exportone/OLD.JPG")));
  EXPECT_FALSE(QFile::exists(PathOf("Exportone/sub/a.jpg")));
  EXPECT_FALSE(QFile::exists(PathOf("Exportone/sub/deeper/b.jpg")));
  EXPECT_TRUE(QDir(PathOf("Exportone/sub/deeper")).exists());
  EXPECT_TRUE(QFile::exists(PathOf("Exportone/.hidden/c.jpg")));
  EXPECT_TRUE(QDir(PathOf("Exportpdf")).exists());
  // The listing: a folder's own entries first, then its sub-folders' entries.
  QStringList listed;
  for (int i = 0; i < lbfiles.count(); ++i) listed << lbfiles.item(i)->text();
  // This compares only order, not the whole listing.
  EXPECT_LT(listed.indexOf(Folder() + "Exportone/OLD.JPG"),
            listed.indexOf(Folder() + "Exportone/sub/a.jpg"));
  EXPECT_FALSE(listed.contains(Folder() + "Exportone/.hidden/c.jpg"));
}

TEST_F(ReceiptPdf, PreparationDeletesNothingBehindALinkedFolder) {
  // A link in Exportone to a folder elsewhere: the files there are not
  // Exportone's, so they stay, and so does the link.
  QDir(Folder()).mkpath("Exportone");
  QDir(Folder()).mkpath("elsewhere/inner");
  Touch(PathOf("elsewhere/keep.jpg"));
  Touch(PathOf("elsewhere/inner/keep.jpg"));
  // A symbolic link inside Exportone: emptying must not follow it.
  ASSERT_TRUE(QFile::link(PathOf("elsewhere"), PathOf("Exportone/linked")));
  Touch(PathOf("Exportone/own.jpg"));
  pdf->PrepareExportFolders();
  EXPECT_FALSE(QFile::exists(PathOf("Exportone/own.jpg")));
  EXPECT_TRUE(QFile::exists(PathOf("elsewhere/keep.jpg")));
  EXPECT_TRUE(QFile::exists(PathOf("elsewhere/inner/keep.jpg")));
  EXPECT_TRUE(QFileInfo(PathOf("Exportone/linked")).isSymLink());
}

TEST_F(ReceiptPdf, ExportoneItselfALinkKeepsTheFilesBehindIt) {
  // Exportone is a link to a folder elsewhere: emptying it must not delete
  // the files there; the receipt's PDF is still written.
  QDir(Folder()).mkpath("elsewhere/inner");
  Touch(PathOf("elsewhere/keep.jpg"));
  Touch(PathOf("elsewhere/inner/keep.jpg"));
  // Exportone itself is the link; the export still writes its PDF into Exportpdf.
  ASSERT_TRUE(QFile::link(PathOf("elsewhere"), PathOf("Exportone")));
  TypeReceipt("东方公司");
  ASSERT_TRUE(RunHandler([&] { pdf->BitBtn39Click(); }));
  EXPECT_TRUE(QFile::exists(PathOf("elsewhere/keep.jpg")));
  EXPECT_TRUE(QFile::exists(PathOf("elsewhere/inner/keep.jpg")));
  EXPECT_TRUE(QFileInfo(PathOf("Exportone")).isSymLink());
  EXPECT_TRUE(QFile::exists(PathOf("Exportpdf/东方公司_1.PDF")));
}

// The slash becomes an underscore, so no subfolder is made and the file stays in Exportpdf.
TEST_F(ReceiptPdf, APayerWithASlashStaysInExportpdf) {
  TypeReceipt("甲/乙");
  ASSERT_TRUE(RunHandler([&] { pdf->BitBtn39Click(); }));
  EXPECT_TRUE(QFile::exists(PathOf("Exportpdf/甲_乙_1.PDF")));
}

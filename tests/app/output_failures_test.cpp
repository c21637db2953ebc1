// Runs that print or write stop at a missing or broken template with one
// message: nothing printed, no PDF written or replaced, no folder opened.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "frame/datamod.h"
#include "output/receiptprint.h"
#include "output/report/report.h"
#include "platform/printing.h"
#include "platform/textformat.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "records/querypage.h"
#include "support/controls.h"
#include "support/files.h"
#include "support/mainwindow.h"

using namespace tessaly;
using test::Control;

namespace {

// Missing deletes the template; Broken writes an unterminated text so the file exists but cannot
// be read; RemovedAfterBroken lets one run read the broken file first and then deletes it, so a
// run is also checked after an earlier failed read.
enum class TemplateState { Missing, Broken, RemovedAfterBroken };

}  // namespace

class OutputFailures : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    // Both rows carry today's date at midnight; turning to the query page must list exactly these
    // two, as the assert below requires, before any run starts.
    const QString today = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    for (int xh : {11, 12})
      Exec(
          "insert into wy_djb(xh, jkdw, drq, bh1, je1, hjje, jffs) values(?, '甲单位', ?, '水费', "
          "5, 5, '现金')",
          {xh, today});
    InstallPrinting(&printing);
    StartMainWindow();
    ClickTab(1);  // lists the receipts
    ASSERT_EQ(DemoDM->qwycx->RecordCount(), 2);
    // Each preview that opens is counted and closed from the event loop once it is up, so the test
    // goes on; a failed run must leave the count at 0.
    QObject::connect(window->rmkdst, &TReport::PreviewOpened, [this](QWidget* w) {
      ++previews;
      QTimer::singleShot(0, w, [w] { w->close(); });
    });
    // Older PDF files that a failed run must leave as they are.
    ASSERT_TRUE(QDir().mkpath(PathOf("Exportpdf")));
    // These files are filled with a known text so that any overwrite by a failed run shows as
    // changed bytes in the loop's check.
    for (const QString& name : OlderPdfs()) {
      QFile f(PathOf(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("older file");
    }
  }
  void TearDown() override {
    // The printing object is uninstalled before the base teardown, while the member it points to
    // still exists.
    InstallPrinting(nullptr);
    MainWindowFixture::TearDown();
  }
  static QStringList OlderPdfs() {
    return {"Exportpdf/乙单位_1.PDF",
            "Exportpdf/批量生成PDF_" + DateToStr(QDate::currentDate()) + ".PDF"};
  }

  void SetTemplate(TemplateState state) {
    const QString path = TReceiptPrint::TemplatePath();
    QFile::remove(path);
    if (state == TemplateState::Missing) return;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ \"page\": ");
    f.close();
    if (state == TemplateState::RemovedAfterBroken) {
      // A run sees the broken template first, then it is removed.
      ClickTab(0);
      Control<QCheckBox>(window->TabSheet1, "ccbb1")->setChecked(false);
      TypeReceiptOnEntryPage();
      QTest::mouseClick(Control<QPushButton>(window->TabSheet1, "BitBtn39"), Qt::LeftButton);
      ClickTab(1);
      prompts.Clear();
      QFile::remove(path);
    }
  }

  void TypeReceiptOnEntryPage() {
    auto* entry = window->TabSheet1;
    Control<QComboBox>(entry, "ComboBox1")->setFocus();
    Control<QComboBox>(entry, "ComboBox1")->lineEdit()->selectAll();
    test::Type(Control<QComboBox>(entry, "ComboBox1"), "乙单位");
    test::Retype(Control<QLineEdit>(entry, "Edit25"), "水费");
    test::Retype(Control<QLineEdit>(entry, "Edit3"), "12.34");
  }

  PdfFilePrinting printing{PathOf("paper.pdf")};
  int previews = 0;
};

// Twelve combinations, four runs under each of three states; each one must show exactly one box,
// and must leave no print request, no paper.pdf, no preview, no opened folder and only the two
// older files in Exportpdf.
TEST_F(OutputFailures, RunsThatPrintOrWriteStopWithOneMessage) {
  const std::pair<const char*, std::function<void()>> runs[] = {
      {"print on save",
       [this] {
         ClickTab(0);
         auto* entry = window->TabSheet1;
         Control<QCheckBox>(entry, "ccbb1")->setChecked(true);
         TypeReceiptOnEntryPage();
         QTest::mouseClick(Control<QPushButton>(entry, "BitBtn3"), Qt::LeftButton);
       }},
      {"PDF of one receipt",
       [this] {
         ClickTab(0);
         Control<QCheckBox>(window->TabSheet1, "ccbb1")->setChecked(false);
         TypeReceiptOnEntryPage();
         QTest::mouseClick(Control<QPushButton>(window->TabSheet1, "BitBtn39"), Qt::LeftButton);
       }},
      {"batch print", [this] { window->TabSheet2->MenuItem1->trigger(); }},
      {"batch PDF", [this] { window->TabSheet2->MenuItem3->trigger(); }},
  };
  const std::pair<TemplateState, const char*> states[] = {
      {TemplateState::Missing, "报表模板没有找到！"},
      {TemplateState::Broken, nullptr},  // the template's own error
      {TemplateState::RemovedAfterBroken, "报表模板没有找到！"},
  };
  for (const auto& [state, message] : states) {
    for (const auto& [name, run] : runs) {
      SCOPED_TRACE(std::string(name) + " / state " + std::to_string(int(state)));
      SetTemplate(state);
      // Boxes, folders, previews and print requests persist across combinations, so each is reset
      // before the run.
      prompts.Clear();
      shell.folders.clear();
      previews = 0;
      printing.requests.clear();
      run();
      ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.Texts().join(" | ").toStdString();
      if (message)
        EXPECT_EQ(prompts.LastText(), QString::fromUtf8(message));
      else
        EXPECT_TRUE(prompts.LastText().contains("st.rmf")) << prompts.LastText().toStdString();
      EXPECT_TRUE(printing.requests.empty());
      EXPECT_FALSE(QFile::exists(PathOf("paper.pdf")));
      EXPECT_EQ(previews, 0);
      EXPECT_TRUE(shell.folders.isEmpty());
      for (const QString& older : OlderPdfs())
        EXPECT_EQ(test::FileBytes(PathOf(older)), "older file");
      // The count of 2 also catches a new file written beside the older ones.
      EXPECT_EQ(QDir(PathOf("Exportpdf")).entryList(QDir::Files).size(), 2);
    }
  }
}

// The preview of a missing template shows the empty report without a
// message, also when the template held before was broken.
TEST_F(OutputFailures, PreviewOfAMissingTemplateAfterABrokenOne) {
  // The first preview reports the broken template; after the file is removed, the second must open
  // exactly once with no box, showing that nothing from the failed read stays behind.
  SetTemplate(TemplateState::Broken);
  ClickTab(0);
  TypeReceiptOnEntryPage();
  QTest::mouseClick(Control<QPushButton>(window->TabSheet1, "BitBtn2"), Qt::LeftButton);
  EXPECT_FALSE(prompts.boxes.empty());  // the broken template is reported
  QFile::remove(TReceiptPrint::TemplatePath());
  prompts.Clear();
  previews = 0;
  QTest::mouseClick(Control<QPushButton>(window->TabSheet1, "BitBtn2"), Qt::LeftButton);
  EXPECT_EQ(previews, 1);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.Texts().join(" | ").toStdString();
}

// The preview window: it opens empty, composes once shown, and pages; its
// file, find and page-setup buttons, driven as the operator uses them:
// clicks, typed text, scripted file dialogs, real files.
#include "output/report/preview.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QtEndian>
#include <functional>

#include <unistd.h>

#include "frame/datamod.h"
#include "frame/global.h"
#include "output/report/report_support.h"
#include "records/entry_support.h"
#include "records/entrypage.h"
#include "records/querypage.h"
#include "support/controls.h"
#include "support/fulldisk.h"
#include "support/mainwindow.h"
#include "support/otherprogram.h"

namespace tessaly {
namespace {

using namespace test;

// The report composes two pages before the preview opens, yet the preview's open handler sees
// none, so opening discards them. Composed then reports 2 while the window is visible. The
// navigator reads 1 / 2, then 2 / 2 after btnNext, then 1 / 2 after PageUp sent to the preview
// itself.
TEST_F(ReportTest, PreviewDiscardsPagesAndComposesOnceOpen) {
  ModalWatchdog watchdog;
  WriteFile(Path("t.rmf"), SmallTemplate("[jkdw]"));
  TReport report;
  ASSERT_TRUE(report.LoadTemplate(Path("t")));
  ReportRows rows(2);
  rows[0]["jkdw"] = QStringLiteral("第一");
  rows[1]["jkdw"] = QStringLiteral("第二");
  // The provider captures rows by reference, so each compose reads the vector as it is at that
  // moment.
  report.SetDataProvider([&] { return rows; });
  ASSERT_TRUE(report.ComposePages());

  int pagesAtOpen = -1, composed = -1;
  bool visibleWhenComposed = false;
  QStringList navigator;
  // OpenPreview returns only after the window is closed, which is why the expectations after it
  // can read what these handlers stored.
  QObject::connect(&report, &TReport::PreviewOpened, [&](QWidget* w) {
    pagesAtOpen = report.PageCount();
    auto* preview = qobject_cast<TReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    QObject::connect(preview, &TReportPreview::Composed, [&, preview](int n) {
      composed = n;
      visibleWhenComposed = preview->isVisible();
      navigator << preview->PageText();
      QTest::mouseClick(preview->findChild<QPushButton*>("btnNext"), Qt::LeftButton);
      navigator << preview->PageText();
      QTest::keyClick(preview, Qt::Key_PageUp);
      navigator << preview->PageText();
      // The close is posted with a zero timer so it runs after the Composed handler has returned,
      // not inside the emission that is still in progress.
      QTimer::singleShot(0, preview, [preview] {
        QTest::mouseClick(preview->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
      });
    });
  });
  report.OpenPreview();
  // Zero, not the 2 pages composed beforehand: the pages were dropped at open and composed again
  // once the window was shown.
  EXPECT_EQ(pagesAtOpen, 0);
  EXPECT_EQ(composed, 2);
  EXPECT_TRUE(visibleWhenComposed);
  EXPECT_EQ(navigator, QStringList({"1 / 2", "2 / 2", "1 / 2"}));
  EXPECT_EQ(report.PageCount(), 2);
  // prompts records every dialog box the program showed; an empty list means the preview asked and
  // told nothing.
  EXPECT_TRUE(prompts.boxes.empty());
}

// ------------------------------------- load, save, find and page setup

QPushButton* ButtonOf(QWidget* window, const char* name) {
  // A missing button records a failure here but still returns null, so every caller must check
  // before using it.
  auto* b = window->findChild<QPushButton*>(QLatin1String(name));
  EXPECT_NE(b, nullptr) << name;
  return b;
}

// A click on a button of the preview, as the operator gives it.
void Click(QWidget* window, const char* name) {
  // A null button has already been reported by ButtonOf, so the click is skipped.
  QPushButton* b = ButtonOf(window, name);
  if (!b) return;
  // A hidden or disabled button is reported because the operator could not click it; the click is
  // sent anyway.
  EXPECT_TRUE(b->isVisible() && b->isEnabled()) << name;
  QTest::mouseClick(b, Qt::LeftButton);
}

// An empty string when the preview has no QLabel named "status".
QString StatusOf(QWidget* preview) {
  auto* status = preview->findChild<QLabel*>(QStringLiteral("status"));
  return status ? status->text() : QString();
}

// Opens the preview through open(), waits until it has composed its pages,
// runs drive on it inside its own event loop and closes it with its button.
// Fails the test when the preview did not come up or stayed open.
void WithPreview(TReport* report, const std::function<void()>& open,
                 const std::function<void(TReportPreview*)>& drive) {
  // Set only once drive has started, so a preview that never composed leaves it false and fails
  // the check at the end.
  bool driven = false;
  // A local timer stops when the function returns, so it cannot fire into a later test. Within 30
  // s it closes the active modal widget, which lets open() return instead of hanging.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    ADD_FAILURE() << "the preview stayed open";
    if (QWidget* w = QApplication::activeModalWidget()) w->close();
  });
  watchdog.start(30000);
  // The handle is kept so the connection can be dropped after open(). Otherwise a later preview of
  // the same report would run this drive a second time.
  auto opened = QObject::connect(report, &TReport::PreviewOpened, [&](QWidget* w) {
    auto* preview = qobject_cast<TReportPreview*>(w);
    ASSERT_NE(preview, nullptr);
    // Qt::SingleShotConnection breaks the connection after its first emission, so a later Composed
    // of the same window does not start drive again.
    QObject::connect(
        preview, &TReportPreview::Composed, preview,
        [&, preview] {
          // Deferred to the event loop so drive, which may open nested dialogs, runs after the
          // Composed emission has finished.
          QTimer::singleShot(0, preview, [&, preview] {
            driven = true;
            drive(preview);
            // Closing with the button is what makes open() return.
            Click(preview, "btnClose");
          });
        },
        Qt::SingleShotConnection);
  });
  open();
  QObject::disconnect(opened);
  // driven false means Composed never fired before open() returned.
  EXPECT_TRUE(driven) << "no preview came up";
}

// Every page is rendered at 150 dpi into RGB32 so that pages can be compared pixel for pixel with
// QImage's operator==.
std::vector<QImage> Rendered(const std::vector<TReportPage>& pages) {
  std::vector<QImage> images;
  for (const TReportPage& page : pages)
    images.push_back(RenderPage(page, 150, QImage::Format_RGB32));
  return images;
}

// ------------------------------------------- the program with its database

// Four saved receipts on the query page; the batch print shows them in one
// preview, page 3 for the payer 南山水务.
class PreviewOfBatch : public test::MainWindowFixture {
 protected:
  // The four receipts are dated today at midnight. Receipts 21 and 24 carry remarks containing
  // 第二季度, so that text is on pages 1 and 4 and 南山水务 is on page 3.
  void SetUp() override {
    MainWindowFixture::SetUp();
    const QString today = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    struct {
      int xh;
      const char* payer;
      const char* remark;
      double amount;
    } receipts[] = {{21, "青禾物业", "第二季度", 1200},
                    {22, "北方电力", "", 86.4},
                    {23, "南山水务", "", 35.5},
                    {24, "东城燃气", "第二季度尾款", 410}};
    // The bound values fill, in order, xh, jkdw, drq, bz, je1 and hjje; je1 and hjje both take the
    // receipt's amount.
    for (const auto& r : receipts)
      Exec(
          "insert into wy_djb(xh, jkdw, drq, bz, bh1, je1, hjje, kj, jffs, sl1, dj1, je2, je3, "
          "je4, je5, sl2, sl3, sl4, sl5, dj2, dj3, dj4, dj5) values(?, ?, ?, ?, '水费', ?, ?, "
          "'会计甲', '现金', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)",
          {r.xh, QString(r.payer), today, QString(r.remark), r.amount, r.amount});
    StartMainWindow();
    ClickTab(1);  // lists the receipts
    // This guards every test of the fixture against a list that did not pick up all four inserted
    // receipts.
    ASSERT_EQ(DemoDM->qwycx->RecordCount(), 4);
  }

  // The batch print's menu item opens the preview through window->rmkdst, so WithPreview listens
  // on that report.
  void BatchPreview(const std::function<void(TReportPreview*)>& drive) {
    WithPreview(
        window->rmkdst, [&] { window->TabSheet2->MenuItem1->trigger(); }, drive);
  }
};

// Four composed pages are saved to a file. Then the database is emptied and the entry page's
// preview, holding one receipt of its own, loads that file and prints it. Loaded pages must match
// the saved ones in size, pixels and texts.
TEST_F(PreviewOfBatch, SavedPagesLoadBackAsComposedWithoutTheReceipts) {
  const QString file = PathOf("第二季度.rpp");
  std::vector<TReportPage> composed;
  // The queued answer is what the scripted save dialog returns as the chosen name.
  prompts.answers.push_back(file);
  BatchPreview([&](TReportPreview* preview) {
    composed = preview->Report()->Pages();
    Click(preview, "btnSave");
  });
  ASSERT_EQ(composed.size(), 4u);
  ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.LastText().toStdString();
  EXPECT_EQ(prompts.boxes[0].kind, "save");
  ASSERT_TRUE(QFile::exists(file));
  // The *.rpp* pattern would also catch a leftover such as a temporary or backup file beside the
  // saved one; only the file itself may remain.
  EXPECT_EQ(QDir(Folder()).entryList({"*.rpp*"}, QDir::Files), QStringList{"第二季度.rpp"});

  // The receipts are gone and the print table holds another receipt.
  Exec("delete from wy_djb");
  // The entry page is used to reach a preview whose own composition differs from the file's pages.
  ClickTab(0);
  TEntryPage* entry = window->TabSheet1;
  test::Control<QComboBox>(entry, "ComboBox1")->setFocus();
  // Typing a payer gives the entry page's preview a single receipt, so it opens at 1 / 1.
  test::Type(test::Control<QComboBox>(entry, "ComboBox1"), QStringLiteral("另一单位"));

  QString pdf = PathOf("loaded.pdf");
  // Prints go to this PDF file for the lifetime of install, so the printed page count can be read
  // back with qpdf.
  PdfFilePrinting printing(pdf);
  PrintingInstall install(&printing);
  std::vector<TReportPage> loaded;
  QStringList navigator;
  QString title;
  prompts.Clear();
  prompts.answers.push_back(file);
  WithPreview(
      window->rmkdst,
      [&] { QTest::mouseClick(test::Control<QPushButton>(entry, "BitBtn2"), Qt::LeftButton); },
      [&](TReportPreview* preview) {
        navigator << preview->PageText();
        Click(preview, "btnLoad");
        navigator << preview->PageText();
        Click(preview, "btnLast");
        navigator << preview->PageText();
        title = preview->windowTitle();
        loaded = preview->Report()->Pages();
        Click(preview, "btnPrint");
      });
  // 1 / 1 is the entry page's own receipt; after the load the file's four pages replace it, and
  // btnLast moves to 4 / 4.
  EXPECT_EQ(navigator, QStringList({"1 / 1", "1 / 4", "4 / 4"}));
  EXPECT_TRUE(title.contains("第二季度.rpp")) << title.toStdString();
  ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.LastText().toStdString();
  EXPECT_EQ(prompts.boxes[0].kind, "open");

  // Page by page the same drawing and the same texts.
  ASSERT_EQ(loaded.size(), composed.size());
  // Rendering at a fixed dpi makes the pixel comparison independent of the screen.
  std::vector<QImage> before = Rendered(composed), after = Rendered(loaded);
  for (size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i].sizeMm, composed[i].sizeMm) << "page " << i + 1;
    EXPECT_TRUE(after[i] == before[i]) << "page " << i + 1;
    EXPECT_EQ(loaded[i].texts, composed[i].texts) << "page " << i + 1;
  }
  // The page of 南山水务 is not the page of the receipt composed meanwhile.
  EXPECT_FALSE(after[2] == Rendered({composed[0]})[0]);

  // Print prints the loaded pages, not the print table's one receipt.
  ASSERT_EQ(printing.requests.size(), 1u);
  // The request already says four pages. qpdf then counts the pages actually written into the
  // file, which guards against a request that claims four pages while fewer were printed.
  EXPECT_EQ(printing.requests[0].pageCount, 4);
  QProcess pages;
  pages.start("qpdf", {"--show-npages", pdf});
  ASSERT_TRUE(pages.waitForFinished(30000));
  EXPECT_EQ(pages.readAllStandardOutput().trimmed(), "4");
}

// The preview's 保存 and 导出 never write over a file the program lives on,
// whatever way the chosen name (or the file of an exported page) leads to it:
// a clear message, nothing written.  Other names still take the pages.
TEST_F(PreviewOfBatch, SaveAndExportNeverReplaceTheProgramsOwnFiles) {
  // The settings are written out first, so the ini file exists and has bytes to compare.
  GlobalSettings->SaveSettings();
  const QString store = PathOf(kDatabaseFile);
  const QStringList own = {store, GlobalSettings->IniPath, PathOf("report/st.rmf")};
  QMap<QString, QByteArray> before;
  const QString out = PathOf("out/");
  ASSERT_TRUE(QDir().mkpath(out));
  // Each link leads to a file of the program under a name in out/: a symbolic link to the store
  // here, a hard link sharing the store's inode next, then a link to the template folder.
  ASSERT_TRUE(QFile::link(store, out + "store-link.rpp"));
  ASSERT_EQ(
      ::link(QFile::encodeName(store).constData(), QFile::encodeName(out + "hard.rpp").constData()),
      0);
  ASSERT_TRUE(QFile::link(PathOf("report"), out + "tpl"));
  // Export of trap.jpg writes numbered pages such as trap0003.jpg, as the last round shows with
  // pagesNNNN.jpg, so page 3 would land on this link to the settings.
  ASSERT_TRUE(QFile::link(GlobalSettings->IniPath, out + "trap0003.jpg"));  // page 3 of trap.jpg
  ASSERT_TRUE(QFile::link(GlobalSettings->IniPath, out + "ini-link.jpg"));
  // The relative target is resolved from out/, one folder up, by the settings file's own name.
  const QByteArray iniUp = QFile::encodeName("../" + QFileInfo(GlobalSettings->IniPath).fileName());
  ASSERT_EQ(::symlink(iniUp.constData(), QFile::encodeName(out + "ini-up.rpp").constData()), 0);
  // Saves reach the program's files directly, through -wal and -journal names beside the store,
  // through links, through ".." and through the tpl link.
  const QStringList saves = {
      store,
      GlobalSettings->IniPath,
      PathOf("report/st.rmf"),
      store + "-wal",
      store + "-journal",
      out + "store-link.rpp",
      out + "hard.rpp",
      out + "../" + kDatabaseFile,
      out + "tpl/st.rmf",
      out + "ini-up.rpp",
      out + "tpl/../" + kDatabaseFile,  // tpl/.. is the program folder
  };
  const QStringList exports = {store, out + "trap.jpg", out + "ini-link.jpg"};
  // Answers are used in click order: all saves first, then all exports.
  for (const QString& name : saves + exports) prompts.answers.push_back(name);
  BatchPreview([&](TReportPreview* preview) {
    // As the batch left them (its print table, the names of its last receipt).
    for (const QString& f : own) before[f] = FileBytes(f);
    for (int i = 0; i < saves.size(); ++i) Click(preview, "btnSave");
    for (int i = 0; i < exports.size(); ++i) Click(preview, "btnExport");
  });
  // Each refused attempt shows a save dialog and then a message, so 11 saves and 3 exports give 28
  // boxes.
  ASSERT_EQ(prompts.boxes.size(), size_t(2 * (saves.size() + exports.size())))
      << prompts.Texts().join("\n").toStdString();
  for (qsizetype i = 0; i < saves.size() + exports.size(); ++i) {
    SCOPED_TRACE(i);
    // Export asks for its name with the same kind of dialog as save.
    EXPECT_EQ(prompts.boxes[size_t(2 * i)].kind, "save");
    const test::Box& box = prompts.boxes[size_t(2 * i + 1)];
    EXPECT_EQ(box.kind, "message");
    EXPECT_TRUE(box.text.contains(i < saves.size() ? "不能保存到这个文件" : "不能导出到这个文件"))
        << box.text.toStdString();
  }
  for (const QString& f : own) {
    // A non-empty snapshot makes the byte comparison below meaningful.
    EXPECT_FALSE(before[f].isEmpty()) << f.toStdString();
    EXPECT_TRUE(FileBytes(f) == before[f]) << f.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(store + "-wal"));
  EXPECT_FALSE(QFileInfo::exists(store + "-journal"));
  // Hidden and System also list dangling links and dot files. Only the five links made above may
  // remain, so no page and no temporary file was written there.
  QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
  left.sort();
  EXPECT_EQ(left, (QStringList{"hard.rpp", "ini-link.jpg", "ini-up.rpp", "store-link.rpp",
                               "trap0003.jpg"}));
  // The link itself must not have been replaced by a regular file.
  EXPECT_TRUE(QFileInfo(out + "store-link.rpp").isSymLink());
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 4);

  // Names of the operator's own take the pages.
  prompts.Clear();
  // The second round checks that the guard does not refuse ordinary names.
  prompts.answers = {out + "kept.rpp", out + "pages.jpg"};
  BatchPreview([&](TReportPreview* preview) {
    Click(preview, "btnSave");
    Click(preview, "btnExport");
  });
  EXPECT_EQ(prompts.boxes.size(), 2u) << prompts.Texts().join("\n").toStdString();
  EXPECT_TRUE(QFileInfo(out + "kept.rpp").size() > 0);
  // Export numbers the pages with four digits: arg(1, 4, 10, '0') gives "0001", so pages.jpg
  // becomes pages0001.jpg to pages0004.jpg.
  for (int page = 1; page <= 4; ++page)
    EXPECT_TRUE(QFileInfo::exists(out + QString("pages%1.jpg").arg(page, 4, 10, QChar('0'))));
}

// The print dialog's "print to file" from the preview's 打印 never writes
// over a file the program lives on (the store, the settings, the lock, the
// template, or a link to one): a message, no page printed, every byte kept.
TEST_F(PreviewOfBatch, PrintToAFileNeverReplacesTheProgramsOwnFiles) {
  // Each target gets its own preview and its own PdfFilePrinting, so every refusal is checked on
  // its own with a fresh snapshot of the protected files.
  GlobalSettings->SaveSettings();
  const QString store = PathOf(kDatabaseFile);
  // The lock file is given content so that a replacement would show in the byte comparison.
  QFile lock(PathOf("tessaly.lock"));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("4242\n");
  lock.close();
  ASSERT_TRUE(QFile::link(store, PathOf("store-link.pdf")));
  const QStringList own = {store, GlobalSettings->IniPath, PathOf("tessaly.lock"),
                           PathOf("report/st.rmf")};
  // The four protected files plus a symbolic link to the store give five targets.
  const QStringList targets = own + QStringList{PathOf("store-link.pdf")};
  for (const QString& target : targets) {
    SCOPED_TRACE(target.toStdString());
    QMap<QString, QByteArray> before;
    PdfFilePrinting printing(target);
    PrintingInstall install(&printing);
    prompts.Clear();
    BatchPreview([&](TReportPreview* preview) {
      for (const QString& f : own) before[f] = FileBytes(f);
      Click(preview, "btnPrint");
    });
    // The print dialog was shown once, yet the expected message below says nothing was printed to
    // the target.
    EXPECT_EQ(printing.requests.size(), 1u);
    ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.Texts().join("\n").toStdString();
    EXPECT_EQ(prompts.boxes[0].kind, "message");
    EXPECT_TRUE(prompts.boxes[0].text.contains("不能打印到这个文件"))
        << prompts.boxes[0].text.toStdString();
    for (const QString& f : own) EXPECT_TRUE(FileBytes(f) == before[f]) << f.toStdString();
  }
  EXPECT_TRUE(QFileInfo(PathOf("store-link.pdf")).isSymLink());
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 4);
  // integrity_check returning "ok" shows the store is still a sound database after the attempts.
  EXPECT_EQ(Scalar("pragma integrity_check").toString(), "ok");
}

// Another program runs on a store of its own: no path that writes a file the
// operator names puts anything there (the preview's 保存, 导出 and print to a
// file, 导出Excel, the designer's save).  Before, the preview's 保存 and
// 导出Excel replaced that program's store and its next start said "data
// error".
TEST_F(PreviewOfBatch, NothingIsWrittenOntoAStoreAnotherProgramHolds) {
  test::OtherProgram other(PathOf("other"));
  ASSERT_TRUE(other.HoldsItsStore());
  QTest::qWait(500);
  const QString target = other.Store();
  const QByteArray before = FileBytes(target);
  // The first bytes show the target really is a SQLite database before anything is tried on it.
  ASSERT_TRUE(before.startsWith("SQLite format 3"));
  // Checks the latest box only, compares the store byte for byte and clears prompts, so each later
  // check sees only its own boxes.
  auto expectRefused = [&](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(prompts.boxes.empty());
    EXPECT_EQ(prompts.boxes.back().kind, "message");
    EXPECT_TRUE(prompts.boxes.back().text.contains("另一个正在运行的程序的数据库"))
        << prompts.boxes.back().text.toStdString();
    EXPECT_TRUE(FileBytes(target) == before);
    prompts.Clear();
  };

  PdfFilePrinting printing(target);
  PrintingInstall install(&printing);
  // Two answers serve the save and export dialogs; print to file takes its target from the
  // installed printing instead.
  prompts.answers = {target, target};
  BatchPreview([&](TReportPreview* preview) {
    Click(preview, "btnSave");
    expectRefused("保存");
    Click(preview, "btnExport");
    expectRefused("导出");
    Click(preview, "btnPrint");
    expectRefused("打印");
  });
  // The print request reached the printing layer once, yet the refusal checked above left the
  // store untouched.
  EXPECT_EQ(printing.requests.size(), 1u);

  prompts.answers = {target};
  // The query page's export to Excel, given the same target through its file dialog.
  QTest::mouseClick(test::Control<QPushButton>(window->TabSheet2, "BitBtn8"), Qt::LeftButton);
  expectRefused("导出Excel");

  // A separate report with a small template opens the designer, whose save must refuse the same
  // target.
  TReport report;
  report.SetTemplate(*ParseTemplate(SmallTemplate("新模板"), nullptr));
  prompts.answers = {target};
  QObject::connect(&report, &TReport::DesignerOpened, [&](QWidget* w) {
    // Both clicks are posted so they run after the designer has opened; the close lets
    // OpenDesigner return.
    QTimer::singleShot(0, w, [w] {
      QTest::mouseClick(w->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
      QTest::mouseClick(w->findChild<QPushButton*>("btnClose"), Qt::LeftButton);
    });
  });
  report.OpenDesigner();
  // The save dialog and then the refusal, in that order.
  ASSERT_EQ(prompts.boxes.size(), 2u) << prompts.Texts().join("\n").toStdString();
  EXPECT_TRUE(prompts.boxes[1].text.contains("另一个正在运行的程序的数据库"))
      << prompts.boxes[1].text.toStdString();
  EXPECT_TRUE(FileBytes(target) == before);
  // The other program must still be running after every attempt.
  EXPECT_EQ(other.Process().state(), QProcess::Running);
}

// Each step types text or keeps it, then acts, then records the navigator, the status line and the
// count of red marking pixels. Starting from page 3, "第二季度" is found forward on page 4, then wraps
// to page 1, wraps back to page 4, and Shift+F3 then moves back to page 1 without wrapping.
TEST_F(PreviewOfBatch, FindTurnsToThePageOfTheHitAndMarksIt) {
  struct Step {
    const char* typed;  // nullptr: keep the text in the find box
    std::function<void(TReportPreview*)> act;
    const char* page;    // navigator afterwards
    const char* status;  // status line afterwards
  };
  auto next = [](TReportPreview* p) { Click(p, "btnFindNext"); };
  auto prev = [](TReportPreview* p) { Click(p, "btnFindPrev"); };
  auto enter = [](TReportPreview* p) {
    QTest::keyClick(p->findChild<QLineEdit*>("findText"), Qt::Key_Return);
  };
  auto f3 = [](TReportPreview* p) { QTest::keyClick(p, Qt::Key_F3); };
  auto shiftF3 = [](TReportPreview* p) { QTest::keyClick(p, Qt::Key_F3, Qt::ShiftModifier); };
  const Step steps[] = {
      {"南山水务", enter, "3 / 4", "“南山水务”在第 3 页"},
      // The only hit: found again after going round.
      {nullptr, next, "3 / 4", "“南山水务”在第 3 页（已从第一页起继续查找）"},
      // A new text: forwards from the page shown.
      {"第二季度", f3, "4 / 4", "“第二季度”在第 4 页"},
      {nullptr, next, "1 / 4", "“第二季度”在第 1 页（已从第一页起继续查找）"},
      {nullptr, prev, "4 / 4", "“第二季度”在第 4 页（已从最后一页起继续查找）"},
      {nullptr, shiftF3, "1 / 4", "“第二季度”在第 1 页"},
      {"没有这个单位", enter, "1 / 4", "找不到“没有这个单位”。"},
  };

  std::vector<std::pair<QString, QString>> seen;  // navigator, status
  std::vector<int> marks;                         // marked pixels after each step
  bool markOnTheHit = false, barShown = false, barHiddenByEscape = false;
  BatchPreview([&](TReportPreview* preview) {
    auto* view = preview->findChild<QWidget*>("pageView");
    auto* box = preview->findChild<QLineEdit*>("findText");
    ASSERT_TRUE(view && box);
    // The find bar starts hidden; btnFind must show it with the focus in the text box.
    EXPECT_FALSE(box->isVisible());
    Click(preview, "btnFind");
    barShown = box->isVisible() && box->hasFocus();
    for (const Step& step : steps) {
      if (step.typed) {
        // Selecting first makes the typed text replace the previous search instead of being
        // appended to it.
        box->selectAll();
        test::Type(box, QString::fromUtf8(step.typed));
      }
      step.act(preview);
      seen.emplace_back(preview->PageText(), StatusOf(preview));
      // The mark: red pixels of its outline on the page shown.
      QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
      // The union of all red pixels gives the outline's bounding rectangle.
      QRect red;
      int count = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
          QColor c = shot.pixelColor(x, y);
          // Strong red with little green and blue counts as the mark; other page colours fall
          // outside these limits.
          if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
            ++count;
            red |= QRect(x, y, 1, 1);
          }
        }
      marks.push_back(count);
      // Only after the first step, the hit on 南山水务 on page 3.
      if (seen.size() == 1) {
        // Around the payer's text on page 3, and in sight.
        const TReportPage& page = preview->Report()->Pages()[2];
        for (const TPageText& t : page.texts) {
          if (t.text != QStringLiteral("南山水务")) continue;
          // Page units to screen pixels: zoom × dpi / 25.4 gives pixels per millimetre, and
          // dividing by kUnitsPerMm gives pixels per unit. At zoom 1 and 96 dpi that is about 3.78
          // pixels per millimetre.
          double px = preview->EffectiveZoom() * view->logicalDpiX() / 25.4 / kUnitsPerMm;
          QPointF centre = t.rect.center() * px + QPointF(12, 12);
          markOnTheHit = red.contains(centre.toPoint());
          auto* scroll = preview->findChild<QScrollArea*>("pageScroll");
          // Mapped into the scroll area's viewport to check that the hit was scrolled into sight,
          // not just drawn somewhere on the page.
          QPoint inViewport = view->mapTo(scroll->viewport(), centre.toPoint());
          markOnTheHit = markOnTheHit && scroll->viewport()->rect().contains(inViewport);
        }
      }
    }
    // Escape in the box hides the bar but must leave the preview open.
    QTest::keyClick(box, Qt::Key_Escape);
    barHiddenByEscape = !box->isVisible() && preview->isVisible();
    // Ctrl+F brings the bar back with the text selected.
    QTest::keyClick(preview, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(box->isVisible() && box->hasFocus());
    EXPECT_EQ(box->selectedText(), "没有这个单位");
  });
  EXPECT_TRUE(barShown);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, steps[i].page) << "step " << i + 1;
    EXPECT_EQ(seen[i].second, QString::fromUtf8(steps[i].status)) << "step " << i + 1;
  }
  EXPECT_TRUE(markOnTheHit);
  // Every step that found its text must have drawn a mark.
  for (size_t i = 0; i + 1 < marks.size(); ++i) EXPECT_GT(marks[i], 0) << "step " << i + 1;
  EXPECT_EQ(marks.back(), 0);  // nothing found: nothing marked
  EXPECT_TRUE(barHiddenByEscape);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

// ------------------------------------------------ the engine on its own

class PreviewFiles : public ReportTest {
 protected:
  // Two rows share xh and total and differ in payer, so every page can be told apart by its 单位
  // text. The provider reads rows when it runs, so rows added later reach the next preview.
  void SetUp() override {
    ReportTest::SetUp();
    ASSERT_TRUE(report.LoadTemplate(kDefaultTemplate));
    report.SetDataProvider([this] { return rows; });
    for (const char* payer : {"甲单位", "乙单位"}) {
      ReportRow r;
      r["jkdw"] = QString::fromUtf8(payer);
      r["xh"] = 7;
      r["hjje"] = 12.5;
      rows.push_back(r);
    }
  }
  void Preview(const std::function<void(TReportPreview*)>& drive) {
    WithPreview(
        &report, [this] { report.OpenPreview(); }, drive);
  }

  TReport report;
  ReportRows rows;
};

TEST_F(PreviewFiles, LoadRefusesWhatIsNotAWholePreparedReportAndKeepsThePages) {
  const QString good = Path("good.rpp");
  prompts.answers.push_back(good);
  Preview([](TReportPreview* p) { Click(p, "btnSave"); });
  const QByteArray bytes = FileBytes(good);
  // More than 100 bytes makes the cut cases below shorter than a whole file.
  ASSERT_GT(bytes.size(), 100);

  QByteArray flipped = bytes;
  // XOR with 0x20 flips one bit of the middle byte.
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x20);
  QByteArray newer = bytes;
  // Writes 2 as a big-endian 32-bit value at byte 8; the case list expects this file to be refused
  // as saved by a newer version.
  qToBigEndian(quint32(2), newer.data() + 8);
  QByteArray textMode = bytes;
  // Turns every CR LF pair into LF.
  textMode.replace("\r\n", "\n");
  // The length is given because the literal holds NUL bytes, at which the array would otherwise
  // end.
  QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

  const QString damaged = QStringLiteral("报表文件“%1”已损坏，无法打开。");
  const QString foreign = QStringLiteral("“%1”不是本程序保存的报表文件。");
  struct Case {
    const char* name;
    std::optional<QByteArray> content;  // nullopt: no such file
    QString message;
  } cases[] = {
      {"text.rpp", QByteArray("收款收据\n"), foreign},
      {"picture.rpp", png, foreign},
      {"empty.rpp", QByteArray(), foreign},
      {"cut.rpp", bytes.left(bytes.size() - 9), damaged},
      {"header.rpp", bytes.left(52), damaged},
      {"flipped.rpp", flipped, damaged},
      {"longer.rpp", bytes + "x", damaged},
      {"textmode.rpp", textMode, damaged},
      {"newer.rpp", newer, QStringLiteral("报表文件“%1”由较新的版本保存，无法打开。")},
      {"missing.rpp", std::nullopt,
       QStringLiteral("无法打开报表文件“%1”：No such file or directory")},
  };
  // The missing case writes no file, but its name is still queued for the dialog.
  for (const Case& c : cases) {
    if (c.content) WriteFile(Path(c.name), *c.content);
    prompts.answers.push_back(Path(c.name));
  }
  std::vector<QStringList> shown;  // navigator and payer text after each load
  QString titleBefore, titleAfter;
  prompts.Clear();
  Preview([&](TReportPreview* preview) {
    titleBefore = preview->windowTitle();
    // Moving to page 2 lets each refused load show that the page shown is kept.
    Click(preview, "btnNext");
    for (size_t i = 0; i < std::size(cases); ++i) {
      Click(preview, "btnLoad");
      const auto& pages = preview->Report()->Pages();
      QStringList texts;
      for (const TReportPage& page : pages)
        for (const TPageText& t : page.texts)
          if (t.text.endsWith(QStringLiteral("单位"))) texts << t.text;
      shown.push_back(QStringList{preview->PageText()} + texts);
    }
    titleAfter = preview->windowTitle();
  });
  ASSERT_EQ(shown.size(), std::size(cases));
  // One open dialog and one error per case.
  ASSERT_EQ(prompts.boxes.size(), 2 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(prompts.boxes[2 * i].kind, "open");
    const test::Box& box = prompts.boxes[2 * i + 1];
    EXPECT_EQ(box.caption, "错误");
    EXPECT_EQ(box.icon, BoxIcon::Stop);
    EXPECT_EQ(box.text, cases[i].message.arg(Path(cases[i].name)));
    // After every refused load the two composed pages are still in place and page 2 is still
    // shown.
    EXPECT_EQ(shown[i], QStringList({"2 / 2", "甲单位", "乙单位"}));
  }
  EXPECT_EQ(titleAfter, titleBefore);

  // Cancelling the dialog loads nothing and says nothing.
  prompts.Clear();
  // No answer is queued, so the dialog is cancelled and no message follows it.
  Preview([](TReportPreview* p) { Click(p, "btnLoad"); });
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "open");
}

TEST_F(PreviewFiles, SaveOnAFullDiskKeepsTheOlderFileAndTellsWhy) {
  const QString file = Path("receipts.rpp");
  prompts.answers.push_back(file);
  Preview([](TReportPreview* p) { Click(p, "btnSave"); });
  const QByteArray older = FileBytes(file);
  // An older file larger than 4096 bytes makes the size limit below stop the new write partway.
  ASSERT_GT(older.size(), 4096);

  // A third row makes the new pages differ from the older file.
  rows.push_back(rows.front());
  prompts.Clear();
  prompts.answers.push_back(file);
  {
    // Within this scope, writes past 4096 bytes fail with "File too large", the text the message
    // is expected to quote.
    test::ScopedFileSizeLimit full(4096);
    ASSERT_TRUE(full.Ok());
    Preview([](TReportPreview* p) { Click(p, "btnSave"); });
  }
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[1].caption, "错误");
  EXPECT_EQ(prompts.boxes[1].icon, BoxIcon::Stop);
  EXPECT_EQ(prompts.boxes[1].text,
            QStringLiteral("无法保存报表文件“%1”：File too large").arg(file));
  // The older file survives intact, and no partial or temporary file is left beside it.
  EXPECT_EQ(FileBytes(file), older);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"receipts.rpp"});

  // The save dialog cancelled writes nothing.
  prompts.Clear();
  // No answer is queued, so the save dialog is cancelled.
  Preview([](TReportPreview* p) { Click(p, "btnSave"); });
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(FileBytes(file), older);
}

// The size of the first page of a PDF file in points, as qpdf reads it.
QSizeF FirstPageSize(const QString& pdf) {
  QProcess qpdf;
  // JSON output version 2, limited to the page list and the object table.
  qpdf.start("qpdf", {"--json=2", "--json-key=pages", "--json-key=qpdf", pdf});
  // An empty size when qpdf does not finish within 30 s.
  if (!qpdf.waitForFinished(30000)) return {};
  QJsonObject json = QJsonDocument::fromJson(qpdf.readAllStandardOutput()).object();
  // The first page's object reference is looked up in the object table under the key "obj:"
  // followed by that reference.
  QString ref = json["pages"].toArray().at(0).toObject()["object"].toString();
  QJsonObject objects = json["qpdf"].toArray().at(1).toObject();
  QJsonObject page = objects["obj:" + ref].toObject()["value"].toObject();
  QJsonArray box = page["/MediaBox"].toArray();
  if (box.size() != 4) return {};
  // MediaBox holds lower-left and upper-right corners, so width is x2 - x1 and height is y2 - y1.
  return QSizeF(box[2].toDouble() - box[0].toDouble(), box[3].toDouble() - box[1].toDouble());
}

// With no choice set, the page setup dialog counts as cancelled and the print keeps the template's
// paper. A chosen layout must reach every print of the same preview and the printer itself. A new
// preview with the template reloaded starts from A4 again.
TEST_F(PreviewFiles, PageSetupChoiceReachesThePrinterOfPrint) {
  const QString pdf = Path("out.pdf");
  PdfFilePrinting printing(pdf);
  PrintingInstall install(&printing);
  const QPageLayout a5Landscape(QPageSize(QPageSize::A5), QPageLayout::Landscape,
                                QMarginsF(0, 0, 0, 0));

  // Cancelled: the print keeps the template's A4 portrait.
  Preview([](TReportPreview* p) {
    Click(p, "btnPageSetup");
    Click(p, "btnPrint");
  });
  // The page setup dialog opens on the template's A4 portrait.
  ASSERT_EQ(printing.pageSetupRequests.size(), 1u);
  EXPECT_EQ(printing.pageSetupRequests[0].pageLayout.pageSize().id(), QPageSize::A4);
  EXPECT_EQ(printing.pageSetupRequests[0].pageLayout.orientation(), QPageLayout::Portrait);
  ASSERT_EQ(printing.requests.size(), 1u);
  EXPECT_EQ(printing.requests[0].pageLayout.pageSize().id(), QPageSize::A4);
  QSizeF a4 = FirstPageSize(pdf);
  // A4 at 72 points per inch is 210 × 297 mm = 595 × 842 pt.
  EXPECT_NEAR(a4.width(), 595, 1);
  EXPECT_NEAR(a4.height(), 842, 1);

  // Chosen: A5 landscape on the printer and on the paper printed.
  printing.pageSetupChoice = a5Landscape;
  Preview([](TReportPreview* p) {
    Click(p, "btnPageSetup");
    Click(p, "btnPrint");
    Click(p, "btnPrint");  // the choice holds for every print of this preview
  });
  // Requests accumulate in printing: index 0 is from the first preview, and indexes 1 and 2 are
  // the two prints here.
  ASSERT_EQ(printing.requests.size(), 3u);
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(printing.requests[i].pageLayout.pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printing.requests[i].pageLayout.orientation(), QPageLayout::Landscape);
  }
  ASSERT_NE(printing.Printer(), nullptr);
  EXPECT_EQ(printing.Printer()->pageLayout().pageSize().id(), QPageSize::A5);
  EXPECT_EQ(printing.Printer()->pageLayout().orientation(), QPageLayout::Landscape);
  QSizeF a5 = FirstPageSize(pdf);
  // A5 landscape is 210 × 148 mm, which is 595 × 420 pt.
  EXPECT_NEAR(a5.width(), 595, 1);
  EXPECT_NEAR(a5.height(), 420, 1);

  // The next preview loads the template again and starts from its paper.
  printing.pageSetupChoice.reset();
  // Reloading the template is what resets the paper for the next preview.
  ASSERT_TRUE(report.LoadTemplate(kDefaultTemplate));
  Preview([](TReportPreview* p) { Click(p, "btnPrint"); });
  EXPECT_EQ(printing.requests.back().pageLayout.pageSize().id(), QPageSize::A4);
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

}  // namespace
}  // namespace tessaly

// The batch PDF syncs the disk about once a receipt (the settings file that
// every receipt's names are written to) and once for the finished PDF: the
// page files are intermediate, and the print table's statements of the run go
// to the store together.  Every fsync and fdatasync of the process is counted
// here by wrapping the C library's calls.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>

#include "frame/datamod.h"
#include "platform/textformat.h"
#include "records/querypage.h"
#include "support/mainwindow.h"

namespace {
std::atomic<long> syncs{0};

using SyncCall = int (*)(int);
int Forward(const char* name, int fd) {
  ++syncs;
  static SyncCall sync = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fsync"));
  static SyncCall datasync = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fdatasync"));
  return (name[1] == 's' ? sync : datasync)(fd);
}
}  // namespace

extern "C" int fsync(int fd) { return Forward("fsync", fd); }
extern "C" int fdatasync(int fd) { return Forward("fdatasync", fd); }

using namespace tessaly;

class BatchSyncs : public test::MainWindowFixture {
 protected:
  static constexpr int kReceipts = 8;
  void SetUp() override {
    MainWindowFixture::SetUp();
    for (int i = 0; i < kReceipts; ++i)
      StoreTodaysReceipt(11 + i, QStringLiteral("单位%1").arg(i), 10.0 + i,
                         QStringLiteral("会计%1").arg(i));
    StartMainWindow();
    ClickTab(1);
    ASSERT_EQ(DemoDM->qwycx->RecordCount(), kReceipts);
  }
  // The print table as another program reading the store file sees it: only
  // what was committed.
  QStringList StoredPrintRows() {
    QStringList numbers;
    {
      QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "reader");
      db.setDatabaseName(PathOf(kDatabaseFile));
      EXPECT_TRUE(db.open());
      QSqlQuery q(db);
      EXPECT_TRUE(q.exec("select xh from wy_djb_bb"));
      while (q.next()) numbers << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("reader");
    return numbers;
  }
};

TEST_F(BatchSyncs, APdfOfNReceiptsSyncsAtMostNPlusFiveTimes) {
  const long before = syncs;
  window->TabSheet2->MenuItem3->trigger();
  const long made = syncs - before;
  EXPECT_TRUE(
      QFile::exists(PathOf("Exportpdf/批量生成PDF_" + DateToStr(QDate::currentDate()) + ".PDF")));
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_GT(made, 0);
  EXPECT_LE(made, kReceipts + 5);
  EXPECT_EQ(StoredPrintRows(), QStringList{"18"});
}

TEST_F(BatchSyncs, AnErrorInTheRunLeavesTheStatementsDoneSoFarStored) {
  // The third receipt's page file cannot be written: a folder has its name.
  ASSERT_TRUE(QDir().mkpath(PathOf("Exportone/130001.jpg")));
  window->TabSheet2->MenuItem3->trigger();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_TRUE(prompts.LastText().contains("130001.jpg")) << prompts.LastText().toStdString();
  // The print table holds the failing receipt's row, as it would had every
  // statement been committed alone, and the store takes new statements.
  EXPECT_EQ(StoredPrintRows(), QStringList{"13"});
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 2);
  Exec("delete from wy_djb_bb");
  EXPECT_TRUE(StoredPrintRows().isEmpty());
}

// The query page over a store with a damaged page among 1,000 receipts: the
// search and the page's own reload report the damage instead of listing the
// receipts before it, and the worksheet export then writes and replaces nothing.
#include <QFile>

#include "records/query_support.h"
#include "support/controls.h"
#include "support/damagedstore.h"

using namespace tessaly;
using test::Control;

class QueryDamagedStore : public test::QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    Exec(test::NumbersUpTo(1000) +
         "insert into wy_djb(xh, jkdw, pyzjh, drq, hjje, bz) select i, '单位' || i, 'DW', "
         "'2024-03-01 00:00:00', 1.5, printf('M%04d-', i) || hex(zeroblob(100)) from n");
    ClickTab(1);
    Search("", "", "2024-03-01", "2024-03-01");
    ASSERT_EQ(Listed().size(), 1000);
    sumOfAll = SumPanel();
    // The disk fails under the running program.
    DemoDM->CloseConnection();
    ASSERT_GE(test::DamagePagesHolding(PathOf(kDatabaseFile), "M0245-"), 1);
    ASSERT_TRUE(DemoDM->OpenConnection());
    prompts.Clear();
  }

  // The one box shown: SQLite's reason in the error dialog.
  void ExpectDamageReported() {
    ASSERT_EQ(prompts.boxes.size(), 1u) << prompts.LastText().toStdString();
    EXPECT_EQ(prompts.boxes[0].kind, "error");
    EXPECT_EQ(prompts.boxes[0].text, "database disk image is malformed.");
    EXPECT_TRUE(Listed().isEmpty());
    EXPECT_EQ(Control<TPackGrid>(page, "DBGrid1")->model()->rowCount(), 0);
  }

  QString sumOfAll;
};

TEST_F(QueryDamagedStore, SearchAndReloadReportTheDamageAndExportWritesNothing) {
  Search("", "", "2024-03-01", "2024-03-01");
  ExpectDamageReported();
  EXPECT_EQ(SumPanel(), sumOfAll);  // not a sum of part of the list

  // The export of what is listed: nothing, so no file is made or replaced and
  // nothing is called done.
  const QString name = PathOf("list.xls");
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("older worksheet");
  }
  prompts.Clear();
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  EXPECT_TRUE(shell.folders.isEmpty());
  QFile old(name);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "older worksheet");

  // Turning to the page lists again, and reports the damage again.
  ClickTab(0);
  prompts.Clear();
  ClickTab(1);
  ExpectDamageReported();
}

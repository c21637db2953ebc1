// Receipts the program did not write itself: rows of an older store or rows
// changed by hand, with NULL where the program always writes a text, dates
// without their time of day, and one receipt number on two rows.
#include <QDir>
#include <QFile>

#include "app/formmain.h"
#include "frame/datamod.h"
#include "pdf/imagelist.h"
#include "records/biff2_reader.h"
#include "records/query_support.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;

class OddRows : public test::QueryFixture {
 protected:
  // A receipt of one item whose given columns replace the plain ones.
  void Add(int xh, const QVariantMap& given) {
    QVariantMap r{
        {"xh", xh},      {"jkdw", "甲单位"}, {"pyzjh", "jdw"}, {"drq", "2026-12-01 00:00:00"},
        {"bh1", "水费"}, {"je1", 10.0},      {"hjje", 10.0},   {"jffs", "现金"}};
    for (auto it = given.begin(); it != given.end(); ++it) r[it.key()] = it.value();
    AddReceipt(r);
  }

  // The grid's text of the listed row in the column of field.
  QString Shown(int row, const QString& field) const {
    const int col = static_cast<int>(DemoDM->qwycx->FieldNames().indexOf(field));
    return Control<TPackGrid>(page, "DBGrid1")
        ->model()
        ->data(Control<TPackGrid>(page, "DBGrid1")->model()->index(row, col))
        .toString();
  }
};

TEST_F(OddRows, AnEmptyPayerFilterListsReceiptsWithoutAPayerName) {
  Add(1, {});
  Add(2, {{"jkdw", QVariant()}, {"pyzjh", QVariant()}, {"hjje", 2.5}});
  Add(3, {{"jkdw", ""}, {"pyzjh", QVariant()}, {"hjje", 4.0}});
  Add(4, {{"jkdw", QVariant()}, {"pyzjh", ""}, {"hjje", 8.0}});
  Add(5, {{"jkdw", QVariant()},
          {"pyzjh", QVariant()},
          {"hjje", 16.0},
          {"drq", "2026-12-20 00:00:00"}});
  const struct {
    const char* payer;
    const char* from;
    const char* to;
    QList<qint64> listed;
    const char* sum;
  } cases[] = {
      {"", "", "", {1, 2, 3, 4, 5}, "40.5"},
      {"", "2026-12-01", "2026-12-01", {1, 2, 3, 4}, "24.5"},
      {"", "2026-12-02", "", {5}, "16"},
      {"甲", "", "", {1}, "10"},  // a typed name never matches a missing one
      {"j", "", "", {1}, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.payer) + "|" + c.from + "|" + c.to);
    Search(c.payer, "", c.from, c.to);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Control<TPackGrid>(page, "DBGrid1")->model()->rowCount(), c.listed.size());
    EXPECT_EQ(SumPanel(), c.sum);
  }

  // Listed, such a receipt can be deleted like any other.
  Search();
  ClickRow(1);
  prompts.answers = {true};
  Click(Control<QPushButton>(page, "BitBtn34"));
  EXPECT_EQ(Listed(), (QList<qint64>{1, 3, 4, 5}));
  EXPECT_EQ(SumPanel(), "38");
}

TEST_F(OddRows, ADateStoredWithoutItsTimeIsFoundOnItsDay) {
  Add(1, {{"drq", "2026-12-01"}});
  Add(2, {{"drq", "2026-12-01 00:00:00"}, {"hjje", 2.0}});
  Add(3, {{"drq", "2026-12-01 10:30:00"}, {"hjje", 4.0}});
  Add(4, {{"drq", "2026-12-02"}, {"hjje", 8.0}});
  Add(5, {{"drq", "2026-11-30"}, {"hjje", 16.0}});
  Search();
  ASSERT_EQ(Shown(0, "drq"), "2026-12-01");  // shown as any date at midnight
  const struct {
    const char* from;
    const char* to;
    QList<qint64> listed;
    const char* sum;
  } cases[] = {
      {"2026-12-01", "2026-12-01", {1, 2}, "12"}, {"2026-12-01", "", {1, 2, 3, 4}, "24"},
      {"", "2026-12-01", {1, 2, 5}, "28"},        {"2026-12-02", "2026-12-02", {4}, "8"},
      {"2026-12-01 10:30:00", "", {3, 4}, "12"},  // a time of day in the box still counts
      {"2026-12-01 00:00:01", "", {3, 4}, "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "|" + c.to);
    Search("", "", c.from, c.to);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(SumPanel(), c.sum);
  }
  // Turning to the page lists from 30 days before the from-date.
  Control<QLineEdit>(page, "Edit17")->setText("2026-12-31");
  Control<QLineEdit>(page, "Edit18")->setText("2026-12-31");
  ClickTab(0);
  ClickTab(1);
  EXPECT_EQ(Listed(), (QList<qint64>{1, 2, 3, 4}));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(OddRows, BatchPdfShowsBothReceiptsStoredUnderOneNumber) {
  Add(12, {{"jkdw", "第一张单位"}, {"hjje", 10.0}});
  Add(12, {{"jkdw", "第二张单位"}, {"je1", 20.0}, {"hjje", 20.0}});
  Add(13, {});
  Search();
  ASSERT_EQ(Listed(), (QList<qint64>{12, 12, 13}));
  window->TabSheet2->MenuItem3->trigger();
  ASSERT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

  // One page per listed receipt, each from a picture of its own receipt.
  TMultiImageList& pages = *window->PageImages4;
  ASSERT_EQ(pages.Count(), 3);
  QList<QByteArray> pictures;
  for (int i = 0; i < pages.Count(); ++i) {
    QFile picture(pages.EntryFileName(i));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << pages.EntryFileName(i).toStdString();
    pictures << picture.readAll();
  }
  EXPECT_TRUE(pictures[0] != pictures[1]);
  EXPECT_TRUE(pictures[1] != pictures[2]);
  EXPECT_TRUE(QFile::exists(PathOf("Exportone/120001.jpg")));
  EXPECT_TRUE(QFile::exists(PathOf("Exportone/130001.jpg")));
}

// Totals that are texts (typed into the store by hand) are no amounts: the
// receipt cannot be printed with them and the worksheet leaves them out, so
// the sum panel does not count them either; an empty amount counts as 0
// everywhere, in the worksheet too.
TEST_F(OddRows, TotalsStoredAsTextAreNotCountedAndEmptyAmountsReadZero) {
  Add(1, {{"hjje", 1.25}});
  Add(2, {{"hjje", "12abc"}, {"je1", "12abc"}});
  Add(3, {{"hjje", "1,5"}});
  Add(4, {{"hjje", ""}, {"je1", ""}});
  Add(5, {{"hjje", QVariant()}, {"je1", QVariant()}});
  Add(6, {{"hjje", "12.50"}, {"je1", " 7"}});  // the store takes these as numbers
  Search();
  ASSERT_EQ(Listed(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(SumPanel(), "13.75");
  Search("", "", "", "");
  EXPECT_EQ(Shown(1, "hjje"), "12abc");

  const QString name = PathOf("list.xls");
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  EXPECT_EQ(prompts.LastText(), "数据导出完毕！");
  QFile file(name);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const test::BiffSheet sheet = test::ReadBiff2(file.readAll());
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  const int amount = 4, total = 13;  // the grid's columns 金额1 and 合计金额
  const struct {
    int row;
    int column;
    double number;
  } numbers[] = {{1, total, 1.25}, {4, amount, 0}, {4, total, 0},   {5, amount, 0},
                 {5, total, 0},    {6, amount, 7}, {6, total, 12.5}};
  for (const auto& n : numbers) {
    SCOPED_TRACE(testing::Message() << n.row << "," << n.column);
    const auto cell = sheet.cells.find({n.row, n.column});
    ASSERT_NE(cell, sheet.cells.end());
    EXPECT_EQ(cell->id, 3);  // NUMBER
    EXPECT_EQ(cell->number, n.number);
  }
}

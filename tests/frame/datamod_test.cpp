/*
 * Tests the data module's queries and the grid models over them, against a store the fixture
 * prepares for each test. Each test takes a query from DemoDM, clears its SQL, adds a statement,
 * binds parameters by name and opens it before reading fields. The tests cover parameter lookup,
 * field conversions, key growth and date bounds. They also cover edits and deletes through the
 * grid model, refusal to open bad files, and lists over damaged or changed stores. The fixture's
 * prompts object collects the message boxes the code raises and hands back the answers queued in
 * prompts.answers.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "frame/datamod.h"
#include "frame/dbgrid.h"
#include "platform/handler.h"
#include "support/damagedstore.h"
#include "support/fixture.h"

using namespace tessaly;

// Adds nothing to the program-folder fixture; the tests use its Exec, Scalar, Rows, PathOf,
// prompts and DemoDM.
class DataModule : public test::ProgramFolderFixture {};

TEST_F(DataModule, ParameterNotInStatementIsAnError) {
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add("select count(*) as expr1001 from wy_djb where xh= :xh ");
  // Parameters are found in the statement text before Open, so a name that appears in it binds and
  // any other name throws AppError.
  EXPECT_NO_THROW(q->ParamByName("xh").SetInteger(1));
  EXPECT_THROW(q->ParamByName("jkdw"), AppError);
  q->ParamByName("xh").SetInteger(5);
  q->Open();
  // No row has xh 5 in the fixture's table, so the count reads 0.
  EXPECT_EQ(q->FieldByName("expr1001").AsInteger(), 0);
}

TEST_F(DataModule, MaxOfEmptyTableReadsAsZero) {
  TQuery* q = DemoDM->qmax;
  q->SQL.Clear();
  q->SQL.Add("select max(xh) as expr1001 from wy_djb ");
  q->Open();
  // The table starts empty, so max gives NULL, and AsInteger reads that NULL as 0.
  EXPECT_TRUE(q->FieldByName("expr1001").IsNull());
  EXPECT_EQ(q->FieldByName("expr1001").AsInteger(), 0);
}

TEST_F(DataModule, IidKeepsGrowingAfterDeleteAndInsert) {
  // These take iid 1, 2 and 3; after deleting iid 3 and 1, the new row gets iid 4, so ordering by
  // iid lists xh 2 then xh 1.
  for (int xh : {1, 2, 3}) Exec("insert into wy_djb(xh, jkdw) values(?, 'A')", {xh});
  Exec("delete from wy_djb where xh = 3");
  Exec("delete from wy_djb where xh = 1");
  Exec("insert into wy_djb(xh, jkdw) values(1, 'A')");
  TQuery* q = DemoDM->qwycx;
  q->SQL.Clear();
  q->SQL.Add("select * from wy_djb order by iid ");
  q->Open();
  QList<qint64> order, iids;
  for (q->First(); !q->Eof(); q->Next()) {
    order << q->FieldByName("xh").AsInteger();
    iids << q->FieldByName("iid").AsInteger();
  }
  EXPECT_EQ(order, (QList<qint64>{2, 1}));
  EXPECT_EQ(iids.back(), 4);  // not 3: a deleted key is never reused
}

TEST_F(DataModule, DateRangeComparesDateTimes) {
  // A receipt at midnight of the to-date is in; one later that day is out.
  auto add = [&](int xh, const char* drq) {
    Exec("insert into wy_djb(xh, drq) values(?, ?)", {xh, QString(drq)});
  };
  add(1, "2008-03-01 00:00:00");
  add(2, "2008-03-07 00:00:00");
  // 09:30 on the to-date is after the midnight bound and is left out; the row at 23:59:59 on Feb
  // 29 falls before the from-date.
  add(3, "2008-03-07 09:30:00");
  add(4, "2008-02-29 23:59:59");
  TQuery* q = DemoDM->qwycx;
  q->SQL.Clear();
  q->SQL.Add("select * from wy_djb where drq>= :rq0 and drq<= :rq1 order by iid ");
  q->ParamByName("rq0").SetDateTime(QDateTime(QDate(2008, 3, 1), QTime(0, 0)));
  q->ParamByName("rq1").SetDateTime(QDateTime(QDate(2008, 3, 7), QTime(0, 0)));
  q->Open();
  QList<qint64> found;
  for (q->First(); !q->Eof(); q->Next()) found << q->FieldByName("xh").AsInteger();
  EXPECT_EQ(found, (QList<qint64>{1, 2}));
  q->First();
  // A midnight value reads as the date alone, with no time part.
  EXPECT_EQ(q->FieldByName("drq").AsString(), "2008-03-01");
  q->Next();
  // Only two rows match, so the second Next from the first row reaches Eof.
  q->Next();
  EXPECT_TRUE(q->Eof());
}

TEST_F(DataModule, FieldsReadAsTextNumbersAndDates) {
  Exec(
      "insert into wy_djb(xh, jkdw, drq, hjje, je1) values(7, '某单位', '2008-03-07 09:05:01', "
      "7.5, NULL)");
  TQuery* q = DemoDM->qcx;
  q->SQL.Clear();
  q->SQL.Add("select * from wy_djb ");
  q->Open();
  EXPECT_EQ(q->FieldByName("jkdw").AsString(), "某单位");
  EXPECT_EQ(q->FieldByName("hjje").AsString(), "7.5");
  EXPECT_EQ(q->FieldByName("hjje").AsFloat(), 7.5);
  // A NULL field reads as empty text.
  EXPECT_EQ(q->FieldByName("je1").AsString(), "");
  // The hour is shown without a leading zero.
  EXPECT_EQ(q->FieldByName("drq").AsString(), "2008-03-07 9:05:01");
  EXPECT_EQ(q->FieldByName("drq").AsDateTime(), QDateTime(QDate(2008, 3, 7), QTime(9, 5, 1)));
  EXPECT_THROW(q->FieldByName("nosuch"), AppError);
}

TEST_F(DataModule, GridSourceDeletesAndEditsTheCurrentRow) {
  Exec("insert into zgxxb(py, zgxm, mm) values('101', '甲', 'x')");
  Exec("insert into zgxxb(py, zgxm, mm) values('102', '乙', 'x')");
  TQuery* q = DemoDM->qc;
  q->SQL.Clear();
  q->SQL.Add("select * from zgxxb order by iid ");
  q->Open();
  // The store already holds one zgxxb row, so the two inserts make three.
  ASSERT_EQ(DemoDM->qc_s->rowCount(), 3);
  // Record numbers start at 0; the extra row sorts first by iid, so record 1 is '101', as the
  // count below confirms.
  q->SetRecNo(1);
  q->Delete();
  EXPECT_EQ(DemoDM->qc_s->rowCount(), 2);
  EXPECT_EQ(Scalar("select count(*) from zgxxb where py = '101'").toInt(), 0);
  // Only the listed fields take edits; that is why setting py below returns false.
  DemoDM->qc_s->SetEditable({"zgxm"});
  // Row 1 is now '102', since the delete moved it up.
  QModelIndex name = DemoDM->qc_s->index(1, q->FieldNames().indexOf("zgxm"));
  EXPECT_TRUE(DemoDM->qc_s->setData(name, "丙", Qt::EditRole));
  EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '102'").toString(), "丙");
  QModelIndex py = DemoDM->qc_s->index(1, q->FieldNames().indexOf("py"));
  EXPECT_FALSE(DemoDM->qc_s->setData(py, "999", Qt::EditRole));

  // A change the store refuses: false, and the reason goes to whoever shows it.
  Exec(
      "create trigger no_rename before update on zgxxb "
      "begin select raise(abort, 'renaming is switched off'); end");
  QStringList reasons;
  QObject::connect(DemoDM->qc_s, &TDataSource::EditRefused,
                   [&](const QString& reason) { reasons << reason; });
  // The trigger aborts the update, so setData returns false. EditRefused carries SQLite's message,
  // and the stored name stays '丙'.
  EXPECT_FALSE(DemoDM->qc_s->setData(name, "丁", Qt::EditRole));
  ASSERT_EQ(reasons.size(), 1);
  EXPECT_TRUE(reasons[0].contains("renaming is switched off")) << reasons[0].toStdString();
  EXPECT_EQ(Scalar("select zgxm from zgxxb where py = '102'").toString(), "丙");
  // The source only emits the reason and shows no box itself.
  EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(DataModule, MissingOrCorruptFileDoesNotOpen) {
  DemoDM->CloseConnection();
  DemoDM->ConnectionString = PathOf("nosuch.db");
  EXPECT_FALSE(DemoDM->OpenConnection());
  EXPECT_FALSE(QFile::exists(PathOf("nosuch.db")));  // never made by opening
  QFile junk(PathOf("junk.db"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  // 4096 bytes of one letter are not a database file, so opening fails.
  junk.write(QByteArray(4096, 'j'));
  junk.close();
  DemoDM->ConnectionString = PathOf("junk.db");
  EXPECT_FALSE(DemoDM->OpenConnection());
}

TEST_F(DataModule, GridCtrlDeleteKeepsGridAndQueryOnTheSameRow) {
  for (const char* name : {"一", "二", "三"})
    Exec("insert into wy_jkdwb(jkdwmc) values(?)", {QString(name)});
  TQuery* q = DemoDM->qdwf;
  q->SQL.Clear();
  q->SQL.Add("select * from wy_jkdwb order by iid ");
  q->Open();
  TDBGrid grid;
  grid.SetDataSource(DemoDM->qdwf_s);
  // With column 0 hidden, the cursor lands on column 1.
  grid.setColumnHidden(0, true);  // iid
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.setFocus();
  QTest::keyClick(&grid, Qt::Key_Down);
  // Moving down in the grid moves the query's current record with it.
  EXPECT_EQ(q->RecNo(), 1);
  EXPECT_EQ(grid.currentIndex().column(), 1);
  // Answers are used in order: the first Ctrl+Delete gets false and deletes nothing, the second
  // gets true.
  prompts.answers = {false, true};
  QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);  // cancelled
  EXPECT_EQ(Rows("select * from wy_jkdwb").size(), 3);
  QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[1].text, "Delete record?");
  EXPECT_EQ(Scalar("select count(*) from wy_jkdwb where jkdwmc = '二'").toInt(), 0);
  // After '二' is deleted, the record that was after it becomes current, and the grid's current row
  // follows it.
  EXPECT_EQ(q->FieldByName("jkdwmc").AsString(), "三");
  EXPECT_EQ(grid.currentIndex().row(), q->RecNo());
}

TEST_F(DataModule, ListThatBreaksOffAtADamagedPageIsAnErrorNotAShortList) {
  // Each list the program walks or shows, over a table of 1,000 rows whose
  // page holding row 600 is damaged: the open fails with SQLite's reason and
  // the query stays closed, instead of listing the rows before the damage.
  const struct {
    const char* table;
    const char* fill;  // columns and values, i running over 1..1000
    const char* list;
    // Pointers to members let one loop reach each query and its data source on DemoDM.
    TQuery* TDemoDM::*query;
    TDataSource* TDemoDM::*source;
  } cases[] = {
      {"wy_djb",
       "(xh, jkdw, pyzjh, drq, hjje, bz) select i, '单位' || i, 'DW', '2024-03-01 00:00:00', 1.5, "
       "printf('M%04d-', i) || hex(zeroblob(100)) from n",
       "select * from wy_djb order by iid ", &TDemoDM::qwycx, &TDemoDM::qwycx_s},
      {"wy_jkdwb", "(jkdwmc, pyzjh) select printf('M%04d-', i) || hex(zeroblob(100)), 'DW' from n",
       "select * from wy_jkdwb order by iid ", &TDemoDM::qdwf, &TDemoDM::qdwf_s},
      {"x_spmcb", "(bh, mc, dw) select printf('M%04d-', i) || hex(zeroblob(100)), '', '吨' from n",
       "select * from x_spmcb order by iid ", &TDemoDM::qwpcx, &TDemoDM::qwpcx_s},
      {"zgxxb",
       "(py, zgxm, mm) select 1000 + i, printf('M%04d-', i) || hex(zeroblob(100)), 'x' from n",
       "select * from zgxxb order by iid ", &TDemoDM::qc, &TDemoDM::qc_s},
      {"wy_djb_bb", "(xh, jkdw) select i, printf('M%04d-', i) || hex(zeroblob(100)) from n",
       "select * from wy_djb_bb", &TDemoDM::qkdst, &TDemoDM::qkdst_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    DemoDM->CloseConnection();
    // A fresh store for each case keeps the damage from one case out of the next.
    test::MakeStore(PathOf(kDatabaseFile));
    ASSERT_TRUE(DemoDM->OpenConnection());
    // Each row carries an 'M%04d-' marker, so row 600 holds "M0600-", which the damage step looks
    // for. 200 hex characters of padding per row spread the 1,000 rows over many pages.
    Exec(test::NumbersUpTo(1000) + "insert into " + c.table + c.fill);
    // Counted while the table is intact; it is used only in the failure message.
    const int before = Scalar(QString("select count(*) from %1").arg(c.table)).toInt();
    DemoDM->CloseConnection();
    ASSERT_GE(test::DamagePagesHolding(PathOf(kDatabaseFile), "M0600-"), 1);
    ASSERT_TRUE(DemoDM->OpenConnection());

    TQuery* q = DemoDM->*c.query;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(c.list);
    try {
      // An Open that returns at all is the failure here; the message says how many rows it listed.
      q->Open();
      ADD_FAILURE() << "listed " << q->RecordCount() << " of " << before
                    << " rows without an error";
    } catch (const AppError& e) {
      EXPECT_TRUE(e.Text().contains("malformed")) << e.Text().toStdString();
    }
    // After the error the query is closed and at Eof, and its grid model has no rows.
    EXPECT_FALSE(q->Active());
    EXPECT_TRUE(q->Eof());
    EXPECT_EQ((DemoDM->*c.source)->rowCount(), 0);
  }
}

TEST_F(DataModule, LongListReadInBlocksReadsLikeAFullRead) {
  // The receipt list reads its rows a block at a time by key; over 2,500 rows
  // in an order of its own, every field of every row, read backwards and in
  // jumps (blocks dropped and read again), is what a read of all rows gives.
  Exec(test::NumbersUpTo(2500) +
       "insert into wy_djb(xh, jkdw, drq, hjje, je1, bz) select i, '单位' || i, "
       "printf('2024-%02d-01 00:00:00', 1 + i % 12), i * 0.25, case when i % 7 = 0 then NULL else "
       "i end, "
       "printf('B%d', i) from n");
  // Ordering by drq, then iid descending, keeps the list from matching key order.
  const QString sql = "select * from wy_djb where drq>= :rq0 order by drq, iid desc ";
  auto open = [&](TQuery* q) {
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(sql);
    q->ParamByName("rq0").SetDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    q->Open();
  };
  TQuery* list = DemoDM->qwycx;
  TQuery* all = DemoDM->qcx;
  // Both queries must agree on count, field names and every value in the given rows.
  auto expectSameRows = [&](const QList<int>& rows) {
    ASSERT_EQ(list->RecordCount(), all->RecordCount());
    ASSERT_EQ(list->FieldNames(), all->FieldNames());
    for (int row : rows)
      for (int col = 0; col < all->FieldNames().size(); ++col)
        ASSERT_EQ(list->Value(row, col), all->Value(row, col)) << "row " << row << " col " << col;
  };
  open(list);
  open(all);
  // Month is 1 + i % 12, so January is i % 12 == 0 (208 rows) and February is i % 12 == 1 (209
  // rows). That leaves 2500 - 417 = 2083.
  ASSERT_EQ(all->RecordCount(), 2500 - 2500 / 12 * 2 - 1);  // January and February are out
  for (int col = 0; col < all->FieldNames().size(); ++col)
    EXPECT_EQ(list->FieldType(col), all->FieldType(col)) << col;
  QList<int> rows;
  // First every row from last to first, then jumps of 977 from both ends: 0, 977, 1954 and 2082,
  // 1105, 128.
  for (int row = all->RecordCount() - 1; row >= 0; --row) rows << row;
  for (int row = 0; row < all->RecordCount(); row += 977)
    rows << row << all->RecordCount() - 1 - row;
  expectSameRows(rows);
  // SetRecNo makes row 1500 current, so FieldByName reads that row.
  list->SetRecNo(1500);
  EXPECT_EQ(list->FieldByName("jkdw").AsString(),
            all->Value(1500, all->FieldNames().indexOf("jkdw")).toString());

  // A deleted row leaves the list and the rows after it move up; a changed
  // field reads changed, in the list and in the store.
  const qint64 deleted = list->FieldByName("iid").AsInteger();
  list->Delete();
  const int bz = static_cast<int>(list->FieldNames().indexOf("bz"));
  // Row 2000 is counted after the delete, in the shifted numbering.
  list->SetFieldValue(2000, "bz", "改");
  EXPECT_EQ(list->Value(2000, bz).toString(), "改");
  // Reopened so that the full read shows the store after the delete and the edit.
  open(all);
  EXPECT_EQ(Scalar(QString("select count(*) from wy_djb where iid = %1").arg(deleted)).toInt(), 0);
  // The first entry of rows is the old last row, 2082, which no longer exists after the delete, so
  // mid(1, 200) starts past it. 1499 to 1501 cover the rows around the deleted one, and 2000
  // covers the edit.
  expectSameRows(rows.mid(1, 200) + QList<int>{1499, 1500, 1501, 2000});
  EXPECT_EQ(all->Value(2000, bz).toString(), "改");
}

TEST_F(DataModule, ListRowThatCanNoLongerBeReadShowsEmptyAndTheReasonOnce) {
  Exec(test::NumbersUpTo(1000) + "insert into wy_djb(xh, jkdw) select i, '单位' || i from n");
  TQuery* list = DemoDM->qwycx;
  list->SQL.Clear();
  list->SQL.Add("select * from wy_djb order by iid ");
  list->Open();
  TDataSource* grid = DemoDM->qwycx_s;
  const int jkdw = static_cast<int>(list->FieldNames().indexOf("jkdw"));
  EXPECT_EQ(grid->data(grid->index(0, jkdw), Qt::DisplayRole).toString(), "单位1");
  // The store changes under the open list (here: its table goes away).
  Exec("alter table wy_djb rename to wy_djb_old");
  // Row 900 was not read before the rename, so reading it now fails.
  EXPECT_THROW(list->Value(900, jkdw), AppError);
  for (int paint = 0; paint < 3; ++paint)
    EXPECT_EQ(grid->data(grid->index(900, jkdw), Qt::DisplayRole), QVariant());
  EXPECT_TRUE(prompts.boxes.empty());  // never inside a paint
  // The error box is queued and appears once, only when events are processed.
  QCoreApplication::processEvents();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "error");
  EXPECT_TRUE(prompts.boxes[0].text.contains("no such table: wy_djb"))
      << prompts.LastText().toStdString();
  EXPECT_EQ(grid->data(grid->index(0, jkdw), Qt::DisplayRole).toString(), "单位1");  // still held
}

// The store's layout version: the store maker writes the newest; a store of an
// earlier program is brought forward when it opens, in one transaction; a
// store of a later program is refused and left alone.
#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/storelayout.h"
#include "support/controls.h"
#include "support/damagedstore.h"
#include "support/files.h"
#include "support/fixture.h"
#include "support/fulldisk.h"

using namespace tessaly;
using test::Control;

namespace {

const char* const kIndexes[] = {"wy_djb_drq", "wy_djb_pyzjh", "wy_djb_jkdw", "wy_jkdwb_jkdwmc"};
// Columns a store of an earlier program may lack: the fifth item row.
const char* const kRowFive[] = {"bh5", "sflb10", "sl5", "dj5", "je5"};
const char* const kPrintRowFive[] = {"bh5", "dw5", "sl5", "dj5", "je5"};

}  // namespace

class StoreLayoutTest : public test::ProgramFolderFixture {
 protected:
  // Every table's columns with their types, every index with its statement,
  // and the version: the layout of the store as a whole.
  QStringList Layout() {
    QStringList out;
    for (const QVariantMap& t :
         Rows("select name from sqlite_master where type = 'table' order by name")) {
      QStringList cols;
      for (const QVariantMap& c :
           Rows(QStringLiteral("pragma table_info(%1)").arg(t["name"].toString())))
        cols << c["name"].toString() + ' ' + c["type"].toString();
      cols.sort();  // an added column comes last; statements name their columns
      out << t["name"].toString() + ": " + cols.join(", ");
    }
    for (const QVariantMap& i :
         Rows("select name, sql from sqlite_master where type = 'index' order by name"))
      out << i["name"].toString() + ": " + i["sql"].toString();
    out << "version " + Scalar("pragma user_version").toString();
    return out;
  }

  // Turns the store into one an earlier program made: no version, no
  // indexes, no columns of the fifth item row; then stores receipts in it.
  void MakeEarlierStore(int receipts) {
    for (const char* name : kIndexes) Exec(QStringLiteral("drop index %1").arg(name));
    for (const char* column : kRowFive)
      Exec(QStringLiteral("alter table wy_djb drop column %1").arg(column));
    for (const char* column : kPrintRowFive)
      Exec(QStringLiteral("alter table wy_djb_bb drop column %1").arg(column));
    Exec("pragma user_version = 0");
    Exec(
        "insert into wy_djb(xh, sddh, jkdw, drq, je1, hjje, bz, jffs, pyzjh, sflb6, bh1, sl1, dj1) "
        "values(1, 'M-1', '北京大学', '2008-03-07 00:00:00', 7.5, 7.5, '备注', '现金', 'bjdx', "
        "'吨', '水费', 3, 2.5)");
    Exec(
        "insert into wy_djb(xh, jkdw, drq, hjje) values(2, '上海交大', '2008-03-08', '12abc')");  // kept as stored
    Exec("insert into wy_djb(xh) values(3)");
    if (receipts > 3)
      Exec(test::NumbersUpTo(receipts - 3) +
           "insert into wy_djb(xh, jkdw, pyzjh, drq, hjje) select 3 + i, printf('单位%05d', i) || "
           "hex(zeroblob(40)), "
           "printf('DW%05d', i), printf('2009-01-%02d 00:00:00', 1 + i % 28), i * 0.5 from n");
  }
};

TEST_F(StoreLayoutTest, AnEarlierProgramsStoreOpensWithItsReceiptsAndGainsVersionAndIndexes) {
  const QStringList newest = Layout();
  EXPECT_EQ(newest.last(),
            QStringLiteral("version %1").arg(StoreLayoutVersion()));  // the store maker's
  for (const char* name : kIndexes)
    EXPECT_EQ(newest.filter(QString(name) + ": ").size(), 1) << name;

  MakeEarlierStore(3);
  const QList<QVariantMap> receipts = Rows("select * from wy_djb order by iid");
  ASSERT_EQ(receipts.size(), 3);
  ASSERT_FALSE(receipts[0].contains("je5"));
  DemoDM->CloseConnection();

  // The login opens it and the operator logs in, where such a store was
  // refused with "data error" before.
  TFormdl login;
  login.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
  ASSERT_TRUE(DemoDM->Connected());
  EXPECT_EQ(Control<QComboBox>(&login, "ComboBox1")->currentText(), "005");
  Control<QLineEdit>(&login, "Edit1")->setText(test::kTestPassword);
  QTest::keyClick(Control<QLineEdit>(&login, "Edit1"), Qt::Key_Return);
  EXPECT_EQ(login.result(), QDialog::Accepted);

  EXPECT_EQ(Layout().join('\n').toStdString(), newest.join('\n').toStdString());
  const QList<QVariantMap> after = Rows("select * from wy_djb order by iid");
  ASSERT_EQ(after.size(), receipts.size());
  for (int r = 0; r < after.size(); ++r) {
    for (auto it = receipts[r].begin(); it != receipts[r].end(); ++it) {
      EXPECT_EQ(after[r][it.key()], it.value()) << "row " << r << ", " << it.key().toStdString();
      EXPECT_EQ(after[r][it.key()].typeId(), it.value().typeId())
          << "row " << r << ", " << it.key().toStdString();
    }
    for (const char* column : kRowFive) EXPECT_TRUE(after[r][column].isNull()) << column;
  }
  // The whole receipt goes in again, as a save writes it.
  Exec("insert into wy_djb(xh, bh5, sflb10, sl5, dj5, je5) values(4, '电费', '度', 2, 1.5, 3)");
  Exec("insert into wy_djb_bb(xh, bh5, dw5, sl5, dj5, je5) values(4, '电费', '度', 2, 1.5, 3)");

  // Opened again, it is current: nothing is written.
  DemoDM->CloseConnection();
  const QByteArray before = test::FileBytes(PathOf(kDatabaseFile));
  ASSERT_TRUE(DemoDM->OpenConnection());
  DemoDM->CloseConnection();
  EXPECT_EQ(test::FileBytes(PathOf(kDatabaseFile)), before);
  ASSERT_TRUE(DemoDM->OpenConnection());
}

// The program before the layout version added the indexes at every open but
// wrote no version: its store has every column and index and version 0, and
// gains only the version.
TEST_F(StoreLayoutTest, AStoreWithEveryIndexButNoVersionGainsTheVersion) {
  const QStringList newest = Layout();
  Exec("insert into wy_djb(xh, jkdw, drq, hjje) values(1, '北京大学', '2008-03-07 00:00:00', 5)");
  const QList<QVariantMap> receipts = Rows("select * from wy_djb order by iid");
  Exec("pragma user_version = 0");
  DemoDM->CloseConnection();

  ASSERT_TRUE(DemoDM->OpenConnection()) << DemoDM->OpenError().toStdString();
  EXPECT_EQ(Layout().join('\n').toStdString(), newest.join('\n').toStdString());
  EXPECT_EQ(Rows("select * from wy_djb order by iid"), receipts);
}

// A store without indexes, as an earlier program left it at layout 0, and one
// that an upgrade of such a store left at layout 1 without the receipt-number
// index: opened, each holds every index of a new store, with its definition.
TEST_F(StoreLayoutTest, AnUpgradedStoreHoldsEveryIndexOfANewStore) {
  auto indexes = [this] {
    QStringList out;
    for (const QVariantMap& i :
         Rows("select name, tbl_name, sql from sqlite_master where type = 'index' order by name"))
      out << i["name"].toString() + " on " + i["tbl_name"].toString() + ": " + i["sql"].toString();
    return out;
  };
  const QStringList made = indexes();
  for (const char* name :
       {"wy_djb_xh", "wy_djb_drq", "wy_djb_pyzjh", "wy_djb_jkdw", "wy_jkdwb_jkdwmc"})
    EXPECT_EQ(made.filter(QString(name) + " on ").size(), 1) << name;
  const struct {
    int version;
    QStringList kept;  // the indexes the store holds
  } cases[] = {
      {0, {}},
      {1, {"wy_djb_drq", "wy_djb_pyzjh", "wy_djb_jkdw", "wy_jkdwb_jkdwmc"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    DemoDM->CloseConnection();
    test::MakeStore(PathOf(kDatabaseFile));
    ASSERT_TRUE(DemoDM->OpenConnection());
    for (const QString& index : made) {
      const QString name = index.section(' ', 0, 0);
      if (!c.kept.contains(name)) Exec(QStringLiteral("drop index %1").arg(name));
    }
    Exec(QStringLiteral("pragma user_version = %1").arg(c.version));
    Exec("insert into wy_djb(xh, jkdw, drq, hjje) values(1, '北京大学', '2008-03-07 00:00:00', 5)");
    ASSERT_EQ(indexes().size(), c.kept.size());
    DemoDM->CloseConnection();

    ASSERT_TRUE(DemoDM->OpenConnection()) << DemoDM->OpenError().toStdString();
    EXPECT_EQ(indexes().join('\n').toStdString(), made.join('\n').toStdString());
    EXPECT_EQ(Scalar("pragma user_version").toInt(), StoreLayoutVersion());
    EXPECT_EQ(Scalar("select jkdw from wy_djb where xh = 1").toString(), "北京大学");
  }
}

TEST_F(StoreLayoutTest, AStoreOfALaterProgramIsRefusedWithItsReasonAndLeftAlone) {
  const QStringList cases[] = {
      {},                                            // the newest layout and more
      {"alter table wy_djb add column later text"},  // with a column of its own
  };
  for (const QStringList& change : cases) {
    DemoDM->CloseConnection();
    test::MakeStore(PathOf(kDatabaseFile));
    ASSERT_TRUE(DemoDM->OpenConnection());
    for (const QString& sql : change) Exec(sql);
    Exec(QStringLiteral("pragma user_version = %1").arg(StoreLayoutVersion() + 1));
    DemoDM->CloseConnection();
    const QByteArray before = test::FileBytes(PathOf(kDatabaseFile));

    prompts.Clear();
    TFormdl login;
    QTimer::singleShot(2000, &login, [&] { login.reject(); });  // only if it hangs
    EXPECT_FALSE(login.Execute());
    EXPECT_TRUE(login.Terminated());
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].kind, "message");
    EXPECT_EQ(prompts.LastText(),
              QStringLiteral(
                  "data error\n数据库文件由较新的程序建立（格式版本 %1，本程序只认识到版本 %2），"
                  "本程序不能打开它，请使用较新的程序。")
                  .arg(StoreLayoutVersion() + 1)
                  .arg(StoreLayoutVersion()));
    EXPECT_FALSE(DemoDM->Connected());
    EXPECT_EQ(test::FileBytes(PathOf(kDatabaseFile)), before);
  }
}

// A disk that fills while an earlier program's store is brought forward: the
// column added before the indexes failed goes again, so the store is left
// exactly as it was, and the next start with room brings it forward.
TEST_F(StoreLayoutTest, AnUpgradeThatFailsPartWayLeavesTheStoreAsItWas) {
  MakeEarlierStore(3000);
  const QStringList earlier = Layout();
  const int receipts = Scalar("select count(*) from wy_djb").toInt();
  DemoDM->CloseConnection();
  const QByteArray before = test::FileBytes(PathOf(kDatabaseFile));
  {
    test::ScopedFileSizeLimit limit(static_cast<rlim_t>(before.size()));
    ASSERT_TRUE(limit.Ok());
    EXPECT_FALSE(DemoDM->OpenConnection());
  }
  EXPECT_TRUE(DemoDM->OpenError().startsWith(
      QStringLiteral("数据库文件的格式（版本 0）未能升级到本程序的版本 %1，文件保持原样：")
          .arg(StoreLayoutVersion())))
      << DemoDM->OpenError().toStdString();
  EXPECT_FALSE(DemoDM->Connected());
  EXPECT_EQ(test::FileBytes(PathOf(kDatabaseFile)), before);
  EXPECT_FALSE(QFile::exists(PathOf(kDatabaseFile) + "-journal"));

  ASSERT_TRUE(DemoDM->OpenConnection()) << DemoDM->OpenError().toStdString();
  EXPECT_TRUE(DemoDM->OpenError().isEmpty());
  EXPECT_NE(Layout(), earlier);
  EXPECT_EQ(Scalar("pragma user_version").toInt(), StoreLayoutVersion());
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), receipts);
}

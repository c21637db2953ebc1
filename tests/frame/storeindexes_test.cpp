// The indexes of the store: made by the store maker, added to an older store
// when the program opens it, tables that hold every column never changed.
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>

#include "frame/datamod.h"
#include "frame/storeindexes.h"
#include "support/fixture.h"

using namespace tessaly;

namespace {

QByteArray HashOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

}  // namespace

class StoreIndexes : public test::ProgramFolderFixture {
 protected:
  QStringList Names(const char* type) {
    QStringList names;
    for (const QVariantMap& row :
         Rows(QStringLiteral("select name, sql from sqlite_master where type = '%1' order by name")
                  .arg(type)))
      names << row["name"].toString() + ": " + row["sql"].toString();
    return names;
  }
};

TEST_F(StoreIndexes, AnOlderStoreGetsThemAtOpenAndNothingElseChanges) {
  const QStringList made = Names("index");
  for (const char* name : {"wy_djb_drq", "wy_djb_pyzjh", "wy_djb_jkdw", "wy_jkdwb_jkdwmc"})
    EXPECT_TRUE(made.filter(QString(name) + ": ").size() == 1) << name;

  // The store as an older store maker left it: no indexes, no layout version.
  for (const char* name : {"wy_djb_drq", "wy_djb_pyzjh", "wy_djb_jkdw", "wy_jkdwb_jkdwmc"})
    Exec(QStringLiteral("drop index %1").arg(name));
  Exec("pragma user_version = 0");
  Exec("insert into wy_djb(xh, jkdw, pyzjh) values(1, '北京大学', 'BJDX')");
  const QStringList tables = Names("table");
  CreateDataModule();
  EXPECT_EQ(Names("index"), made);
  EXPECT_EQ(Names("table"), tables);
  EXPECT_EQ(Scalar("select jkdw from wy_djb where xh = 1").toString(), QStringLiteral("北京大学"));

  // With every index there, opening the store writes nothing.
  delete DemoDM;
  DemoDM = nullptr;
  const QByteArray before = HashOf(PathOf(kDatabaseFile));
  CreateDataModule();
  delete DemoDM;
  DemoDM = nullptr;
  EXPECT_EQ(HashOf(PathOf(kDatabaseFile)), before);
  CreateDataModule();
}

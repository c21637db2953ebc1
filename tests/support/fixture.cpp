/*
 * Gives each test a program folder of its own, holding a copy of one store made per test program,
 * and undoes it afterwards. SetUp points the program folder at the temporary directory, copies the
 * store and, when present, the report template, then creates the settings object and a connected
 * data module. TearDown deletes the data module before the settings and then clears the program
 * folder. Exec, Scalar and Rows all go through RunSql on the data module's connection, so they
 * work only between SetUp and TearDown.
 */
#include "support/fixture.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "frame/datamod.h"
#include "frame/global.h"
#include "platform/programdir.h"

namespace tessaly::test {

// Both statics live for the whole test program, so only the first call runs the store maker. If
// the maker fails, the ASSERT returns before made is set, and the next call tries again.
void MakeStore(const QString& path) {
  // The store maker hashes the password slowly on purpose; make one store per
  // test program and copy it.
  static QTemporaryDir cache;
  static QString made;
  if (made.isEmpty()) {
    QString file = cache.filePath("template.db");
    int rc =
        QProcess::execute(QStringLiteral(TESSALY_MAKESTORE), {file, "--password", kTestPassword});
    ASSERT_EQ(rc, 0) << "store maker failed";
    made = file;
  }
  // QFile::copy does not overwrite an existing file, so the old store is removed first.
  QFile::remove(path);
  ASSERT_TRUE(QFile::copy(made, path));
  // Makes the copy writable by the owner, whatever permissions the template file has.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void ProgramFolderFixture::SetUp() {
  // An invalid temporary directory would put every later path in the wrong place, so the test
  // stops here.
  ASSERT_TRUE(dir_.isValid());
  SetProgramDir(dir_.path());
  MakeStore(PathOf(kDatabaseFile));
  // The template is optional: without it the folder has no report directory.
  QString tpl = QStringLiteral(TESSALY_SOURCE_DIR "/resources/report/st.rmf");
  if (QFile::exists(tpl)) {
    QDir(dir_.path()).mkpath("report");
    QFile::copy(tpl, PathOf("report/st.rmf"));
  }
  CreateSettings();
  CreateDataModule();
}

void ProgramFolderFixture::CreateSettings() {
  // Deleting first lets a test call this again to get a fresh settings object in place of the old
  // one.
  delete GlobalSettings;
  GlobalSettings = new TGlobal;
}

// With connect false the data module exists but has no store, so a test can connect it later or
// check the unconnected state.
void ProgramFolderFixture::CreateDataModule(bool connect) {
  delete DemoDM;
  DemoDM = new TDemoDM;
  if (connect) {
    DemoDM->ConnectionString = PathOf(kDatabaseFile);
    ASSERT_TRUE(DemoDM->OpenConnection());
  }
}

void ProgramFolderFixture::TearDown() {
  delete DemoDM;
  DemoDM = nullptr;
  delete GlobalSettings;
  GlobalSettings = nullptr;
  SetProgramDir(QString());
}

namespace {
// A failed prepare or exec is reported with EXPECT, so the test goes on. Parameters bind by
// position, in the order given. The query is returned so callers can read its rows.
QSqlQuery RunSql(const QString& sql, const QVariantList& params) {
  QSqlQuery q(DemoDM->democnn());
  EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
  for (int i = 0; i < params.size(); ++i) q.bindValue(i, params[i]);
  EXPECT_TRUE(q.exec()) << sql.toStdString() << ": " << q.lastError().text().toStdString();
  return q;
}
}  // namespace

void ProgramFolderFixture::Exec(const QString& sql, const QVariantList& params) {
  RunSql(sql, params);
}

QVariant ProgramFolderFixture::Scalar(const QString& sql, const QVariantList& params) {
  QSqlQuery q = RunSql(sql, params);
  return q.next() ? q.value(0) : QVariant();
}

QList<QVariantMap> ProgramFolderFixture::Rows(const QString& sql, const QVariantList& params) {
  QSqlQuery q = RunSql(sql, params);
  QList<QVariantMap> out;
  while (q.next()) {
    QVariantMap row;
    QSqlRecord rec = q.record();
    // Keys are the column names as the select gives them, so a name that repeats keeps only its
    // last column.
    for (int i = 0; i < rec.count(); ++i) row[rec.fieldName(i)] = q.value(i);
    out << row;
  }
  return out;
}

}  // namespace tessaly::test

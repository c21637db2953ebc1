// The store maker: makes a new store file with the schema, at the newest
// layout version, and the built-in operator "005".  Usage:
//   makestore FILE [--password P] [--force]
// The password of "005" defaults to "1"; it is stored only as a hash.
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

#include "frame/password.h"
#include "frame/storelayout.h"
#include "frame/storeschema.h"

namespace {

int Fail(const QString& text) {
  std::fprintf(stderr, "makestore: %s\n", qPrintable(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QString file, password = QStringLiteral("1");
  bool force = false;
  for (int i = 0; i < args.size(); ++i) {
    if (args[i] == "--password" && i + 1 < args.size())
      password = args[++i];
    else if (args[i] == "--force")
      force = true;
    else if (file.isEmpty() && !args[i].startsWith("--"))
      file = args[i];
    else
      return Fail("usage: makestore FILE [--password P] [--force]");
  }
  if (file.isEmpty()) return Fail("usage: makestore FILE [--password P] [--force]");
  if (QFile::exists(file)) {
    if (!force) return Fail(QStringLiteral("%1 exists; nothing was changed").arg(file));
    if (!QFile::remove(file)) return Fail(QStringLiteral("cannot remove %1").arg(file));
  }
  const QStringList schema = tessaly::SchemaStatements();
  if (schema.isEmpty()) return Fail("the schema is missing from the program");

  int rc = 0;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "store");
    db.setDatabaseName(file);
    if (!db.open()) return Fail(db.lastError().text());
    QSqlQuery q(db);
    db.transaction();
    for (const QString& statement : schema) {
      if (!q.exec(statement)) {
        rc = Fail(q.lastError().text());
        break;
      }
    }
    // The upgrade steps from the schema's first layout to the newest, with
    // their indexes, and the newest layout version.
    if (rc == 0) {
      const QString failed = tessaly::RunStoreUpgrade(db, 0);
      if (!failed.isEmpty()) rc = Fail(failed);
    }
    if (rc == 0) {
      q.prepare("insert into zgxxb(py, zgxm, mm) values(:py, :zgxm, :mm)");
      q.bindValue(":py", QStringLiteral("005"));
      q.bindValue(":zgxm", QStringLiteral("系统管理员"));
      q.bindValue(":mm", tessaly::HashPassword(password));
      if (!q.exec()) rc = Fail(q.lastError().text());
    }
    if (rc == 0)
      db.commit();
    else
      db.rollback();
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("store");
  if (rc != 0) QFile::remove(file);
  return rc;
}

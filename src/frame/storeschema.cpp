#include "frame/storeschema.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace tessaly {

namespace {

// Table name -> its column names (lower case).
using Columns = QHash<QString, QSet<QString>>;

Columns TablesOf(const QSqlDatabase& db) {
  Columns out;
  QSqlQuery tables(db);
  if (!tables.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) return out;
  QStringList names;
  while (tables.next()) names << tables.value(0).toString();
  if (tables.lastError().isValid()) return {};
  for (const QString& name : names) {
    QSqlQuery info(db);
    // The name comes from the schema table itself; quotes inside are doubled.
    QString quoted = name;
    quoted.replace('"', QStringLiteral("\"\""));
    if (!info.exec(QStringLiteral("pragma table_info(\"%1\")").arg(quoted))) continue;
    QSet<QString>& cols = out[name.toLower()];
    while (info.next()) cols.insert(info.value(1).toString().toLower());
    if (info.lastError().isValid()) return {};
  }
  return out;
}

// The tables and columns of the schema, read from a database made from it in memory.
Columns SchemaTables() {
  static const Columns tables = [] {
    Columns out;
    const QString name = QStringLiteral("tessaly_schema_reference");
    {
      QSqlDatabase mem = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      mem.setDatabaseName(QStringLiteral(":memory:"));
      if (mem.open()) {
        QSqlQuery q(mem);
        for (const QString& statement : SchemaStatements()) q.exec(statement);
        out = TablesOf(mem);
        mem.close();
      }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
  }();
  return tables;
}

}  // namespace

QStringList SchemaStatements() {
  QFile file(QStringLiteral(":/schema.sql"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  // Statements end with ";" at a line end; comment lines are dropped.
  QStringList out;
  QString statement;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    if (line.trimmed().startsWith(QStringLiteral("--"))) continue;
    statement += line + '\n';
    if (line.trimmed().endsWith(';')) {
      out << statement;
      statement.clear();
    }
  }
  return out;
}

bool HoldsStoreSchema(const QSqlDatabase& db) {
  const Columns wanted = SchemaTables();
  if (wanted.isEmpty()) return false;
  const Columns present = TablesOf(db);
  for (auto it = wanted.begin(); it != wanted.end(); ++it) {
    auto found = present.find(it.key());
    if (found == present.end() || !found->contains(it.value())) return false;
  }
  return true;
}

}  // namespace tessaly

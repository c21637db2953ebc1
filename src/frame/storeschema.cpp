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

// A column of the schema as "pragma table_info" gives it.
struct SchemaColumn {
  QString name;
  QString type;
  bool key = false;
};

Columns TablesOf(const QSqlDatabase& db) {
  Columns out;
  QSqlQuery tables(db);
  if (!tables.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
    return out;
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

// The schema made in memory: its tables and columns, and each table's
// columns in their order with their declared types.
struct Reference {
  Columns tables;
  QHash<QString, QList<SchemaColumn>> columns;
};

const Reference& SchemaReference() {
  static const Reference reference = [] {
    Reference out;
    const QString name = QStringLiteral("tessaly_schema_reference");
    {
      QSqlDatabase mem = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
      mem.setDatabaseName(QStringLiteral(":memory:"));
      if (mem.open()) {
        QSqlQuery q(mem);
        for (const QString& statement : SchemaStatements()) q.exec(statement);
        out.tables = TablesOf(mem);
        for (auto it = out.tables.cbegin(); it != out.tables.cend(); ++it) {
          QSqlQuery info(mem);
          info.exec(QStringLiteral("pragma table_info(%1)").arg(it.key()));
          QList<SchemaColumn>& cols = out.columns[it.key()];
          while (info.next())
            cols.append({info.value(1).toString().toLower(), info.value(2).toString(),
                         info.value(5).toInt() != 0});
        }
        mem.close();
      }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
  }();
  return reference;
}

Columns SchemaTables() { return SchemaReference().tables; }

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

bool HoldsStoreTables(const QSqlDatabase& db) {
  const Columns wanted = SchemaTables();
  if (wanted.isEmpty()) return false;
  const Columns present = TablesOf(db);
  for (auto it = wanted.begin(); it != wanted.end(); ++it)
    if (!present.contains(it.key())) return false;
  return true;
}

QStringList MissingColumnStatements(const QSqlDatabase& db, QString* error) {
  const Columns present = TablesOf(db);
  const auto& schema = SchemaReference().columns;
  QStringList tables = schema.keys();
  tables.sort();
  QStringList out;
  for (const QString& table : tables) {
    auto found = present.find(table);
    if (found == present.end()) continue;
    for (const SchemaColumn& column : schema[table]) {
      if (found->contains(column.name)) continue;
      if (column.key) {
        // A key cannot be added to a table that has rows already.
        *error = QStringLiteral("表 %1 缺少关键列 %2").arg(table, column.name);
        return {};
      }
      out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                 .arg(table, column.name, column.type)
                 .trimmed();
    }
  }
  return out;
}

}  // namespace tessaly

#include "frame/storeindexes.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace tessaly {

const QStringList& StoreIndexStatements() {
  static const QStringList statements = {
      // Receipt lists: "drq>= :rq0 and drq<= :rq1".
      QStringLiteral("CREATE INDEX IF NOT EXISTS wy_djb_drq ON wy_djb(drq)"),
      // "pyzjh like :pyzjh or jkdw like :jkdw" with a prefix pattern.
      QStringLiteral("CREATE INDEX IF NOT EXISTS wy_djb_pyzjh ON wy_djb(pyzjh COLLATE NOCASE)"),
      QStringLiteral("CREATE INDEX IF NOT EXISTS wy_djb_jkdw ON wy_djb(jkdw COLLATE NOCASE)"),
      // The new-payer check "jkdwmc= :jkdwmc" compares exactly.
      QStringLiteral("CREATE INDEX IF NOT EXISTS wy_jkdwb_jkdwmc ON wy_jkdwb(jkdwmc)"),
  };
  return statements;
}

void AddMissingIndexes(const QSqlDatabase& db) {
  QSet<QString> existing;
  {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select name from sqlite_master where type = 'index'"))) return;
    while (q.next()) existing.insert(q.value(0).toString().toLower());
    // A listing broken off is no listing: write nothing to such a store.
    if (q.lastError().isValid()) return;
  }
  static const QRegularExpression name(QStringLiteral("EXISTS\\s+(\\w+)"));
  for (const QString& statement : StoreIndexStatements()) {
    if (existing.contains(name.match(statement).captured(1).toLower())) continue;
    QSqlQuery q(db);
    q.exec(statement);  // best effort, see the header
  }
}

}  // namespace tessaly

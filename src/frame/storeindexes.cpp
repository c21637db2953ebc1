#include "frame/storeindexes.h"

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

const QString& ReceiptNumberIndexStatement() {
  static const QString statement =
      QStringLiteral("CREATE INDEX IF NOT EXISTS wy_djb_xh ON wy_djb(xh)");
  return statement;
}

}  // namespace tessaly

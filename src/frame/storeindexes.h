#pragma once
// The indexes the program's statements rely on to stay quick on a store of
// many years: the date range and the payer prefix of the receipt lists, and
// the new-payer check.  The store maker makes them with the tables; the
// program adds those missing to an older store when it opens it (indexes
// only, never a change of a table).
//
// LIKE in SQLite ignores the case of ASCII letters, so a prefix LIKE can run
// over an index only when the index compares with NOCASE; the payer-name and
// initials indexes use it, which keeps every LIKE result as it was.
#include <QSqlDatabase>
#include <QStringList>

namespace tessaly {

// "CREATE INDEX IF NOT EXISTS ..." statements, one per index.
const QStringList& StoreIndexStatements();

// Creates the indexes the store lacks.  An index that cannot be made (a
// read-only file, a store without that table) is left out: the statements
// still work, only slower.  Writes nothing when every index exists.
void AddMissingIndexes(const QSqlDatabase& db);

}  // namespace tessaly

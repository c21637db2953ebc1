#pragma once
// The indexes the program's statements rely on to stay quick on a store of
// many years: the date range and the payer prefix of the receipt lists, and
// the new-payer check.  The first upgrade step of the store's layout makes
// them (frame/storelayout.h), for a new store and for an older one alike.
//
// LIKE in SQLite ignores the case of ASCII letters, so a prefix LIKE can run
// over an index only when the index compares with NOCASE; the payer-name and
// initials indexes use it, which keeps every LIKE result as it was.
#include <QStringList>

namespace tessaly {

// "CREATE INDEX IF NOT EXISTS ..." statements, one per index.
const QStringList& StoreIndexStatements();

}  // namespace tessaly

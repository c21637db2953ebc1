#pragma once
// The indexes the program's statements rely on to stay quick on a store of
// many years: the date range and the payer prefix of the receipt lists, the
// new-payer check, and the receipt number.  The upgrade steps of the store's
// layout make them (frame/storelayout.h), for a new store and for an older
// one alike: the first step the four of StoreIndexStatements, the second the
// receipt-number index.
//
// LIKE in SQLite ignores the case of ASCII letters, so a prefix LIKE can run
// over an index only when the index compares with NOCASE; the payer-name and
// initials indexes use it, which keeps every LIKE result as it was.
#include <QStringList>

namespace tessaly {

// "CREATE INDEX IF NOT EXISTS ..." statements, one per index.
const QStringList& StoreIndexStatements();

// "CREATE INDEX IF NOT EXISTS" of the receipt-number index (the save's and
// the next number's lookup by xh), as the schema makes it for a new store.
const QString& ReceiptNumberIndexStatement();

}  // namespace tessaly

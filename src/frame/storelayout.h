#pragma once
// The store's layout version.  "PRAGMA user_version" holds the number of
// upgrade steps a store has been through; the store maker writes the newest.
// A store of an earlier program (version 0: perhaps lacking columns added
// since, without the indexes) is brought forward when it is opened, all its
// steps in one transaction, so a step that fails leaves it as it was.  A store
// of a later program than this one is refused, never changed.
#include <QSqlDatabase>
#include <QString>

namespace tessaly {

// The layout this program writes and reads: the number of its upgrade steps.
int StoreLayoutVersion();

// Runs the upgrade steps after layout `from` and writes the newest version,
// inside the transaction the caller holds.  Empty on success, else the reason.
QString RunStoreUpgrade(const QSqlDatabase& db, int from);

enum class StoreLayout {
  Current,        // the store is at this program's layout (brought there if it was older)
  NotAStore,      // an empty, unreadable or foreign file, or a store lacking a table
  Newer,          // made by a later program: *reason says so
  UpgradeFailed,  // older, and could not be brought forward: *reason says why
};

// Checks an opened database file and brings a store of an earlier layout to
// this program's.  Writes nothing to a store that is current or newer, nor
// to a file that is no store.
StoreLayout BringStoreUpToDate(const QSqlDatabase& db, QString* reason);

}  // namespace tessaly

#pragma once
// The store's schema as the store maker writes it, and the check that an
// opened database file is such a store.
#include <QSqlDatabase>
#include <QStringList>

namespace tessaly {

// The statements of the schema, in order, each ending with ";".
QStringList SchemaStatements();

// True when db holds every table of the schema with every one of its columns
// (more tables or columns do no harm).  False for an empty or foreign file.
bool HoldsStoreSchema(const QSqlDatabase& db);

}  // namespace tessaly

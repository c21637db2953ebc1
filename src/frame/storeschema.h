#pragma once
// The store's schema as the store maker writes it, the check that an opened
// database file is such a store, and what an older store lacks of it.
#include <QSqlDatabase>
#include <QStringList>

namespace tessaly {

// The statements of the schema, in order, each ending with ";".
QStringList SchemaStatements();

// True when db holds every table of the schema with every one of its columns
// (more tables or columns do no harm).  False for an empty or foreign file.
bool HoldsStoreSchema(const QSqlDatabase& db);

// True when db holds every table of the schema, whatever their columns: a
// store, perhaps of an earlier layout.  False for an empty or foreign file.
bool HoldsStoreTables(const QSqlDatabase& db);

// "ALTER TABLE ... ADD COLUMN ..." for every column of the schema that a
// table of db lacks, with the schema's type, in the schema's order.  A lacking
// key column cannot be added: the list is empty and *error says which.
QStringList MissingColumnStatements(const QSqlDatabase& db, QString* error);

}  // namespace tessaly

#pragma once

#include "Persistence/Firebird/FbDatabase.h"

#include <QString>

namespace velmora {

// Schema version that a new database gets and that the program expects.
constexpr int kSchemaMajorVersion = 6;
constexpr int kSchemaMinorVersion = 6;

// The creation script of an empty database of the current schema version.
QString schemaCreationScript();

// Creates a new database file at params (embedded or on a server) and fills it
// with the schema and its delivered rows. Fails when the file exists; a
// database left half-made by a failure is dropped again.
void createDatabase(const fb::ConnectionParams& params);

}  // namespace velmora

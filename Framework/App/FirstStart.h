#pragma once

class TGlobalState;

namespace velmora {

// A newcomer gets a working, empty system: when global.ini names no database,
// the local database velmora.fdb in the settings folder is created (unless it
// exists) and entered with an empty server and the user SYSDBA.
// Returns true when it configured the local database.
bool ConfigureLocalDatabaseOnFirstStart(TGlobalState& state);

}  // namespace velmora

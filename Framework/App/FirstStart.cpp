#include "Framework/App/FirstStart.h"

#include "Framework/Base/IniFile.h"
#include "Framework/Base/SettingsFolder.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/Schema/DatabaseCreator.h"

#include <QFile>

namespace velmora {

bool ConfigureLocalDatabaseOnFirstStart(TGlobalState& state)
{
  // Only a true first start: an installation whose connection settings are
  // merely incomplete must not silently get a new, empty database.
  if (TIniFile(state.SystemPath()).SectionExists(QStringLiteral("Database")))
    return false;
  const QString path = state.AppDataFolder() + QStringLiteral("velmora.fdb");
  if (!QFile::exists(path)) {
    fb::ConnectionParams params;
    params.path = path;
    params.user = QStringLiteral("SYSDBA");
    createDatabase(params);
    QFile::setPermissions(path, settingsFilePermissions(path));
  }
  state.SetDBServer(QString());
  state.SetDBPath(path);
  state.SetDBUsername(QStringLiteral("SYSDBA"));
  return true;
}

}  // namespace velmora

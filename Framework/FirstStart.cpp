#include "Framework/FirstStart.h"

#include "Framework/GlobalState.h"
#include "Framework/IniFile.h"
#include "Framework/SettingsFolder.h"
#include "Persistence/DatabaseCreator.h"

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

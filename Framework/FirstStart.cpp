#include "Framework/FirstStart.h"

#include "Framework/GlobalState.h"
#include "Framework/SettingsFolder.h"
#include "Persistence/DatabaseCreator.h"

#include <QFile>

namespace velmora {

bool ConfigureLocalDatabaseOnFirstStart(TGlobalState& state)
{
  if (!state.DBPath().trimmed().isEmpty())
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

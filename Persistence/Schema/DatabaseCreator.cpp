/*
 * Builds a new database from the schema script held in the program's resources. The script is read
 * and split before anything is created, so a missing resource fails without leaving a file.
 */
#include "Persistence/Schema/DatabaseCreator.h"

#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbScript.h"

#include <QFile>

namespace velmora {

QString schemaCreationScript()
{
  QFile file(QStringLiteral(":/schema/velmora-6.6.sql"));
  if (!file.open(QIODevice::ReadOnly))
    throw fb::Error(fb::Error::Kind::General, QStringLiteral("Das Datenbankschema fehlt im Programm."));
  return QString::fromUtf8(file.readAll());
}

void createDatabase(const fb::ConnectionParams& params)
{
  const QStringList statements = fb::splitScript(schemaCreationScript());

  // Only an embedded path can be checked for an existing file here.
  if (params.isEmbedded() && QFile::exists(params.path))
    throw fb::Error(fb::Error::Kind::General,
                    QStringLiteral("Die Datenbankdatei \"%1\" gibt es bereits.").arg(params.path));

  fb::Database db;
  db.create(params);
  try {
    fb::runScript(db, statements);
    db.detach();
  } catch (...) {
    db.drop();  // a half-made database is of no use to anybody
    throw;
  }
}

}  // namespace velmora

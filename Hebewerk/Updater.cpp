/*
 * Updates a database of major version 6 in place. TUpdater::Run reads the connection settings,
 * connects, and then goes through levels 0 to 5. At each level it compares the level with the
 * minor version read at that moment, and runs an update only when the two are equal. Levels 0 to 2
 * run compiled step lists; levels 3 to 5 run "---TASK:" resource scripts through TSQLCommands. At
 * minor version 6 the password column is widened and clear passwords are hashed. Each step commits
 * in its own transaction and reports through the sink, and Run turns errors into sink lines.
 */
#include "Hebewerk/Updater.h"

#include "Framework/Base/PasswordHash.h"
#include "Framework/Base/SharedSettings.h"
#include "Framework/Base/TransactionGuard.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"

#include <QFile>
#include <QStringList>
#include <utility>

namespace hebewerk {

void TSQLCommands::Execute(const QString& resourceName)
{
  QFile file(QStringLiteral(":/hebewerk/") + resourceName);
  if (!file.open(QIODevice::ReadOnly))
    throw fb::Error(fb::Error::Kind::General, QStringLiteral("Das Update \"%1\" fehlt im Programm.").arg(resourceName));
  ExecuteText(QString::fromUtf8(file.readAll()));
}

void TSQLCommands::ExecuteText(const QString& script)
{
  static const QString marker = QStringLiteral("---TASK:");
  bool collecting = false;
  QString description, statement;
  // A trailing '\r' is chopped, so scripts with CRLF line endings parse the same as LF ones.
  for (const QString& rawLine : script.split(QLatin1Char('\n'))) {
    QString line = rawLine;
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    // A new marker ends the task being collected, which runs before the new description is read.
    // Text before the first marker is ignored.
    if (collecting && line.startsWith(marker)) {
      runTask(description, statement);
      collecting = false;
    }
    if (!collecting) {
      if (line.startsWith(marker)) {
        description = line.mid(marker.size()).trimmed();
        statement.clear();
        collecting = true;
      }
      continue;
    }
    // Each line is trimmed and joined after a newline. For example, "---TASK: A", "  create x",
    // "---TASK: B" runs "\ncreate x" under description A.
    statement += QLatin1Char('\n') + line.trimmed();
  }
  // The last task runs only if its text holds more than whitespace. A task closed by a following
  // marker is run without this check.
  if (collecting && !statement.trimmed().isEmpty())
    runTask(description, statement);
}

void TSQLCommands::runTask(const QString& description, const QString& statement)
{
  m_sink(description);
  // Commit follows ExecuteStmt, so a statement that throws leaves its transaction uncommitted and
  // ends the whole script.
  TTransactionGuard transaction(m_db);
  m_db.ExecuteStmt(statement);
  transaction.commit();
}

TUpdater::TUpdater(TDMBase& db, QString settingsFolder, TMessageSink sink)
    : m_db(db), m_settingsFolder(std::move(settingsFolder)), m_sink(std::move(sink))
{}

void TUpdater::Run()
{
  // Only std::exception is caught. The empty line separates the error from the progress log above
  // it.
  try {
    runAll();
  } catch (const std::exception& e) {
    m_sink(QString());
    m_sink(QStringLiteral("Es trat folgender Fehler auf:"));
    m_sink(QString::fromUtf8(e.what()));
  }
}

void TUpdater::runAll()
{
  m_sink(QStringLiteral("Verbindungsdaten ermitteln"));
  const TSharedSettings settings(m_settingsFolder);  // the main program's own reading of global.ini
  m_db.SetServer(settings.DBServer());
  m_db.SetPath(settings.DBPath());
  m_db.SetUser(settings.DBUsername());
  m_db.SetPassword(settings.DBPassword());
  m_sink(QStringLiteral("DB: ") + m_db.Server() + QLatin1Char(':') + m_db.Path());

  m_sink(QStringLiteral("Mit Datenbank verbinden."));
  m_db.Connect();
  m_sink(QStringLiteral("Verbindung hergestellt."));

  m_sink(QStringLiteral("Überprüfe Hauptversion"));
  // Levels 0 to 5 stand for updates 6.1 to 6.6. For example, with minor version 3, levels 0 to 2
  // report themselves as done and level 3 runs Update6_4.
  if (m_db.GetMajorVersion() == 6) {
    m_sink(QStringLiteral("Passende Hauptversion gefunden."));
    for (int level = 0; level <= 5; ++level)
      runUpdate(level);
    if (m_db.GetMinorVersion() == 6) {
      widenPasswordColumn();
      hashPasswords();
    }
  } else {
    m_sink(QStringLiteral("Falsche Hauptversion der Datenbank. Konvertierung abgebrochen"));
  }
  m_sink(QStringLiteral("Aktuelle Datenbankversion: %1.%2").arg(m_db.GetMajorVersion()).arg(m_db.GetMinorVersion()));

  m_sink(QStringLiteral("Verbindung trennen."));
  m_db.Disconnect();
  m_sink(QStringLiteral("Verbindung getrennt."));
  m_sink(QStringLiteral("Aktualisierung abgeschlossen."));
}

void TUpdater::runUpdate(int level)
{
  const int minor = m_db.GetMinorVersion();
  // A minor version below the level means an earlier update did not bring the version up to this
  // level.
  if (minor < level) {
    m_sink(QStringLiteral("Notwendige Updates fehlen."));
    return;
  }
  if (minor > level) {
    m_sink(QStringLiteral("Update für Unterversion %1 bereits durchgeführt.").arg(level + 1));
    return;
  }
  m_sink(QStringLiteral("Update für Unterversion %1 wird durchgeführt.").arg(level + 1));
  TSQLCommands scripts(m_db, m_sink);
  switch (level) {
    case 0: runSteps(Update61Steps()); break;
    case 1: runSteps(Update62Steps()); break;
    case 2: runSteps(Update63Steps()); break;
    case 3: scripts.Execute(QStringLiteral("Update6_4")); break;
    case 4: scripts.Execute(QStringLiteral("Update6_5")); break;
    case 5: scripts.Execute(QStringLiteral("Update6_6")); break;
  }
  m_sink(QStringLiteral("Update für Unterversion %1 abgeschlossen.").arg(level + 1));
}

void TUpdater::runSteps(const QList<TUpdateStep>& steps)
{
  for (const TUpdateStep& step : steps) {
    m_sink(step.Description);
    TTransactionGuard transaction(m_db);
    // A step with a SkipWhen query runs only when that query counts zero. The transaction commits
    // either way.
    if (step.SkipWhen.isEmpty() || m_db.Count(step.SkipWhen) == 0)
      m_db.ExecuteStmt(step.Statement);
    transaction.commit();
  }
}

// The user passwords are stored as hashes, which need more room than the
// 30 characters of older databases.
void TUpdater::widenPasswordColumn()
{
  m_sink(QStringLiteral("Kennwortspalte erweitern."));
  TTransactionGuard transaction(m_db);
  // Yields the column's declared length, or 0 when it has none. Widening happens only below 255,
  // so a rerun changes nothing.
  const int length =
      m_db.Count(QStringLiteral("select coalesce(f.rdb$character_length, 0) from rdb$relation_fields rf "
                                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                "where rf.rdb$relation_name = 'ANWENDER' and rf.rdb$field_name = 'PASSWORT'"));
  if (length < 255)
    m_db.ExecuteStmt(QStringLiteral("alter table Anwender alter Passwort type varchar(255)"));
  transaction.commit();
}

// Older databases hold the passwords as typed, and login hashes only the row
// of the user who logs in: one who never does would keep it in clear for good.
// Null (the placeholder user) stays null; an empty password is a password.
void TUpdater::hashPasswords()
{
  // Reading and all updates share one transaction, committed only after every row has been
  // written.
  TTransactionGuard transaction(m_db);
  QList<std::pair<int, QString>> clear;
  {
    fb::Query q(m_db.Transaction(),
                QStringLiteral("select Id, Passwort from Anwender where Passwort is not null order by Id"));
    fb::Cursor cursor(q);
    for (; !q.eof(); q.next()) {
      const QString stored = q.field("Passwort").asText();
      // Values that are already hashes are left alone, so a rerun never hashes a hash.
      if (!velmora::passwords::IsHash(stored))
        clear.append({q.field("Id").asInt(), stored});
    }
  }
  fb::Query update(m_db.Transaction(), QStringLiteral("update Anwender set Passwort = :Passwort where Id = :Id"));
  for (const auto& [id, password] : clear) {
    update.setText(QStringLiteral("Passwort"), velmora::passwords::Hash(password));
    update.setInt(QStringLiteral("Id"), id);
    update.execute();
  }
  transaction.commit();
  // The count covers only the rows hashed in this run.
  m_sink(QStringLiteral("Kennwörter verschlüsselt: %1.").arg(clear.size()));
}

}  // namespace hebewerk

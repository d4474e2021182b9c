#include "Persistence/BackupRestore.h"

#include "Framework/Base/Exceptions.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbServices.h"
#include "Persistence/Firebird/FbTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {

namespace {

void addLine(QStringList& msgs, const ServiceCallback& callback, const QString& line)
{
  msgs << line;
  if (callback)
    callback();
}

// Hands the job's lines to msgs as they arrive, calling back after each and
// once at the end; the step hook sees the job's first line.
void runService(TDMMain& dm, const QString& step, QStringList& msgs, const ServiceCallback& callback,
                const std::function<void(const fb::Services::LineCallback&)>& job)
{
  bool first = true;
  job([&](const QString& line) {
    addLine(msgs, callback, line);
    if (first) {
      first = false;
      dm.RestoreStep(step);
    }
  });
  if (callback)
    callback();
}

// Files the embedded engine creates in this process while it lives are
// readable by their owner only.
class PrivateFileMask {
public:
  PrivateFileMask() : m_oldMask(::umask(S_IRWXG | S_IRWXO)) {}
  ~PrivateFileMask() { ::umask(m_oldMask); }
  PrivateFileMask(const PrivateFileMask&) = delete;
  PrivateFileMask& operator=(const PrivateFileMask&) = delete;

private:
  mode_t m_oldMask;
};

fb::ConnectionParams at(fb::ConnectionParams params, const QString& path)
{
  params.path = path;
  return params;
}

// Where the old database (or, for a server, its safety backup) waits beside the database.
QString asidePath(const QString& databasePath)
{
  return databasePath + QStringLiteral(".vor-wiederherstellung-") +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Where a backup is restored to first, beside the database.
QString probePath(const QString& databasePath)
{
  return databasePath + QStringLiteral(".wiederherstellung");
}

QString errnoText()
{
  return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename is on the disk only once its folder is.
void syncFolder(const QString& file)
{
  const int fd = ::open(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

void renameFile(const QString& from, const QString& to)
{
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
    throw EPersistenceException(
        QStringLiteral("Die Datei %1 kann nicht in %2 umbenannt werden: %3").arg(from, to, errnoText()));
  syncFolder(to);
}

// Two names of one file (the second link keepAside makes): a rename between
// them does nothing at all.
bool sameFile(const QString& a, const QString& b)
{
  struct stat sa = {}, sb = {};
  return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Keeps the current database under a second name while its own name goes to
// the new one: a second link leaves the database's path filled at every moment.
// Where links are impossible the file is renamed; the journal covers the gap.
void keepAside(const QString& database, const QString& previous)
{
  if (::link(QFile::encodeName(database).constData(), QFile::encodeName(previous).constData()) == 0) {
    syncFolder(previous);
    return;
  }
  renameFile(database, previous);
}

// What identifies a database: its schema version and the moment it was
// created (a restore creates it anew). Throws when it is no Velmora database.
struct Identity {
  QString version;
  QString created;
};

Identity identityOf(fb::Database& db)
{
  Identity id;
  fb::Transaction transaction(db);
  transaction.start();
  {
    fb::Query q(transaction, QStringLiteral("select WERT from VERSIONINFO order by ID"));
    q.open();
    QStringList parts;
    for (; !q.eof(); q.next())
      parts << QString::number(q.field(0).asInt());
    id.version = parts.join(QLatin1Char('.'));
  }
  {
    fb::Query q(transaction, QStringLiteral("select cast(MON$CREATION_DATE as varchar(40)) from MON$DATABASE"));
    q.open();
    id.created = q.field(0).asText();
  }
  transaction.commit();
  if (id.version.count(QLatin1Char('.')) != 1)
    throw EPersistenceException(QStringLiteral("Die Versionsangabe der Datenbank fehlt oder ist unvollständig."));
  return id;
}

Identity identityOf(const fb::ConnectionParams& params)
{
  fb::Database db;
  db.attach(params);
  const Identity id = identityOf(db);
  db.detach();
  return id;
}

// Attachments of other programs would keep working on the old database file
// (this computer) or make the replace fail halfway (a server).
void refuseWhileInUseElsewhere(TDMMain& dm)
{
  fb::Transaction transaction(dm.Database());
  transaction.start();
  fb::Query q(transaction, QStringLiteral("select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> "
                                          "CURRENT_CONNECTION and MON$SYSTEM_FLAG = 0"));
  q.open();
  const int others = q.field(0).asInt();
  q.close();
  transaction.commit();
  if (others > 0)
    throw EPersistenceException(
        QStringLiteral("Die Datenbank wird noch von %1 anderen Verbindung(en) benutzt, etwa an einem anderen "
                       "Arbeitsplatz oder durch eine laufende Auswertung. Bitte beenden Sie diese zuerst; die "
                       "Datenbank bleibt unverändert.")
            .arg(others));
}

void dropProbe(const fb::ConnectionParams& probe, QStringList& msgs, const ServiceCallback& callback)
{
  if (probe.isEmbedded()) {
    if (QFile::exists(probe.path) && !QFile::remove(probe.path))
      addLine(msgs, callback, QStringLiteral("Die Probedatenbank %1 konnte nicht entfernt werden.").arg(probe.path));
    return;
  }
  try {
    fb::Database::removeFile(probe);
  } catch (const fb::Error&) {
    // a probe that never came to be
  }
}

void removeSafetyBackup(const fb::ConnectionParams& safety, QStringList& msgs, const ServiceCallback& callback)
{
  try {
    fb::Database::removeFile(safety);
  } catch (const fb::Error& e) {
    addLine(msgs, callback,
            QStringLiteral("Die Sicherheitskopie %1 konnte nicht entfernt werden (%2); sie kann gelöscht werden.")
                .arg(safety.path, e.message()));
  }
}

// Whether the program may move the database's files itself: the local
// database, or a server on this computer whose folder this user may write.
bool mayMoveFiles(TDMMain& dm, const fb::ConnectionParams& params)
{
  if (params.isEmbedded())
    return true;
  if (!dm.IsLocalToServer() || !QFileInfo::exists(params.path))
    return false;
  const QByteArray folder = QFile::encodeName(QFileInfo(params.path).absolutePath());
  return ::access(folder.constData(), W_OK | X_OK) == 0;
}

void restoreInto(TDMMain& dm, const QString& step, const QString& backupFile, const fb::ConnectionParams& target,
                 QStringList& msgs, const ServiceCallback& callback)
{
  const PrivateFileMask mask;
  runService(dm, step, msgs, callback,
             [&](const fb::Services::LineCallback& onLine) { fb::Services::restore(backupFile, target, onLine); });
}

// This computer: the probe takes the database's name in one rename; the old
// database stays beside it until the program works on the new one.
void switchFiles(TDMMain& dm, const TRestoreJournal& journal, TRestoreJournal::Entry entry, const Identity& probeId,
                 QStringList& msgs, const ServiceCallback& callback)
{
  const fb::ConnectionParams params = dm.ConnectionParams();
  entry.phase = TRestoreJournal::Phase::Switch;
  // A restore into a new file has no old database to keep.
  const bool hadDatabase = QFileInfo::exists(params.path);
  // The restored file takes the access rights the database file had (the engine makes its files group-writable).
  if (params.isEmbedded() && hadDatabase)
    QFile::setPermissions(entry.probe, QFile::permissions(params.path));
  if (hadDatabase)
    entry.previous = asidePath(params.path);
  journal.Write(entry);
  dm.RestoreStep(QStringLiteral("switch"));

  dm.Disconnect();
  if (hadDatabase) {
    keepAside(params.path, entry.previous);
    dm.RestoreStep(QStringLiteral("aside"));
  }
  renameFile(entry.probe, params.path);
  if (hadDatabase)
    addLine(msgs, callback,
            QStringLiteral("Die wiederhergestellte Datenbank ist an ihrem Platz; die bisherige liegt bis zum Ende "
                           "unter %1.")
                .arg(entry.previous));

  entry.phase = TRestoreJournal::Phase::Reconnect;
  journal.Write(entry);
  dm.RestoreStep(QStringLiteral("reconnect"));
  dm.Connect();
  if (identityOf(dm.Database()).created != probeId.created) {
    dm.Disconnect();
    throw EPersistenceException(
        QStringLiteral("Das Programm ist noch mit der bisherigen Datenbank verbunden. Bitte beenden Sie Velmora und "
                       "starten Sie es neu; der nächste Start schließt die Wiederherstellung ab."));
  }
  dm.RestoreStep(QStringLiteral("done"));
  if (hadDatabase && QFile::exists(entry.previous) && !QFile::remove(entry.previous))
    addLine(msgs, callback,
            QStringLiteral("Die bisherige Datenbank %1 konnte nicht entfernt werden; sie kann gelöscht werden.")
                .arg(entry.previous));
  journal.Remove();
}

// Another computer: the program cannot rename the server's files, so a
// backup of the current database on the server's disk keeps it until the
// restored one answered.
void replaceOnServer(TDMMain& dm, const TRestoreJournal& journal, TRestoreJournal::Entry entry,
                     const QString& restoreName, QStringList& msgs, const ServiceCallback& callback)
{
  const fb::ConnectionParams params = dm.ConnectionParams();
  entry.phase = TRestoreJournal::Phase::SafetyBackup;
  entry.safetyBackup = asidePath(params.path) + QStringLiteral(".gbk");
  journal.Write(entry);
  const fb::ConnectionParams safety = at(params, entry.safetyBackup);
  addLine(msgs, callback,
          QStringLiteral("Sicherheitskopie: die bisherige Datenbank wird auf dem Server nach %1 gesichert.")
              .arg(entry.safetyBackup));
  try {
    runService(dm, QStringLiteral("safety"), msgs, callback, [&](const fb::Services::LineCallback& onLine) {
      fb::Services::backup(params, entry.safetyBackup, onLine);
    });
  } catch (...) {
    removeSafetyBackup(safety, msgs, callback);
    journal.Remove();
    throw;
  }

  entry.phase = TRestoreJournal::Phase::Replace;
  journal.Write(entry);
  addLine(msgs, callback,
          QStringLiteral("Die Sicherung ist vollständig; die Datenbank %1 wird ersetzt.").arg(params.path));
  dm.Disconnect();
  try {
    dm.RestoreStep(QStringLiteral("replacing"));
    restoreInto(dm, QStringLiteral("replace"), restoreName, params, msgs, callback);
    dm.RestoreStep(QStringLiteral("reconnect"));
    dm.Connect();
    identityOf(dm.Database());
  } catch (const std::exception& e) {
    const QString how =
        QStringLiteral("Die Wiederherstellung ist fehlgeschlagen. Die bisherige Datenbank ist auf dem Server als "
                       "%1 gesichert. Velmora bietet jetzt und bei jedem Start an, sie zurückzuholen, bis das "
                       "entschieden ist; von Hand stellt sie „gbak -c -rep“ auf dem Server aus dieser Datei wieder "
                       "her.")
            .arg(entry.safetyBackup);
    addLine(msgs, callback, how);
    try {
      dm.Connect();
    } catch (const std::exception&) {
      // the message says what to do
    }
    throw EPersistenceException(how + QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
  }
  dm.RestoreStep(QStringLiteral("done"));
  removeSafetyBackup(safety, msgs, callback);
  journal.Remove();
}

}  // namespace

void Backup(TDMMain& dm, const QString& backupName, QStringList& msgs, const ServiceCallback& callback)
{
  const fb::ConnectionParams params = dm.ConnectionParams();
  // A server on another computer writes the name on its own disk.
  const bool onThisComputer = params.isEmbedded() || dm.IsLocalToServer();
  // A file under the chosen name is a whole backup: the service writes under a
  // name of its own, which gets the chosen one only when the job has ended well.
  const QFileInfo target(backupName);
  const bool viaTemporary =
      onThisComputer &&
      (params.isEmbedded() || ::access(QFile::encodeName(target.absolutePath()).constData(), W_OK | X_OK) == 0);
  const QString written = viaTemporary ? backupName + QLatin1String(kUnfinishedBackupSuffix) : backupName;
  msgs.clear();
  if (viaTemporary) {
    // What a backup that died left behind is no backup.
    const QDir folder = target.absoluteDir();
    const QStringList leftovers =
        folder.entryList({QStringLiteral("*") + QLatin1String(kUnfinishedBackupSuffix)}, QDir::Files | QDir::Hidden);
    for (const QString& name : leftovers)
      QFile::remove(folder.filePath(name));
  }
  const bool existedBefore = QFileInfo::exists(written);
  try {
    const PrivateFileMask mask;
    runService(dm, QStringLiteral("backup"), msgs, callback,
               [&](const fb::Services::LineCallback& onLine) { fb::Services::backup(params, written, onLine); });
    // The embedded engine writes the file in this process under the mask; a
    // server's file is restricted as far as this user may.
    if (onThisComputer && QFile::exists(written))
      QFile::setPermissions(written, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (viaTemporary)
      renameFile(written, backupName);
  } catch (...) {
    if (onThisComputer && QFileInfo::exists(written) && (viaTemporary || !existedBefore) && !QFile::remove(written) &&
        QFileInfo::exists(written))
      addLine(msgs, callback,
              QStringLiteral("Die unvollständige Datei %1 konnte nicht entfernt werden; sie ist keine Sicherung.")
                  .arg(written));
    throw;
  }
  msgs << QStringLiteral("Fertig");
}

void Restore(TDMMain& dm, const QString& restoreName, QStringList& msgs, const ServiceCallback& callback)
{
  const fb::ConnectionParams params = dm.ConnectionParams();
  msgs.clear();
  const TRestoreJournal journal(dm.RestoreJournalPath());
  if (journal.Exists())
    throw EPersistenceException(
        QStringLiteral("Eine frühere Wiederherstellung ist nicht abgeschlossen. Bitte starten Sie Velmora neu; der "
                       "Start zeigt, wo die Datenbanken liegen, und bietet den nächsten Schritt an."));
  const bool moveFiles = mayMoveFiles(dm, params);
  if (dm.IsConnected())
    refuseWhileInUseElsewhere(dm);

  // A backup file that breaks off is restored up to its end and leaves the
  // database half replaced. So the file must restore whole into a probe
  // beside the database first; until then the database stays as it is.
  TRestoreJournal::Entry entry;
  entry.phase = TRestoreJournal::Phase::Probe;
  entry.server = params.server;
  entry.database = params.path;
  entry.backupFile = restoreName;
  entry.probe = probePath(params.path);
  entry.started = QDateTime::currentDateTime();
  journal.Write(entry);
  const fb::ConnectionParams probe = at(params, entry.probe);
  addLine(msgs, callback, QStringLiteral("Probe: die Sicherung wird nach %1 wiederhergestellt.").arg(probe.path));
  Identity probeId;
  try {
    restoreInto(dm, QStringLiteral("probe"), restoreName, probe, msgs, callback);
    probeId = identityOf(probe);
  } catch (...) {
    dropProbe(probe, msgs, callback);
    journal.Remove();
    throw;
  }

  if (moveFiles) {
    switchFiles(dm, journal, entry, probeId, msgs, callback);
  } else {
    dropProbe(probe, msgs, callback);
    replaceOnServer(dm, journal, entry, restoreName, msgs, callback);
  }
  msgs << QStringLiteral("Fertig");
}

TInterruptedRestore InspectInterruptedRestore(TDMMain& dm)
{
  TInterruptedRestore found;
  const TRestoreJournal journal(dm.RestoreJournalPath());
  if (!journal.Exists())
    return found;
  using Kind = TInterruptedRestore::Kind;
  using Phase = TRestoreJournal::Phase;
  const TRestoreJournal::Entry& e = found.entry = journal.Read();
  const QString when = e.started.isValid() ? e.started.toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
  const QString head = QStringLiteral("Eine Wiederherstellung der Datenbank %1 aus %2 (begonnen %3) wurde "
                                      "unterbrochen.\n\n")
                           .arg(e.database, e.backupFile, when);
  if (e.phase == Phase::Probe || e.phase == Phase::SafetyBackup || e.phase == Phase::None) {
    found.kind = Kind::Untouched;
    found.text = head + QStringLiteral("Sie brach ab, bevor sie die Datenbank ersetzte: die Datenbank ist unverändert. "
                                       "Die unvollständigen Dateien werden entfernt.");
    found.keepOldCaption = QStringLiteral("OK");
    return found;
  }
  if (e.phase == Phase::Switch || e.phase == Phase::Reconnect) {
    const bool database = QFileInfo::exists(e.database), probe = QFileInfo::exists(e.probe),
               previous = !e.previous.isEmpty() && QFileInfo::exists(e.previous);
    if (probe) {
      found.kind = Kind::NewBeside;
      found.text = head + QStringLiteral("Die bisherige Datenbank liegt unverändert unter %1; die wiederhergestellte "
                                         "und geprüfte liegt vollständig daneben unter %2.")
                              .arg(database ? e.database : e.previous, e.probe);
    } else if (database && previous) {
      found.kind = Kind::NewInPlace;
      found.text = head + QStringLiteral("Die wiederhergestellte Datenbank liegt bereits an ihrem Platz (%1); die "
                                         "bisherige liegt unter %2.")
                              .arg(e.database, e.previous);
    } else if (previous) {
      found.kind = Kind::OldBeside;
      found.text = head + QStringLiteral("Nur die bisherige Datenbank ist vorhanden (%1); sie kommt an ihren Platz "
                                         "zurück.")
                              .arg(e.previous);
      found.keepOldCaption = QStringLiteral("OK");
      return found;
    } else {
      // The journal was written before the files moved: the database is the one in place.
      found.kind = Kind::Untouched;
      found.text =
          head + QStringLiteral("Die Datenbank %1 ist die einzige vorhandene und bleibt in Gebrauch.").arg(e.database);
      found.keepOldCaption = QStringLiteral("OK");
      return found;
    }
    found.useNewCaption = QStringLiteral("Wiederhergestellte verwenden");
    found.keepOldCaption = QStringLiteral("Bisherige behalten");
    return found;
  }
  // Phase::Replace on a server of another computer.
  fb::ConnectionParams params = dm.ConnectionParams();
  params.server = e.server;
  params.path = e.database;
  bool whole = false;
  try {
    identityOf(params);
    whole = true;
  } catch (const std::exception&) {
  }
  found.kind = whole ? Kind::ReplacedWhole : Kind::ReplacedBroken;
  found.text = head +
               (whole ? QStringLiteral("Die Datenbank wurde dennoch vollständig wiederhergestellt.")
                      : QStringLiteral("Die Datenbank ist unvollständig und kann so nicht verwendet werden.")) +
               QStringLiteral(" Die bisherige Datenbank ist auf dem Server als %1 gesichert.").arg(e.safetyBackup);
  found.useNewCaption =
      whole ? QStringLiteral("Wiederhergestellte verwenden") : QStringLiteral("Wiederherstellung wiederholen");
  found.keepOldCaption = QStringLiteral("Bisherige zurückholen");
  return found;
}

void ResolveInterruptedRestore(TDMMain& dm, const TInterruptedRestore& found, bool useNew, QStringList& msgs)
{
  using Kind = TInterruptedRestore::Kind;
  const TRestoreJournal journal(dm.RestoreJournalPath());
  const TRestoreJournal::Entry& e = found.entry;
  if (found.kind == Kind::None)
    return;
  fb::ConnectionParams params = dm.ConnectionParams();
  params.server = e.server;
  params.path = e.database;
  dm.Disconnect();
  const ServiceCallback none;
  switch (found.kind) {
    case Kind::None: return;
    case Kind::Untouched:
      if (!e.probe.isEmpty() && e.probe != e.database)
        dropProbe(at(params, e.probe), msgs, none);
      if (!e.safetyBackup.isEmpty())
        removeSafetyBackup(at(params, e.safetyBackup), msgs, none);
      break;
    case Kind::NewBeside:
    case Kind::NewInPlace:
    case Kind::OldBeside:
      if (useNew && found.kind != Kind::OldBeside) {
        if (QFileInfo::exists(e.probe)) {
          const QString old = QFileInfo::exists(e.database) ? e.database : e.previous;
          if (params.isEmbedded() && QFileInfo::exists(old))
            QFile::setPermissions(e.probe, QFile::permissions(old));
          if (QFileInfo::exists(e.database) && !QFileInfo::exists(e.previous))
            keepAside(e.database, e.previous);
          renameFile(e.probe, e.database);
        }
        identityOf(params);  // the new one opens before the old one goes
        if (QFileInfo::exists(e.previous))
          QFile::remove(e.previous);
      } else {
        if (sameFile(e.previous, e.database))
          QFile::remove(e.previous);
        else if (QFileInfo::exists(e.previous))
          renameFile(e.previous, e.database);
        if (QFileInfo::exists(e.probe))
          QFile::remove(e.probe);
      }
      break;
    case Kind::ReplacedWhole:
    case Kind::ReplacedBroken: {
      // A whole new database is kept as it is; otherwise the chosen file replaces what is there.
      if (!useNew || found.kind == Kind::ReplacedBroken)
        fb::Services::restore(useNew ? e.backupFile : e.safetyBackup, params,
                              [&](const QString& line) { msgs << line; });
      identityOf(params);
      removeSafetyBackup(at(params, e.safetyBackup), msgs, none);
      break;
    }
  }
  journal.Remove();
}

}  // namespace velmora

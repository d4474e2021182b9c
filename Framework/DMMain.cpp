#include "Framework/DMMain.h"

#include "Framework/Exceptions.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbServices.h"

#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QThread>
#include <exception>
#include <sys/stat.h>

TDMMain::TDMMain() : m_databaseName(QStringLiteral(":")), m_wait([](int ms) { QThread::msleep(ms); }) {}

TDMMain::~TDMMain()
{
  try {
    Disconnect();
  } catch (...) {
  }
}

QString TDMMain::DBServername() const
{
  return fb::serverOfDatabaseName(m_databaseName);
}

QString TDMMain::DBPath() const
{
  return fb::pathOfDatabaseName(m_databaseName);
}

void TDMMain::SetDBServername(const QString& server)
{
  m_databaseName = fb::databaseName(server, DBPath());
}

void TDMMain::SetDBPath(const QString& path)
{
  m_databaseName = fb::databaseName(DBServername(), path);
}

fb::ConnectionParams TDMMain::ConnectionParams() const
{
  fb::ConnectionParams p;
  p.server = DBServername();
  p.path = DBPath();
  p.user = m_user;
  p.password = m_password;
  return p;
}

void TDMMain::Connect()
{
  if (m_database.isAttached())
    return;
  m_database.attach(ConnectionParams());
  m_transaction = std::make_unique<fb::Transaction>(m_database);
  m_transaction->setLockTimeout(m_lockTimeout);
}

void TDMMain::SetLockTimeout(int seconds)
{
  m_lockTimeout = seconds;
  if (m_transaction)
    m_transaction->setLockTimeout(seconds);
}

void TDMMain::Disconnect()
{
  if (m_transaction && m_transaction->isActive()) {
    restoreCursor();
    try {
      m_transaction->rollback();
    } catch (const fb::Error&) {
      // the connection goes anyway
    }
    runRollbackActions();
  }
  m_transaction.reset();
  m_database.detach();
}

void TDMMain::Reconnect()
{
  Disconnect();
  Connect();
}

bool TDMMain::IsConnected() const
{
  return m_database.isAttached();
}

bool TDMMain::InTransaction() const
{
  return m_transaction && m_transaction->isActive();
}

fb::Transaction& TDMMain::Transaction()
{
  if (!m_transaction)
    throw EConnectionLost(QStringLiteral("Keine Verbindung zur Datenbank"));
  return *m_transaction;
}

void TDMMain::StartTransaction()
{
  if (!IsConnected())
    throw EConnectionLost(QStringLiteral("Keine Verbindung zur Datenbank"));
  if (InTransaction())
    throw EPersistenceException(QStringLiteral("Transaktion aktiv"));

  for (int failures = 0;;) {
    try {
      m_transaction->start();
      break;
    } catch (const fb::Error&) {
      if (++failures >= 4)
        throw;
      m_wait(250 * failures);
    }
  }
  m_rollbackActions.clear();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_cursorSet = true;
  }
}

void TDMMain::restoreCursor()
{
  if (m_cursorSet) {
    QGuiApplication::restoreOverrideCursor();
    m_cursorSet = false;
  }
}

void TDMMain::Commit()
{
  if (!InTransaction())
    throw EPersistenceException(QStringLiteral("Keine Transaktion aktiv"));
  restoreCursor();
  m_transaction->commit();
  m_rollbackActions.clear();
}

void TDMMain::Rollback()
{
  if (!InTransaction())
    throw EPersistenceException(QStringLiteral("Keine Transaktion aktiv"));
  restoreCursor();
  try {
    m_transaction->rollback();
  } catch (...) {
    runRollbackActions();
    throw;
  }
  runRollbackActions();
}

void TDMMain::AddRollbackAction(std::function<void()> action)
{
  m_rollbackActions.push_back(std::move(action));
}

void TDMMain::runRollbackActions()
{
  std::vector<std::function<void()>> actions;
  actions.swap(m_rollbackActions);
  for (auto it = actions.rbegin(); it != actions.rend(); ++it)
    (*it)();
}

bool TDMMain::IsLocalServer(const QString& server, const QString& hostName, const QList<QHostAddress>& ownAddresses)
{
  // A port given as "host/port" does not change the host.
  const QString host = server.trimmed().section(QLatin1Char('/'), 0, 0);
  if (host.isEmpty())
    return true;  // the local database file
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("127.0.0.1"))
    return true;
  if (!hostName.isEmpty() && (host.compare(hostName, Qt::CaseInsensitive) == 0 ||
                              host.compare(hostName.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0))
    return true;
  for (const QHostAddress& a : ownAddresses)
    if (a.protocol() == QAbstractSocket::IPv4Protocol && a.toString() == host)
      return true;
  return false;
}

bool TDMMain::IsLocalToServer() const
{
  const QString hostName = QHostInfo::localHostName();
  QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
  addresses += QHostInfo::fromName(hostName).addresses();
  return IsLocalServer(DBServername(), hostName, addresses);
}

namespace {

// Appends the job's lines to msgs as they arrive, calling back after each and once at the end.
void runService(QStringList& msgs, const TDMMain::ServiceCallback& callback,
                const std::function<void(const fb::Services::LineCallback&)>& job)
{
  job([&](const QString& line) {
    msgs << line;
    if (callback)
      callback();
  });
  if (callback)
    callback();
}

void addLine(QStringList& msgs, const TDMMain::ServiceCallback& callback, const QString& line)
{
  msgs << line;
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

// A backup file holds every client's data: nobody but its owner may read it.
// The embedded engine writes it in this process, so the file mask covers it
// from its creation on; afterwards it is restricted once more, which fails
// harmlessly for the file of a server running as a user of its own.
class PrivateBackupFile {
public:
  PrivateBackupFile(QString path, bool onThisComputer) : m_path(std::move(path)), m_onThisComputer(onThisComputer) {}
  ~PrivateBackupFile()
  {
    if (m_onThisComputer && QFile::exists(m_path))
      QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  PrivateBackupFile(const PrivateBackupFile&) = delete;
  PrivateBackupFile& operator=(const PrivateBackupFile&) = delete;

private:
  QString m_path;
  bool m_onThisComputer;
  PrivateFileMask m_mask;
};

// What a file was before a backup: a failed backup that created or changed it
// left something that is no backup. The engine removes such a file itself, but
// may do so only after it has reported the failure.
struct FileState {
  explicit FileState(const QString& path)
  {
    const QFileInfo info(path);
    exists = info.exists();
    size = info.size();
    modified = info.lastModified();
  }
  bool operator==(const FileState&) const = default;
  bool exists;
  qint64 size;
  QDateTime modified;
};

// Where a backup is restored to first, beside the database.
QString probePath(const QString& databasePath)
{
  return databasePath + QStringLiteral(".wiederherstellung");
}

void dropProbe(const fb::ConnectionParams& probe, QStringList& msgs, const TDMMain::ServiceCallback& callback)
{
  fb::Database db;
  try {
    db.attach(probe);
    db.drop();
  } catch (const fb::Error&) {
    // a probe that never came to be, or too broken to open
  }
  if (probe.isEmbedded() && QFile::exists(probe.path) && !QFile::remove(probe.path))
    addLine(msgs, callback, QStringLiteral("Die Probedatenbank %1 konnte nicht entfernt werden.").arg(probe.path));
}

}  // namespace

void TDMMain::MakeBackup(const QString& backupName, QStringList& msgs, const ServiceCallback& callback)
{
  const fb::ConnectionParams params = ConnectionParams();
  // A server on another computer writes the name on its own disk.
  const bool onThisComputer = params.isEmbedded() || IsLocalToServer();
  const FileState before(backupName);
  msgs.clear();
  try {
    const PrivateBackupFile file(backupName, onThisComputer);
    runService(msgs, callback,
               [&](const fb::Services::LineCallback& onLine) { fb::Services::backup(params, backupName, onLine); });
  } catch (...) {
    if (onThisComputer && QFileInfo::exists(backupName) && !(FileState(backupName) == before) &&
        !QFile::remove(backupName) && QFileInfo::exists(backupName))
      addLine(msgs, callback,
              QStringLiteral("Die unvollständige Datei %1 konnte nicht entfernt werden; sie ist keine Sicherung.")
                  .arg(backupName));
    throw;
  }
  msgs << QStringLiteral("Fertig");
}

void TDMMain::MakeRestore(const QString& restoreName, QStringList& msgs, const ServiceCallback& callback)
{
  const fb::ConnectionParams params = ConnectionParams();
  msgs.clear();

  // A backup file that breaks off is restored up to its end and leaves the
  // database half replaced. So the file must restore whole into a probe
  // beside the database first; until then the database stays as it is.
  fb::ConnectionParams probe = params;
  probe.path = probePath(params.path);
  addLine(msgs, callback, QStringLiteral("Probe: die Sicherung wird nach %1 wiederhergestellt.").arg(probe.path));
  try {
    const PrivateFileMask mask;
    runService(msgs, callback,
               [&](const fb::Services::LineCallback& onLine) { fb::Services::restore(restoreName, probe, onLine); });
  } catch (...) {
    dropProbe(probe, msgs, callback);
    throw;
  }
  dropProbe(probe, msgs, callback);
  addLine(msgs, callback,
          QStringLiteral("Die Sicherung ist vollständig; die Datenbank %1 wird ersetzt.").arg(params.path));

  // The restored file takes the access rights the database file had.
  const QFileDevice::Permissions mode =
      params.isEmbedded() ? QFile::permissions(params.path) : QFileDevice::Permissions();
  Disconnect();
  std::exception_ptr failure;
  try {
    const PrivateFileMask mask;
    runService(msgs, callback,
               [&](const fb::Services::LineCallback& onLine) { fb::Services::restore(restoreName, params, onLine); });
  } catch (...) {
    failure = std::current_exception();
  }
  if (mode && QFile::exists(params.path))
    QFile::setPermissions(params.path, mode);
  try {
    Connect();
  } catch (const std::exception& e) {
    if (!failure)
      throw;
    // The restore's own error says why; that the connection is gone as well goes to the log.
    addLine(msgs, callback,
            QStringLiteral("Die Verbindung zur Datenbank wurde nicht wieder hergestellt: %1")
                .arg(QString::fromUtf8(e.what())));
  }
  if (failure)
    std::rethrow_exception(failure);
  msgs << QStringLiteral("Fertig");
}

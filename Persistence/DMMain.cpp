/*
 * Keeps the program's one database attachment and the one transaction object made with it, which
 * StartTransaction restarts and Commit or Rollback ends; Connect must come first. Between start
 * and end the optional busy callback is told true once and false once. Undo actions that the data
 * modules queue run newest first when the transaction is rolled back, when a rollback fails, or
 * when Disconnect finds it open; a commit drops them. Server and path are stored only as the
 * combined database name and are split again on every read.
 */
#include "Persistence/DMMain.h"

#include "Framework/Base/Exceptions.h"
#include "Persistence/Firebird/FbError.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QThread>

// ":" is the name whose server and path halves are both empty. By default the pause between start
// attempts sleeps the calling thread.
TDMMain::TDMMain() : m_databaseName(QStringLiteral(":")), m_wait([](int ms) { QThread::msleep(ms); }) {}

TDMMain::~TDMMain()
{
  // A destructor must not throw, so a failing Disconnect is ignored here.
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
  // Only the server half changes; the current path half is carried over, and SetDBPath does the
  // reverse.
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
  // A repeated Connect keeps the existing attachment and transaction object, including any
  // transaction still open in it.
  if (m_database.isAttached())
    return;
  m_database.attach(ConnectionParams());
  // The transaction object lives as long as the attachment, and StartTransaction starts it again
  // each time.
  m_transaction = std::make_unique<fb::Transaction>(m_database);
  m_transaction->setLockTimeout(m_lockTimeout);
}

void TDMMain::SetLockTimeout(int seconds)
{
  m_lockTimeout = seconds;
  // An existing transaction object gets the new timeout too, so it applies from its next start.
  if (m_transaction)
    m_transaction->setLockTimeout(seconds);
}

void TDMMain::Disconnect()
{
  // This has to be read before the reset, because InTransaction is false once the object is gone.
  const bool open = InTransaction();
  m_transaction.reset();  // rolls back what is still open; the connection goes anyway
  if (open) {
    endBusy();
    runRollbackActions();
  }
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

  // Worked trace: a first failure waits 250 ms, a second 500, a third 750, and a fourth failure
  // rethrows, so the start is tried four times.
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
  // Actions left over from an earlier transaction are dropped, so a rollback undoes only this
  // transaction's work.
  m_rollbackActions.clear();
  // m_busyShown records that true was sent, so endBusy sends false only once and only after a
  // true.
  if (m_busy) {
    m_busy(true);
    m_busyShown = true;
  }
}

void TDMMain::endBusy()
{
  if (m_busyShown) {
    m_busyShown = false;
    m_busy(false);
  }
}

void TDMMain::Commit()
{
  if (!InTransaction())
    throw EPersistenceException(QStringLiteral("Keine Transaktion aktiv"));
  endBusy();
  m_transaction->commit();
  m_rollbackActions.clear();
}

void TDMMain::Rollback()
{
  if (!InTransaction())
    throw EPersistenceException(QStringLiteral("Keine Transaktion aktiv"));
  endBusy();
  // If the engine's rollback fails, the in-memory undo still runs before the error is passed on.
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
  // Emptying the list before running the actions means an action that queues more work, or a
  // nested rollback, cannot run the same actions twice.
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
  // Both the full host name and its first label count, so a hostName of "pc7.lan" matches the
  // server "PC7".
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
  // Adds the addresses that the host's own name resolves to, alongside those of the network
  // interfaces.
  addresses += QHostInfo::fromName(hostName).addresses();
  return IsLocalServer(DBServername(), hostName, addresses);
}

void TDMMain::RestoreStep(const QString& step)
{
  // Without a hook a step does nothing.
  if (m_restoreStepHook)
    m_restoreStepHook(step);
}

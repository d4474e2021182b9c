#pragma once

#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbTransaction.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The main program's one connection to the database, its one transaction and
// the engine's backup and restore services.
class TDMMain {
public:
  using WaitFunction = std::function<void(int milliseconds)>;

  TDMMain();
  ~TDMMain();
  TDMMain(const TDMMain&) = delete;
  TDMMain& operator=(const TDMMain&) = delete;

  void Connect();
  void Disconnect();
  void Reconnect();
  bool IsConnected() const;

  // How long a statement waits for a row another workstation holds in an
  // unfinished transaction before it fails with a lock conflict, instead of
  // freezing the program until that transaction ends.
  static constexpr int LockTimeoutSeconds = 5;
  // From the next transaction on (tests shorten it).
  void SetLockTimeout(int seconds);
  int LockTimeout() const { return m_lockTimeout; }

  // The program's one transaction; the start is tried four times (waits 250, 500, 750 ms).
  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const;
  // Work to undo in memory when the open transaction is rolled back (keys given
  // by inserts that never reach the database); dropped on commit.
  void AddRollbackAction(std::function<void()> action);

  // The database name is "server:path"; server and path are its two halves.
  QString DatabaseName() const { return m_databaseName; }
  void SetDatabaseName(const QString& name) { m_databaseName = name; }
  QString DBServername() const;
  void SetDBServername(const QString& server);
  QString DBPath() const;
  void SetDBPath(const QString& path);
  QString DBUsername() const { return m_user; }
  void SetDBUsername(const QString& user) { m_user = user; }
  QString DBPassword() const { return m_password; }
  void SetDBPassword(const QString& password) { m_password = password; }
  fb::ConnectionParams ConnectionParams() const;

  // Whether the configured server is this computer (an empty server is the local database).
  bool IsLocalToServer() const;
  static bool IsLocalServer(const QString& server, const QString& hostName, const QList<QHostAddress>& ownAddresses);

  // Backup and restore (Persistence/BackupRestore.h) work on this connection.
  // Where a running restore notes its steps (in the settings folder); empty keeps no note.
  QString RestoreJournalPath() const { return m_restoreJournalPath; }
  void SetRestoreJournalPath(const QString& path) { m_restoreJournalPath = path; }
  // Tests stop the program at a step of a backup or restore ("probe", "switch", ...).
  void SetRestoreStepHook(std::function<void(const QString& step)> hook) { m_restoreStepHook = std::move(hook); }
  void RestoreStep(const QString& step);

  // The open connection and transaction, for the statements of the data modules.
  fb::Database& Database() { return m_database; }
  fb::Transaction& Transaction();

  // Told when a transaction starts (true) and ends (false): the screens show a wait cursor meanwhile.
  void SetBusyFunction(std::function<void(bool busy)> busy) { m_busy = std::move(busy); }

  // Tests replace the pause between start attempts.
  void SetWaitFunction(WaitFunction wait) { m_wait = std::move(wait); }

private:
  void endBusy();
  void runRollbackActions();

  QString m_databaseName;
  QString m_user;
  QString m_password;
  fb::Database m_database;
  std::unique_ptr<fb::Transaction> m_transaction;
  WaitFunction m_wait;
  std::function<void(bool)> m_busy;
  bool m_busyShown = false;
  int m_lockTimeout = LockTimeoutSeconds;
  std::vector<std::function<void()>> m_rollbackActions;
  QString m_restoreJournalPath;
  std::function<void(const QString&)> m_restoreStepHook;
};

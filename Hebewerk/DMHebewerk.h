#pragma once

#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbTransaction.h"

#include <QString>
#include <functional>
#include <memory>

namespace hebewerk {

// The update utility's database module: one connection, one transaction, a
// statement with parameter parsing off (procedure and trigger bodies pass
// unchanged) and the version queries.
class TDMBase {
public:
  TDMBase();
  ~TDMBase();

  void Connect();  // a connection still open from an earlier run is closed first
  void Disconnect();
  bool IsConnected() const { return m_database.isAttached(); }
  void StartTransaction();
  void Commit();
  void Rollback();
  void ExecuteStmt(const QString& sql);
  int Count(const QString& sql);  // first column of the first row, in the open transaction
  // For statements with parameters, once connected.
  fb::Transaction& Transaction() { return *m_transaction; }
  int GetMajorVersion();
  int GetMinorVersion();

  // The database name is "server:path".
  QString DatabaseName() const { return m_databaseName; }
  QString Server() const;
  void SetServer(const QString& server);
  QString Path() const;
  void SetPath(const QString& path);
  void SetUser(const QString& user) { m_user = user; }
  void SetPassword(const QString& password) { m_password = password; }

  // Tests make a statement fail on purpose; called before each statement runs.
  std::function<void(const QString& sql)> BeforeStatement;

private:
  int readVersion(int id);

  QString m_databaseName = QStringLiteral(":");
  QString m_user;
  QString m_password;
  fb::Database m_database;
  std::unique_ptr<fb::Transaction> m_transaction;
};

}  // namespace hebewerk

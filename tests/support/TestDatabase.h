#pragma once

#include "Persistence/Firebird/FbDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace test {

// An empty database of the current schema in a temporary folder of its own,
// made by the program's own creation function; removed with the object.
class TempDatabase {
public:
  TempDatabase();                      // embedded
  explicit TempDatabase(bool create);  // create=false: only the folder and a path
  const fb::ConnectionParams& params() const { return m_params; }
  QString path() const { return m_params.path; }
  QString folder() const { return m_dir.path(); }

private:
  QTemporaryDir m_dir;
  fb::ConnectionParams m_params;
};

// The Firebird server the test fixture started (tools/fbserver.sh): where it
// listens, its SYSDBA password and a folder it may write databases into.
struct TestServer {
  QString server;    // "127.0.0.2/port"
  QString password;  // SYSDBA
  QString dataDir;   // writable by the server

  static TestServer fromEnvironment();  // QFAIL-worthy exception when missing
  fb::ConnectionParams params(const QString& fileName) const;
  // Ends the server process / starts it again on the same port with its
  // databases: an outage as the connected programs see it. Only for tests that
  // hold the server to themselves (all SERVER tests do).
  void halt() const;
  void resume() const;

  QString stateDir;  // where tools/fbserver.sh keeps the server's state
};

// Counts the rows of a table (or any "from" clause) in its own transaction.
qint64 countRows(fb::Database& db, const QString& from);

// All rows of a select as texts (trimmed; null as "<null>"), in its own transaction.
QList<QStringList> rows(fb::Database& db, const QString& sql);

// Every table of the database with its number of rows ("name", "count"): equal
// before and after an operation when it deleted nothing, cascades included.
QList<QStringList> tableSizes(fb::Database& db);

}  // namespace test

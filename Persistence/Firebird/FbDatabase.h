#pragma once

#include <QString>

namespace Firebird {
class IAttachment;
}

namespace fb {

// Where a database lives and as whom to open it. An empty server means the
// embedded engine opens the file directly; the user is then always SYSDBA.
struct ConnectionParams {
  QString server;  // "host" or "host/port"; empty for the local (embedded) database
  QString path;    // database file as the server sees it
  QString user;
  QString password;

  bool isEmbedded() const { return server.trimmed().isEmpty(); }
  QString effectiveUser() const;
  // "server:path" for a server, the plain path for the embedded engine.
  QString attachString() const;
  // The service manager to use for backup and restore.
  QString serviceManagerString() const;
};

// A database name "server:path" as the settings keep it: the server is the part
// before the first ":" (empty without one), the path the rest.
QString serverOfDatabaseName(const QString& name);
QString pathOfDatabaseName(const QString& name);
inline QString databaseName(const QString& server, const QString& path)
{
  return server + QLatin1Char(':') + path;
}

class Database {
public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void attach(const ConnectionParams& params);
  // Creates a new database file (UTF8, dialect 3) and stays attached to it.
  void create(const ConnectionParams& params);
  void detach();
  // Deletes the attached database file; errors are ignored, the attachment ends either way.
  void drop() noexcept;
  bool isAttached() const { return m_attachment != nullptr; }

  // Removes a file the server wrote, on the server's disk (a backup beside the
  // database): the engine creates a database over it and drops it again, as
  // its interfaces have no other way to delete a file. Only for names the
  // program made itself.
  static void removeFile(const ConnectionParams& file);

  const ConnectionParams& params() const { return m_params; }
  Firebird::IAttachment* handle() const;

private:
  void open(const ConnectionParams& params, bool createFile, bool overwrite = false);

  Firebird::IAttachment* m_attachment = nullptr;
  ConnectionParams m_params;
};

}  // namespace fb

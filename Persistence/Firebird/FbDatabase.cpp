/*
 * Opens, creates, closes and drops one Firebird attachment per Database object. ConnectionParams
 * decide whether the embedded engine or a server is used. open builds a database parameter block
 * with the user, the password and the UTF8 connection charset, then asks the dispatcher to attach
 * or to create. Every path that ends an attachment clears m_attachment, so isAttached and handle
 * show whether a live attachment is held.
 */
#include "Persistence/Firebird/FbDatabase.h"

#include "Persistence/Firebird/FbEnvironment.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbStatus.h"

#include <firebird/Interface.h>
#include <ibase.h>

namespace fb {

QString serverOfDatabaseName(const QString& name)
{
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  // Example: "host/3050:/data/v.fdb" gives "host/3050"; a name without a colon gives an empty
  // server.
  return colon < 0 ? QString() : name.left(colon);
}

QString pathOfDatabaseName(const QString& name)
{
  const qsizetype colon = name.indexOf(QLatin1Char(':'));
  return colon < 0 ? name : name.mid(colon + 1);
}

QString ConnectionParams::effectiveUser() const
{
  return isEmbedded() ? QStringLiteral("SYSDBA") : user;
}

QString ConnectionParams::attachString() const
{
  // Example: server " db1 " and path "/srv/a.fdb" give "db1:/srv/a.fdb".
  return isEmbedded() ? path : server.trimmed() + QLatin1Char(':') + path;
}

QString ConnectionParams::serviceManagerString() const
{
  return isEmbedded() ? QStringLiteral("service_mgr") : server.trimmed() + QStringLiteral(":service_mgr");
}

Database::~Database()
{
  if (m_attachment) {
    Status status;
    m_attachment->detach(status.wrapper());
    if (status.failed())
      m_attachment->release();  // connection already gone: just drop our reference
    m_attachment = nullptr;
  }
}

void Database::attach(const ConnectionParams& params)
{
  open(params, false);
}

void Database::create(const ConnectionParams& params)
{
  open(params, true);
}

void Database::removeFile(const ConnectionParams& file)
{
  Database db;
  // Creating with overwrite replaces the existing file with an empty database, which is then
  // dropped to delete the file from the server's disk.
  db.open(file, true, true);
  Status status;
  db.m_attachment->dropDatabase(status.wrapper());
  if (status.failed()) {
    db.m_attachment->release();
    db.m_attachment = nullptr;
    status.check();
  }
  // After a successful drop the pointer is cleared without a release, so db's destructor does not
  // try to detach the dropped database.
  db.m_attachment = nullptr;
}

void Database::open(const ConnectionParams& params, bool createFile, bool overwrite)
{
  if (m_attachment)
    throw Error(Error::Kind::General, QStringLiteral("Die Datenbankverbindung ist bereits geöffnet."));

  Status status;
  Firebird::IXpbBuilder* dpb = util()->getXpbBuilder(status.wrapper(), Firebird::IXpbBuilder::DPB, nullptr, 0);
  status.check();
  XpbGuard guard(dpb);
  dpb->insertString(status.wrapper(), isc_dpb_user_name, params.effectiveUser().toUtf8().constData());
  dpb->insertString(status.wrapper(), isc_dpb_password, params.password.toUtf8().constData());
  dpb->insertString(status.wrapper(), isc_dpb_lc_ctype, "UTF8");
  if (createFile) {
    dpb->insertString(status.wrapper(), isc_dpb_set_db_charset, "UTF8");
    dpb->insertInt(status.wrapper(), isc_dpb_sql_dialect, 3);
    dpb->insertInt(status.wrapper(), isc_dpb_page_size, 16384);
    if (overwrite)
      dpb->insertInt(status.wrapper(), isc_dpb_overwrite, 1);
  }
  status.check();

  const QByteArray target = params.attachString().toUtf8();
  const unsigned len = dpb->getBufferLength(status.wrapper());
  const unsigned char* buf = dpb->getBuffer(status.wrapper());
  // Saves SIGINT and SIGTERM. If the program had its own handler for either, it is put back when
  // this scope ends, even if attach or create installed another; default or ignored dispositions
  // are not restored.
  const KeepProgramSignalHandlers keepHandlers;
  Firebird::IAttachment* att = createFile ? provider()->createDatabase(status.wrapper(), target.constData(), len, buf)
                                          : provider()->attachDatabase(status.wrapper(), target.constData(), len, buf);
  status.check();
  // Stored only after check succeeds, so a failed attach leaves the object unattached and open can
  // be called again.
  m_attachment = att;
  m_params = params;
}

void Database::detach()
{
  if (!m_attachment)
    return;
  Status status;
  Firebird::IAttachment* att = m_attachment;
  // Cleared before the call, so the object counts as detached even when detach throws below.
  m_attachment = nullptr;
  att->detach(status.wrapper());
  if (status.failed()) {
    att->release();
    const Error error = status.error();
    // A lost connection is as detached as it gets.
    if (error.kind() != Error::Kind::ConnectionLost)
      throw error;
  }
}

void Database::drop() noexcept
{
  if (!m_attachment)
    return;
  Status status;
  m_attachment->dropDatabase(status.wrapper());
  if (status.failed())
    m_attachment->release();
  m_attachment = nullptr;
}

Firebird::IAttachment* Database::handle() const
{
  if (!m_attachment)
    throw Error(Error::Kind::General, QStringLiteral("Keine Verbindung zur Datenbank."));
  return m_attachment;
}

}  // namespace fb

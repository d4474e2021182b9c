/*
 * Wraps one database attachment and one transaction object for the update utility. The
 * "server:path" name is the single source for both halves, so each setter rebuilds it from the new
 * half and the current other half. Connect attaches and creates the transaction, so
 * StartTransaction, statements, Count and Commit all need a prior Connect. ExecuteStmt and Count
 * run with parameter parsing off. readVersion uses its own guarded transaction.
 */
#include "Hebewerk/DMHebewerk.h"

#include "Framework/Base/TransactionGuard.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"

namespace hebewerk {

TDMBase::TDMBase() = default;

TDMBase::~TDMBase()
{
  // Errors while closing are swallowed so that destruction never throws.
  try {
    Disconnect();
  } catch (...) {
  }
}

QString TDMBase::Server() const
{
  return fb::serverOfDatabaseName(m_databaseName);
}

QString TDMBase::Path() const
{
  return fb::pathOfDatabaseName(m_databaseName);
}

void TDMBase::SetServer(const QString& server)
{
  m_databaseName = fb::databaseName(server, Path());
}

void TDMBase::SetPath(const QString& path)
{
  m_databaseName = fb::databaseName(Server(), path);
}

void TDMBase::Connect()
{
  // A second Connect first closes the earlier attachment and its transaction.
  if (IsConnected())
    Disconnect();
  fb::ConnectionParams p;
  p.server = Server();
  p.path = Path();
  p.user = m_user;
  p.password = m_password;
  m_database.attach(p);
  m_transaction = std::make_unique<fb::Transaction>(m_database);
}

void TDMBase::Disconnect()
{
  // The transaction goes first, while the attachment it belongs to still exists.
  m_transaction.reset();  // rolls back what is still open
  m_database.detach();
}

void TDMBase::StartTransaction()
{
  // Without Connect there is no transaction object to start, which is reported as a general
  // database error.
  if (!m_transaction)
    throw fb::Error(fb::Error::Kind::General, QStringLiteral("Keine Verbindung zur Datenbank."));
  m_transaction->start();
}

void TDMBase::Commit()
{
  m_transaction->commit();
}

void TDMBase::Rollback()
{
  // Does nothing when there is no connection or no active transaction, so it can be called on any
  // cleanup path.
  if (m_transaction && m_transaction->isActive())
    m_transaction->rollback();
}

void TDMBase::ExecuteStmt(const QString& sql)
{
  if (BeforeStatement)
    BeforeStatement(sql);
  fb::Query q(*m_transaction, sql, fb::Query::ParamMode::Off);
  q.execute();
}

int TDMBase::Count(const QString& sql)
{
  fb::Query q(*m_transaction, sql, fb::Query::ParamMode::Off);
  fb::Cursor cursor(q);
  // An empty result gives 0 rather than an error.
  return q.eof() ? 0 : q.field(0).asInt();
}

int TDMBase::readVersion(int id)
{
  // The value is read in its own transaction, which is committed only after the read succeeds.
  TTransactionGuard transaction(*this);
  fb::Query q(*m_transaction, QStringLiteral("select Wert\nFrom Versioninfo\nwhere Id = :Id;"));
  q.setInt(QStringLiteral("Id"), id);
  int v = 0;
  {
    fb::Cursor cursor(q);
    // Takes Wert from the first row. Id 0 holds the major version and Id 1 the minor one, as
    // GetMajorVersion and GetMinorVersion show.
    v = q.field("Wert").asInt();
  }
  transaction.commit();
  return v;
}

int TDMBase::GetMajorVersion()
{
  return readVersion(0);
}

int TDMBase::GetMinorVersion()
{
  return readVersion(1);
}

}  // namespace hebewerk

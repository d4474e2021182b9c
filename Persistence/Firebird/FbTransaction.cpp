/*
 * Wraps one engine transaction on a database's attachment. start builds the transaction from the
 * mode and lock timeout. commit and rollback end it, and the destructor rolls back whatever is
 * still open. A null handle means no transaction is active, and handle() refuses to return one
 * then.
 */
#include "Persistence/Firebird/FbTransaction.h"

#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbStatus.h"

#include <ibase.h>

namespace fb {

Transaction::Transaction(Database& database) : m_database(database) {}

Transaction::~Transaction()
{
  if (m_transaction) {
    Status status;
    m_transaction->rollback(status.wrapper());
    // If rollback fails, the interface is released directly so nothing is left behind.
    if (status.failed())
      m_transaction->release();
    m_transaction = nullptr;
  }
}

void Transaction::start(Mode mode)
{
  if (m_transaction)
    throw Error(Error::Kind::General, QStringLiteral("Die Transaktion ist bereits gestartet."));

  Status status;
  Firebird::IAttachment* att = m_database.handle();
  Firebird::ITransaction* tra = nullptr;
  // Default mode with no positive lock timeout passes an empty parameter block and takes the
  // engine's defaults. Any other combination builds an explicit snapshot write block.
  if (mode == Mode::Default && m_lockTimeout <= 0) {
    tra = att->startTransaction(status.wrapper(), 0, nullptr);
  } else {
    Firebird::IXpbBuilder* tpb = util()->getXpbBuilder(status.wrapper(), Firebird::IXpbBuilder::TPB, nullptr, 0);
    status.check();
    XpbGuard guard(tpb);
    tpb->insertTag(status.wrapper(), isc_tpb_concurrency);
    // SnapshotNoWait ignores the lock timeout; only the waiting mode uses it.
    if (mode == Mode::SnapshotNoWait) {
      tpb->insertTag(status.wrapper(), isc_tpb_nowait);
    } else {
      tpb->insertTag(status.wrapper(), isc_tpb_wait);
      tpb->insertInt(status.wrapper(), isc_tpb_lock_timeout, m_lockTimeout);
    }
    tpb->insertTag(status.wrapper(), isc_tpb_write);
    // One check covers every insert above, so a failure in any of them throws before the start.
    status.check();
    tra = att->startTransaction(status.wrapper(), tpb->getBufferLength(status.wrapper()),
                                tpb->getBuffer(status.wrapper()));
  }
  status.check();
  m_transaction = tra;
}

void Transaction::commit()
{
  if (!m_transaction)
    throw Error(Error::Kind::General, QStringLiteral("Keine aktive Transaktion zum Bestätigen."));
  Status status;
  m_transaction->commit(status.wrapper());
  // A failed commit leaves the transaction open; the caller decides to roll back.
  status.check();
  // The handle is cleared only after a successful commit.
  m_transaction = nullptr;
}

void Transaction::rollback()
{
  if (!m_transaction)
    return;
  Status status;
  Firebird::ITransaction* tra = m_transaction;
  // The handle is cleared before the call, so a failed rollback still leaves the object inactive.
  m_transaction = nullptr;
  tra->rollback(status.wrapper());
  if (status.failed()) {
    tra->release();
    const Error error = status.error();
    // A lost connection has already ended the transaction, so that case is not reported.
    if (error.kind() != Error::Kind::ConnectionLost)
      throw error;
  }
}

Firebird::ITransaction* Transaction::handle() const
{
  if (!m_transaction)
    throw Error(Error::Kind::General, QStringLiteral("Keine aktive Transaktion."));
  return m_transaction;
}

}  // namespace fb

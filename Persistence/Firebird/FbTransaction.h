#pragma once

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;

class Transaction {
public:
  enum class Mode {
    Default,         // snapshot that waits on locks (as long as the lock timeout allows)
    SnapshotNoWait,  // snapshot that fails at once on a lock conflict
  };

  explicit Transaction(Database& database);
  // Rolls back what is still open, errors aside (the connection may be gone):
  // dropping the transaction object is how a connection is closed.
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void start(Mode mode = Mode::Default);
  // How long the default mode waits for a row another transaction holds before
  // it fails with a lock conflict; 0 waits until that transaction ends. Applies
  // from the next start.
  void setLockTimeout(int seconds) { m_lockTimeout = seconds; }
  int lockTimeout() const { return m_lockTimeout; }
  void commit();
  void rollback();
  bool isActive() const { return m_transaction != nullptr; }

  Database& database() const { return m_database; }
  Firebird::ITransaction* handle() const;

private:
  Database& m_database;
  Firebird::ITransaction* m_transaction = nullptr;
  int m_lockTimeout = 0;
};

}  // namespace fb

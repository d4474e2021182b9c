#pragma once

namespace Firebird {
class ITransaction;
}

namespace fb {

class Database;

class Transaction {
public:
  enum class Mode {
    Default,         // the engine's default: snapshot, wait on locks
    SnapshotNoWait,  // snapshot that fails at once on a lock conflict
  };

  explicit Transaction(Database& database);
  ~Transaction();  // rolls back what is still open
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void start(Mode mode = Mode::Default);
  void commit();
  void rollback();
  bool isActive() const { return m_transaction != nullptr; }

  Database& database() const { return m_database; }
  Firebird::ITransaction* handle() const;

private:
  Database& m_database;
  Firebird::ITransaction* m_transaction = nullptr;
};

}  // namespace fb

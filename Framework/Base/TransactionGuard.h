#pragma once

// Holds the transaction of an owner (anything with StartTransaction(), Commit()
// and Rollback()) for one scope: started on construction, rolled back on any
// way out unless commit() or rollback() ran before.
//   TTransactionGuard transaction(owner);
//   ... statements ...
//   transaction.commit();
template <class Owner>
class TTransactionGuard {
public:
  explicit TTransactionGuard(Owner& owner) : m_owner(owner) { m_owner.StartTransaction(); }

  ~TTransactionGuard()
  {
    if (!m_open)
      return;
    try {
      m_owner.Rollback();
    } catch (...) {
      // A failing rollback here would hide the error that brought us here.
    }
  }

  TTransactionGuard(const TTransactionGuard&) = delete;
  TTransactionGuard& operator=(const TTransactionGuard&) = delete;

  // A failed commit leaves the transaction to the destructor's rollback.
  void commit()
  {
    if (!m_open)
      return;
    m_owner.Commit();
    m_open = false;
  }

  // Rolls back now, for callers that must act after the rollback; its errors arrive.
  void rollback()
  {
    if (!m_open)
      return;
    m_open = false;
    m_owner.Rollback();
  }

  bool isOpen() const { return m_open; }

private:
  Owner& m_owner;
  bool m_open = true;
};

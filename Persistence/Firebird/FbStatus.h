#pragma once

// Internal helpers of the access layer; not part of its interface.

#include "Persistence/Firebird/FbEnvironment.h"
#include "Persistence/Firebird/FbError.h"

#include <firebird/Interface.h>

namespace fb {

// A status vector owned for the duration of one or a few calls.
class Status {
public:
  Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}
  ~Status() { m_status->dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;

  Firebird::CheckStatusWrapper* wrapper() { return &m_wrapper; }
  bool failed() const { return m_wrapper.getState() & Firebird::IStatus::STATE_ERRORS; }
  Error error() const { return Error::fromStatus(&m_wrapper); }
  void check()
  {
    if (failed()) {
      Error e = error();
      m_wrapper.init();
      throw e;
    }
  }
  void reset() { m_wrapper.init(); }

private:
  Firebird::IStatus* m_status;
  Firebird::CheckStatusWrapper m_wrapper;
};

struct XpbGuard {
  explicit XpbGuard(Firebird::IXpbBuilder* b) : builder(b) {}
  ~XpbGuard()
  {
    if (builder)
      builder->dispose();
  }
  XpbGuard(const XpbGuard&) = delete;
  XpbGuard& operator=(const XpbGuard&) = delete;
  Firebird::IXpbBuilder* builder;
};

}  // namespace fb

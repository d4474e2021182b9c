#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>

namespace Firebird {
class IStatus;
}

namespace fb {

// The one exception of the access layer. It carries the engine's message text
// and the engine's error codes, so callers can tell the cases apart that they
// handle differently.
class Error : public std::exception {
public:
  enum class Kind {
    General,         // any other engine error, or a misuse of the layer
    LockConflict,    // a row another transaction holds (no wait, or past the lock timeout) or changed meanwhile
    LoginRefused,    // wrong user name or password
    ConnectionLost,  // network or server gone
    DatabaseInUse,   // the local database file is open in another program
  };

  Error(Kind kind, QString message, QList<long> codes = {});

  Kind kind() const { return m_kind; }
  const QString& message() const { return m_message; }
  const QList<long>& codes() const { return m_codes; }
  bool hasCode(long code) const { return m_codes.contains(code); }
  const char* what() const noexcept override { return m_what.constData(); }

  // Builds the exception from a failed status of the client library.
  static Error fromStatus(const Firebird::IStatus* status);

private:
  Kind m_kind;
  QString m_message;
  QList<long> m_codes;
  QByteArray m_what;
};

// Throws fb::Error when the status holds an error.
void check(const Firebird::IStatus* status);

}  // namespace fb

#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// The program's own exception classes. Each carries a German text that reaches
// the user unchanged; engine errors travel as fb::Error.
class EVelmoraException : public std::exception {
public:
  explicit EVelmoraException(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}
  const QString& message() const { return m_message; }
  const char* what() const noexcept override { return m_what.constData(); }

private:
  QString m_message;
  QByteArray m_what;
};

#define VELMORA_EXCEPTION(Name, Base) \
  class Name : public Base {          \
  public:                             \
    using Base::Base;                 \
  };

VELMORA_EXCEPTION(EPersistenceException, EVelmoraException)
VELMORA_EXCEPTION(EPersistenceNotImplementedException, EPersistenceException)
// A delete that would leave other rows unreachable; the text names them.
VELMORA_EXCEPTION(EDeleteRefused, EPersistenceException)
// A save that would overwrite what another workstation stored since the record
// was read; nothing was written. The screens offer to reload it, or to store a
// deleted one anew.
VELMORA_EXCEPTION(EConcurrentChange, EPersistenceException)
VELMORA_EXCEPTION(EFrameworkException, EVelmoraException)
VELMORA_EXCEPTION(EDataObjectException, EFrameworkException)
VELMORA_EXCEPTION(EDataObjectWrongDataObject, EDataObjectException)
VELMORA_EXCEPTION(EDataObjectUnexpectedDatatype, EDataObjectException)
VELMORA_EXCEPTION(EUserInterfaceException, EVelmoraException)
VELMORA_EXCEPTION(EPageControllerException, EVelmoraException)
VELMORA_EXCEPTION(ESynchronizerException, EVelmoraException)

#undef VELMORA_EXCEPTION

// The connection to the database is gone (the server stopped, the network
// failed) or was never made; "Neu Verbinden" makes a new one.
class EConnectionLost : public EPersistenceException {
public:
  using EPersistenceException::EPersistenceException;
  EConnectionLost() : EPersistenceException(QStringLiteral("Die Verbindung zur Datenbank ist unterbrochen.")) {}
};

class ERecordChanged : public EConcurrentChange {
public:
  ERecordChanged()
      : EConcurrentChange(QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert."))
  {}
};

class ERecordDeleted : public EConcurrentChange {
public:
  ERecordDeleted()
      : EConcurrentChange(QStringLiteral("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht."))
  {}
};

// Another workstation's unfinished transaction holds the row longer than the
// lock timeout (or changed it while this one waited); nothing was written.
class ERecordLocked : public EPersistenceException {
public:
  ERecordLocked()
      : EPersistenceException(QStringLiteral("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                                             "Bitte versuchen Sie es gleich noch einmal."))
  {}
};

// The text of any exception for a message box (fb::Error and ours carry UTF-8).
inline QString exceptionText(const std::exception& e)
{
  return QString::fromUtf8(e.what());
}

/*
 * Turns a failed client-library status into an fb::Error. It collects the engine's error codes
 * from the status vector, formats the engine's message text and sorts the failure into a Kind that
 * callers branch on. check is the short form that throws when the status carries errors.
 */
#include "Persistence/Firebird/FbError.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <iberror.h>

namespace fb {

namespace {

const QString kDatabaseInUseText =
    QStringLiteral("Die lokale Datenbank wird bereits von einem anderen Programm verwendet. "
                   "Eine lokale Datenbank kann nur von einem Programm zur selben Zeit geöffnet werden; "
                   "sollen mehrere Programme oder Arbeitsplätze gleichzeitig arbeiten, ist der "
                   "Firebird-Datenbankserver erforderlich.");

// The text test runs first. After that, the first code in vector order that matches a case
// decides, so a lock code ahead of a network code yields LockConflict.
Error::Kind classify(const QList<long>& codes, const QString& text)
{
  // The engine has no code of its own for this case in its public list; its text is fixed.
  if (text.contains(QLatin1String("incompatible with current"), Qt::CaseInsensitive) &&
      text.contains(QLatin1String("engine instance"), Qt::CaseInsensitive))
    return Error::Kind::DatabaseInUse;
  for (long c : codes) {
    switch (c) {
      case isc_lock_conflict:
      case isc_update_conflict:
      case isc_deadlock:
      case isc_lock_timeout: return Error::Kind::LockConflict;
      case isc_login: return Error::Kind::LoginRefused;
      case isc_network_error:
      case isc_net_read_err:
      case isc_net_write_err:
      case isc_lost_db_connection:
      case isc_conn_lost:
      case isc_att_shutdown:
      case isc_shutdown: return Error::Kind::ConnectionLost;
      default: break;
    }
  }
  return Error::Kind::General;
}

}  // namespace

// m_what keeps a UTF-8 copy of the message, so the pointer returned by what stays valid as long as
// the Error lives.
Error::Error(Kind kind, QString message, QList<long> codes)
    : m_kind(kind), m_message(std::move(message)), m_codes(std::move(codes)), m_what(m_message.toUtf8())
{}

Error Error::fromStatus(const Firebird::IStatus* status)
{
  QList<long> codes;
  // The vector holds pairs of argument type and value up to isc_arg_end. Only isc_arg_gds values
  // are error codes, and a C string argument takes one more entry.
  for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end;) {
    const intptr_t arg = *v++;
    const intptr_t value = *v++;
    if (arg == isc_arg_gds)
      codes << long(value);
    else if (arg == isc_arg_cstring)
      ++v;  // length, pointer
  }

  // A status exists only once the environment was prepared, so the engine's
  // master interface is asked directly.
  char buffer[2048];
  Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(buffer, sizeof buffer,
                                                                        const_cast<Firebird::IStatus*>(status));
  const QString engineText = QString::fromUtf8(buffer).trimmed();

  const Kind kind = classify(codes, engineText);
  // The in-use case puts the program's explanation first and keeps the engine's own text in
  // parentheses after a blank line.
  if (kind == Kind::DatabaseInUse)
    return Error(kind, kDatabaseInUseText + QStringLiteral("\n\n(") + engineText + QLatin1Char(')'), codes);
  return Error(kind, engineText, codes);
}

void check(const Firebird::IStatus* status)
{
  if (status->getState() & Firebird::IStatus::STATE_ERRORS)
    throw Error::fromStatus(status);
}

}  // namespace fb

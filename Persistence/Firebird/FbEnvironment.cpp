#include "Persistence/Firebird/FbEnvironment.h"

#include "Persistence/Firebird/FbError.h"

#include <firebird/Interface.h>

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace fb {

namespace {

// The embedded engine keeps its lock files in /tmp/firebird, which only root and
// the firebird user may write. Other users get a folder of their own; it must be
// the same for every process of the user, or two programs could open one
// database file at once.
void prepareLockFolder()
{
  if (::geteuid() == 0 || !qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
    return;

  QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (base.isEmpty() || !QFileInfo(base).isDir())
    base = QStringLiteral("/tmp/velmora-%1").arg(::geteuid());
  const QString folder = base + QStringLiteral("/firebird");
  const QByteArray path = QFile::encodeName(folder);

  ::mkdir(QFile::encodeName(base).constData(), 0700);
  ::mkdir(path.constData(), 0700);
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
    return;  // not ours: leave the engine's default, it will report the problem itself
  ::chmod(path.constData(), 0700);
  ::setenv("FIREBIRD_LOCK", path.constData(), 0);
}

std::once_flag environmentOnce;

}  // namespace

Firebird::IMaster* master()
{
  std::call_once(environmentOnce, prepareLockFolder);
  static Firebird::IMaster* instance = Firebird::fb_get_master_interface();
  return instance;
}

Firebird::IUtil* util()
{
  static Firebird::IUtil* instance = master()->getUtilInterface();
  return instance;
}

Firebird::IProvider* provider()
{
  static Firebird::IProvider* instance = master()->getDispatcher();
  return instance;
}

QString clientLibraryVersion()
{
  const unsigned v = util()->getClientVersion();
  return QStringLiteral("%1.%2").arg(v >> 8).arg(v & 0xff);
}

void shutdown()
{
  Firebird::IStatus* status = master()->getStatus();
  Firebird::CheckStatusWrapper wrapper(status);
  Firebird::IProvider* dispatcher = master()->getDispatcher();
  dispatcher->shutdown(&wrapper, 0, fb_shutrsn_app_stopped);
  dispatcher->release();
  const bool failed = wrapper.getState() & Firebird::IStatus::STATE_ERRORS;
  const Error error = failed ? Error::fromStatus(&wrapper) : Error(Error::Kind::General, QString());
  status->dispose();
  if (failed)
    throw error;
}

struct KeepProgramSignalHandlers::Saved {
  struct sigaction intAction {};
  struct sigaction termAction {};
};

namespace {
bool programHandler(const struct sigaction& a)
{
  return (a.sa_flags & SA_SIGINFO) || (a.sa_handler != SIG_DFL && a.sa_handler != SIG_IGN);
}
}  // namespace

KeepProgramSignalHandlers::KeepProgramSignalHandlers() : m_saved(new Saved)
{
  ::sigaction(SIGINT, nullptr, &m_saved->intAction);
  ::sigaction(SIGTERM, nullptr, &m_saved->termAction);
}

KeepProgramSignalHandlers::~KeepProgramSignalHandlers()
{
  if (programHandler(m_saved->intAction))
    ::sigaction(SIGINT, &m_saved->intAction, nullptr);
  if (programHandler(m_saved->termAction))
    ::sigaction(SIGTERM, &m_saved->termAction, nullptr);
  delete m_saved;
}

}  // namespace fb

/*
 * The signal handler only writes one byte into a socket pair. A notifier on the other end reads
 * that byte on the event loop and calls onTerminate there.
 */
#include "Framework/Base/SignalHandling.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
  const char c = 1;
  [[maybe_unused]] ssize_t n = ::write(g_pipe[0], &c, 1);
}
}  // namespace

void InstallTerminationHandler(std::function<void()> onTerminate)
{
  // The pair is made once. If that fails, no handler is installed and the signals keep their
  // default action.
  if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_pipe) != 0)
    return;
  auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, onTerminate] {
    char c;
    [[maybe_unused]] ssize_t n = ::read(g_pipe[1], &c, 1);
    // Disabled after the first byte, so a repeated signal does not call onTerminate again.
    notifier->setEnabled(false);
    onTerminate();
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

}  // namespace velmora

#pragma once

#include <functional>

namespace velmora {

// Turns SIGTERM and SIGINT into a call on the event loop, so the program
// closes its database connection and ends cleanly. Install it after the first
// database connection: the client library sets handlers of its own.
void InstallTerminationHandler(std::function<void()> onTerminate);

}  // namespace velmora

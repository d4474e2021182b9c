#pragma once

#include <functional>

namespace velmora {

// Turns SIGTERM and SIGINT into a call on the event loop (also the loop of an
// open modal dialog), so the program closes its database connection and ends
// cleanly. Install it first thing in main(): the database client keeps the
// program's handlers when it connects.
void InstallTerminationHandler(std::function<void()> onTerminate);

}  // namespace velmora

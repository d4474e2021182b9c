#pragma once

#include <QString>

namespace Firebird {
class IMaster;
class IUtil;
class IProvider;
}  // namespace Firebird

namespace fb {

// Every Firebird call goes through these accessors, so the process environment
// (the embedded engine's lock folder) is prepared before the first call.
Firebird::IMaster* master();
Firebird::IUtil* util();
Firebird::IProvider* provider();

// Version of the client library, for the program-information page.
QString clientLibraryVersion();

// Shuts the engine down after the program closed its connections (ending on a signal).
void shutdown();

// The engine installs SIGINT and SIGTERM handlers of its own at its first
// connection; these would shut it down underneath the program. Around a
// connect, this puts back the handlers a program had set itself (a program
// without handlers keeps the engine's).
class KeepProgramSignalHandlers {
public:
  KeepProgramSignalHandlers();
  ~KeepProgramSignalHandlers();
  KeepProgramSignalHandlers(const KeepProgramSignalHandlers&) = delete;
  KeepProgramSignalHandlers& operator=(const KeepProgramSignalHandlers&) = delete;

private:
  struct Saved;
  Saved* m_saved;
};

}  // namespace fb

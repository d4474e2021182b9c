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

}  // namespace fb

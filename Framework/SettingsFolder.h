#pragma once

#include <QString>

namespace velmora {

// The folder of global.ini, the per-user files, the templates and the local
// database: the system-wide /var/lib/velmora6/ when an installation made it
// writable for us, otherwise the user's own data folder. Created on demand;
// the returned path ends without a separator.
QString settingsFolder();

// The system-wide folder, for installations and tests.
QString systemSettingsFolder();

}  // namespace velmora

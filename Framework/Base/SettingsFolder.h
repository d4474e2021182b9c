#pragma once

#include <QFileDevice>
#include <QString>

namespace velmora {

// The folder of global.ini, the per-user files, the templates and the local
// database: the system-wide /var/lib/velmora6/ when an installation made it
// writable for us, otherwise the user's own data folder. Created on demand;
// the returned path ends without a separator.
QString settingsFolder();

// The system-wide folder, for installations and tests.
QString systemSettingsFolder();

// Files holding settings, credentials or client data are for their owner only;
// in the system-wide folder the group of Velmora users shares them.
QFileDevice::Permissions settingsFilePermissions(const QString& filePath);

}  // namespace velmora

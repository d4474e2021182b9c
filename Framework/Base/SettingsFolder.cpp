/*
 * Picks where settings live: the fixed system folder when it is an existing, writable directory,
 * otherwise a per-user folder that is created with owner-only access. Files below the system
 * folder also get group read and write.
 */
#include "Framework/Base/SettingsFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

QString systemSettingsFolder()
{
  return QStringLiteral("/var/lib/velmora6");
}

QString settingsFolder()
{
  const QFileInfo system(systemSettingsFolder());
  if (system.isDir() && system.isWritable())
    return system.absoluteFilePath();

  const QString own =
      QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Velmora6");
  QDir().mkpath(own);
  QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return own;
}

QFileDevice::Permissions settingsFilePermissions(const QString& filePath)
{
  QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  // The appended slash keeps a sibling such as /var/lib/velmora6x/a.ini out. A relative path is
  // first resolved against the working directory.
  if (QFileInfo(filePath).absoluteFilePath().startsWith(systemSettingsFolder() + QLatin1Char('/')))
    mode |= QFileDevice::ReadGroup | QFileDevice::WriteGroup;
  return mode;
}

}  // namespace velmora

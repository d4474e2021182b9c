#pragma once

#include "Framework/Base/CredentialCoding.h"

#include <QString>

// The database access of an installation as kept in global.ini: server, path
// and the scrambled credentials. The main program's global state and the
// update utility read the same file through this class.
class TSharedSettings {
public:
  // settingsFolder: the folder holding global.ini.
  explicit TSharedSettings(const QString& settingsFolder);

  QString SystemPath() const { return m_systemPath; }  // global.ini

  QString DBServer() const;
  void SetDBServer(const QString& v);
  QString DBPath() const;
  void SetDBPath(const QString& v);
  QString DBUsername() const;  // decoded
  void SetDBUsername(const QString& v);
  QString DBPassword() const;  // decoded; never shown or logged
  void SetDBPassword(const QString& v);
  velmora::credentials::Key CredentialKey() const { return velmora::credentials::Key::fromSettings(m_systemPath); }

  // The settings folder with a trailing "/".
  static QString FolderWithSlash(const QString& settingsFolder);

private:
  QString m_systemPath;
};

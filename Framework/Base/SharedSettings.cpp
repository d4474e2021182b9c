/*
 * Every getter and setter opens global.ini anew through TIniFile and touches one key of the
 * Database section, so nothing is cached between calls. User name and password pass through
 * credentials::Encode and Decode, with a key built from the same file's path.
 */
#include "Framework/Base/SharedSettings.h"

#include "Framework/Base/IniFile.h"

#include <QDir>

using namespace velmora;

namespace {
const QString kDatabase = QStringLiteral("Database");
}

TSharedSettings::TSharedSettings(const QString& settingsFolder)
    : m_systemPath(FolderWithSlash(settingsFolder) + QStringLiteral("global.ini"))
{}

// absolutePath gives no trailing slash except for the root, so the check avoids doubling it: "cfg"
// in /home/u becomes /home/u/cfg/, while "/" stays "/".
QString TSharedSettings::FolderWithSlash(const QString& settingsFolder)
{
  QString folder = QDir(settingsFolder).absolutePath();
  if (!folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder;
}

QString TSharedSettings::DBServer() const
{
  return TIniFile(m_systemPath).ReadString(kDatabase, QStringLiteral("Server"));
}
void TSharedSettings::SetDBServer(const QString& v)
{
  TIniFile(m_systemPath).WriteString(kDatabase, QStringLiteral("Server"), v);
}
QString TSharedSettings::DBPath() const
{
  return TIniFile(m_systemPath).ReadString(kDatabase, QStringLiteral("Path"));
}
void TSharedSettings::SetDBPath(const QString& v)
{
  TIniFile(m_systemPath).WriteString(kDatabase, QStringLiteral("Path"), v);
}

QString TSharedSettings::DBUsername() const
{
  // The stored text is decoded, so a missing key reaches Decode as a null string.
  return credentials::Decode(TIniFile(m_systemPath).ReadString(kDatabase, QStringLiteral("User_Name")),
                             CredentialKey());
}

void TSharedSettings::SetDBUsername(const QString& v)
{
  TIniFile(m_systemPath).WriteString(kDatabase, QStringLiteral("User_Name"), credentials::Encode(v, CredentialKey()));
}

QString TSharedSettings::DBPassword() const
{
  return credentials::Decode(TIniFile(m_systemPath).ReadString(kDatabase, QStringLiteral("Password")), CredentialKey());
}

void TSharedSettings::SetDBPassword(const QString& v)
{
  TIniFile(m_systemPath).WriteString(kDatabase, QStringLiteral("Password"), credentials::Encode(v, CredentialKey()));
}

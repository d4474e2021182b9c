/*
 * Copies the workbook templates carried as resources into their subfolders below a template
 * folder. For each known subfolder it creates the folder when it is missing and skips the folder
 * when it already holds any .xlsx file. Otherwise it writes the resource under its own file name.
 * A folder that cannot be created, a missing resource or a failed write throws; otherwise the
 * paths written are returned.
 */
#include "UserInterface/ExportVorlagen.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Base/SettingsFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora {

QString BuiltInTemplate(const QString& subfolder)
{
  if (subfolder == kVorlagenKlientenstammdaten)
    return QStringLiteral(":/vorlagen/Klientenstammblatt.xlsx");
  if (subfolder == kVorlagenGruppenliste)
    return QStringLiteral(":/vorlagen/Gruppenliste.xlsx");
  return {};
}

QStringList InstallBuiltInTemplates(const QString& templateFolder)
{
  QStringList written;
  for (const QString& subfolder : {kVorlagenKlientenstammdaten, kVorlagenGruppenliste}) {
    const QString folder = QDir(templateFolder).filePath(subfolder);
    if (!QFileInfo(folder).isDir()) {
      if (!QDir().mkpath(folder))
        throw EUserInterfaceException(QStringLiteral("Der Vorlagenordner %1 kann nicht angelegt werden.").arg(folder));
      // Shared like the settings in the system-wide folder, the owner's alone otherwise.
      QFileDevice::Permissions mode = settingsFilePermissions(folder) | QFileDevice::ExeOwner;
      // A folder can only be entered with execute permission, so owner execute is always added,
      // and group execute whenever the group may read.
      if (mode & QFileDevice::ReadGroup)
        mode |= QFileDevice::ExeGroup;
      QFile::setPermissions(folder, mode);
    }
    // Any .xlsx counts, not only the built-in file name, so a folder that holds just the user's
    // own template gets no copy.
    if (!QDir(folder).entryList({QStringLiteral("*.xlsx")}, QDir::Files).isEmpty())
      continue;
    const QString source = BuiltInTemplate(subfolder);
    QFile resource(source);
    if (!resource.open(QIODevice::ReadOnly))
      throw EUserInterfaceException(QStringLiteral("Die eingebaute Vorlage %1 fehlt.").arg(source));
    const QByteArray bytes = resource.readAll();
    QFile target(QDir(folder).filePath(QFileInfo(source).fileName()));
    // NewOnly: a file that appeared meanwhile stays as it is.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, settingsFilePermissions(target.fileName())))
      continue;
    // The partial file is removed so that a later run does not find a broken .xlsx and skip the
    // folder.
    if (target.write(bytes) != bytes.size() || !target.flush()) {
      const QString why = target.errorString();
      target.close();
      target.remove();
      throw EUserInterfaceException(
          QStringLiteral("Die Vorlage %1 kann nicht geschrieben werden: %2").arg(target.fileName(), why));
    }
    written << target.fileName();
  }
  return written;
}

}  // namespace velmora

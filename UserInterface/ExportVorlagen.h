#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The template folders below the program's template folder and the
// templates the program carries for them.
inline const QString kVorlagenKlientenstammdaten = QStringLiteral("Klientenstammdaten");
inline const QString kVorlagenGruppenliste = QStringLiteral("Gruppenliste");

// The built-in template of a template folder (a resource path), empty for others.
QString BuiltInTemplate(const QString& subfolder);

// Puts the built-in templates into the template folders below templateFolder
// that hold no .xlsx template yet, creating the folders. A template already
// there, the user's own or a changed built-in one, is never replaced.
// Returns the files written.
QStringList InstallBuiltInTemplates(const QString& templateFolder);

}  // namespace velmora

#pragma once

#include <QString>
#include <QStringList>

namespace fb {

// Statement text with its named parameters (":Name") replaced by the engine's
// positional markers. A name may occur several times; colons inside string
// literals, quoted identifiers and comments are left alone.
struct ParsedSql {
  QString sql;            // text as sent to the engine
  QStringList positions;  // parameter name of each marker, in order (upper case)
  QStringList names;      // distinct names in order of first appearance (upper case)
};

ParsedSql parseNamedParams(const QString& sql);

// The words and symbols of a statement in upper case, without comments; each
// string literal (also the q'{...}' form) and quoted identifier becomes one
// token "'" or "\"", so that nothing inside them reads as a keyword.
QStringList sqlTokens(const QString& sql);

}  // namespace fb

#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace fb {

class Database;

// SQL scripts in the form isql reads: statements end with the current
// terminator, "SET TERM x ;" changes it (for trigger and procedure bodies),
// "COMMIT;" is a statement like any other. Terminators inside strings, quoted
// identifiers and comments do not count.
QStringList splitScript(const QString& script);

// Runs the statements one by one, each committed on its own as isql does with
// automatic DDL commit; parameter parsing is off. onStatement, when given, is
// called before each statement (for progress or logging).
void runScript(Database& database, const QStringList& statements,
               const std::function<void(const QString&)>& onStatement = {});

}  // namespace fb

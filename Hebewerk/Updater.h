#pragma once

#include "Hebewerk/DMHebewerk.h"
#include "Hebewerk/UpdateSteps.h"

#include <QString>
#include <functional>

namespace hebewerk {

using TMessageSink = std::function<void(const QString& line)>;

// Runs a script of the program's resources: tasks begin at lines starting with
// "---TASK:" (the rest of the line is the description); each task is one
// statement and runs in its own transaction.
class TSQLCommands {
public:
  TSQLCommands(TDMBase& db, TMessageSink sink) : m_db(db), m_sink(std::move(sink)) {}
  void Execute(const QString& resourceName);
  void ExecuteText(const QString& script);

private:
  void runTask(const QString& description, const QString& statement);
  TDMBase& m_db;
  TMessageSink m_sink;
};

// "Update durchführen": reads the connection from global.ini, connects, runs the
// updates the database still lacks and logs every step.
class TUpdater {
public:
  TUpdater(TDMBase& db, QString settingsFolder, TMessageSink sink);
  void Run();  // failures are logged, never thrown

private:
  void runAll();
  void runUpdate(int level);
  void runSteps(const QList<TUpdateStep>& steps);
  void widenPasswordColumn();
  void hashPasswords();

  TDMBase& m_db;
  QString m_settingsFolder;
  TMessageSink m_sink;
};

}  // namespace hebewerk

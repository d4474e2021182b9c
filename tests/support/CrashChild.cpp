// A program that dies where a test wants it to: it runs one unit of work of
// the program's own code and, at the named step, says "STEP <name>" and waits
// until the test kills it (SIGKILL, as a power cut or a frozen desktop would).
//
//   velmora_crash_child backup  <step> <backup file> <database> [<server> <user> <password>]
//   velmora_crash_child restore <step> <backup file> <database> <journal> [<server> <user> <password>]
#include "Framework/DMMain.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace {

[[noreturn]] void waitToBeKilled(const QString& step)
{
  std::cout << "STEP " << step.toStdString() << std::endl;
  for (;;)
    ::pause();
}

// The database at args[first], on the server named by the three arguments from serverAt on, if given.
void configure(TDMMain& dm, const QStringList& args, int first, int serverAt)
{
  dm.SetDBPath(args.value(first));
  dm.SetDBUsername(QStringLiteral("SYSDBA"));
  if (args.size() > serverAt + 2) {
    dm.SetDBServername(args.value(serverAt));
    dm.SetDBUsername(args.value(serverAt + 1));
    dm.SetDBPassword(args.value(serverAt + 2));
  }
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1), step = args.value(2), backup = args.value(3);
  TDMMain dm;
  dm.SetRestoreStepHook([step](const QString& reached) {
    if (reached == step)
      waitToBeKilled(reached);
  });
  QStringList msgs;
  try {
    if (mode == QLatin1String("backup")) {
      configure(dm, args, 4, 5);
      dm.Connect();
      dm.MakeBackup(backup, msgs);
    } else if (mode == QLatin1String("restore")) {
      configure(dm, args, 4, 6);
      dm.SetRestoreJournalPath(args.value(5));
      dm.Connect();
      dm.MakeRestore(backup, msgs);
    } else {
      std::cerr << "unknown mode" << std::endl;
      return 2;
    }
  } catch (const std::exception& e) {
    std::cout << "ERROR " << e.what() << std::endl;
    return 1;
  }
  std::cout << "DONE" << std::endl;
  return 0;
}

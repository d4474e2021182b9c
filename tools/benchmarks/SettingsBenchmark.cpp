// Cost of reading the shared settings when global.ini is large (a file that
// collected window layouts of many users over years): the accesses of a
// start-up against the same file unchanged (the parsed copy is reused) and
// changed on disk before every access (each access parses the file again, as
// every access did before the copy was kept). Prints the times per access.
#include "Framework/Base/IniFile.h"
#include "Framework/Base/SharedSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <utime.h>

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString path = dir.filePath("global.ini");
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
      return 1;
    f.write("[Database]\nServer=\nPath=/srv/velmora/velmora.fdb\n");
    for (int s = 0; s < 20000; ++s) {
      f.write(QStringLiteral("\n[Benutzer%1@DlgKlientListe@Grid]\n").arg(s).toUtf8());
      for (int k = 0; k < 8; ++k)
        f.write(QStringLiteral("Col%1=%2\n").arg(k).arg(80 + k).toUtf8());
    }
  }
  const double megabytes = QFile(path).size() / 1e6;
  constexpr int kAccesses = 60;  // roughly what a start-up reads

  const TSharedSettings settings(dir.path());
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kAccesses; ++i)
    if (settings.DBPath().isEmpty())
      return 1;
  const double unchanged = timer.nsecsElapsed() / 1e6 / kAccesses;

  timer.restart();
  for (int i = 0; i < kAccesses; ++i) {
    struct utimbuf times {
      i + 1, i + 1
    };  // a change on disk: a new modification time
    ::utime(QFile::encodeName(path).constData(), &times);
    if (settings.DBPath().isEmpty())
      return 1;
  }
  const double changed = timer.nsecsElapsed() / 1e6 / kAccesses;

  std::printf("global.ini of %.1f MB, %d accesses\n", megabytes, kAccesses);
  std::printf("  unchanged on disk:       %8.3f ms per access (%.0f ms for the start-up)\n", unchanged,
              unchanged * kAccesses);
  std::printf("  changed before each one: %8.3f ms per access (%.0f ms for the start-up)\n", changed,
              changed * kAccesses);
  return 0;
}

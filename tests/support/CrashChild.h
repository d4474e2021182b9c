#pragma once

// Runs the program's code in a child process and kills it (SIGKILL) at a
// chosen step, and checks a database with the engine's own validation.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>

namespace test {

// Starts velmora_crash_child with args and kills it as soon as it reports the
// step (or delayMs after, for a child that goes on working); returns what it
// printed (empty when it was killed at the step).
inline QString killAtStep(const QStringList& args, const QString& step, int delayMs = 0, int timeoutMs = 120000)
{
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The killed engine's lock tables stay in a folder of their own, as those of
  // a program that crashed on its own: the other tests' engines never see them.
  // The database is not used by anyone else while the child lives.
  const QTemporaryDir lockFolder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
  child.setProcessEnvironment(env);
  child.start(QStringLiteral(CRASH_CHILD_EXE), args);
  if (!child.waitForStarted())
    return QStringLiteral("the child did not start");
  QByteArray out;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    child.waitForReadyRead(200);
    out += child.readAllStandardOutput();
    if (out.contains("STEP " + step.toUtf8() + "\n")) {
      if (delayMs > 0)
        QThread::msleep(delayMs);
      ::kill(pid_t(child.processId()), SIGKILL);
      child.waitForFinished();
      return QString();
    }
    if (child.state() == QProcess::NotRunning)
      break;
  }
  child.kill();
  child.waitForFinished();
  return QString::fromUtf8(out + child.readAllStandardOutput());
}

// What `gfix -v -full` says of a database: empty when it found nothing.
inline QString validationErrors(const QString& database, const QString& password = QString())
{
  QProcess gfix;
  QStringList args{QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"), QStringLiteral("SYSDBA")};
  if (!password.isEmpty())
    args << QStringLiteral("-password") << password;
  gfix.setProcessChannelMode(QProcess::MergedChannels);
  gfix.start(QStringLiteral("gfix"), args << database);
  if (!gfix.waitForFinished(300000))
    return QStringLiteral("gfix did not end");
  const QString out = QString::fromLocal8Bit(gfix.readAll()).trimmed();
  if (gfix.exitCode() != 0 && out.isEmpty())
    return QStringLiteral("gfix failed with %1").arg(gfix.exitCode());
  return out;
}

}  // namespace test

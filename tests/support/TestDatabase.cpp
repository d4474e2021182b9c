/*
 * Gives tests a throwaway embedded database made by the program's own creation function, the
 * address and control of the separate Firebird server the fixture started, and row readers. The
 * server is described by a key=value state file and halted or resumed through a script given the
 * same state folder. countRows and rows each run in a transaction of their own and commit it, and
 * tableSizes lists the user tables with rows, then counts each one with countRows.
 */
#include "support/TestDatabase.h"

#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <stdexcept>

namespace test {

TempDatabase::TempDatabase() : TempDatabase(true) {}

// m_dir is made before the body runs, so an invalid folder throws before any path is set; with
// create false only the path exists.
TempDatabase::TempDatabase(bool create)
{
  if (!m_dir.isValid())
    throw std::runtime_error("temporary folder");
  m_params.path = m_dir.filePath(QStringLiteral("test.fdb"));
  m_params.user = QStringLiteral("SYSDBA");
  if (create)
    velmora::createDatabase(m_params);
}

TestServer TestServer::fromEnvironment()
{
  const QString stateFile = qEnvironmentVariable("VELMORA_FBSERVER_STATE");
  QFile file(stateFile);
  // An unset variable and an unreadable file fail alike, so a test run outside the fixture stops
  // here.
  if (stateFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw std::runtime_error("Firebird test server not running (VELMORA_FBSERVER_STATE); run the tests through ctest");
  TestServer s;
  QTextStream in(&file);
  QString port;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    // Splits at the first '=' only, so "password=a=b" gives the password "a=b"; lines without '='
    // and unknown keys are skipped.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString key = line.left(eq);
    const QString value = line.mid(eq + 1);
    if (key == QLatin1String("port"))
      port = value;
    else if (key == QLatin1String("password"))
      s.password = value;
    else if (key == QLatin1String("datadir"))
      s.dataDir = value;
  }
  // 127.0.0.2 is this machine, but not by a name or address the program takes for its own:
  // to the program the server is another computer.
  s.server = QStringLiteral("127.0.0.2/") + port;
  s.stateDir = QFileInfo(stateFile).path();
  return s;
}

namespace {
void runServerScript(const QString& action, const QString& stateDir)
{
  QProcess script;
  script.setProcessChannelMode(QProcess::MergedChannels);
  script.start(QStringLiteral(FBSERVER_SCRIPT), {action, stateDir});
  // More than 60 seconds, a crash or a nonzero exit all throw, with the script's merged output in
  // the message.
  if (!script.waitForFinished(60000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
    throw std::runtime_error(
        ("fbserver.sh " + action + " failed: " + QString::fromLocal8Bit(script.readAll())).toStdString());
}
}  // namespace

void TestServer::halt() const
{
  runServerScript(QStringLiteral("halt"), stateDir);
}

void TestServer::resume() const
{
  runServerScript(QStringLiteral("resume"), stateDir);
}

fb::ConnectionParams TestServer::params(const QString& fileName) const
{
  fb::ConnectionParams p;
  p.server = server;
  // A path as the server sees it, inside its data folder, not one this process opens.
  p.path = dataDir + QLatin1Char('/') + fileName;
  p.user = QStringLiteral("SYSDBA");
  p.password = password;
  return p;
}

qint64 countRows(fb::Database& db, const QString& from)
{
  fb::Transaction tr(db);
  tr.start();
  // The text after "from" is taken as it is, so a join or a where clause works too.
  fb::Query q(tr, QStringLiteral("select count(*) as N from ") + from);
  q.execute();
  const qint64 n = q.field(QStringLiteral("N")).asInt64();
  q.close();
  tr.commit();
  return n;
}

QList<QStringList> rows(fb::Database& db, const QString& sql)
{
  QList<QStringList> result;
  fb::Transaction tr(db);
  tr.start();
  fb::Query q(tr, sql, fb::Query::ParamMode::Off);
  q.open();
  while (!q.eof()) {
    QStringList row;
    for (int i = 0; i < q.fieldCount(); ++i)
      row << (q.field(i).isNull() ? QStringLiteral("<null>") : q.field(i).asText().trimmed());
    result << row;
    q.next();
  }
  q.close();
  tr.commit();
  return result;
}

QList<QStringList> tableSizes(fb::Database& db)
{
  // System flag 0 leaves out the system tables and a null view BLR leaves out views; each name
  // then gets its count appended.
  QList<QStringList> sizes = rows(db, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS\n"
                                                     "where RDB$SYSTEM_FLAG = 0 and RDB$VIEW_BLR is null\n"
                                                     "order by 1"));
  for (QStringList& table : sizes)
    table << QString::number(countRows(db, table[0]));
  return sizes;
}

}  // namespace test

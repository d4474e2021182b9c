// The program killed in the middle of a restore of a database on another
// computer (the test server): the next start opens the old or the new
// database, never a broken one, says where the safety backup lies and offers
// the way on.
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "support/CrashChild.h"
#include "support/GuiHelpers.h"
#include "support/ProgramDatabase.h"
#include "support/RestartedProgram.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestCrashSafetyServer : public QObject {
  Q_OBJECT

  test::TestServer m_server;

private slots:
  void initTestCase()
  {
    TDlgMain::LoginOnFirstShow = false;
    try {
      // The test server comes from the environment; when it cannot be read, every test fails here
      // with the exception's text.
      m_server = test::TestServer::fromEnvironment();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
  }

  // The backup holds "neu", the database "alt".
  void restoreKilledInEachStep_data()
  {
    // Same columns as the local test, with the steps of a restore on a server, which writes a
    // safety backup of the old database.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("told");
    QTest::newRow("restoring the probe") << "probe"
                                         << ""
                                         << "alt"
                                         << "Datenbank ist unverändert";
    // Killed while the safety backup is written, the database itself is not yet changed, so no
    // button is clicked.
    QTest::newRow("writing the safety backup") << "safety"
                                               << ""
                                               << "alt"
                                               << "Datenbank ist unverändert";
    // Bringing back the old database after a kill during the replace step relies on the safety
    // backup, which the question mentions.
    QTest::newRow("replacing, bring back the old one") << "replace"
                                                       << "btnKeepOld"
                                                       << "alt"
                                                       << "gesichert";
    QTest::newRow("replacing, repeat the restore") << "replace"
                                                   << "btnUseNew"
                                                   << "neu"
                                                   << "gesichert";
    // Once the database is replaced, the question reports it as fully restored.
    QTest::newRow("replaced, use new") << "reconnect"
                                       << "btnUseNew"
                                       << "neu"
                                       << "vollständig wiederhergestellt";
    QTest::newRow("replaced, bring back the old one") << "reconnect"
                                                      << "btnKeepOld"
                                                      << "alt"
                                                      << "gesichert";
    QTest::newRow("reconnected, use new") << "done"
                                          << "btnUseNew"
                                          << "neu"
                                          << "vollständig wiederhergestellt";
  }

  void restoreKilledInEachStep()
  {
    QFETCH(QString, step);
    QFETCH(QString, button);
    QFETCH(QString, opened);
    QFETCH(QString, told);
    // A name unique to this process, step and button, e.g. "absturz-4711-replacebtnKeepOld", so
    // rows do not meet on the shared server.
    const QString name = QStringLiteral("absturz-%1-%2%3").arg(QCoreApplication::applicationPid()).arg(step, button);
    const fb::ConnectionParams params = m_server.params(name + ".fdb");
    // The database is created on the test server itself, not in a local temporary folder.
    velmora::createDatabase(params);
    QTemporaryDir settings;
    // The backup path lies in the server's data folder, as the server sees it.
    const QString backup = m_server.dataDir + "/" + name + ".gbk";
    test::exec(params, "insert into Thema (Id, Name, PosInList) values (500, 'neu', 1)");
    {
      TDMMain dm;
      dm.SetDBServername(params.server);
      dm.SetDBPath(params.path);
      dm.SetDBUsername(params.user);
      dm.SetDBPassword(params.password);
      dm.Connect();
      QStringList msgs;
      velmora::Backup(dm, backup, msgs);
    }
    test::exec(params, "update Thema set Name = 'alt' where Id = 500");
    test::configure(settings.path(), params);
    const QString journal = settings.filePath("wiederherstellung.ini");

    // Beside the local test's arguments, the child gets the server and its credentials.
    const QString output = test::killAtStep(
        {"restore", step, backup, params.path, journal, params.server, params.user, params.password}, step);
    QVERIFY2(output.isEmpty(), qPrintable(output));
    QVERIFY(QFile::exists(journal));

    // The server finishes or ends what the killed program had started.
    QTest::qWait(1500);
    const test::TStart start = test::startProgram(settings.path(), button);
    QVERIFY2(start.question.contains("wurde unterbrochen") && start.question.contains(told),
             qPrintable(start.question));
    QVERIFY(start.connected);
    QCOMPARE(start.marker, opened);
    // Validated over the network as server:path with the server password.
    QCOMPARE(test::validationErrors(params.server + ":" + params.path, params.password), QString());
    QVERIFY(!QFile::exists(journal));
    // Neither probe nor safety backup stays on the server's disk.
    QCOMPARE(QDir(m_server.dataDir).entryList({name + "*"}, QDir::Files), QStringList({name + ".fdb", name + ".gbk"}));
    // Each row drops its own database from the server at the end.
    fb::Database drop;
    drop.attach(params);
    drop.drop();
  }
};

QTEST_MAIN(TestCrashSafetyServer)
#include "tst_CrashSafetyServer.moc"

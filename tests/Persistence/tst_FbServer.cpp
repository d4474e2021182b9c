// Several workstations on one Firebird server: runs against the server that the
// test fixture starts on a loopback port (tools/fbserver.sh).
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbServices.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "support/TestDatabase.h"

#include <QtTest>

using fb::Error;
using fb::Query;
using fb::Transaction;

// Each test uses the one database that initTestCase creates through the server and cleanupTestCase
// drops.
class TestFbServer : public QObject {
  Q_OBJECT

  test::TestServer m_server;
  // These are the connection parameters for that database. Tests that change the credentials or
  // the path copy them first, so later tests still attach with valid ones.
  fb::ConnectionParams m_params;

private slots:
  void initTestCase()
  {
    try {
      // fromEnvironment reports problems by throwing. Catching the exception turns it into a test
      // failure with its message, instead of ending the whole run.
      m_server = test::TestServer::fromEnvironment();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    // The process id in the file name keeps test runs that happen at the same time from sharing
    // one database file.
    m_params = m_server.params(QStringLiteral("server-%1.fdb").arg(QCoreApplication::applicationPid()));
    velmora::createDatabase(m_params);  // through the server
  }

  void cleanupTestCase()
  {
    fb::Database db;
    // Errors are swallowed, so a database that cannot be attached or dropped at the end does not
    // fail the run.
    try {
      db.attach(m_params);
      db.drop();
    } catch (const Error&) {
    }
  }

  void remoteAttachReadsTheSchema()
  {
    QVERIFY(!m_params.isEmbedded());
    fb::Database db;
    db.attach(m_params);
    Transaction tr(db);
    tr.start();
    Query q(tr, "select Wert from VersionInfo where Id = :Id");
    q.setInt("Id", 1);
    q.execute();
    // VersionInfo row 1 must hold 6, which shows the schema written by createDatabase can be read
    // over the remote attachment.
    QCOMPARE(q.field("Wert").asInt(), 6);
    tr.commit();
  }

  void refusedLogin_data()
  {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "SYSDBA"
                                    << "falsch";
    QTest::newRow("unknown user") << "NIEMAND"
                                  << "x";
  }

  void refusedLogin()
  {
    QFETCH(QString, user);
    QFETCH(QString, password);
    // The parameters are copied, so m_params keeps the valid login for the other tests.
    fb::ConnectionParams p = m_params;
    p.user = user;
    p.password = password;
    fb::Database db;
    try {
      db.attach(p);
      QFAIL("login accepted");
    } catch (const Error& e) {
      QCOMPARE(e.kind(), Error::Kind::LoginRefused);
    }
    // A refused login must not leave the Database object attached.
    QVERIFY(!db.isAttached());
  }

  void twoWorkstationsConflictWithoutWaiting()
  {
    fb::Database first, second;
    first.attach(m_params);
    second.attach(m_params);
    {
      Transaction tr(first);
      tr.start();
      Query q(tr, "insert into Thema (Id, Name, PosInList) values (1, 'Thema', 1)");
      q.execute();
      tr.commit();
    }

    Transaction a(first), b(second);
    // With SnapshotNoWait, the update of b fails at once with LockConflict instead of blocking
    // until a ends.
    a.start(Transaction::Mode::SnapshotNoWait);
    b.start(Transaction::Mode::SnapshotNoWait);
    Query ua(a, "update Thema set Name = :Name where Id = 1");
    ua.setText("Name", "A");
    ua.execute();
    Query ub(b, "update Thema set Name = :Name where Id = 1");
    ub.setText("Name", "B");
    try {
      ub.execute();
      QFAIL("second workstation was not refused");
    } catch (const Error& e) {
      QCOMPARE(e.kind(), Error::Kind::LockConflict);
    }
    // b is rolled back before a commits, so b is restarted afterwards with a snapshot that already
    // includes a's change.
    b.rollback();
    a.commit();

    // After the first commits, a fresh transaction of the second sees and may change the row.
    b.start(Transaction::Mode::SnapshotNoWait);
    Query read(b, "select Name from Thema where Id = 1");
    read.execute();
    QCOMPARE(read.field("Name").asText(), QString("A"));
    read.close();
    // ub is run again on the restarted b, with Name still bound to B. It now succeeds, because no
    // other transaction holds the row.
    ub.execute();
    b.commit();
  }

  void backupAndRestoreThroughTheServer()
  {
    const QString backup = m_server.dataDir + QStringLiteral("/server-%1.gbk").arg(QCoreApplication::applicationPid());
    QStringList lines;
    fb::Services::backup(m_params, backup, [&](const QString& l) { lines << l; });
    // More than 10 progress lines are taken as proof that the backup ran. If there are too few,
    // the collected lines are printed as the failure message.
    QVERIFY2(lines.size() > 10, qPrintable(lines.join('\n')));

    fb::ConnectionParams restored = m_params;
    restored.path = m_server.dataDir + QStringLiteral("/restored-%1.fdb").arg(QCoreApplication::applicationPid());
    QStringList restoreLines;
    fb::Services::restore(backup, restored, [&](const QString& l) { restoreLines << l; });
    QVERIFY(restoreLines.size() > 10);

    fb::Database a, b;
    a.attach(m_params);
    b.attach(restored);
    // The restored copy must hold as many rows as the original in each of these tables.
    for (const char* table : {"Thema", "Recht", "TerminArt", "VersionInfo", "Anwender", "BeratungsartBericht"})
      QCOMPARE(test::countRows(b, table), test::countRows(a, table));
    b.drop();
    QFile::remove(backup);

    // A wrong password is refused by the service manager, too.
    fb::ConnectionParams wrong = m_params;
    wrong.password = "falsch";
    try {
      // An empty callback is passed, because only the refusal matters here.
      fb::Services::backup(wrong, backup, {});
      QFAIL("backup with a wrong password");
    } catch (const Error& e) {
      QCOMPARE(e.kind(), Error::Kind::LoginRefused);
    }
  }
};

QTEST_GUILESS_MAIN(TestFbServer)
#include "tst_FbServer.moc"

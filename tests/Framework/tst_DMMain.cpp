/*
 * Qt tests for TDMMain, the connection object. They cover how a combined database name splits into
 * server and path, which server names count as this computer, and the rules for starting and
 * ending transactions. They also cover the waits between retries when a start fails, how
 * TTransactionGuard ends a transaction on each exit path, backup and restore, and first-start
 * setup of a local database. Most tests create a throwaway database through test::TempDatabase and
 * attach a fresh TDMMain to it with connectTo. Engine behaviour such as a refused commit or a cut
 * connection is prepared through a second, separate attachment.
 */
#include "Framework/App/FirstStart.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/IniFile.h"
#include "Framework/Base/TransactionGuard.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "support/TestDatabase.h"
#include "tools/DataGenerator/DataGenerator.h"

#include <QtTest>

class TestDMMain : public QObject {
  Q_OBJECT

  static void connectTo(TDMMain& dm, const fb::ConnectionParams& p)
  {
    dm.SetDBServername(p.server);
    dm.SetDBPath(p.path);
    dm.SetDBUsername(p.user);
    dm.SetDBPassword(p.password);
    dm.Connect();
  }

private slots:
  // The combined name is split at its first colon; a name without a colon, or one starting with a
  // colon, gives an empty server.
  void serverAndPath_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    QTest::newRow("both") << "srv:/data/v.fdb"
                          << "srv"
                          << "/data/v.fdb";
    QTest::newRow("no colon") << "/data/v.fdb"
                              << ""
                              << "/data/v.fdb";
    QTest::newRow("empty server") << ":/data/v.fdb"
                                  << ""
                                  << "/data/v.fdb";
    // Only the first colon splits, so for "srv/3051:C:\\daten\\v.fdb" the server is "srv/3051" and
    // the drive-letter colon stays in the path.
    QTest::newRow("first colon splits") << "srv/3051:C:\\daten\\v.fdb"
                                        << "srv/3051"
                                        << "C:\\daten\\v.fdb";
  }

  void serverAndPath()
  {
    QFETCH(QString, name);
    QFETCH(QString, server);
    QFETCH(QString, path);
    TDMMain dm;
    dm.SetDatabaseName(name);
    QCOMPARE(dm.DBServername(), server);
    QCOMPARE(dm.DBPath(), path);
  }

  void settingServerKeepsPath()
  {
    TDMMain dm;
    dm.SetDatabaseName("/data/v.fdb");
    dm.SetDBServername("srv");
    QCOMPARE(dm.DatabaseName(), QString("srv:/data/v.fdb"));
    dm.SetDBPath("/other.fdb");
    QCOMPARE(dm.DatabaseName(), QString("srv:/other.fdb"));
    // An empty server still keeps the leading colon, so the name reads ":/other.fdb" rather than
    // the bare path.
    dm.SetDBServername("");
    QCOMPARE(dm.DatabaseName(), QString(":/other.fdb"));
  }

  void localServer_data()
  {
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("local");
    QTest::newRow("empty: local file") << "" << true;
    QTest::newRow("localhost any case") << "LOCALHOST" << true;
    QTest::newRow("own name other case") << "BERATUNG-PC" << true;
    QTest::newRow("own short name") << "beratung-pc" << true;
    QTest::newRow("own full name") << "Beratung-PC.uni.example" << true;
    QTest::newRow("loopback exact") << "127.0.0.1" << true;
    QTest::newRow("loopback with port") << "127.0.0.1/3051" << true;
    QTest::newRow("other loopback") << "127.0.0.2" << false;
    QTest::newRow("own address") << "10.1.2.3" << true;
    QTest::newRow("other computer") << "server" << false;
    QTest::newRow("other address") << "10.1.2.4" << false;
  }

  void localServer()
  {
    QFETCH(QString, server);
    QFETCH(bool, local);
    // Host name and address list are passed in, so the result does not depend on the machine
    // running the test; "beratung-pc" matches as the short form of the given full name.
    QCOMPARE(TDMMain::IsLocalServer(server, "beratung-pc.uni.example", {QHostAddress("10.1.2.3")}), local);
  }

  void transactionRules()
  {
    TDMMain dm;
    // Without a connection each of the three calls must throw; either message is accepted, since
    // the test does not fix which check comes first.
    for (auto f : {&TDMMain::StartTransaction, &TDMMain::Commit, &TDMMain::Rollback}) {
      try {
        (dm.*f)();
        QFAIL("accepted without connection");
      } catch (const EPersistenceException& e) {
        QVERIFY(e.message() == "Keine Verbindung zur Datenbank" || e.message() == "Keine Transaktion aktiv");
      }
    }
    const test::TempDatabase db;
    connectTo(dm, db.params());
    QVERIFY(dm.IsConnected());
    QVERIFY(dm.IsLocalToServer());
    // Commit with no transaction open throws even when connected.
    QVERIFY_THROWS_EXCEPTION(EPersistenceException, dm.Commit());
    dm.StartTransaction();
    QVERIFY(dm.InTransaction());
    try {
      dm.StartTransaction();
      QFAIL("second start accepted");
    } catch (const EPersistenceException& e) {
      QCOMPARE(e.message(), QString("Transaktion aktiv"));
    }
    dm.Commit();
    QVERIFY(!dm.InTransaction());
    try {
      dm.Rollback();
      QFAIL("rollback without transaction accepted");
    } catch (const EPersistenceException& e) {
      QCOMPARE(e.message(), QString("Keine Transaktion aktiv"));
    }
    dm.StartTransaction();
    dm.Disconnect();  // rolls the open transaction back
    QVERIFY(!dm.IsConnected());
    // Reconnect works after Disconnect with the connection settings already stored in the object.
    dm.Reconnect();
    QVERIFY(dm.IsConnected());
  }

  void startIsTriedFourTimes()
  {
    const test::TempDatabase db;
    TDMMain dm;
    connectTo(dm, db.params());
    QList<int> waits;
    // The wait function replaces real sleeping, so the test records each pause instead of spending
    // the time.
    dm.SetWaitFunction([&](int ms) { waits << ms; });

    // An administrator ends the connection: no transaction can start any more.
    QString id;
    dm.StartTransaction();
    {
      // Reads the engine's id of this attachment so the admin attachment can end exactly this one.
      fb::Query q(dm.Transaction(), "select current_connection as C from rdb$database");
      q.execute();
      id = q.field("C").asText();
    }
    dm.Commit();
    fb::Database admin;
    admin.attach(db.params());
    {
      fb::Transaction tr(admin);
      tr.start();
      // Deleting this attachment's row from mon$attachments makes the engine end that connection.
      fb::Query q(tr, "delete from mon$attachments where mon$attachment_id = " + id, fb::Query::ParamMode::Off);
      q.execute();
      tr.commit();
    }

    try {
      dm.StartTransaction();
      QFAIL("transaction started on a closed connection");
    } catch (const fb::Error& e) {
      QCOMPARE(e.kind(), fb::Error::Kind::ConnectionLost);  // the engine's own error
    }
    // Four attempts with three pauses between them, each 250 ms longer than the last; after the
    // fourth failure the engine's error is passed on unchanged.
    QCOMPARE(waits, (QList<int>{250, 500, 750}));
    QVERIFY(!dm.InTransaction());
  }

  // Each row names how the guarded block ends, whether the inserted row must survive, and a text
  // the escaping error must contain; an empty text means no error escapes.
  void guardEndsTheTransaction_data()
  {
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("error");
    QTest::newRow("commit") << "commit" << true << "";
    QTest::newRow("early return") << "return" << false << "";
    QTest::newRow("exception") << "throw" << false << "im Block";
    QTest::newRow("explicit rollback") << "rollback" << false << "";
    // The trigger makes commit itself fail, so the guard must still leave no transaction open and
    // run the rollback action.
    QTest::newRow("refused commit") << "refused commit" << false << "Commit verweigert";
  }

  void guardEndsTheTransaction()
  {
    QFETCH(QString, ending);
    QFETCH(bool, kept);
    QFETCH(QString, error);
    const test::TempDatabase db;
    {
      // The engine refuses a commit when the transaction asks for it.
      fb::Database admin;
      admin.attach(db.params());
      fb::Transaction tr(admin);
      tr.start();
      fb::Query(tr, "create exception E_KEIN_COMMIT 'Commit verweigert'", fb::Query::ParamMode::Off).execute();
      // The commit trigger raises the exception only when the committing transaction has set
      // KEIN_COMMIT to '1', so all other commits go through.
      fb::Query(tr,
                "create trigger TR_KEIN_COMMIT on transaction commit as begin "
                "if (rdb$get_context('USER_TRANSACTION', 'KEIN_COMMIT') = '1') then exception E_KEIN_COMMIT; end",
                fb::Query::ParamMode::Off)
          .execute();
      tr.commit();
    }
    TDMMain dm;
    connectTo(dm, db.params());
    int undone = 0;
    bool openInside = false, openAfterRollback = true;
    auto block = [&] {
      TTransactionGuard transaction(dm);
      openInside = dm.InTransaction();
      fb::Query(dm.Transaction(), "insert into Thema (Id, Name, PosInList) values (500, 'Wache', 1)").execute();
      // The rollback action must run once whenever the transaction is not committed, and never
      // after a commit.
      dm.AddRollbackAction([&] { ++undone; });
      if (ending == "return")
        return;
      if (ending == "throw")
        throw std::runtime_error("im Block");
      if (ending == "rollback") {
        transaction.rollback();
        openAfterRollback = dm.InTransaction();
        return;
      }
      // Setting the context variable inside this transaction makes only this commit fail.
      if (ending == "refused commit")
        fb::Query(dm.Transaction(), "select rdb$set_context('USER_TRANSACTION', 'KEIN_COMMIT', '1') from rdb$database")
            .execute();
      transaction.commit();
      transaction.commit();  // once only: a second commit would find no transaction
    };
    QString arrived;
    try {
      block();
    } catch (const std::exception& e) {
      arrived = QString::fromUtf8(e.what());
    }
    QVERIFY(openInside);
    if (ending == "rollback")
      QVERIFY(!openAfterRollback);
    // On the throwing rows the error must reach the caller; for the refused commit it comes from
    // commit itself.
    QVERIFY2(error.isEmpty() ? arrived.isEmpty() : arrived.contains(error), qPrintable(arrived));
    QVERIFY(!dm.InTransaction());
    QCOMPARE(undone, kept ? 0 : 1);
    QCOMPARE(test::countRows(dm.Database(), "Thema where Id = 500"), kept ? 1 : 0);
  }

  void backupAndRestore()
  {
    const test::TempDatabase db;
    TDMMain dm;
    connectTo(dm, db.params());
    const QString file = db.folder() + "/AUTOBACKUP 2026.12.13 - 1.gbk";  // blanks in the name
    QStringList msgs;
    int calls = 0;
    velmora::Backup(dm, file, msgs, [&] { ++calls; });
    QVERIFY(QFile::exists(file));
    // 0x7077 keeps the owner, group and other bits, so the check allows owner read and write only.
    QCOMPARE(QFile::permissions(file) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // client data
    QCOMPARE(msgs.last(), QString("Fertig"));
    QCOMPARE(calls, msgs.size());  // once per line and once at the end ("Fertig" is not a service line)
    QVERIFY(dm.IsConnected());

    // Restores into the database this object is connected to, with an empty progress callback.
    velmora::Restore(dm, file, msgs, {});
    QCOMPARE(msgs.last(), QString("Fertig"));
    QVERIFY(dm.IsConnected());

    // A failed restore leaves the program connected again.
    QVERIFY_THROWS_EXCEPTION(fb::Error, velmora::Restore(dm, db.folder() + "/fehlt.gbk", msgs, {}));
    QVERIFY(dm.IsConnected());
    // Starting and committing shows the reconnected object can really work, not only that it
    // reports a connection.
    dm.StartTransaction();
    dm.Commit();
  }

  // Every table of a filled database comes back with all its rows, also into a new file.
  void restoreIntoANewFileKeepsEveryRow()
  {
    const test::TempDatabase db;
    {
      fb::Database fill;
      fill.attach(db.params());
      datagen::Options small;
      // A small generated data set, still large enough for the check below of at least 20 tables
      // with rows.
      small.clients = 120;
      small.sessions = 500;
      small.years = 2;
      small.lastYear = 2023;
      datagen::generate(fill, small);
    }
    TDMMain dm;
    connectTo(dm, db.params());
    const QList<QStringList> before = test::tableSizes(dm.Database());
    int filled = 0;
    for (const QStringList& table : before)
      filled += table[1].toLongLong() > 0;
    QVERIFY2(filled >= 20, qPrintable(QString::number(filled)));

    const QString file = db.folder() + "/Sicherung vom Montag.gbk";
    QStringList msgs;
    velmora::Backup(dm, file, msgs);

    // A fresh TDMMain with only path and user set; Restore creates the new file and leaves this
    // object connected to it.
    TDMMain copy;
    copy.SetDBPath(db.folder() + "/kopie.fdb");
    copy.SetDBUsername("SYSDBA");
    velmora::Restore(copy, file, msgs);
    QVERIFY(copy.IsConnected());
    QCOMPARE(test::tableSizes(copy.Database()), before);
    QCOMPARE(msgs.last(), QString("Fertig"));
    QVERIFY(!QFile::exists(copy.DBPath() + ".wiederherstellung"));  // the probe is gone
  }

  // A backup file that breaks off restores up to its end; it must fail
  // before it replaces anything, and the program works on as before.
  void truncatedBackupLeavesTheDatabaseAsItWas()
  {
    const test::TempDatabase db;
    TDMMain dm;
    connectTo(dm, db.params());
    {
      TTransactionGuard transaction(dm);
      fb::Query(dm.Transaction(), "insert into Thema (Id, Name, PosInList) values (500, 'Wache', 1)").execute();
      transaction.commit();
    }
    // Restrict the file to its owner first, so the final check shows that a full restore keeps
    // these permissions.
    QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QList<QStringList> before = test::tableSizes(dm.Database());
    const QString file = db.folder() + "/ganz.gbk";
    QStringList msgs;
    velmora::Backup(dm, file, msgs);
    QFile whole(file);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QString half = db.folder() + "/halb.gbk";
    QFile broken(half);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // The first half of a valid backup gives a file that breaks off partway.
    broken.write(whole.read(whole.size() / 2));
    broken.close();

    QString error;
    try {
      velmora::Restore(dm, half, msgs);
    } catch (const fb::Error& e) {
      error = e.message();
    }
    QVERIFY2(error.contains("unvollständig"), qPrintable(error));
    QVERIFY(msgs.size() > 10);  // the lines up to the break stay in the log
    QVERIFY(msgs.last() != "Fertig");
    QVERIFY(dm.IsConnected());
    // Unchanged sizes show that nothing of the half file reached the live database.
    QCOMPARE(test::tableSizes(dm.Database()), before);
    QVERIFY(!QFile::exists(db.path() + ".wiederherstellung"));

    // The whole file replaces the database, which stays private.
    {
      TTransactionGuard transaction(dm);
      // Deleting the row first lets the later size comparison prove that the whole backup really
      // replaced the database.
      fb::Query(dm.Transaction(), "delete from Thema where Id = 500").execute();
      transaction.commit();
    }
    velmora::Restore(dm, file, msgs);
    QVERIFY(dm.IsConnected());
    QCOMPARE(test::tableSizes(dm.Database()), before);
    QCOMPARE(QFile::permissions(db.path()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  void firstStartCreatesLocalDatabase()
  {
    QTemporaryDir folder;
    TGlobalState gs(folder.path());
    // Returns true when it writes new settings; the database file is created in the given folder
    // with an empty server.
    QVERIFY(velmora::ConfigureLocalDatabaseOnFirstStart(gs));
    const QString path = folder.path() + "/velmora.fdb";
    QVERIFY(QFile::exists(path));
    QCOMPARE(gs.DBPath(), path);
    QCOMPARE(gs.DBServer(), QString());
    QCOMPARE(gs.DBUsername(), QString("SYSDBA"));
    QCOMPARE(QFile::permissions(path) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFile::permissions(gs.SystemPath()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QDateTime created = QFileInfo(path).lastModified();

    QVERIFY(!velmora::ConfigureLocalDatabaseOnFirstStart(gs));  // the second start reuses it
    QCOMPARE(QFileInfo(path).lastModified(), created);

    // A lost global.ini finds the existing file again instead of replacing it.
    QFile::remove(gs.SystemPath());
    // True again, since the settings are written anew, yet the unchanged modification time shows
    // the file was not recreated.
    QVERIFY(velmora::ConfigureLocalDatabaseOnFirstStart(gs));
    QCOMPARE(QFileInfo(path).lastModified(), created);
  }
};

QTEST_MAIN(TestDMMain)
#include "tst_DMMain.moc"

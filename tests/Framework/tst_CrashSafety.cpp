// The program killed in the middle of a backup or a restore of the local
// database: the next start opens the old or the new database, never a broken
// one, says what happened and offers the way on. Killed in the middle of a
// unit of ordinary work or of an update, the database validates and holds all
// or nothing of it.
#include "Framework/App/DlgMain.h"
#include "Framework/Base/SharedSettings.h"
#include "Framework/Screens/GlobalState.h"
#include "Hebewerk/DMHebewerk.h"
#include "Hebewerk/Updater.h"
#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbScript.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "support/CrashChild.h"
#include "support/GuiHelpers.h"
#include "support/ProgramDatabase.h"
#include "support/RestartedProgram.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace {

// Opens a fresh connection for each query and returns the first row's columns joined by spaces, so
// three counts compare as "0 0 0". A query without rows gives an empty string.
QString value(const fb::ConnectionParams& params, const QString& sql)
{
  fb::Database db;
  db.attach(params);
  return test::rows(db, sql).value(0).join(' ');
}

// Only plain files are listed, and they are sorted, so the comparisons do not depend on directory
// order.
QStringList filesIn(const QString& folder)
{
  QStringList files = QDir(folder).entryList(QDir::Files);
  files.sort();
  return files;
}

}  // namespace

class TestCrashSafety : public QObject {
  Q_OBJECT

private slots:
  // With no login dialog on first show, the main window in this test process gets to the restart
  // question without any input.
  void initTestCase() { TDlgMain::LoginOnFirstShow = false; }

  // Each step of a restore over the local database, and each answer to the
  // question at the next start. The backup holds "neu", the database "alt".
  void restoreKilledInEachStep_data()
  {
    // step is where the child process is killed, button is the answer clicked at the next start,
    // opened is the Thema name that start must read, and told is a phrase its question must
    // contain.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("told");
    // Killed while the probe is restored, the live database is not yet touched, so the old one
    // opens and no button is clicked.
    QTest::newRow("restoring the probe") << "probe"
                                         << ""
                                         << "alt"
                                         << "Datenbank ist unverändert";
    QTest::newRow("probe complete, keep old") << "switch"
                                              << "btnKeepOld"
                                              << "alt"
                                              << "daneben";
    QTest::newRow("probe complete, use new") << "switch"
                                             << "btnUseNew"
                                             << "neu"
                                             << "daneben";
    QTest::newRow("old one linked aside, use new") << "aside"
                                                   << "btnUseNew"
                                                   << "neu"
                                                   << "daneben";
    QTest::newRow("old one linked aside, keep old") << "aside"
                                                    << "btnKeepOld"
                                                    << "alt"
                                                    << "daneben";
    QTest::newRow("new one in place, use new") << "reconnect"
                                               << "btnUseNew"
                                               << "neu"
                                               << "an ihrem Platz";
    QTest::newRow("new one in place, keep old") << "reconnect"
                                                << "btnKeepOld"
                                                << "alt"
                                                << "an ihrem Platz";
    QTest::newRow("reconnected, use new") << "done"
                                          << "btnUseNew"
                                          << "neu"
                                          << "an ihrem Platz";
    // Deciding later opens the new database for now but keeps the journal, so the test below
    // starts once more.
    QTest::newRow("later decided") << "reconnect"
                                   << "btnLater"
                                   << "neu"
                                   << "an ihrem Platz";
  }

  void restoreKilledInEachStep()
  {
    QFETCH(QString, step);
    QFETCH(QString, button);
    QFETCH(QString, opened);
    QFETCH(QString, told);
    // Each row works on its own temporary database.
    const test::TempDatabase db;
    QTemporaryDir settings;
    const QString backup = db.folder() + "/Sicherung.gbk";
    // Owner-only read/write is set first, so the last check can show that the restore keeps those
    // permissions.
    QFile::setPermissions(db.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // as the program makes it
    // Row 500 reads "neu" in the backup taken next and "alt" in the live database after the update
    // below. The marker therefore shows which of the two a start opened.
    test::exec(db.params(), "insert into Thema (Id, Name, PosInList) values (500, 'neu', 1)");
    {
      // The scope closes this connection before the database is changed and the child restores
      // over it.
      TDMMain dm;
      dm.SetDBPath(db.path());
      dm.SetDBUsername("SYSDBA");
      dm.Connect();
      QStringList msgs;
      velmora::Backup(dm, backup, msgs);
    }
    test::exec(db.params(), "update Thema set Name = 'alt' where Id = 500");
    // The settings folder holds the configuration of the restarted program and, beside it, the
    // journal of the restore.
    test::configure(settings.path(), db.params());
    const QString journal = settings.filePath("wiederherstellung.ini");

    // The child runs the restore and is killed at the named step. Its output must be empty, so a
    // child that failed before that step fails the row.
    const QString output = test::killAtStep({"restore", step, backup, db.path(), journal}, step);
    QVERIFY2(output.isEmpty(), qPrintable(output));
    // The journal left behind by the killed restore is what makes the next start ask its question.
    QVERIFY(QFile::exists(journal));

    // Starts the program on these settings and clicks the given button on its question.
    const test::TStart start = test::startProgram(settings.path(), button);
    QVERIFY2(start.question.contains("wurde unterbrochen") && start.question.contains(told),
             qPrintable(start.question));
    QVERIFY(start.connected);
    QCOMPARE(start.marker, opened);
    // An empty validation report means the opened database has no structural errors.
    QCOMPARE(test::validationErrors(db.path()), QString());
    if (button == "btnLater") {
      QVERIFY(QFile::exists(journal));  // asked again at the next start
      const test::TStart again = test::startProgram(settings.path(), "btnUseNew");
      QCOMPARE(again.marker, "neu");
    }
    // Once the question is answered for good, the journal is removed.
    QVERIFY(!QFile::exists(journal));
    // Only the backup and the database remain: neither probe nor old copy stays in the folder.
    QCOMPARE(filesIn(db.folder()), QStringList({"Sicherung.gbk", QFileInfo(db.path()).fileName()}));
    // The mask 0x7077 keeps the owner, group and other bits and drops Qt's current-user bits. The
    // file must therefore stay owner read/write only.
    QCOMPARE(QFile::permissions(db.path()) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }

  // Each unit of work killed before its commit: the database validates and
  // holds nothing of it.
  void ordinaryWorkKilledLeavesNothingHalfDone_data()
  {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("count");  // what the unit would change, as counted afterwards
    QTest::addColumn<QString>("before");
    // before holds the counts of the filled database, and the same counts must hold after the
    // kill.
    QTest::newRow("client saved with two studies and a new place")
        << "klient"
        << "saved"
        << "select (select count(*) from Ort where Name = 'Neustadt'), (select count(*) from Klient), "
           "(select count(*) from GewaehltesStudium) from RDB$DATABASE"
        << "0 0 0";
    // 20 group members times 15 dates gives 300 attendance marks saved in one unit.
    QTest::newRow("attendance matrix of 300 marks saved") << "matrix"
                                                          << "saved"
                                                          << "select count(*) from GruppeKontakt"
                                                          << "0";
    // The deletion is killed after 150 of 300 clients, and both counts must still read 300.
    QTest::newRow("deletion wizard half way through 300 clients")
        << "wizard"
        << "150"
        << "select (select count(*) from Klient), (select count(*) from Einzelkontakt) from "
           "RDB$DATABASE"
        << "300 300";
  }

  void ordinaryWorkKilledLeavesNothingHalfDone()
  {
    QFETCH(QString, mode);
    QFETCH(QString, step);
    QFETCH(QString, count);
    QFETCH(QString, before);
    const test::TempDatabase db;
    {
      fb::Database fill;
      fill.attach(db.params());
      fb::Transaction tr(fill);
      // All fixture rows go in one transaction, committed once at the end.
      tr.start();
      const auto run = [&](const QString& sql) { fb::Query(tr, sql, fb::Query::ParamMode::Off).execute(); };
      run("insert into Studienrichtung (Id, Name, PosInList) values (1, 'Psychologie', 1)");
      run("insert into Studienrichtung (Id, Name, PosInList) values (2, 'Informatik', 2)");
      run("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
      run("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
      run("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
          "values (1, 'Gruppe', 1, 5, 5)");
      run("insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
      // Mode klient starts from empty client tables. The other modes get 300 clients, each with
      // one single contact under its own Id.
      if (mode != "klient")
        for (int i = 1; i <= 300; ++i) {
          run(QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
                      "values (%1, 'w', 'S', 'T', '%1', 'Name%1', 'Vorname')")
                  .arg(i));
          run(QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, "
                      "Datum, TerminArtId) values (%1, %1, 1, 1, 1, 1, '2020-01-15', 0)")
                  .arg(i));
        }
      if (mode == "matrix") {
        run("insert into GruppeInformation (Id, Kurzbezeichnung, GruppeArtId, BetreuerId, IstAktiv, "
            "LaufendeNummer) values (7, 'Lernen', 1, 1, 'T', 0)");
        for (int k = 1; k <= 20; ++k)
          run(QString("insert into GruppeKlient (KlientId, GruppeInformationId, PosInList) values (%1, 7, %1)").arg(k));
        // Dates run 2025-03-01 to 2025-03-15; the day is padded to two digits.
        for (int t = 1; t <= 15; ++t)
          run(QString("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, "
                      "IstAktiv, GruppeInformationId) values (%1, 'Lernen', %1, 1, 2, 1, '2025-03-%2', 'T', 7)")
                  .arg(t)
                  .arg(t, 2, 10, QChar('0')));
      }
      tr.commit();
    }
    // The first check proves the fixture holds the expected counts, so unchanged counts after the
    // kill show a rollback and not an empty start.
    QCOMPARE(value(db.params(), count), before);

    // The child performs the unit of the given mode and is killed at step.
    const QString output = test::killAtStep({mode, step, db.path(), "7"}, step);
    QVERIFY2(output.isEmpty(), qPrintable(output));
    QCOMPARE(test::validationErrors(db.path()), QString());
    // Counts unchanged after the kill: nothing of the unit was committed.
    QCOMPARE(value(db.params(), count), before);
  }

  // The update utility killed inside an update: the database validates, and
  // the next run completes the update.
  void updateKilledIsCompletedByTheNextRun_data()
  {
    // line is the log line of the update utility at which the child is killed. delay is handed to
    // killAtStep with it.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("delay");
    QTest::newRow("in the scripts of 6.4") << "Update für Unterversion 4 wird durchgeführt." << 0;
    QTest::newRow("while the passwords are hashed") << "Kennwortspalte erweitern." << 300;
  }

  void updateKilledIsCompletedByTheNextRun()
  {
    QFETCH(QString, line);
    QFETCH(int, delay);
    QTemporaryDir settings;
    fb::ConnectionParams old;
    // The old database lives in the settings folder and is built from the FIXTURE_60 script.
    old.path = settings.filePath("alt.fdb");
    old.user = "SYSDBA";
    {
      QFile f(FIXTURE_60);
      QVERIFY(f.open(QIODevice::ReadOnly));
      fb::Database db;
      db.create(old);
      fb::runScript(db, fb::splitScript(QString::fromUtf8(f.readAll())));
      fb::Transaction tr(db);
      tr.start();
      // 29 more users (Ids 2 to 30) with plain-text passwords give the hashing step rows to work
      // through.
      for (int id = 2; id <= 30; ++id)
        fb::Query(tr,
                  QString("insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                          "values (%1, 'Anwender%1', %1, 'Kennwort%1', 'F', 0)")
                      .arg(id),
                  fb::Query::ParamMode::Off)
            .execute();
      tr.commit();
    }
    {
      // Settings as the update utility reads them: no server, the local path, and SYSDBA with an
      // empty password.
      TSharedSettings gs(settings.path());
      gs.SetDBServer("");
      gs.SetDBPath(old.path);
      gs.SetDBUsername("SYSDBA");
      gs.SetDBPassword("");
    }
    // The child runs the update utility on these settings and is killed at the given log line.
    const QString output = test::killAtStep({"hebewerk", line, settings.path()}, line, delay);
    QVERIFY2(output.isEmpty(), qPrintable(output));
    // The engine may leave a page marked swept that its pointer page does not
    // know of yet (it only costs the next sweep a visit); nothing else.
    const QString validation = test::validationErrors(old.path);
    QVERIFY2(validation.isEmpty() ||
                 QRegularExpression("^Summary of validation errors\\s+Number of pointer page warnings\\s*:\\s*\\d+$")
                     .match(validation)
                     .hasMatch(),
             qPrintable(validation));
    // All passwords hashed or none.
    const QString hashed = value(old, "select count(*) from Anwender where Passwort starting with '$argon2'");
    qInfo("passwords hashed when the update was killed: %s", qPrintable(hashed));
    // Either every non-null password is hashed or none is; a count in between would show a
    // half-done update.
    QVERIFY2(hashed == "0" || hashed == value(old, "select count(*) from Anwender where Passwort is not null"),
             qPrintable(hashed));

    hebewerk::TDMBase db;
    QStringList log;
    // A second run of the updater on the same settings, with its log lines collected for the
    // checks below.
    hebewerk::TUpdater(db, settings.path(), [&](const QString& l) { log << l; }).Run();
    QVERIFY2(log.contains("Aktuelle Datenbankversion: 6.6"), qPrintable(log.join('\n')));
    // After the completing run, no stored password is left unhashed.
    QCOMPARE(value(old, "select count(*) from Anwender where Passwort not starting with '$argon2'"), QString("0"));
    QCOMPARE(test::validationErrors(old.path), QString());
  }

  // A backup killed while it writes leaves nothing under the chosen name, and
  // the next backup into that folder clears what it left.
  void backupKilledLeavesNoFileThatLooksLikeABackup()
  {
    const test::TempDatabase db;
    // The chosen name holds spaces, so the unfinished file is checked with the full name.
    const QString chosen = db.folder() + "/Sicherung vom Montag.gbk";
    const QString output = test::killAtStep({"backup", "backup", chosen, db.path()}, "backup");
    QVERIFY2(output.isEmpty(), qPrintable(output));
    QVERIFY(!QFile::exists(chosen));
    // The killed backup leaves only the chosen name plus kUnfinishedBackupSuffix, so the chosen
    // name itself only ever holds a finished backup.
    QVERIFY(QFile::exists(chosen + velmora::kUnfinishedBackupSuffix));

    TDMMain dm;
    dm.SetDBPath(db.path());
    dm.SetDBUsername("SYSDBA");
    dm.Connect();
    QStringList msgs;
    // A second backup into the same folder under another name.
    velmora::Backup(dm, db.folder() + "/Sicherung vom Dienstag.gbk", msgs);
    QCOMPARE(msgs.last(), QString("Fertig"));
    // The unfinished file of the killed backup is gone: only the new backup and the database
    // remain.
    QCOMPARE(filesIn(db.folder()), QStringList({"Sicherung vom Dienstag.gbk", QFileInfo(db.path()).fileName()}));
    // The new backup is owner read/write only, checked with the same mask as above.
    QCOMPARE(QFile::permissions(db.folder() + "/Sicherung vom Dienstag.gbk") & 0x7077,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
};

QTEST_MAIN(TestCrashSafety)
#include "tst_CrashSafety.moc"

/*
 * Tests for the database updater: TUpdater must take a database built from a version 6.0 fixture
 * to 6.6, log each step, leave the same metadata as a newly created database, convert and repair
 * rows, hash every password, and finish on a rerun after a failure without doing work twice.
 * Databases live in m_folder, and pointSettingsAt writes their connection data into the global.ini
 * that TUpdater reads from there. The same TDMBase is reused across runs, and its BeforeStatement
 * hook sees every statement, so tests record or fail chosen statements. metadata reduces a schema
 * to sorted text lines so two databases compare as lists.
 */
#include "BusinessObjects/BOAnwender.h"
#include "Framework/Base/PasswordHash.h"
#include "Framework/Base/SharedSettings.h"
#include "Hebewerk/DlgHebewerk.h"
#include "Hebewerk/Updater.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbScript.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Login.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace hebewerk;  // its TDMBase is spelt out: the data layer has one of its own

namespace {

using test::rows;

// Collapses whitespace and lowercases, so stored source text differing only in layout or case
// compares equal.
QString norm(QString text)
{
  return text.simplified().toLower();
}

// Everything an update can make or change, read from the system tables.
QStringList metadata(fb::Database& db)
{
  // Per column: table, column, type, length, null flag, domain and default. Domains named
  // "RDB$..." are generated per database, so they are reduced to that prefix to make both
  // databases compare equal.
  QStringList m;
  for (const QStringList& r :
       rows(db, "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
                "coalesce(f.rdb$character_length, 0), coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), "
                "case when rf.rdb$field_source starting with 'RDB$' then 'RDB$' else trim(rf.rdb$field_source) end, "
                "coalesce(rf.rdb$default_source, f.rdb$default_source, '') "
                "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                "where coalesce(r.rdb$system_flag, 0) = 0"))
    m << "column " + r.mid(0, 6).join('|') + '|' + norm(r[6]);
  for (const QStringList& r :
       rows(db, "select trim(rdb$relation_name), coalesce(rdb$view_source, '') from rdb$relations "
                "where coalesce(rdb$system_flag, 0) = 0"))
    m << "relation " + r[0] + '|' + norm(r[1]);
  // Only the check sources of these four domains are compared.
  for (const QStringList& r :
       rows(db, "select trim(rdb$field_name), coalesce(rdb$validation_source, '') from rdb$fields "
                "where rdb$field_name in ('TBOOLEAN', 'TSEX', 'TSTUDIENSTATUS', 'TNAME')"))
    m << "domain " + r[0] + '|' + norm(r[1]);
  for (const QStringList& r :
       rows(db, "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0"))
    m << "generator " + r[0];
  // Per trigger: name, table, type, position, inactive flag and normalised source.
  for (const QStringList& r : rows(db, "select trim(rdb$trigger_name), trim(rdb$relation_name), rdb$trigger_type, "
                                       "rdb$trigger_sequence, coalesce(rdb$trigger_inactive, 0), rdb$trigger_source "
                                       "from rdb$triggers where coalesce(rdb$system_flag, 0) = 0"))
    m << "trigger " + r.mid(0, 5).join('|') + '|' + norm(r[5]);
  for (const QStringList& r : rows(db, "select trim(rdb$procedure_name), rdb$procedure_source from rdb$procedures "
                                       "where coalesce(rdb$system_flag, 0) = 0"))
    m << "procedure " + r[0] + '|' + norm(r[1]);
  // Constraints are compared by table, kind and column, not by name, since generated constraint
  // names can differ.
  for (const QStringList& r : rows(
           db, "select trim(rc.rdb$relation_name), trim(rc.rdb$constraint_type), trim(seg.rdb$field_name) "
               "from rdb$relation_constraints rc join rdb$index_segments seg on seg.rdb$index_name = rc.rdb$index_name "
               "where rc.rdb$constraint_type in ('PRIMARY KEY', 'FOREIGN KEY', 'UNIQUE')"))
    m << "constraint " + r.join('|');
  // Sorted so the order in which the system tables return rows does not matter.
  m.sort();
  return m;
}

}  // namespace

class TestHebewerk : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;  // settings folder with global.ini
  QStringList m_log;

  // A new database of version 6.0 with a few rows to convert (test fixture).
  fb::ConnectionParams makeVersion60(const QString& name)
  {
    fb::ConnectionParams p;
    p.path = m_folder.filePath(name);
    p.user = "SYSDBA";
    QFile f(HEBEWERK_FIXTURE_60);
    if (!f.open(QIODevice::ReadOnly))
      qFatal("fixture missing");
    fb::Database db;
    db.create(p);
    fb::runScript(db, fb::splitScript(QString::fromUtf8(f.readAll())));
    return p;
  }

  // TSharedSettings writes into global.ini in m_folder, where TUpdater looks for its connection
  // data.
  void pointSettingsAt(const fb::ConnectionParams& p)
  {
    TSharedSettings gs(m_folder.path());
    gs.SetDBServer(p.server);
    gs.SetDBPath(p.path);
    gs.SetDBUsername("SYSDBA");
    gs.SetDBPassword("");
  }

  // Collects every log line in order; the caller's TDMBase keeps its connection between runs.
  QStringList runUpdate(hebewerk::TDMBase& db)
  {
    QStringList lines;
    TUpdater(db, m_folder.path(), [&](const QString& l) { lines << l; }).Run();
    return lines;
  }

  static QStringList matching(const QStringList& lines, const QString& pattern)
  {
    return lines.filter(QRegularExpression(pattern));
  }

private slots:
  void fromSixZeroToSixSix()
  {
    const fb::ConnectionParams old = makeVersion60("alt.fdb");
    pointSettingsAt(old);
    hebewerk::TDMBase dm;
    const QStringList log = runUpdate(dm);
    QVERIFY2(!log.contains("Es trat folgender Fehler auf:"), qPrintable(log.join('\n')));
    // The first six lines cover connecting and the major version check; the server part before ":"
    // is empty here.
    QCOMPARE(log.mid(0, 6),
             (QStringList{"Verbindungsdaten ermitteln", "DB: :" + old.path, "Mit Datenbank verbinden.",
                          "Verbindung hergestellt.", "Überprüfe Hauptversion", "Passende Hauptversion gefunden."}));
    QCOMPARE(log.mid(6, 2),
             (QStringList{"Update für Unterversion 1 wird durchgeführt.", "WorkshopKontaktDelete-Trigger entfernen."}));
    for (int v = 1; v <= 6; ++v)
      QVERIFY(log.contains(QString("Update für Unterversion %1 abgeschlossen.").arg(v)));
    // The run ends with the password conversion, the version reached and the disconnect.
    QCOMPARE(log.mid(log.size() - 6),
             (QStringList{"Kennwortspalte erweitern.", "Kennwörter verschlüsselt: 1.", "Aktuelle Datenbankversion: 6.6",
                          "Verbindung trennen.", "Verbindung getrennt.", "Aktualisierung abgeschlossen."}));
    const qsizetype from = log.indexOf("Update für Unterversion 4 wird durchgeführt.");
    const qsizetype to = log.indexOf("Update für Unterversion 4 abgeschlossen.");
    QCOMPARE(to - from - 1, 28);  // one line per task of update 6.4

    // The same metadata as a database made new at 6.6.
    const test::TempDatabase fresh;
    fb::Database a, b;
    a.attach(old);
    b.attach(fresh.params());
    const QStringList upgraded = metadata(a), created = metadata(b);
    // The fresh database has 16 triggers and over 250 columns, so the comparison below is not
    // trivially met.
    QCOMPARE(created.filter(QRegularExpression("^trigger ")).size(), 16);
    QVERIFY(created.filter(QRegularExpression("^column ")).size() > 250);
    // Checked in both directions, so the upgrade leaves nothing missing and nothing extra.
    for (const QString& line : created)
      QVERIFY2(upgraded.contains(line), qPrintable("missing after update: " + line));
    for (const QString& line : upgraded)
      QVERIFY2(created.contains(line), qPrintable("extra after update: " + line));

    // Converted and repaired rows.
    QCOMPARE(rows(a, "select distinct TerminArtId from Einzelkontakt"), (QList<QStringList>{{"5"}}));
    QCOMPARE(rows(a, "select Id from TerminArt where Standard = 'T'"), (QList<QStringList>{{"5"}}));
    QCOMPARE(rows(a, "select count(*) from TerminArt"), (QList<QStringList>{{"6"}}));
    // Head counts are split into four categories, with the old two carried over and the new ones
    // zero.
    QCOMPARE(rows(a, "select AnzahlMaennlich, AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, Status from "
                     "VeranstaltungKontakt"),
             (QList<QStringList>{{"3", "4", "0", "0", "S"}}));
    QCOMPARE(rows(a, "select AnzahlMaennlich, AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe from WorkshopKontakt"),
             (QList<QStringList>{{"5", "6", "0", "0"}}));
    QCOMPARE(rows(a, "select AnzahlMaennlich, AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe from StudienChecker"),
             (QList<QStringList>{{"7", "8", "0", "0"}}));
    QCOMPARE(rows(a, "select K.Sex, K.Status, K.Typ, K.Anzahl, K.LetzterKontakt from VeranstaltungKontaktRaw R "
                     "join Klient K on K.Id in (R.KlientDiversId, R.KlientNotNamedId) order by K.Sex"),
             (QList<QStringList>{{"d", "W", "2", "0", "10.05.2020"}, {"k", "W", "2", "0", "10.05.2020"}}));
    // The fixture's password "alt" now verifies against the stored hash.
    QVERIFY(velmora::passwords::Verify(rows(a, "select Passwort from Anwender where Id = 1")[0][0], "alt"));
    // No repair procedures are left after the update.
    QCOMPARE(rows(a, "select count(*) from rdb$procedures where rdb$procedure_name starting with 'DOREPAIR'"),
             (QList<QStringList>{{"0"}}));

    // A second run finds everything done.
    const QStringList again = runUpdate(dm);
    // One "bereits durchgeführt" line for each of the six minor updates, and no password left to
    // hash.
    QCOMPARE(matching(again, "bereits durchgeführt").size(), 6);
    QVERIFY(again.contains("Aktuelle Datenbankversion: 6.6"));
    QVERIFY(again.contains("Kennwörter verschlüsselt: 0."));
  }

  // No password stays as typed, all of them in one transaction, and everybody
  // logs in as before.
  void everyPasswordIsHashed()
  {
    const fb::ConnectionParams old = makeVersion60("kennwort.fdb");
    // The cases cover an empty password, non-ASCII text, a value that starts like a hash and a row
    // that cannot be changed.
    const QList<std::pair<QString, QString>> users = {{"anna", "alt"},
                                                      {"leer", ""},
                                                      {"umlaut", "Grüße"},
                                                      {"aehnlich", "$argon2id$v=19$m=1$kurz"},
                                                      {"kaputt", "zuletzt"}};
    {
      fb::Database db;
      db.attach(old);
      fb::Transaction tr(db);
      tr.start();
      fb::Query insert(tr, "insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                           "values (:Id, :Name, :Id, :Passwort, 'F', 0)");
      // users[0] is not inserted: its row comes from the fixture; ids 2 to 5 take the others, so
      // the table has ids 0 to 5.
      for (int id = 2; id <= users.size(); ++id) {
        insert.setInt("Id", id);
        insert.setText("Name", users[id - 1].first);
        insert.setText("Passwort", users[id - 1].second);
        insert.execute();
      }
      tr.commit();
      // The last user's row cannot change, so the first run fails on it.
      tr.start();
      // The check makes any update of the "kaputt" row fail, so the hashing step fails on it.
      fb::Query(tr, "alter table Anwender add constraint AnwenderKaputt check (Name <> 'kaputt')").execute();
      tr.commit();
    }
    pointSettingsAt(old);
    fb::Database a;
    a.attach(old);
    const QList<QStringList> asTyped = rows(a, "select Id, Passwort from Anwender order by Id");
    QCOMPARE(asTyped.size(), users.size() + 1);

    hebewerk::TDMBase dm;
    const QStringList failed = runUpdate(dm);
    // The run fails, reports no count, and leaves every password as typed: hashing is all or
    // nothing.
    QVERIFY(failed.contains("Es trat folgender Fehler auf:"));
    QCOMPARE(matching(failed, "^Kennwörter").size(), 0);
    QCOMPARE(rows(a, "select Id, Passwort from Anwender order by Id"), asTyped);

    {
      fb::Transaction tr(a);
      tr.start();
      fb::Query(tr, "alter table Anwender drop constraint AnwenderKaputt").execute();
      tr.commit();
    }
    const QStringList log = runUpdate(dm);
    // All five users' passwords are hashed once the constraint is gone.
    QVERIFY2(log.contains(QString("Kennwörter verschlüsselt: %1.").arg(users.size())), qPrintable(log.join('\n')));
    const QList<QStringList> hashed = rows(a, "select Id, Passwort from Anwender order by Id");
    QCOMPARE(hashed[0], (QStringList{"0", "<null>"}));  // nobody logs in as the placeholder
    for (const QStringList& row : hashed.mid(1))
      QVERIFY2(velmora::passwords::IsHash(row[1]), qPrintable(row.join('|')));

    {
      // Logs in through the application's own data layer, as the main program does.
      TDMMain main;
      main.SetDBPath(old.path);
      main.SetDBUsername("SYSDBA");
      main.Connect();
      TDatabaseLayerIBX layer;
      layer.SetDMMain(&main);
      RegisterDataModules(layer);
      for (const auto& [name, password] : users) {
        const auto user = velmora::Authenticate(layer, name, password);
        QVERIFY2(user && user->Name == name, qPrintable(name));
        // A wrong password must be rejected for every user.
        QVERIFY(!velmora::Authenticate(layer, name, password + "x"));
      }
    }
    QCOMPARE(rows(a, "select Id, Passwort from Anwender order by Id"), hashed);  // login found nothing to rehash

    // The rerun hashes nothing and changes no row.
    const QStringList again = runUpdate(dm);
    QVERIFY(again.contains("Kennwörter verschlüsselt: 0."));
    QCOMPARE(rows(a, "select Id, Passwort from Anwender order by Id"), hashed);
  }

  void newDatabaseIsCurrent()
  {
    const test::TempDatabase fresh;
    pointSettingsAt(fresh.params());
    hebewerk::TDMBase dm;
    const QStringList log = runUpdate(dm);
    QStringList expected;
    // A database created at 6.6 reports each minor update as already done, in order, and nothing
    // else.
    for (int v = 1; v <= 6; ++v)
      expected << QString("Update für Unterversion %1 bereits durchgeführt.").arg(v);
    QCOMPARE(matching(log, "^Update für"), expected);
    QVERIFY(log.contains("Aktuelle Datenbankversion: 6.6"));
    QCOMPARE(log.last(), QString("Aktualisierung abgeschlossen."));
  }

  void wrongMajorVersion()
  {
    const test::TempDatabase fresh;
    {
      fb::Database db;
      db.attach(fresh.params());
      fb::Transaction tr(db);
      tr.start();
      // Row Id 0 holds the major version; setting it to 5 makes the updater stop before any minor
      // update, while the minor version still reads 6.
      fb::Query(tr, "update VersionInfo set Wert = 5 where Id = 0").execute();
      tr.commit();
    }
    pointSettingsAt(fresh.params());
    hebewerk::TDMBase dm;
    const QStringList log = runUpdate(dm);
    QVERIFY(log.contains("Falsche Hauptversion der Datenbank. Konvertierung abgebrochen"));
    QVERIFY(log.contains("Aktuelle Datenbankversion: 5.6"));
    QCOMPARE(matching(log, "^Update für").size(), 0);
    QCOMPARE(log.last(), QString("Aktualisierung abgeschlossen."));
  }

  // Each row names a statement fragment to fail on and the version reached before that failure.
  void failureInTheMiddleThenRerunCompletes_data()
  {
    QTest::addColumn<QString>("failingStatement");
    QTest::addColumn<QString>("stuckAt");
    QTest::newRow("step of 6.1") << "CREATE OR ALTER VIEW VERANSTALTUNGKONTAKT"
                                 << "6.0";
    QTest::newRow("step of 6.3") << "update Einzelkontakt set TerminartId = 5"
                                 << "6.2";
    QTest::newRow("task of 6.4 after a repair") << "CREATE OR ALTER TRIGGER TRIGSTUDIENCHECKERINSERT"
                                                << "6.3";
    QTest::newRow("task of 6.6") << "CREATE OR ALTER TRIGGER TRIGEINZELKLIENTINSERT"
                                 << "6.5";
  }

  void failureInTheMiddleThenRerunCompletes()
  {
    QFETCH(QString, failingStatement);
    QFETCH(QString, stuckAt);
    // The data tag makes the file name unique per row; spaces are replaced for the file name.
    const fb::ConnectionParams old =
        makeVersion60(QString("halb-%1.fdb").arg(QTest::currentDataTag()).replace(' ', '_'));
    pointSettingsAt(old);
    hebewerk::TDMBase dm;
    bool failed = false;
    // Throws once, on the first matching statement; later matches, including on the rerun, pass.
    dm.BeforeStatement = [&](const QString& sql) {
      if (!failed && sql.contains(failingStatement)) {
        failed = true;
        throw fb::Error(fb::Error::Kind::General, "eingespielter Fehler");
      }
    };
    const QStringList first = runUpdate(dm);
    QVERIFY(failed);
    // A failure ends the log with a blank line, the error marker and the error text.
    QCOMPARE(first.mid(first.size() - 3), (QStringList{"", "Es trat folgender Fehler auf:", "eingespielter Fehler"}));
    QVERIFY(dm.IsConnected());  // the connection stays as it is

    const QStringList second = runUpdate(dm);  // connects again although still connected
    QVERIFY2(second.contains("Aktuelle Datenbankversion: 6.6"), qPrintable(second.join('\n')));
    // "6.3" gives 3 + 1 = 4: the rerun starts again with the update that failed.
    QVERIFY(second.contains(QString("Update für Unterversion %1 wird durchgeführt.").arg(stuckAt.mid(2).toInt() + 1)));

    fb::Database a;
    a.attach(old);
    const test::TempDatabase fresh;
    fb::Database b;
    b.attach(fresh.params());
    QCOMPARE(metadata(a), metadata(b));
    // Repairs ran once: two contacts of each kind have four head-count rows, no more.
    QCOMPARE(rows(a, "select count(*) from Klient where Typ = '2'"), (QList<QStringList>{{"12"}}));
  }

  void failedVersionReadLeavesNoTransaction()
  {
    const test::TempDatabase fresh;
    {
      fb::Database db;
      db.attach(fresh.params());
      fb::Transaction tr(db);
      tr.start();
      // Row Id 1 holds the minor version, so reading it must fail.
      fb::Query(tr, "delete from VersionInfo where Id = 1").execute();
      tr.commit();
    }
    hebewerk::TDMBase dm;
    dm.SetPath(fresh.path());
    dm.SetUser("SYSDBA");
    dm.Connect();
    QVERIFY_THROWS_EXCEPTION(fb::Error, dm.GetMinorVersion());
    QCOMPARE(dm.GetMajorVersion(), 6);  // starts its own transaction: none is left open
  }

  void tasksOfAScript()
  {
    const test::TempDatabase fresh;
    pointSettingsAt(fresh.params());
    hebewerk::TDMBase dm;
    TSharedSettings gs(m_folder.path());
    dm.SetPath(gs.DBPath());
    dm.SetUser("SYSDBA");
    dm.Connect();
    QStringList log, sql;
    dm.BeforeStatement = [&](const QString& s) { sql << s; };
    // Text before the first ---TASK line is ignored, the title is trimmed, leading spaces of each
    // body line and trailing blank lines are dropped; a task with an empty body is neither logged
    // nor executed.
    TSQLCommands(dm, [&](const QString& l) { log << l; })
        .ExecuteText("vorher ignoriert\n---TASK:  Erste Aufgabe  \n  select 1\n\n  from rdb$database\n"
                     "---TASK: Leer am Ende\n   \n\n");
    QCOMPARE(log, QStringList{"Erste Aufgabe"});
    QCOMPARE(sql, QStringList{"\nselect 1\n\nfrom rdb$database"});
  }

  void windowRunsTheUpdate()
  {
    const fb::ConnectionParams old = makeVersion60("fenster.fdb");
    pointSettingsAt(old);
    TDlgHebewerk window(m_folder.path());
    window.show();
    bool failed = false;
    // The first run fails at this statement; the second click must finish.
    window.Database().BeforeStatement = [&](const QString& sql) {
      if (!failed && sql.contains("alter table BekannterKlient add Passwort")) {
        failed = true;
        throw fb::Error(fb::Error::Kind::General, "eingespielter Fehler");
      }
    };
    // Clicking the update button runs the same update as TUpdater and fills the window's log.
    auto* button = window.findChild<QPushButton*>("btnUpdate");
    QCOMPARE(button->text(), QString("Update durchführen"));
    button->click();
    QVERIFY(window.LogLines().contains("Es trat folgender Fehler auf:"));
    button->click();  // the second click does not fail on the open connection
    const QStringList lines = window.LogLines();
    QCOMPARE(lines.last(), QString("Aktualisierung abgeschlossen."));
    QVERIFY(lines.contains("Aktuelle Datenbankversion: 6.6"));
    // Saves a picture of the finished window.
    test::screenshot(&window, "hebewerk");
  }
};

QTEST_MAIN(TestHebewerk)
#include "tst_Hebewerk.moc"

/*
 * Exercises the persistence layer against temporary Firebird databases through one Qt test class.
 * Most slots share one TDMMain connection and one TDatabaseLayerIBX, set up once in initTestCase
 * with all data modules plus a test event module; versionText and
 * everyModuleSavesAnUnchangedRecord build their own database and layer. Every data access runs
 * inside TDatabaseLayerIBX::Execute, which the tests show owns the transaction: it refuses
 * nesting, rolls back on any exception, runs the failure closure after the rollback and rethrows
 * the same exception. The exec and count helpers wrap raw SQL in Execute to set up rows and check
 * results. Most slots delete the rows they added but keep each table's Id 0 row, and errors are
 * checked by their message text through errorText.
 */
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOBerechtigung.h"
#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BODataVersion.h"
#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/DatamoduleKataloge.h"
#include "Persistence/Firebird/FbError.h"
#include "support/TestDatabase.h"
#include "tools/DataGenerator/DataGenerator.h"

#include <QtTest>
#include <optional>

namespace {

// An event catalogue whose lists depend on the counsellor, to exercise the restriction.
class TBOTestEvent : public TBONamed {
  // Registered in initTestCase with TDMTestEvent, so lists of this class are read by that module's
  // statement and come back as TBOTestEvent objects.
  VELMORA_DATA_CLASS(TBOTestEvent, TBONamed, "tst_DatabaseLayer")
};

// Catalogue module for the VeranstaltungTermin table. counsellorRestriction expects that an
// unrestricted user gets every row, a restricted user only the rows of its own BetreuerId, and a
// list call without a user an error.
class TDMTestEvent : public TDMCatalogue {
public:
  TDMTestEvent()
  {
    SetupCatalogue("VeranstaltungTermin", "GEN_VERANSTALTUNGTERMINID", {}, true);
    // Id 0 is never listed. With AlleBetreuer = 1 the BetreuerId comparison no longer matters, so
    // one statement serves both the full list and the list of a single counsellor.
    FEnumerate.SetSql("select Id, Name, PosInList from VeranstaltungTermin "
                      "where Id <> 0 and ((:AlleBetreuer = 1) or (BetreuerId = :BetreuerId)) order by Id");
  }
  // Matches the prefix of the error text "TDMTestEvent.EnumerateFiltered ohne Anwender
  // aufgerufen." that counsellorRestriction expects.
  QString ModuleName() const override { return "TDMTestEvent"; }
  // Each enumerated row becomes a TBOTestEvent, which the casts through list.At<TBOTestEvent> rely
  // on.
  std::unique_ptr<TBOBase> CreateNewBO() override { return std::make_unique<TBOTestEvent>(); }
};

// Counts dependants with a statement the test chooses.
class TDMCountProbe : public TDMTestEvent {
public:
  // FCount is registered here while its SQL is still empty;
  // failingDependencyCountLeavesNothingOpen sets a different statement for each data row.
  TDMCountProbe() { RegisterQuery(&FCount); }
  // Forwards to CountDependants with the probe's own statement. The data rows expect the result in
  // a column named Anzahl, and expect 1 for the Thema row with Id 0.
  int Count(const TBOBase& bo) { return CountDependants(FCount, bo); }
  TQuery FCount;
};

// Never added to the layer, so Load and Add in registryAndFilterErrors hit the
// missing-registration errors.
class TBOUnregistered : public TBOBase {
  VELMORA_DATA_CLASS(TBOUnregistered, TBOBase, "tst_DatabaseLayer")
};

// A subclass of a registered filter: not served unless registered itself.
class TFilterSubclass : public TEnumerateFilterNoFilter {
  VELMORA_DATA_CLASS(TFilterSubclass, TEnumerateFilterNoFilter, "tst_DatabaseLayer")
};

// Runs f and returns the UTF-8 what() text of an exception of type E, or the marker "<kein
// Fehler>" when f returns normally. Exceptions of any other type pass through to the test.
template <class E, class F>
QString errorText(F&& f)
{
  try {
    f();
  } catch (const E& e) {
    return QString::fromUtf8(e.what());
  }
  return "<kein Fehler>";
}

}  // namespace

// Lets QTest::addColumn<const TClassInfo*> and QFETCH carry BO class pointers in the rows of
// deleteRefusedWhileRowsWouldBeLost_data.
Q_DECLARE_METATYPE(const TClassInfo*)

class TestDatabaseLayer : public QObject {
  Q_OBJECT

  std::optional<test::TempDatabase> m_db;
  // Shared connection. Its Transaction() is the one that Execute opens for the layer.
  TDMMain m_dm;
  TDatabaseLayerIBX m_layer;
  // Reused wherever a list is wanted without any filtering.
  TEnumerateFilterNoFilter m_noFilter;

  // Runs one raw statement with parameter handling off inside its own Execute. Because nested
  // Execute is refused, it must not be called from inside another Execute closure.
  void exec(const QString& sql)
  {
    m_layer.Execute([&] {
      fb::Query q(m_dm.Transaction(), sql, fb::Query::ParamMode::Off);
      q.execute();
    });
  }
  // The argument is appended after "select count(*) N from ", so callers pass a table plus an
  // optional where clause. For example, count("Thema where Name = 'Innen'") counts the matching
  // rows in a transaction of its own.
  qint64 count(const QString& from)
  {
    qint64 n = 0;
    m_layer.Execute([&] {
      fb::Query q(m_dm.Transaction(), "select count(*) N from " + from);
      q.execute();
      n = q.field("N").asInt64();
    });
    return n;
  }
  // Attaches a second connection of its own, so the before and after snapshots in
  // deleteRefusedWhileRowsWouldBeLost show whether a refused delete changed any table.
  QList<QStringList> tableSizes()
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::tableSizes(db);
  }
  // The returned object has never been saved; the tests expect such objects to report Id -1.
  std::unique_ptr<TBOThema> newThema(const QString& name, int pos)
  {
    auto t = std::make_unique<TBOThema>();
    t->Name = name;
    t->PosInList = pos;
    return t;
  }

private slots:
  void initTestCase()
  {
    // Creates a fresh temporary database for the whole run. Slots that rely on rows left by
    // earlier slots depend on QtTest running the slots in declaration order.
    m_db.emplace();
    m_dm.SetDBPath(m_db->path());
    m_dm.SetDBUsername("SYSDBA");
    m_dm.Connect();
    m_layer.SetDMMain(&m_dm);
    // Set on the layer for every module it holds. A module built on its own has to be told this
    // itself, as numbersOnlyMustBeSet shows.
    m_layer.SetKlientNurAlsNummer(true);
    RegisterDataModules(m_layer);
    // Added after the standard modules. Registering a BO class a second time is refused, so
    // TBOTestEvent must not be among the classes that RegisterDataModules adds.
    m_layer.Add<TBOTestEvent, TDMTestEvent>();
  }

  void versionText()
  {
    // A fresh database reports "6.6". The second database below has its VersionInfo rows removed,
    // and the layer must then answer with an empty string rather than fail.
    QCOMPARE(m_layer.GetDatabaseVersionString(), QString("6.6"));
    const test::TempDatabase empty;
    TDMMain dm;
    dm.SetDBPath(empty.path());
    dm.Connect();
    // Uses the module's own transaction directly, because this second layer is not yet attached to
    // dm.
    dm.StartTransaction();
    fb::Query(dm.Transaction(), "delete from VersionInfo").execute();
    dm.Commit();
    TDatabaseLayerIBX layer;
    layer.SetDMMain(&dm);
    QCOMPARE(layer.GetDatabaseVersionString(), QString());
  }

  void executeRules()
  {
    // Nested Execute is refused; the outer transaction stays usable.
    m_layer.Execute([&] {
      // The inner Execute throws, but the outer transaction carries on, and the Save below commits
      // with it.
      QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Execute([] {}); }),
               QString("Transaktion aktiv in DBLayer.Execute"));
      auto t = newThema("Innen", 1);
      m_layer.Save(*t);
    });
    QCOMPARE(count("Thema where Name = 'Innen'"), 1);

    // A failing closure: rolled back, the failure closure runs after the rollback, the same error arrives.
    bool failureRan = false;
    // Starts as true, so the check below proves that the failure closure really read
    // InTransaction() as false.
    bool transactionOpenInFailure = true;
    // A local exception type: catching it by this type proves that Execute rethrows the closure's
    // own exception rather than a wrapped one.
    struct Boom : std::runtime_error {
      using std::runtime_error::runtime_error;
    };
    try {
      m_layer.Execute(
          [&] {
            auto t = newThema("Weg", 2);
            m_layer.Save(*t);
            throw Boom("boom");
          },
          [&] {
            failureRan = true;
            transactionOpenInFailure = m_layer.InTransaction();
          });
      // Reached only if Execute swallowed the exception.
      QFAIL("no error arrived");
    } catch (const Boom& e) {
      QCOMPARE(QString(e.what()), QString("boom"));
    }
    QVERIFY(failureRan);
    QVERIFY(!transactionOpenInFailure);
    // The row saved before the throw is gone, which shows the rollback.
    QCOMPARE(count("Thema where Name = 'Weg'"), 0);

    // Calls outside Execute are refused.
    auto t = newThema("Draussen", 3);
    // A Save outside any Execute is refused with this text.
    QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Save(*t); }), QString("Keine Transaktion aktiv."));
    // Cleanup keeps the Id 0 row, which later slots count on.
    exec("delete from Thema where Id <> 0");
  }

  void refusedCommitRunsFailureHandlerAfterRollback()
  {
    // Parameter handling is off in exec, so the DDL text goes to the server unchanged.
    exec("create exception E_KEIN_COMMIT 'Commit verweigert'");
    // The commit trigger raises only when the context variable is set in the committing
    // transaction, so every other Execute still commits normally.
    exec("create trigger TR_KEIN_COMMIT on transaction commit as begin "
         "if (rdb$get_context('USER_TRANSACTION', 'KEIN_COMMIT') = '1') then exception E_KEIN_COMMIT; end");
    int failures = 0;
    bool openInFailure = true;
    // The server's refusal arrives as fb::Error from Execute, after the failure closure has run.
    const QString error = errorText<fb::Error>([&] {
      m_layer.Execute(
          [&] {
            auto t = newThema("Verweigert", 1);
            m_layer.Save(*t);
            // The closure itself returns normally; the failure first appears when Execute commits.
            fb::Query(m_dm.Transaction(),
                      "select rdb$set_context('USER_TRANSACTION', 'KEIN_COMMIT', '1') from rdb$database")
                .execute();
          },
          [&] {
            ++failures;
            openInFailure = m_layer.InTransaction();
          });
    });
    QVERIFY2(error.contains("Commit verweigert"), qPrintable(error));
    // The failure closure ran exactly once, even though the error came from the commit rather than
    // from the closure.
    QCOMPARE(failures, 1);
    QVERIFY(!openInFailure);
    QCOMPARE(count("Thema where Name = 'Verweigert'"), 0);  // the next Execute starts afresh
    exec("drop trigger TR_KEIN_COMMIT");
    exec("drop exception E_KEIN_COMMIT");
  }

  // Three cases: a statement that counts, one that fails while fetching, and one whose result
  // column is not named Anzahl. The expected text of the last case is the missing column's name.
  void failingDependencyCountLeavesNothingOpen_data()
  {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    QTest::newRow("counts") << "select count(*) as Anzahl from Thema where Id = :Id"
                            << "";
    QTest::newRow("fetch fails") << "select count(*) / 0 as Anzahl from Thema where Id = :Id"
                                 << "divide by zero";
    QTest::newRow("no count column") << "select count(*) as N from Thema where Id = :Id"
                                     << "Anzahl";
  }

  // For each case, the dependency count must close its query whatever happens, so a later use of
  // the module does not find it still open.
  void failingDependencyCountLeavesNothingOpen()
  {
    QFETCH(QString, sql);
    QFETCH(QString, error);
    TBOThema thema;
    // Thema's Id 0 row survives every cleanup, so the working statement counts exactly 1.
    thema.SetId(0);
    m_layer.Execute([&] {
      TDMCountProbe probe;
      probe.FCount.SetSql(sql);
      probe.SetDMMain(&m_dm);
      // Set to -1 so the check below shows that Count assigned nothing when it failed.
      int n = -1;
      // The fb::Error is caught inside the closure, so the surrounding Execute still commits
      // normally.
      const QString arrived = errorText<fb::Error>([&] { n = probe.Count(thema); });
      QVERIFY2(error.isEmpty() ? arrived == "<kein Fehler>" : arrived.contains(error, Qt::CaseInsensitive),
               qPrintable(arrived));
      QCOMPARE(n, error.isEmpty() ? 1 : -1);
      QVERIFY(!probe.FCount->isOpen());
    });
  }

  void failedSaveLeavesNoPhantomKey()
  {
    auto t = newThema("Prüfungsangst", 1);
    auto existing = newThema("Bestehend", 2);
    m_layer.Execute([&] { m_layer.Save(*existing); });
    const int existingId = existing->Id();
    // Inside the failed transaction t is inserted and existing is updated; the throw afterwards
    // rolls both back.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, m_layer.Execute([&] {
      m_layer.Save(*t);
      existing->Name = "Geändert";
      m_layer.Save(*existing);
      throw std::runtime_error("danach schiefgegangen");
    }));
    QCOMPARE(t->Id(), -1);                 // new again: a retry inserts
    QCOMPARE(existing->Id(), existingId);  // stored before: keeps its key
    // The retry inserts t exactly once and assigns it a new positive key.
    m_layer.Execute([&] { m_layer.Save(*t); });
    QVERIFY(t->Id() > 0);
    QCOMPARE(count("Thema where Name = 'Prüfungsangst'"), 1);
    // Removes every row except Id 0.
    exec("delete from Thema where Id <> 0");
  }

  void saveLoadDelete()
  {
    auto t = newThema("Studienwahl", 4);
    const qint64 before = count("Thema");
    m_layer.Execute([&] { m_layer.Save(*t); });
    QVERIFY(t->Id() > 0);
    // The count grows by exactly one, so the save is a single insert.
    QCOMPARE(count("Thema"), before + 1);

    TBOThema loaded;
    loaded.SetId(t->Id());
    m_layer.Execute([&] { m_layer.Load(loaded); });
    // Loading by key alone fills every field that Equals compares with the saved object.
    QVERIFY(loaded.Equals(t.get()));

    TBOThema missing;
    // No Thema row has this key, so Load finds nothing.
    missing.SetId(999999);
    missing.Name = "bleibt";
    m_layer.Execute([&] { m_layer.Load(missing); });
    // A Load that finds no row marks the object as new again but leaves its other fields as they
    // were.
    QCOMPARE(missing.Id(), -1);
    QCOMPARE(missing.Name, QString("bleibt"));

    // An update of a row deleted meanwhile is refused; nothing is stored again unasked.
    exec(QString("delete from Thema where Id = %1").arg(t->Id()));
    t->Name = "nochmal";
    const int id = t->Id();
    // Updating a row that is gone throws ERecordDeleted. The object keeps its key, and no new row
    // with the changed name appears.
    QVERIFY_THROWS_EXCEPTION(ERecordDeleted, m_layer.Execute([&] { m_layer.Save(*t); }));
    QCOMPARE(t->Id(), id);
    QCOMPARE(count("Thema where Name = 'nochmal'"), 0);

    auto d = newThema("Löschen", 5);
    m_layer.Execute([&] { m_layer.Save(*d); });
    m_layer.Execute([&] { m_layer.Delete(*d); });
    // A successful Delete sets the object's key back to -1.
    QCOMPARE(d->Id(), -1);
    QCOMPARE(count("Thema where Name = 'Löschen'"), 0);
  }

  void catalogueValues()
  {
    TBOBeratungsart art;
    art.Name = "Einzelberatung";
    // Both report ids name rows that already exist in the catalogue; their names are checked after
    // the save.
    art.BeratungsartBerichtId = 1;
    art.VBeratungsartBerichtId = 5;
    TBOUniversitaet uni;
    uni.Name = "Universität Nord";
    uni.IstZusammengefasst = true;
    TBOOrt ort;
    ort.Name = "Graz";
    ort.PLZ = "8010";
    TBOBetreuer betreuer;
    betreuer.Name = "Frau A";
    betreuer.BetreuerArtId = 1;
    m_layer.Execute([&] {
      m_layer.Save(art);
      m_layer.Save(uni);
      m_layer.Save(ort);
      m_layer.Save(betreuer);
      TBOFakultaet fak;
      fak.Name = "Medizin";
      fak.UniversitaetId = uni.Id();
      m_layer.Save(fak);
      // The join runs during Save, so the name is already present before the commit.
      QCOMPARE(fak.UniversitaetName, QString("Universität Nord"));  // reloaded with the join
    });
    // After the save, the names read through the joined report rows sit on the object.
    QCOMPARE(art.BeratungsartBerichtName, QString("Psychologische Beratung"));
    QCOMPARE(art.VBeratungsartBerichtName, QString("Information und Orientierung"));
    QVERIFY(uni.IstZusammengefasst);
    QCOMPARE(ort.PLZ, QString("8010"));
    QCOMPARE(betreuer.BetreuerArtName, QString("Psychologische Beratung"));
    // IstAktiv was never set by the test, yet it reads as true after the save.
    QVERIFY(betreuer.IstAktiv);

    // A flag column without "T" or "F" stops loading.
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (900, 'Kaputt', 9, 1, null)");
    TBOBetreuer broken;
    broken.SetId(900);
    // Loading a counsellor whose IstAktiv is null raises EPersistenceException with this text.
    QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Execute([&] { m_layer.Load(broken); }); }),
             QString("Unbekannter logischer Wert"));
    exec("delete from Betreuer where Id = 900");

    // The default kind of appointment through its own filter.
    TBOList standard;
    // Exactly one appointment kind is marked as standard.
    TEnumerateByIsStandard byStandard;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOTerminart::StaticClass(), &byStandard, standard, nullptr); });
    QCOMPARE(standard.Count(), 1);
    QCOMPARE(standard.At<TBOTerminart>(0)->Name, QString("Keine Angabe"));
    QVERIFY(standard.At<TBOTerminart>(0)->IsStandard);
  }

  void lists()
  {
    TBOList empty;
    m_layer.Save(empty);  // nothing to do, no transaction needed
    // An empty list is deleted without a transaction as well.
    m_layer.Delete(empty);

    TBOList mixed;
    mixed.Add(newThema("Eins", 1).release());
    mixed.Add(newThema("Zwei", 2).release());
    auto* other = new TBOFamilienstand;
    other->Name = "ledig";
    mixed.Add(other);
    // Index 2 is the first item whose type differs from item 0. The whole list is refused, nothing
    // is committed, and the first item keeps Id -1.
    QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Execute([&] { m_layer.Save(mixed); }); }),
             QString("BOList[2] hat abweichenden Typ."));
    QCOMPARE(count("Thema where Name in ('Eins', 'Zwei')"), 0);
    QCOMPARE(mixed.Items(0)->Id(), -1);

    TBOList themen;
    // Saved in reverse alphabetical order, with Angst at position 1.
    themen.Add(newThema("Zeitmanagement", 2).release());
    themen.Add(newThema("Angst", 1).release());
    m_layer.Execute([&] { m_layer.Save(themen); });

    TBOList read;
    // Enumeration replaces the target's contents, so this pre-filled item disappears. The Id 0 row
    // is not listed either, which leaves exactly the two saved rows.
    read.Add(newThema("wird geleert", 0).release());
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOThema::StaticClass(), &m_noFilter, read, nullptr); });
    QCOMPARE(read.Count(), 2);

    // Pick lists are alphabetical and carry their keys.
    TStringList picks;
    m_layer.Execute([&] { m_layer.EnumerateToStrings(TBOThema::StaticClass(), picks, &m_noFilter, nullptr); });
    QCOMPARE(picks.Texts(), (QStringList{"Angst", "Zeitmanagement"}));
    // The first pick is Angst, which is the second item saved into themen.
    QCOMPARE(picks[0].Id, themen.Items(1)->Id());

    m_layer.Execute([&] { m_layer.Delete(themen); });
    QCOMPARE(count("Thema where Id <> 0"), 0);
  }

  void registryAndFilterErrors()
  {
    TBOUnregistered unknown;
    // The message names the class by unit and class name.
    QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Execute([&] { m_layer.Load(unknown); }); }),
             QString("DMBOClass für BO-Klasse tst_DatabaseLayer.TBOUnregistered nicht registriert."));
    TStringList strings;
    TAssocInfoBase info;
    QCOMPARE(
        errorText<EPersistenceException>([&] { m_layer.EnumerateAssigned(&TBOThema::StaticClass(), info, strings); }),
        QString("DMAssocClass für BO-Klasse BOKataloge.TBOThema nicht registriert."));
    // TBOThema is already registered, so the second Add is refused whatever module comes with it.
    QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Add<TBOThema, TDMFamilienstand>(); }),
             QString("BO-Klasse wird zum zweiten Mal registriert."));
    // Passing neither a BO module nor an association module is refused.
    QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Add(TBOUnregistered::StaticClass(), {}, {}); }),
             QString("DMBOClass und DMAssocClass sind nil!"));

    TBOList list;
    TFilterSubclass sub;
    QCOMPARE(errorText<EPersistenceException>([&] {
               // A subclass of a registered filter finds no statement.
               m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOThema::StaticClass(), &sub, list, nullptr); });
             }),
             QString("Keine passende Query gefunden."));
    // This filter has no pick-list mapping for Thema, so the lookup reports the filter's class
    // name.
    TEnumerateRechte wrong;
    QCOMPARE(errorText<EPersistenceException>([&] {
               m_layer.Execute([&] { m_layer.EnumerateToStrings(TBOThema::StaticClass(), strings, &wrong, nullptr); });
             }),
             QString("GetEnumerateToStringsFilterMap: Keinen Eintrag für Filter TEnumerateRechte gefunden."));
    // The first registration is still in force.
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOThema::StaticClass(), &m_noFilter, list, nullptr); });
  }

  // A module that was not told how clients are shown refuses to guess; both settings are kept.
  void numbersOnlyMustBeSet()
  {
    // Built directly rather than through the layer, so SetKlientNurAlsNummer never reached it.
    TDMTestEvent dm;
    QCOMPARE(errorText<EPersistenceException>([&] { dm.NurNummer(); }),
             QString("Anzeigeflag für Klientname nicht definiert"));
    // Each value set is read back as it was set, false as well as true.
    dm.SetNurNummer(false);
    QCOMPARE(dm.NurNummer(), false);
    dm.SetNurNummer(true);
    QCOMPARE(dm.NurNummer(), true);
  }

  void counsellorRestriction()
  {
    // Counsellor 11 is active and counsellor 12 is not. These rows stay behind for
    // dependenciesAndReplace, which refers to counsellor 11.
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (11, 'A', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (12, 'B', 2, 1, 'F')");
    // Each event belongs to exactly one of the two counsellors.
    exec("insert into VeranstaltungTermin (Id, Name, PosInList, BetreuerId) values (1, 'Messe A', 1, 11)");
    exec("insert into VeranstaltungTermin (Id, Name, PosInList, BetreuerId) values (2, 'Messe B', 2, 12)");

    // Both users point to counsellor 11; only the restriction flag differs between them.
    TBOAnwender free, restricted;
    free.BetreuerId = 11;
    restricted.BetreuerId = 11;
    restricted.IstEingeschraenkt = true;
    TBOList list;
    TStringList picks;
    m_layer.Execute([&] {
      m_layer.EnumerateFiltered(TBOTestEvent::StaticClass(), &m_noFilter, list, &free);
      QCOMPARE(list.Count(), 2);
      // The same list is reused, and the count of 1 shows that it was replaced rather than
      // appended to.
      m_layer.EnumerateFiltered(TBOTestEvent::StaticClass(), &m_noFilter, list, &restricted);
      QCOMPARE(list.Count(), 1);
      QCOMPARE(list.At<TBOTestEvent>(0)->Name, QString("Messe A"));
      m_layer.EnumerateToStrings(TBOTestEvent::StaticClass(), picks, &m_noFilter, &restricted);
      QCOMPARE(picks.Texts(), QStringList{"Messe A"});
      m_layer.EnumerateToStrings(TBOTestEvent::StaticClass(), picks, &m_noFilter, nullptr);  // no user: all
      QCOMPARE(picks.Texts(), (QStringList{"Messe A", "Messe B"}));
    });
    // Unlike the pick list above, the full list of this module refuses a null user.
    QCOMPARE(errorText<EPersistenceException>([&] {
               m_layer.Execute(
                   [&] { m_layer.EnumerateFiltered(TBOTestEvent::StaticClass(), &m_noFilter, list, nullptr); });
             }),
             QString("TDMTestEvent.EnumerateFiltered ohne Anwender aufgerufen."));

    // Counsellor pick lists: active only by default, or by the active-status filter.
    TEnumerateToStringsFilter byStatus;
    TEnumerateFilterOnlyActiveFilter onlyActive;
    m_layer.Execute([&] {
      // The only-active filter keeps A and leaves out the inactive B.
      m_layer.EnumerateToStrings(TBOBetreuer::StaticClass(), picks, &onlyActive, nullptr);
      QVERIFY(picks.Texts().contains("A") && !picks.Texts().contains("B"));
      // The general pick-list filter selects by ActiveStatus: only the inactive counsellors here,
      // and both counsellors with asAll below.
      byStatus.ActiveStatus = TActiveStatus::asOnlyInactive;
      m_layer.EnumerateToStrings(TBOBetreuer::StaticClass(), picks, &byStatus, nullptr);
      QCOMPARE(picks.Texts(), QStringList{"B"});
      byStatus.ActiveStatus = TActiveStatus::asAll;
      m_layer.EnumerateToStrings(TBOBetreuer::StaticClass(), picks, &byStatus, nullptr);
      QVERIFY(picks.Texts().contains("A") && picks.Texts().contains("B"));
    });
    // Only the events are removed; the counsellors stay.
    exec("delete from VeranstaltungTermin where Id <> 0");
  }

  void dependenciesAndReplace()
  {
    auto used = newThema("Benutzt", 1);
    auto unused = newThema("Unbenutzt", 2);
    auto target = newThema("Ziel", 3);
    m_layer.Execute([&] {
      m_layer.Save(*used);
      m_layer.Save(*unused);
      m_layer.Save(*target);
    });
    const int id = used->Id();
    // The client and the contacts below refer to counsellor 11, which counsellorRestriction left
    // in place.
    exec(QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, FamilienstandId, Nummer) values (1000, 'w', "
                 "'S', 'T', 0, '1')"));
    // Three contacts use the same topic, so the dependency count for contacts is 3.
    for (int i = 1; i <= 3; ++i)
      exec(QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
                   "values (%1, 1000, 11, %2, 0, 1, '2026-03-01')")
               .arg(i)
               .arg(id));
    exec(QString("insert into GruppeArt (Id, Name, ThemaId, BeratungsartId) values (1, 'G', %1, 0)").arg(id));
    exec(QString(
             "insert into WorkshopTermin (Id, Name, Datum, BetreuerId, ThemaId) values (1, 'W', '2026-05-10', 11, %1)")
             .arg(id));
    exec(
        QString("insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
                "AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) values (1, '2026-04-01', 'S', "
                "1, 17, 1, 0, 0, 0, 0, 11, %1)")
            .arg(id));
    // Sitzung is not among the dependency lines, but SearchAndReplace rewrites its ThemaId as
    // well.
    exec(QString("insert into Sitzung (Id, Art, ThemaId) values (1, 'E', %1)").arg(id));

    QStringList lines;
    // The lines come in a fixed order, and kinds without any rows are still listed with 0.
    m_layer.Execute([&] { m_layer.CheckDependency(*used, lines); });
    QCOMPARE(lines, (QStringList{"1 Gruppenart(en)", "3 Einzelkontakt(e)", "0 Veranstaltungskontakt(e)",
                                 "1 Workshoptermin(e)", "1 Studienchecker"}));
    m_layer.Execute([&] { m_layer.CheckDependency(*unused, lines); });
    // An unused topic gets the same five lines, each with a count of 0.
    QCOMPARE(lines.size(), 5);
    for (const QString& l : lines)
      QVERIFY2(l.startsWith("0 "), qPrintable(l));

    QVERIFY(m_layer.IsSearchAndReplaceAvailableFor(TBOThema::StaticClass()));
    // Search and replace is offered for topics but not for marital states.
    QVERIFY(!m_layer.IsSearchAndReplaceAvailableFor(TBOFamilienstand::StaticClass()));
    m_layer.Execute([&] { m_layer.SearchAndReplace(TBOThema::StaticClass(), id, id); });  // equal keys: no change
    QCOMPARE(count(QString("Einzelkontakt where ThemaId = %1").arg(id)), 3);
    // Every row that used the topic is moved to target; each table below keeps none under the old
    // key and at least one under the new one.
    m_layer.Execute([&] { m_layer.SearchAndReplace(TBOThema::StaticClass(), id, target->Id()); });
    for (const char* table : {"Einzelkontakt", "GruppeArt", "WorkshopTermin", "StudienCheckerRaw", "Sitzung"}) {
      QCOMPARE(count(QString("%1 where ThemaId = %2").arg(table).arg(id)), 0);
      QVERIFY(count(QString("%1 where ThemaId = %2").arg(table).arg(target->Id())) > 0);
    }
    QCOMPARE(count(QString("Thema where Id = %1").arg(id)), 1);  // the searched entry itself stays
    exec("delete from EinzelKlient");
    exec("delete from Sitzung");
    exec("delete from Thema where Id <> 0");  // cascades through the triggers
  }

  void rightsAndAssociation()
  {
    TBOAnwender user;
    user.Name = "anna";
    user.Passwort = "x";
    // Id 0 is the counsellor row named "Kein Betreuer"; the name is filled in during the save.
    user.BetreuerId = 0;
    m_layer.Execute([&] { m_layer.Save(user); });
    QCOMPARE(user.BetreuerName, QString("Kein Betreuer"));

    TAssocInfoBase info;
    info.KategorieId = user.Id();
    TStringList granted, available;
    // The association calls run outside Execute because they open their own transactions. The new
    // user starts with all 24 rights unassigned.
    m_layer.EnumerateUnassigned(&TBOAnwender::StaticClass(), info, available);
    QCOMPARE(available.size(), 24);
    for (const TStringItem& right : available)
      m_layer.Associate(&TBOAnwender::StaticClass(), info, right.Id);
    m_layer.Unassociate(&TBOAnwender::StaticClass(), info, available[0].Id);
    m_layer.EnumerateAssigned(&TBOAnwender::StaticClass(), info, granted);
    m_layer.EnumerateUnassigned(&TBOAnwender::StaticClass(), info, available);
    QCOMPARE(granted.size(), 23);
    QCOMPARE(available.size(), 1);
    QVERIFY(granted.IndexOfId(available[0].Id) < 0);

    // A failing link is rolled back and leaves no transaction behind.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_layer.Associate(&TBOAnwender::StaticClass(), info, granted[0].Id));
    // The rights list still holds 23 entries afterwards, so the failed grant changed nothing.
    QVERIFY(!m_dm.InTransaction());
    m_layer.EnumerateAssigned(&TBOAnwender::StaticClass(), info, granted);
    QCOMPARE(granted.size(), 23);

    // The association runs its own transactions and refuses to run inside one.
    QCOMPARE(errorText<EPersistenceException>([&] {
               // Calling Associate inside Execute is refused with this text.
               m_layer.Execute([&] { m_layer.Associate(&TBOAnwender::StaticClass(), info, available[0].Id); });
             }),
             QString("In Associate ist eine Transaktion aktiv"));

    TBOBerechtigungList rights;
    TEnumerateRechte filter;
    filter.AnwenderId = user.Id();
    // The rights filter reads the user's 23 granted rights, and HasRight finds one of them.
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOBerechtigung::StaticClass(), &filter, rights, &user); });
    QCOMPARE(rights.Count(), 23);
    QVERIFY(rights.HasRight(velmora::Right::Einzelsitzung));

    // Login by name and password; load of a right is not supported.
    TEnumerateLogIn login;
    login.Username = "anna";
    login.Password = "x";
    TBOList found;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOAnwender::StaticClass(), &login, found, nullptr); });
    QCOMPARE(found.Count(), 1);
    TBOBerechtigung one;
    // Loading a single right is refused with this text.
    QCOMPARE(errorText<EPersistenceException>([&] { m_layer.Execute([&] { m_layer.Load(one); }); }),
             QString("DMBerechtigungBO.Load nicht implementiert."));
  }

  void performanceSampling()
  {
    // Cleared first so that the report holds only the two calls below.
    m_layer.PerformanceMonitor().Clear();
    TBOList list;
    TStringList picks;
    m_layer.Execute([&] {
      m_layer.EnumerateFiltered(TBOThema::StaticClass(), &m_noFilter, list, nullptr);
      m_layer.EnumerateToStrings(TBOOrt::StaticClass(), picks, &m_noFilter, nullptr);
    });
    QList<TPerformanceDisplay> report;
    m_layer.PerformanceMonitor().GetReport(report);
    // Each call yields one report entry, in call order. Class and filter names carry their unit
    // prefix.
    QCOMPARE(report.size(), 2);
    QCOMPARE(report[0].Method, QString("EnumerateFiltered"));
    QCOMPARE(report[0].BOClass, QString("BOKataloge.TBOThema"));
    QCOMPARE(report[1].Method, QString("EnumerateToStrings"));
    QCOMPARE(report[1].Filter, QString("Filters.TEnumerateFilterNoFilter"));
  }

  // Each case leaves its rows behind under keys of its own.
  void deleteRefusedWhileRowsWouldBeLost_data()
  {
    // Each row gives the class to delete, the key of the record, the statements that build its
    // dependants, and the exact refusal text.
    QTest::addColumn<const TClassInfo*>("boClass");
    QTest::addColumn<int>("id");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("message");
    // The client's Nummer is its own key written as text.
    const auto client = [](int id) {
      return QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, FamilienstandId, Nummer) "
                     "values (%1, 'w', 'S', 'T', 0, '%1')")
          .arg(id);
    };
    const auto contact = [](int id, int klient, int betreuer, int thema, int terminart) {
      return QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, TerminartId, "
                     "Einheit, Datum) values (%1, %2, %3, %4, 0, %5, 1, '2026-03-01')")
          .arg(id)
          .arg(klient)
          .arg(betreuer)
          .arg(thema)
          .arg(terminart);
    };
    // %1 is filled with the article and the quoted name of the record.
    const QString head = "%1 kann nicht gelöscht werden, solange diese Datensätze davon abhängen:\n";
    const QString tail = "\nOrdnen Sie diese zuerst mit „Suchen und Ersetzen“ %1 zu.";

    // The faculties are listed alphabetically, not in the order they were inserted.
    QTest::newRow("Universität mit Fakultäten")
        << &TBOUniversitaet::StaticClass() << 1100
        << QStringList{"insert into Universitaet (Id, Name, PosInList, IstZusammengefasst) values (1100, 'Nord', 1, "
                       "'F')",
                       "insert into Fakultaet (Id, Name, PosInList, UniversitaetId) values (1101, 'Medizin', 1, 1100)",
                       "insert into Fakultaet (Id, Name, PosInList, UniversitaetId) values (1102, 'Jura', 2, 1100)"}
        << head.arg("Die Universität „Nord“") + "2 Fakultät(en): Jura, Medizin" + tail.arg("einer anderen Universität");
    // Several kinds of dependant each get a line of their own, contacts before users.
    QTest::newRow("Betreuer eines Anwenders")
        << &TBOBetreuer::StaticClass() << 1200
        << QStringList{"insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) "
                       "values (1200, 'Frau A', 1, 1, 'T')",
                       "insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                       "values (1201, 'anna', 1, 'x', 'T', 1200)",
                       client(1202), contact(1203, 1202, 1200, 0, 0)}
        << head.arg("Der Betreuer „Frau A“") + "1 Einzelkontakt(e)\n1 Anwender: anna" +
               tail.arg("einem anderen Betreuer");
    // Inactive counsellors count as dependants too, again listed by name.
    QTest::newRow("Betreuerart von Betreuern")
        << &TBOBetreuerArt::StaticClass() << 1300
        << QStringList{"insert into BetreuerArt (Id, Name, PosInList) values (1300, 'Extern', 2)",
                       "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) "
                       "values (1301, 'Herr B', 1, 1300, 'T')",
                       "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) "
                       "values (1302, 'Frau C', 2, 1300, 'F')"}
        << head.arg("Die Betreuerart „Extern“") + "2 Betreuer: Frau C, Herr B" + tail.arg("einer anderen Betreuerart");
    QTest::newRow("Beratungsart einer Gruppenart")
        << &TBOBeratungsart::StaticClass() << 1400
        << QStringList{"insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
                       "values (1400, 'Einzel', 1, 1, 1)",
                       "insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) "
                       "values (1401, 'Lerngruppe', 1, 0, 1400)"}
        << head.arg("Die Beratungsart „Einzel“") + "1 Gruppenart(en): Lerngruppe" +
               tail.arg("einer anderen Beratungsart");
    QTest::newRow("Thema eines Einzelkontakts (der Trigger löschte ihn)")
        << &TBOThema::StaticClass() << 1500
        << QStringList{"insert into Thema (Id, Name, PosInList) values (1500, 'Prüfungsangst', 1)", client(1501),
                       contact(1502, 1501, 0, 1500, 0)}
        << head.arg("Das Thema „Prüfungsangst“") + "1 Einzelkontakt(e)" + tail.arg("einem anderen Thema");
    QTest::newRow("Terminart eines Einzelkontakts")
        << &TBOTerminart::StaticClass() << 1600
        << QStringList{"insert into TerminArt (Id, Name, PosInList, Standard) values (1600, 'Hausbesuch', 9, 'F')",
                       client(1601), contact(1602, 1601, 0, 0, 1600)}
        << head.arg("Die Terminart „Hausbesuch“") + "1 Einzelkontakt(e)" + tail.arg("einer anderen Terminart");
    QTest::newRow("Gruppenart einer Gruppe")
        << &TBOGruppeArt::StaticClass() << 1700
        << QStringList{"insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) "
                       "values (1700, 'Training', 1, 0, 0)",
                       "insert into GruppeInformation (Id, Kurzbezeichnung, GruppeArtId, BetreuerId, IstAktiv, "
                       "LaufendeNummer) values (1701, 'Montagsgruppe', 1700, 0, 'T', 1)"}
        << head.arg("Die Gruppenart „Training“") + "1 Gruppe(n): Montagsgruppe" + tail.arg("einer anderen Gruppenart");
    QTest::newRow("gewählte Studienrichtung")
        << &TBOStudienrichtung::StaticClass() << 1800
        << QStringList{"insert into Studienrichtung (Id, Name, PosInList) values (1800, 'Medizin', 1)", client(1801),
                       "insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, "
                       "IstPflichtkombination) values (1802, 1801, 1800, 'T', 'F')"}
        << head.arg("Die Studienrichtung „Medizin“") + "1 Klient(en) haben diese Studienrichtung gewählt" +
               tail.arg("einer anderen Studienrichtung");
    // Another holder whose counsellor is gone cannot log in, so it does not count.
    QTest::newRow("einziger Anwender, der Anwender verwalten darf")
        << &TBOAnwender::StaticClass() << 1900
        << QStringList{"delete from Berechtigung where RechtId = 4",
                       "insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                       "values (1900, 'chefin', 1, 'x', 'F', 0)",
                       "insert into Berechtigung (AnwenderId, RechtId) values (1900, 4)",
                       "insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                       "values (1901, 'verwaist', 2, 'x', 'F', 1999)",
                       "insert into Berechtigung (AnwenderId, RechtId) values (1901, 4)"}
        << QString("Der Anwender „chefin“ kann nicht gelöscht werden: Er ist der einzige, der Anwender verwalten "
                   "darf.\nErteilen Sie dieses Recht zuerst einem anderen Anwender.");
  }

  // Builds the dependants and loads the record, so its name appears in the refusal, then checks
  // both the refusal text and the refused Delete.
  void deleteRefusedWhileRowsWouldBeLost()
  {
    QFETCH(const TClassInfo*, boClass);
    QFETCH(int, id);
    QFETCH(QStringList, setup);
    QFETCH(QString, message);
    for (const QString& sql : setup)
      exec(sql);
    // Creates an object of the row's BO class through its class information.
    auto bo = boClass->CreateAs<TBOBase>();
    bo->SetId(id);
    m_layer.Execute([&] { m_layer.Load(*bo); });
    QString refusal;
    // DeleteRefusal returns the text that explains the refusal; an empty text means the delete is
    // allowed.
    m_layer.Execute([&] { refusal = m_layer.DeleteRefusal(*bo); });
    QCOMPARE(refusal, message);

    // The module refuses in the delete's own transaction as well.
    const QList<QStringList> before = tableSizes();
    // Delete throws EDeleteRefused with the same text. The key is kept, and no table changes in
    // size.
    QCOMPARE(errorText<EDeleteRefused>([&] { m_layer.Execute([&] { m_layer.Delete(*bo); }); }), message);
    QCOMPARE(bo->Id(), id);
    QCOMPARE(tableSizes(), before);
  }

  // A save compares what a module listed with what its lookup reads by then:
  // for every registered module, a record saved unchanged right after it was
  // listed meets no conflict. (A module whose list and lookup read a written
  // column differently would refuse every save.)
  void everyModuleSavesAnUnchangedRecord()
  {
    // A database of its own, filled with generated data so that every module has records to list.
    test::TempDatabase db;
    {
      fb::Database fill;
      fill.attach(db.params());
      datagen::Options options;
      options.clients = 20;
      options.sessions = 60;
      options.years = 1;
      datagen::generate(fill, options);
    }
    TDMMain dm;
    dm.SetDBPath(db.path());
    dm.SetDBUsername("SYSDBA");
    dm.Connect();
    TDatabaseLayerIBX layer;
    layer.SetDMMain(&dm);
    layer.SetKlientNurAlsNummer(true);
    RegisterDataModules(layer);
    TBOAnwender admin;
    // Unrestricted, so the modules whose lists depend on the counsellor list every record.
    admin.IstEingeschraenkt = false;

    // Thrown after each save so that Execute rolls back and the generated data stays unchanged.
    struct RolledBack {};
    QStringList checked;
    for (const TClassInfo* boClass : layer.RegisteredClasses()) {
      TBOList list;
      try {
        // Modules that can only be listed with a filter of their own refuse here and are skipped.
        layer.Execute([&] { layer.EnumerateFiltered(*boClass, &m_noFilter, list, &admin); });
      } catch (const EPersistenceException&) {
        continue;  // listed only with a filter of its own
      }
      // Saves at most the first three listed records of each class.
      for (int i = 0; i < qMin(3, list.Count()); ++i) {
        try {
          layer.Execute([&] {
            layer.Save(*list.Items(i));
            throw RolledBack{};
          });
        } catch (const RolledBack&) {
          checked << boClass->Name();
        } catch (const EConcurrentChange& e) {
          QFAIL(qPrintable(boClass->Name() + ": " + e.message()));
        } catch (const std::exception&) {
          // Any other error ends the loop for this class and leaves its remaining records untried.
          break;  // not saved by this module at all
        }
      }
    }
    // A class name is added once for each record checked, so names can repeat; the check needs
    // only these two names.
    QVERIFY2(checked.contains("TBOThema") && checked.contains("TBOBetreuer"), qPrintable(checked.join(", ")));
  }

  void deleteWithHarmlessReferencesGoesThrough()
  {
    // Removes every holder of right 4, so the user below holds no rights at all.
    exec("delete from Berechtigung where RechtId = 4");
    // The new client below refers to this marital state.
    exec("insert into Familienstand (Id, Name, PosInList) values (2000, 'ledig', 1)");
    exec("insert into EinzelKlient (Id, Sex, Status, IstAktiv, FamilienstandId, Nummer) "
         "values (2001, 'w', 'S', 'T', 2000, '2001')");
    exec("insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
         "values (2002, 'ohne Recht', 1, 'x', 'F', 0)");
    TBOFamilienstand familienstand;
    familienstand.SetId(2000);
    TBOAnwender user;
    user.SetId(2002);
    QStringList lines;
    QString refusal;
    m_layer.Execute([&] {
      m_layer.CheckDependency(familienstand, lines);
      // Both refusals are joined, so an empty result means that neither delete is refused.
      refusal = m_layer.DeleteRefusal(familienstand) + m_layer.DeleteRefusal(user);
    });
    // The client shows up as a dependant but does not block the delete.
    QCOMPARE(lines, QStringList{"1 Klient(en)"});
    QCOMPARE(refusal, QString());
    m_layer.Execute([&] {
      m_layer.Delete(familienstand);
      m_layer.Delete(user);  // without the right it may go, even when nobody holds it
    });
    QCOMPARE(count("Familienstand where Id = 2000"), 0);
    QCOMPARE(count("Anwender where Id = 2002"), 0);
    QCOMPARE(count("EinzelKlient where Id = 2001"), 1);  // the client stays, without a marital state
  }
};

// Runs the test class without a GUI application object. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDatabaseLayer)
#include "tst_DatabaseLayer.moc"

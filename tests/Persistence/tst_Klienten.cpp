// The client's business objects and data modules over a real embedded database:
// the full record with its studies, a save that fails and is tried again, the
// list and its masks, the searches, the sessions of a client and what a
// restricted user sees of them, and the delete through the view.
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOKlient.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/KlientFilters.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbError.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <optional>
#include <tuple>

// All tests share one embedded database. init() empties the client tables before each test, so
// counts and lists start from a known state.
class TestKlienten : public QObject {
  Q_OBJECT

  std::optional<test::TempDatabase> m_db;
  TDMMain m_dm;
  TDatabaseLayerIBX m_layer;
  TBOAnwender m_free;        // sees everything
  TBOAnwender m_restricted;  // acts as counsellor 1, own contacts only

  // Runs literal SQL with ParamMode::Off, through m_layer.Execute on the transaction of m_dm.
  void exec(const QString& sql)
  {
    m_layer.Execute([&] { fb::Query(m_dm.Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  // Opens a separate attachment on each call, so assertions read what has been committed to the
  // database file rather than what the layer's own transaction holds.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  // Used before and after an action to show that a failed save or delete left every table at its
  // old size.
  QList<QStringList> tableSizes()
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::tableSizes(db);
  }
  // A client written straight into the view, as older data would be.
  int addClient(const QString& nachname, const QString& vorname, const QString& nummer, bool aktiv = true,
                const QString& sex = "w", const QString& pseudonym = "", int betreuer = -1)
  {
    // This counter is static and init() never resets it, so client ids keep rising across the
    // whole run (1001, 1002, …). The code word, phone and mail columns are derived from the id.
    // For example, id 1004 gets code word kw1004, which listRowAndLastCounsellor checks.
    static int id = 1000;
    ++id;
    // The first arg fills every %1. The six-string arg then fills %2 to %7 in order: sex, T/F,
    // number, family name, first name, pseudonym. The last arg fills %8 with null when betreuer is
    // negative, so the client has no default counsellor.
    exec(QString("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, Nummer, "
                 "Nachname, Vorname, Pseudonym, DefaultBetreuerId, Passwort, Telefonnummer, EMail) values "
                 "(%1, '%2', '2000-01-01', '2024-10-01', 'S', '%3', '%4', '%5', '%6', '%7', %8, 'kw%1', "
                 "'0664 %1', 'k%1@uni.at')")
             .arg(id)
             .arg(sex, aktiv ? "T" : "F", nummer, nachname, vorname, pseudonym)
             .arg(betreuer < 0 ? QString("null") : QString::number(betreuer)));
    return id;
  }
  void addSession(int klient, int betreuer, const QString& datum, int einheit = 1, const QString& anmerkung = "",
                  const QString& methoden = "")
  {
    // Pre-incremented, so session ids start at 1 and are never reused within a run.
    static int id = 0;
    exec(QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
                 "Anmerkung, TerminartId, Methoden) values (%1, %2, %3, 1, 1, %4, '%5', '%6', 1, '%7')")
             .arg(++id)
             .arg(klient)
             .arg(betreuer)
             .arg(einheit)
             .arg(datum, anmerkung, methoden));
  }
  // The tables are cleared in this order, dependent tables first. The where clauses appended to
  // GruppeTermin and Ort keep their rows with Id 0.
  void clearClients()
  {
    for (const char* table : {"Einzelkontakt", "GruppeKontakt", "GruppeKlient", "GruppeTermin where Id <> 0",
                              "GewaehltesStudium", "BekannterKlient", "Klient", "Ort where Id <> 0"})
      exec(QString("delete from %1").arg(table));
  }
  std::unique_ptr<TBOGewaehltesStudium> studium(int richtung, bool hauptfach, bool pflicht = false)
  {
    auto s = std::make_unique<TBOGewaehltesStudium>();
    s->StudienrichtungId = richtung;
    // The name is read from Studienrichtung for this id, so the object carries the same text a
    // load would fill in.
    s->StudienrichtungsName = rows(QString("select Name from Studienrichtung where Id = %1").arg(richtung))[0][0];
    s->IstHauptfach = hauptfach;
    s->IstPflichtkombination = pflicht;
    return s;
  }
  // Every field set to something other than its start value.
  std::unique_ptr<TBOKlientFull> fullClient()
  {
    // A fixed creation date keeps the date-derived start values the same in every run. Every field
    // is then changed from its start value, so a field that is not saved or loaded makes Equals
    // fail.
    auto k = std::make_unique<TBOKlientFull>(QDate(2025, 3, 12));
    k->IstAktiv = false;
    k->OrtId = 1;
    k->HauptbetreuerId = 2;
    k->FamilienstandId = 1;
    k->Vorname = "Eva Maria";
    k->Nummer = "2025/17";
    k->Staatsbuergerschaft = "Deutschland";
    k->Nachname = "Müller-Lüdenscheidt";
    k->Strasse = "Universitätsstraße 65";
    k->Anmerkung = "kommt über die ÖH";
    k->InBehandlungBei = "Dr. Wolf";
    k->Geburtsdatum = QDate(2003, 2, 28);
    k->Studiumbeginn = QDate(2022, 10, 1);
    k->Sex = TSex::ksDivers;
    k->Status = TStudienstatus::ssStudent;
    k->Telefon = "0664 1234567\n0463 2700";
    k->EMail = "eva@example.org";
    k->InterneGruppenTeilnahme = "Lerngruppe WS 2024";
    k->ExternUeberwiesenAn = "Psychotherapie Süd";
    k->InternUeberwiesenAn = "Frau Berger";
    k->Rahmenbedingungen = "wöchentlich";
    k->Aufklaerung = "ja";
    k->Befunde = "keine";
    k->Medikamente = "keine";
    k->Wechsel = 2;
    k->Ziel = 1;
    k->AlteStudien = "Jus (2 Semester)";
    k->InformationsQuelle = "Homepage";
    k->Pseudonym = "Lila";
    k->Passwort = "Sonnenblume";
    k->Hinweis = "nur vormittags";
    k->AddStudium(studium(1, true));
    k->AddStudium(studium(2, false, true));
    return k;
  }
  // For an id that does not exist, the object ends with Id -1 and new-client defaults (see
  // missingClientLoadsAsNew).
  std::unique_ptr<TBOKlientFull> loaded(int id)
  {
    auto k = std::make_unique<TBOKlientFull>();
    k->SetId(id);
    m_layer.Execute([&] { m_layer.Load(*k); });
    return k;
  }
  QStringList names(const TBOList& list)
  {
    QStringList n;
    for (int i = 0; i < list.Count(); ++i)
      n << list.At<TBOKlientForList>(i)->Nachname;
    return n;
  }
  static QStringList pairs(const TStringList& list)
  {
    QStringList out;
    for (const TStringItem& item : list)
      out << QString("%1=%2").arg(item.Text).arg(item.Id);
    return out;
  }
  // With no user given, nullptr is passed to EnumerateFiltered.
  template <class F>
  std::unique_ptr<TBOList> listed(const TClassInfo& cls, const F& filter, const TBOAnwender* user = nullptr)
  {
    auto list = std::make_unique<TBOList>();
    m_layer.Execute([&] { m_layer.EnumerateFiltered(cls, &filter, *list, user); });
    return list;
  }

private slots:
  void initTestCase()
  {
    m_db.emplace();
    m_dm.SetDBPath(m_db->path());
    m_dm.Connect();
    m_layer.SetDMMain(&m_dm);
    m_layer.SetKlientNurAlsNummer(false);
    RegisterDataModules(m_layer);
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Anna Berger', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (2, 'Bernd Huber', 2, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Studienwahl', 2)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Einzelberatung', 1, 1, 1)");
    exec("insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 2, 1)");
    exec("insert into Familienstand (Id, Name, PosInList) values (1, 'ledig', 1)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (1, 'Psychologie', 1)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (2, 'Informatik', 2)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (3, 'Geschichte', 3)");
    m_free.BetreuerId = 2;
    m_free.IstEingeschraenkt = false;
    m_restricted.BetreuerId = 1;
    m_restricted.IstEingeschraenkt = true;
  }

  // Each test starts with no clients and with place 1, which fullClient refers to through OrtId.
  void init()
  {
    clearClients();
    exec("insert into Ort (Id, Name, PosInList, PLZ) values (1, 'Klagenfurt', 1, '9020')");
  }

  void displayText_data()
  {
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<QString>("nummer");
    QTest::addColumn<QString>("pseudonym");
    QTest::addColumn<bool>("nurNummer");
    QTest::addColumn<QString>("text");
    QTest::newRow("name") << "Eva"
                          << "Muster"
                          << "17"
                          << "" << false << "Muster Eva:17";
    QTest::newRow("pseudonym") << "Eva"
                               << ""
                               << "17"
                               << "Lila" << false << "Lila Eva:17";
    QTest::newRow("name before pseudonym") << "Eva"
                                           << "Muster"
                                           << "17"
                                           << "Lila" << false << "Muster Eva:17";
    QTest::newRow("no number") << "Eva"
                               << "Muster"
                               << ""
                               << "" << false << "Muster Eva:";
    QTest::newRow("only number") << ""
                                 << ""
                                 << "17"
                                 << "" << false << ":17";
    QTest::newRow("empty") << ""
                           << ""
                           << ""
                           << "" << false << "Keine Angaben";
    // With nurNummer set, only the number is shown. Without a number, the text falls back to Keine
    // Angaben, as for a client with nothing entered.
    QTest::newRow("number only") << "Eva"
                                 << "Muster"
                                 << "17"
                                 << "" << true << "17";
    QTest::newRow("number only, none") << "Eva"
                                       << "Muster"
                                       << ""
                                       << "" << true << "Keine Angaben";
    QTest::newRow("umlauts") << "Jürgen"
                             << "Öztürk"
                             << "Ä1"
                             << "" << false << "Öztürk Jürgen:Ä1";
  }

  void displayText()
  {
    QFETCH(QString, vorname);
    QFETCH(QString, nachname);
    QFETCH(QString, nummer);
    QFETCH(QString, pseudonym);
    QFETCH(bool, nurNummer);
    QFETCH(QString, text);
    QCOMPARE(FormatKlientName(vorname, nachname, nummer, pseudonym, nurNummer), text);
  }

  // What the user types splits into the parts that give the same text again.
  void parserRoundTrip_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("nachname");
    QTest::addColumn<QString>("vorname");
    QTest::addColumn<QString>("nummer");
    QTest::newRow("full") << "Muster Eva Maria:17"
                          << "Muster"
                          << "Eva Maria"
                          << "17";
    QTest::newRow("name only") << "Muster"
                               << "Muster"
                               << ""
                               << "";
    QTest::newRow("name and first name") << "Muster Eva"
                                         << "Muster"
                                         << "Eva"
                                         << "";
    QTest::newRow("number only") << ":2024/3"
                                 << ""
                                 << ""
                                 << "2024/3";
    QTest::newRow("colon in number") << "Muster Eva:A:1"
                                     << "Muster"
                                     << "Eva"
                                     << "A:1";
    QTest::newRow("umlauts") << "Öztürk Jürgen:Ä1"
                             << "Öztürk"
                             << "Jürgen"
                             << "Ä1";
  }

  void parserRoundTrip()
  {
    QFETCH(QString, typed);
    QFETCH(QString, nachname);
    QFETCH(QString, vorname);
    QFETCH(QString, nummer);
    const TKlientName split = SplitKlientName(typed);
    QCOMPARE(split.Nachname, nachname);
    QCOMPARE(split.Vorname, vorname);
    QCOMPARE(split.Nummer, nummer);
    // The round trip is only checked when both a first name and a number were typed. For example,
    // typed text "Muster Eva" splits correctly, but would format back as "Muster Eva:", with the
    // colon added.
    if (!vorname.isEmpty() && !nummer.isEmpty())
      QCOMPARE(FormatKlientName(split.Vorname, split.Nachname, split.Nummer, "", false), typed);
  }

  // The rows show that terms change in October and March. A winter start on 2023-10-01 gives 1 up
  // to January, 2 from March, and 3 in October 2024. A summer start on 2024-03-01 gives 1 through
  // September and 2 from October. A day before the start, or no start at all, gives 0.
  void semester_data()
  {
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("semester");
    QTest::newRow("first winter") << QDate(2023, 10, 1) << QDate(2023, 11, 15) << 1;
    QTest::newRow("January") << QDate(2023, 10, 1) << QDate(2024, 1, 15) << 1;
    QTest::newRow("March") << QDate(2023, 10, 1) << QDate(2024, 3, 15) << 2;
    QTest::newRow("second year") << QDate(2023, 10, 1) << QDate(2024, 10, 15) << 3;
    QTest::newRow("summer start") << QDate(2024, 3, 1) << QDate(2024, 4, 15) << 1;
    QTest::newRow("summer start, September") << QDate(2024, 3, 1) << QDate(2024, 9, 30) << 1;
    QTest::newRow("summer start, October") << QDate(2024, 3, 1) << QDate(2024, 10, 1) << 2;
    QTest::newRow("summer start, February") << QDate(2024, 3, 1) << QDate(2025, 2, 15) << 2;
    QTest::newRow("not yet") << QDate(2024, 10, 1) << QDate(2024, 9, 1) << 0;
    QTest::newRow("no start") << QDate() << QDate(2024, 9, 1) << 0;
  }

  void semester()
  {
    QFETCH(QDate, start);
    QFETCH(QDate, day);
    QFETCH(int, semester);
    QCOMPARE(SemesterCount(start, day), semester);
  }

  void studyStartFromSemester()
  {
    // Semester 5 in the winter term of 2024 goes four terms back, to 1 October 2022. The same
    // semester in March 2025 still falls in that academic year, so the start is the same.
    QCOMPARE(StudiumbeginnForSemester(5, QDate(2024, 11, 20)), QDate(2022, 10, 1));
    QCOMPARE(StudiumbeginnForSemester(5, QDate(2025, 3, 20)), QDate(2022, 10, 1));
    QCOMPARE(StudiumbeginnForSemester(1, QDate(2025, 3, 20)), QDate(2024, 10, 1));
    QCOMPARE(StudiumbeginnForSemester(2, QDate(2025, 10, 1)), QDate(2025, 10, 1));
  }

  void newClientStartValues()
  {
    // From the creation date 2025-09-30, the birth date is set 20 years earlier. The study start
    // is the last 1 October on or before the creation date, so 2025-10-01 gives itself.
    const TBOKlientFull k(QDate(2025, 9, 30));
    QCOMPARE(k.Id(), -1);
    QVERIFY(k.IstAktiv);
    QCOMPARE(k.AnlageDatum, QDate(2025, 9, 30));
    QCOMPARE(k.Geburtsdatum, QDate(2005, 9, 30));
    QCOMPARE(k.Studiumbeginn, QDate(2024, 10, 1));
    QCOMPARE(TBOKlientFull(QDate(2025, 10, 1)).Studiumbeginn, QDate(2025, 10, 1));
    QCOMPARE(k.Staatsbuergerschaft, QString("Österreich"));
    QCOMPARE(k.Sex, TSex::ksFemale);
    QCOMPARE(k.Status, TStudienstatus::ssWerber);
  }

  void saveAndReloadFullClientWithTwoStudies()
  {
    auto k = fullClient();
    // The clone is taken before saving. Saving assigns the client and study ids, which are copied
    // into the clone below before Equals compares the two.
    auto typed = k->CloneAs<TBOKlientFull>();
    m_layer.Execute([&] { m_layer.Save(*k); });
    QVERIFY(k->Id() > 0);
    QCOMPARE(k->GewaehltesStudium.Count(), 2);
    // Read back in a fresh object: every field as typed, the studies with their new keys.
    auto back = loaded(k->Id());
    typed->SetId(k->Id());
    for (int i = 0; i < 2; ++i) {
      QVERIFY(back->GewaehltesStudium.Items(i)->Id() > 0);
      typed->GewaehltesStudium.Items(i)->SetId(back->GewaehltesStudium.Items(i)->Id());
      typed->GewaehltesStudium.Studium(i)->KlientId = k->Id();
    }
    QVERIFY(back->Equals(typed.get()));
    // Equals against the saved object shows that Save wrote back into it everything a fresh load
    // returns.
    QVERIFY(back->Equals(k.get()));  // the saved object holds what the database holds

    // Removing one study and adding another changes exactly those rows.
    back->RemoveStudium(back->GewaehltesStudium.Studium(0));
    back->AddStudium(studium(3, true));
    m_layer.Execute([&] { m_layer.Save(*back); });
    QCOMPARE(rows(QString("select StudienrichtungId, IstHauptfach, IstPflichtkombination from GewaehltesStudium "
                          "where KlientId = %1 order by Id")
                      .arg(k->Id())),
             (QList<QStringList>{{"2", "F", "T"}, {"3", "T", "F"}}));
    QVERIFY(back->EntferntesStudium.IsEmpty());

    // A prospective student keeps no studies.
    back->Status = TStudienstatus::ssWerber;
    m_layer.Execute([&] { m_layer.Save(*back); });
    QCOMPARE(rows(QString("select count(*) from GewaehltesStudium where KlientId = %1").arg(k->Id()))[0][0], "0");
    QVERIFY(loaded(k->Id())->GewaehltesStudium.IsEmpty());
  }

  void missingClientLoadsAsNew()
  {
    auto k = loaded(424242);
    QCOMPARE(k->Id(), -1);
    QCOMPARE(k->Staatsbuergerschaft, QString("Österreich"));
  }

  // The first insert of a chosen study is refused (a stand-in for any engine
  // error); the database stays unchanged, the object as it was, and the retry stores everything once.
  void failedSaveIsRetriedWithoutLoss()
  {
    exec("create exception E_ERSTER_VERSUCH 'abgelehnt'");
    exec("create generator G_VERSUCHE");
    // The trigger raises the exception only when the generator's first increment returns 1. So
    // only the first insert into GewaehltesStudium after the generator is created or reset fails.
    exec("create trigger TRIG_ERSTER_VERSUCH for GewaehltesStudium active before insert position 1 as "
         "begin if (gen_id(G_VERSUCHE, 1) = 1) then exception E_ERSTER_VERSUCH; end");
    // The guard drops the trigger, generator and exception even when a check ends the test early.
    // Later tests can then insert studies freely.
    auto cleanup = qScopeGuard([&] {
      exec("drop trigger TRIG_ERSTER_VERSUCH");
      exec("drop generator G_VERSUCHE");
      exec("drop exception E_ERSTER_VERSUCH");
    });

    auto k = fullClient();
    auto typed = k->CloneAs<TBOKlientFull>();
    const QList<QStringList> before = tableSizes();
    // Unchanged table sizes after the failure show that nothing of the attempt remained, including
    // the client row.
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_layer.Execute([&] { m_layer.Save(*k); }));
    QCOMPARE(tableSizes(), before);
    // The object is left as before the attempt, so the retry writes the client and both studies
    // again. The counts below then show one client with two studies.
    QVERIFY(k->Equals(typed.get()));  // new again, with its new studies, nothing lost

    m_layer.Execute([&] { m_layer.Save(*k); });
    QCOMPARE(rows("select count(*) from EinzelKlient")[0][0], "1");
    QCOMPARE(rows(QString("select count(*) from GewaehltesStudium where KlientId = %1").arg(k->Id()))[0][0], "2");

    // An existing client: a removed study stays to be deleted after a failed attempt.
    exec("set generator G_VERSUCHE to 0");
    auto existing = loaded(k->Id());
    existing->RemoveStudium(existing->GewaehltesStudium.Studium(0));
    existing->AddStudium(studium(3, true));
    existing->Nachname = "Neu";
    auto changed = existing->CloneAs<TBOKlientFull>();
    QVERIFY_THROWS_EXCEPTION(fb::Error, m_layer.Execute([&] { m_layer.Save(*existing); }));
    // After the failure, the removed study is still pending and the new one is still unsaved. The
    // retry then leaves studies 2 and 3, and the old family name stays until it succeeds.
    QVERIFY(existing->Equals(changed.get()));
    QCOMPARE(rows(QString("select Nachname from EinzelKlient where Id = %1").arg(k->Id()))[0][0],
             "Müller-Lüdenscheidt");
    m_layer.Execute([&] { m_layer.Save(*existing); });
    QCOMPARE(
        rows(QString("select StudienrichtungId from GewaehltesStudium where KlientId = %1 order by Id").arg(k->Id())),
        (QList<QStringList>{{"2"}, {"3"}}));
  }

  // The list filters in memory by several masks at once.
  void listMasks_data()
  {
    QTest::addColumn<QStringList>(
        "masks");  // Nummer, Vorname, Nachname, Pseudonym, Kennwort, Betreuer, LetzterBetreuer
    QTest::addColumn<int>("sex");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");
    // none holds seven empty masks. m(i, v) sets only mask i, and sex 0 and status 0 put no limit
    // on the list, as the no masks row shows.
    const QStringList none(7);
    auto m = [&](int i, const QString& v) {
      QStringList l = none;
      l[i] = v;
      return l;
    };
    QTest::newRow("no masks") << none << 0 << 0
                              << QStringList{"Brandl", "Hanna", "Mann", "Mayr", "Müller", "Öztürk", "Schmidt"};
    QTest::newRow("name contains an") << m(2, "an") << 0 << 0 << QStringList{"Brandl", "Hanna", "Mann"};
    QTest::newRow("number begins with 12") << m(0, "12") << 0 << 0 << QStringList{"Hanna", "Mann"};
    QTest::newRow("umlaut, any case") << m(2, "ÖZ") << 0 << 0 << QStringList{"Öztürk"};
    QTest::newRow("umlaut inside") << m(2, "ül") << 0 << 0 << QStringList{"Müller"};
    // Within a mask, % matches any run of characters, so M%r finds both names that have an r after
    // an M.
    QTest::newRow("percent as wildcard") << m(2, "M%r") << 0 << 0 << QStringList{"Mayr", "Müller"};
    // The number mask matches at the start: 12 finds 12 and 123 but not 312. A leading %, as in
    // %2, lets it match anywhere.
    QTest::newRow("percent at the start of a prefix") << m(0, "%2") << 0 << 0 << QStringList{"Brandl", "Hanna", "Mann"};
    QStringList two = m(2, "nn");
    two[1] = "e";
    QTest::newRow("two masks") << two << 0 << 0 << QStringList{"Hanna", "Mann"};
    QTest::newRow("pseudonym") << m(3, "lil") << 0 << 0 << QStringList{"Schmidt"};
    QTest::newRow("code word") << m(4, "SONNE") << 0 << 0 << QStringList{"Mayr"};
    // The counsellor mask also matches at the start of the counsellor's name, so the family name
    // of counsellor 1 finds nobody.
    QTest::newRow("counsellor begins") << m(5, "anna") << 0 << 0 << QStringList{"Mann", "Mayr"};
    QTest::newRow("counsellor does not contain") << m(5, "berger") << 0 << 0 << QStringList{};
    QTest::newRow("last counsellor") << m(6, "Bernd") << 0 << 0 << QStringList{"Hanna"};
    // % matches any last counsellor but needs one. Only the client with sessions has one.
    QTest::newRow("any last counsellor") << m(6, "%") << 0 << 0 << QStringList{"Hanna"};
    QTest::newRow("divers") << none << 3 << 0 << QStringList{"Öztürk"};
    QTest::newRow("not stated") << none << 4 << 0 << QStringList{"Schmidt"};
    QTest::newRow("inactive") << none << 0 << 2 << QStringList{"Müller"};
    QTest::newRow("active women with a") << m(2, "a") << 2 << 1 << QStringList{"Hanna", "Mann", "Mayr"};
  }

  void listMasks()
  {
    QFETCH(QStringList, masks);
    QFETCH(int, sex);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    const int hanna = addClient("Hanna", "Eva", "12", true, "w");
    addClient("Mann", "Eleonore", "123", true, "w", "", 1);
    addClient("Brandl", "Josef", "312", true, "m");
    const int mayr = addClient("Mayr", "Anna", "7", true, "w", "", 1);
    exec(QString("update BekannterKlient set Passwort = 'Sonnenblume' where KlientId = %1").arg(mayr));
    addClient("Müller", "Karl", "8", false, "m");
    addClient("Öztürk", "Deniz", "9", true, "d");
    addClient("Schmidt", "", "10", true, "k", "Lila");
    addSession(hanna, 1, "2024-01-10");
    addSession(hanna, 2, "2024-03-10");  // the latest: Bernd Huber

    TEnumerateFilterForKlientList filter;
    TBOKlientList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOKlientForList::StaticClass(), &filter, list, &m_free); });
    // Sorting by name makes the expected lists alphabetical.
    list.SortByName();
    TKlientListMasks m;
    m.Nummer = masks[0];
    m.Vorname = masks[1];
    m.Nachname = masks[2];
    m.Pseudonym = masks[3];
    m.Kennwort = masks[4];
    m.Betreuer = masks[5];
    m.LetzterBetreuer = masks[6];
    m.Geschlecht = TFilterGeschlechtMask(sex);
    m.Status = status;
    QStringList got;
    int lastRow = 0;
    list.Enumerate(m, [&](int row, TBOKlientForList& k) {
      // The callback receives only the matching clients, numbered consecutively from 1.
      QCOMPARE(row, lastRow + 1);
      lastRow = row;
      got << k.Nachname;
    });
    QCOMPARE(got, expected);
  }

  void listRowAndLastCounsellor()
  {
    const int k = addClient("Hanna", "Eva", "12", true, "w", "Lila", 1);
    const int without = addClient("Brandl", "Josef", "3", true, "m");
    addSession(k, 2, "2024-05-01");
    // The sessions are inserted out of date order. LetzterBetreuer comes from the latest date,
    // 2024-05-01 with counsellor 2, not from the last insert. Betreuer is the default counsellor
    // 1.
    addSession(k, 1, "2024-03-01");
    addSession(k, 1, "2024-04-01");
    TEnumerateFilterForKlientList filter;
    const auto list = listed(TBOKlientForList::StaticClass(), filter);
    QCOMPARE(list->Count(), 2);
    const auto* row = static_cast<TBOKlientForList*>(list->FindById(k));
    QCOMPARE(row->LetzterBetreuer, QString("Bernd Huber"));
    QCOMPARE(row->Betreuer, QString("Anna Berger"));
    QCOMPARE(row->Kennwort, QString("kw%1").arg(k));
    QCOMPARE(row->Pseudonym, QString("Lila"));
    QCOMPARE(row->Telefon, QString("0664 %1").arg(k));
    QCOMPARE(row->Email, QString("k%1@uni.at").arg(k));
    QVERIFY(static_cast<TBOKlientForList*>(list->FindById(without))->LetzterBetreuer.isEmpty());

    // The database's masks: prefixes, case ignored, a typed % as wildcard.
    filter.Nachname = "br";
    QCOMPARE(names(*listed(TBOKlientForList::StaticClass(), filter)), QStringList{"Brandl"});
    // A leading % turns the prefix into a contains match, so an is found in both family names.
    filter.Nachname = "%an";
    QCOMPARE(names(*listed(TBOKlientForList::StaticClass(), filter)).size(), 2);
    filter.Nachname.clear();
    filter.Geschlecht = TFilterGeschlechtMask::fgMale;
    QCOMPARE(names(*listed(TBOKlientForList::StaticClass(), filter)), QStringList{"Brandl"});
  }

  void inactiveClientsByTypedName()
  {
    addClient("Mustermann", "Eva", "1", false);
    addClient("Mustermann", "Eva", "2", true);
    addClient("Muster", "Adam", "3", false);
    // The typed text splits into family name muster and first name eva. Of the three clients, only
    // the inactive one with that first name matches: the active one with the same name is left
    // out, and the family name matches as a prefix.
    const TKlientName typed = SplitKlientName("muster eva");
    TEnumerateFilterForInactiveKlients filter;
    filter.Nachname = typed.Nachname;
    filter.Vorname = typed.Vorname;
    filter.Nummer = typed.Nummer;
    const auto found = listed(TBOKlientForList::StaticClass(), filter);
    QCOMPARE(found->Count(), 1);
    QCOMPARE(found->At<TBOKlientForList>(0)->Nummer, QString("1"));
  }

  void numberAndSearch()
  {
    const int first = addClient("Meier", "Eva", "A1");
    const int second = addClient("Obermeier", "Max", "A1");
    addClient("Huber", "Meike", "A10");
    addClient("Kraus", "Jo", "5", true, "w", "Meinrad");
    TEnumerateForNummer nummer;
    nummer.Nummer = "A1";
    const auto same = listed(TBOKlientForList::StaticClass(), nummer);
    QCOMPARE(same->Count(), 2);
    // Two clients share number A1. The one added later, with the higher id, comes first.
    QCOMPARE(same->Items(0)->Id(), second);  // newest first
    QCOMPARE(same->Items(1)->Id(), first);

    TEnumerateFilterForKlientenSuche search;
    for (const char* typed : {"%mei", "mei%"}) {
      // SetPattern upper-cases the text and surrounds it with %, whatever % the user typed. The
      // search also matches first names and pseudonyms: one client is found through the first name
      // and another through the pseudonym.
      search.SetPattern(typed);
      QCOMPARE(search.Pattern(), QString("%MEI%"));
      QCOMPARE(names(*listed(TBOKlientForList::StaticClass(), search)),
               (QStringList{"Huber", "Kraus", "Meier", "Obermeier"}));
    }
    search.SetPattern("%");
    QCOMPARE(listed(TBOKlientForList::StaticClass(), search)->Count(), 4);
    // An empty pattern becomes %, which matches every client.
    search.SetPattern("");
    QCOMPARE(search.Pattern(), QString("%"));
  }

  void shortClientAndPickList()
  {
    auto k = fullClient();
    k->IstAktiv = true;
    m_layer.Execute([&] { m_layer.Save(*k); });
    addClient("Inaktiv", "Ina", "99", false);
    TBOKlientShort s;
    s.SetId(k->Id());
    m_layer.Execute([&] { m_layer.Load(s); });
    // The short form builds the name as family name, first name, colon and number. Hauptrichtung
    // is the study saved as a main subject, study direction 1.
    QCOMPARE(s.Name, QString("Müller-Lüdenscheidt Eva Maria:2025/17"));
    QCOMPARE(s.Hauptrichtung, QString("Psychologie"));
    QCOMPARE(s.HauptbetreuerId, 2);
    QCOMPARE(s.Passwort, QString("Sonnenblume"));

    TStringList picks;
    TEnumerateFilterNoFilter noFilter;
    m_layer.Execute([&] { m_layer.EnumerateToStrings(TBOKlientShort::StaticClass(), picks, &noFilter, &m_free); });
    QCOMPARE(picks.size(), 1);  // the inactive client is not offered
    QCOMPARE(picks[0].Id, k->Id());
  }

  // Two sessions alike in every listed column are two sessions.
  void sessionsOfAClient()
  {
    const int k = addClient("Hanna", "Eva", "12");
    addSession(k, 1, "2024-03-01", 2, "gleich");
    // The two sessions are identical in every column, and both must still come back.
    addSession(k, 1, "2024-03-01", 2, "gleich");
    addSession(k, 2, "2024-02-01", 1, "andere");
    exec("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv) "
         "values (1, 'Termin', 1, 1, 3, 2, '2024-01-15', 'T')");
    exec(QString("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (1, 1, %1)").arg(k));
    TBOKlientFull selector;
    selector.SetId(k);
    TEnumerateForKlientFull filter;
    filter.CreateInit(&selector, TActiveStatus::asAll);

    TBOSitzungList all;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOSitzung::StaticClass(), &filter, all, &m_free); });
    QCOMPARE(all.Count(), 4);
    // Sessions are ordered by date. The group date 2024-01-15 comes first, then the session of
    // counsellor 2 on 2024-02-01, then the two alike ones.
    QCOMPARE(all.Sitzung(0)->Art, QChar('G'));  // by date
    QCOMPARE(all.Sitzung(0)->Gruppe, QString("Lerngruppe"));
    // A group session takes its topic from its group kind: GruppeArt 1 refers to topic 2.
    QCOMPARE(all.Sitzung(0)->ThemaCode, 2);
    QCOMPARE(all.Sitzung(1)->Betreuer, QString("Bernd Huber"));
    QCOMPARE(all.Sitzung(2)->Anmerkung, QString("gleich"));
    QCOMPARE(all.Sitzung(3)->Anmerkung, QString("gleich"));

    // A restricted user sees the own counsellor's sessions, topics and notes only.
    TBOSitzungList own;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOSitzung::StaticClass(), &filter, own, &m_restricted); });
    QCOMPARE(own.Count(), 2);
    QVERIFY(own.Sitzung(0)->Betreuer == "Anna Berger" && own.Sitzung(1)->Betreuer == "Anna Berger");

    auto themen = [&](const TBOAnwender& user) {
      TStringList list;
      m_layer.Execute([&] { m_layer.EnumerateToStrings(TBOHauptThema::StaticClass(), list, &filter, &user); });
      return list;
    };
    // The number after the topic matches how many of the single sessions on topic 1 each user
    // sees: three unrestricted, two for counsellor 1 alone. The group's topic is not listed.
    QCOMPARE(pairs(themen(m_free)), QStringList{"Prüfungsangst=3"});
    QCOMPARE(pairs(themen(m_restricted)), QStringList{"Prüfungsangst=2"});
    auto notes = [&](const TBOAnwender& user) {
      TStringList list;
      TEnumerateFilterNoFilter noFilter;
      m_layer.Execute([&] { m_layer.EnumerateToStrings(TBOLookupAnmerkung::StaticClass(), list, &noFilter, &user); });
      QStringList texts = list.Texts();
      texts.sort();
      return texts;
    };
    QCOMPARE(notes(m_free), (QStringList{"andere", "gleich"}));
    // The restricted user gets only the notes of counsellor 1's sessions.
    QCOMPARE(notes(m_restricted), QStringList{"gleich"});
  }

  void methodsPickList()
  {
    const int k = addClient("Hanna", "Eva", "12");
    addSession(k, 1, "2024-03-01", 1, "", "Entspannung");
    addSession(k, 2, "2024-03-02", 1, "", "Gespräch");
    auto methods = [&](int betreuer, bool restricted) {
      TBOAnwender user;
      user.BetreuerId = betreuer;
      user.IstEingeschraenkt = restricted;
      TStringList list;
      TEnumerateFilterNoFilter noFilter;
      m_layer.Execute([&] { m_layer.EnumerateToStrings(TBOLookupMethode::StaticClass(), list, &noFilter, &user); });
      QStringList texts = list.Texts();
      texts.sort();
      return texts;
    };
    // Even an unrestricted user with a counsellor id set sees only that counsellor's methods. Id 0
    // unrestricted sees all. A restricted user sees only their own, and with id 0 sees none.
    QCOMPARE(methods(2, false), QStringList{"Gespräch"});
    QCOMPARE(methods(0, false), (QStringList{"Entspannung", "Gespräch"}));
    QCOMPARE(methods(1, true), QStringList{"Entspannung"});
    QCOMPARE(methods(0, true), QStringList{});
  }

  void lookupsOfTypedValues()
  {
    addClient("Hanna", "Eva", "1");
    addClient("Mann", "Eva", "2");
    addClient("Brandl", "", "3");
    TStringList list;
    TEnumerateFilterNoFilter noFilter;
    m_layer.Execute([&] { m_layer.EnumerateToStrings(TBOLookupVorname::StaticClass(), list, &noFilter, &m_free); });
    // Eva appears twice and the empty first name not at all. The value is listed once, with Id -1.
    QCOMPARE(pairs(list), QStringList{"Eva=-1"});
  }

  void lastCounsellorSelection()
  {
    const int ab = addClient("Hanna", "Eva", "1");
    const int a = addClient("Hansen", "Ole", "2");
    const int inactive = addClient("Hanke", "Ina", "3", false);
    addClient("Hanf", "Ohne", "4");  // no single session
    addSession(ab, 1, "2024-01-01");
    addSession(ab, 2, "2024-02-01");
    addSession(ab, 2, "2024-03-01");
    addSession(a, 1, "2024-05-01");
    addSession(inactive, 1, "2024-05-01");
    auto found = [&](const QString& nachname, const QString& betreuer) {
      TEnumerateFilterForLetzterBetreuer filter;
      filter.SetNachname(nachname);
      filter.SetBetreuername(betreuer);
      QStringList out;
      const auto list = listed(TBOKlientLetzterBetreuer::StaticClass(), filter);
      for (int i = 0; i < list->Count(); ++i) {
        const auto* k = list->At<TBOKlientLetzterBetreuer>(i);
        out << QString("%1 %2 %3").arg(k->Nachname, k->Betreuername, k->LetzterKontakt.toString(Qt::ISODate));
      }
      return out;
    };
    // These are the last counsellor and date per client whose family name begins with han. The
    // inactive client and the one without sessions are not listed.
    QCOMPARE(found("han", ""), (QStringList{"Hanna Bernd Huber 2024-03-01", "Hansen Anna Berger 2024-05-01"}));
    // Only the last counsellor is matched. The earlier session of the first client with counsellor
    // 1 does not make that client match a.
    QCOMPARE(found("han", "a"), QStringList{"Hansen Anna Berger 2024-05-01"});  // an earlier counsellor does not count
    QCOMPARE(found("anna", ""), QStringList{});                                 // begins with, does not contain
    QCOMPARE(found("%sen", ""), QStringList{"Hansen Anna Berger 2024-05-01"});
  }

  // The enumerations the checks and the deletion wizard build on.
  void checksAndOldClients()
  {
    const int two = addClient("Zwei", "Zoe", "1");
    const int one = addClient("", "Ina", "2", true, "w", "Pseudo");
    const int none = addClient("Keins", "Kai", "3");
    int studyId = 0;
    for (const auto& [klient, richtung, haupt] :
         {std::tuple{two, 1, 'T'}, {two, 2, 'T'}, {one, 1, 'T'}, {one, 2, 'F'}, {none, 3, 'F'}})
      exec(QString("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, "
                   "IstPflichtkombination) values (%1, %2, %3, '%4', 'F')")
               .arg(++studyId)
               .arg(klient)
               .arg(richtung)
               .arg(QChar(haupt)));
    TEnumerateFilterNoFilter noFilter;
    // Only two clients are listed. The client whose only study is not a main subject is left out,
    // and the first row counts two studies.
    const auto counts = listed(TBOStudentStudienrichtungen::StaticClass(), noFilter);
    QCOMPARE(counts->Count(), 2);
    QCOMPARE(counts->At<TBOStudentStudienrichtungen>(0)->AnzahlStudienrichtungen, 2);
    // For the client without a family name, the pseudonym fills the Nachname column.
    QCOMPARE(counts->At<TBOStudentStudienrichtungen>(1)->Nachname, QString("Pseudo"));  // no family name
    QCOMPARE(counts->At<TBOStudentStudienrichtungen>(1)->Status, TStudienstatus::ssStudent);

    // Clients without sessions since a cut-off, by name prefixes.
    addSession(two, 1, "2024-06-01");
    addSession(one, 1, "2024-05-31");
    exec("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv) "
         "values (1, 'Termin', 1, 1, 3, 2, '2024-07-01', 'T')");
    exec(QString("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (1, 1, %1)").arg(none));
    auto fullNames = [&](const TEnumerateFilterKlientenByExample& f) {
      QStringList out;
      const auto list = listed(TBOKlientFull::StaticClass(), f);
      for (int i = 0; i < list->Count(); ++i)
        out << list->At<TBOKlientFull>(i)->Vorname;
      return out;
    };
    TEnumerateFilterKlientenByExample old;
    old.Date = QDate(2024, 6, 1);
    // With the cut-off on 2024-06-01, a session on that very day keeps one client out, and the
    // group date of 2024-07-01 keeps another out. Only the session on 2024-05-31 falls before the
    // cut-off.
    QCOMPARE(fullNames(old), QStringList{"Ina"});  // a session on the cut-off day or a later group date keeps them
    old.Date = QDate(2024, 8, 1);
    QCOMPARE(fullNames(old), (QStringList{"Ina", "Kai", "Zoe"}));
    // The prefix is trimmed and matched without regard to case, so " ke " finds Keins.
    old.SetPrefixNachname(" ke ");
    QCOMPARE(fullNames(old), QStringList{"Kai"});

    // Clients entered in a period who never came to a session.
    const int fresh = addClient("Neu", "Nora", "4");
    TEnumerateFilterForKlientenNachDatum entered;
    // addClient gives every client the creation date 2024-10-01. Only the newest client has
    // neither a session nor a group contact.
    entered.DatumVon = QDate(2024, 10, 1);
    entered.DatumBis = QDate(2024, 10, 1);
    const auto without = listed(TBOKlientForList::StaticClass(), entered);
    QCOMPARE(without->Count(), 1);
    QCOMPARE(without->Items(0)->Id(), fresh);
  }

  // Deleting a client through the view takes its sessions, studies and memberships with it.
  void deleteRemovesDependants()
  {
    auto k = fullClient();
    m_layer.Execute([&] { m_layer.Save(*k); });
    const int other = addClient("Andere", "Ana", "2");
    addSession(k->Id(), 1, "2024-03-01");
    addSession(other, 1, "2024-03-01");
    exec("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv) "
         "values (1, 'Termin', 1, 1, 3, 2, '2024-01-15', 'T')");
    exec(QString("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (1, 1, %1)").arg(k->Id()));
    exec(QString("insert into GruppeKlient (KlientId, GruppeInformationId, PosInList) values (%1, 0, 1)").arg(k->Id()));
    TBOKlientForList row;
    row.SetId(k->Id());
    QStringList lines;
    m_layer.Execute([&] { m_layer.CheckDependency(row, lines); });
    // The check lists one line for the selected client and one for each kind of dependent row: a
    // single session, a group contact and a group membership.
    QCOMPARE(lines, (QStringList{"1 Datensatz zum Löschen ausgewählt.", "1 Einzelkontakt(e)", "1 Gruppenkontakt(e)",
                                 "1 Gruppe(n)"}));
    m_layer.Execute([&] { m_layer.Delete(row); });
    // Klient is keyed by Id and the other tables by KlientId. Every one of them must hold no row
    // of the deleted client.
    for (const char* table :
         {"Einzelkontakt", "GruppeKontakt", "GewaehltesStudium", "GruppeKlient", "Klient", "BekannterKlient"})
      QCOMPARE(rows(QString("select count(*) from %1 where %2 = %3")
                        .arg(table, QString(table) == "Klient" ? "Id" : "KlientId")
                        .arg(k->Id()))[0][0],
               "0");
    // The other client's session shows that the delete took only the rows of the deleted client.
    QCOMPARE(rows(QString("select count(*) from Einzelkontakt where KlientId = %1").arg(other))[0][0], "1");
  }
};

QTEST_GUILESS_MAIN(TestKlienten)
#include "tst_Klienten.moc"

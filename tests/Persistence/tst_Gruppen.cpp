// Groups, their dates, participants and attendance through the database layer
// over a real embedded database: what a save writes and keeps, what a delete
// takes with it (the evaluation preparation and the client's sessions
// included), and what a restricted user sees.
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOGruppe.h"
#include "BusinessObjects/BOKlient.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/GruppeFilters.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <optional>

class TestGruppen : public QObject {
  Q_OBJECT

  std::optional<test::TempDatabase> m_db;
  TDMMain m_dm;
  TDatabaseLayerIBX m_layer;
  TBOAnwender m_admin;

  void exec(const QString& sql)
  {
    m_layer.Execute([&] { fb::Query(m_dm.Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  QString value(const QString& sql) { return rows(sql).value(0).value(0); }
  QList<QStringList> tableSizes()
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::tableSizes(db);
  }
  void save(TBOBase& bo)
  {
    m_layer.Execute([&] { m_layer.Save(bo); });
  }

  // A group of counsellor 1 with the clients as participants and a date per day.
  std::unique_ptr<TBOGruppeInformation> gruppe(const QString& name, const QList<int>& klienten,
                                               const QList<QDate>& tage, int betreuer = 1)
  {
    auto g = std::make_unique<TBOGruppeInformation>();
    g->SetKurzbezeichnung(name);
    g->SetGruppeArtId(1);
    g->SetBetreuerId(betreuer);
    g->SetIstAktiv(true);
    for (int k : klienten)
      g->AddKlient(k, QString());
    for (const QDate& d : tage)
      g->AddTermin(2, d);
    save(*g);
    laden(*g);
    return g;
  }
  // Dates and participants as the matrix reads them.
  void laden(TBOGruppeInformation& g)
  {
    TEnumerateForGruppeInformation filter;
    filter.CreateInit(&g, TActiveStatus::asAll);
    m_layer.Execute([&] {
      m_layer.Load(g);
      m_layer.EnumerateFiltered(TBOGruppeTermin::StaticClass(), &filter, g.TerminListe(), &m_admin);
      m_layer.EnumerateFiltered(TBOKlientGruppe::StaticClass(), &filter, g.KlientListe(), &m_admin);
    });
    g.SetKlientListeGeladen(true);
  }
  // Attendance of the participants at the dates, by index.
  void anwesend(const TBOGruppeInformation& g, const QList<QPair<int, int>>& zellen)
  {
    TBOGruppeKontaktListe liste;
    for (const auto& [klient, termin] : zellen)
      liste.AddKontakt(g.TerminListe().Items(termin)->Id(), g.KlientListe().Items(klient)->Id());
    m_layer.Execute([&] { m_layer.Save(liste); });
  }
  int kontakte(const TBOGruppeInformation& g)
  {
    return value(QString("select count(*) from GruppeKontakt K join GruppeTermin T on T.Id = K.GruppeTerminId "
                         "where T.GruppeInformationId = %1")
                     .arg(g.Id()))
        .toInt();
  }
  // The group sessions of a client as the client's session list shows them.
  int gruppensitzungen(int klient)
  {
    TBOKlientFull k;
    k.SetId(klient);
    TEnumerateForKlientFull filter;
    filter.CreateInit(&k, TActiveStatus::asAll);
    TBOSitzungList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOSitzung::StaticClass(), &filter, list, &m_admin); });
    int n = 0;
    for (int i = 0; i < list.Count(); ++i)
      n += list.Sitzung(i)->Art == QLatin1Char('G');
    return n;
  }
  // The group attendances the evaluation preparation finds in 2025.
  QList<QStringList> evaluated()
  {
    exec("execute procedure spSetupSitzung('2025-01-01', '2025-12-31')");
    return rows("select S.KlientId, S.Datum, S.Einheit from Sitzung S where S.Art = 'G' order by S.Datum, S.KlientId");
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
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (2, 'Herr B', 2, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Gruppe', 1, 5, 5)");
    exec("insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (1, 'Informatik', 1)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (2, 'Mathematik', 2)");
    // A student with a minor and a main subject, a prospective student, a student without subject.
    exec("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname, StudiumBeginn, "
         "Telefonnummer) values (1, 'w', 'S', 'T', '101', 'Berger', 'Anna', '2023-10-01', '0664 1')");
    exec("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
         "values (2, 'm', 'W', 'T', '102', 'Huber', 'Ben')");
    exec("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
         "values (3, 'd', 'U', 'T', '103', 'Kaya', 'Cem')");
    exec("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, IstPflichtkombination) "
         "values (1, 1, 1, 'F', 'F')");
    exec("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, IstPflichtkombination) "
         "values (2, 1, 2, 'T', 'F')");
    m_admin.SetId(1);
    m_admin.IstEingeschraenkt = false;
  }

  // Dates carry the group's name with a running number that is never reused,
  // and kind, leader and active flag of the group; participants keep their order.
  void groupWithDatesAndParticipants()
  {
    auto g = gruppe("Lern", {3, 1, 2}, {QDate(2025, 3, 12), QDate(2025, 3, 5), QDate(2025, 3, 19)});
    QCOMPARE(g->LaufendeNummer, 3);
    QStringList names;
    for (int i = 0; i < g->TerminListe().Count(); ++i)
      names << g->TerminListe().Termin(i)->Name;
    QCOMPARE(names, (QStringList{"Lern-2-05.03.2025", "Lern-1-12.03.2025", "Lern-3-19.03.2025"}));
    QCOMPARE(rows(QString("select distinct GruppeArtId, BetreuerId, IstAktiv, Einheit from GruppeTermin "
                          "where GruppeInformationId = %1")
                      .arg(g->Id())),
             (QList<QStringList>{{"1", "1", "T", "2"}}));
    QList<int> order;
    for (int i = 0; i < g->KlientListe().Count(); ++i)
      order << g->KlientListe().Items(i)->Id();
    QCOMPARE(order, (QList<int>{3, 1, 2}));

    // What the group list and the participant page show of each.
    const TBOKlientGruppe* anna = g->KlientListe().Klient(1);
    QCOMPARE(anna->Name, QString("Berger Anna:101"));
    QCOMPARE(anna->Studienrichtung, QString("Mathematik"));
    QVERIFY(anna->Semester >= 3);
    QCOMPARE(anna->TelefonNummer, QString("0664 1"));
    QCOMPARE(g->KlientListe().Klient(2)->Studienrichtung, QString("Werber"));
    QCOMPARE(g->KlientListe().Klient(2)->Semester, -1);
    QCOMPARE(g->KlientListe().Klient(0)->Studienrichtung, QString("Unbekannt"));

    // The second date goes, a new one gets number 4, and the group keeps it.
    g->DeleteTermin(g->TerminListe().Termin(1));
    g->AddTermin(1, QDate(2025, 3, 26));
    g->MoveKlient(2, 0);
    save(*g);
    laden(*g);
    QCOMPARE(g->LaufendeNummer, 4);
    QCOMPARE(g->TerminListe().Count(), 3);
    QCOMPARE(g->TerminListe().Termin(2)->Name, QString("Lern-4-26.03.2025"));
    QCOMPARE(rows(QString("select KlientId, PosInList from GruppeKlient where GruppeInformationId = %1 "
                          "order by PosInList")
                      .arg(g->Id())),
             (QList<QStringList>{{"2", "1"}, {"3", "2"}, {"1", "3"}}));

    // A new designation replaces as many characters as the old one had, compared or not.
    g->TerminListe().Termin(0)->Name = "XY" + g->TerminListe().Termin(0)->Name.mid(4);
    g->SetKurzbezeichnung("Lerngruppe A");
    save(*g);
    QCOMPARE(rows(QString("select Name from GruppeTermin where GruppeInformationId = %1 order by Datum").arg(g->Id())),
             (QList<QStringList>{
                 {"Lerngruppe A-05.03.2025"}, {"Lerngruppe A-3-19.03.2025"}, {"Lerngruppe A-4-26.03.2025"}}));
  }

  // Attendance is stored once per date and client, however often it is saved as new.
  void attendanceIsStoredOncePerCell()
  {
    auto g = gruppe("Einmal", {1, 2}, {QDate(2025, 4, 1)});
    anwesend(*g, {{0, 0}, {1, 0}});
    anwesend(*g, {{0, 0}});  // another workstation marked the same cell
    QCOMPARE(kontakte(*g), 2);
    TBOGruppeKontaktListe liste;
    TEnumerateForGruppeTermin filter;
    filter.CreateInit(g->TerminListe().Items(0), TActiveStatus::asAll);
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOGruppeKontakt::StaticClass(), &filter, liste, &m_admin); });
    QCOMPARE(liste.Count(), 2);
    QVERIFY(liste.Lookup(g->TerminListe().Items(0)->Id(), 2));
    QCOMPARE(liste.Lookup(g->TerminListe().Items(0)->Id(), 1)->KlientName, QString("Berger Anna:101"));

    // Meanwhile another workstation deleted the date: no attendance is stored for it.
    const int termin = g->TerminListe().Items(0)->Id();
    exec(QString("delete from GruppeKontakt where GruppeTerminId = %1").arg(termin));
    exec(QString("delete from GruppeTermin where Id = %1").arg(termin));
    TBOGruppeKontakt spaet;
    spaet.GruppeTerminId = termin;
    spaet.KlientId = 1;
    QVERIFY_THROWS_EXCEPTION(EConcurrentChange, save(spaet));
    QCOMPARE(spaet.Id(), -1);
    QCOMPARE(value(QString("select count(*) from GruppeKontakt where GruppeTerminId = %1").arg(termin)), "0");
  }

  // A removed date takes its attendance along: the evaluation preparation and
  // the client's sessions no longer see it; the other dates stay counted.
  void deletingADateRemovesItsAttendance()
  {
    auto g = gruppe("Termine weg", {1, 2}, {QDate(2025, 5, 6), QDate(2025, 5, 13)});
    anwesend(*g, {{0, 0}, {1, 0}, {0, 1}});
    exec("delete from Sitzung");
    const int before = evaluated().size();
    const int anna = gruppensitzungen(1), ben = gruppensitzungen(2);
    QStringList lines;
    m_layer.Execute([&] { m_layer.CheckDependency(*g->TerminListe().Items(0), lines); });
    QCOMPARE(lines, QStringList{"2 Gruppenkontakt(e)"});

    g->DeleteTermin(g->TerminListe().Termin(0));
    save(*g);
    QCOMPARE(kontakte(*g), 1);
    QCOMPARE(value("select count(*) from GruppeKontakt where GruppeTerminId not in (select Id from GruppeTermin)"),
             QString("0"));
    QCOMPARE(evaluated().size(), before - 2);
    QCOMPARE(gruppensitzungen(1), anna - 1);
    QCOMPARE(gruppensitzungen(2), ben - 1);
  }

  // Deleting a group deletes its attendance, dates and participant rows with it,
  // in one transaction; the question before names them.
  void deletingAGroupRemovesEverythingOfIt()
  {
    const QList<QStringList> before = tableSizes();
    const int sessions = gruppensitzungen(1);
    auto g = gruppe("Ganz weg", {1, 2, 3}, {QDate(2025, 6, 2), QDate(2025, 6, 9)});
    anwesend(*g, {{0, 0}, {1, 0}, {2, 1}});
    QCOMPARE(gruppensitzungen(1) - sessions, 1);
    QStringList lines;
    m_layer.Execute([&] { m_layer.CheckDependency(*g, lines); });
    QCOMPARE(lines, (QStringList{"2 Termin(e)", "3 Teilnehmer", "3 Gruppenkontakt(e)"}));

    const int id = g->Id();
    m_layer.Execute([&] { m_layer.Delete(*g); });
    QCOMPARE(g->Id(), -1);
    QCOMPARE(value(QString("select count(*) from GruppeTermin where GruppeInformationId = %1").arg(id)), "0");
    QCOMPARE(tableSizes(), before);
    QCOMPARE(gruppensitzungen(1), sessions);
  }

  // A failing delete leaves everything of the group in place.
  void aFailedDeleteKeepsTheGroup()
  {
    auto g = gruppe("Bleibt", {1}, {QDate(2025, 7, 1)});
    anwesend(*g, {{0, 0}});
    const QList<QStringList> before = tableSizes();
    struct Abort {};
    QVERIFY_THROWS_EXCEPTION(Abort, m_layer.Execute([&] {
      m_layer.Delete(*g);
      throw Abort{};
    }));
    QCOMPARE(tableSizes(), before);
  }

  // A group read from a list knows no participants: saving it keeps them.
  void savingAGroupFromAListKeepsItsMembers()
  {
    auto g = gruppe("Aus der Liste", {2, 1}, {QDate(2025, 8, 4)});
    anwesend(*g, {{0, 0}, {1, 0}});
    TEnumerateFilterSelector filter;
    filter.CreateInit(nullptr, TActiveStatus::asAll);
    TBOList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOGruppeInformation::StaticClass(), &filter, list, &m_admin); });
    auto* listed = static_cast<TBOGruppeInformation*>(list.FindById(g->Id()));
    QVERIFY(listed);
    QVERIFY(listed->KlientListe().IsEmpty());
    listed->Wochentage = "Dienstag";
    save(*listed);
    QCOMPARE(rows(QString("select KlientId, PosInList from GruppeKlient where GruppeInformationId = %1 "
                          "order by PosInList")
                      .arg(g->Id())),
             (QList<QStringList>{{"2", "1"}, {"1", "2"}}));
    QCOMPARE(kontakte(*g), 2);
    QCOMPARE(value(QString("select Wochentage from GruppeInformation where Id = %1").arg(g->Id())), "Dienstag");
  }

  // A removed participant loses the attendance of this group only; added again he starts empty.
  void aRemovedParticipantLosesThisGroupsAttendance()
  {
    auto a = gruppe("Gruppe A", {1, 2}, {QDate(2025, 9, 1)});
    auto b = gruppe("Gruppe B", {1}, {QDate(2025, 9, 2)});
    anwesend(*a, {{0, 0}, {1, 0}});
    anwesend(*b, {{0, 0}});
    a->DeleteKlient(a->KlientListe().Klient(0));
    save(*a);
    laden(*a);
    QCOMPARE(kontakte(*a), 1);
    QCOMPARE(kontakte(*b), 1);
    a->AddKlient(1, "Berger Anna:101");
    save(*a);
    QCOMPARE(kontakte(*a), 1);
    QCOMPARE(value(QString("select count(*) from GruppeKlient where GruppeInformationId = %1").arg(a->Id())), "2");
  }

  // A restricted user sees only the groups and group dates of the own counsellor,
  // whichever leader the view asks for.
  void restrictedUserSeesOwnGroupsOnly()
  {
    auto own = gruppe("Eigene", {1}, {QDate(2025, 10, 6)}, 2);
    auto other = gruppe("Fremde", {1}, {QDate(2025, 10, 7)}, 1);
    TBOAnwender restricted;
    restricted.SetId(7);
    restricted.BetreuerId = 2;
    restricted.IstEingeschraenkt = true;

    TStringList groups;
    TEnumerateToStringsFilter active;
    m_layer.Execute(
        [&] { m_layer.EnumerateToStrings(TBOGruppeInformation::StaticClass(), groups, &active, &restricted); });
    QCOMPARE(groups.Texts(), QStringList{"Eigene"});

    auto datesOf = [&](int leader, const TBOAnwender& user) {
      TBOBase betreuer;
      betreuer.SetId(leader);
      TEnumerateFilterAnsichtBetreuer filter;
      filter.CreateInit(&betreuer, TActiveStatus::asAll, QDate(2025, 10, 1), QDate(2025, 10, 31));
      TBOList dates;
      m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOGruppeTermin::StaticClass(), &filter, dates, &user); });
      QStringList names;
      for (int i = 0; i < dates.Count(); ++i)
        names << dates.At<TBOGruppeTermin>(i)->GruppeInformationKurzbezeichnung;
      return names;
    };
    QCOMPARE(datesOf(2, restricted), QStringList{"Eigene"});
    QCOMPARE(datesOf(1, restricted), QStringList{});
    QCOMPARE(datesOf(1, m_admin), QStringList{"Fremde"});

    TFilterGruppeInformationNachGruppeArt byKind;
    byKind.GruppeArtId = 1;
    TBOList list;
    m_layer.Execute(
        [&] { m_layer.EnumerateFiltered(TBOGruppeInformation::StaticClass(), &byKind, list, &restricted); });
    for (int i = 0; i < list.Count(); ++i)
      QCOMPARE(list.At<TBOGruppeInformation>(i)->BetreuerId(), 2);
    QVERIFY(list.FindById(own->Id()));
    QVERIFY(!list.FindById(other->Id()));
  }

  // The dates of a group within a period, its first and last day included.
  void datesOfAGroupInAPeriod()
  {
    auto g = gruppe("Zeitraum", {}, {QDate(2025, 11, 2), QDate(2025, 11, 3), QDate(2025, 11, 5), QDate(2025, 11, 6)});
    TFilterGruppeTerminNachInformationUndDatum filter;
    filter.SetSelector(g.get());
    filter.Von = QDate(2025, 11, 3);
    filter.Bis = QDate(2025, 11, 5);
    TBOList dates;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOGruppeTermin::StaticClass(), &filter, dates, &m_admin); });
    QStringList days;
    for (int i = 0; i < dates.Count(); ++i)
      days << dates.At<TBOGruppeTermin>(i)->Datum.toString("dd.MM.");
    days.sort();
    QCOMPARE(days, (QStringList{"03.11.", "05.11."}));
  }
};

QTEST_GUILESS_MAIN(TestGruppen)
#include "tst_Gruppen.moc"

// What the deletion wizard finds and does over a real embedded database:
// a run of hundreds of records is one transaction, a failure in its middle
// leaves every record as it was, a deleted group takes its dates, members and
// attendance along, and a group set inactive keeps them.
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOGruppe.h"
#include "Framework/Base/Exceptions.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Loeschassistent.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <optional>

using namespace loeschassistent;

// Runs the deletion wizard's search (Suchen), display text (Eintrag) and run (Ausfuehren) against
// a temporary embedded database, checking the rows afterwards through fresh connections.
// initTestCase connects m_dm and m_layer once and inserts two counsellors and the lookup rows the
// inserts need. init empties the test tables before every test, children before parents, while
// those counsellors and lookup rows stay. Helpers write clients, single contacts and groups with
// raw SQL through the layer. Each test then searches with a cut-off date, runs an action over the
// found objects, and compares table contents or sizes.
class TestLoeschassistent : public QObject {
  Q_OBJECT

  std::optional<test::TempDatabase> m_db;
  // Data module that owns the connection; m_layer runs every statement in its transaction.
  TDMMain m_dm;
  TDatabaseLayerIBX m_layer;
  TBOAnwender m_admin;
  // Counsellor 2 with IstEingeschraenkt set; the searches with this user expect only counsellor
  // 2's records.
  TBOAnwender m_restricted;  // acts as counsellor 2, own contacts only

  void exec(const QString& sql)
  {
    // Runs unparameterised SQL inside the layer's Execute, so a statement and its transaction
    // handling go through the same path the wizard uses.
    m_layer.Execute([&] { fb::Query(m_dm.Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  QList<QStringList> rows(const QString& sql)
  {
    // A separate connection per query, so the result shows what was committed and not what is
    // pending in the layer's transaction.
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  QList<QStringList> tableSizes()
  {
    // Same separate connection, used to count every table for before/after comparisons.
    fb::Database db;
    db.attach(m_db->params());
    return test::tableSizes(db);
  }

  // Clients 1..n, each with a single contact on day i of 2020, written in one transaction.
  void oldClients(int n)
  {
    m_layer.Execute([&] {
      // Client i's surname is zero-padded, so sorting by name matches sorting by number: Name001 <
      // Name010 < Name100. Contact i falls on 2019-12-31 plus i days, so i = 1 gives 2020-01-01
      // and i = 300 gives 2020-10-26. Every date lies before the 2021 cut-off used later.
      for (int i = 1; i <= n; ++i) {
        fb::Query(m_dm.Transaction(),
                  QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
                          "values (%1, 'w', 'S', 'T', '%1', 'Name%2', 'Vorname')")
                      .arg(i)
                      .arg(i, 3, 10, QChar('0')),
                  fb::Query::ParamMode::Off)
            .execute();
        fb::Query(m_dm.Transaction(),
                  QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, "
                          "Datum, TerminArtId) values (%1, %1, 1, 1, 1, 1, '%2', 0)")
                      .arg(i)
                      .arg(QDate(2019, 12, 31).addDays(i).toString(Qt::ISODate)),
                  fb::Query::ParamMode::Off)
            .execute();
      }
    });
  }

  // A group of the counsellor with the clients as members, a date per day and
  // every member present at every date.
  int group(int id, const QString& name, const QList<int>& klienten, const QStringList& tage, int betreuer = 1)
  {
    // Each insert goes through exec and so commits on its own, unlike oldClients.
    exec(QString("insert into GruppeInformation (Id, Kurzbezeichnung, GruppeArtId, BetreuerId, IstAktiv, "
                 "LaufendeNummer) values (%1, '%2', 1, %3, 'T', 0)")
             .arg(id)
             .arg(name)
             .arg(betreuer));
    for (int k : klienten)
      exec(QString("insert into GruppeKlient (KlientId, GruppeInformationId, PosInList) values (%1, %2, 1)")
               .arg(k)
               .arg(id));
    for (int t = 0; t < tage.size(); ++t) {
      // Keys are derived from the group id so groups never share them. For example, group 2's
      // second date gets 201, and client 3's attendance on it gets 20103.
      const int terminId = id * 100 + t;
      exec(QString("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv, "
                   "GruppeInformationId) values (%1, '%2-%3', 1, 1, 2, %4, '%5', 'T', %6)")
               .arg(terminId)
               .arg(name)
               .arg(t)
               .arg(betreuer)
               .arg(tage[t])
               .arg(id));
      for (int k : klienten)
        exec(QString("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (%1, %2, %3)")
                 .arg(terminId * 100 + k)
                 .arg(terminId)
                 .arg(k));
    }
    return id;
  }

  // Returns the display text of each hit in the order Suchen delivered it, so a test can compare
  // both the selection and the sort order.
  QStringList found(TKategorie kategorie, const TKriterien& kriterien, const TBOAnwender& user)
  {
    TBOList list;
    Suchen(m_layer, kategorie, kriterien, &user, list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
      out << Eintrag(kategorie, *list.Items(i));
    return out;
  }

  // The pointers point into list, so list must outlive every use of the returned QList.
  static QList<TBOBase*> all(TBOList& list)
  {
    QList<TBOBase*> out;
    for (int i = 0; i < list.Count(); ++i)
      out << static_cast<TBOBase*>(list.Items(i));
    return out;
  }

private slots:
  void initTestCase()
  {
    m_db.emplace();
    m_dm.SetDBPath(m_db->path());
    // A short lock timeout, so the run that meets another connection's locked record fails instead
    // of waiting long.
    m_dm.SetLockTimeout(1);
    m_dm.Connect();
    m_layer.SetDMMain(&m_dm);
    // Clients are shown by name, which the Eintrag text checked in threeHundredClientsSetInactive
    // relies on.
    m_layer.SetKlientNurAlsNummer(false);
    RegisterDataModules(m_layer);
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (2, 'Herr B', 2, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Gruppe', 1, 5, 5)");
    exec("insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
    // Counsellor 1 without restriction sees every counsellor's records.
    m_admin.SetId(1);
    m_admin.IstEingeschraenkt = false;
    m_restricted.SetId(2);
    m_restricted.BetreuerId = 2;
    m_restricted.IstEingeschraenkt = true;
  }

  void init()
  {
    // Children are deleted before their parents, for example GruppeKontakt before GruppeTermin
    // before GruppeInformation. The rows with Id 0 are kept.
    for (const char* table : {"VeranstaltungKontakt", "VeranstaltungTermin where Id <> 0", "WorkshopKontakt",
                              "WorkshopTermin where Id <> 0", "StudienChecker where Id <> 0", "GruppeKontakt",
                              "GruppeKlient", "GruppeTermin where Id <> 0", "GruppeInformation where Id <> 0",
                              "Einzelkontakt", "BekannterKlient", "Klient"})
      exec(QString("delete from %1").arg(table));
  }

  // Three hundred clients found and set inactive in one run, from the last to the first.
  void threeHundredClientsSetInactive()
  {
    oldClients(300);
    TBOList list;
    // The criteria are the cut-off date, two empty fields and an empty name prefix.
    Suchen(m_layer, TKategorie::Klienten, {QDate(2021, 1, 1), {}, {}, {}}, &m_admin, list);
    QCOMPARE(list.Count(), 300);
    // The list is sorted by name, so client 1 comes first.
    QCOMPARE(Eintrag(TKategorie::Klienten, *list.Items(0)), QString("Name001 Vorname:1"));
    QList<int> order;
    // The callback receives the index of each object as it is handled. The expected 299 first and
    // 0 last shows the run goes backwards through the list.
    Ausfuehren(m_layer, TKategorie::Klienten, TAktion::InaktivSetzen, all(list), [&](int i) { order << i; });
    QCOMPARE(order.size(), 300);
    QCOMPARE(order.first(), 299);
    QCOMPARE(order.last(), 0);
    QCOMPARE(rows("select IstAktiv, count(*) from EinzelKlient group by IstAktiv"), (QList<QStringList>{{"F", "300"}}));
    // Setting clients inactive must leave their contacts in place.
    QCOMPARE(rows("select count(*) from Einzelkontakt")[0][0], QString("300"));  // nothing else touched
  }

  // A record held by another workstation makes the run fail there: every
  // record before it is as it was, the objects keep their keys, and once the
  // other workstation is done the same list runs through.
  void failureInTheMiddleChangesNothing_data()
  {
    QTest::addColumn<int>("kategorie");
    QTest::addColumn<int>("aktion");
    // Each statement updates a row belonging to record 150 in another connection's open
    // transaction, so the wizard's own write to that row runs into the lock.
    QTest::addColumn<QString>("lock");  // the other workstation's statement on the 150th record
    const int klienten = int(TKategorie::Klienten);
    const int gruppen = int(TKategorie::Gruppen);
    const int kontakte = int(TKategorie::Einzelsitzungen);
    // The groups rows lock record 150's head row when setting inactive, but its attendance row
    // when deleting, so the delete fails while removing dependants.
    QTest::newRow("clients inactive") << klienten << int(TAktion::InaktivSetzen)
                                      << "update BekannterKlient set Anmerkung = 'x' where KlientId = 150";
    QTest::newRow("clients deleted") << klienten << int(TAktion::Loeschen)
                                     << "update BekannterKlient set Anmerkung = 'x' where KlientId = 150";
    QTest::newRow("groups inactive") << gruppen << int(TAktion::InaktivSetzen)
                                     << "update GruppeInformation set Wochentage = 'Mo' where Id = 150";
    QTest::newRow("groups deleted") << gruppen << int(TAktion::Loeschen)
                                    << "update GruppeKontakt set Anmerkung = 'x' where KlientId = 150";
    QTest::newRow("contacts deleted") << kontakte << int(TAktion::Loeschen)
                                      << "update Einzelkontakt set Anmerkung = 'x' where Id = 150";
  }
  void failureInTheMiddleChangesNothing()
  {
    QFETCH(int, kategorie);
    QFETCH(int, aktion);
    QFETCH(QString, lock);
    oldClients(200);
    // Group g has client g as its only member and one date. This gives 200 groups whose keys match
    // the clients'.
    for (int g = 1; g <= 200; ++g)
      group(g, QString("Gruppe%1").arg(g, 3, 10, QChar('0')), {g}, {"2020-05-04"});
    TBOList list;
    Suchen(m_layer, TKategorie(kategorie), {QDate(2021, 1, 1), {}, {}, {}}, &m_admin, list);
    QCOMPARE(list.Count(), 200);
    QList<int> keys;
    for (int i = 0; i < list.Count(); ++i)
      keys << list.Items(i)->Id();
    // Sizes and active flags are taken before the failing run, so they can be compared with the
    // state after the rollback.
    const auto sizes = tableSizes();
    const QString flags = "select (select count(*) from EinzelKlient where IstAktiv = 'T'), "
                          "(select count(*) from GruppeInformation where IstAktiv = 'T'), "
                          "(select count(*) from GruppeTermin where IstAktiv = 'T') from RDB$DATABASE";
    const auto active = rows(flags);

    fb::Database other;
    other.attach(m_db->params());
    // Kept open until the rollback further down; the lock lasts as long as this transaction is
    // open.
    auto holding = std::make_unique<fb::Transaction>(other);
    holding->start();
    fb::Query(*holding, lock, fb::Query::ParamMode::Off).execute();
    int done = 0;
    QVERIFY_THROWS_EXCEPTION(
        ERecordLocked, Ausfuehren(m_layer, TKategorie(kategorie), TAktion(aktion), all(list), [&](int) { ++done; }));
    // The run goes backwards from key 200, so reaching key 150 takes the 50 records 200 to 151
    // first.
    QVERIFY(done >= 50);  // it failed in the middle, not at the start
    QCOMPARE(tableSizes(), sizes);
    QCOMPARE(rows(flags), active);
    QList<int> after;
    for (int i = 0; i < list.Count(); ++i)
      after << list.Items(i)->Id();
    // The objects must keep their keys after the failure, so the same list can be run again at the
    // end.
    QCOMPARE(after, keys);

    holding->rollback();
    // After the other transaction releases its lock, the same objects succeed.
    Ausfuehren(m_layer, TKategorie(kategorie), TAktion(aktion), all(list));
    if (TAktion(aktion) == TAktion::Loeschen)
      QCOMPARE(
          rows(QString("select count(*) from %1")
                   .arg(QStringList{"Klient", "GruppeInformation where Id <> 0", "Einzelkontakt"}[kategorie]))[0][0],
          QString("0"));
    else
      QCOMPARE(rows(flags), (QList<QStringList>{{kategorie == 0 ? "0" : "200", kategorie == 1 ? "0" : "200",
                                                 kategorie == 1 ? "0" : "200"}}));
  }

  // Groups that ended before the cut-off: those without dates, those whose
  // last date lies before it; by the beginning of the name in any case; a
  // restricted user finds only the own counsellor's groups.
  void groupsThatEndedBeforeTheCutOff()
  {
    group(1, "Lernen alt", {}, {"2024-03-01", "2024-12-31"});
    group(2, "Lernen laufend", {}, {"2024-11-01", "2025-01-15"});
    // A last date equal to the cut-off does not count as ended, so only dates strictly before it
    // qualify.
    group(3, "Lernen ab Stichtag", {}, {"2025-01-01"});
    // A group with no dates at all counts as ended.
    group(4, "Lernen ohne Termin", {}, {});
    group(5, "Yoga alt", {}, {"2023-05-05"}, 2);
    const QDate cutOff(2025, 1, 1);
    QCOMPARE(found(TKategorie::Gruppen, {cutOff, {}, {}, {}}, m_admin),
             (QStringList{"Lernen alt", "Lernen ohne Termin", "Yoga alt"}));
    // The name text is trimmed and matched case-insensitively as a prefix.
    QCOMPARE(found(TKategorie::Gruppen, {cutOff, {}, {}, " lERN "}, m_admin),
             (QStringList{"Lernen alt", "Lernen ohne Termin"}));
    // "%" is matched as a literal character, not as an SQL wildcard, so nothing is found.
    QCOMPARE(found(TKategorie::Gruppen, {cutOff, {}, {}, "%"}, m_admin), QStringList{});
    // Yoga alt is the only group of counsellor 2.
    QCOMPARE(found(TKategorie::Gruppen, {cutOff, {}, {}, {}}, m_restricted), QStringList{"Yoga alt"});
  }

  // A deleted group takes its dates, members and attendance along; its
  // clients and the other groups stay.
  void deletedGroupTakesItsDatesMembersAndAttendance()
  {
    oldClients(3);
    group(1, "Alt", {1, 2}, {"2020-02-03", "2020-02-10"});
    group(2, "Neu", {2, 3}, {"2025-02-03"});
    TBOList list;
    Suchen(m_layer, TKategorie::Gruppen, {QDate(2025, 1, 1), {}, {}, {}}, &m_admin, list);
    // Only group 1 qualifies; group 2's date lies after the cut-off.
    QCOMPARE(list.Count(), 1);
    Ausfuehren(m_layer, TKategorie::Gruppen, TAktion::Loeschen, all(list));
    QCOMPARE(rows("select Id from GruppeInformation where Id <> 0"), QList<QStringList>{{"2"}});
    QCOMPARE(rows("select distinct GruppeInformationId from GruppeTermin where Id <> 0"), QList<QStringList>{{"2"}});
    QCOMPARE(rows("select distinct GruppeInformationId from GruppeKlient"), QList<QStringList>{{"2"}});
    // The remaining attendance is group 2's single date times its members 2 and 3.
    QCOMPARE(rows("select count(*) from GruppeKontakt")[0][0], QString("2"));
    // Deleting a group must not remove its clients.
    QCOMPARE(rows("select count(*) from EinzelKlient")[0][0], QString("3"));
  }

  // A group set inactive keeps its members and attendance; its dates follow its flag.
  void inactiveGroupKeepsItsMembers()
  {
    oldClients(3);
    group(1, "Alt", {1, 2, 3}, {"2020-02-03", "2020-02-10"});
    const auto sizes = tableSizes();
    TBOList list;
    Suchen(m_layer, TKategorie::Gruppen, {QDate(2025, 1, 1), {}, {}, {}}, &m_admin, list);
    Ausfuehren(m_layer, TKategorie::Gruppen, TAktion::InaktivSetzen, all(list));
    // Unchanged sizes mean setting inactive neither deleted nor inserted any row.
    QCOMPARE(tableSizes(), sizes);
    QCOMPARE(rows("select count(*) from GruppeKlient where GruppeInformationId = 1")[0][0], QString("3"));
    QCOMPARE(rows("select IstAktiv from GruppeInformation where Id = 1"), QList<QStringList>{{"F"}});
    QCOMPARE(rows("select distinct IstAktiv from GruppeTermin where GruppeInformationId = 1"),
             QList<QStringList>{{"F"}});
  }

  // Single contacts before the cut-off are deleted; they cannot be set inactive.
  void singleContactsBeforeTheCutOff()
  {
    oldClients(2);
    // Contact 2 is moved onto the cut-off date itself, which excludes it from the search.
    exec("update Einzelkontakt set Datum = '2025-01-01' where Id = 2");
    TBOList list;
    Suchen(m_layer, TKategorie::Einzelsitzungen, {QDate(2025, 1, 1), {}, {}, {}}, &m_admin, list);
    QCOMPARE(list.Count(), 1);
    QCOMPARE(Eintrag(TKategorie::Einzelsitzungen, *list.Items(0)), QString("01.01.2020"));
    // Single contacts have no inactive state, so the run refuses with an exception.
    QVERIFY_THROWS_EXCEPTION(EFrameworkException,
                             Ausfuehren(m_layer, TKategorie::Einzelsitzungen, TAktion::InaktivSetzen, all(list)));
    Ausfuehren(m_layer, TKategorie::Einzelsitzungen, TAktion::Loeschen, all(list));
    QCOMPARE(rows("select Id from Einzelkontakt"), QList<QStringList>{{"2"}});
  }

  // Events (by the beginning of their name), workshops and study-checker
  // entries before the cut-off, listed as the wizard lists them; deleting
  // takes their head counts along, setting inactive touches only the flag,
  // and study-checker entries cannot be set inactive.
  void outreachBeforeTheCutOff()
  {
    // Chooses the insert by table name. %1 fills both Id and PosInList, and arg(name, datum) fills
    // %2 and %3 together.
    auto termin = [&](const char* table, int id, const QString& name, const QString& datum, int betreuer) {
      exec(QString(table == QString("WorkshopTermin")
                       ? "insert into WorkshopTermin (Id, Name, PosInList, Datum, IstAktiv, BetreuerId, ThemaId) "
                         "values (%1, '%2', %1, '%3', 'T', %4, 1)"
                       : "insert into VeranstaltungTermin (Id, Name, PosInList, Datum, Einheit, BetreuerId, IstAktiv) "
                         "values (%1, '%2', %1, '%3', 1, %4, 'T')")
               .arg(id)
               .arg(name, datum)
               .arg(betreuer));
    };
    termin("VeranstaltungTermin", 1, "Messe alt", "2024-10-01", 1);
    termin("VeranstaltungTermin", 2, "Messe neu", "2025-01-01", 1);
    termin("VeranstaltungTermin", 3, "Vortrag", "2023-05-05", 2);
    exec("insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
         "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId, ThemaId) values (1, 1, 20, 3, 4, 0, 1, 'W', 1, 1)");
    termin("WorkshopTermin", 1, "Zeitplanung", "2024-06-01", 1);
    termin("WorkshopTermin", 2, "Zeitplanung", "2025-06-01", 1);
    exec("insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
         "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId) values (1, 1, 2, 20, 5, 6, 0, 0, 'S', 1)");
    // Checker 2 lies on the cut-off and checker 3 has no school and belongs to counsellor 2.
    for (const auto& [id, datum, betreuer, schule] :
         {std::tuple{1, "2024-11-11", 1, "BRG Nord"}, std::tuple{2, "2025-01-01", 1, "HAK Süd"},
          std::tuple{3, "2024-02-02", 2, ""}})
      exec(QString("insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, "
                   "AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) "
                   "values (%1, '%2', '%3', 1, 17, 10, 12, 0, 0, 1, %4, 1)")
               .arg(id)
               .arg(datum, schule)
               .arg(betreuer));
    const QDate cutOff(2025, 1, 1);

    // Hits come in date order: Vortrag (2023-05-05) before Messe alt (2024-10-01). Messe neu lies
    // on the cut-off.
    QCOMPARE(found(TKategorie::Veranstaltungstermine, {cutOff, {}, {}, {}}, m_admin),
             (QStringList{"Vortrag", "Messe alt"}));
    QCOMPARE(found(TKategorie::Veranstaltungstermine, {cutOff, {}, {}, " mESSE"}, m_admin), QStringList{"Messe alt"});
    QCOMPARE(found(TKategorie::Veranstaltungstermine, {cutOff, {}, {}, {}}, m_restricted), QStringList{"Vortrag"});
    // A workshop shows as name, date and counsellor.
    QCOMPARE(found(TKategorie::Workshops, {cutOff, {}, {}, {}}, m_admin), QStringList{"Zeitplanung,01.06.2024,Frau A"});
    // A checker shows as date, counsellor and school; an empty school leaves a trailing comma.
    QCOMPARE(found(TKategorie::Studienchecker, {cutOff, {}, {}, {}}, m_admin),
             (QStringList{"02.02.2024,Herr B,", "11.11.2024,Frau A,BRG Nord"}));

    TBOList events, workshops, checker;
    Suchen(m_layer, TKategorie::Veranstaltungstermine, {cutOff, {}, {}, "Messe"}, &m_admin, events);
    Ausfuehren(m_layer, TKategorie::Veranstaltungstermine, TAktion::Loeschen, all(events));
    QCOMPARE(rows("select Id from VeranstaltungTermin where Id <> 0 order by Id"), (QList<QStringList>{{"2"}, {"3"}}));
    // Deleting an event removes its head-count rows.
    QCOMPARE(rows("select count(*) from VeranstaltungKontakt")[0][0], QString("0"));

    Suchen(m_layer, TKategorie::Workshops, {cutOff, {}, {}, {}}, &m_admin, workshops);
    Ausfuehren(m_layer, TKategorie::Workshops, TAktion::InaktivSetzen, all(workshops));
    // Setting a workshop inactive changes only its flag; name and topic stay, and the later
    // workshop is untouched.
    QCOMPARE(rows("select Id, IstAktiv, Name, ThemaId from WorkshopTermin where Id <> 0 order by Id"),
             (QList<QStringList>{{"1", "F", "Zeitplanung", "1"}, {"2", "T", "Zeitplanung", "1"}}));
    QCOMPARE(rows("select count(*) from WorkshopKontakt")[0][0], QString("1"));

    Suchen(m_layer, TKategorie::Studienchecker, {cutOff, {}, {}, {}}, &m_admin, checker);
    QVERIFY_THROWS_EXCEPTION(EFrameworkException,
                             Ausfuehren(m_layer, TKategorie::Studienchecker, TAktion::InaktivSetzen, all(checker)));
    // KannInaktiv agrees with the refused run above.
    QVERIFY(!KannInaktiv(TKategorie::Studienchecker));
    Ausfuehren(m_layer, TKategorie::Studienchecker, TAktion::Loeschen, all(checker));
    // Checkers 1 and 3 are deleted; checker 2 lies on the cut-off and stays.
    QCOMPARE(rows("select Id from StudienChecker where Id <> 0"), QList<QStringList>{{"2"}});
  }
};

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestLoeschassistent)
#include "tst_Loeschassistent.moc"

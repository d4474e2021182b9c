// Workshops, events and the study checker through the database layer over a
// real embedded database: head counts by sex through the views and their
// triggers, the evaluation preparation, refused negative numbers, restricted users.
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOStudienChecker.h"
#include "BusinessObjects/BOVeranstaltung.h"
#include "BusinessObjects/BOWorkshop.h"
#include "Framework/Base/Exceptions.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <optional>

// Saves, loads and deletes workshop, event and study-checker entries through the database layer on
// a temporary embedded database, then inspects the rows through separate connections. Each entry's
// four counts by sex appear as four rows in Klient, linked from the entry's Raw view. headCounts
// reads them back through that link. entry builds an unsaved entry of a kind ("W", "V" or "C"),
// creating a workshop or event date for the first two. The data functions kinds and datedKinds run
// most tests once per kind. Rows persist between tests except Sitzung, so tests filter or delete
// what earlier tests left behind.
class TestOutreach : public QObject {
  Q_OBJECT

  std::optional<test::TempDatabase> m_db;
  TDMMain m_dm;
  TDatabaseLayerIBX m_layer;
  TBOAnwender m_admin;

  void exec(const QString& sql)
  {
    // Runs raw SQL inside the layer's transaction handling.
    m_layer.Execute([&] { fb::Query(m_dm.Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  QList<QStringList> rows(const QString& sql)
  {
    // A separate connection, so only committed rows are seen.
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  QList<QStringList> tableSizes()
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::tableSizes(db);
  }
  void save(TBOBase& bo)
  {
    // Saving inside Execute is the same path the application uses.
    m_layer.Execute([&] { m_layer.Save(bo); });
  }
  QString saveError(TBOBase& bo)
  {
    // Returns the persistence error text, or "<gespeichert>" when the save succeeded, so a
    // QCOMPARE against the expected message fails visibly. Other exception types propagate.
    try {
      save(bo);
    } catch (const EPersistenceException& e) {
      return e.message();
    }
    return "<gespeichert>";
  }

  // A workshop or event date (kind "W", "V") of counsellor 1; the study checker has none.
  int termin(const QString& kind, const QDate& datum, int betreuer = 1, const QString& name = "Termin")
  {
    // Any kind other than "W" gives an event date; entry calls this only for "W" and "V".
    if (kind == "W") {
      TBOWorkshopTermin w;
      w.Name = name;
      w.Datum = datum;
      w.BetreuerId = betreuer;
      w.ThemaId = 1;
      w.IstAktiv = true;
      save(w);
      // Save assigned the key; new objects carry -1 until then.
      return w.Id();
    }
    TBOVeranstaltungTermin v;
    v.Name = name;
    v.Datum = datum;
    // Event dates carry the unit, which the evaluation later uses for event entries.
    v.Einheit = 3;
    v.BetreuerId = betreuer;
    v.IstAktiv = true;
    save(v);
    return v.Id();
  }

  // A new entry of the kind with the four counts on the day.
  std::unique_ptr<TBOKopfzahlKontakt> entry(const QString& kind, const QDate& datum, QList<int> counts)
  {
    std::unique_ptr<TBOKopfzahlKontakt> e;
    if (kind == "W") {
      auto w = std::make_unique<TBOWorkshopKontakt>();
      w->WorkShopTerminId = termin(kind, datum);
      // Workshop entries carry their own unit (2), whereas event entries use the date's (3) and
      // checkers their own (4).
      w->Einheit = 2;
      e = std::move(w);
    } else if (kind == "V") {
      auto v = std::make_unique<TBOVeranstaltungKontakt>();
      v->VeranstaltungTerminId = termin(kind, datum);
      v->ThemaId = 1;
      v->Anmerkung = "am Stand";
      e = std::move(v);
    } else {
      auto c = std::make_unique<TBOStudienChecker>();
      c->Datum = datum;
      c->Schule = "Gymnasium Nord";
      c->Einheit = 4;
      c->BetreuerId = 1;
      c->ThemaId = 1;
      e = std::move(c);
    }
    // counts is ordered male, female, diverse, not stated; entry indexes all four, so fewer items
    // are out of range.
    e->AnzahlMaennlich = counts[0];
    e->AnzahlWeiblich = counts[1];
    e->AnzahlDivers = counts[2];
    e->AnzahlKeineAngabe = counts[3];
    e->Alter = 19;
    e->BeratungsartId = 1;
    return e;
  }

  static QString raw(const QString& kind)
  {
    return kind == "W" ? "WorkshopKontaktRaw" : kind == "V" ? "VeranstaltungKontaktRaw" : "StudienCheckerRaw";
  }
  // The head-count rows of an entry: sex, count, type, ordered by sex.
  QList<QStringList> headCounts(const QString& kind, int id)
  {
    // Joins the Raw view's four Klient ids to their rows. For counts {3,2,1,4} this yields d 1, k
    // 4, m 3 and w 2, each of Typ 2.
    return rows(QString("select K.Sex, K.Anzahl, K.Typ from %1 R join Klient K on K.Id in "
                        "(R.KlientMaennlichId, R.KlientWeiblichId, R.KlientDiversId, R.KlientNotNamedId) "
                        "where R.Id = %2 order by K.Sex")
                    .arg(raw(kind))
                    .arg(id));
  }

  void kinds()
  {
    // datedKinds adds the column first, which any newRow needs before it.
    datedKinds();
    QTest::newRow("Studienchecker") << "C";
  }
  // The kinds whose entries belong to a date of their own.
  void datedKinds()
  {
    QTest::addColumn<QString>("kind");
    QTest::newRow("Workshop") << "W";
    QTest::newRow("Veranstaltung") << "V";
  }

private slots:
  void initTestCase()
  {
    m_db.emplace();
    m_dm.SetDBPath(m_db->path());
    m_dm.Connect();
    m_layer.SetDMMain(&m_dm);
    RegisterDataModules(m_layer);
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (2, 'Herr B', 2, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Studienwahl', 1)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Information', 1, 5, 5)");
    m_admin.SetId(1);
    m_admin.IstEingeschraenkt = false;
  }

  // Clears the sessions spSetupSitzung writes, so each evaluation run starts empty.
  void cleanup() { exec("delete from Sitzung"); }

  // Recorded, read back, changed and deleted: one anonymous row per sex follows every step.
  void headCountsFollowTheEntry_data() { kinds(); }
  void headCountsFollowTheEntry()
  {
    QFETCH(QString, kind);
    auto e = entry(kind, QDate(2025, 3, 4), {3, 2, 1, 4});
    save(*e);
    QVERIFY(e->Id() > 0);
    QCOMPARE(headCounts(kind, e->Id()),
             (QList<QStringList>{{"d", "1", "2"}, {"k", "4", "2"}, {"m", "3", "2"}, {"w", "2", "2"}}));
    // A fresh object of the same class with only the key set, so Load must fill every field.
    auto loaded = e->ClassInfo().CreateAs<TBOKopfzahlKontakt>();
    loaded->SetId(e->Id());
    m_layer.Execute([&] { m_layer.Load(*loaded); });
    QVERIFY(loaded->Equals(e.get()));
    // 3 + 2 + 1 + 4 = 10.
    QCOMPARE(loaded->Gesamt(), 10);
    // The name is filled while loading, from the advice type the entry refers to.
    QCOMPARE(loaded->BeratungsartName, QString("Information"));

    e->AnzahlMaennlich = 0;
    e->AnzahlWeiblich = 5;
    e->Alter = 23;
    save(*e);
    // The same four rows are updated in place, with m 0 and w 5.
    QCOMPARE(headCounts(kind, e->Id()),
             (QList<QStringList>{{"d", "1", "2"}, {"k", "4", "2"}, {"m", "0", "2"}, {"w", "5", "2"}}));
    m_layer.Execute([&] { m_layer.Load(*loaded); });
    QCOMPARE(loaded->Alter, 23);
    QCOMPARE(loaded->AnzahlWeiblich, 5);

    const QString clients = rows("select count(*) from Klient")[0][0];
    m_layer.Execute([&] { m_layer.Delete(*e); });
    QCOMPARE(rows(QString("select count(*) from %1 where Id = %2").arg(raw(kind)).arg(loaded->Id()))[0][0],
             QString("0"));
    // Deleting the entry removes its four head-count rows from Klient.
    QCOMPARE(rows("select count(*) from Klient")[0][0].toInt(), clients.toInt() - 4);
  }

  // The evaluation preparation counts the entries of the period, its first and
  // last day included, one session per sex that came.
  void evaluationCountsThePeriod_data() { kinds(); }
  void evaluationCountsThePeriod()
  {
    QFETCH(QString, kind);
    // Sitzung.Art holds the same letters as the kinds.
    const QString art = kind;
    QList<int> ids;
    // One day on each side of the period and both of its bounds. Only the 2024-01-01 and
    // 2024-12-31 entries fall inside.
    for (const QDate& d : {QDate(2023, 12, 31), QDate(2024, 1, 1), QDate(2024, 12, 31), QDate(2025, 1, 1)}) {
      auto e = entry(kind, d, {1, 2, 0, 3});
      save(*e);
      ids << e->Id();
    }
    exec("execute procedure spSetupSitzung('2024-01-01', '2024-12-31')");
    const QString where = QString("from Sitzung S join Klient K on K.Id = S.KlientId where S.Art = '%1'").arg(art);
    // With counts {1,2,0,3}, diverse is 0 and gets no session. That leaves three sessions per
    // entry, six in all.
    QCOMPARE(rows("select S.Datum, K.Sex, K.Anzahl " + where + " order by S.Datum, K.Sex"),
             (QList<QStringList>{{"01.01.2024", "k", "3"},
                                 {"01.01.2024", "m", "1"},
                                 {"01.01.2024", "w", "2"},
                                 {"31.12.2024", "k", "3"},
                                 {"31.12.2024", "m", "1"},
                                 {"31.12.2024", "w", "2"}}));
    // Units: the entry's (workshop), the date's (event), the session's (study checker).
    const QString einheit = kind == "W" ? "2" : kind == "V" ? "3" : "4";
    QCOMPARE(rows("select distinct S.Einheit, S.BetreuerId, S.ThemaId, S.BeratungsartId " + where),
             (QList<QStringList>{{einheit, "1", "1", "1"}}));
    // The test treats a session's Id divided by 10 as its entry's key; the two entries inside the
    // period account for all 6 sessions.
    QCOMPARE(rows(QString("select count(*) from Sitzung where Art = '%1' and Id / 10 in (%2, %3)")
                      .arg(art)
                      .arg(ids[1])
                      .arg(ids[2])),
             (QList<QStringList>{{"6"}}));
  }

  // A negative count, age or unit is refused before anything is written.
  void negativeNumbersAreRefused_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("Workshop Anzahl") << "W"
                                     << "w"
                                     << "„Anzahl weiblich“ darf nicht negativ sein (-2).";
    QTest::newRow("Workshop Einheit") << "W"
                                      << "einheit"
                                      << "„Einheit“ darf nicht negativ sein (-2).";
    QTest::newRow("Veranstaltung Alter") << "V"
                                         << "alter"
                                         << "„Alter“ darf nicht negativ sein (-2).";
    QTest::newRow("Veranstaltung Anzahl") << "V"
                                          << "n"
                                          << "„Anzahl keine Angabe“ darf nicht negativ sein (-2).";
    QTest::newRow("Studienchecker Anzahl") << "C"
                                           << "m"
                                           << "„Anzahl männlich“ darf nicht negativ sein (-2).";
    QTest::newRow("Studienchecker Einheit") << "C"
                                            << "einheit"
                                            << "„Einheit“ darf nicht negativ sein (-2).";
  }
  void negativeNumbersAreRefused()
  {
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(QString, message);
    auto spoil = [&](TBOKopfzahlKontakt& e) {
      // "einheit" rows exist only for W and C, so the fall-through cast meets only checkers.
      if (field == "w")
        e.AnzahlWeiblich = -2;
      else if (field == "m")
        e.AnzahlMaennlich = -2;
      else if (field == "n")
        e.AnzahlKeineAngabe = -2;
      else if (field == "alter")
        e.Alter = -2;
      else if (auto* w = dynamic_cast<TBOWorkshopKontakt*>(&e))
        w->Einheit = -2;
      else
        static_cast<TBOStudienChecker&>(e).Einheit = -2;
    };
    // The message always carries the suffix saying nothing was saved.
    const QString full = message + " Nichts wurde gespeichert.";
    auto fresh = entry(kind, QDate(2025, 5, 5), {1, 1, 1, 1});
    spoil(*fresh);
    const QList<QStringList> before = tableSizes();
    QCOMPARE(saveError(*fresh), full);
    // A refused insert leaves the object unsaved, with key -1.
    QCOMPARE(fresh->Id(), -1);
    QCOMPARE(tableSizes(), before);

    auto stored = entry(kind, QDate(2025, 5, 6), {1, 1, 1, 1});
    save(*stored);
    const QList<QStringList> counts = headCounts(kind, stored->Id());
    spoil(*stored);
    QCOMPARE(saveError(*stored), full);
    // A refused update leaves the stored head counts as they were.
    QCOMPARE(headCounts(kind, stored->Id()), counts);
  }

  void eventDateUnitsAreNotNegative()
  {
    TBOVeranstaltungTermin v;
    v.Name = "Infostand";
    v.BetreuerId = 1;
    // No date is set; the negative unit alone must be refused.
    v.Einheit = -1;
    QCOMPARE(saveError(v), QString("„Einheit“ darf nicht negativ sein (-1). Nichts wurde gespeichert."));
  }

  // Deleting a date deletes its entries with their head counts; the question names them.
  void deletingADateDeletesItsEntries_data() { datedKinds(); }
  void deletingADateDeletesItsEntries()
  {
    QFETCH(QString, kind);
    auto first = entry(kind, QDate(2025, 6, 1), {1, 0, 0, 0});
    save(*first);
    auto second = first->CloneAs<TBOKopfzahlKontakt>();
    // Clearing the key makes the save insert a second entry on the same date.
    second->SetId(-1);
    save(*second);
    std::unique_ptr<TBONamed> date;
    if (kind == "W") {
      date = std::make_unique<TBOWorkshopTermin>();
      date->SetId(static_cast<TBOWorkshopKontakt&>(*first).WorkShopTerminId);
    } else {
      date = std::make_unique<TBOVeranstaltungTermin>();
      date->SetId(static_cast<TBOVeranstaltungKontakt&>(*first).VeranstaltungTerminId);
    }
    QStringList lines;
    m_layer.Execute([&] { m_layer.CheckDependency(*date, lines); });
    // The dependency question counts both entries.
    QCOMPARE(lines, QStringList{kind == "W" ? "2 Workshopkontakt(e)" : "2 Veranstaltungskontakt(e)"});
    const int clients = rows("select count(*) from Klient")[0][0].toInt();
    m_layer.Execute([&] { m_layer.Delete(*date); });
    QCOMPARE(
        rows(QString("select count(*) from %1 where Id in (%2, %3)").arg(raw(kind)).arg(first->Id()).arg(second->Id())),
        (QList<QStringList>{{"0"}}));
    // Two entries with four head-count rows each: 8.
    QCOMPARE(rows("select count(*) from Klient")[0][0].toInt(), clients - 8);
  }

  // A restricted user sees only the dates of his counsellor, in the pick list and in the list.
  void restrictedUserSeesTheDatesOfHisCounsellor_data() { datedKinds(); }
  void restrictedUserSeesTheDatesOfHisCounsellor()
  {
    QFETCH(QString, kind);
    termin(kind, QDate(2025, 2, 2), 1, "Von Frau A");
    termin(kind, QDate(2025, 2, 3), 2, "Von Herrn B");
    const TClassInfo& cls = kind == "W" ? TBOWorkshopTermin::StaticClass() : TBOVeranstaltungTermin::StaticClass();
    TBOAnwender restricted;
    restricted.SetId(2);
    restricted.BetreuerId = 2;
    restricted.IstEingeschraenkt = true;
    auto names = [&](const TBOAnwender& user) {
      TStringList strings;
      TEnumerateToStringsFilter filter;
      filter.ActiveStatus = TActiveStatus::asAll;
      m_layer.Execute([&] { m_layer.EnumerateToStrings(cls, strings, &filter, &user); });
      // Dates from earlier tests remain, so only this test's names, which start with "Von ", are
      // compared.
      QStringList texts = strings.Texts().filter("Von ");
      texts.sort();
      return texts;
    };
    QCOMPARE(names(restricted), QStringList{"Von Herrn B"});
    QCOMPARE(names(m_admin), (QStringList{"Von Frau A", "Von Herrn B"}));
    TEnumerateFilterSelector filter;
    // Only active dates; every one returned for the restricted user must belong to counsellor 2.
    filter.Status = TActiveStatus::asOnlyActive;
    TBOList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(cls, &filter, list, &restricted); });
    for (int i = 0; i < list.Count(); ++i)
      QCOMPARE(kind == "W" ? list.At<TBOWorkshopTermin>(i)->BetreuerId : list.At<TBOVeranstaltungTermin>(i)->BetreuerId,
               2);
    // Ensures the loop above checked at least one date.
    QVERIFY(list.Count() > 0);
  }

  // The period in SQL, the four lists afterwards; schools ignore letter case,
  // the empty text stands for entries without a school.
  void studyCheckerFilterKeepsTheChosen()
  {
    // Earlier tests left checker entries behind; removing them makes the school lists below exact.
    exec("delete from StudienChecker");
    auto add = [&](const QString& schule, int betreuer, const QDate& d) {
      auto e = entry("C", d, {1, 1, 0, 0});
      auto& c = static_cast<TBOStudienChecker&>(*e);
      c.Schule = schule;
      c.BetreuerId = betreuer;
      save(c);
    };
    add("Gymnasium Nord", 1, QDate(2025, 1, 1));
    add("", 1, QDate(2025, 12, 31));
    add("HAK Süd", 2, QDate(2025, 6, 1));
    // Lies one day after the period and is never listed.
    add("Gymnasium Nord", 1, QDate(2026, 1, 1));
    TFilterStudienchecker filter;
    filter.DatumVon = QDate(2025, 1, 1);
    filter.DatumBis = QDate(2025, 12, 31);
    filter.Thema = {1};
    filter.Beratungsarten = {1};
    auto schools = [&](QList<int> betreuer, QStringList schulen) {
      filter.Betreuer = betreuer;
      filter.Schule = schulen;
      TBOList list;
      m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOStudienChecker::StaticClass(), &filter, list, &m_admin); });
      QStringList found;
      for (int i = 0; i < list.Count(); ++i)
        found << list.At<TBOStudienChecker>(i)->SchuleForFilter();
      found.sort();
      return found;
    };
    // "gymnasium nord" matches regardless of case, and "" picks the entry without a school, shown
    // as "(Keine Angabe)".
    QCOMPARE(schools({1, 2}, {"gymnasium nord", "", "HAK Süd"}),
             (QStringList{"(Keine Angabe)", "Gymnasium Nord", "HAK Süd"}));
    QCOMPARE(schools({1, 2}, {"Gymnasium Nord", "HAK Süd"}), (QStringList{"Gymnasium Nord", "HAK Süd"}));
    // Counsellor 1 alone excludes HAK Süd.
    QCOMPARE(schools({1}, {"Gymnasium Nord", "", "HAK Süd"}), (QStringList{"(Keine Angabe)", "Gymnasium Nord"}));
    TStringList named;
    m_layer.Execute([&] {
      TEnumerateFilterNoFilter none;
      m_layer.EnumerateToStrings(TBOSchule::StaticClass(), named, &none, &m_admin);
    });
    QStringList texts = named.Texts();
    texts.sort();
    // Each named school is listed once, though Gymnasium Nord has two entries; the entry without a
    // school adds no name.
    QCOMPARE(texts, (QStringList{"Gymnasium Nord", "HAK Süd"}));
  }
};

QTEST_MAIN(TestOutreach)
#include "tst_Outreach.moc"

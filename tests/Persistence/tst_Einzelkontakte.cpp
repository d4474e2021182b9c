// Single contacts through their data module over a real embedded database:
// stored, read back with their names, changed and deleted; the lists of a
// client and of the views, their date bounds, and what a user restricted to
// the own contacts reads of them.
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOEinzelkontakt.h"
#include "Framework/Base/KlientFilters.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <optional>

class TestEinzelkontakte : public QObject {
  Q_OBJECT

  std::optional<test::TempDatabase> m_db;
  TDMMain m_dm;
  TDatabaseLayerIBX m_layer;
  TBOAnwender m_free;        // sees everything
  TBOAnwender m_restricted;  // acts as counsellor 1, own contacts only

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
  void addContact(int id, int klient, int betreuer, const QString& datum, int thema = 1, int art = 1)
  {
    exec(QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
                 "TerminArtId) values (%1, %2, %3, %4, %5, 1, '%6', 1)")
             .arg(id)
             .arg(klient)
             .arg(betreuer)
             .arg(thema)
             .arg(art)
             .arg(datum));
  }
  QList<int> ids(const TBOList& list)
  {
    QList<int> result;
    for (int i = 0; i < list.Count(); ++i)
      result << list.Items(i)->Id();
    std::sort(result.begin(), result.end());
    return result;
  }
  template <class F>
  QList<int> listed(F& filter, const TBOAnwender& user)
  {
    TBOList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOEinzelkontakt::StaticClass(), &filter, list, &user); });
    return ids(list);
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
    m_free.IstEingeschraenkt = false;
    m_restricted.IstEingeschraenkt = true;
    m_restricted.BetreuerId = 1;
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (2, 'Herr B', 2, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Studienwahl', 2)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Einzelberatung', 1, 5, 5)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (2, 'Krisenintervention', 2, 5, 5)");
    for (int id : {1, 2})
      exec(QString("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, Nummer, "
                   "Nachname, Vorname, Pseudonym) values (%1, 'w', '2000-01-01', '2024-10-01', 'W', 'T', '%2', "
                   "'%3', '%4', '%5')")
               .arg(id)
               .arg(id == 1 ? "2025/17" : "18")
               .arg(id == 1 ? "Öztürk" : "")
               .arg(id == 1 ? "Ayşe" : "Max")
               .arg(id == 1 ? "" : "Lila"));
  }

  void init() { exec("delete from Einzelkontakt"); }

  // A contact comes back with every field and the names it refers to; a change
  // and a delete reach the table.
  void saveLoadChangeDelete()
  {
    TBOEinzelkontakt k;
    QCOMPARE(k.Einheit, 1);
    QCOMPARE(k.Datum, QDate::currentDate());
    k.KlientId = 1;
    k.BetreuerId = 2;
    k.ThemaId = 2;
    k.BeratungsartId = 2;
    k.TerminartId = 3;
    k.Einheit = 0;
    k.Datum = QDate(2025, 3, 3);
    k.Anmerkung = "Termin verschoben – „dringend“";
    k.Methode = "Gespräch & Übung";
    m_layer.Execute([&] { m_layer.Save(k); });
    QVERIFY(k.Id() > 0);
    TBOEinzelkontakt back;
    back.SetId(k.Id());
    m_layer.Execute([&] { m_layer.Load(back); });
    QCOMPARE(k.BetreuerName, QString("Herr B"));  // a save reads the row back
    QCOMPARE(back.KlientId, 1);
    QCOMPARE(back.Einheit, 0);
    QCOMPARE(back.Datum, QDate(2025, 3, 3));
    QCOMPARE(back.Anmerkung, k.Anmerkung);
    QCOMPARE(back.Methode, k.Methode);
    QCOMPARE(back.TerminartId, 3);
    QCOMPARE(back.BetreuerName, QString("Herr B"));
    QCOMPARE(back.ThemaName, QString("Studienwahl"));
    QCOMPARE(back.BeratungsartName, QString("Krisenintervention"));
    QCOMPARE(back.TerminartName, QString("Telefon"));
    QCOMPARE(back.KlientName, QString("Öztürk Ayşe:2025/17"));

    back.Einheit = 2;
    back.ThemaId = 1;
    m_layer.Execute([&] { m_layer.Save(back); });
    QCOMPARE(back.ThemaName, QString("Prüfungsangst"));
    QCOMPARE(rows(QString("select Einheit, ThemaId from Einzelkontakt where Id = %1").arg(k.Id())),
             (QList<QStringList>{{"2", "1"}}));
    m_layer.Execute([&] { m_layer.Delete(back); });
    QCOMPARE(rows("select count(*) from Einzelkontakt"), (QList<QStringList>{{"0"}}));
  }

  // Older rows without a methods text read as "Keine Angabe"; a contact whose
  // counsellor, topic or kind of appointment is missing is not read at all;
  // the pseudonym stands in for a missing family name.
  void oldAndBrokenRows()
  {
    exec("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, TerminArtId, "
         "Methoden) values (1, 2, 1, 1, 1, 1, '2025-01-10', 1, null)");
    exec("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, TerminArtId) "
         "values (2, 2, 99, 1, 1, 1, '2025-01-11', 1)");
    TEnumerateForKlientShort filter;
    TBOEinzelkontakt klient;
    klient.SetId(2);
    filter.CreateInit(&klient, TActiveStatus::asAll);
    filter.Selector()->SetId(2);
    TBOList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOEinzelkontakt::StaticClass(), &filter, list, &m_free); });
    QCOMPARE(list.Count(), 1);
    auto* k = list.At<TBOEinzelkontakt>(0);
    QCOMPARE(k->Methode, QString("Keine Angabe"));
    QCOMPARE(k->KlientName, QString("Lila Max:18"));
  }

  // The contacts of a client: all of them for a free user, the own
  // counsellor's for a restricted one, in the order they took place.
  void contactsOfAClient()
  {
    addContact(1, 1, 1, "2025-02-01");
    addContact(2, 1, 2, "2025-01-01");
    addContact(3, 2, 1, "2025-01-15");
    TEnumerateForKlientShort filter;
    TBOEinzelkontakt selector;
    filter.CreateInit(&selector, TActiveStatus::asAll);
    filter.Selector()->SetId(1);
    QCOMPARE(listed(filter, m_free), (QList<int>{1, 2}));
    QCOMPARE(listed(filter, m_restricted), (QList<int>{1}));
    TBOList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOEinzelkontakt::StaticClass(), &filter, list, &m_free); });
    QCOMPARE(list.Items(0)->Id(), 2);  // the older first
  }

  // The views: the contacts of a counsellor, topic or kind of counselling in a
  // date range of all clients, both ends included; the restricted user sees
  // only the own counsellor's contacts there too.
  void views_data()
  {
    QTest::addColumn<int>("kind");  // 0 counsellor, 1 topic, 2 kind of counselling
    QTest::addColumn<int>("selected");
    QTest::addColumn<QList<int>>("free");
    QTest::addColumn<QList<int>>("restricted");
    QTest::newRow("Betreuer 1") << 0 << 1 << QList<int>{1, 3} << QList<int>{1, 3};
    QTest::newRow("Betreuer 2") << 0 << 2 << QList<int>{2} << QList<int>{};
    QTest::newRow("Thema 2") << 1 << 2 << QList<int>{2, 3} << QList<int>{3};
    QTest::newRow("Beratungsart 1") << 2 << 1 << QList<int>{1, 2, 3} << QList<int>{1, 3};
  }
  void views()
  {
    QFETCH(int, kind);
    QFETCH(int, selected);
    QFETCH(QList<int>, free);
    QFETCH(QList<int>, restricted);
    addContact(1, 1, 1, "2025-01-01", 1, 1);
    addContact(2, 2, 2, "2025-06-30", 2, 1);
    addContact(3, 2, 1, "2025-12-31", 2, 1);
    addContact(4, 1, 1, "2026-01-01", 2, 1);  // after the range
    addContact(5, 1, 2, "2024-12-31", 2, 1);  // before it
    std::unique_ptr<TEnumerateFilterAnsichtBase> filter;
    switch (kind) {
      case 0: filter = std::make_unique<TEnumerateFilterAnsichtBetreuer>(); break;
      case 1: filter = std::make_unique<TEnumerateFilterAnsichtThema>(); break;
      default: filter = std::make_unique<TEnumerateFilterAnsichtBeratungsart>(); break;
    }
    TBOEinzelkontakt selector;
    selector.SetId(selected);
    filter->CreateInit(&selector, TActiveStatus::asAll, QDate(2025, 1, 1), QDate(2025, 12, 31));
    QCOMPARE(listed(*filter, m_free), free);
    QCOMPARE(listed(*filter, m_restricted), restricted);
  }

  // All contacts before a cut-off, the oldest first.
  void beforeDate()
  {
    addContact(1, 1, 1, "2024-05-01");
    addContact(2, 2, 2, "2023-05-01");
    addContact(3, 2, 1, "2025-01-01");
    TEnumerateFilterByDate filter;
    filter.Date = QDate(2025, 1, 1);
    TBOList list;
    m_layer.Execute([&] { m_layer.EnumerateFiltered(TBOEinzelkontakt::StaticClass(), &filter, list, &m_free); });
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.Items(0)->Id(), 2);
    QCOMPARE(listed(filter, m_restricted), QList<int>{1});
  }
};

QTEST_GUILESS_MAIN(TestEinzelkontakte)
#include "tst_Einzelkontakte.moc"

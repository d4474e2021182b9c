// The synthetic data generator against real databases made by the program's
// own creation function: counts, the rules the evaluations rely on, the same
// rows for the same seed, and the refusal of a database that has clients.
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "support/TestDatabase.h"
#include "tools/DataGenerator/DataGenerator.h"

#include <QtTest>
#include <memory>

using test::countRows;
using test::rows;

namespace {

// The seed is fixed at 7, so every call gives the same options. Two generations with these options
// must produce the same rows, and the refusal test reuses them on a database that is already
// filled.
datagen::Options smallOptions()
{
  datagen::Options o;
  o.clients = 200;
  o.sessions = 1000;
  o.years = 2;
  o.lastYear = 2023;
  o.seed = 7;
  return o;
}

// Sums over the generated rows that change with nearly any change of a value.
QList<QStringList> fingerprint(fb::Database& db)
{
  // Five rows, one per table in union all order, with five columns each. union all needs the same
  // column count in every branch, so tables with less to sum are padded with count(*) or 0. Only
  // head-count rows (Typ '2') of Klient are summed.
  return rows(
      db, "select count(*), sum(KlientId), sum(BetreuerId * ThemaId + BeratungsartId * Einheit), "
          "sum(Datum - date '2000-01-01'), sum(TerminArtId * char_length(Methoden)) from Einzelkontakt "
          "union all select count(*), sum(Id * (AnlageDatum - Geburtsdatum)), sum(char_length(Nachname || Vorname)), "
          "sum(coalesce(Studiumbeginn - date '2000-01-01', 0)), sum(coalesce(DefaultBetreuerId, 0)) from EinzelKlient "
          "union all select count(*), sum(KlientId * StudienrichtungId), count(*), 0, 0 from GewaehltesStudium "
          "union all select count(*), sum(KlientId * GruppeTerminId), 0, 0, 0 from GruppeKontakt "
          "union all select count(*), sum(Anzahl * Id), 0, sum(LetzterKontakt - date '2000-01-01'), 0 "
          "from Klient where Typ = '2'");
}

}  // namespace

class TestDataGenerator : public QObject {
  Q_OBJECT

private slots:
  void initTestCase()
  {
    // Both temporary databases are made up front. The first is filled once here and shared by
    // every slot. The second stays empty until isDeterministicForASeed fills it.
    m_first = std::make_unique<test::TempDatabase>();
    m_second = std::make_unique<test::TempDatabase>();
    m_db.attach(m_first->params());
    // The summary holds the generator's own counts, which the slots compare with what the tables
    // actually contain.
    m_summary = datagen::generate(m_db, smallOptions());
  }

  // Only the shared connection is closed here. The temporary databases go with the unique_ptrs
  // when the test object is destroyed.
  void cleanupTestCase() { m_db.detach(); }

  void givesTheRequestedCounts()
  {
    // Clients and sessions come out exactly as requested. The other counts are whatever the
    // generator reports.
    QCOMPARE(m_summary.clients, 200);
    QCOMPARE(m_summary.sessions, 1000);
    QCOMPARE(countRows(m_db, "EinzelKlient"), qint64(200));
    QCOMPARE(countRows(m_db, "Einzelkontakt"), qint64(1000));
    QCOMPARE(countRows(m_db, "GruppeKontakt"), qint64(m_summary.groupAttendances));
    QVERIFY(m_summary.groups >= 2 && m_summary.workshops >= 2 && m_summary.events >= 2);
    // The topic with Id 0 is not among the generated topics.
    QCOMPARE(countRows(m_db, "Thema where Id <> 0"), qint64(m_summary.topics));
    // A field of study missing a faculty link or a group link drops out of this join, and each
    // extra link adds a row. The joined count must equal the reported number of fields of study.
    QCOMPARE(countRows(m_db, "Studienrichtung S join ZStudienrichtungFakultaet F on F.StudienrichtungId = S.Id "
                             "join ZStudienrichtungStudiengruppe G on G.StudienrichtungId = S.Id"),
             qint64(m_summary.fieldsOfStudy));
    // Both an Art 1 adviser and at least one adviser of a higher Art must exist.
    QVERIFY(countRows(m_db, "Betreuer where BetreuerArtId = 1") > 0);
    QVERIFY(countRows(m_db, "Betreuer where BetreuerArtId > 1") > 0);
  }

  void writesThroughViewsAndGenerators()
  {
    // The view triggers made four head-count rows per entry.
    QCOMPARE(countRows(m_db, "Klient where Typ = '2'"),
             qint64(4 * (m_summary.workshopEntries + m_summary.eventEntries + m_summary.studyCheckerVisits)));
    // Every client of Typ '1' has a matching BekannterKlient row, so the two counts agree.
    QCOMPARE(countRows(m_db, "Klient where Typ = '1'"), countRows(m_db, "BekannterKlient"));
    const std::pair<const char*, const char*> keyed[] = {{"Klient", "GEN_KLIENTID"},
                                                         {"Einzelkontakt", "GEN_EINZELKONTAKTID"},
                                                         {"GewaehltesStudium", "GEN_GEWAEHLTESSTUDIUMID"},
                                                         {"GruppeKontakt", "GEN_GRUPPEKONTAKTID"},
                                                         {"WorkshopKontaktRaw", "GEN_WORKSHOPKONTAKTID"},
                                                         {"StudienCheckerRaw", "GEN_STUDIENCHECKERID"},
                                                         {"Betreuer", "GEN_BETREUERID"},
                                                         {"Thema", "GEN_THEMAID"}};
    for (const auto& [table, generator] : keyed) {
      // gen_id(g, 0) reads a generator's value without advancing it. Each table's largest Id must
      // not exceed it, so Ids the program draws later cannot collide with generated rows.
      const QString sql = QStringLiteral("select iif(max(Id) <= gen_id(%1, 0), 'ok', 'ahead') from %2")
                              .arg(QLatin1String(generator), QLatin1String(table));
      QCOMPARE(rows(m_db, sql), QList<QStringList>{QStringList{"ok"}});
    }
  }

  void keepsTheRulesOfTheEvaluations()
  {
    // Every client whose status is not W, F or U has a study start.
    QCOMPARE(countRows(m_db, "EinzelKlient where Status not in ('W', 'F', 'U') and Studiumbeginn is null"), qint64(0));
    // Every client with status S has a main-subject row among the chosen studies.
    QCOMPARE(countRows(m_db, "EinzelKlient E where Status = 'S' and not exists (select 1 from GewaehltesStudium G "
                             "where G.KlientId = E.Id and G.IstHauptfach = 'T')"),
             qint64(0));

    // spSetupSitzung fills Sitzung for the given period inside this transaction. The rollback
    // below removes those rows again, as the check after it confirms.
    fb::Transaction tr(m_db);
    tr.start();
    fb::Query setup(tr, "execute procedure spSetupSitzung(:Von, :Bis)");
    setup.setDate("Von", QDate(2023, 1, 1));
    setup.setDate("Bis", QDate(2023, 12, 31));
    setup.execute();
    fb::Query kinds(tr, "select Art, count(*) as N, "
                        "sum(iif(K.Status in ('W', 'S', 'F', 'U'), 1, 0)) as Valid, "
                        "sum(iif(K.Status = 'S' and B.Studiumbeginn is null, 1, 0)) as NoStart "
                        "from Sitzung S join Klient K on K.Id = S.KlientId "
                        "left join BekannterKlient B on B.KlientId = K.Id group by Art");
    kinds.open();
    QStringList seen;
    while (!kinds.eof()) {
      // The kind is trimmed before it is compared and collected.
      const QString art = kinds.field("Art").asText().trimmed();
      seen << art;
      QVERIFY2(kinds.field("N").asInt() > 0, qPrintable(art));
      // Every session counted here belongs to a client with one of the four valid statuses.
      QCOMPARE(kinds.field("Valid").asInt(), kinds.field("N").asInt());
      QCOMPARE(kinds.field("NoStart").asInt(), 0);
      kinds.next();
    }
    kinds.close();
    tr.rollback();
    // All five kinds of session occur in the year, in the order the query returned them.
    QCOMPARE(seen, (QStringList{"C", "E", "G", "V", "W"}));
    QCOMPARE(countRows(m_db, "Sitzung"), qint64(0));

    // QMap keeps its keys sorted. So this comparison passes only if the kinds seen above were also
    // in ascending order.
    const QMap<QString, qint64> byKind = datagen::sessionKindsOfYear(m_db, 2023);
    QCOMPARE(byKind.keys(), seen);
  }

  void isDeterministicForASeed()
  {
    // A separate connection to the second, empty database, filled with the same options.
    fb::Database second;
    second.attach(m_second->params());
    const datagen::Summary s = datagen::generate(second, smallOptions());
    QCOMPARE(s.groupAttendances, m_summary.groupAttendances);
    QCOMPARE(s.chosenStudies, m_summary.chosenStudies);
    // Equal sums over nearly every generated column show that the same seed gives the same rows.
    QCOMPARE(fingerprint(second), fingerprint(m_db));
    second.detach();
  }

  void refusesADatabaseWithClients()
  {
    const QList<QStringList> before = fingerprint(m_db);
    const qint64 topics = countRows(m_db, "Thema");
    // The shared database already has clients from initTestCase, so generate must refuse it. The
    // unchanged fingerprint and topic count show the refusal comes before anything is written,
    // topics included.
    QVERIFY_THROWS_EXCEPTION(datagen::NotEmptyError, datagen::generate(m_db, smallOptions()));
    QCOMPARE(fingerprint(m_db), before);
    QCOMPARE(countRows(m_db, "Thema"), topics);
  }

private:
  // The database filled in initTestCase and shared by all slots.
  std::unique_ptr<test::TempDatabase> m_first;
  // The database left empty for the repeat generation with the same seed.
  std::unique_ptr<test::TempDatabase> m_second;
  fb::Database m_db;
  datagen::Summary m_summary;
};

QTEST_GUILESS_MAIN(TestDataGenerator)
#include "tst_DataGenerator.moc"

// Both evaluation modules, created through the registry and run by the
// program's run class over small embedded databases with known data.
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Server/Auswertungen/Faecherbilanz/Liste.h"
#include "Server/Host/ComponentRegistry.h"
#include "Server/Host/EvaluationRun.h"
#include "Server/Interfaces/ZAL3ReportHeading_TLB.h"
#include "Server/Runtime/ZAL3Module.h"
#include "support/TestDatabase.h"

#include <QtTest>

namespace {

// Class ids of the two evaluation modules, parsed into guids by Harness::add.
const QString kBeratungsbilanz = QStringLiteral("{C439BD87-C31C-45E0-B3A1-72FD309EB097}");
const QString kFaecherbilanz = QStringLiteral("{C8BFDA99-F76F-4B42-A580-B601EDCA3298}");

// A report generator of the test: records every call, keeps tables and the case-work data.
class TRecordingReport : public zal3::TObject<IZAL3Report> {
public:
  // The interface id goes to TObject, which handles reference counting and the base interface.
  TRecordingReport() : TObject(IID_IZAL3Report) {}
  // One entry per report call, in call order; tests compare whole sequences of these.
  QStringList calls;
  // AddTable replaces this on each call, so only the last table is kept.
  QList<QVariantList> table;  // the last table, as rows
  QVariant fallarbeit;

  ZResult AddLine(const ZChar* text) override { return record("AddLine " + zal3::fromZStr(text)); }
  ZResult BeginSection(const ZChar* title) override { return record("BeginSection " + zal3::fromZStr(title)); }
  // The table arrives as a variant list of rows, each itself a list; format and note are recorded,
  // the cells are kept in table.
  ZResult AddTable(const ZVariant* t, int32_t format, const ZChar* note) override
  {
    table.clear();
    for (const QVariant& row : zal3::toQVariant(*t).toList())
      table << row.toList();
    return record(QStringLiteral("AddTable %1 %2").arg(format).arg(zal3::fromZStr(note)));
  }
  ZResult Open(const ZChar* fileName) override { return record("Open " + zal3::fromZStr(fileName)); }
  ZResult Close() override { return record("Close"); }
  // Description, GUID and extension queries are not recorded, so they never appear in calls.
  ZResult Get_Description(ZStr* d) override { return zal3::outText("Protokoll", d); }
  ZResult Get_GUID(ZGuid* g) override
  {
    *g = ZGuid{};
    return ZS_OK;
  }
  ZResult Reserved1() override { return ZE_NOTIMPL; }
  ZResult Get_FileExtension(ZStr* e) override { return zal3::outText("txt", e); }
  ZResult Reserved2() override { return ZE_NOTIMPL; }
  ZResult AddFallarbeit(const ZVariant* data) override
  {
    fallarbeit = zal3::toQVariant(*data);
    return record("AddFallarbeit");
  }

private:
  // Every recorded call succeeds, so the run never sees a failure from the report.
  ZResult record(const QString& call)
  {
    calls << call;
    return ZS_OK;
  }
};

// A recording report that also takes the names of the title block.
class TRecordingReportWithHeading : public TRecordingReport, public IZAL3ReportHeading {
public:
  // Answers the heading interface from this object and takes a reference for the caller; every
  // other id goes to the base.
  ZResult QueryInterface(const ZGuid& iid, void** object) override
  {
    if (ZGuidEqual(&iid, &IID_IZAL3ReportHeading)) {
      AddRef();
      *object = static_cast<IZAL3ReportHeading*>(this);
      return ZS_OK;
    }
    return TRecordingReport::QueryInterface(iid, object);
  }
  // Both interfaces forward to the one counter of TRecordingReport, so a reference taken through
  // either is dropped through either.
  uint32_t AddRef() override { return TRecordingReport::AddRef(); }
  uint32_t Release() override { return TRecordingReport::Release(); }
  // The three parts are joined with '|' into a single calls entry, so tests can check them in one
  // comparison.
  ZResult SetHeading(const ZChar* centre, const ZChar* university, const ZChar* program) override
  {
    calls << QStringList{"SetHeading", zal3::fromZStr(centre), zal3::fromZStr(university), zal3::fromZStr(program)}
                 .join('|');
    return ZS_OK;
  }
};

// Runs one or more evaluations over a database and keeps what the host saw.
struct Harness {
  // Holds the registry file of this harness only, so harnesses in one test do not share
  // registrations.
  QTemporaryDir settings;
  std::unique_ptr<TComponentRegistry> registry;
  QList<IZAL3Evaluator*> evaluators;
  // Starts with one reference, released by the destructor; a test that replaces the report must
  // release this one first.
  TRecordingReport* report = new TRecordingReport;
  // Each handler writes its line here in the order the run calls it.
  QStringList progress;  // steps, messages and failures as the run page would show them

  Harness()
  {
    registry = std::make_unique<TComponentRegistry>(ZAL3_MODULE_DIR, settings.filePath("komponenten.reg"));
    registry->registerModules();
  }
  // Evaluators and report are released only here, after the run has finished with them.
  ~Harness()
  {
    for (IZAL3Evaluator* e : evaluators)
      e->Release();
    report->Release();
  }
  // Evaluators run in the order they were added.
  void add(const QString& clsid)
  {
    ZGuid guid;
    zal3::guidFromText(clsid, &guid);
    evaluators << registry->create<IZAL3Evaluator>(guid, IID_IZAL3Evaluator).release();
  }
  // Step and failure handlers are always set; text, count and total messages only with
  // withCallback, so a test can compare a run with and without them.
  void run(const test::TempDatabase& db, const TEvaluationJob& job, bool withCallback = true)
  {
    TEvaluationHandlers h;
    h.Step = [this](const QString& s) { progress << "Schritt " + s; };
    // A failure reads "FEHLER", then the evaluator's description, then its error text.
    h.EvaluatorFailed = [this](const QString& d, const QString& e) { progress << "FEHLER " + d + " " + e; };
    if (withCallback) {
      h.TextMessage = [this](const QString& m) { progress << m; };
      h.CountMessage = [this](const QString& m, int n) { progress << QStringLiteral("%1 %2").arg(m).arg(n); };
      h.TotalMessage = [this](const QString& m, int n) {
        progress << QStringLiteral("%1 %2 bearbeitet").arg(m).arg(n);
      };
    }
    TEvaluationRun run(h);
    // The connection data is the temporary database's; the evaluators and the one report are
    // shared by the whole run.
    run.Run(*registry, {db.params().server, db.path(), db.params().user, db.params().password}, evaluators, report,
            job);
  }
};

// The whole of 2024, the period every evaluation test uses.
TEvaluationJob year2024()
{
  TEvaluationJob job;
  job.Von = QDate(2024, 1, 1);
  job.Bis = QDate(2024, 12, 31);
  job.ReportFile = "/tmp/bericht";
  return job;
}

// Writes the statements in one transaction and commits, so the evaluation modules see them on
// their own connection.
void execute(const test::TempDatabase& db, const QStringList& statements)
{
  fb::Database d;
  d.attach(db.params());
  fb::Transaction t(d);
  t.start();
  for (const QString& sql : statements) {
    fb::Query q(t, sql);
    q.execute();
  }
  t.commit();
}

// Catalogues: counsellor 10 of kind 1, counsellor 11 of kind 3; a counselling
// kind reported in category 1 (events: category 3); two topics; one university.
const QStringList kKataloge = {
    "insert into BetreuerArt (Id, Name, PosInList) values (3, 'Extern', 3)",
    "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (10, 'Frau A', 1, 1, 'T')",
    "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (11, 'Herr B', 2, 3, 'T')",
    "insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
    "values (30, 'Einzelberatung', 1, 1, 3)",
    "insert into Thema (Id, Name, PosInList) values (20, 'Prüfungsangst', 1)",
    "insert into Thema (Id, Name, PosInList) values (21, 'Motivation', 2)",
    "insert into Universitaet (Id, Name, PosInList, IstZusammengefasst) values (60, 'Universität Nord', 1, 'F')",
    "insert into Fakultaet (Id, Name, PosInList, UniversitaetId) values (61, 'Naturwissenschaften', 1, 60)",
    "insert into Studienrichtungsgruppe (Id, Name, PosInList) values (1, 'Naturwissenschaften', 1)",
    "insert into Studienrichtungsgruppe (Id, Name, PosInList) values (2, 'Sprachen', 2)",
    "insert into Studienrichtungsgruppe (Id, Name, PosInList) values (3, 'Technik', 3)",
    "insert into Studienrichtung (Id, Name, PosInList) values (62, 'Physik', 1)",
    "insert into Studienrichtung (Id, Name, PosInList) values (63, 'Maschinenbau', 2)",
    "insert into ZStudienrichtungFakultaet (StudienrichtungId, FakultaetId) values (62, 61)",
    "insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (62, 1)",
    "insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (63, 3)",
};

// The single arg(id) fills both %1 places, giving surname "K100" for id 100. The four-argument arg
// then fills %2 to %5 in order; an empty beginn becomes SQL null instead of a quoted empty date.
QString klient(int id, const QString& sex, const QString& geburt, const QString& status, const QString& beginn)
{
  return QStringLiteral("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, "
                        "Studiumbeginn, Nachname) values (%1, '%2', '%3', '2024-01-01', '%4', 'T', %5, 'K%1')")
      .arg(id)
      .arg(sex, geburt, status, beginn.isEmpty() ? QStringLiteral("null") : "'" + beginn + "'");
}

// The field of study is main or minor by hauptfach; it is never a compulsory combination.
QString studium(int id, int klientId, int richtung, bool hauptfach)
{
  return QStringLiteral("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, "
                        "IstPflichtkombination) values (%1, %2, %3, '%4', 'F')")
      .arg(id)
      .arg(klientId)
      .arg(richtung)
      .arg(hauptfach ? "T" : "F");
}

// All sessions use counselling kind 30.
QString sitzung(int id, int klientId, int betreuer, int thema, int einheit, const QString& datum)
{
  return QStringLiteral("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, "
                        "Datum) values (%1, %2, %3, %4, 30, %5, '%6')")
      .arg(id)
      .arg(klientId)
      .arg(betreuer)
      .arg(thema)
      .arg(einheit)
      .arg(datum);
}

// Builds an int list as variants, the form the report data comes in.
QVariantList ints(std::initializer_list<int> v)
{
  QVariantList l;
  for (int i : v)
    l << i;
  return l;
}

// The first half of a case-work row: name, persons, four category triples, their sums.
QVariantList teil0(const QString& name, int personen, QList<QVariantList> triples = {})
{
  // Categories not given are filled with zeros. For example {ints({4, 30, 34})} gives [4,30,34],
  // three [0,0,0] and the sum [4,30,34].
  QVariantList p{name, personen};
  int s[3] = {0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    const QVariantList t = c < triples.size() ? triples[c] : ints({0, 0, 0});
    p << QVariant(t);
    for (int k = 0; k < 3; ++k)
      s[k] += t[k].toInt();
  }
  p << QVariant(ints({s[0], s[1], s[2]}));
  return p;
}

// The second half: name, head counts, event units of categories 0 to 5, their sum.
QVariantList teil1(const QString& name, int personen, QList<int> einheiten = {})
{
  // value(c) returns 0 past the end of the list, so {0, 0, 24} gives units 0,0,24,0,0,0 and the
  // sum 24.
  QVariantList p{name, personen};
  int s = 0;
  for (int c = 0; c < 6; ++c) {
    const int e = einheiten.value(c);
    p << e;
    s += e;
  }
  p << s;
  return p;
}

// value() gives an empty list for a missing block or row, so a missing entry makes the comparison
// fail rather than crash.
QVariantList zeile(const QVariant& fallarbeit, int block, int row)
{
  return fallarbeit.toList().value(block).toList().value(row).toList();
}

}  // namespace

class TestEvaluations : public QObject {
  Q_OBJECT
private slots:
  // German locale for decimal commas such as "7,7" and dates such as "01.01.2024" in the report.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
  void shareDistribution_data();
  void shareDistribution();
  void caseWorkBlocks();
  void caseWorkWithoutTopicsOrUniversities();
  void fieldOfStudyTable();
  void failingEvaluatorIsReportedAndTheNextStillRuns();
  void runWithoutCallbackWritesTheSameReport();
  void headingReachesGeneratorsThatTakeIt();
};

// Shares are in tenths of a percent and must add up to 1000 when anything is counted.
void TestEvaluations::shareDistribution_data()
{
  QTest::addColumn<QList<int>>("counts");
  QTest::addColumn<QList<int>>("shares");
  // Totals of 6 give 166.67, 333.33 and 500, rounded to 167, 333 and 500.
  QTest::newRow("1 2 3") << QList<int>{1, 2, 3} << QList<int>{167, 333, 500};
  // 1 of 2000 is exactly 0.5 per mille; it rounds to 0, and 1999 takes all 1000.
  QTest::newRow("halves to even") << QList<int>{1, 1999} << QList<int>{0, 1000};
  // Three times 333.33 rounds to 999, so one cell, here the middle one, gets the missing tenth.
  QTest::newRow("equal thirds") << QList<int>{1, 1, 1} << QList<int>{333, 334, 333};
  QTest::newRow("eighths") << QList<int>{1, 7} << QList<int>{125, 875};
  QTest::newRow("unsorted input") << QList<int>{7, 0, 1} << QList<int>{875, 0, 125};
  // A total of zero leaves every share at zero.
  QTest::newRow("nothing") << QList<int>{0, 0} << QList<int>{0, 0};
}

// The pointers are taken only after cells has its final size, so they stay valid while Calculate
// writes Percentagex10 through them.
void TestEvaluations::shareDistribution()
{
  QFETCH(QList<int>, counts);
  QFETCH(QList<int>, shares);
  QVector<TCellEntry> cells(counts.size());
  QVector<TCellEntry*> pointers;
  for (int i = 0; i < counts.size(); ++i) {
    cells[i].Value = counts[i];
    pointers << &cells[i];
  }
  TPercentages::Calculate(pointers);
  QList<int> got;
  for (const TCellEntry& c : cells)
    got << c.Percentagex10;
  QCOMPARE(got, shares);
}

// One student, one event and one workshop, checked row by row in the seven case-work blocks and in
// the progress and report calls.
void TestEvaluations::caseWorkBlocks()
{
  test::TempDatabase db;
  QStringList data = kKataloge;
  // A student whose studies began two years and a day before the period's end,
  // two single sessions of 2 units; a session of an external counsellor does not count.
  data << klient(100, "w", "2000-05-05", "S", "2022-12-30") << studium(1, 100, 62, true)
       << sitzung(1, 100, 10, 20, 2, "2024-02-01") << sitzung(2, 100, 10, 20, 2, "2024-03-01")
       << sitzung(3, 100, 11, 21, 5, "2024-04-01") << sitzung(4, 100, 10, 20, 7, "2023-12-31");
  // An event: 12 men, 2 units, reported under its event category 3.
  data << "insert into VeranstaltungTermin (Id, Name, Datum, Einheit, BetreuerId, IstAktiv) "
          "values (70, 'Messe', '2024-03-01', 2, 10, 'T')"
       << "insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId, ThemaId) values (71, 70, 22, 12, 0, 0, 0, 'W', 30, "
          "21)";
  // A workshop: 4 men and 6 women without study details, 3 units each.
  data << "insert into WorkshopTermin (Id, Name, Datum, IstAktiv, BetreuerId, ThemaId) "
          "values (80, 'Lernen', '2024-04-01', 'T', 10, 20)"
       << "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId) values (81, 80, 3, 35, 4, 6, 0, 0, 'U', 30)";
  // The student has 2 + 2 = 4 units. Session 3 is by counsellor 11 of kind 3 and session 4 lies in
  // 2023. The workshop gives 10 heads × 3 units = 30 group units, the event 12 × 2 = 24.
  execute(db, data);

  Harness h;
  h.add(kBeratungsbilanz);
  h.run(db, year2024());
  QVERIFY2(!h.progress.join('\n').contains("FEHLER"), qPrintable(h.progress.join('\n')));
  const QVariant f = h.report->fallarbeit;
  // Seven blocks: total, sex, age, point in studies, university, frequency, topics.
  QCOMPARE(f.toList().size(), 7);

  // In total: the student (4 units single work), the workshop as group work; head counts 12 + 10, event units 24.
  QCOMPARE(zeile(f, 0, 0), (QVariantList{teil0("", 1, {ints({4, 30, 34})}), teil1("", 22, {0, 0, 24})}));
  // Sex: the women's bucket has the student and 6 workshop women; the men 12 + 4.
  QCOMPARE(zeile(f, 1, 0), (QVariantList{teil0("", 1, {ints({4, 18, 22})}), teil1("", 6)}));
  // Men: 4 workshop men × 3 = 12 group units; heads 12 at the event plus 4 at the workshop = 16.
  QCOMPARE(zeile(f, 1, 1), (QVariantList{teil0("", 0, {ints({0, 12, 12})}), teil1("", 16, {0, 0, 24})}));
  // Age: the student is 24, the event visitors 22 (estimated), the workshop 35.
  QCOMPARE(zeile(f, 2, 1), (QVariantList{teil0("", 1, {ints({4, 0, 4})}), teil1("", 12, {0, 0, 24})}));
  // Age class 3 holds the workshop of age 35 with 30 group units and 10 heads.
  QCOMPARE(zeile(f, 2, 3), (QVariantList{teil0("", 0, {ints({0, 30, 30})}), teil1("", 10)}));
  // Point in studies: prospective (event) 0, without details (workshop) 1, the student in class 3.
  QCOMPARE(zeile(f, 3, 0), (QVariantList{teil0("", 0), teil1("", 12, {0, 0, 24})}));
  QCOMPARE(zeile(f, 3, 1), (QVariantList{teil0("", 0, {ints({0, 30, 30})}), teil1("", 10)}));
  // Studies that began 2022-12-30 put the student in point-in-studies class 3 at the end of 2024.
  QCOMPARE(zeile(f, 3, 3), (QVariantList{teil0("", 1, {ints({4, 0, 4})}), teil1("", 0)}));
  // University: the student's field of study belongs to it.
  QCOMPARE(zeile(f, 4, 0),
           (QVariantList{teil0("Universität Nord", 1, {ints({4, 0, 4})}), teil1("Universität Nord", 0)}));
  // Only one university has anyone in it, so the block has one row.
  QCOMPARE(f.toList()[4].toList().size(), 1);
  // Frequency: every client up to 5 units.
  QCOMPARE(zeile(f, 5, 0), zeile(f, 0, 0));
  // Topics: the student and the workshop on the first (its head counts with the
  // group work here), the event on the second.
  QCOMPARE(zeile(f, 6, 0), (QVariantList{teil0("Prüfungsangst", 11, {ints({4, 30, 34})}), teil1("Prüfungsangst", 0)}));
  QCOMPARE(zeile(f, 6, 1), (QVariantList{teil0("Motivation", 0), teil1("Motivation", 12, {0, 0, 24})}));

  // Progress as the run page shows it, in the order of the run.
  const QStringList expected = {"Schritt Rohdaten zusammenstellen",
                                "Schritt Datensätze filtern",
                                "Schritt Report öffnen",
                                "Schritt Psychologische Fallarbeit",
                                "Führe Abfrage aus",
                                "Abfrage Anzahl Bildungsinstitutionen",
                                "Bearbeite Datensatz 1"};
  // The start of the progress log must match these lines exactly, in this order.
  QCOMPARE(h.progress.mid(0, expected.size()), expected);
  QVERIFY(h.progress.contains("Daten Frequenz  übertragen"));
  const int finished =
      h.progress.indexOf(QRegularExpression("^Auswertung Psychologische Fallarbeit abgeschlossen \\d+ bearbeitet$"));
  // The completion line comes after the start of the log, not first.
  QVERIFY(finished > 0);
  QCOMPARE(h.progress.mid(h.progress.size() - 3),
           (QStringList{"Ergebnis in Bericht übertragen.", "Schritt Report abschließen", "Schritt Fertig"}));
  // With only the case-work evaluator there is no table, just the filter section, the case-work
  // data and Close.
  QCOMPARE(h.report->calls,
           (QStringList{"Open /tmp/bericht", "BeginSection Filtereinstellungen",
                        "AddLine Auswertungszeitraum 01.01.2024 bis 31.12.2024", "AddFallarbeit", "Close"}));
}

// Without topics or universities in the data, those blocks must be empty lists, not missing.
void TestEvaluations::caseWorkWithoutTopicsOrUniversities()
{
  test::TempDatabase db;
  execute(db, {"insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (10, 'Frau A', 1, 1, 'T')",
               "insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
               "values (30, 'Einzelberatung', 1, 1, 3)",
               klient(100, "m", "1980-01-01", "F", ""), sitzung(1, 100, 10, 0, 1, "2024-06-01"),
               // Studies that begin after the period still count as the first year.
               klient(101, "w", "2005-01-01", "S", "2026-10-01"), sitzung(2, 101, 10, 0, 1, "2024-06-01")});
  Harness h;
  h.add(kBeratungsbilanz);
  h.run(db, year2024());
  const QVariantList blocks = h.report->fallarbeit.toList();
  QCOMPARE(blocks.size(), 7);
  // Block 4 (university) and block 6 (topics) have no rows.
  QCOMPARE(blocks[4].toList().size(), 0);
  QCOMPARE(blocks[6].toList().size(), 0);
  // A finished student over 30 in the last point-in-studies class and the last age class.
  QCOMPARE(zeile(h.report->fallarbeit, 3, 7), (QVariantList{teil0("", 1, {ints({1, 0, 1})}), teil1("", 0)}));
  QCOMPARE(zeile(h.report->fallarbeit, 2, 3), zeile(h.report->fallarbeit, 3, 7));
  // Client 101's studies begin in 2026 and still land in class 1, with the same one person and one
  // unit.
  QCOMPARE(zeile(h.report->fallarbeit, 3, 1), zeile(h.report->fallarbeit, 3, 7));
  // Nobody falls in class 0.
  QCOMPARE(zeile(h.report->fallarbeit, 3, 0), (QVariantList{teil0("", 0), teil1("", 0)}));
}

// The field-of-study evaluator's single table: counts per group of fields of study, plus a row for
// students without details.
void TestEvaluations::fieldOfStudyTable()
{
  test::TempDatabase db;
  QStringList data = kKataloge;
  // Group 1: one student; group 2: nobody; group 3: a finished student whose
  // second main field is not counted twice there, and a student with a minor field only.
  data << klient(100, "w", "2000-01-01", "S", "2020-10-01") << studium(1, 100, 62, true)
       << klient(101, "m", "1990-01-01", "F", "2010-10-01") << studium(2, 101, 63, true)
       << klient(102, "m", "2001-01-01", "S", "2021-10-01") << studium(3, 102, 63, true) << studium(4, 102, 62, false)
       << klient(103, "m", "2001-01-01", "W", "") << klient(104, "d", "2002-01-01", "U", "")
       << sitzung(1, 100, 10, 20, 1, "2024-01-10") << sitzung(2, 101, 11, 20, 1, "2024-01-10")
       << sitzung(3, 102, 10, 20, 1, "2024-01-10") << sitzung(4, 103, 10, 20, 1, "2024-01-10")
       << sitzung(5, 104, 10, 20, 1, "2024-01-10")
       // Outside the period: not counted.
       << klient(105, "m", "2001-01-01", "S", "2021-10-01") << studium(5, 105, 62, true)
       << sitzung(6, 105, 10, 20, 1, "2025-01-10");
  // Workshop head counts without study details count with their head count.
  data << "insert into WorkshopTermin (Id, Name, Datum, IstAktiv, BetreuerId, ThemaId) "
          "values (80, 'Lernen', '2024-04-01', 'T', 10, 20)"
       << "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
          "AnzahlDivers, AnzahlKeineAngabe, Status, BeratungsartId) values (81, 80, 3, 35, 4, 5, 0, 0, 'U', 30)";
  execute(db, data);

  Harness h;
  h.add(kFaecherbilanz);
  h.run(db, year2024());
  // Entries 3 and 4 follow Open, the filter heading and the period line; 35 is the table format
  // the module passes.
  QCOMPARE(h.report->calls.mid(3, 2),
           (QStringList{"BeginSection Gruppen von Studienrichtungen",
                        "AddTable 35 Es werden nur Hauptstudienrichtungen berücksichtigt."}));
  // Values 1, 0, 2, 10 of 13: shares 77, 0, 154, 769.
  const QList<QVariantList> expected = {
      {"", "Anzahl", "%", ""},
      {"Naturwissenschaften", "1", "7,7", ""},
      {"Sprachen", "-", "-   ", ""},
      {"Technik", "2", "15,4", ""},
      {"Studierende ohne Angabe", "10", "76,9", ""},
      {"Summe", "13", "", "13"},
      {"", "", "", ""},
  };
  QCOMPARE(h.report->table, expected);
}

// Checks that one evaluator's failure is reported without stopping the others, and that no
// evaluation data is committed.
void TestEvaluations::failingEvaluatorIsReportedAndTheNextStillRuns()
{
  test::TempDatabase db;
  QStringList data = kKataloge;
  // A field of study counted in a group that is not in the list (the placeholder).
  data << "insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (63, 0)"
       << klient(100, "w", "2000-01-01", "S", "2020-10-01") << studium(1, 100, 63, true)
       << sitzung(1, 100, 10, 20, 1, "2024-01-10");
  execute(db, data);
  {
    Harness h;
    h.add(kFaecherbilanz);
    h.add(kBeratungsbilanz);
    h.run(db, year2024());
    // Group id 0 is not in the list, so the field-of-study evaluation fails with "Fehlerhafte
    // Listenposition". The case-work evaluation added after it still completes and the report is
    // closed.
    QVERIFY2(h.progress.contains("FEHLER Gruppen von Studienrichtungen Fehlerhafte Listenposition"),
             qPrintable(h.progress.join('\n')));
    QVERIFY(!h.progress.join('\n').contains("Auswertung Gruppen von Studienrichtungen abgeschlossen"));
    QVERIFY(h.progress.join('\n').contains("Auswertung Psychologische Fallarbeit abgeschlossen"));
    QCOMPARE(h.report->calls.mid(h.report->calls.size() - 2), (QStringList{"AddFallarbeit", "Close"}));
  }

  // A null start of studies must fail with a message naming the client.
  execute(db, {"update BekannterKlient set Studiumbeginn = null where KlientId = 100"});
  Harness h;
  h.add(kBeratungsbilanz);
  h.run(db, year2024());
  QVERIFY2(h.progress.contains("FEHLER Psychologische Fallarbeit Der Studienbeginn von Klient 100 fehlt: ein leerer "
                               "Wert kann nicht in ein Datum umgewandelt werden."),
           qPrintable(h.progress.join('\n')));
  QCOMPARE(h.report->calls.last(), QString("Close"));

  // A failing query: the database's error text, and no completion message.
  execute(db, {"alter table Studienrichtungsgruppe drop PosInList"});
  Harness broken;
  broken.add(kFaecherbilanz);
  broken.run(db, year2024());
  const QStringList failures = broken.progress.filter("FEHLER Gruppen von Studienrichtungen");
  QCOMPARE(failures.size(), 1);
  QVERIFY2(failures[0].contains("POSINLIST", Qt::CaseInsensitive), qPrintable(failures[0]));
  QVERIFY(broken.progress.filter("abgeschlossen").isEmpty());

  // Nothing of the run stays in the database.
  fb::Database d;
  d.attach(db.params());
  // Nothing any of these runs put into Sitzung was committed.
  QCOMPARE(test::countRows(d, "Sitzung"), 0);
}

// Without the text, count and total handlers the report must come out the same; only the progress
// log differs.
void TestEvaluations::runWithoutCallbackWritesTheSameReport()
{
  test::TempDatabase db;
  QStringList data = kKataloge;
  data << klient(100, "w", "2000-01-01", "S", "2020-10-01") << studium(1, 100, 62, true)
       << sitzung(1, 100, 10, 20, 1, "2024-01-10") << sitzung(2, 100, 10, 21, 2, "2024-02-10");
  execute(db, data);
  TEvaluationJob job = year2024();
  // Each criterion line becomes an AddLine right after the period line.
  job.UsedCriteria = QStringList{"Ausgewertete Sitzungsarten", "  Einzelkontakt", ""};
  // Excluding topic 21 leaves only session 1 with 1 unit.
  job.Filters.Themen = QVariantList{21};

  Harness with, without;
  for (Harness* h : {&with, &without}) {
    h->add(kFaecherbilanz);
    h->add(kBeratungsbilanz);
  }
  with.run(db, job);
  without.run(db, job, false);
  QCOMPARE(without.report->calls, with.report->calls);
  QCOMPARE(without.report->table, with.report->table);
  QCOMPARE(without.report->fallarbeit, with.report->fallarbeit);
  QCOMPARE(with.report->calls.mid(0, 5),
           (QStringList{"Open /tmp/bericht", "BeginSection Filtereinstellungen",
                        "AddLine Auswertungszeitraum 01.01.2024 bis 31.12.2024", "AddLine Ausgewertete Sitzungsarten",
                        "AddLine   Einzelkontakt"}));
  // The topic filter left only the first session: 1 unit.
  QCOMPARE(zeile(with.report->fallarbeit, 0, 0)[0].toList()[2], QVariant(ints({1, 0, 1})));
  // "Führe Abfrage aus" is a text message, so it appears only when that handler is set.
  QVERIFY(!without.progress.join('\n').contains("Führe Abfrage aus"));
}

// A generator that answers the heading interface gets SetHeading right after Open; any other gets
// the same calls without it.
void TestEvaluations::headingReachesGeneratorsThatTakeIt()
{
  test::TempDatabase db;
  execute(db, kKataloge);
  TEvaluationJob job = year2024();
  job.Heading = {"Beratungsstelle Nord", "Universität Nord", "Velmora 6.6.0.0"};
  const QStringList after{"BeginSection Filtereinstellungen", "AddLine Auswertungszeitraum 01.01.2024 bis 31.12.2024",
                          "Close"};
  {
    Harness h;
    // The harness's own report is released first, so the destructor's Release hits the
    // replacement.
    h.report->Release();
    h.report = new TRecordingReportWithHeading;
    h.run(db, job);
    QCOMPARE(
        h.report->calls,
        (QStringList{"Open /tmp/bericht", "SetHeading|Beratungsstelle Nord|Universität Nord|Velmora 6.6.0.0"} + after));
  }
  // A generator without a title block is written to as before.
  Harness h;
  h.run(db, job);
  QCOMPARE(h.report->calls, (QStringList{"Open /tmp/bericht"} + after));
}

QTEST_GUILESS_MAIN(TestEvaluations)
#include "tst_Evaluations.moc"

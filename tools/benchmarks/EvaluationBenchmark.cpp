// Cost of an evaluation run: both evaluations through the connection server
// and the registry over a generated database (default 20,000 clients, 200,000
// single sessions over five years), once into each report generator, against a
// baseline of plain SQL aggregate queries that compute the same figures on the
// same database. Prints the times, the peak memory, the ratio, and whether the
// figures of the reports match the baseline; keeps the two report files.
//
//   evaluation_benchmark [--clients N] [--sessions N] [--database F] [--reports DIR] [--verlauf]
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "Server/Host/ComponentRegistry.h"
#include "Server/Host/EvaluationRun.h"
#include "Server/Interfaces/ZAL3ReportHeading_TLB.h"
#include "Server/Runtime/ZAL3Module.h"
#include "tools/DataGenerator/DataGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// ru_maxrss is the process's high-water mark, so later prints never show less than earlier ones.
// Dividing by 1024 gives MB where the value is in kilobytes, as on Linux.
long peakMemoryMb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

void print(const QString& line)
{
  // Flushing after each line makes progress visible while long runs are still going.
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// Forwards every call to a real generator and keeps the figures for the comparison.
class TTeeReport : public zal3::TObject<IZAL3Report> {
public:
  // Takes over the reference to the real generator. The tee answers only for IID_IZAL3Report
  // itself.
  explicit TTeeReport(zal3::Ref<IZAL3Report> inner) : TObject(IID_IZAL3Report), m_inner(std::move(inner)) {}
  // Overwritten by each AddFallarbeit call, so it holds the last case-work figures the run handed
  // over.
  QVariant fallarbeit;
  // Overwritten by each AddTable call, so it holds the last table of the run; tableCounts reads it
  // as the field-of-study table.
  QVariantList table;

  ZResult AddLine(const ZChar* t) override { return m_inner->AddLine(t); }
  ZResult BeginSection(const ZChar* t) override { return m_inner->BeginSection(t); }
  ZResult AddTable(const ZVariant* t, int32_t f, const ZChar* n) override
  {
    table = zal3::toQVariant(*t).toList();
    return m_inner->AddTable(t, f, n);
  }
  // The generator's title block is reached through the tee as well.
  ZResult QueryInterface(const ZGuid& iid, void** object) override
  {
    // For the heading interface the caller receives the inner generator's own object and talks to
    // it directly. Every other interface is answered by the tee.
    if (ZGuidEqual(&iid, &IID_IZAL3ReportHeading))
      return m_inner->QueryInterface(iid, object);
    return TObject::QueryInterface(iid, object);
  }
  ZResult Open(const ZChar* f) override { return m_inner->Open(f); }
  ZResult Close() override { return m_inner->Close(); }
  ZResult Get_Description(ZStr* d) override { return m_inner->Get_Description(d); }
  ZResult Get_GUID(ZGuid* g) override { return m_inner->Get_GUID(g); }
  // The reserved slots answer ZE_NOTIMPL themselves and are not forwarded.
  ZResult Reserved1() override { return ZE_NOTIMPL; }
  ZResult Get_FileExtension(ZStr* e) override { return m_inner->Get_FileExtension(e); }
  ZResult Reserved2() override { return ZE_NOTIMPL; }
  ZResult AddFallarbeit(const ZVariant* d) override
  {
    fallarbeit = zal3::toQVariant(*d);
    return m_inner->AddFallarbeit(d);
  }

private:
  zal3::Ref<IZAL3Report> m_inner;
};

// --- the baseline: the same figures by plain SQL ------------------------------------

struct Stat {
  int personen = 0;    // single and group work
  int kopfzahlen = 0;  // head counts
  // Units indexed [category][kind index]: the category 0–6 comes from kKategorie and the kind
  // index 0–2 from kIndex. Only k[0..3][0..1] and k[0..5][2] reach zeile's output.
  int k[7][3] = {};
};

// Maps E to 0, G and W to 1, and every other kind to 2.
const char* const kIndex = "(case when S.Art = 'E' then 0 when S.Art in ('G', 'W') then 1 else 2 end)";
// E, G and W take BeratungsartBerichtId; the other kinds take VBeratungsartBerichtId. Ids 1–6
// become 0–5 and anything else, null included, becomes 6. For example, id 3 gives 2 and id 0 gives
// 6.
const char* const kKategorie =
    "(case when (case when S.Art in ('E', 'G', 'W') then BR.BeratungsartBerichtId else BR.VBeratungsartBerichtId end) "
    "between 1 and 6 then (case when S.Art in ('E', 'G', 'W') then BR.BeratungsartBerichtId "
    "else BR.VBeratungsartBerichtId end) - 1 else 6 end)";

// prepare must run first in the same transaction, because every later query reads the Sitzung rows
// it sets up and the birth dates it writes. The transaction is rolled back afterwards.
class Baseline {
public:
  Baseline(fb::Transaction& t, const QDate& von, const QDate& bis) : m_t(t), m_von(von), m_bis(bis) {}

  void prepare()
  {
    fb::Query setup(m_t, "execute procedure spSetupSitzung(:von, :bis)");
    setup.setDate("von", m_von);
    setup.setDate("bis", m_bis);
    setup.execute();
    // The birth dates the connection server estimates from the stated ages.
    QStringList sources;
    // One source per sex column of each of the three raw tables, twelve selects in all, joined by
    // union all.
    for (const char* sex : {"Maennlich", "Weiblich", "Divers", "NotNamed"}) {
      sources << QStringLiteral("select R.Klient%1Id Id, R.KlientAlter A, T.Datum D from WorkshopkontaktRaw R "
                                "join WorkshopTermin T on T.Id = R.WorkshopTerminId")
                     .arg(sex)
              << QStringLiteral("select R.Klient%1Id Id, R.KlientAlter A, T.Datum D from VeranstaltungkontaktRaw R "
                                "join VeranstaltungTermin T on T.Id = R.VeranstaltungTerminId")
                     .arg(sex)
              << QStringLiteral("select R.Klient%1Id Id, R.KlientAlter A, R.Datum D from StudiencheckerRaw R").arg(sex);
    }
    // Sets the birth date to 1 January of the contact year minus the stated age. For example, a
    // contact on 2023-05-10 with age 22 gives 2001-01-01.
    fb::Query estimate(m_t, "merge into Klient K using (" + sources.join(" union all ") +
                                ") X on K.Id = X.Id when matched then update set K.Geburtsdatum = "
                                "cast((extract(year from X.D) - X.A) || '-01-01' as date)");
    estimate.execute();
  }

  // The seven case-work blocks in the form the evaluation hands the report.
  QVariant fallarbeit()
  {
    // Ages are measured against the year of the end date only.
    const QString jahr = QString::number(m_bis.year());
    const QString bis = m_bis.toString(Qt::ISODate);
    // Age rows 3–6 are under 20, 20–25, 26–30 and over 30. Born 2001 in 2024 is 23, which gives
    // row 4. A null birth date falls through to row 6.
    const QString alter = "3 + (case when " + jahr + " - extract(year from K.Geburtsdatum) < 20 then 0 when " + jahr +
                          " - extract(year from K.Geburtsdatum) <= 25 then 1 when " + jahr +
                          " - extract(year from K.Geburtsdatum) <= 30 then 2 else 3 end)";
    // Rows 7–14: W gives 7, U gives 8, F gives 14. Any other status gives 7 plus full years of
    // study up to bis, clamped to 1–6. For example, a study start of 2021-10-01 to 2024-12-31 is
    // 1187 days, 1187 / 365.25 = 3.25, so 1 + 3 = 4 and row 11.
    const QString zeitpunkt = "7 + (case K.Status when 'W' then 0 when 'F' then 7 when 'U' then 1 else maxvalue(1, "
                              "minvalue(6, 1 + trunc(datediff(day from BK.Studiumbeginn to date '" +
                              bis + "') / 365.25))) end)";
    // Frequency rows 15–18 are up to 5, up to 10, up to 20 and more units. Clients without units
    // count as 0, which gives row 15.
    const QString frequenz = "15 + (case when coalesce(FQ.U, 0) <= 5 then 0 when FQ.U <= 10 then 1 "
                             "when FQ.U <= 20 then 2 else 3 end)";
    // Keyed by row number; all four fixed blocks and the frequency block share this one map.
    QMap<int, Stat> zeilen;
    // The four keys give the total (row 0), sex (m gives 2, others 1), age and point in study.
    // Only the last counts sessions without units as one unit.
    for (const auto& [key, einheit] : {std::pair<QString, QString>{"0", "S.Einheit"},
                                       {"(case when K.Sex = 'm' then 2 else 1 end)", "S.Einheit"},
                                       {alter, "S.Einheit"},
                                       {zeitpunkt, "coalesce(S.Einheit, 1)"}}) {
      // Counts each client with a session of a counsellor of kind 1 once. Type '2' clients add
      // their Anzahl to the head counts; all others add 1 person.
      personen(zeilen, "select " + key +
                           " RK, sum(case when K.Typ = '2' then 0 else 1 end) P1, "
                           "sum(case when K.Typ = '2' then K.Anzahl else 0 end) P2 from (select distinct S.KlientId "
                           "from Sitzung S join Betreuer B on B.Id = S.BetreuerId where B.BetreuerArtId = 1) D "
                           "join Klient K on K.Id = D.KlientId left join BekannterKlient BK on BK.KlientId = K.Id "
                           "group by 1");
      // Sums units weighted by the client's Anzahl per row, kind index and category.
      einheiten(zeilen, "select " + key + " RK, " + kIndex + " IX, " + kKategorie + " CT, sum(" + einheit +
                            " * K.Anzahl) N from Sitzung S join Klient K on K.Id = S.KlientId "
                            "join Betreuer B on B.Id = S.BetreuerId join Beratungsart BR on BR.Id = S.BeratungsartId "
                            "left join BekannterKlient BK on BK.KlientId = K.Id "
                            "where B.BetreuerArtId = 1 group by 1, 2, 3");
    }
    // Frequency: the class of each client's units of the year, taken along by a window.
    personen(zeilen, "select " + frequenz +
                         " RK, sum(case when K.Typ = '2' then 0 else 1 end) P1, "
                         "sum(case when K.Typ = '2' then K.Anzahl else 0 end) P2 from (select S.KlientId, "
                         "sum(S.Einheit) U from Sitzung S join Betreuer B on B.Id = S.BetreuerId where "
                         "B.BetreuerArtId = 1 group by S.KlientId) FQ join Klient K on K.Id = FQ.KlientId group by 1");
    // The window sum adds each client's subtotals over all IX/CT groups. Each group row is
    // therefore classed by the client's total for the year, not by its own part.
    einheiten(zeilen,
              "select " + frequenz + " RK, FQ.IX, FQ.CT, sum(FQ.N) N from (select S.KlientId, " + kIndex + " IX, " +
                  kKategorie +
                  " CT, sum(S.Einheit * K.Anzahl) N, sum(sum(S.Einheit)) over "
                  "(partition by S.KlientId) U from Sitzung S join Klient K on K.Id = S.KlientId join Betreuer B "
                  "on B.Id = S.BetreuerId join Beratungsart BR on BR.Id = S.BeratungsartId where "
                  "B.BetreuerArtId = 1 group by 1, 2, 3) FQ group by 1, 2, 3");

    // Topics and universities: keyed by their Id, in list order.
    const auto themen = liste("select Id, Name from Thema where Id <> 0 order by PosInList");
    // Id 0 is left out of both lists, so keys of 0 land on the first entry through benannt.
    const auto unis = liste("select Id, Name from Universitaet where Id <> 0 order by PosInList");
    QMap<int, Stat> themenZeilen, uniZeilen;
    // Distinct over topic, client, kind and Anzahl, so a client is counted once per kind of
    // session on a topic. Kind index 2 goes to head counts, the others to persons.
    personen(themenZeilen, QStringLiteral("select D.ThemaId RK, sum(case when D.IX = 2 then 0 else D.Anzahl end) P1, "
                                          "sum(case when D.IX = 2 then D.Anzahl else 0 end) P2 from (select distinct "
                                          "S.ThemaId, K.Anzahl, S.KlientId, S.Art, %1 IX from Sitzung S join Klient K "
                                          "on K.Id = S.KlientId join Betreuer B on B.Id = S.BetreuerId where "
                                          "B.BetreuerArtId = 1) D group by 1")
                               .arg(kIndex));
    einheiten(themenZeilen,
              QStringLiteral("select S.ThemaId RK, %1 IX, %2 CT, sum(K.Anzahl * S.Einheit) N from Sitzung S "
                             "join Klient K on K.Id = S.KlientId join Betreuer B on B.Id = S.BetreuerId "
                             "join Beratungsart BR on BR.Id = S.BeratungsartId where B.BetreuerArtId = 1 "
                             "group by 1, 2, 3")
                  .arg(kIndex, kKategorie));
    // Only choices with IstPflichtkombination = 'F' count, reached through faculty to university.
    // A session is counted again for each such chosen study row.
    const QString studien = "from Sitzung S join Betreuer B on B.Id = S.BetreuerId join GewaehltesStudium G on "
                            "G.KlientId = S.KlientId join ZStudienrichtungFakultaet Z on Z.StudienrichtungId = "
                            "G.StudienrichtungId join Fakultaet F on F.Id = Z.FakultaetId join Beratungsart BR on "
                            "BR.Id = S.BeratungsartId where G.IstPflichtkombination = 'F' and B.BetreuerArtId = 1 ";
    // Distinct over client and university, so a client counts once per university, and only as a
    // person.
    personen(uniZeilen, "select D.UniversitaetId RK, count(*) P1, 0 P2 from (select distinct S.KlientId, "
                        "F.UniversitaetId " +
                            studien + ") D group by 1");
    einheiten(uniZeilen,
              QStringLiteral("select F.UniversitaetId RK, %1 IX, %2 CT, sum(S.Einheit) N ").arg(kIndex, kKategorie) +
                  studien + "group by 1, 2, 3");

    QVariantList bloecke;
    // Takes rows erste to erste + anzahl − 1; rows no query filled come out as zero Stats without
    // a name.
    auto feste = [&](int erste, int anzahl) {
      QVariantList b;
      for (int i = 0; i < anzahl; ++i)
        b << zeile(zeilen.value(erste + i), QString());
      return QVariant(b);
    };
    // Keys outside the list count with its first entry, as in the evaluation.
    auto benannt = [&](const QList<QPair<int, QString>>& liste, const QMap<int, Stat>& werte) {
      QList<Stat> nachPosition(liste.size());
      for (auto it = werte.cbegin(); it != werte.cend(); ++it) {
        // Starts at 0 so an unknown key adds to the first entry. When an Id appears twice, its
        // last position wins.
        int pos = 0;
        for (int i = 0; i < liste.size(); ++i)
          if (liste[i].first == it.key())
            pos = i;
        // With an empty list there is no entry to add to, and the block stays empty.
        if (liste.isEmpty())
          continue;
        Stat& s = nachPosition[pos];
        s.personen += it->personen;
        s.kopfzahlen += it->kopfzahlen;
        for (int c = 0; c < 7; ++c)
          for (int x = 0; x < 3; ++x)
            s.k[c][x] += it->k[c][x];
      }
      QVariantList b;
      for (int i = 0; i < liste.size(); ++i)
        b << zeile(nachPosition[i], liste[i].second);
      return QVariant(b);
    };
    // The seven blocks in order: total, sex (rows 1–2), age (3–6), point in study (7–14),
    // universities, frequency (15–18) and topics.
    bloecke << feste(0, 1) << feste(1, 2) << feste(3, 4) << feste(7, 8) << benannt(unis, uniZeilen) << feste(15, 4)
            << benannt(themen, themenZeilen);
    return bloecke;
  }

  // Counts per group of fields of study in list order, then the students without details.
  QList<int> faecher()
  {
    QMap<int, int> anzahl;
    // Counts main subjects of single clients (Typ '1') with status S or F who have at least one
    // session. A client is counted once for each group their main subject is in.
    fb::Query q(m_t, "select Z.StudienrichtungsgruppeId GID, count(*) N from GewaehltesStudium G "
                     "join ZStudienrichtungStudiengruppe Z on Z.StudienrichtungId = G.StudienrichtungId "
                     "join Klient K on K.Id = G.KlientId where G.IstHauptfach = 'T' and K.Status in ('S', 'F') "
                     "and K.Typ = '1' and exists (select 1 from Sitzung S where S.KlientId = K.Id) group by 1");
    for (q.open(); !q.eof(); q.next())
      anzahl[q.field("GID").asInt()] = q.field("N").asInt();
    QList<int> result;
    // Groups with Id > 0 in list order; a group without chosen main subjects gets 0.
    for (const auto& [id, name] : liste("select Id, Name from Studienrichtungsgruppe where Id > 0 order by PosInList"))
      result << anzahl.value(id);
    // One last figure: the Anzahl of status-U clients with sessions, 0 when there are none.
    fb::Query u(m_t, "select coalesce(sum(K.Anzahl), 0) N from Klient K where K.Status = 'U' and exists "
                     "(select 1 from Sitzung S where S.KlientId = K.Id)");
    u.open();
    result << u.field("N").asInt();
    return result;
  }

private:
  // The query must return columns named Id and Name.
  QList<QPair<int, QString>> liste(const QString& sql)
  {
    QList<QPair<int, QString>> result;
    fb::Query q(m_t, sql);
    for (q.open(); !q.eof(); q.next())
      result << qMakePair(q.field("Id").asInt(), q.field("Name").asText());
    return result;
  }
  void personen(QMap<int, Stat>& zeilen, const QString& sql)
  {
    QElapsedTimer timer;
    timer.start();
    // The guard records the time even when the query throws, so m_zeiten gets one entry per call.
    auto logTime = qScopeGuard([&] { m_zeiten << timer.elapsed(); });
    fb::Query q(m_t, sql, fb::Query::ParamMode::Off);
    for (q.open(); !q.eof(); q.next()) {
      // Adds rather than assigns, so several queries can feed the same row.
      Stat& s = zeilen[q.field("RK").asInt()];
      s.personen += q.field("P1").asInt();
      s.kopfzahlen += q.field("P2").asInt();
    }
  }
  void einheiten(QMap<int, Stat>& zeilen, const QString& sql)
  {
    QElapsedTimer timer;
    timer.start();
    auto logTime = qScopeGuard([&] { m_zeiten << timer.elapsed(); });
    fb::Query q(m_t, sql, fb::Query::ParamMode::Off);
    for (q.open(); !q.eof(); q.next())
      zeilen[q.field("RK").asInt()].k[q.field("CT").asInt()][q.field("IX").asInt()] += q.field("N").asInt();
  }
  // Part one is the name, the persons, a triple of single, group and sum for each of categories
  // 0–3, and their total. For example, k[0] = {4, 2} with all others 0 gives [4, 2, 6] twice. Part
  // two is the name, the head counts, k[c][2] for c 0–5, and their sum.
  static QVariant zeile(const Stat& s, const QString& name)
  {
    QVariantList p0{name, s.personen};
    int sum[3] = {0, 0, 0};
    for (int c = 0; c < 4; ++c) {
      p0 << QVariant(QVariantList{s.k[c][0], s.k[c][1], s.k[c][0] + s.k[c][1]});
      sum[0] += s.k[c][0];
      sum[1] += s.k[c][1];
      sum[2] += s.k[c][0] + s.k[c][1];
    }
    p0 << QVariant(QVariantList{sum[0], sum[1], sum[2]});
    QVariantList p1{name, s.kopfzahlen};
    int v = 0;
    for (int c = 0; c < 6; ++c) {
      p1 << s.k[c][2];
      v += s.k[c][2];
    }
    p1 << v;
    return QVariantList{QVariant(p0), QVariant(p1)};
  }

  fb::Transaction& m_t;
  QDate m_von, m_bis;

public:
  // Milliseconds of each aggregate query of the case work, in the order run.
  QList<qint64> m_zeiten;
};

// The counts of the field-of-study table (its value column, "-" for 0), without the sum row.
QList<int> tableCounts(const QVariantList& table)
{
  QList<int> counts;
  // Rows 1 to n + 1: the groups and the students without details.
  for (int r = 1; r < table.size() - 2; ++r) {
    // Rows 0 and the last two are skipped. A missing cell reads as an empty string, and like "-"
    // it counts as 0.
    const QString v = table[r].toList().value(1).toString();  // "-" for 0
    counts << (v == QLatin1String("-") ? 0 : v.toInt());
  }
  return counts;
}

int differences(const QVariant& a, const QVariant& b, const QString& where)
{
  // Lists are compared element by element up to the shorter length, and a size mismatch adds one.
  // Scalars compare as text, so 5 and "5" are equal. The path, e.g. Fallarbeit/4/2/0/1, locates
  // each difference.
  if (a.typeId() == QMetaType::QVariantList || b.typeId() == QMetaType::QVariantList) {
    const QVariantList la = a.toList(), lb = b.toList();
    int n = la.size() == lb.size() ? 0 : 1;
    if (n)
      print(QStringLiteral("  Abweichung %1: %2 statt %3 Einträge").arg(where).arg(la.size()).arg(lb.size()));
    for (int i = 0; i < qMin(la.size(), lb.size()); ++i)
      n += differences(la[i], lb[i], where + "/" + QString::number(i));
    return n;
  }
  if (a.toString() == b.toString())
    return 0;
  print(QStringLiteral("  Abweichung %1: Bericht %2, SQL %3").arg(where, a.toString(), b.toString()));
  return 1;
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  // Shares are written in the workstation's locale; the centre's is German.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  QCommandLineParser parser;
  parser.addHelpOption();
  // These defaults are used only when the database file does not yet exist.
  parser.addOption({"clients", "Klienten (neue Datenbank)", "N", "20000"});
  parser.addOption({"sessions", "Einzelkontakte (neue Datenbank)", "N", "200000"});
  parser.addOption({"database", "vorhandene oder neu zu füllende Datenbankdatei", "Datei"});
  parser.addOption({"reports", "Ordner für die beiden Berichte", "Ordner"});
  parser.addOption({"verlauf", "jede Meldung der Auswertungen mit ihrer Zeit ausgeben"});
  parser.addOption({"zentrum", "Name des Zentrums im Titel der Berichte", "Name"});
  parser.addOption({"universitaet", "Name der Universität im Titel der Berichte", "Name"});
  parser.process(app);

  QTemporaryDir temp;
  // Without --database the file lives in a temporary folder that is removed at exit, so each such
  // run generates anew.
  const QString dbFile = parser.isSet("database") ? parser.value("database") : temp.filePath("benchmark.fdb");
  const QString reportDir = parser.isSet("reports") ? parser.value("reports") : QDir::currentPath();
  fb::ConnectionParams params;
  params.path = QFileInfo(dbFile).absoluteFilePath();
  // The last full year of the generated five, every kind of session in it.
  const int lastYear = QDate::currentDate().year() - 1;
  const QDate von(lastYear, 1, 1), bis(lastYear, 12, 31);

  try {
    QElapsedTimer timer;
    // An existing file is used as it is; --clients and --sessions are then ignored.
    if (!QFileInfo::exists(params.path)) {
      timer.start();
      velmora::createDatabase(params);
      fb::Database db;
      db.attach(params);
      datagen::Options options;
      // Text that is not a number gives 0.
      options.clients = parser.value("clients").toInt();
      options.sessions = parser.value("sessions").toInt();
      options.lastYear = lastYear;
      const datagen::Summary s = datagen::generate(db, options);
      print(QStringLiteral("Datenbank erzeugt: %1 Klienten, %2 Einzelkontakte, %3 Gruppentermine, %4 Workshops, "
                           "%5 Veranstaltungen, %6 Studienchecker-Besuche in %7 s")
                .arg(s.clients)
                .arg(s.sessions)
                .arg(s.groupDates)
                .arg(s.workshops)
                .arg(s.events)
                .arg(s.studyCheckerVisits)
                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    }
    print(QStringLiteral("Datenbank: %1, Auswertungsjahr %2").arg(params.path).arg(lastYear));

    // Baseline, in a transaction of its own that is rolled back like the run's.
    QVariant sqlFallarbeit;
    QList<int> sqlFaecher;
    qint64 baselineMs = 0;
    {
      fb::Database db;
      db.attach(params);
      fb::Transaction t(db);
      t.start();
      timer.start();
      Baseline baseline(t, von, bis);
      baseline.prepare();
      const qint64 prepareMs = timer.elapsed();
      sqlFallarbeit = baseline.fallarbeit();
      sqlFaecher = baseline.faecher();
      baselineMs = timer.elapsed();
      // Rolling back undoes both the work table and the estimated birth dates, so the evaluation
      // runs see the data as generated.
      t.rollback();
      print(QStringLiteral("SQL-Grundlinie: %1 ms (davon Vorbereitung %2 ms), Spitzenspeicher %3 MB")
                .arg(baselineMs)
                .arg(prepareMs)
                .arg(peakMemoryMb()));
      QStringList zeiten;
      for (qint64 ms : baseline.m_zeiten)
        zeiten << QString::number(ms);
      print(QStringLiteral("  Abfragen der Fallarbeit (Personen/Einheiten je Block, ms): %1").arg(zeiten.join(' ')));
    }

    // The registry file goes to the temporary folder, and lines that only confirm a registration
    // are suppressed.
    TComponentRegistry registry(ZAL3_MODULE_DIR, temp.filePath("komponenten.reg"));
    for (const QString& line : registry.registerModules())
      if (!line.endsWith(QLatin1String(" wurde eingetragen")))
        print(line);
    // held keeps the evaluators alive; the raw pointers handed to the run stay valid only as long
    // as held does.
    QList<zal3::Ref<IZAL3Evaluator>> held;
    QList<IZAL3Evaluator*> evaluators;
    for (const ZGuid& clsid : registry.classesOf(CATID_ZAL3Evaluators)) {
      held << registry.create<IZAL3Evaluator>(clsid, IID_IZAL3Evaluator);
      evaluators << held.last().get();
    }
    const TEvaluationLogin login{QString(), params.path, params.user, params.password};

    int failures = 0;
    // One evaluation run per registered report generator, each writing its own file under its file
    // extension.
    for (const ZGuid& clsid : registry.classesOf(CATID_ZAL3Reports)) {
      zal3::Ref<IZAL3Report> inner = registry.create<IZAL3Report>(clsid, IID_IZAL3Report);
      zal3::OwnedStr extension;
      zal3::check(inner->Get_FileExtension(extension.out()));
      const zal3::Ref<TTeeReport> tee(new TTeeReport(std::move(inner)));
      // The raw pointer is used after the run to read the figures the tee kept.
      TTeeReport* report = tee.get();

      TEvaluationJob job;
      job.Von = von;
      job.Bis = bis;
      // Named Jahresbericht-<year>.<extension> in the report folder; a file of that name is
      // replaced.
      job.ReportFile =
          QDir(reportDir).filePath("Jahresbericht-" + QString::number(lastYear) + "." + extension.toQString());
      job.Heading = {parser.value("zentrum"), parser.value("universitaet"), QStringLiteral("Velmora " VELMORA_VERSION)};
      QStringList steps;
      QElapsedTimer stepTimer;
      TEvaluationHandlers handlers;
      handlers.Step = [&](const QString& s) {
        // Times are counted from the start of the run, not from the previous step.
        steps << QStringLiteral("%1 ms bis \"%2\"").arg(stepTimer.elapsed()).arg(s);
      };
      if (parser.isSet("verlauf"))
        handlers.TextMessage = [&](const QString& m) {
          steps << QStringLiteral("  %1 ms bis \"%2\"").arg(stepTimer.elapsed()).arg(m);
        };
      handlers.EvaluatorFailed = [&](const QString& d, const QString& e) {
        print("FEHLER " + d + " " + e);
        ++failures;
      };
      stepTimer.start();
      TEvaluationRun(handlers).Run(registry, login, evaluators, report, job);
      const qint64 runMs = stepTimer.elapsed();
      print(
          QStringLiteral("Auswertungslauf (%1): %2 ms, Verhältnis zur Grundlinie %3, Spitzenspeicher %4 MB, Bericht %5")
              .arg(extension.toQString())
              .arg(runMs)
              .arg(double(runMs) / qMax<qint64>(1, baselineMs), 0, 'f', 2)
              .arg(peakMemoryMb())
              .arg(job.ReportFile));
      for (const QString& s : steps)
        print("  " + s);

      const QList<int> counts = tableCounts(report->table);
      const int abweichungen =
          differences(report->fallarbeit, sqlFallarbeit, "Fallarbeit") +
          differences(QVariant(QVariantList(counts.begin(), counts.end())),
                      QVariant(QVariantList(sqlFaecher.begin(), sqlFaecher.end())), "Studienrichtungen");
      print(abweichungen == 0 ? QStringLiteral("  Zahlen stimmen mit der SQL-Grundlinie überein.")
                              : QStringLiteral("  %1 Abweichungen von der SQL-Grundlinie.").arg(abweichungen));
      // Differences count like evaluator failures, so either makes the exit code 1.
      failures += abweichungen;
    }
    return failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}

// Cost of the access layer over the bare Firebird client API: fills a new
// embedded database with 100,000 single sessions and reads them all back, once
// through fb::Query (fields by name) and once through a minimal loop over the
// client API on the same statement, converting the same values. Prints the
// best time of several alternating rounds for each and their ratio.
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbEnvironment.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"

#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

// Three readers go over the same rows and sum the same conversions into a Totals, so equal Totals
// show they read the same data. The first reader looks up each field by name on every row, the
// second looks up the positions once before the loop, and the third decodes the raw message buffer
// itself. main fills the database once and discards one direct read to warm the cache. Each round
// then times the three readers in a fixed order, keeps the smallest time of each, and stops if
// their Totals differ.
constexpr int kRows = 100000;
// Only the fastest of these rounds is reported, so a slow first round or a pause in one round does
// not count.
constexpr int kRounds = 7;

// readDirectly reads columns by position, so this order is fixed: 0 to 4 are the ids, 5 Einheit, 6
// Datum, 7 Anmerkung, 8 TerminArtId and 9 Methoden.
const char* const kSelect =
    "select Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, Anmerkung, TerminArtId, Methoden "
    "from Einzelkontakt";

// Checksums rather than stored rows, so that reading costs no allocation; the defaulted ==
// compares all four sums.
struct Totals {
  qint64 ids = 0;
  qint64 units = 0;
  qint64 days = 0;
  qint64 textLength = 0;
  bool operator==(const Totals&) const = default;
};

void fill(fb::Database& db)
{
  fb::Transaction tr(db);
  tr.start();
  // The :i references name the block's local variable, not query parameters, so parameter handling
  // is off. The 100000 in the loop is literal and does not follow kRows. For i = 7 the row gets
  // KlientId 8, BetreuerId 8, ThemaId 8, BeratungsartId 2, Einheit 2, TerminArtId 3 and Datum
  // 2021-01-08.
  fb::Query q(tr,
              "execute block as declare i integer = 1; begin "
              "while (i <= 100000) do begin "
              "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
              "Anmerkung, TerminArtId, Methoden) values (:i, mod(:i, 5000) + 1, mod(:i, 12) + 1, mod(:i, 30) + 1, "
              "mod(:i, 6) + 1, mod(:i, 3) + 1, dateadd(mod(:i, 1800) day to date '2021-01-01'), "
              "'Gespräch über Prüfungsangst und Zeitmanagement, Termin ' || :i, mod(:i, 5) + 1, "
              "'Entspannungsübungen, Lernplan'); i = i + 1; end end",
              fb::Query::ParamMode::Off);
  q.execute();
  tr.commit();
}

Totals readThroughLayer(fb::Database& db)
{
  Totals t;
  fb::Transaction tr(db);
  tr.start();
  fb::Query q(tr, kSelect);
  q.open();
  while (!q.eof()) {
    // Each of the ten fields is found by name on every row, and that lookup is part of what this
    // reader times.
    t.ids += q.field("Id").asInt() + q.field("KlientId").asInt() + q.field("BetreuerId").asInt() +
             q.field("ThemaId").asInt() + q.field("BeratungsartId").asInt() + q.field("TerminArtId").asInt();
    t.units += q.field("Einheit").asInt();
    t.days += q.field("Datum").asDate().toJulianDay();
    t.textLength += q.field("Anmerkung").asText().size() + q.field("Methoden").asText().size();
    q.next();
  }
  q.close();
  tr.commit();
  return t;
}

// The same through the layer, with the column positions looked up once.
Totals readThroughLayerByIndex(fb::Database& db)
{
  Totals t;
  fb::Transaction tr(db);
  tr.start();
  fb::Query q(tr, kSelect);
  q.open();
  // Looked up once after open; the loop below only indexes.
  const int id = q.fieldIndex("Id"), klient = q.fieldIndex("KlientId"), betreuer = q.fieldIndex("BetreuerId"),
            thema = q.fieldIndex("ThemaId"), art = q.fieldIndex("BeratungsartId"), termin = q.fieldIndex("TerminArtId"),
            einheit = q.fieldIndex("Einheit"), datum = q.fieldIndex("Datum"), anm = q.fieldIndex("Anmerkung"),
            meth = q.fieldIndex("Methoden");
  while (!q.eof()) {
    t.ids += q.field(id).asInt() + q.field(klient).asInt() + q.field(betreuer).asInt() + q.field(thema).asInt() +
             q.field(art).asInt() + q.field(termin).asInt();
    t.units += q.field(einheit).asInt();
    t.days += q.field(datum).asDate().toJulianDay();
    t.textLength += q.field(anm).asText().size() + q.field(meth).asText().size();
    q.next();
  }
  q.close();
  tr.commit();
  return t;
}

Totals readDirectly(fb::Database& db)
{
  using namespace Firebird;
  Totals t;
  fb::Transaction tr(db);
  tr.start();
  // Status object shared by every call below and disposed after the statement is freed.
  CheckStatusWrapper st(fb::master()->getStatus());
  IStatement* stmt =
      db.handle()->prepare(&st, tr.handle(), 0, kSelect, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
  IMessageMetadata* meta = stmt->getOutputMetadata(&st);
  // Ten slots, one for each column of kSelect; offsets and null offsets are read once from the
  // output metadata.
  unsigned off[10], nul[10];
  for (unsigned i = 0; i < 10; ++i) {
    off[i] = meta->getOffset(&st, i);
    nul[i] = meta->getNullOffset(&st, i);
  }
  // fetchNext writes each column at its offset in this one buffer, so the buffer is reused for
  // every row.
  std::vector<char> row(meta->getMessageLength(&st));
  IResultSet* rs = stmt->openCursor(&st, tr.handle(), nullptr, nullptr, meta, 0);
  // Reads a 4-byte integer and its 2-byte null indicator; a NULL column counts as 0.
  auto i32 = [&](int c) {
    ISC_LONG v;
    std::memcpy(&v, row.data() + off[c], sizeof v);
    short n;
    std::memcpy(&n, row.data() + nul[c], sizeof n);
    return n ? 0 : int(v);
  };
  // A VARCHAR arrives as a 2-byte length followed by that many bytes, decoded here as UTF-8; NULL
  // gives an empty string.
  auto text = [&](int c) {
    short n;
    std::memcpy(&n, row.data() + nul[c], sizeof n);
    if (n)
      return QString();
    unsigned short len;
    std::memcpy(&len, row.data() + off[c], sizeof len);
    return QString::fromUtf8(row.data() + off[c] + sizeof len, len);
  };
  // Stops on the first result other than RESULT_OK, which includes the end of the data.
  while (rs->fetchNext(&st, row.data()) == IStatus::RESULT_OK) {
    t.ids += i32(0) + i32(1) + i32(2) + i32(3) + i32(4) + i32(8);
    t.units += i32(5);
    ISC_DATE d;
    std::memcpy(&d, row.data() + off[6], sizeof d);
    // ISC_DATE counts days from 1858-11-17, which is Julian day 2400001; 2021-01-01 arrives as
    // 59215 and becomes 2459216. The round trip through QDate costs the same conversion the layer
    // makes.
    t.days += QDate::fromJulianDay(d + 2400001).toJulianDay();
    t.textLength += text(7).size() + text(9).size();
  }
  // Result set, metadata and statement are released before the status is disposed and the
  // transaction committed.
  rs->close(&st);
  meta->release();
  stmt->free(&st);
  st.dispose();
  tr.commit();
  return t;
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  fb::ConnectionParams params;
  params.path = dir.filePath("benchmark.fdb");
  velmora::createDatabase(params);
  fb::Database db;
  db.attach(params);

  QElapsedTimer timer;
  timer.start();
  fill(db);
  std::printf("filled %d single sessions in %lld ms\n", kRows, timer.elapsed());

  readDirectly(db);  // warm the page cache
  qint64 bestLayer = -1, bestDirect = -1, bestIndex = -1;
  // -1 marks "no time yet", so the first measurement is always taken.
  auto keepBest = [](qint64& best, qint64 v) { best = best < 0 ? v : qMin(best, v); };
  for (int round = 0; round < kRounds; ++round) {
    timer.restart();
    const Totals direct = readDirectly(db);
    keepBest(bestDirect, timer.nsecsElapsed());
    timer.restart();
    const Totals layer = readThroughLayer(db);
    keepBest(bestLayer, timer.nsecsElapsed());
    timer.restart();
    const Totals byIndex = readThroughLayerByIndex(db);
    keepBest(bestIndex, timer.nsecsElapsed());
    // Any disagreement ends the run with exit code 1 before a time is printed.
    if (!(direct == layer) || !(direct == byIndex)) {
      std::printf("the reads disagree\n");
      return 1;
    }
  }
  std::printf("fetch %d rows x 10 columns, best of %d rounds:\n", kRows, kRounds);
  std::printf("  direct client API loop : %8.1f ms\n", bestDirect / 1e6);
  std::printf("  access layer (by name) : %8.1f ms\n", bestLayer / 1e6);
  std::printf("  access layer (by index): %8.1f ms  (ratio %.3f)\n", bestIndex / 1e6,
              double(bestIndex) / double(bestDirect));
  std::printf("  ratio layer / direct   : %8.3f (overhead %+.1f %%)\n", double(bestLayer) / double(bestDirect),
              (double(bestLayer) / double(bestDirect) - 1.0) * 100.0);
  return 0;
}

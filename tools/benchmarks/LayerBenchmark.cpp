// Cost of the database layer: EnumerateFiltered of 50,000 catalogue rows
// through the layer (fresh data module per call, generic filling) against the
// same statement read by a bare loop over the access layer into the same
// business objects, and the round trip of one Load. Prints the best of several
// rounds, the ratio and the peak memory of the process.
#include "BusinessObjects/BOKataloge.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Schema/DatabaseCreator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Fills the Thema table with kRows rows in one execute block, then times the layer's
// EnumerateFiltered and a hand-written read of the same statement in each round, keeping the
// fastest of each. Both fill fresh TBOLists whose counts must equal kRows. The last step times
// kLoads single Loads inside one Execute to give a mean round trip.
constexpr int kRows = 50000;
constexpr int kRounds = 5;
constexpr int kLoads = 2000;

long peakMemoryKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  fb::ConnectionParams params;
  params.path = dir.filePath("layer.fdb");
  velmora::createDatabase(params);

  TDMMain dm;
  dm.SetDBPath(params.path);
  dm.Connect();
  TDatabaseLayerIBX layer;
  layer.SetDMMain(&dm);
  RegisterDataModules(layer);

  // The 50000 in the statement must equal kRows, or the count check below fails in every round.
  layer.Execute([&] {
    fb::Query fill(dm.Transaction(),
                   "execute block as declare i integer = 1; begin while (i <= 50000) do begin "
                   "insert into Thema (Id, Name, PosInList) values (:i, 'Thema Nummer ' || :i, :i); i = i + 1; end end",
                   fb::Query::ParamMode::Off);
    fill.execute();
  });

  TEnumerateFilterNoFilter filter;
  qint64 bestLayer = -1, bestBare = -1;
  // The -1 sentinel makes the first round's time the starting minimum.
  auto keepBest = [](qint64& best, qint64 v) { best = best < 0 ? v : qMin(best, v); };
  QElapsedTimer timer;
  for (int round = 0; round < kRounds; ++round) {
    // A new list in each round means every count check sees exactly one load.
    TBOList viaLayer;
    timer.start();
    layer.Execute([&] { layer.EnumerateFiltered(TBOThema::StaticClass(), &filter, viaLayer, nullptr); });
    keepBest(bestLayer, timer.nsecsElapsed());

    TBOList bare;
    timer.start();
    dm.StartTransaction();
    {
      // Id <> 0 excludes no generated row, since the ids run from 1 to 50,000. Unlike the client
      // benchmark, this loop reads fields by name.
      fb::Query q(dm.Transaction(), "select Id, Name, PosInList\nfrom Thema\nwhere Id <> 0;");
      q.open();
      while (!q.eof()) {
        auto* t = new TBOThema;
        t->SetId(q.field("Id").asInt());
        t->Name = q.field("Name").asText();
        t->PosInList = q.field("PosInList").asInt();
        bare.Add(t);
        q.next();
      }
    }
    dm.Commit();
    keepBest(bestBare, timer.nsecsElapsed());
    // The check runs after both timers are read, so it adds nothing to the measured times.
    if (viaLayer.Count() != kRows || bare.Count() != kRows) {
      std::printf("unexpected row counts %d / %d\n", viaLayer.Count(), bare.Count());
      return 1;
    }
  }

  TBOThema one;
  timer.start();
  layer.Execute([&] {
    for (int i = 0; i < kLoads; ++i) {
      // 1 + i % kRows stays within 1..kRows; with 2,000 loads this reads ids 1 to 2,000 once each.
      one.SetId(1 + i % kRows);
      layer.Load(one);
    }
  });
  // Nanoseconds divided by the load count and by 1000 give microseconds per Load, loop included:
  // 40,000,000 ns over 2,000 loads is 20.0 us.
  const double perLoad = double(timer.nsecsElapsed()) / kLoads / 1000.0;

  std::printf("EnumerateFiltered of %d catalogue rows, best of %d rounds:\n", kRows, kRounds);
  std::printf("  bare access-layer loop : %8.1f ms\n", bestBare / 1e6);
  std::printf("  database layer         : %8.1f ms\n", bestLayer / 1e6);
  std::printf("  ratio layer / bare     : %8.3f (overhead %+.1f %%)\n", double(bestLayer) / double(bestBare),
              (double(bestLayer) / double(bestBare) - 1.0) * 100.0);
  std::printf("one Load round trip (fresh module each): %.1f us (mean of %d in one transaction)\n", perLoad, kLoads);
  std::printf("peak memory: %ld KiB\n", peakMemoryKb());
  return 0;
}

// Cost of the client list on a generated database (default 50,000 clients):
// loading every client with its last counsellor through the database layer
// against a bare loop over the access layer that runs the same two statements
// and fills the same business objects; then the in-memory filter pass the list
// window runs on every keystroke, for a name typed letter by letter and for a
// few other masks. Prints the best of several rounds, the ratio, every filter
// pass and the peak memory of the process.
//
//   klient_list_benchmark [--clients N] [--sessions N] [--database F]
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOKlient.h"
#include "Framework/Base/KlientFilters.h"
#include "Persistence/DMBase.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "tools/DataGenerator/DataGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// Builds the client database at the given path, or reuses it if the file exists, then connects one
// TDMMain that both the layer and bareLoad use. Each round loads the list once through the layer
// and once through bareLoad. measure folds every run into a TMeasured that keeps the minimum wall
// and processor time. Both lists must agree in count and row by row before any time is printed.
// The layer's list is then sorted by name and filtered in memory with several mask sets.
constexpr int kRounds = 5;

// Processor time of the whole process (the embedded engine included), in
// nanoseconds: on a machine shared with other work the wall clock says little.
qint64 cpuNanoseconds()
{
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  // The cast makes the multiplication 64-bit before the nanoseconds are added.
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Wall clock and processor time of one measured step.
struct TMeasured {
  // -1 means nothing measured yet, so the first KeepBest takes its values as they are instead of
  // keeping -1 as the minimum.
  qint64 Wall = -1;
  qint64 Cpu = -1;
  void KeepBest(qint64 wall, qint64 cpu)
  {
    // Wall and Cpu are minimised separately, so the printed pair may come from two different
    // rounds.
    Wall = Wall < 0 ? wall : qMin(Wall, wall);
    Cpu = Cpu < 0 ? cpu : qMin(Cpu, cpu);
  }
  QString Text() const
  {
    // Nanoseconds are divided by 1e6 into milliseconds, eight wide with two decimals: 12,345,678
    // ns prints as "   12.35 ms".
    return QStringLiteral("%1 ms (Prozessorzeit %2 ms)").arg(Wall / 1e6, 8, 'f', 2).arg(Cpu / 1e6, 8, 'f', 2);
  }
};

// Measures f once.
template <class F>
void measure(TMeasured& times, F&& f)
{
  QElapsedTimer timer;
  // Both clocks are read just before f and again right after it, so each figure covers only the
  // call of f. Reusing one TMeasured across calls keeps the best of them.
  const qint64 cpu = cpuNanoseconds();
  timer.start();
  f();
  times.KeepBest(timer.nsecsElapsed(), cpuNanoseconds() - cpu);
}

long peakMemoryKb()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is the peak resident set size of the process so far; the output labels it KiB.
  return usage.ru_maxrss;
}

void print(const QString& line)
{
  // The flush makes each line appear at once even when stdout is piped, which matters during long
  // generation and load steps.
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// The statements of the list's data module, run by hand.
const char* const kList = "select K.Id, K.Nummer, K.Vorname, K.Nachname, B.Name BetreuerName, K.IstAktiv, K.Sex,\n"
                          "  K.Pseudonym, K.Passwort, K.Telefonnummer, K.EMail\n"
                          "from EinzelKlient K\n"
                          "left join Betreuer B on B.Id = K.DefaultBetreuerId\n"
                          "where (K.Id <> 0);";
// The third column is the latest contact date. Sorting it descending within each client puts the
// counsellor of that client's most recent contact first; BetreuerId breaks ties between equal
// dates.
const char* const kLast = "select E.KlientId, E.BetreuerId, max(E.Datum) LetzterKontakt\n"
                          "from Einzelkontakt E\n"
                          "group by E.KlientId, E.BetreuerId\n"
                          "order by E.KlientId, 3 desc, E.BetreuerId;";
// kLast yields only counsellor ids, so these id-to-name pairs turn them into the names the list
// shows.
const char* const kNames = "select Id, Name\nfrom Betreuer;";

// Clears the list and runs the three statements in one transaction. It reads the clients, then the
// counsellor names, then the last-contact rows, which are merged into the clients by id.
void bareLoad(TDMMain& dm, TBOKlientList& list)
{
  list.Clear();
  dm.StartTransaction();
  {
    fb::Query q(dm.Transaction(), kList);
    fb::Cursor cursor(q);
    while (!q.eof()) {
      auto* k = new TBOKlientForList;
      // The field indices follow the column order of kList's select list, so a column added or
      // moved there shifts every index below it.
      k->SetId(q.field(0).asInt());
      k->Nummer = q.field(1).asText();
      k->Vorname = q.field(2).asText();
      k->Nachname = q.field(3).asText();
      k->Betreuer = q.field(4).asText();
      k->IstAktiv = TDMBaseBO::BoolFromDb(q.field(5));
      k->Geschlecht = TDMBaseBO::SexFromDb(q.field(6));
      k->Pseudonym = q.field(7).asText();
      k->Kennwort = q.field(8).asText();
      k->Telefon = q.field(9).asText();
      k->Email = q.field(10).asText();
      list.Add(k);
      q.next();
    }
    QHash<int, QString> names;
    fb::Query betreuer(dm.Transaction(), kNames);
    for (fb::Cursor c(betreuer); !betreuer.eof(); betreuer.next())
      names.insert(betreuer.field(0).asInt(), betreuer.field(1).asText());
    // kList has no order by. The merge below walks the clients and the id-ordered kLast rows
    // together, so the list must be ascending by Id.
    list.Sort([](const TDataObject* a, const TDataObject* b) {
      return static_cast<const TBOBase*>(a)->Id() < static_cast<const TBOBase*>(b)->Id();
    });
    fb::Query last(dm.Transaction(), kLast);
    fb::Cursor lastCursor(last);
    // i is the merge position in the list; previous is the last client id taken from kLast, so
    // only the first, most recent row of each client is used.
    int i = 0, previous = -1;
    for (; !last.eof() && i < list.Count(); last.next()) {
      const int id = last.field(0).asInt();
      if (id == previous)
        continue;
      previous = id;
      // Clients without contacts are stepped over and keep an empty LetzterBetreuer. For list ids
      // 1, 2, 5 and kLast ids 2, 2, 5, 7: the first 2 moves i to 1 and sets it, the second 2 is
      // skipped, 5 moves i to 2, and 7 pushes i to 3, which ends the loop.
      while (i < list.Count() && list.Items(i)->Id() < id)
        ++i;
      if (i < list.Count() && list.Items(i)->Id() == id)
        list.Klient(i)->LetzterBetreuer = names.value(last.field(1).asInt());
    }
  }
  // The inner braces end the queries and cursors before the commit.
  dm.Commit();
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"clients", "Klienten (neue Datenbank)", "N", "50000"});
  parser.addOption({"sessions", "Einzelkontakte (neue Datenbank)", "N", "200000"});
  parser.addOption({"database", "vorhandene oder neu zu füllende Datenbankdatei", "Datei"});
  parser.process(app);

  // The temporary directory lives until main returns. Without --database the generated file goes
  // there and is removed at exit; with it, the file stays and later runs skip generation, so
  // --clients and --sessions then have no effect.
  QTemporaryDir temp;
  fb::ConnectionParams params;
  params.path =
      QFileInfo(parser.isSet("database") ? parser.value("database") : temp.filePath("klienten.fdb")).absoluteFilePath();
  try {
    if (!QFileInfo::exists(params.path)) {
      QElapsedTimer timer;
      timer.start();
      velmora::createDatabase(params);
      fb::Database db;
      db.attach(params);
      datagen::Options options;
      options.clients = parser.value("clients").toInt();
      options.sessions = parser.value("sessions").toInt();
      const datagen::Summary s = datagen::generate(db, options);
      print(QStringLiteral("Datenbank erzeugt: %1 Klienten, %2 Einzelkontakte in %3 s")
                .arg(s.clients)
                .arg(s.sessions)
                .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    }
    print(QStringLiteral("Datenbank: %1").arg(params.path));

    TDMMain dm;
    dm.SetDBPath(params.path);
    dm.Connect();
    TDatabaseLayerIBX layer;
    layer.SetDMMain(&dm);
    RegisterDataModules(layer);
    TBOAnwender user;
    user.BetreuerId = 0;
    user.IstEingeschraenkt = false;

    TEnumerateFilterForKlientList filter;
    TBOKlientList viaLayer, bare;
    TMeasured layerTimes, bareTimes;
    // The two loads alternate within each round. bareLoad clears its list first, so each round
    // compares one full load of each.
    for (int round = 0; round < kRounds; ++round) {
      measure(layerTimes, [&] {
        layer.Execute([&] { layer.EnumerateFiltered(TBOKlientForList::StaticClass(), &filter, viaLayer, &user); });
      });
      measure(bareTimes, [&] { bareLoad(dm, bare); });
    }
    if (viaLayer.Count() != bare.Count()) {
      print(QStringLiteral("Unterschiedliche Zeilenzahl: %1 / %2").arg(viaLayer.Count()).arg(bare.Count()));
      return 1;
    }
    // Rows are compared by position, so this needs the layer to deliver clients in the same
    // ascending-Id order that bareLoad sorts into.
    int withLast = 0;
    for (int i = 0; i < viaLayer.Count(); ++i) {
      if (!viaLayer.Klient(i)->Equals(bare.Klient(i))) {
        print(QStringLiteral("Zeile %1 unterscheidet sich").arg(i));
        return 1;
      }
      withLast += viaLayer.Klient(i)->LetzterBetreuer.isEmpty() ? 0 : 1;
    }
    print(QStringLiteral("Klientenliste laden (%1 Klienten, %2 mit letztem Betreuer), beste von %3 Runden:")
              .arg(viaLayer.Count())
              .arg(withLast)
              .arg(kRounds));
    print(QStringLiteral("  blanke Schleife über die Zugriffsschicht : ") + bareTimes.Text());
    print(QStringLiteral("  Datenbankschicht                         : ") + layerTimes.Text());
    // Above 1 the layer is slower: 120 ms against 100 ms prints 1.200.
    print(QStringLiteral("  Verhältnis Schicht / blank               : %1 (Prozessorzeit %2)")
              .arg(double(layerTimes.Wall) / bareTimes.Wall, 0, 'f', 3)
              .arg(double(layerTimes.Cpu) / bareTimes.Cpu, 0, 'f', 3));

    TMeasured sortTimes;
    // The sort is measured only once. It also leaves viaLayer in name order, so the name picked
    // below and every filter pass work on the sorted list.
    measure(sortTimes, [&] { viaLayer.SortByName(); });
    print(QStringLiteral("Sortieren nach Nachname, Vorname, Betreuer, Nummer: ") + sortTimes.Text());

    // One filter pass as the window runs it on a keystroke: the passing rows collected for the grid.
    print(QStringLiteral("Ein Filterdurchlauf im Speicher über %1 Klienten (beste von %2):")
              .arg(viaLayer.Count())
              .arg(kRounds));
    // With 50,000 clients this is the surname at index 25,000, the middle of the name order.
    const QString someName = viaLayer.Klient(viaLayer.Count() / 2)->Nachname;
    QList<QPair<QString, TKlientListMasks>> passes;
    passes.append({QStringLiteral("keine Maske"), TKlientListMasks()});
    // Prefixes of one to four letters imitate typing; a surname like "Huber" gives H, Hu, Hub and
    // Hube, and shorter surnames give fewer.
    for (int n = 1; n <= qMin(4, int(someName.size())); ++n) {
      TKlientListMasks m;
      m.Nachname = someName.left(n);
      passes.append({QStringLiteral("Nachname „%1“").arg(m.Nachname), m});
    }
    TKlientListMasks telefon;
    telefon.Telefon = QStringLiteral("0664");
    passes.append({QStringLiteral("Telefon „0664“"), telefon});
    TKlientListMasks several;
    several.Nachname = someName.left(2);
    several.Vorname = QStringLiteral("a");
    several.Geschlecht = TFilterGeschlechtMask::fgFemale;
    several.Status = 1;
    passes.append({QStringLiteral("Nachname „%1“, Vorname „a“, weiblich, aktiv").arg(several.Nachname), several});
    TKlientListMasks wildcard;
    wildcard.Nachname = QStringLiteral("M%er");
    passes.append({QStringLiteral("Nachname „M%er“"), wildcard});
    // The first mask in a field folds that field's texts once; later keystrokes reuse them.
    TKlientListMasks email;
    email.Email = QStringLiteral("example");
    // This pass runs once and outside passes, since a best of five would hide the one-time
    // folding. No later mask touches Email, so the fold is counted only here.
    TMeasured firstPass;
    std::vector<TBOKlientForList*> shownOnce;
    measure(firstPass, [&] { viaLayer.Enumerate(email, [&](int, TBOKlientForList& k) { shownOnce.push_back(&k); }); });
    print(QStringLiteral("  %1: %2, %3 Zeilen")
              .arg(QStringLiteral("E-mail „example“, erstes Mal (mit Falten)"), -46)
              .arg(firstPass.Text())
              .arg(shownOnce.size()));
    TMeasured slowest;
    // Starts at 0 instead of the -1 sentinel so that qMax takes the first pass's best.
    slowest.Wall = slowest.Cpu = 0;
    for (const auto& [name, masks] : passes) {
      TMeasured best;
      size_t rows = 0;
      for (int round = 0; round < kRounds; ++round) {
        // Reserving room for every client keeps push_back from reallocating inside the measured
        // call. rows holds the count from the last round, which is the same in every round.
        std::vector<TBOKlientForList*> shown;
        shown.reserve(size_t(viaLayer.Count()));
        measure(best, [&] { viaLayer.Enumerate(masks, [&](int, TBOKlientForList& k) { shown.push_back(&k); }); });
        rows = shown.size();
      }
      slowest.Wall = qMax(slowest.Wall, best.Wall);
      slowest.Cpu = qMax(slowest.Cpu, best.Cpu);
      print(QStringLiteral("  %1: %2, %3 Zeilen").arg(name, -46).arg(best.Text()).arg(rows));
    }
    print(QStringLiteral("  langsamster Durchlauf (nach dem ersten): ") + slowest.Text());
    print(QStringLiteral("Spitzenspeicher: %1 KiB").arg(peakMemoryKb()));
  } catch (const std::exception& e) {
    print(QStringLiteral("Fehler: %1").arg(QString::fromUtf8(e.what())));
    return 1;
  }
  return 0;
}

// Cost of the attendance matrix for a large group (default 40 participants ×
// 30 dates, every cell marked): loading it as the page does (the group, its
// dates, its participants with field of study and semester, every attendance
// record) and writing every mark as a new record, through the database layer
// against the same statements run by hand over the access layer. Prints the
// best of several rounds and the ratios.
//
//   gruppen_matrix_benchmark [--teilnehmer N] [--termine N] [--runden N]
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOGruppe.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/TransactionGuard.h"
#include "Persistence/DMBase.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Schema/DatabaseCreator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// A temporary database is seeded with one caregiver, topic, counselling type, group type and field
// of study and N participants, and then one group with those participants and weekly dates is
// saved through the layer. One load through the layer supplies the date and participant ids from
// which both sides build the full set of marks. Each round runs viaLayer and byHand, each of which
// saves every mark, loads the group, times both steps and deletes the marks again. bareLoad and
// bareSave use hand-written fb::Query calls inside a TTransactionGuard, while layerLoad and Save
// go through TDatabaseLayer::Execute. The record counts of both sides are compared, and output is
// flushed after every line.
void print(const QString& line)
{
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

// Runs one literal statement in its own guarded transaction and commits at once; used for seed
// rows and for deleting the marks between runs.
void exec(TDMMain& dm, const QString& sql)
{
  TTransactionGuard transaction(dm);
  fb::Query(dm.Transaction(), sql, fb::Query::ParamMode::Off).execute();
  transaction.commit();
}

// The statements of the group's data modules, run by hand.
const char* const kGruppe = "select I.Id, I.Kurzbezeichnung, I.GruppeArtId, A.Name GruppeArtName,\n"
                            "  I.BetreuerId, B.Name BetreuerName, I.LaufzeitVon, I.LaufzeitBis,\n"
                            "  I.Wochentage, I.Uhrzeit, I.Namenskurzzeichen, I.IstAktiv, I.LaufendeNummer\n"
                            "from GruppeInformation I\n"
                            "join GruppeArt A on A.Id = I.GruppeArtId\n"
                            "join Betreuer B on B.Id = I.BetreuerId\n"
                            "where I.Id = :Id;";
// Selects more columns than bareLoad copies out.
const char* const kTermine = "select T.Id, T.Name, T.PosInList, T.GruppeArtId, G.Name GruppeArtName,\n"
                             "  T.Einheit, T.BetreuerId, B.Name BetreuerName, T.Datum, T.Anmerkung, T.IstAktiv,\n"
                             "  T.GruppeInformationId, I.Kurzbezeichnung GIKurzbezeichnung\n"
                             "from GruppeTermin T\n"
                             "join GruppeArt G on G.Id = T.GruppeArtId\n"
                             "join Betreuer B on B.Id = T.BetreuerId\n"
                             "left join GruppeInformation I on I.Id = T.GruppeInformationId\n"
                             "where T.GruppeInformationId = :Id;";
const char* const kKlienten = "select K.NachName, K.Vorname, K.Nummer, K.Id, K.Telefonnummer,\n"
                              "  K.Studiumbeginn, K.Status, G.PosInList, K.Pseudonym\n"
                              "from Einzelklient K join GruppeKlient G on G.KlientId = K.Id\n"
                              "where G.GruppeInformationId = :Id;";
// The main subject sorts first, and bareLoad reads only the first row.
const char* const kStudium = "select S.Name, S.Id, G.IstHauptfach\n"
                             "from Studienrichtung S\n"
                             "join GewaehltesStudium G on G.StudienrichtungId = S.Id\n"
                             "where G.KlientId = :KlientId\n"
                             "order by G.IstHauptfach desc, S.Id;";
// Every attendance record of any date of the group, found through the subselect on GruppeTermin.
const char* const kKontakte = "select K.Id, K.GruppeTerminId, K.KlientId, K.Anmerkung\n"
                              "from GruppeKontakt K\n"
                              "where K.GruppeTerminId in (Select T.Id from GruppeTermin T "
                              "where T.GruppeInformationId = :Id);";

// What one load yields: the group with its dates and participants, plus its attendance records
// beside it.
struct TGeladen {
  TBOGruppeInformation Gruppe;
  TBOGruppeKontaktListe Kontakte;
};

void bareLoad(TDMMain& dm, int id, TGeladen& out)
{
  // All four queries share one guarded transaction, which is committed only after the last one.
  TTransactionGuard transaction(dm);
  fb::Transaction& t = dm.Transaction();
  TBOGruppeInformation& g = out.Gruppe;
  {
    fb::Query q(t, kGruppe);
    q.setInt("Id", id);
    // The single row is read straight after the cursor opens; each braced block ends its query and
    // cursor before the next query starts.
    fb::Cursor cursor(q);
    g.SetId(q.field("Id").asInt());
    g.SetKurzbezeichnung(q.field("Kurzbezeichnung").asText());
    g.SetGruppeArtId(q.field("GruppeArtId").asInt());
    g.GruppeArtName = q.field("GruppeArtName").asText();
    g.SetBetreuerId(q.field("BetreuerId").asInt());
    g.BetreuerName = q.field("BetreuerName").asText();
    // Active is stored as text, and only "T" counts as true.
    g.SetIstAktiv(q.field("IstAktiv").asText() == QLatin1String("T"));
    g.LaufendeNummer = q.field("LaufendeNummer").asInt();
  }
  // Cleared first so that loading into a reused TGeladen does not add to earlier entries.
  g.TerminListe().Clear();
  {
    fb::Query q(t, kTermine);
    q.setInt("Id", id);
    fb::Cursor cursor(q);
    for (; !q.eof(); q.next()) {
      auto* termin = new TBOGruppeTermin;
      termin->SetId(q.field("Id").asInt());
      termin->Name = q.field("Name").asText();
      termin->Datum = q.field("Datum").asDate();
      termin->Einheit = q.field("Einheit").asInt();
      termin->GruppeArtId = q.field("GruppeArtId").asInt();
      termin->BetreuerId = q.field("BetreuerId").asInt();
      // Taken from the parameter, since the query filtered on it.
      termin->GruppeInformationId = id;
      g.TerminListe().Add(termin);
    }
  }
  g.KlientListe().Clear();
  {
    fb::Query q(t, kKlienten);
    // Built once outside the loop and reopened for each student with a new KlientId.
    fb::Query studium(t, kStudium);
    q.setInt("Id", id);
    fb::Cursor cursor(q);
    for (; !q.eof(); q.next()) {
      auto* k = new TBOKlientGruppe;
      k->SetId(q.field("Id").asInt());
      k->Nachname = q.field("Nachname").asText();
      k->Vorname = q.field("Vorname").asText();
      k->Nummer = q.field("Nummer").asText();
      k->Name = FormatKlientName(k->Vorname, k->Nachname, k->Nummer, q.field("Pseudonym").asText(), false);
      k->PosInList = q.field("PosInList").asInt();
      // Status "W" skips the semester and the study query. With the seed data only odd
      // participants run the query, so 40 participants give 20 study queries.
      if (q.field("Status").asText() == QLatin1String("W")) {
        k->Studienrichtung = QStringLiteral("Werber");
      } else {
        k->Semester = SemesterCount(q.field("Studiumbeginn").asDate());
        studium.setInt("KlientId", k->Id());
        fb::Cursor s(studium);
        // A student without a chosen field of study shows as "Unbekannt".
        k->Studienrichtung = studium.eof() ? QStringLiteral("Unbekannt") : studium.field("Name").asText();
      }
      g.KlientListe().Add(k);
    }
  }
  // Anmerkung is selected but not copied.
  out.Kontakte.Clear();
  {
    fb::Query q(t, kKontakte);
    q.setInt("Id", id);
    fb::Cursor cursor(q);
    for (; !q.eof(); q.next()) {
      auto* k = new TBOGruppeKontakt;
      k->SetId(q.field("Id").asInt());
      k->GruppeTerminId = q.field("GruppeTerminId").asInt();
      k->KlientId = q.field("KlientId").asInt();
      out.Kontakte.Add(k);
    }
  }
  transaction.commit();
}

// Only the id is set before loading; the same filter, built on the group with all active states,
// drives dates, participants and contacts, and all four steps run inside one Execute call.
void layerLoad(TDatabaseLayer& layer, const TBOAnwender& user, int id, TGeladen& out)
{
  TBOGruppeInformation& g = out.Gruppe;
  g.SetId(id);
  TEnumerateForGruppeInformation filter;
  filter.CreateInit(&g, TActiveStatus::asAll);
  layer.Execute([&] {
    layer.Load(g);
    layer.EnumerateFiltered(TBOGruppeTermin::StaticClass(), &filter, g.TerminListe(), &user);
    layer.EnumerateFiltered(TBOKlientGruppe::StaticClass(), &filter, g.KlientListe(), &user);
    layer.EnumerateFiltered(TBOGruppeKontakt::StaticClass(), &filter, out.Kontakte, &user);
  });
}

// Every cell of the matrix marked, as new records.
void allMarks(const TBOGruppeInformation& g, TBOGruppeKontaktListe& marks)
{
  marks.Clear();
  for (int r = 0; r < g.KlientListe().Count(); ++r)
    for (int c = 0; c < g.TerminListe().Count(); ++c)
      marks.AddKontakt(g.TerminListe().Items(c)->Id(), g.KlientListe().Items(r)->Id());
}

// Both statements are prepared once and run for every mark in one transaction, so 1200 marks mean
// 2400 statement runs.
void bareSave(TDMMain& dm, TBOGruppeKontaktListe& marks)
{
  TTransactionGuard transaction(dm);
  // Each open advances the generator by one, so every mark takes a fresh id.
  fb::Query next(dm.Transaction(), "Select GEN_ID(GEN_GRUPPEKONTAKTID,1) as NewId from RDB$DATABASE;");
  fb::Query insert(dm.Transaction(), "insert into GruppeKontakt(Id, GruppeTerminId, KlientId, Anmerkung)\n"
                                     "Values (:Id, :GruppeTerminId, :KlientId, :Anmerkung);");
  for (int i = 0; i < marks.Count(); ++i) {
    TBOGruppeKontakt* k = marks.Kontakt(i);
    int id = -1;
    {
      fb::Cursor cursor(next);
      id = next.field(0).asInt();
    }
    insert.setInt("Id", id);
    insert.setInt("GruppeTerminId", k->GruppeTerminId);
    insert.setInt("KlientId", k->KlientId);
    insert.setNull("Anmerkung");
    insert.execute();
    // The new id goes back into the mark, as the layer's save does.
    k->SetId(id);
  }
  transaction.commit();
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({"teilnehmer", "Teilnehmer der Gruppe", "N", "40"});
  parser.addOption({"termine", "Termine der Gruppe", "N", "30"});
  parser.addOption({"runden", "Runden (die beste zählt)", "N", "5"});
  parser.process(app);
  // A value that is not a number reads as 0, which gives an empty matrix; the round count is
  // raised to at least 1.
  const int teilnehmer = parser.value("teilnehmer").toInt();
  const int termine = parser.value("termine").toInt();
  const int runden = qMax(1, parser.value("runden").toInt());

  QTemporaryDir temp;
  fb::ConnectionParams params;
  params.path = temp.filePath("gruppen.fdb");
  // Any std::exception from setup or the rounds prints "Fehler" and exits with 1.
  try {
    velmora::createDatabase(params);
    TDMMain dm;
    dm.SetDBPath(params.path);
    dm.Connect();
    TDatabaseLayerIBX layer;
    layer.SetDMMain(&dm);
    layer.SetKlientNurAlsNummer(false);
    // Registered before the first layer call, which needs the group's data modules.
    RegisterDataModules(layer);
    TBOAnwender user;
    user.IstEingeschraenkt = false;

    // Seed rows all use id 1, and the later inserts and the group refer to these ids.
    exec(dm,
         "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Anna Berger', 1, 1, 'T')");
    exec(dm, "insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec(dm, "insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
             "values (1, 'Gruppe', 1, 5, 5)");
    exec(dm, "insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
    exec(dm, "insert into Studienrichtung (Id, Name, PosInList) values (1, 'Informatik', 1)");
    // Every second participant a student with a field of study.
    for (int k = 1; k <= teilnehmer; ++k) {
      // %1 fills Id, Nummer and Nachname: k = 3 gives Id 3, 'N-3', 'Nachname3' and status 'S';
      // even k get 'W'.
      exec(dm, QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname, "
                       "StudiumBeginn) values (%1, 'w', '%2', 'T', 'N-%1', 'Nachname%1', 'Eva', '2023-10-01')")
                   .arg(k)
                   .arg(k % 2 ? "S" : "W"));
      // The study row reuses the participant's id as its own.
      if (k % 2)
        exec(dm, QString("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, "
                         "IstPflichtkombination) values (%1, %1, 1, 'T', 'F')")
                     .arg(k));
    }
    TBOGruppeInformation gruppe;
    gruppe.SetKurzbezeichnung(QStringLiteral("Große Gruppe"));
    gruppe.SetGruppeArtId(1);
    gruppe.SetBetreuerId(1);
    gruppe.SetIstAktiv(true);
    for (int k = 1; k <= teilnehmer; ++k)
      gruppe.AddKlient(k, QString());
    // Weekly from 2025-01-07: the second date is 14 January, and the thirtieth is 29 July.
    for (int c = 0; c < termine; ++c)
      gruppe.AddTermin(2, QDate(2025, 1, 7).addDays(7 * c));
    // Saving through the layer assigns the group id read next.
    layer.Execute([&] { layer.Save(gruppe); });
    const int id = gruppe.Id();
    TGeladen geladen;
    // Both sides build their marks from this load, so they write the same pairs.
    layerLoad(layer, user, id, geladen);
    // Removes every attendance record of the group's dates, so each run starts from an empty
    // table.
    const QString loeschen = QString("delete from GruppeKontakt where GruppeTerminId in (select Id from GruppeTermin "
                                     "where GruppeInformationId = %1)")
                                 .arg(id);

    qint64 bestLayerSave = -1, bestBareSave = -1, bestLayerLoad = -1, bestBareLoad = -1;
    auto keepBest = [](qint64& best, qint64 v) { best = best < 0 ? v : qMin(best, v); };
    QElapsedTimer timer;
    // viaLayer sets cells, and byHand compares against it; round 0 must run viaLayer first so that
    // cells is set before any comparison.
    int cells = 0, loaded = 0;
    // Each round writes and reads once through the layer and once by hand, in
    // turns first: the deletes between them leave the table in the same state.
    auto viaLayer = [&] {
      TBOGruppeKontaktListe marks;
      allMarks(geladen.Gruppe, marks);
      cells = marks.Count();
      // start() restarts the timer, so only the save is measured here.
      timer.start();
      layer.Execute([&] { layer.Save(marks); });
      keepBest(bestLayerSave, timer.nsecsElapsed());
      TGeladen read;
      timer.start();
      layerLoad(layer, user, id, read);
      keepBest(bestLayerLoad, timer.nsecsElapsed());
      loaded = read.Kontakte.Count();
      exec(dm, loeschen);
    };
    auto byHand = [&] {
      TBOGruppeKontaktListe marks;
      allMarks(geladen.Gruppe, marks);
      timer.start();
      bareSave(dm, marks);
      keepBest(bestBareSave, timer.nsecsElapsed());
      TGeladen read;
      timer.start();
      bareLoad(dm, id, read);
      keepBest(bestBareLoad, timer.nsecsElapsed());
      exec(dm, loeschen);
      // The hand-written load must return every mark, participant and date.
      return read.Kontakte.Count() == cells && read.Gruppe.KlientListe().Count() == teilnehmer &&
             read.Gruppe.TerminListe().Count() == termine;
    };
    for (int round = 0; round < runden; ++round) {
      bool same = true;
      // Odd rounds swap the order, so neither side always runs on a freshly emptied table first.
      if (round % 2) {
        same = byHand();
        viaLayer();
      } else {
        viaLayer();
        same = byHand();
      }
      if (!same || loaded != cells) {
        print(QStringLiteral("Unterschiedliche Zeilenzahl"));
        return 1;
      }
    }
    print(QStringLiteral("Anwesenheitsmatrix: %1 Teilnehmer × %2 Termine, %3 Anwesenheiten; beste von %4 Runden")
              .arg(teilnehmer)
              .arg(termine)
              .arg(cells)
              .arg(runden));
    // The description is left-aligned in 30 characters, and the ratio is layer time over hand
    // time.
    auto line = [](const QString& what, qint64 layerNs, qint64 bareNs) {
      print(QStringLiteral("  %1: Schicht %2 ms, blank %3 ms, Verhältnis %4")
                .arg(what, -30)
                .arg(layerNs / 1e6, 8, 'f', 1)
                .arg(bareNs / 1e6, 8, 'f', 1)
                .arg(double(layerNs) / bareNs, 6, 'f', 2));
    };
    line(QStringLiteral("Laden (Gruppe, Termine, Teilnehmer, Anwesenheiten)"), bestLayerLoad, bestBareLoad);
    line(QStringLiteral("Speichern (alle Anwesenheiten neu)"), bestLayerSave, bestBareSave);
  } catch (const std::exception& e) {
    print(QStringLiteral("Fehler: %1").arg(QString::fromUtf8(e.what())));
    return 1;
  }
  return 0;
}

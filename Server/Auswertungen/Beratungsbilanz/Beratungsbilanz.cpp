/*
 * Evaluates the counselling done by counsellors with BetreuerArtId 1 up to the period's end into a
 * table of statistic rows and passes it to the report. DoEvaluate counts topics and universities
 * first, sizes FStatistik as 19 fixed rows plus one per topic and one per university, and reads
 * their names and positions; four passes then add persons and units of contact to the rows. Each
 * row holds persons split into single/group and events, and Kontakte indexed by report category
 * and session kind. TransferToReport turns the rows into nested variant lists; the period's start
 * is not used.
 */
#include "Server/Auswertungen/Beratungsbilanz/Beratungsbilanz.h"

#include "Server/Auswertungen/Common/EvaluatorQuery.h"

#include <cmath>

namespace {

// "E" single sessions, "G"/"W" group work and workshops, everything else events.
int sitzungsartIndex(const QVariant& art)
{
  // Blanks around the code are ignored, so " G " counts as group work; an empty or null value
  // falls to events.
  const QString a = art.toString().trimmed();
  if (a == QLatin1String("E"))
    return 0;
  if (a == QLatin1String("G") || a == QLatin1String("W"))
    return 1;
  return 2;
}

// Events are reported under the event category of their kind of counselling.
int kategorie(int sitzungsart, int berichtId, int vBerichtId)
{
  // Single and group sessions take berichtId, events take vBerichtId; a key of 1 to 6 gives
  // category 0 to 5, and anything else, including 0 from a null, gives category 6. Example: art 2
  // with vBerichtId 3 gives category 2.
  const int key = sitzungsart < 2 ? berichtId : vBerichtId;
  return key >= 1 && key <= 6 ? key - 1 : 6;
}

// Age classes are under 20, 20 to 25, 26 to 30 and over 30; 25 gives 1 and 26 gives 2.
int altersklasse(int jahre)
{
  if (jahre < 20)
    return 0;
  if (jahre <= 25)
    return 1;
  if (jahre <= 30)
    return 2;
  return 3;
}

// Units per client fall into up to 5, 6 to 10, 11 to 20 and over 20; 12 gives 2.
int frequenzklasse(int einheiten)
{
  if (einheiten <= 5)
    return 0;
  if (einheiten <= 10)
    return 1;
  if (einheiten <= 20)
    return 2;
  return 3;
}

QVariantList ints(std::initializer_list<int> values)
{
  QVariantList list;
  for (int v : values)
    list << v;
  return list;
}

}  // namespace

QString TZALBeratungsbilanz::description() const
{
  return QStringLiteral("Psychologische Fallarbeit");
}

// The maps and positions are cleared so that a second run on the same object starts from nothing;
// FStatistik is replaced below.
void TZALBeratungsbilanz::DoEvaluate(IZAL3Connection* connection, const QDate& /*from*/, const QDate& to)
{
  FBis = to;
  FMapThemen.clear();
  FMapBildungsinstitution.clear();
  FPosThemen.clear();
  FPosBildungsinstitution.clear();

  auto anzahl = [&](const QString& sql) {
    zal3::Query q(connection, sql);
    q.open();
    // A query without rows counts as 0.
    const int n = q.eof() ? 0 : intOrDefault(q.value(QStringLiteral("Wert")), 0);
    q.close();
    return n;
  };
  message(QStringLiteral("Abfrage Anzahl Bildungsinstitutionen"), 0);
  const int u = anzahl(QStringLiteral("Select count(*) Wert from Universitaet where Id<>0;"));
  nextRecord();
  message(QStringLiteral("Abfrage Anzahl Themen"), 0);
  const int t = anzahl(QStringLiteral("Select count(*) Wert from Thema where Id<>0;"));
  nextRecord();

  // The fixed blocks that TransferToReport reads, 1 + 2 + 4 + 8 + 4 rows, fill the first 19;
  // topics follow, then universities. With 5 topics and 3 universities there are 27 rows, with
  // topics at 19 to 23 and universities at 24 to 26.
  FStatistik = QVector<TStatistikZeile>(19 + t + u);
  FZeileErstesThema = 19;
  FZeileErsteBildungseinheit = 19 + t;

  message(QStringLiteral("Abfrage Übersicht Themen"), 0);
  // The counts come first because readMap stops at them, so a map never names more entries than
  // rows were made for.
  readMap(connection, QStringLiteral("Select Id, Name, PosInList from Thema where Id<>0 order by PosInList;"), t,
          FMapThemen, FPosThemen);
  message(QStringLiteral("Abfrage Übersicht Bildungsinstitutionen"), 0);
  readMap(connection, QStringLiteral("Select Id, Name, PosInList from Universitaet where Id<>0 order by PosInList;"), u,
          FMapBildungsinstitution, FPosBildungsinstitution);

  message(QStringLiteral("Abfrage Beratungszeitpunkt"), 0);
  evaluateZeitpunkt(connection);
  nextRecord();
  message(QStringLiteral("Abfrage Bildungsinstitutionen"), 0);
  evaluateBildungsinstitutionen(connection);
  nextRecord();
  message(QStringLiteral("Abfrage Insgesamt, Alter, Geschlecht"), 0);
  evaluateInsgesamt(connection);
  nextRecord();
  message(QStringLiteral("Abfrage Themen"), 0);
  evaluateThemen(connection);
  nextRecord();
}

// positions maps an Id to its index in PosInList order, which is also its row offset within the
// block.
void TZALBeratungsbilanz::readMap(IZAL3Connection* connection, const QString& sql, int limit, QList<TDBInfo>& map,
                                  QHash<int, int>& positions)
{
  zal3::Query q(connection, sql);
  q.open();
  while (!q.eof() && map.size() < limit) {
    const TDBInfo info{intOrDefault(q.value(QStringLiteral("Id")), 0), textOrEmpty(q.value(QStringLiteral("Name")))};
    positions.insert(info.Id, int(map.size()));
    map << info;
    nextRecord();
    q.next();
  }
  q.close();
}

// Status W gives class 0, U gives class 1 and F gives class 7. Any other status needs a start of
// studies and gets 1 plus the whole years from it to FBis, kept between 1 and 6. The eight classes
// fill the eight rows of the Zeitpunkt block.
int TZALBeratungsbilanz::zeitpunktKlasse(int klientId, const QString& status, const QVariant& studiumbeginn) const
{
  if (status == QLatin1String("W"))
    return 0;
  if (status == QLatin1String("F"))
    return 7;
  if (status == QLatin1String("U"))
    return 1;
  const QDate beginn = studiumbeginn.isNull() ? QDate() : studiumbeginn.toDate();
  if (!beginn.isValid())
    throw zal3::Error(ZE_INVALIDARG, QStringLiteral("Der Studienbeginn von Klient %1 fehlt: ein leerer Wert kann nicht "
                                                    "in ein Datum umgewandelt werden.")
                                         .arg(klientId));
  // Whole years of 365.25 days, counted in milliseconds as the class always was.
  const double ms = double(beginn.daysTo(FBis)) * 86400000.0;
  // Example: 1095 days give 2.998 years, truncated to 2, so class 3; 1096 days give class 4; -400
  // days give -1, which the bound below raises to class 1.
  const int jahre = int(std::trunc(ms / (365.25 * 86400000.0)));
  // A start of studies after the period's end would otherwise fall into other blocks' rows.
  return qBound(1, 1 + jahre, 6);
}

void TZALBeratungsbilanz::evaluateZeitpunkt(IZAL3Connection* connection)
{
  // The left join leaves Studiumbeginn null for a client without a BekannterKlient row;
  // zeitpunktKlasse then throws unless the status names a class itself.
  zal3::Query personen(
      connection,
      QStringLiteral(
          "select distinct K.Id, K.Anzahl, K.Status, K.Typ, B.Studiumbeginn from klient K left join BekannterKlient B "
          "on K.Id = B.KlientId where K.Id in (Select KlientId from Sitzung S join Betreuer B on B.id=S.BetreuerId "
          "where B.BetreuerArtId=1);"));
  personen.open();
  while (!personen.eof()) {
    const int id = intOrDefault(personen.value(QStringLiteral("Id")), 0);
    const int klasse = zeitpunktKlasse(id, textOrEmpty(personen.value(QStringLiteral("Status"))).trimmed(),
                                       personen.value(QStringLiteral("Studiumbeginn")));
    TStatistikZeile& zeile = FStatistik[kZeileErsterZeitpunkt + klasse];
    // A client of Typ 2 adds its Anzahl to the event persons; any other client counts as one
    // single or group person.
    if (intOrDefault(personen.value(QStringLiteral("Typ")), 0) != 2)
      zeile.AnzahlPersonenEinzelGruppe += 1;
    else
      zeile.AnzahlPersonenVeranstaltung += intOrDefault(personen.value(QStringLiteral("Anzahl")), 0);
    personen.next();
  }
  personen.close();

  // Units of counsellors of kind 1 only, like the persons above.
  zal3::Query einheiten(
      connection,
      QStringLiteral(
          "select S.KlientId, S.Einheit, S.Art, S.BeratungsartId, B.BeratungsartBerichtId, B.VBeratungsartBerichtId "
          "from Sitzung S join Beratungsart B on B.Id = S.BeratungsartId join Betreuer BT on BT.Id = S.BetreuerId "
          "where BT.BetreuerArtId = 1;"));
  zal3::Query klient(
      connection,
      QStringLiteral(
          "select K.Anzahl, K.Status, B.StudiumBeginn from Klient K left join BekannterKlient B on K.Id = B.KlientId "
          "where K.Id = :KlientId;"));
  struct KlientKlasse {
    int anzahl;
    int klasse;
  };
  QHash<int, KlientKlasse> klienten;  // the same answer for a client within one snapshot
  einheiten.open();
  while (!einheiten.eof()) {
    const int id = intOrDefault(einheiten.value(QStringLiteral("KlientId")), 0);
    auto found = klienten.constFind(id);
    // Each client is queried and classified once; a session whose client is missing aborts the
    // evaluation.
    if (found == klienten.constEnd()) {
      klient.setInt(QStringLiteral("KlientId"), id);
      klient.open();
      if (klient.eof())
        throw zal3::Error(ZE_FAIL, QStringLiteral("Klient %1 der Sitzungen wurde nicht gefunden.").arg(id));
      const KlientKlasse k{intOrDefault(klient.value(QStringLiteral("Anzahl")), 0),
                           zeitpunktKlasse(id, textOrEmpty(klient.value(QStringLiteral("Status"))).trimmed(),
                                           klient.value(QStringLiteral("StudiumBeginn")))};
      // The query is closed before the next setInt, so that it can be reopened for the next
      // client.
      klient.close();
      found = klienten.insert(id, k);
    }
    const int art = sitzungsartIndex(einheiten.value(QStringLiteral("Art")));
    const int kat = kategorie(art, intOrDefault(einheiten.value(QStringLiteral("BeratungsartBerichtId")), 0),
                              intOrDefault(einheiten.value(QStringLiteral("VBeratungsartBerichtId")), 0));
    // A null Einheit counts as 1 unit and is multiplied by the client's Anzahl: Einheit 2 for a
    // client with Anzahl 3 adds 6.
    FStatistik[kZeileErsterZeitpunkt + found->klasse].Kontakte[kat][art] +=
        intOrDefault(einheiten.value(QStringLiteral("Einheit")), 1) * found->anzahl;
    einheiten.next();
  }
  einheiten.close();
}

void TZALBeratungsbilanz::evaluateBildungsinstitutionen(IZAL3Connection* connection)
{
  // Sessions reach a university through the client's chosen studies, their faculty and the
  // faculty's university; only studies with IstPflichtkombination 'F' count.
  const QString joins = QStringLiteral(
      "from    Sitzung S    join Betreuer B on B.Id = S.BetreuerId    join Klient K on K.Id = S.KlientId    "
      "join GewaehltesStudium G on G.KlientId = S.KlientId    "
      "join ZStudienrichtungFakultaet Z on Z.StudienrichtungId = G.StudienrichtungId    "
      "join Fakultaet F on F.Id = Z.FakultaetId ");
  const QString where = QStringLiteral("where   (G.IstPflichtkombination='F') and (B.BetreuerArtId=1)");
  // An UniversitaetId missing from FPosBildungsinstitution, a null included, takes position 0 and
  // is counted in the first university's row.
  auto zeile = [&](const QVariant& universitaetId) -> TStatistikZeile* {
    // Without universities there is no row to count in.
    if (FMapBildungsinstitution.isEmpty())
      return nullptr;
    return &FStatistik[FZeileErsteBildungseinheit + FPosBildungsinstitution.value(intOrDefault(universitaetId, 0), 0)];
  };

  message(QStringLiteral("Anzahl Personen für Bildungsinstitutionen zusammenstellen"), 0);
  // distinct over client and university counts a client once per university, so a client studying
  // at two universities appears in both rows.
  zal3::Query personen(connection, QStringLiteral("select distinct S.KlientId, F.UniversitaetId ") + joins + where);
  personen.open();
  while (!personen.eof()) {
    if (TStatistikZeile* z = zeile(personen.value(QStringLiteral("UniversitaetId"))))
      z->AnzahlPersonenEinzelGruppe += 1;
    nextRecord();
    personen.next();
  }
  personen.close();

  message(QStringLiteral("Aufteilung der Kontakte für Bildungsinstitutionen zusammenstellen"), 0);
  zal3::Query kontakte(
      connection, QStringLiteral("select F.UniversitaetId, S.Art, S.BeratungsartId, BR.BeratungsartBerichtId, "
                                 "BR.VBeratungsartBerichtId, sum(S.Einheit) SumEinheit ") +
                      joins + QStringLiteral("join Beratungsart BR on BR.Id = S.BeratungsartId ") + where +
                      QStringLiteral(" group by F.UniversitaetId, S.Art, S.BeratungsartId, BR.BeratungsartBerichtId, "
                                     "BR.VBeratungsartBerichtId"));
  kontakte.open();
  while (!kontakte.eof()) {
    if (TStatistikZeile* z = zeile(kontakte.value(QStringLiteral("UniversitaetId")))) {
      const int art = sitzungsartIndex(kontakte.value(QStringLiteral("Art")));
      const int kat = kategorie(art, intOrDefault(kontakte.value(QStringLiteral("BeratungsartBerichtId")), 0),
                                intOrDefault(kontakte.value(QStringLiteral("VBeratungsartBerichtId")), 0));
      // Units here are summed per group as they are, without the client's Anzahl, and a null sum
      // adds 0.
      z->Kontakte[kat][art] += intOrDefault(kontakte.value(QStringLiteral("SumEinheit")), 0);
    }
    nextRecord();
    kontakte.next();
  }
  kontakte.close();
}

void TZALBeratungsbilanz::evaluateInsgesamt(IZAL3Connection* connection)
{
  // Wert is the client's sum of Einheit without Anzahl, and it picks the frequency class.
  zal3::Query klienten(
      connection,
      QStringLiteral(
          "Select S.KlientId, K.Anzahl, K.Typ,       cast (sum(S.Einheit) as Integer) Wert,        K.Geburtsdatum, "
          "K.Sex from Sitzung S join Klient K on K.Id = S.KlientId      join Betreuer B on B.Id = S.BetreuerId "
          "where B.BetreuerArtId = 1 group by S.KlientId, K.Anzahl, K.Typ, K.Geburtsdatum, K.Sex;"));
  // The units per client and report category are summed as Einheit times Anzahl; the query is
  // reopened with KId for each client.
  zal3::Query einheiten(
      connection,
      QStringLiteral(
          "Select cast (sum(S.Einheit*K.Anzahl) as integer) Wert, S.BeratungsartId,   S.Art, BR.BeratungsartBerichtId, "
          "BR.VBeratungsartBerichtId from Sitzung S join Klient K on K.Id = S.KlientId      join Betreuer B on B.Id = "
          "S.BetreuerId      join Beratungsart BR on BR.Id = S.BeratungsartId where (B.BetreuerArtId = 1)      and "
          "(S.KlientId = :KId) group by S.BeratungsartId, S.Art, BR.BeratungsartBerichtId, "
          "BR.VBeratungsartBerichtId;"));
  klienten.open();
  while (!klienten.eof()) {
    const int id = intOrDefault(klienten.value(QStringLiteral("KlientId")), 0);
    const QVariant geburtsdatum = klienten.value(QStringLiteral("Geburtsdatum"));
    if (geburtsdatum.isNull() || !geburtsdatum.toDate().isValid())
      throw zal3::Error(ZE_INVALIDARG, QStringLiteral("Das Geburtsdatum von Klient %1 fehlt: ein leerer Wert kann "
                                                      "nicht in ein Datum umgewandelt werden.")
                                           .arg(id));
    // Only "m" selects the second sex row; every other value, an empty one included, goes to the
    // first.
    const bool maennlich = textOrEmpty(klienten.value(QStringLiteral("Sex"))).trimmed() == QLatin1String("m");
    // Each client counts in four rows at once: frequency, age, sex and the total. Age is the
    // difference of the years only, so a client born 22 years before FBis's year is in class 1
    // whatever the month.
    const int zeilen[4] = {
        kZeileErsteFrequenz + frequenzklasse(intOrDefault(klienten.value(QStringLiteral("Wert")), 0)),
        kZeileErstesAlter + altersklasse(FBis.year() - geburtsdatum.toDate().year()),
        maennlich ? kZeileErstesGeschlecht + 1 : kZeileErstesGeschlecht,
        kZeileInsgesamt,
    };
    // As in evaluateZeitpunkt, Typ 2 adds Anzahl to the event persons, and any other client counts
    // as one.
    const bool kopfzahl = intOrDefault(klienten.value(QStringLiteral("Typ")), 0) == 2;
    const int anzahl = intOrDefault(klienten.value(QStringLiteral("Anzahl")), 0);
    for (int z : zeilen) {
      if (kopfzahl)
        FStatistik[z].AnzahlPersonenVeranstaltung += anzahl;
      else
        FStatistik[z].AnzahlPersonenEinzelGruppe += 1;
    }

    einheiten.setInt(QStringLiteral("KId"), id);
    einheiten.open();
    while (!einheiten.eof()) {
      const int art = sitzungsartIndex(einheiten.value(QStringLiteral("Art")));
      const int kat = kategorie(art, intOrDefault(einheiten.value(QStringLiteral("BeratungsartBerichtId")), 0),
                                intOrDefault(einheiten.value(QStringLiteral("VBeratungsartBerichtId")), 0));
      const int wert = intOrDefault(einheiten.value(QStringLiteral("Wert")), 0);
      // The same units go to all four rows of the client.
      for (int z : zeilen)
        FStatistik[z].Kontakte[kat][art] += wert;
      nextRecord();
      einheiten.next();
    }
    einheiten.close();
    nextRecord();
    klienten.next();
  }
  klienten.close();
}

void TZALBeratungsbilanz::evaluateThemen(IZAL3Connection* connection)
{
  // Without topics there is no row to count in.
  auto zeile = [&](const QVariant& themaId) -> TStatistikZeile* {
    if (FMapThemen.isEmpty())
      return nullptr;
    // A ThemaId that is not among the topics, a null included, takes position 0 and lands in the
    // first topic's row.
    return &FStatistik[FZeileErstesThema + FPosThemen.value(intOrDefault(themaId, 0), 0)];
  };

  // distinct over topic, Anzahl, client and Art lists a client once per session kind used under a
  // topic; each listing adds the client's Anzahl, not 1.
  zal3::Query personen(connection, QStringLiteral("select distinct S.ThemaId, K.Anzahl, S.KlientId, S.Art from Sitzung "
                                                  "S   join Klient K on K.Id = S.KlientId   "
                                                  "join Betreuer B on B.Id = S.BetreuerId where B.BetreuerArtId = 1;"));
  personen.open();
  while (!personen.eof()) {
    if (TStatistikZeile* z = zeile(personen.value(QStringLiteral("ThemaId")))) {
      const int anzahl = intOrDefault(personen.value(QStringLiteral("Anzahl")), 0);
      if (sitzungsartIndex(personen.value(QStringLiteral("Art"))) == 2)
        z->AnzahlPersonenVeranstaltung += anzahl;
      else
        z->AnzahlPersonenEinzelGruppe += anzahl;
    }
    nextRecord();
    personen.next();
  }
  personen.close();

  zal3::Query einheiten(
      connection,
      QStringLiteral(
          "Select K.Anzahl, S.Einheit, S.ThemaId, S.Art, S.BeratungsartId, BR.VBeratungsartBerichtId, "
          "BR.BeratungsartBerichtId from Sitzung S      join Betreuer B on B.Id = S.BetreuerId      join Klient K on "
          "K.Id = S.KlientId      join Beratungsart BR on BR.Id = S.BeratungsartId where (B.BetreuerArtId=1)"));
  einheiten.open();
  while (!einheiten.eof()) {
    if (TStatistikZeile* z = zeile(einheiten.value(QStringLiteral("ThemaId")))) {
      const int art = sitzungsartIndex(einheiten.value(QStringLiteral("Art")));
      const int kat = kategorie(art, intOrDefault(einheiten.value(QStringLiteral("BeratungsartBerichtId")), 0),
                                intOrDefault(einheiten.value(QStringLiteral("VBeratungsartBerichtId")), 0));
      // Unlike evaluateZeitpunkt, a null Einheit counts as 0 here; each session adds Anzahl times
      // Einheit.
      z->Kontakte[kat][art] += intOrDefault(einheiten.value(QStringLiteral("Anzahl")), 0) *
                               intOrDefault(einheiten.value(QStringLiteral("Einheit")), 0);
    }
    nextRecord();
    einheiten.next();
  }
  einheiten.close();
}

// Builds one row as two lists. The first holds the name, the single/group persons, a triple of
// single units, group units and their sum for each of categories 0 to 3, and the triple of totals.
// The second holds the name, the event persons, the event units of categories 0 to 5 and their
// sum. Example: 4 single and 2 group units in category 0 give [4, 2, 6].
QVariant TZALBeratungsbilanz::blockZeile(int zeile, const QString& name) const
{
  const TStatistikZeile& z = FStatistik[zeile];
  QVariantList teil0{name, z.AnzahlPersonenEinzelGruppe};
  int summe[3] = {0, 0, 0};
  for (int kat = 0; kat < 4; ++kat) {
    const int einzel = z.Kontakte[kat][0];
    const int gruppe = z.Kontakte[kat][1];
    teil0 << QVariant(ints({einzel, gruppe, einzel + gruppe}));
    summe[0] += einzel;
    summe[1] += gruppe;
    summe[2] += einzel + gruppe;
  }
  teil0 << QVariant(ints({summe[0], summe[1], summe[2]}));

  QVariantList teil1{name, z.AnzahlPersonenVeranstaltung};
  int veranstaltungen = 0;
  for (int kat = 0; kat < 6; ++kat) {
    teil1 << z.Kontakte[kat][2];
    veranstaltungen += z.Kontakte[kat][2];
  }
  teil1 << veranstaltungen;
  return QVariantList{QVariant(teil0), QVariant(teil1)};
}

void TZALBeratungsbilanz::TransferToReport(IZAL3Report* report)
{
  message(QStringLiteral("Zusammenstellen der Daten"), 0);
  message(QStringLiteral("Zeilen anlegen"), 0);
  // bereich makes unnamed rows, and benannt takes each row's name from the map at the same index;
  // map.value gives an empty name where the map holds fewer entries than there are rows.
  auto bereich = [&](int erste, int anzahl) {
    QVariantList block;
    for (int i = 0; i < anzahl; ++i)
      block << blockZeile(erste + i, QString());
    return block;
  };
  auto benannt = [&](int erste, const QList<TDBInfo>& map, int anzahl) {
    QVariantList block;
    for (int i = 0; i < anzahl; ++i)
      block << blockZeile(erste + i, map.value(i).Name);
    return block;
  };

  message(QStringLiteral("Daten werden übertragen"), 0);
  QVariantList daten;
  daten << QVariant(bereich(kZeileInsgesamt, 1));
  message(QStringLiteral("Auswertung Insgesamt übertragen"), 0);
  daten << QVariant(bereich(kZeileErstesGeschlecht, 2));
  message(QStringLiteral("Auswertung Geschlecht übertragen"), 0);
  daten << QVariant(bereich(kZeileErstesAlter, 4));
  message(QStringLiteral("Auswertung Alter übertragen"), 0);
  daten << QVariant(bereich(kZeileErsterZeitpunkt, 8));
  message(QStringLiteral("Auswertung Beratungszeitpunkt übertragen"), 0);
  // The universities' block runs to the end of FStatistik and the topics' block up to the first
  // university row, so both have one row per counted entry.
  daten << QVariant(benannt(FZeileErsteBildungseinheit, FMapBildungsinstitution,
                            int(FStatistik.size()) - FZeileErsteBildungseinheit));
  message(QStringLiteral("Daten Bildungsinstitutionen übertragen"), 0);
  daten << QVariant(bereich(kZeileErsteFrequenz, 4));
  message(QStringLiteral("Daten Frequenz  übertragen"), 0);
  daten << QVariant(benannt(FZeileErstesThema, FMapThemen, FZeileErsteBildungseinheit - FZeileErstesThema));
  message(QStringLiteral("Daten Themen übertragen"), 0);
  message(QStringLiteral("Datenzusammenstellung fertig"), 0);

  ZVariant v;
  ZVariantInit(&v);
  // AddFallarbeit is called only when the conversion succeeded; v is cleared before zal3::check
  // sees the result, so it is released on either path.
  ZResult r = zal3::fromQVariant(daten, &v);
  if (ZSUCCEEDED(r))
    r = report->AddFallarbeit(&v);
  ZVariantClear(&v);
  zal3::check(r);
}

// --- module entry points ---------------------------------------------------------

ZAL3_EXPORT ZResult DllRegisterServer()
{
  // Registration and removal name the same class id and evaluator category.
  return zal3::registerClass(CLSID_ZAL3Beratungsbilanz, QStringLiteral("ZAL3Beratungsbilanz"),
                             QStringLiteral("Psychologischen Fallarbeit"), CATID_ZAL3Evaluators,
                             zal3::evaluatorCategoryDescription(), reinterpret_cast<const void*>(&DllRegisterServer));
}

ZAL3_EXPORT ZResult DllUnregisterServer()
{
  return zal3::unregisterClass(CLSID_ZAL3Beratungsbilanz, CATID_ZAL3Evaluators);
}

ZAL3_EXPORT ZResult ZAL3GetClassObject(const ZGuid* clsid, const ZGuid* iid, void** object)
{
  return zal3::createObject<TZALBeratungsbilanz>(clsid, CLSID_ZAL3Beratungsbilanz, "Beratungsbilanz", iid, object);
}

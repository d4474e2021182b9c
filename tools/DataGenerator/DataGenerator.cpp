/*
 * Fills a Firebird database that has no client rows with random test data, and counts a year's
 * evaluation sessions by kind. generate checks the options and runs a Generator, which works
 * inside one transaction. It first writes the catalogues and keeps their new keys in Catalogues,
 * then the clients, then the single sessions, groups, workshops, events and study-checker visits.
 * Each client's choices are kept in a ClientPlan, and the session and group steps read these
 * plans. Every random draw comes from one seeded Random, and weighted choices from the static
 * tables go through Picker. Keys come from the database generators, either reserved as a
 * consecutive run or taken one at a time through Keys.
 */
#include "tools/DataGenerator/DataGenerator.h"

#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"

#include <QRandomGenerator>
#include <QVector>
#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

// ---------------------------------------------------------------------------
// Catalogue contents

struct Weighted {
  const char* name;
  int weight;
};

// Relative shares of topics among clients. The order is fixed because other tables refer to topics
// by position (kTopicStudienwahl, GroupKind::topic, Titled::topic), and m_c.topics holds the
// inserted keys in this same order.
const Weighted kTopics[] = {
    {"Prüfungsangst", 14},
    {"Lern- und Arbeitsstörungen", 10},
    {"Prokrastination", 8},
    {"Stress und Überforderung", 10},
    {"Depressive Verstimmung", 12},
    {"Angst und Panik", 8},
    {"Selbstwert und Selbstvertrauen", 7},
    {"Beziehung und Partnerschaft", 7},
    {"Familiäre Konflikte", 5},
    {"Einsamkeit und Kontaktschwierigkeiten", 5},
    {"Studienwahl und Studienwechsel", 6},
    {"Abschlussarbeit", 5},
    {"Redeangst und Präsentation", 3},
    {"Essstörungen", 2},
    {"Suchtverhalten", 2},
    {"Psychosomatische Beschwerden", 3},
    {"Krisen und Suizidalität", 2},
    {"Trauer und Verlust", 2},
    {"Sexualität und Identität", 2},
    {"Finanzielle und soziale Belastungen", 2},
};
// Must stay equal to the position of that entry in kTopics. Events and study-checker visits use it
// as their topic.
constexpr int kTopicStudienwahl = 10;  // index of "Studienwahl und Studienwechsel"

// A counselling kind with the two report categories written to BeratungsartBerichtId and
// VBeratungsartBerichtId. A weight of 0 keeps the kind out of kindPicker, so such a kind appears
// only where the code names it through KindIndex.
struct Kind {
  const char* name;
  int bericht;   // report category of single sessions, groups and workshops
  int vBericht;  // report category of events and study-checker visits
  int weight;    // share among single sessions after the first
};

// Report categories as delivered: 1 psychological counselling, 2 psychotherapy,
// 3 crisis intervention, 4 diagnostics, 5 information and orientation, 6 other.
const Kind kKinds[] = {
    {"Erstgespräch", 1, 1, 0},
    {"Psychologische Beratung", 1, 1, 52},
    {"Paar- und Familienberatung", 1, 1, 3},
    {"Psychotherapeutische Behandlung", 2, 2, 18},
    {"Gruppentherapie", 2, 2, 0},
    {"Krisenintervention", 3, 3, 6},
    {"Psychologische Diagnostik", 4, 4, 7},
    {"Studienwahlberatung", 5, 5, 5},
    {"Information und Orientierung", 5, 5, 4},
    {"Workshop und Training", 1, 5, 0},
    {"Vortrag und Präsentation", 5, 5, 0},
    {"Sonstiges", 6, 6, 5},
};
// Positions in kKinds that the code uses directly. They must match the order of kKinds, which
// m_c.kinds mirrors with keys. kWorkshop is the only kind whose two report categories differ (1
// and 5).
enum KindIndex {
  kErstgespraech = 0,
  kGruppentherapie = 4,
  kKrise = 5,
  kStudienwahl = 7,
  kInformation = 8,
  kWorkshop = 9,
  kVortrag = 10
};

// Each entry becomes one Betreuer row. The weight drives the default counsellor of clients and the
// counsellor of single sessions and events. Group and workshop leaders are drawn only from entries
// with psychological set.
struct Counsellor {
  const char* name;
  bool psychological;  // kind 1, counted by the case-work evaluation
  int weight;          // share of the clients
};

// Twelve entries are psychological and three are not. The order matches m_c.counsellors, which
// counsellorId indexes.
const Counsellor kCounsellors[] = {
    {"Mag. Anna Berger", true, 12},    {"Dr. Thomas Huber", true, 10},   {"Mag. Claudia Wagner", true, 10},
    {"Mag. Stefan Gruber", true, 8},   {"Dr. Sabine Pichler", true, 9},  {"Mag. Martin Steiner", true, 7},
    {"Mag. Eva Moser", true, 8},       {"Dr. Katharina Hofer", true, 6}, {"Mag. Lukas Leitner", true, 5},
    {"Mag. Julia Bauer", true, 6},     {"Mag. Michael Fuchs", true, 4},  {"Mag. Birgit Eder", true, 3},
    {"Mag. Daniel Schwarz", false, 2}, {"Petra Lang, BA", false, 2},     {"Markus Wolf, MA", false, 1},
};

// Field-of-study groups. Field::group indexes this list, and catalogues() inserts it in the same
// order, so that index also finds the group key.
const char* const kFieldGroups[] = {
    "Geistes- und Kulturwissenschaften",
    "Sozial- und Wirtschaftswissenschaften",
    "Rechtswissenschaften",
    "Naturwissenschaften",
    "Technik und Ingenieurwissenschaften",
    "Medizin und Gesundheit",
    "Lehramt",
    "Kunst und Musik",
};

struct Field {
  const char* name;
  int group;   // index into kFieldGroups
  int weight;  // popularity among clients
};

// Universities, faculties and fields form a tree that catalogues() walks: one Universitaet row per
// university, one Fakultaet row per faculty carrying its university key, and one Studienrichtung
// row per field, linked to its faculty and its group.
struct Faculty {
  const char* name;
  QVector<Field> fields;
};

struct University {
  const char* name;
  QVector<Faculty> faculties;
};

// A function-local static, so the nested QVector initialisers run once, on the first call from
// catalogues().
const QVector<University>& universities()
{
  static const QVector<University> u = {
      {"Universität",
       {{"Geisteswissenschaftliche Fakultät",
         {{"Germanistik", 0, 4},
          {"Anglistik und Amerikanistik", 0, 3},
          {"Geschichte", 0, 3},
          {"Philosophie", 0, 2},
          {"Romanistik", 0, 2},
          {"Kunstgeschichte", 0, 2}}},
        {"Sozial- und Wirtschaftswissenschaftliche Fakultät",
         {{"Betriebswirtschaft", 1, 9},
          {"Volkswirtschaft", 1, 3},
          {"Soziologie", 1, 4},
          {"Psychologie", 1, 10},
          {"Pädagogik", 1, 6}}},
        {"Rechtswissenschaftliche Fakultät", {{"Rechtswissenschaften", 2, 10}}},
        {"Naturwissenschaftliche Fakultät",
         {{"Biologie", 3, 5},
          {"Chemie", 3, 3},
          {"Physik", 3, 2},
          {"Mathematik", 3, 3},
          {"Geographie", 3, 2},
          {"Pharmazie", 3, 3}}},
        {"Medizinische Fakultät", {{"Humanmedizin", 5, 8}, {"Zahnmedizin", 5, 2}, {"Pflegewissenschaft", 5, 2}}},
        {"Zentrum für Lehrerinnen- und Lehrerbildung",
         {{"Lehramt Deutsch", 6, 3}, {"Lehramt Mathematik", 6, 2}, {"Lehramt Englisch", 6, 2}}}}},
      {"Technische Universität",
       {{"Fakultät für Informatik",
         {{"Informatik", 4, 7}, {"Softwareentwicklung", 4, 3}, {"Wirtschaftsinformatik", 4, 3}}},
        {"Fakultät für Maschinenbau und Elektrotechnik",
         {{"Maschinenbau", 4, 4}, {"Elektrotechnik", 4, 3}, {"Verfahrenstechnik", 4, 1}}},
        {"Fakultät für Architektur und Bauingenieurwesen", {{"Architektur", 4, 4}, {"Bauingenieurwesen", 4, 2}}},
        {"Fakultät für Technische Naturwissenschaften", {{"Technische Physik", 3, 1}, {"Technische Chemie", 3, 1}}}}},
      {"Universität für Musik und darstellende Kunst",
       {{"Fakultät für Musik",
         {{"Instrumentalstudium", 7, 2}, {"Gesang", 7, 1}, {"Komposition", 7, 1}, {"Musikpädagogik", 7, 1}}},
        {"Fakultät für darstellende Kunst", {{"Schauspiel", 7, 1}}}}},
      {"Fachhochschule",
       {{"Department Soziales und Gesundheit", {{"Soziale Arbeit", 1, 3}, {"Physiotherapie", 5, 2}}},
        {"Department Technik", {{"Informationstechnik", 4, 2}}}}},
  };
  return u;
}

// A group type. topic and kind are positions that catalogues() turns into keys for the GruppeArt
// row, units becomes the Einheit of every date of such a group, and shortName starts the group's
// Kurzbezeichnung.
struct GroupKind {
  const char* name;
  const char* shortName;
  int topic;  // index into kTopics
  int kind;   // index into kKinds
  int units;
};

// Some entries use kind position 1 rather than kGruppentherapie. Every topic value is a position
// in kTopics.
const GroupKind kGroupKinds[] = {
    {"Prüfungsangstgruppe", "Prüfungsangst", 0, kGruppentherapie, 2},
    {"Selbsterfahrungsgruppe", "Selbsterfahrung", 6, kGruppentherapie, 2},
    {"Entspannungstraining", "Entspannung", 3, 1, 1},
    {"Schreibgruppe Abschlussarbeit", "Schreibgruppe", 11, 1, 2},
    {"Gruppe soziale Kompetenz", "Soziale Kompetenz", 9, kGruppentherapie, 2},
    {"Achtsamkeitsgruppe", "Achtsamkeit", 3, 1, 1},
};

// A workshop or event title; its topic position in kTopics becomes the ThemaId.
struct Titled {
  const char* title;
  int topic;
};

const Titled kWorkshops[] = {
    {"Prüfungsangst bewältigen", 0},          {"Zeitmanagement im Studium", 2},
    {"Schreibwerkstatt Abschlussarbeit", 11}, {"Stressbewältigung", 3},
    {"Präsentieren ohne Lampenfieber", 12},   {"Achtsamkeit im Studienalltag", 3},
    {"Motivation statt Aufschieben", 2},      {"Lernstrategien", 1},
};

// In events(), titles starting with Vortrag count as talks and get the kVortrag kind; all others
// get kInformation.
const Titled kEvents[] = {
    {"Infostand Erstsemestrigentag", kTopicStudienwahl},
    {"Tag der offenen Tür", kTopicStudienwahl},
    {"Studieninformationsmesse", kTopicStudienwahl},
    {"Vortrag Prüfungsangst", 0},
    {"Vortrag Studienwahl", kTopicStudienwahl},
    {"Infoabend für Eltern", kTopicStudienwahl},
    {"Vortrag Stress im Studium", 3},
    {"Gesundheitstag", 3},
};

// Texts for StudienChecker.Schule. About one visit in twenty is given an empty school instead.
const char* const kSchools[] = {
    "BG/BRG Nord",
    "BORG Süd",
    "HAK West",
    "HTL Ost",
    "BRG Stadtpark",
    "Gymnasium am Berg",
    "HLW Mitte",
    "BG Rosental",
    "HTL Bau und Design",
    "BAfEP Bergstraße",
    "Bischöfliches Gymnasium",
    "HAK/HAS Zentrum",
};

// Each family state needs its weight at the same position in kFamilyWeights, because
// familyPicker's index selects from the family-state keys inserted in this order.
const char* const kFamilyStates[] = {"ledig", "in Partnerschaft", "verheiratet", "geschieden", "verwitwet"};
const int kFamilyWeights[] = {72, 17, 8, 2, 1};

// Each entry pairs a place name, written as Ort.Name, with its postal code, written as Ort.PLZ.
const char* const kPlaces[][2] = {
    {"Graz", "8010"},       {"Wien", "1010"},   {"Linz", "4020"},    {"Salzburg", "5020"},   {"Innsbruck", "6020"},
    {"Klagenfurt", "9020"}, {"Leoben", "8700"}, {"Villach", "9500"}, {"St. Pölten", "3100"}, {"Wels", "4600"},
};

// Name of the single BetreuerArt row that catalogues() adds for counsellors that are not
// psychological.
const char* const kBetreuerArtOther = "Studienberatung";

// First names are chosen by the client's sex code. This list serves w, kMaleNames serves m, and
// kNeutralNames serves every other code and also supplies pseudonyms.
const char* const kFemaleNames[] = {
    "Anna",    "Sophie",    "Laura",   "Julia",     "Lena",   "Sarah",  "Katharina", "Hannah",
    "Lisa",    "Magdalena", "Theresa", "Johanna",   "Elena",  "Marie",  "Leonie",    "Viktoria",
    "Carina",  "Nina",      "Verena",  "Miriam",    "Eva",    "Clara",  "Teresa",    "Christina",
    "Melanie", "Selina",    "Jasmin",  "Valentina", "Emilia", "Amelie", "Paula",     "Rosa",
};
const char* const kMaleNames[] = {
    "Lukas",   "Florian",   "David",   "Tobias",   "Maximilian", "Jakob",   "Simon",     "Felix",   "Paul",   "Elias",
    "Fabian",  "Sebastian", "Philipp", "Matthias", "Daniel",     "Michael", "Stefan",    "Dominik", "Julian", "Moritz",
    "Raphael", "Benjamin",  "Jonas",   "Leon",     "Valentin",   "Niklas",  "Alexander", "Thomas",
};
const char* const kNeutralNames[] = {"Alex", "Robin", "Kim", "Sascha", "Noah", "Luca", "Mika", "Toni"};
// Some surnames carry letters such as č and ć, which ascii() maps so they fit in the mail address.
const char* const kSurnames[] = {
    "Gruber",      "Huber",     "Wagner",   "Müller",  "Pichler", "Steiner",  "Moser",    "Mayer",   "Hofer",
    "Leitner",     "Berger",    "Fuchs",    "Eder",    "Fischer", "Schmid",   "Winkler",  "Weber",   "Schwarz",
    "Maier",       "Schneider", "Reiter",   "Mayr",    "Schmidt", "Wimmer",   "Egger",    "Brunner", "Lang",
    "Baumgartner", "Auer",      "Binder",   "Lechner", "Wolf",    "Wallner",  "Aigner",   "Ebner",   "Koller",
    "Lehner",      "Haas",      "Schuster", "Holzer",  "Kaiser",  "Strasser", "Pfeiffer", "Weiß",    "Kern",
    "Novak",       "Horvath",   "Kovač",    "Yilmaz",  "Rossi",   "Nowak",    "Petrović",
};
const char* const kStreets[] = {
    "Hauptstraße",   "Bahnhofstraße", "Schulgasse",  "Kirchengasse",    "Lindenweg",    "Parkstraße",
    "Mozartgasse",   "Gartengasse",   "Annenstraße", "Elisabethstraße", "Körblergasse", "Leonhardstraße",
    "Wiener Straße", "Mühlgasse",     "Rosenhain",   "Sporgasse",
};

// A text with a relative weight. Shares wraps an array of these for weighted picks.
struct Share {
  const char* text;
  int weight;
};
const Share kNationalities[] = {{"Österreich", 78}, {"Deutschland", 10}, {"Italien", 3}, {"Bosnien und Herzegowina", 2},
                                {"Kroatien", 2},    {"Slowenien", 1},    {"Türkei", 2},  {"Ungarn", 1},
                                {"Iran", 1}};
const Share kSources[] = {
    {"Homepage", 30}, {"Freunde und Bekannte", 22}, {"Lehrveranstaltung", 10}, {"Ärztin oder Arzt", 8},
    {"Broschüre", 6}, {"Soziale Medien", 10},       {"Studienvertretung", 8},  {"Andere Beratungsstelle", 6}};
const Share kMethods[] = {{"Keine Angabe", 25},
                          {"Klärungsgespräch", 20},
                          {"Psychoedukation", 12},
                          {"Ressourcenarbeit", 10},
                          {"Entspannungsübung", 8},
                          {"Kognitive Umstrukturierung", 8},
                          {"Lösungsorientierte Gesprächsführung", 10},
                          {"Testdiagnostik", 4},
                          {"Arbeitsblatt", 3}};
// The weights add up to 100, so about 85 in 100 sessions get the empty note.
const Share kSessionNotes[] = {{"", 85},
                               {"Folgetermin vereinbart", 5},
                               {"Hausaufgabe besprochen", 3},
                               {"Termin verschoben", 3},
                               {"Überweisung besprochen", 2},
                               {"Abschlussgespräch", 2}};
// The weights add up to 100, so about 80 in 100 event entries get the empty note.
const Share kEventNotes[] = {
    {"", 80}, {"viele Fragen zu Studienbeginn", 8}, {"Gruppe aus einer Schulklasse", 6}, {"Eltern anwesend", 6}};

// Indexed by QDate::dayOfWeek() - 1, so Monday (1) maps to the first entry and Sunday (7) to the
// last.
const char* const kWeekdays[] = {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"};
const char* const kGroupTimes[] = {"16:00 - 17:30", "17:00 - 18:30", "18:00 - 19:30", "12:30 - 14:00"};

// ---------------------------------------------------------------------------
// Helpers

class Random {
public:
  // Every draw of a run goes through this one generator, so the order of calls fixes each value.
  // Adding, removing or moving a draw changes all data produced after it.
  explicit Random(quint32 seed) : m_gen(seed) {}
  // For n of 0 or 1, and for any negative n, it returns 0 without calling bounded; otherwise it
  // returns a value in [0, n).
  int below(int n) { return n <= 1 ? 0 : int(m_gen.bounded(quint32(n))); }
  // For lo 2 and hi 4 it calls below(3), which gives 0 to 2, so the result is 2, 3 or 4.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }  // both inclusive
  double real() { return m_gen.generateDouble(); }
  // real() lies in [0, 1), so p of 0 never succeeds and p of 1 always does.
  bool chance(double p) { return real() < p; }
  // Both ends are included. From the 1st to the 3rd of a month, daysTo is 2, so below(3) adds 0 to
  // 2 days. A to earlier than from makes below return 0, which yields from.
  QDate dateBetween(const QDate& from, const QDate& to) { return from.addDays(below(int(from.daysTo(to)) + 1)); }

private:
  QRandomGenerator m_gen;
};

// Picks an index with probability proportional to its weight.
class Picker {
public:
  Picker() = default;
  // Builds running sums of integer weights. A negative weight counts as 0, so, like a zero weight,
  // its item can never be picked. Weights 12 and 10 give the sums 12 and 22.
  template <typename Range, typename WeightOf>
  Picker(const Range& items, WeightOf weightOf)
  {
    qint64 sum = 0;
    for (const auto& item : items) {
      sum += qMax(0, int(weightOf(item)));
      m_cumulative.push_back(sum);
    }
  }
  // Real-valued weights, used for the per-client session weights.
  explicit Picker(const QVector<double>& weights)
  {
    double sum = 0;
    for (double w : weights) {
      sum += w;
      m_real.push_back(sum);
    }
  }
  int pick(Random& r) const
  {
    // A Picker built from integer weights leaves m_real empty, so this test chooses which of the
    // two sum lists to use.
    if (!m_real.isEmpty()) {
      const double x = r.real() * m_real.last();
      // x lies in [0, total). upper_bound finds the first running sum above x. qMin keeps the
      // index in range in case rounding lets x reach the last sum.
      return qMin(int(m_real.size()) - 1, int(std::upper_bound(m_real.cbegin(), m_real.cend(), x) - m_real.cbegin()));
    }
    // With sums 12 and 22, x runs from 0 to 21. Values 0 to 11 pick index 0 and 12 to 21 pick
    // index 1, giving shares of 12 to 10. An item of weight 0 repeats the previous sum, so
    // upper_bound skips it.
    const qint64 x = qint64(r.real() * double(m_cumulative.last()));
    return int(std::upper_bound(m_cumulative.cbegin(), m_cumulative.cend(), x) - m_cumulative.cbegin());
  }

private:
  QVector<qint64> m_cumulative;
  QVector<double> m_real;
};

// Element count of a built-in array as int, for use with Random::below.
template <typename T, size_t N>
constexpr int sizeOf(const T (&)[N])
{
  return int(N);
}

QString text(const char* s)
{
  // The tables hold UTF-8 literals with umlauts, so they must be decoded as UTF-8 to become
  // QString.
  return QString::fromUtf8(s);
}

// A list of texts with their shares.
class Shares {
public:
  template <size_t N>
  explicit Shares(const Share (&items)[N]) : m_items(items), m_picker(items, [](const Share& s) { return s.weight; })
  {}
  QString pick(Random& r) const { return text(m_items[m_picker.pick(r)].text); }

private:
  const Share* m_items;
  Picker m_picker;
};

// Moves a date off the weekend, staying within [from, to].
QDate workday(QDate d, const QDate& from, const QDate& to)
{
  // dayOfWeek gives 6 for Saturday and 7 for Sunday. Saturday moves back to Friday, or forward two
  // days to Monday when Friday lies before from. Sunday moves forward to Monday, or back to Friday
  // when Monday lies after to. qBound then clamps the result to [from, to].
  const int dow = d.dayOfWeek();
  if (dow == 6)
    d = d.addDays(d.addDays(-1) >= from ? -1 : 2);
  else if (dow == 7)
    d = d.addDays(d.addDays(1) <= to ? 1 : -2);
  return qBound(from, d, to);
}

QString ascii(QString s)
{
  // Lower-casing first lets the replacements below, written in lower case, also cover capital
  // umlauts.
  s = s.toLower();
  s.replace(QStringLiteral("ä"), QStringLiteral("ae")).replace(QStringLiteral("ö"), QStringLiteral("oe"));
  s.replace(QStringLiteral("ü"), QStringLiteral("ue")).replace(QStringLiteral("ß"), QStringLiteral("ss"));
  s.replace(QStringLiteral("č"), QStringLiteral("c")).replace(QStringLiteral("ć"), QStringLiteral("c"));
  // The result is one word for the mail address: Müller becomes mueller, and a place-like text
  // with a space loses the space.
  s.remove(QLatin1Char(' '));
  return s;
}

QString initials(const QString& name)
{
  QString out;
  // Splits at spaces and keeps the first letter of each part that starts with a capital and ends
  // in neither a period nor a comma. An academic title ending in a period is dropped, so a title,
  // first name and surname give two letters.
  for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    if (!part.endsWith(QLatin1Char('.')) && !part.endsWith(QLatin1Char(',')) && part.front().isUpper())
      out += part.front();
  return out;
}

QString flag(bool b)
{
  // The tables store booleans as the texts T and F.
  return b ? QStringLiteral("T") : QStringLiteral("F");
}

// Keys as the program takes them: from the table's generator. A run of keys is
// reserved in one step, so large tables need one round trip per run, not per row.
int reserveKeys(fb::Transaction& tr, const char* generator, int count)
{
  // gen_id with a step of count advances the generator by count and returns the new value, so the
  // run starts at that value minus count plus one. At 100 with count 5 it returns 105, and the
  // keys are 101 to 105. A count of 0 leaves the generator unchanged.
  fb::Query q(
      tr, QStringLiteral("select gen_id(%1, %2) as LastId from rdb$database").arg(QLatin1String(generator)).arg(count));
  q.execute();
  return q.field("LastId").asInt() - count + 1;
}

// The program's way to a new key, prepared once for many rows.
class Keys {
public:
  // The statement is prepared once. Each next() runs it again, advancing the generator by one, for
  // tables whose row count is not known in advance.
  Keys(fb::Transaction& tr, const char* generator)
      : m_q(tr, QStringLiteral("Select GEN_ID(%1,1) as NewId from RDB$DATABASE").arg(QLatin1String(generator)))
  {}
  int next()
  {
    m_q.execute();
    const int id = m_q.field("NewId").asInt();
    m_q.close();
    return id;
  }

private:
  fb::Query m_q;
};

int nextPosInList(fb::Transaction& tr, const QString& table)
{
  // coalesce turns the max of an empty table into 0, so the first row gets position 1, and new
  // rows are placed after any existing ones.
  fb::Query q(tr, QStringLiteral("select coalesce(max(PosInList), 0) as P from %1").arg(table));
  q.execute();
  return q.field("P").asInt() + 1;
}

// Inserts named catalogue rows (Id, Name, PosInList and any further columns
// bound by extra) and returns their keys in order.
QVector<int> insertNamed(fb::Transaction& tr, const QString& table, const char* generator, const QStringList& names,
                         const QString& extraColumns = {}, const std::function<void(fb::Query&, int)>& extra = {})
{
  // Each name in extraColumns becomes both a column and a parameter of the same name, so extra
  // must bind parameters named exactly as those columns.
  QString columns = QStringLiteral("Id, Name, PosInList");
  QString values = QStringLiteral(":Id, :Name, :PosInList");
  if (!extraColumns.isEmpty()) {
    for (const QString& c : extraColumns.split(QLatin1Char(','))) {
      columns += QStringLiteral(", ") + c.trimmed();
      values += QStringLiteral(", :") + c.trimmed();
    }
  }
  fb::Query q(tr, QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, values));
  // The list positions continue after the table's existing rows. All keys come from one reserved
  // run, so the ids are consecutive and are returned in the order of names.
  int pos = nextPosInList(tr, table);
  const int first = reserveKeys(tr, generator, int(names.size()));
  QVector<int> ids;
  for (int i = 0; i < names.size(); ++i) {
    q.setInt("Id", first + i);
    q.setText("Name", names[i]);
    q.setInt("PosInList", pos++);
    // extra receives the query and the position in names; the callers use that position to read
    // the same static table the names came from.
    if (extra)
      extra(q, i);
    q.execute();
    ids << first + i;
  }
  return ids;
}

// ---------------------------------------------------------------------------
// The generation

struct Catalogues {
  // Keys of inserted catalogue rows. Each vector follows the order of its static table, so a table
  // position such as a KindIndex value or Field::group turns into a key by indexing.
  QVector<int> topics;       // kTopics
  QVector<int> kinds;        // kKinds
  QVector<int> counsellors;  // kCounsellors
  // fields, fieldWeights and fieldNames run in parallel. Index i is the same field of study in all
  // three, in the order universities() lists them.
  QVector<int> fields;       // all fields, university by university
  QVector<int> fieldWeights;
  QStringList fieldNames;
  QVector<int> groupKinds;  // kGroupKinds
  QVector<int> familyStates;
  QVector<int> places;
  // Existing TerminArt keys, read in list order. The generator reads these rows but does not
  // create them.
  QVector<int> appointmentKinds;  // TerminArt rows other than the placeholder
};

// Per-client choices kept after the client row is written, so sessions() and groups() can follow
// them. m_plans holds the plans in order of created date, and the member search in groups() relies
// on that order.
struct ClientPlan {
  int id = 0;
  QDate created;
  QString status;
  int counsellor = -1;  // index into kCounsellors, -1 none
  // Positions in kTopics and kKinds. Later sessions keep them with a fixed chance.
  int topic = 0;
  int kind = 1;
  // Set by sessions(); 0 until then.
  int sessions = 0;
};

class Generator {
public:
  // Apart from storing the references and the option copy, only the random generator and the
  // period bounds are set here. lastYear Y with years 3 gives a period from 1 Jan of Y-2 to 31 Dec
  // of Y.
  Generator(fb::Database& db, const Options& o, const std::function<void(const QString&)>& progress)
      : m_db(db), m_o(o), m_progress(progress), m_r(o.seed), m_first(o.lastYear - o.years + 1, 1, 1),
        m_last(o.lastYear, 12, 31)
  {}

  Summary run()
  {
    // Every step writes in this one transaction, and it is committed only after all of them
    // return, so an exception, such as the one refuseWhenNotEmpty throws, leaves nothing
    // committed.
    fb::Transaction tr(m_db);
    tr.start();
    refuseWhenNotEmpty(tr);
    // The order matters: catalogues() fills m_c, which every later step reads, and clients() fills
    // m_plans, which sessions() and groups() read.
    catalogues(tr);
    clients(tr);
    sessions(tr);
    groups(tr);
    workshops(tr);
    events(tr);
    studyChecker(tr);
    say(QStringLiteral("Änderungen werden gespeichert ..."));
    tr.commit();
    return m_s;
  }

private:
  void say(const QString& line)
  {
    // The progress callback is optional; an empty std::function is simply skipped.
    if (m_progress)
      m_progress(line);
  }

  void refuseWhenNotEmpty(fb::Transaction& tr)
  {
    // Runs before any insert, so a database that already has client rows gets no new rows at all;
    // the message reports how many rows were found.
    fb::Query q(tr, QStringLiteral("select count(*) as N from Klient"));
    q.execute();
    const qint64 n = q.field("N").asInt64();
    if (n > 0)
      throw NotEmptyError(QStringLiteral("Die Datenbank enthält bereits %1 Klienten-Datensätze. Testdaten werden "
                                         "nur in eine Datenbank ohne Klienten geschrieben.")
                              .arg(n)
                              .toStdString());
  }

  // Outreach items are spread round-robin over the years, so that every year has each kind.
  QDate dateInYear(int index, int lastDayMargin = 0)
  {
    // The year counts back from lastYear with the index, so with 3 years the indexes 0, 1, 2, 3
    // fall in the last, second-to-last, third-to-last and again the last year. Dates lie between 8
    // Jan and 18 Dec less lastDayMargin days. qMax keeps the range from turning empty when the
    // margin is large.
    const int year = m_o.lastYear - index % m_o.years;
    const QDate from(year, 1, 8);
    const QDate to = QDate(year, 12, 18).addDays(-lastDayMargin);
    return workday(m_r.dateBetween(from, qMax(from, to)), from, to);
  }

  // Turns a position in kCounsellors into the inserted Betreuer key.
  int counsellorId(int index) const { return m_c.counsellors[index]; }

  void catalogues(fb::Transaction& tr)
  {
    QStringList names;
    for (const Weighted& t : kTopics)
      names << text(t.name);
    m_c.topics = insertNamed(tr, QStringLiteral("Thema"), "GEN_THEMAID", names);
    m_s.topics = int(m_c.topics.size());

    names.clear();
    for (const Kind& k : kKinds)
      names << text(k.name);
    // Each kind carries its two report categories, read from kKinds at the same position as its
    // name.
    m_c.kinds = insertNamed(tr, QStringLiteral("Beratungsart"), "GEN_BERATUNGSARTID", names,
                            QStringLiteral("BeratungsartBerichtId, VBeratungsartBerichtId"), [](fb::Query& q, int i) {
                              q.setInt("BeratungsartBerichtId", kKinds[i].bericht);
                              q.setInt("VBeratungsartBerichtId", kKinds[i].vBericht);
                            });
    m_s.counsellingKinds = int(m_c.kinds.size());

    // Kind 1 (psychological counselling) is delivered; the others get a kind of their own.
    const int otherKind =
        insertNamed(tr, QStringLiteral("BetreuerArt"), "GEN_BETREUERARTID", {text(kBetreuerArtOther)}).first();
    names.clear();
    for (const Counsellor& c : kCounsellors)
      names << text(c.name);
    // Psychological counsellors get BetreuerArt key 1, and all others get the key of the row just
    // added. Every counsellor is written as active.
    m_c.counsellors = insertNamed(tr, QStringLiteral("Betreuer"), "GEN_BETREUERID", names,
                                  QStringLiteral("BetreuerArtId, IstAktiv"), [otherKind](fb::Query& q, int i) {
                                    q.setInt("BetreuerArtId", kCounsellors[i].psychological ? 1 : otherKind);
                                    q.setText("IstAktiv", QStringLiteral("T"));
                                  });
    m_s.counsellors = int(m_c.counsellors.size());

    names.clear();
    for (const char* g : kFieldGroups)
      names << text(g);
    const QVector<int> fieldGroups =
        insertNamed(tr, QStringLiteral("Studienrichtungsgruppe"), "GEN_STUDIENRICHTUNGSGRUPPEID", names);
    m_s.fieldGroups = int(fieldGroups.size());

    // Both statements are prepared once and run for every field of study: one link to its faculty
    // and one to its group.
    fb::Query toFaculty(tr, QStringLiteral("insert into ZStudienrichtungFakultaet (StudienrichtungId, FakultaetId) "
                                           "values (:StudienrichtungId, :FakultaetId)"));
    fb::Query toGroup(tr, QStringLiteral("insert into ZStudienrichtungStudiengruppe (StudienrichtungId, "
                                         "StudienrichtungsgruppeId) values (:StudienrichtungId, :GruppeId)"));
    // Universities and faculties are inserted one at a time, because each faculty needs its
    // university key and each field needs its faculty key. The fields of one faculty go in one
    // batch.
    for (const University& u : universities()) {
      const int universityId =
          insertNamed(tr, QStringLiteral("Universitaet"), "GEN_UNIVERSITAETID", {text(u.name)},
                      QStringLiteral("IstZusammengefasst"),
                      [](fb::Query& q, int) { q.setText("IstZusammengefasst", QStringLiteral("F")); })
              .first();
      ++m_s.universities;
      for (const Faculty& f : u.faculties) {
        const int facultyId =
            insertNamed(tr, QStringLiteral("Fakultaet"), "GEN_FAKULTAETID", {text(f.name)},
                        QStringLiteral("UniversitaetId"),
                        [universityId](fb::Query& q, int) { q.setInt("UniversitaetId", universityId); })
                .first();
        ++m_s.faculties;
        names.clear();
        for (const Field& field : f.fields)
          names << text(field.name);
        const QVector<int> fieldIds =
            insertNamed(tr, QStringLiteral("Studienrichtung"), "GEN_STUDIENRICHTUNGID", names);
        for (int i = 0; i < fieldIds.size(); ++i) {
          toFaculty.setInt("StudienrichtungId", fieldIds[i]);
          toFaculty.setInt("FakultaetId", facultyId);
          toFaculty.execute();
          toGroup.setInt("StudienrichtungId", fieldIds[i]);
          // Field::group is a position in kFieldGroups, and fieldGroups holds the keys in that
          // order.
          toGroup.setInt("GruppeId", fieldGroups[f.fields[i].group]);
          toGroup.execute();
          // Appended in fieldIds order, which keeps the three vectors parallel across all
          // faculties and universities.
          m_c.fields << fieldIds[i];
          m_c.fieldWeights << f.fields[i].weight;
          m_c.fieldNames << text(f.fields[i].name);
        }
      }
    }
    m_s.fieldsOfStudy = int(m_c.fields.size());

    names.clear();
    for (const GroupKind& g : kGroupKinds)
      names << text(g.name);
    // Group kinds refer to the topic and kind keys inserted above, so this step must come after
    // those inserts.
    m_c.groupKinds = insertNamed(tr, QStringLiteral("GruppeArt"), "GEN_GRUPPEARTID", names,
                                 QStringLiteral("ThemaId, BeratungsartId"), [this](fb::Query& q, int i) {
                                   q.setInt("ThemaId", m_c.topics[kGroupKinds[i].topic]);
                                   q.setInt("BeratungsartId", m_c.kinds[kGroupKinds[i].kind]);
                                 });
    m_s.groupKinds = int(m_c.groupKinds.size());

    names.clear();
    for (const char* f : kFamilyStates)
      names << text(f);
    m_c.familyStates = insertNamed(tr, QStringLiteral("Familienstand"), "GEN_FAMILIENSTANDID", names);
    names.clear();
    for (const auto& p : kPlaces)
      names << text(p[0]);
    m_c.places = insertNamed(tr, QStringLiteral("Ort"), "GEN_ORTID", names, QStringLiteral("PLZ"),
                             [](fb::Query& q, int i) { q.setText("PLZ", text(kPlaces[i][1])); });

    // Reads the existing appointment kinds other than key 0, in list order. That order decides
    // which weights sessions() gives them.
    fb::Query appointmentKinds(tr, QStringLiteral("select Id from TerminArt where Id <> 0 order by PosInList, Id"));
    appointmentKinds.open();
    while (!appointmentKinds.eof()) {
      m_c.appointmentKinds << appointmentKinds.field("Id").asInt();
      appointmentKinds.next();
    }
    say(QStringLiteral("Kataloge angelegt: %1 Themen, %2 Beratungsarten, %3 Betreuer, %4 Universitäten, "
                       "%5 Fakultäten, %6 Studienrichtungen in %7 Gruppen, %8 Gruppenarten")
            .arg(m_s.topics)
            .arg(m_s.counsellingKinds)
            .arg(m_s.counsellors)
            .arg(m_s.universities)
            .arg(m_s.faculties)
            .arg(m_s.fieldsOfStudy)
            .arg(m_s.fieldGroups)
            .arg(m_s.groupKinds));
  }

  void clients(fb::Transaction& tr)
  {
    const int n = m_o.clients;
    // First interviews spread over the period; keys then follow the order of arrival.
    QVector<QDate> created(n);
    for (QDate& d : created)
      d = workday(m_r.dateBetween(m_first, m_last), m_first, m_last);
    std::sort(created.begin(), created.end());

    const Picker counsellorPicker(kCounsellors, [](const Counsellor& c) { return c.weight; });
    const Picker topicPicker(kTopics, [](const Weighted& t) { return t.weight; });
    const Picker kindPicker(kKinds, [](const Kind& k) { return k.weight; });
    // fieldPicker returns positions in m_c.fields, because fieldWeights is parallel to it.
    const Picker fieldPicker(m_c.fieldWeights, [](int w) { return w; });
    const Picker familyPicker(kFamilyWeights, [](int w) { return w; });

    fb::Query client(
        tr,
        QStringLiteral(
            "insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, Studiumbeginn, "
            "DefaultBetreuerId, FamilienstandId, Nummer, Nachname, Vorname, Strasse, OrtId, Staatsbuergerschaft, "
            "InBehandlungBei, InternUeberwiesenAn, ExternUeberwiesenAn, InterneGruppenTeilnahme, Rahmenbedingungen, "
            "Aufklaerung, Befunde, Medikamente, Anmerkung, Telefonnummer, EMail, Ziel, Wechsel, AlteStudien, "
            "InformationsQuelle, Pseudonym, Passwort, Hinweis) values (:Id, :Sex, :Geburtsdatum, :AnlageDatum, "
            ":Status, :IstAktiv, :Studiumbeginn, :DefaultBetreuerId, :FamilienstandId, :Nummer, :Nachname, :Vorname, "
            ":Strasse, :OrtId, :Staatsbuergerschaft, '', '', '', '', '', '', '', '', '', :Telefonnummer, :EMail, "
            ":Ziel, :Wechsel, :AlteStudien, :InformationsQuelle, :Pseudonym, :Passwort, '')"));
    fb::Query study(
        tr, QStringLiteral(
                "insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, IstPflichtkombination) "
                "values (:Id, :KlientId, :StudienrichtungId, :IstHauptfach, :IstPflichtkombination)"));

    // One reserved run covers all clients, so client i gets firstId + i. With no clients no keys
    // are reserved.
    const int firstId = n > 0 ? reserveKeys(tr, "GEN_KLIENTID", n) : 0;
    // The number of chosen studies is only known while looping, so their keys are taken one at a
    // time.
    Keys studyKeys(tr, "GEN_GEWAEHLTESSTUDIUMID");
    m_plans.resize(n);
    int numberInYear = 0;
    int yearOfNumber = 0;
    for (int i = 0; i < n; ++i) {
      ClientPlan& p = m_plans[i];
      p.id = firstId + i;
      p.created = created[i];
      // u below 0.76 gives S (76 %), then U (8 %), W (9 %) and F (7 %).
      const double u = m_r.real();
      p.status = u < 0.76   ? QStringLiteral("S")
                 : u < 0.84 ? QStringLiteral("U")
                 : u < 0.93 ? QStringLiteral("W")
                            : QStringLiteral("F");
      const double sx = m_r.real();
      // The shares are w 60 %, m 35 %, d 3 % and k 2 %.
      const QString sex = sx < 0.60   ? QStringLiteral("w")
                          : sx < 0.95 ? QStringLiteral("m")
                          : sx < 0.98 ? QStringLiteral("d")
                                      : QStringLiteral("k");
      // Ages 18 to 45 at the first interview, most in their twenties.
      const int age = 18 + int(27.0 * std::pow(m_r.real(), 2.5));
      // The power 2.5 on the draw pulls ages toward 18: a draw of 0.5 gives 27 × 0.177 ≈ 4.8, so
      // age 22. The birth date then moves up to 364 further days back.
      const QDate birth = p.created.addYears(-age).addDays(-m_r.below(365));

      QDate studyStart;  // only students have one; the program keeps none for the other states
      if (p.status == QLatin1String("S")) {
        // Study years start on 1 Oct, so a first interview from October belongs to that year's
        // academic year, and one from earlier months to the year before.
        const int academicYear = p.created.month() >= 10 ? p.created.year() : p.created.year() - 1;
        // Goes back at most 6 years, mostly by few. The cap keeps the start no earlier than the
        // birth year plus 18, and gives 0 when that year is not yet past.
        const int back = qMin(int(7.0 * std::pow(m_r.real(), 1.5)), qMax(0, academicYear - birth.year() - 18));
        studyStart = QDate(academicYear - back, 10, 1);
      }
      const double c = m_r.real();
      // About 5 % of clients get no default counsellor.
      p.counsellor = c < 0.05 ? -1 : counsellorPicker.pick(m_r);
      p.topic = topicPicker.pick(m_r);
      p.kind = kindPicker.pick(m_r);

      // created is sorted, so each year change comes once and restarts the count. The third client
      // of a year ending in 24 gets 24/0003.
      if (p.created.year() != yearOfNumber) {
        yearOfNumber = p.created.year();
        numberInYear = 0;
      }
      const QString number = QStringLiteral("%1/%2")
                                 .arg(yearOfNumber % 100, 2, 10, QLatin1Char('0'))
                                 .arg(++numberInYear, 4, 10, QLatin1Char('0'));
      const QString first = sex == QLatin1String("w")   ? text(kFemaleNames[m_r.below(sizeOf(kFemaleNames))])
                            : sex == QLatin1String("m") ? text(kMaleNames[m_r.below(sizeOf(kMaleNames))])
                                                        : text(kNeutralNames[m_r.below(sizeOf(kNeutralNames))]);
      const QString last = text(kSurnames[m_r.below(sizeOf(kSurnames))]);
      const bool studying = p.status == QLatin1String("S") || p.status == QLatin1String("F");
      // 72 % have no change of study; the rest have 1 to 4 changes, and only they get a former
      // field in AlteStudien.
      const int change = m_r.chance(0.72) ? 0 : m_r.between(1, 4);

      client.setInt("Id", p.id);
      client.setText("Sex", sex);
      client.setDate("Geburtsdatum", birth);
      client.setDate("AnlageDatum", p.created);
      client.setText("Status", p.status);
      // A client counts as active only when the first interview lies less than 365 days before the
      // end of the period.
      client.setText("IstAktiv", flag(p.created.daysTo(m_last) < 365));
      client.setDate("Studiumbeginn", studyStart);
      if (p.counsellor < 0)
        client.setNull("DefaultBetreuerId");
      else
        client.setInt("DefaultBetreuerId", counsellorId(p.counsellor));
      // One client in ten gets 0 here instead of a key from familyStates.
      client.setInt("FamilienstandId", m_r.chance(0.1) ? 0 : m_c.familyStates[familyPicker.pick(m_r)]);
      client.setText("Nummer", number);
      client.setText("Nachname", last);
      client.setText("Vorname", first);
      client.setText("Strasse", text(kStreets[m_r.below(sizeOf(kStreets))]) + QLatin1Char(' ') +
                                    QString::number(m_r.between(1, 120)));
      // One client in ten has no place.
      if (m_r.chance(0.1))
        client.setNull("OrtId");
      else
        client.setInt("OrtId", m_c.places[m_r.below(int(m_c.places.size()))]);
      client.setText("Staatsbuergerschaft", m_nationalities.pick(m_r));
      client.setText("Telefonnummer",
                     QStringLiteral("+43 6%1 %2").arg(m_r.between(50, 99)).arg(m_r.between(1000000, 9999999)));
      // The local part joins the ascii() forms of first and last name with a point and adds a
      // number from 0 to 99.
      client.setText("EMail", QStringLiteral("%1.%2%3@example.org").arg(ascii(first), ascii(last)).arg(m_r.below(100)));
      // Only studying clients get Ziel: 45 % get 0, then 55 % of the rest get 1 (about 30 %
      // overall), and the remainder get 2 to 4.
      if (studying)
        client.setInt("Ziel", m_r.chance(0.45) ? 0 : m_r.chance(0.55) ? 1 : m_r.between(2, 4));
      else
        client.setNull("Ziel");
      client.setInt("Wechsel", change);
      client.setText("AlteStudien", change > 0 ? m_c.fieldNames[fieldPicker.pick(m_r)] : QString());
      client.setText("InformationsQuelle", m_sources.pick(m_r));
      // About 3 % get a pseudonym: a neutral first name, a capital letter and a point.
      client.setText("Pseudonym", m_r.chance(0.03) ? QStringLiteral("%1 %2.")
                                                         .arg(text(kNeutralNames[m_r.below(sizeOf(kNeutralNames))]))
                                                         .arg(QChar(u'A' + m_r.below(26)))
                                                   : QString());
      client.setText("Passwort", m_r.chance(0.2) ? QStringLiteral("Code-%1").arg(m_r.between(1000, 9999)) : QString());
      client.execute();
      ++m_s.clients;

      // Students and graduates: one main field, now and then a second field or a second main field.
      if (studying) {
        // The first entry is always the main field.
        QVector<std::pair<int, bool>> chosen{{fieldPicker.pick(m_r), true}};
        if (p.status == QLatin1String("S") && m_r.chance(0.12)) {
          int second = fieldPicker.pick(m_r);
          // A repeated pick moves to the next field and wraps at the end, so when more than one
          // field exists the two entries differ.
          if (second == chosen.first().first)
            second = (second + 1) % int(m_c.fields.size());
          // The second entry is a main field one time in five.
          chosen.push_back({second, m_r.chance(0.2)});
        }
        for (int k = 0; k < chosen.size(); ++k) {
          study.setInt("Id", studyKeys.next());
          study.setInt("KlientId", p.id);
          study.setInt("StudienrichtungId", m_c.fields[chosen[k].first]);
          study.setText("IstHauptfach", flag(chosen[k].second));
          // Only an entry that is not a main field can be a compulsory combination, and then with
          // a 40 % chance.
          study.setText("IstPflichtkombination", flag(!chosen[k].second && m_r.chance(0.4)));
          study.execute();
          ++m_s.chosenStudies;
        }
      }
    }
    say(QStringLiteral("%1 Klienten mit %2 gewählten Studienrichtungen angelegt")
            .arg(m_s.clients)
            .arg(m_s.chosenStudies));
  }

  void sessions(fb::Transaction& tr)
  {
    const int n = m_o.clients;
    const int total = m_o.sessions;
    // With no sessions or no clients there is nothing to write; generate already rejects sessions
    // without clients.
    if (total == 0 || n == 0)
      return;
    // Every client comes at least once when there are enough sessions; the rest
    // follow a long tail: most clients come a few times, some very often. Clients
    // who arrive late in the period have had less time to come.
    const int base = total >= n ? 1 : 0;
    QVector<double> weights(n);
    for (int i = 0; i < n; ++i)
      weights[i] =
          (std::pow(m_r.real(), 3.0) + 0.01) * qMin(1.0, double(m_plans[i].created.daysTo(m_last) + 30) / 365.0);
    const Picker clientPicker(weights);
    for (ClientPlan& p : m_plans)
      p.sessions = base;
    for (int i = base * n; i < total; ++i)
      ++m_plans[clientPicker.pick(m_r)].sessions;

    const Picker counsellorPicker(kCounsellors, [](const Counsellor& c) { return c.weight; });
    const Picker topicPicker(kTopics, [](const Weighted& t) { return t.weight; });
    const Picker kindPicker(kKinds, [](const Kind& k) { return k.weight; });
    // The first five appointment kinds in list order get these weights; any further kinds get
    // weight 1.
    static const int appointmentWeights[] = {65, 15, 12, 3, 5};
    QVector<int> aw;
    for (int i = 0; i < m_c.appointmentKinds.size(); ++i)
      aw << (i < sizeOf(appointmentWeights) ? appointmentWeights[i] : 1);
    const Picker appointmentKind(aw, [](int w) { return w; });

    fb::Query q(
        tr,
        QStringLiteral(
            "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, Anmerkung, "
            "TerminArtId, Methoden) values (:Id, :KlientId, :BetreuerId, :ThemaId, :BeratungsartId, :Einheit, :Datum, "
            ":Anmerkung, :TerminArtId, :Methoden)"));
    // One run of keys serves all sessions, and id counts up in the order the loop writes them; the
    // sum of the plans' sessions equals total.
    int id = reserveKeys(tr, "GEN_EINZELKONTAKTID", total);
    // Progress is reported every step sessions, at least 50000 apart, and not at the very end,
    // where the final message follows.
    const int step = qMax(50000, total / 4);
    for (const ClientPlan& p : m_plans) {
      if (p.sessions == 0)
        continue;
      // Weekly to fortnightly from the first interview on, closer together when the period runs out.
      const int span = int(p.created.daysTo(m_last));
      // The spacing is the remaining days shared among the sessions, kept between 1 and 14. 300
      // days for 10 sessions gives 30, capped to 14, so each next session comes 7 to 21 days
      // later.
      const int gap = qMax(1, qMin(14, span / qMax(1, p.sessions)));
      QDate date = p.created;
      for (int k = 0; k < p.sessions; ++k) {
        if (k > 0)
          date = workday(qMin(m_last, date.addDays(m_r.between(qMax(1, gap / 2), qMax(1, gap * 3 / 2)))), p.created,
                         m_last);
        // The client's counsellor takes about 88 % of the sessions; clients without one always get
        // a weighted pick.
        const int counsellor = p.counsellor >= 0 && m_r.chance(0.88) ? p.counsellor : counsellorPicker.pick(m_r);
        const int topic = m_r.chance(0.75) ? p.topic : topicPicker.pick(m_r);
        // The first session is always the first interview. Later ones keep the client's kind 70 %
        // of the time, and kindPicker never yields a kind of weight 0.
        const int kind = k == 0 ? int(kErstgespraech) : m_r.chance(0.7) ? p.kind : kindPicker.pick(m_r);
        // A crisis session has 2 units half the time; other sessions have 2 units 18 % of the
        // time.
        const int units = kind == kKrise ? (m_r.chance(0.5) ? 2 : 1) : (m_r.chance(0.18) ? 2 : 1);
        q.setInt("Id", id++);
        q.setInt("KlientId", p.id);
        q.setInt("BetreuerId", counsellorId(counsellor));
        q.setInt("ThemaId", m_c.topics[topic]);
        q.setInt("BeratungsartId", m_c.kinds[kind]);
        q.setInt("Einheit", units);
        q.setDate("Datum", date);
        q.setText("Anmerkung", m_sessionNotes.pick(m_r));
        // Key 0 is written when the database has no appointment kinds; appointmentKind is then
        // never consulted.
        q.setInt("TerminArtId", m_c.appointmentKinds.isEmpty() ? 0 : m_c.appointmentKinds[appointmentKind.pick(m_r)]);
        q.setText("Methoden", m_methods.pick(m_r));
        q.execute();
        if (++m_s.sessions % step == 0 && m_s.sessions < total)
          say(QStringLiteral("... %1 von %2 Einzelsitzungen").arg(m_s.sessions).arg(total));
      }
    }
    say(QStringLiteral("%1 Einzelsitzungen angelegt").arg(m_s.sessions));
  }

  void groups(fb::Transaction& tr)
  {
    const int n = m_o.clients;
    if (n < 3)
      return;
    // At least one group per year of the period, more for large client counts: 1000 clients over 3
    // years give max(3, 5) = 5 groups.
    const int count = qMax(m_o.years, n / 200);
    // Counsellors that are not psychological get weight 0, so every leader is psychological.
    const Picker leaderPicker(kCounsellors, [](const Counsellor& c) { return c.psychological ? c.weight : 0; });
    fb::Query info(
        tr,
        QStringLiteral(
            "insert into GruppeInformation (Id, Kurzbezeichnung, GruppeArtId, BetreuerId, LaufzeitVon, LaufzeitBis, "
            "Wochentage, Uhrzeit, Namenskurzzeichen, IstAktiv, LaufendeNummer) values (:Id, :Kurzbezeichnung, "
            ":GruppeArtId, :BetreuerId, :LaufzeitVon, :LaufzeitBis, :Wochentage, :Uhrzeit, :Namenskurzzeichen, "
            ":IstAktiv, :LaufendeNummer)"));
    fb::Query member(tr, QStringLiteral("insert into GruppeKlient (KlientId, GruppeInformationId, PosInList) "
                                        "values (:KlientId, :GruppeInformationId, :PosInList)"));
    fb::Query date(
        tr, QStringLiteral(
                "insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, Anmerkung, "
                "IstAktiv, GruppeInformationId) values (:Id, :Name, :PosInList, :GruppeArtId, :Einheit, :BetreuerId, "
                ":Datum, :Anmerkung, :IstAktiv, :GruppeInformationId)"));
    fb::Query attendance(tr, QStringLiteral("insert into GruppeKontakt (Id, GruppeTerminId, KlientId, Anmerkung) "
                                            "values (:Id, :GruppeTerminId, :KlientId, :Anmerkung)"));
    Keys groupKeys(tr, "GEN_GRUPPEINFORMATIONID");
    Keys attendanceKeys(tr, "GEN_GRUPPEKONTAKTID");
    // A running number per group kind, used in the group name. It counts across all years, not per
    // year.
    QVector<int> numberOfKind(int(m_c.groupKinds.size()), 0);
    for (int g = 0; g < count; ++g) {
      // Group kinds are chosen with equal chance.
      const int kindIndex = m_r.below(int(m_c.groupKinds.size()));
      const GroupKind& kind = kGroupKinds[kindIndex];
      const int leader = leaderPicker.pick(m_r);
      const int dates = m_r.between(8, 12);
      // A margin of 7 days per date keeps the last weekly date inside the start year.
      const QDate start = dateInYear(g, 7 * dates);
      const bool active = start.year() == m_o.lastYear;
      // The short name, start year and running number, so the second group of a kind started in
      // year Y is named like Achtsamkeit Y/2.
      const QString name =
          QStringLiteral("%1 %2/%3").arg(text(kind.shortName)).arg(start.year()).arg(++numberOfKind[kindIndex]);
      const QDate end = start.addDays(7 * (dates - 1));
      const int groupId = groupKeys.next();
      info.setInt("Id", groupId);
      info.setText("Kurzbezeichnung", name);
      info.setInt("GruppeArtId", m_c.groupKinds[kindIndex]);
      info.setInt("BetreuerId", counsellorId(leader));
      // The run's bounds are stored as day.month.year text, not as dates.
      info.setText("LaufzeitVon", start.toString(QStringLiteral("dd.MM.yyyy")));
      info.setText("LaufzeitBis", end.toString(QStringLiteral("dd.MM.yyyy")));
      // All dates are weekly from the start, so the start's weekday holds for the whole group.
      info.setText("Wochentage", text(kWeekdays[start.dayOfWeek() - 1]));
      info.setText("Uhrzeit", text(kGroupTimes[m_r.below(sizeOf(kGroupTimes))]));
      info.setText("Namenskurzzeichen", initials(text(kCounsellors[leader].name)));
      info.setText("IstAktiv", flag(active));
      info.setInt("LaufendeNummer", dates);
      info.execute();
      ++m_s.groups;

      // Members: clients known by the start, mostly recent ones.
      const int known = int(std::upper_bound(m_plans.cbegin(), m_plans.cend(), start,
                                             [](const QDate& d, const ClientPlan& p) { return d < p.created; }) -
                            m_plans.cbegin());
      // With fewer than six such clients, the pool falls back to all clients.
      const int poolEnd = known >= 6 ? known : n;
      // The pool is the last max(60, n/10) clients before poolEnd. With 2000 clients of whom 500
      // are known by the start, that is positions 300 to 499.
      const int poolBegin = qMax(0, poolEnd - qMax(60, n / 10));
      // Six to ten members, but never more than the pool holds, so the draw below can finish.
      const int size = qMin(poolEnd - poolBegin, m_r.between(6, 10));
      QVector<int> members;
      // Draws until size distinct clients are found; a repeat is skipped.
      while (members.size() < size) {
        const int c = m_r.between(poolBegin, poolEnd - 1);
        if (!members.contains(c))
          members << c;
      }
      for (int k = 0; k < members.size(); ++k) {
        member.setInt("KlientId", m_plans[members[k]].id);
        member.setInt("GruppeInformationId", groupId);
        member.setInt("PosInList", k + 1);
        member.execute();
      }

      // The keys for one group's dates are reserved as a run, so date d has key firstDate + d,
      // which the attendance rows reuse.
      const int firstDate = reserveKeys(tr, "GEN_GRUPPETERMINID", dates);
      for (int d = 0; d < dates; ++d) {
        const QDate day = start.addDays(7 * d);
        date.setInt("Id", firstDate + d);
        // The name joins the group name, the date's number and the day, for example the third date
        // gives the group name, then 3, then that day.
        date.setText("Name",
                     QStringLiteral("%1-%2-%3").arg(name).arg(d + 1).arg(day.toString(QStringLiteral("dd.MM.yyyy"))));
        date.setInt("PosInList", d + 1);
        date.setInt("GruppeArtId", m_c.groupKinds[kindIndex]);
        date.setInt("Einheit", kind.units);
        date.setInt("BetreuerId", counsellorId(leader));
        date.setDate("Datum", day);
        date.setText("Anmerkung", QString());
        date.setText("IstAktiv", flag(active));
        date.setInt("GruppeInformationId", groupId);
        date.execute();
        ++m_s.groupDates;

        QVector<int> present;
        // Each member attends a date with an 85 % chance, and a date that nobody attends gets no
        // attendance rows.
        for (int m : members)
          if (m_r.chance(0.85))
            present << m;
        if (present.isEmpty())
          continue;
        for (int m : present) {
          attendance.setInt("Id", attendanceKeys.next());
          attendance.setInt("GruppeTerminId", firstDate + d);
          attendance.setInt("KlientId", m_plans[m].id);
          attendance.setText("Anmerkung", m_r.chance(0.05) ? QStringLiteral("verspätet") : QString());
          attendance.execute();
          ++m_s.groupAttendances;
        }
      }
    }
    say(QStringLiteral("%1 Gruppen mit %2 Terminen und %3 Teilnahmen angelegt")
            .arg(m_s.groups)
            .arg(m_s.groupDates)
            .arg(m_s.groupAttendances));
  }

  void workshops(fb::Transaction& tr)
  {
    if (m_o.clients == 0)
      return;
    // One workshop per 100 clients, and at least one per year.
    const int count = qMax(m_o.years, m_o.clients / 100);
    const Picker leaderPicker(kCounsellors, [](const Counsellor& c) { return c.psychological ? c.weight : 0; });
    fb::Query workshop(
        tr, QStringLiteral("insert into WorkshopTermin (Id, Name, PosInList, Datum, IstAktiv, BetreuerId, ThemaId) "
                           "values (:Id, :Name, :PosInList, :Datum, :IstAktiv, :BetreuerId, :ThemaId)"));
    // Entries go through the view: its trigger creates the four head-count clients.
    fb::Query entry(
        tr,
        QStringLiteral(
            "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, "
            "AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, Status) values (:Id, :WorkshopTerminId, "
            ":Einheit, :KlientAlter, :AnzahlMaennlich, :AnzahlWeiblich, :AnzahlDivers, :AnzahlKeineAngabe, "
            ":BeratungsartId, :Status)"));
    Keys workshopKeys(tr, "GEN_WORKSHOPTERMINID");
    Keys entryKeys(tr, "GEN_WORKSHOPKONTAKTID");
    // List positions continue after any existing workshop rows.
    int pos = nextPosInList(tr, QStringLiteral("WorkshopTermin"));
    for (int w = 0; w < count; ++w) {
      const Titled& t = kWorkshops[m_r.below(sizeOf(kWorkshops))];
      const QDate day = dateInYear(w);
      const int id = workshopKeys.next();
      workshop.setInt("Id", id);
      workshop.setText("Name", QStringLiteral("%1 %2").arg(text(t.title), day.toString(QStringLiteral("dd.MM.yyyy"))));
      workshop.setInt("PosInList", pos++);
      workshop.setDate("Datum", day);
      workshop.setText("IstAktiv", flag(day.year() == m_o.lastYear));
      workshop.setInt("BetreuerId", counsellorId(leaderPicker.pick(m_r)));
      workshop.setInt("ThemaId", m_c.topics[t.topic]);
      workshop.execute();
      ++m_s.workshops;

      // All entries of one workshop share its unit count.
      const int units = m_r.between(2, 4);
      const int entries = m_r.between(1, 3);
      // Each entry is a head count by sex with an age, written through the view whose trigger is
      // noted above.
      for (int e = 0; e < entries; ++e) {
        entry.setInt("Id", entryKeys.next());
        entry.setInt("WorkshopTerminId", id);
        entry.setInt("Einheit", units);
        entry.setInt("KlientAlter", m_r.between(20, 27));
        entry.setInt("AnzahlMaennlich", m_r.between(1, 10));
        entry.setInt("AnzahlWeiblich", m_r.between(1, 16));
        entry.setInt("AnzahlDivers", m_r.chance(0.1) ? 1 : 0);
        // 15 % of entries add one or two people without a stated sex.
        entry.setInt("AnzahlKeineAngabe", m_r.chance(0.15) ? m_r.between(1, 2) : 0);
        // Every entry uses the workshop counselling kind.
        entry.setInt("BeratungsartId", m_c.kinds[kWorkshop]);
        // 80 % of entries get status U, the rest W.
        entry.setText("Status", m_r.chance(0.8) ? QStringLiteral("U") : QStringLiteral("W"));
        entry.execute();
        ++m_s.workshopEntries;
      }
    }
    say(QStringLiteral("%1 Workshops mit %2 Einträgen angelegt").arg(m_s.workshops).arg(m_s.workshopEntries));
  }

  void events(fb::Transaction& tr)
  {
    if (m_o.clients == 0)
      return;
    // Same count rule as workshops: one per 100 clients, at least one per year.
    const int count = qMax(m_o.years, m_o.clients / 100);
    // Unlike group and workshop leaders, every counsellor can lead an event, by weight.
    const Picker counsellorPicker(kCounsellors, [](const Counsellor& c) { return c.weight; });
    fb::Query event(
        tr,
        QStringLiteral(
            "insert into VeranstaltungTermin (Id, Name, PosInList, Datum, Einheit, BetreuerId, Anmerkung, IstAktiv) "
            "values (:Id, :Name, :PosInList, :Datum, :Einheit, :BetreuerId, :Anmerkung, :IstAktiv)"));
    fb::Query entry(
        tr,
        QStringLiteral(
            "insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, AnzahlMaennlich, AnzahlWeiblich, "
            "AnzahlDivers, AnzahlKeineAngabe, KlientAlter, Anmerkung, BeratungsartId, ThemaId, Status) values (:Id, "
            ":VeranstaltungTerminId, :AnzahlMaennlich, :AnzahlWeiblich, :AnzahlDivers, :AnzahlKeineAngabe, "
            ":KlientAlter, :Anmerkung, :BeratungsartId, :ThemaId, :Status)"));
    Keys eventKeys(tr, "GEN_VERANSTALTUNGTERMINID");
    Keys entryKeys(tr, "GEN_VERANSTALTUNGKONTAKTID");
    int pos = nextPosInList(tr, QStringLiteral("VeranstaltungTermin"));
    for (int v = 0; v < count; ++v) {
      const Titled& t = kEvents[m_r.below(sizeOf(kEvents))];
      const QDate day = dateInYear(v);
      const int id = eventKeys.next();
      event.setInt("Id", id);
      event.setText("Name", QStringLiteral("%1 %2").arg(text(t.title), day.toString(QStringLiteral("dd.MM.yyyy"))));
      event.setInt("PosInList", pos++);
      event.setDate("Datum", day);
      event.setInt("Einheit", m_r.between(1, 4));
      event.setInt("BetreuerId", counsellorId(counsellorPicker.pick(m_r)));
      event.setText("Anmerkung", QString());
      event.setText("IstAktiv", flag(day.year() == m_o.lastYear));
      event.execute();
      ++m_s.events;

      // Talks are told apart from other events only by the title prefix.
      const bool talk = QByteArray(t.title).startsWith("Vortrag");
      const int entries = m_r.between(1, 3);
      for (int e = 0; e < entries; ++e) {
        entry.setInt("Id", entryKeys.next());
        entry.setInt("VeranstaltungTerminId", id);
        // Unlike workshop entries, an event entry can have no men at all.
        entry.setInt("AnzahlMaennlich", m_r.between(0, 30));
        entry.setInt("AnzahlWeiblich", m_r.between(1, 40));
        entry.setInt("AnzahlDivers", m_r.chance(0.15) ? m_r.between(1, 2) : 0);
        entry.setInt("AnzahlKeineAngabe", m_r.chance(0.25) ? m_r.between(1, 5) : 0);
        entry.setInt("KlientAlter", m_r.between(16, 25));
        entry.setText("Anmerkung", m_eventNotes.pick(m_r));
        entry.setInt("BeratungsartId", m_c.kinds[talk ? kVortrag : kInformation]);
        entry.setInt("ThemaId", m_c.topics[t.topic]);
        // The event screen offers only these two states.
        entry.setText("Status", m_r.chance(0.6) ? QStringLiteral("W") : QStringLiteral("U"));
        entry.execute();
        ++m_s.eventEntries;
      }
    }
    say(QStringLiteral("%1 Veranstaltungen mit %2 Einträgen angelegt").arg(m_s.events).arg(m_s.eventEntries));
  }

  void studyChecker(fb::Transaction& tr)
  {
    if (m_o.clients == 0)
      return;
    // One visit per 80 clients, and at least one per year.
    const int count = qMax(m_o.years, m_o.clients / 80);
    // Each counsellor that is not psychological weighs 4 and each psychological one 1. With twelve
    // psychological and three others, half the visits go to the three others.
    const Picker counsellorPicker(kCounsellors, [](const Counsellor& c) { return c.psychological ? 1 : 4; });
    fb::Query visit(
        tr, QStringLiteral(
                "insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
                "AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) values (:Id, :Datum, :Schule, "
                ":Einheit, :KlientAlter, :AnzahlMaennlich, :AnzahlWeiblich, :AnzahlDivers, :AnzahlKeineAngabe, "
                ":BeratungsartId, :BetreuerId, :ThemaId)"));
    // The visit count is known in advance, so all keys come from one reserved run.
    const int first = reserveKeys(tr, "GEN_STUDIENCHECKERID", count);
    for (int i = 0; i < count; ++i) {
      visit.setInt("Id", first + i);
      // Visit i falls in the year given by i modulo years, spreading visits over every year.
      visit.setDate("Datum", dateInYear(i));
      // About 5 % of visits name no school.
      visit.setText("Schule", m_r.chance(0.05) ? QString() : text(kSchools[m_r.below(sizeOf(kSchools))]));
      visit.setInt("Einheit", m_r.between(2, 4));
      visit.setInt("KlientAlter", m_r.between(16, 19));
      visit.setInt("AnzahlMaennlich", m_r.between(4, 25));
      visit.setInt("AnzahlWeiblich", m_r.between(4, 25));
      visit.setInt("AnzahlDivers", m_r.chance(0.1) ? 1 : 0);
      visit.setInt("AnzahlKeineAngabe", m_r.chance(0.2) ? m_r.between(1, 3) : 0);
      // Visits always carry the study-choice kind and topic.
      visit.setInt("BeratungsartId", m_c.kinds[kStudienwahl]);
      visit.setInt("BetreuerId", counsellorId(counsellorPicker.pick(m_r)));
      visit.setInt("ThemaId", m_c.topics[kTopicStudienwahl]);
      visit.execute();
      ++m_s.studyCheckerVisits;
    }
    say(QStringLiteral("%1 Studienchecker-Besuche angelegt").arg(m_s.studyCheckerVisits));
  }

  fb::Database& m_db;
  // A copy of the options, so a later change to the caller's object does not affect the run.
  const Options m_o;
  // Held by reference. The function object passed to generate outlives the Generator, which exists
  // only during that call.
  const std::function<void(const QString&)>& m_progress;
  Random m_r;
  const QDate m_first;
  const QDate m_last;
  Catalogues m_c;
  // One plan per client, in key and date order; filled by clients(), read by sessions() and
  // groups().
  QVector<ClientPlan> m_plans;
  // Counters filled by every step and returned by run().
  Summary m_s;
  // Built from the static Share tables; each keeps a pointer to its table.
  const Shares m_nationalities{kNationalities};
  const Shares m_sources{kSources};
  const Shares m_methods{kMethods};
  const Shares m_sessionNotes{kSessionNotes};
  const Shares m_eventNotes{kEventNotes};
};

}  // namespace

Summary generate(fb::Database& db, const Options& options, const std::function<void(const QString&)>& progress)
{
  // The options are checked before the database is touched. A violation throws
  // std::invalid_argument with a German message.
  if (options.clients < 0 || options.sessions < 0)
    throw std::invalid_argument("Die Anzahl der Klienten und der Einzelsitzungen darf nicht negativ sein.");
  if (options.sessions > 0 && options.clients == 0)
    throw std::invalid_argument("Einzelsitzungen brauchen mindestens einen Klienten.");
  if (options.years < 1 || options.years > 50)
    throw std::invalid_argument("Die Anzahl der Jahre muss zwischen 1 und 50 liegen.");
  if (options.lastYear < 1950 || options.lastYear > 2200)
    throw std::invalid_argument("Das letzte Jahr muss zwischen 1950 und 2200 liegen.");
  // The Generator is a temporary, so the progress reference it holds stays valid for the whole
  // run. A database with clients makes run() throw NotEmptyError instead.
  return Generator(db, options, progress).run();
}

QMap<QString, qint64> sessionKindsOfYear(fb::Database& db, int year)
{
  // Counts the evaluation's sessions of one calendar year by their Art text.
  QMap<QString, qint64> counts;
  fb::Transaction tr(db);
  tr.start();
  // The procedure fills the Sitzung work table for the given range, so the select below must run
  // in the same transaction to see those rows.
  fb::Query setup(tr, QStringLiteral("execute procedure spSetupSitzung(:Von, :Bis)"));
  setup.setDate("Von", QDate(year, 1, 1));
  setup.setDate("Bis", QDate(year, 12, 31));
  setup.execute();
  fb::Query q(tr, QStringLiteral("select Art, count(*) as N from Sitzung group by Art"));
  q.open();
  while (!q.eof()) {
    // The map keys are the trimmed Art texts, so any padding in the column does not show in the
    // keys.
    counts.insert(q.field("Art").asText().trimmed(), q.field("N").asInt64());
    q.next();
  }
  q.close();
  tr.rollback();  // the work table is the evaluation's; this look leaves it as it was
  return counts;
}

}  // namespace datagen

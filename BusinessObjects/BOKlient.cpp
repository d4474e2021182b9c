/*
 * Implements the client objects' behaviour. The full record's constructor derives its default
 * dates from the day passed in, and a removed study moves to a second list. The list row hands out
 * its texts by field and caches their case-folded forms. The client list filters rows in memory
 * with % masks plus sex and activity, numbering the rows that pass, and sorts rows by a
 * precomputed case- and accent-free key. The session list re-sorts by date after each Add.
 */
#include "BusinessObjects/BOKlient.h"

#include "BusinessObjects/BOKlientXHelper.h"

#include <QStringList>
#include <algorithm>

TBOKlientFull::TBOKlientFull(const QDate& today)
    : AnlageDatum(today), Geburtsdatum(today.addMonths(-240)), Studiumbeginn(AcademicYearStart(today))
{
  AddData("IstAktiv", &IstAktiv);
  AddData("OrtId", &OrtId);
  AddData("HauptbetreuerId", &HauptbetreuerId);
  AddData("FamilienstandId", &FamilienstandId);
  AddData("Vorname", &Vorname);
  AddData("Nummer", &Nummer);
  AddData("Staatsbuergerschaft", &Staatsbuergerschaft);
  AddData("Nachname", &Nachname);
  AddData("Strasse", &Strasse);
  AddData("Anmerkung", &Anmerkung);
  AddData("InBehandlungBei", &InBehandlungBei);
  AddData("AnlageDatum", &AnlageDatum);
  AddData("Geburtsdatum", &Geburtsdatum);
  AddData("Studiumbeginn", &Studiumbeginn);
  // The two enum fields are registered through AddEnumData, unlike the plain fields.
  AddEnumData("Sex", &Sex);
  AddEnumData("Status", &Status);
  AddData("Telefon", &Telefon);
  AddData("EMail", &EMail);
  AddData("InterneGruppenTeilnahme", &InterneGruppenTeilnahme);
  AddData("ExternUeberwiesenAn", &ExternUeberwiesenAn);
  AddData("InternUeberwiesenAn", &InternUeberwiesenAn);
  AddData("Rahmenbedingungen", &Rahmenbedingungen);
  AddData("Aufklaerung", &Aufklaerung);
  AddData("Befunde", &Befunde);
  AddData("Medikamente", &Medikamente);
  AddData("Wechsel", &Wechsel);
  AddData("Ziel", &Ziel);
  AddData("AlteStudien", &AlteStudien);
  AddData("InformationsQuelle", &InformationsQuelle);
  AddData("GewaehltesStudium", &GewaehltesStudium);
  AddData("EntferntesStudium", &EntferntesStudium);
  AddData("Pseudonym", &Pseudonym);
  AddData("Passwort", &Passwort);
  AddData("Hinweis", &Hinweis);
}

void TBOKlientFull::AddStudium(std::unique_ptr<TBOGewaehltesStudium> studium)
{
  GewaehltesStudium.Add(std::move(studium));
}

void TBOKlientFull::RemoveStudium(const TBOGewaehltesStudium* studium)
{
  // Studies are matched by object identity; an unknown study is silently ignored.
  for (int i = 0; i < GewaehltesStudium.Count(); ++i)
    if (GewaehltesStudium.Items(i) == studium) {
      EntferntesStudium.Add(GewaehltesStudium.Extract(i));
      return;
    }
}

// ---------------------------------------------------------------------------
// TBOKlientForList

const QString& TBOKlientForList::Text(TTextField field) const
{
  // Listing every enumerator in the switch lets the compiler warn when a field is added; tfEmail
  // and the end marker tfCount both fall through to Email.
  switch (field) {
    case tfNummer: return Nummer;
    case tfVorname: return Vorname;
    case tfNachname: return Nachname;
    case tfPseudonym: return Pseudonym;
    case tfBetreuer: return Betreuer;
    case tfLetzterBetreuer: return LetzterBetreuer;
    case tfKennwort: return Kennwort;
    case tfTelefon: return Telefon;
    case tfEmail:
    case tfCount: break;
  }
  return Email;
}

const QString& TBOKlientForList::Folded(TTextField field) const
{
  const QString& text = Text(field);
  TFolded& f = m_folded[size_t(field)];
  // An unchanged text still shares its buffer with the copy kept in Source, so two comparisons
  // replace a fold; writing to the text detaches it from that copy, giving a new buffer and a
  // fresh fold. Two empty texts compare equal, and their empty Folded is already right.
  if (f.Source.constData() != text.constData() || f.Source.size() != text.size()) {
    f.Source = text;
    f.Folded = text.toCaseFolded();
  }
  return f.Folded;
}

// ---------------------------------------------------------------------------
// TBOKlientList

namespace {

// A typed mask: trimmed and case-folded, its parts between the % signs.
struct TMask {
  // Folding the mask here lets it compare with the row's folded text: " Mü%er " splits into "mü"
  // and "er".
  explicit TMask(const QString& text) : Parts(text.trimmed().toCaseFolded().split(QLatin1Char('%'))) {}
  // A blank mask such as "  " leaves one empty part and is dropped; "%" alone leaves two empty
  // parts and is kept, letting through every non-empty value.
  bool IsEmpty() const { return Parts.size() == 1 && Parts[0].isEmpty(); }

  // The parts occur in this order in the folded value, the first one at the
  // start when anchored; an empty value passes no mask.
  bool Matches(const QString& folded, bool anchored) const
  {
    if (folded.isEmpty())
      return false;
    qsizetype from = 0;
    for (qsizetype i = 0; i < Parts.size(); ++i) {
      const QString& part = Parts[i];
      if (part.isEmpty())
        continue;
      // Anchoring binds only a non-empty first part: "%ab" on an anchored field is searched
      // anywhere.
      if (i == 0 && anchored) {
        if (!folded.startsWith(part))
          return false;
        from = part.size();
        continue;
      }
      // Each part is searched after the end of the previous match, so parts cannot overlap:
      // "an%na" fails on "ana" although "na" starts at index 1.
      const qsizetype at = folded.indexOf(part, from);
      if (at < 0)
        return false;
      from = at + part.size();
    }
    return true;
  }

  QStringList Parts;
};

}  // namespace

void TBOKlientList::Enumerate(const TKlientListMasks& masks,
                              const std::function<void(int row, TBOKlientForList& klient)>& callback)
{
  using Field = TBOKlientForList::TTextField;
  struct TTextMask {
    TMask Mask;
    Field Value;
    bool Anchored;
  };
  std::vector<TTextMask> active;
  // Only non-empty masks become active, so with all texts blank just sex and status filter.
  auto add = [&](const QString& text, Field value, bool anchored) {
    TMask mask(text);
    if (!mask.IsEmpty())
      active.push_back({std::move(mask), value, anchored});
  };
  add(masks.Nummer, TBOKlientForList::tfNummer, true);
  add(masks.Betreuer, TBOKlientForList::tfBetreuer, true);
  add(masks.LetzterBetreuer, TBOKlientForList::tfLetzterBetreuer, true);
  add(masks.Nachname, TBOKlientForList::tfNachname, false);
  add(masks.Vorname, TBOKlientForList::tfVorname, false);
  add(masks.Pseudonym, TBOKlientForList::tfPseudonym, false);
  add(masks.Kennwort, TBOKlientForList::tfKennwort, false);
  add(masks.Telefon, TBOKlientForList::tfTelefon, false);
  add(masks.Email, TBOKlientForList::tfEmail, false);

  auto sexPasses = [&](TSex sex) {
    switch (masks.Geschlecht) {
      case TFilterGeschlechtMask::fgAll: return true;
      case TFilterGeschlechtMask::fgMale: return sex == TSex::ksMale;
      case TFilterGeschlechtMask::fgFemale: return sex == TSex::ksFemale;
      case TFilterGeschlechtMask::fgDivers: return sex == TSex::ksDivers;
      case TFilterGeschlechtMask::fgNotNamed: return sex == TSex::ksNotNamed;
    }
    // A value outside the five listed filter cases lets no client through.
    return false;
  };
  int row = 0;
  for (int i = 0; i < Count(); ++i) {
    TBOKlientForList& k = *Klient(i);
    // Status 1 keeps only active, 2 only inactive clients; any other value keeps both.
    if (!sexPasses(k.Geschlecht) || (masks.Status == 1 && !k.IstAktiv) || (masks.Status == 2 && k.IstAktiv))
      continue;
    // The cheap checks run first, all_of stops at the first failing mask, and only fields with an
    // active mask are ever folded.
    if (!std::all_of(active.begin(), active.end(),
                     [&](const TTextMask& m) { return m.Mask.Matches(k.Folded(m.Value), m.Anchored); }))
      continue;
    // row counts only the clients that pass, so the callback sees 1, 2, 3 without gaps.
    callback(++row, k);
  }
}

namespace {

// A text as a dictionary orders it: case and accents do not count (Ö with O, ä with a).
QString sortKey(const QString& text)
{
  QString key;
  key.reserve(text.size());
  // Decomposition splits "Ö" into "O" and a combining diaeresis, a nonspacing mark that is
  // dropped; after folding, "Öz" and "oz" give the same key.
  for (const QChar ch : text.normalized(QString::NormalizationForm_D))
    if (ch.category() != QChar::Mark_NonSpacing)
      key += ch.toCaseFolded();
  return key;
}

}  // namespace

void TBOKlientList::SortByName()
{
  // One key per row, computed once: tens of thousands of rows sort in a moment.
  std::vector<std::pair<QString, std::unique_ptr<TDataObject>>> keyed;
  keyed.reserve(m_items.size());
  // Items are moved out with their keys and moved back in sorted order, so the list ends up
  // holding the same objects.
  for (auto& item : m_items) {
    const auto* k = static_cast<const TBOKlientForList*>(item.get());
    // With this separator "Berg" then "Zoe" sorts before "Bergmann" then "Anna": code 1 is below
    // 'm', so the family name decides first.
    const QChar separator(1);  // below every character of a name
    keyed.emplace_back(sortKey(k->Nachname) + separator + sortKey(k->Vorname) + separator + sortKey(k->Betreuer) +
                           separator + sortKey(k->Nummer),
                       std::move(item));
  }
  // stable_sort keeps the earlier order of rows whose keys are equal; QString's < compares UTF-16
  // code units, not locale order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < keyed.size(); ++i)
    m_items[i] = std::move(keyed[i].second);
}

// ---------------------------------------------------------------------------
// TBOSitzungList

void TBOSitzungList::Add(TDataObject* object)
{
  TBOList::Add(object);
  // Re-sorting after every insertion keeps the sessions in date order, at one full sort per Add.
  Sort([](const TDataObject* a, const TDataObject* b) {
    return static_cast<const TBOSitzung*>(a)->Datum < static_cast<const TBOSitzung*>(b)->Datum;
  });
}

/*
 * Implements the group-work objects around TBOGruppeInformation, which holds its dates and
 * participants in two lists and parks removed ones in two further lists. Its setters copy kind,
 * leader, active flag, key and designation into every current date, so dates added before and
 * after a change agree. AddTermin raises LaufendeNummer and names the new date from designation,
 * number and day. Deleting moves the object out of its list into the matching removed list.
 * Participant changes set the loaded flag, which AssignState carries over while dropping the
 * last-added pointers.
 */
#include "BusinessObjects/BOGruppe.h"

#include "Framework/Base/Exceptions.h"

QString GruppeTerminName(const QString& kurzbezeichnung, int nummer, const QDate& datum)
{
  // The designation always comes first in the name, which SetKurzbezeichnung relies on when it
  // swaps that prefix by length.
  return QStringLiteral("%1-%2-%3").arg(kurzbezeichnung).arg(nummer).arg(datum.toString(QStringLiteral("dd.MM.yyyy")));
}

// ---------------------------------------------------------------------------
// TBOGruppeTermin, TBOGruppeTerminListe

TBOGruppeTermin::TBOGruppeTermin(const QDate& today) : Datum(today)
{
  AddData("GruppeArtId", &GruppeArtId);
  AddData("GruppeArtName", &GruppeArtName);
  AddData("Einheit", &Einheit);
  AddData("BetreuerId", &BetreuerId);
  AddData("BetreuerName", &BetreuerName);
  // Datum was already set from the constructor's argument, so AddTermin's day becomes the date's
  // day.
  AddData("Datum", &Datum);
  AddData("Anmerkung", &Anmerkung);
  AddData("IstAktiv", &IstAktiv);
  AddData("GruppeInformationId", &GruppeInformationId);
  AddData("GruppeInformationKurzbezeichnung", &GruppeInformationKurzbezeichnung);
}

void TBOGruppeTerminListe::Add(TDataObject* object)
{
  TBOList::Add(object);
  // Sorting after every insertion keeps the order at the cost of one full sort per Add; a later
  // change to a Datum needs an explicit SortByDate.
  SortByDate();
}

void TBOGruppeTerminListe::SortByDate()
{
  Sort([](const TDataObject* a, const TDataObject* b) {
    const auto* x = static_cast<const TBOGruppeTermin*>(a);
    const auto* y = static_cast<const TBOGruppeTermin*>(b);
    if (x->Datum != y->Datum)
      return x->Datum < y->Datum;
    // On the same day the names decide as text, not by number: "LG-10-01.03.2025" sorts before
    // "LG-9-01.03.2025" because '1' is below '9'.
    return x->Name.compare(y->Name, Qt::CaseInsensitive) < 0;
  });
}

int TBOGruppeTerminListe::LookupIndexForId(int id) const
{
  // Linear scan; the first date with that Id wins, and -1 comes back when there is none, as on an
  // empty list.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Id() == id)
      return i;
  return -1;
}

// ---------------------------------------------------------------------------
// TBOKlientGruppe, TBOKlientGruppeList

TBOKlientGruppe::TBOKlientGruppe()
{
  AddData("Name", &Name);
  AddData("Vorname", &Vorname);
  AddData("Nachname", &Nachname);
  AddData("Nummer", &Nummer);
  AddData("TelefonNummer", &TelefonNummer);
  AddData("Studienrichtung", &Studienrichtung);
  AddData("Semester", &Semester);
  AddData("PosInList", &PosInList);
}

void TBOKlientGruppeList::Add(TDataObject* object)
{
  TBOList::Add(object);
  auto* added = static_cast<TBOKlientGruppe*>(object);
  // The new participant is already in the list, but its own -1 never beats the starting 0:
  // positions 1 and 4 give 5, and a list holding only the new one gives 1.
  if (added->PosInList == -1) {
    int highest = 0;
    for (int i = 0; i < Count(); ++i)
      highest = qMax(highest, Klient(i)->PosInList);
    added->PosInList = highest + 1;
  }
  // Sorting by position puts a newly numbered participant at the end; one that came with a
  // position is placed by that number.
  Sort([](const TDataObject* a, const TDataObject* b) {
    return static_cast<const TBOKlientGruppe*>(a)->PosInList < static_cast<const TBOKlientGruppe*>(b)->PosInList;
  });
}

int TBOKlientGruppeList::LookupIndexForId(int klientId) const
{
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Id() == klientId)
      return i;
  return -1;
}

void TBOKlientGruppeList::Renumber()
{
  // Positions follow the current list order, so 1, 3, 4 become 1, 2, 3.
  for (int i = 0; i < Count(); ++i)
    Klient(i)->PosInList = i + 1;
}

// ---------------------------------------------------------------------------
// TBOGruppeKontakt, TBOGruppeKontaktListe

TBOGruppeKontakt::TBOGruppeKontakt()
{
  AddData("GruppeTerminId", &GruppeTerminId);
  AddData("KlientId", &KlientId);
  AddData("Anmerkung", &Anmerkung);
  AddData("KlientName", &KlientName);
  AddData("KlientNummer", &KlientNummer);
}

TBOGruppeKontakt* TBOGruppeKontaktListe::AddKontakt(int terminId, int klientId)
{
  auto* kontakt = new TBOGruppeKontakt;
  kontakt->GruppeTerminId = terminId;
  kontakt->KlientId = klientId;
  // No existing pair is checked, so calling twice for the same date and participant adds two
  // contacts, of which IndexOf finds only the first.
  Add(kontakt);
  return kontakt;
}

int TBOGruppeKontaktListe::IndexOf(int terminId, int klientId) const
{
  for (int i = 0; i < Count(); ++i)
    if (const TBOGruppeKontakt* k = Kontakt(i); k->GruppeTerminId == terminId && k->KlientId == klientId)
      return i;
  return -1;
}

TBOGruppeKontakt* TBOGruppeKontaktListe::Lookup(int terminId, int klientId) const
{
  const int index = IndexOf(terminId, klientId);
  return index >= 0 ? Kontakt(index) : nullptr;
}

// ---------------------------------------------------------------------------
// TBOGruppeInformation

TBOGruppeInformation::TBOGruppeInformation()
{
  // The key fields are bound straight to the private members, so data access reads and writes them
  // without the setters that copy values into the dates.
  AddData("Kurzbezeichnung", &m_kurzbezeichnung);
  AddData("GruppeArtId", &m_gruppeArtId);
  AddData("GruppeArtName", &GruppeArtName);
  AddData("LaufzeitVon", &LaufzeitVon);
  AddData("LaufzeitBis", &LaufzeitBis);
  AddData("BetreuerId", &m_betreuerId);
  AddData("BetreuerName", &BetreuerName);
  AddData("Wochentage", &Wochentage);
  AddData("Uhrzeit", &Uhrzeit);
  AddData("Namenskurzzeichen", &Namenskurzzeichen);
  AddData("IstAktiv", &m_istAktiv);
  AddData("TerminListe", &m_termine);
  AddData("KlientListe", &m_klienten);
  AddData("LaufendeNummer", &LaufendeNummer);
  AddData("GeloeschteTermine", &m_geloeschteTermine);
  AddData("GeloeschteKlienten", &m_geloeschteKlienten);
}

void TBOGruppeInformation::AssignState(const TDataObject& source)
{
  // The loaded flag is not a registered field, so it is taken from the source here; the last-added
  // pointers would refer to the source's objects and are cleared.
  TBOBase::AssignState(source);
  m_klientListeGeladen = static_cast<const TBOGruppeInformation&>(source).m_klientListeGeladen;
  m_lastAddedTermin = nullptr;
  m_lastAddedKlient = nullptr;
}

void TBOGruppeInformation::SetId(int id)
{
  TBOBase::SetId(id);
  // Dates added while the group had no key yet get the key here once the group receives it.
  for (int i = 0; i < m_termine.Count(); ++i)
    m_termine.Termin(i)->GruppeInformationId = id;
}

void TBOGruppeInformation::SetKurzbezeichnung(const QString& value)
{
  // The old designation is cut off by its length, not compared.
  const qsizetype old = m_kurzbezeichnung.size();
  for (int i = 0; i < m_termine.Count(); ++i) {
    TBOGruppeTermin* t = m_termine.Termin(i);
    t->Name = value + t->Name.mid(old);
  }
  m_kurzbezeichnung = value;
}

void TBOGruppeInformation::SetGruppeArtId(int id)
{
  m_gruppeArtId = id;
  for (int i = 0; i < m_termine.Count(); ++i)
    m_termine.Termin(i)->GruppeArtId = id;
}

void TBOGruppeInformation::SetBetreuerId(int id)
{
  m_betreuerId = id;
  for (int i = 0; i < m_termine.Count(); ++i)
    m_termine.Termin(i)->BetreuerId = id;
}

void TBOGruppeInformation::SetIstAktiv(bool value)
{
  m_istAktiv = value;
  // Only dates still in the list follow the flag; those in the removed list keep theirs.
  for (int i = 0; i < m_termine.Count(); ++i)
    m_termine.Termin(i)->IstAktiv = value;
}

void TBOGruppeInformation::ClearGeloeschte()
{
  m_geloeschteTermine.Clear();
  m_geloeschteKlienten.Clear();
}

TBOGruppeTermin* TBOGruppeInformation::AddTermin(int einheit, const QDate& datum)
{
  // The number is raised before naming, so a fresh group's first date is number 1; deleting does
  // not lower it, so after 1, 2, 3 and deleting 3 the next is 4.
  ++LaufendeNummer;
  auto* t = new TBOGruppeTermin(datum);
  t->Name = GruppeTerminName(m_kurzbezeichnung, LaufendeNummer, datum);
  t->GruppeArtId = m_gruppeArtId;
  t->GruppeArtName = GruppeArtName;
  t->BetreuerId = m_betreuerId;
  t->BetreuerName = BetreuerName;
  t->IstAktiv = m_istAktiv;
  // SetId later copies the group's key into this date if the group gets one.
  t->GruppeInformationId = Id();
  t->Einheit = einheit;
  m_termine.Add(t);
  m_lastAddedTermin = t;
  return t;
}

void TBOGruppeInformation::DeleteTermin(const TBOGruppeTermin* termin)
{
  for (int i = 0; i < m_termine.Count(); ++i)
    if (m_termine.Items(i) == termin) {
      m_geloeschteTermine.Add(m_termine.Extract(i));
      m_lastAddedTermin = nullptr;
      return;
    }
  throw EDataObjectException(QStringLiteral("DeleteTermin: Termin gehört nicht zur Gruppe"));
}

TBOKlientGruppe* TBOGruppeInformation::AddKlient(int klientId, const QString& name)
{
  auto* k = new TBOKlientGruppe;
  // The participant's Id is the client's key; PosInList stays -1 so the list's Add gives it the
  // next position. ExistsId is not consulted here.
  k->SetId(klientId);
  k->Name = name;
  m_klienten.Add(k);
  m_lastAddedKlient = k;
  m_klientListeGeladen = true;
  return k;
}

void TBOGruppeInformation::DeleteKlient(const TBOKlientGruppe* klient)
{
  for (int i = 0; i < m_klienten.Count(); ++i)
    if (m_klienten.Items(i) == klient) {
      m_geloeschteKlienten.Add(m_klienten.Extract(i));
      m_lastAddedKlient = nullptr;
      m_klientListeGeladen = true;
      return;
    }
  throw EDataObjectException(QStringLiteral("DeleteKlient: Teilnehmer gehört nicht zur Gruppe"));
}

void TBOGruppeInformation::MoveKlient(int from, int to)
{
  // from and to are 0-based list indices, unlike the 1-based PosInList; after the move every
  // position is rewritten from the new order.
  if (from < 0 || from >= m_klienten.Count() || to < 0 || to >= m_klienten.Count())
    throw EDataObjectException(QStringLiteral("MoveKlient: Position außerhalb der Liste"));
  m_klienten.Move(from, to);
  m_klienten.Renumber();
  m_klientListeGeladen = true;
}

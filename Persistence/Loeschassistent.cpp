/*
 * Backs the deletion assistant. A category decides which business-object class is searched, which
 * filter selects it, and how each hit is shown. Suchen fills the list through the database layer,
 * and Eintrag formats its entries by casting to that class. Ausfuehren deletes the chosen records
 * or sets them inactive. BOKlasse ties the steps together: Suchen enumerates that class and
 * Ausfuehren rejects any record of another class.
 */
#include "Persistence/Loeschassistent.h"

#include "BusinessObjects/BOEinzelkontakt.h"
#include "BusinessObjects/BOGruppe.h"
#include "BusinessObjects/BOKlient.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "BusinessObjects/BOStudienChecker.h"
#include "BusinessObjects/BOVeranstaltung.h"
#include "BusinessObjects/BOWorkshop.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"
#include "Persistence/DatabaseLayer.h"

#include <memory>

namespace loeschassistent {

namespace {

[[noreturn]] void unbekannt()
{
  throw EFrameworkException(QStringLiteral("Unbekannte Kategorie"));
}

// Every filter carries the Stichtag. Klienten add first and last name prefixes, Gruppen and
// Veranstaltungstermine add a Bezeichnung, and the other categories filter by date alone.
std::unique_ptr<TEnumerateFilterBase> filterFuer(TKategorie kategorie, const TKriterien& kriterien)
{
  switch (kategorie) {
    case TKategorie::Klienten: {
      auto f = std::make_unique<TEnumerateFilterKlientenByExample>();
      f->Date = kriterien.Stichtag;
      f->SetPrefixVorname(kriterien.Vorname);
      f->SetPrefixNachname(kriterien.Nachname);
      return f;
    }
    case TKategorie::Gruppen:
    case TKategorie::Veranstaltungstermine: {
      auto f = std::make_unique<TEnumerateFilterBezeichnungByExample>();
      f->Date = kriterien.Stichtag;
      f->SetBezeichnung(kriterien.Bezeichnung);
      return f;
    }
    case TKategorie::Einzelsitzungen:
    case TKategorie::Workshops:
    case TKategorie::Studienchecker: {
      auto f = std::make_unique<TEnumerateFilterByDate>();
      f->Date = kriterien.Stichtag;
      return f;
    }
  }
  // Reached only for a value outside the enum, as each listed case returns.
  unbekannt();
}

QString datum(const QDate& d)
{
  // Two-digit day and month, then four-digit year, separated by dots.
  return d.toString(QStringLiteral("dd.MM.yyyy"));
}

}  // namespace

const TClassInfo& BOKlasse(TKategorie kategorie)
{
  switch (kategorie) {
    case TKategorie::Klienten: return TBOKlientFull::StaticClass();
    case TKategorie::Gruppen: return TBOGruppeInformation::StaticClass();
    case TKategorie::Einzelsitzungen: return TBOEinzelkontakt::StaticClass();
    case TKategorie::Veranstaltungstermine: return TBOVeranstaltungTermin::StaticClass();
    case TKategorie::Workshops: return TBOWorkshopTermin::StaticClass();
    case TKategorie::Studienchecker: return TBOStudienChecker::StaticClass();
  }
  unbekannt();
}

void Suchen(TDatabaseLayer& layer, TKategorie kategorie, const TKriterien& kriterien, const TBOAnwender* user,
            TBOList& gefunden)
{
  // Cleared first, so a rejected Stichtag leaves the list empty and does not keep an earlier
  // result.
  gefunden.Clear();
  if (!kriterien.Stichtag.isValid())
    throw EFrameworkException(QStringLiteral("Bitte geben Sie einen gültigen Stichtag ein."));
  const std::unique_ptr<TEnumerateFilterBase> filter = filterFuer(kategorie, kriterien);
  try {
    layer.Execute([&] { layer.EnumerateFiltered(BOKlasse(kategorie), filter.get(), gefunden, user); });
  } catch (...) {
    gefunden.Clear();  // nothing half found is offered for deletion
    throw;
  }
}

QString Eintrag(TKategorie kategorie, const TBOBase& bo)
{
  switch (kategorie) {
    case TKategorie::Klienten: {
      // The static casts rely on bo being of BOKlasse(kategorie), as Suchen returns it.
      const auto& k = static_cast<const TBOKlientFull&>(bo);
      return FormatKlientName(k.Vorname, k.Nachname, k.Nummer, k.Pseudonym, false);
    }
    case TKategorie::Gruppen: return static_cast<const TBOGruppeInformation&>(bo).Kurzbezeichnung();
    case TKategorie::Einzelsitzungen: return datum(static_cast<const TBOEinzelkontakt&>(bo).Datum);
    case TKategorie::Veranstaltungstermine: return static_cast<const TBOVeranstaltungTermin&>(bo).Name;
    case TKategorie::Workshops: {
      const auto& w = static_cast<const TBOWorkshopTermin&>(bo);
      // Workshops show name, date and Betreuer, and Studienchecker show date, Betreuer and Schule,
      // joined by commas without spaces.
      return QStringLiteral("%1,%2,%3").arg(w.Name, datum(w.Datum), w.BetreuerName);
    }
    case TKategorie::Studienchecker: {
      const auto& c = static_cast<const TBOStudienChecker&>(bo);
      return QStringLiteral("%1,%2,%3").arg(datum(c.Datum), c.BetreuerName, c.Schule);
    }
  }
  unbekannt();
}

bool KannInaktiv(TKategorie kategorie)
{
  // Einzelsitzungen and Studienchecker can only be deleted.
  return kategorie != TKategorie::Einzelsitzungen && kategorie != TKategorie::Studienchecker;
}

void Ausfuehren(TDatabaseLayer& layer, TKategorie kategorie, TAktion aktion, const QList<TBOBase*>& datensaetze,
                const std::function<void(int)>& erledigt)
{
  if (aktion == TAktion::InaktivSetzen && !KannInaktiv(kategorie))
    throw EFrameworkException(kategorie == TKategorie::Studienchecker
                                  ? QStringLiteral("Studienchecker können nicht inaktiv sein.")
                                  : QStringLiteral("Einzelsitzungen können nicht inaktiv sein."));
  const TClassInfo& klasse = BOKlasse(kategorie);
  // Every record is checked before any database work, so a null or foreign entry stops the run
  // with nothing changed. The class must match exactly, by address of its class info.
  for (const TBOBase* bo : datensaetze)
    if (!bo || &bo->ClassInfo() != &klasse)
      throw EFrameworkException(QStringLiteral("Unerwarteter Datensatz im Löschassistenten"));
  layer.Execute([&] {
    // The records run from last to first, so erledigt gets falling indexes. A caller that removes
    // each reported entry from a list in the same order does not shift the ones still to come.
    for (int i = int(datensaetze.size()) - 1; i >= 0; --i) {
      if (aktion == TAktion::Loeschen)
        layer.Delete(*datensaetze[i]);
      else
        layer.SetActive(*datensaetze[i], false);
      if (erledigt)
        erledigt(i);
    }
  });
}

}  // namespace loeschassistent

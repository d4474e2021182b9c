#pragma once

// What the deletion wizard does to the database: it finds the records of a
// category that lie before a cut-off, and deletes them or sets them inactive,
// all of one run in a single transaction.

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class TBOAnwender;
class TBOBase;
class TBOList;
class TClassInfo;
class TDatabaseLayer;

namespace loeschassistent {

// The order is the one the wizard offers them in.
enum class TKategorie { Klienten, Gruppen, Einzelsitzungen, Veranstaltungstermine, Workshops, Studienchecker };
enum class TAktion { InaktivSetzen, Loeschen };

// Empty names do not filter; outer blanks do not count.
struct TKriterien {
  QDate Stichtag;
  QString Vorname;
  QString Nachname;
  QString Bezeichnung;
};

// The records of the category before the cut-off, in one transaction:
// clients without any contact on or after it, groups without a date on or
// after it, single contacts, events, workshops and study-checker entries
// dated before it.
void Suchen(TDatabaseLayer& layer, TKategorie kategorie, const TKriterien& kriterien, const TBOAnwender* user,
            TBOList& gefunden);

const TClassInfo& BOKlasse(TKategorie kategorie);

// A found record as the wizard lists it.
QString Eintrag(TKategorie kategorie, const TBOBase& bo);

// Whether the records of the category can be set inactive at all.
bool KannInaktiv(TKategorie kategorie);

// Deletes the records or sets them inactive, from the last to the first, all
// in one transaction; erledigt(i) follows the i-th record. A failure rolls
// back every record of the run (the objects keep their keys) and leaves as
// the exception.
void Ausfuehren(TDatabaseLayer& layer, TKategorie kategorie, TAktion aktion, const QList<TBOBase*>& datensaetze,
                const std::function<void(int)>& erledigt = {});

}  // namespace loeschassistent

/*
 * Maps single contacts between table Einzelkontakt and TBOEinzelkontakt. One shared select joins
 * counsellor, topic, kind of counselling, client and kind of appointment, and each query appends
 * its own where clause to it. Insert, update, write and the reading of the contact's own columns
 * all come from one column table, so a column added there changes all four together. The
 * constructor binds each enumerate filter class to one of these queries and to the base routine
 * that fills its parameters. Every list query carries the own-counsellor condition.
 */
#include "Persistence/DatamoduleEinzelkontakt.h"

#include "BusinessObjects/BOEinzelkontakt.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"
#include "Persistence/TableColumns.h"

namespace {

// The text stops after the last join, so every user must append a where clause. The aliases B, T,
// A, M and K supply the name columns that FromQueryToBO reads.
const QString kSelect =
    QStringLiteral("select E.Id, E.KlientId, E.BetreuerId, E.ThemaId, E.BeratungsartId, E.Einheit, E.Datum,\n"
                   "  E.Anmerkung, E.TerminArtId, E.Methoden,\n"
                   "  B.Name BetreuerName, T.Name ThemaName, A.Name BeratungsartName, M.Name TerminartName,\n"
                   "  K.Vorname, K.Nachname, K.Nummer, K.Pseudonym\n"
                   "from Einzelkontakt E\n"
                   "join Betreuer B on B.Id = E.BetreuerId\n"
                   "join Thema T on T.Id = E.ThemaId\n"
                   "join Beratungsart A on A.Id = E.BeratungsartId\n"
                   "join EinzelKlient K on K.Id = E.KlientId\n"
                   "join TerminArt M on M.Id = E.TerminArtId\n");

// A user restricted to the own contacts reads only those of the counsellor acted as.
const QString kOwnOnly = QStringLiteral("and ((:AlleBetreuer = 1) or (E.BetreuerId = :BetreuerId))\n");

// Builds a view over one date range and one foreign key column. For example, ansicht("ThemaId")
// keeps the rows with E.ThemaId = :SelectorId and E.Datum between :DatumVon and :DatumBis, then
// adds the own-counsellor condition. No order by is appended, so the rows come in no set order.
QString ansicht(const char* column)
{
  return kSelect +
         QStringLiteral("where (E.Datum between :DatumVon and :DatumBis)\nand (E.%1 = :SelectorId)\n")
             .arg(QLatin1String(column)) +
         kOwnOnly + QStringLiteral(";");
}

// Einzelkontakt's own columns besides Id; the lookup reads them with the names
// of the catalogue entries and the client beside them.
const TTableColumns<TBOEinzelkontakt>& kontaktColumns()
{
  using C = TTableColumns<TBOEinzelkontakt>;
  using K = TBOEinzelkontakt;
  // Built once on the first call and shared afterwards. Each entry pairs a column with a member
  // and, where given, a default such as 0 for the ids or "Keine Angabe" for Methoden. Two entries
  // have different names on each side: TerminArtId maps to member TerminartId, and Methoden maps
  // to member Methode.
  static const C columns(QStringLiteral("Einzelkontakt"),
                         {
                             C::Int("KlientId", &K::KlientId, 0),
                             C::Int("BetreuerId", &K::BetreuerId, 0),
                             C::Int("ThemaId", &K::ThemaId, 0),
                             C::Int("BeratungsartId", &K::BeratungsartId, 0),
                             C::Int("Einheit", &K::Einheit, 0),
                             C::Date("Datum", &K::Datum),
                             C::Text("Anmerkung", &K::Anmerkung),
                             C::Int("TerminArtId", &K::TerminartId, 0),
                             C::Text("Methoden", &K::Methode, QStringLiteral("Keine Angabe")),
                         });
  return columns;
}

}  // namespace

TDMEinzelkontakt::TDMEinzelkontakt()
{
  // Registers the four extra list queries with the base, beside its own lookup, insert, update,
  // delete and enumerate queries.
  for (TQuery* q : {&FEnumerateBeratungsart, &FEnumerateThema, &FEnumerateBetreuer, &FEnumerateBeforeDate})
    RegisterQuery(q);
  // Names the database generator the base draws new contact Ids from.
  SetGeneratorName(QStringLiteral("GEN_EINZELKONTAKTID"));
  FLookup.SetSql(kSelect + QStringLiteral("where E.Id = :Id;"));
  FInsert.SetSql(kontaktColumns().InsertSql());
  FUpdate.SetSql(kontaktColumns().UpdateSql());
  FDelete.SetSql(QStringLiteral("delete from Einzelkontakt\nwhere Id = :Id;"));
  // The contacts of a client in the order they took place.
  FEnumerate.SetSql(kSelect + QStringLiteral("where (E.KlientId = :SelectorId)\n") + kOwnOnly +
                    QStringLiteral("order by E.Datum, E.Id;"));
  FEnumerateBeratungsart.SetSql(ansicht("BeratungsartId"));
  FEnumerateThema.SetSql(ansicht("ThemaId"));
  FEnumerateBetreuer.SetSql(ansicht("BetreuerId"));
  FEnumerateBeforeDate.SetSql(kSelect + QStringLiteral("where (E.Datum < :Stichtag)\n") + kOwnOnly +
                              QStringLiteral("order by E.Datum;"));

  // Both client filters share the one enumeration and read the same rows; they differ only in
  // their class.
  RegisterFilter(TEnumerateForKlientFull::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  RegisterFilter(TEnumerateForKlientShort::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  // The three view filters use FillAnsicht for the date range and selector; each reaches a query
  // that compares a different column with :SelectorId.
  RegisterFilter(TEnumerateFilterAnsichtBeratungsart::StaticClass(), &FEnumerateBeratungsart, &TDMBaseBO::FillAnsicht);
  RegisterFilter(TEnumerateFilterAnsichtThema::StaticClass(), &FEnumerateThema, &TDMBaseBO::FillAnsicht);
  RegisterFilter(TEnumerateFilterAnsichtBetreuer::StaticClass(), &FEnumerateBetreuer, &TDMBaseBO::FillAnsicht);
  // Reads every contact strictly before the cut-off (E.Datum < :Stichtag), which FillStichtag
  // binds.
  RegisterFilter(TEnumerateFilterByDate::StaticClass(), &FEnumerateBeforeDate, &TDMBaseBO::FillStichtag);
}

void TDMEinzelkontakt::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOEinzelkontakt&>(bo);
  // After the base reader, the column table fills the contact's own fields; the joined names
  // follow because they are not part of the table.
  kontaktColumns().Read(query, k);
  k.BetreuerName = query.field("BetreuerName").asText();
  k.ThemaName = query.field("ThemaName").asText();
  k.BeratungsartName = query.field("BeratungsartName").asText();
  k.TerminartName = query.field("TerminartName").asText();
  // The client's name is composed from the four optional parts and NurNummer(), in the same way as
  // in the group modules.
  k.KlientName =
      FormatKlientName(OptionalText(query.field("Vorname")), OptionalText(query.field("Nachname")),
                       OptionalText(query.field("Nummer")), OptionalText(query.field("Pseudonym")), NurNummer());
}

void TDMEinzelkontakt::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  // Writes only the column table's parameters; the Id parameter is not set here.
  kontaktColumns().Write(static_cast<const TBOEinzelkontakt&>(bo), query);
}

std::unique_ptr<TBOBase> TDMEinzelkontakt::CreateNewBO()
{
  return std::make_unique<TBOEinzelkontakt>();
}

void TDMEinzelkontakt::TransferToStrings(fb::Query&, TStringList&)
{
  // Contacts have no string-list form, so this call always throws.
  throw EPersistenceNotImplementedException(QStringLiteral("TDMEinzelkontakt.TransferToTStrings nicht implementiert"));
}

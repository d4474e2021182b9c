/*
 * Implements the read-only modules around one client. TDMSitzung merges a client's single sessions
 * and group sessions into one list through a "union all" query, and numbers the rows as they are
 * read because they carry no key. TDMHauptThema counts the topics of the single sessions into a
 * string list. TDMLookup and its subclasses fill pick lists from the distinct values of one
 * column. Load, Save and Delete throw EPersistenceNotImplementedException in all three modules.
 * Where a query has :AlleBetreuer and :BetreuerId, SetUserParams binds them from the user and
 * SetNoUserParams binds fixed values.
 */
#include "Persistence/DatamoduleKlientInfo.h"

#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOKlient.h"
#include "Framework/Base/Exceptions.h"

namespace {

// Marked [[noreturn]] so that callers which must return a value can end with this call and need no
// return statement.
[[noreturn]] void notImplemented(const QString& text)
{
  throw EPersistenceNotImplementedException(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// TDMSitzung

TDMSitzung::TDMSitzung()
{
  // "union all": two real sessions alike in every listed column are two rows.
  FEnumerate.SetSql(QStringLiteral("select 'E' Art, -1 Id, E.Datum, E.Einheit, B.Name BetreuerName,\n"
                                   "  cast('' as varchar(255)) GruppeName,\n"
                                   "  E.BeratungsartId, T.PosInList ThemaCode, -1 GruppeArtId,\n"
                                   "  E.Anmerkung\n"
                                   "from Einzelkontakt E\n"
                                   "join Betreuer B on B.Id = E.BetreuerId\n"
                                   "join Thema T on T.Id = E.ThemaId\n"
                                   "where (E.KlientId = :SelectorId)\n"
                                   "and ((:AlleBetreuer = 1) or (E.BetreuerId = :BetreuerId))\n"
                                   "union all\n"
                                   "select 'G' Art, -1 Id, T.Datum, T.Einheit, B.Name BetreuerName,\n"
                                   "  cast(G.Name as varchar(255)) GruppeName,\n"
                                   "  G.BeratungsartId, TH.PosInList ThemaCode, T.GruppeArtId,\n"
                                   "  cast('' as varchar(200)) Anmerkung\n"
                                   "from GruppeTermin T\n"
                                   "join GruppeKontakt K on K.GruppeTerminId = T.Id\n"
                                   "join Betreuer B on T.BetreuerId = B.Id\n"
                                   "join GruppeArt G on G.Id = T.GruppeArtId\n"
                                   "join Thema TH on TH.Id = G.ThemaId\n"
                                   "where (K.KlientId = :SelectorId)\n"
                                   "and ((:AlleBetreuer = 1) or (T.BetreuerId = :BetreuerId));"));
  // A TEnumerateForKlientFull filter runs FEnumerate, and FillSelector fills that filter's
  // parameters into the query.
  RegisterFilter(TEnumerateForKlientFull::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
}

void TDMSitzung::EnumerateFiltered(const TEnumerateFilterBase& filter, const TBOAnwender* user, TBOList& list)
{
  // The counter is reset before each enumeration so the ids start at 1 again. Without the reset, a
  // second listing of three sessions would get ids 4 to 6 instead of 1 to 3.
  m_rowNumber = 0;
  TDMBaseBO::EnumerateFiltered(filter, user, list);
}

void TDMSitzung::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  auto& s = static_cast<TBOSitzung&>(bo);
  // The SQL selects -1 as Id for both branches, so the id is the position in the result. The third
  // row read gets id 3.
  s.SetId(++m_rowNumber);
  s.Datum = query.field("Datum").asDate();
  s.Einheit = query.field("Einheit").asInt();
  s.Betreuer = OptionalText(query.field("BetreuerName"));
  s.Gruppe = OptionalText(query.field("GruppeName"));
  const QString art = query.field("Art").asText();
  // The SQL yields 'E' for single sessions and 'G' for group sessions. An empty text falls back to
  // 'X' so that art[0] is never read on an empty string.
  s.Art = art.isEmpty() ? QLatin1Char('X') : art[0];
  // Single sessions come with -1 here from the SQL; group sessions come with their group kind.
  s.GruppenArtId = query.field("GruppeArtId").asInt();
  s.ThemaCode = query.field("ThemaCode").asInt();
  s.BeratungsartId = query.field("BeratungsartId").asInt();
  s.Anmerkung = OptionalText(query.field("Anmerkung"));
}

std::unique_ptr<TBOBase> TDMSitzung::CreateNewBO()
{
  return std::make_unique<TBOSitzung>();
}

void TDMSitzung::Load(TBOBase&)
{
  notImplemented(QStringLiteral("TDMSitzung.Load nicht implementiert."));
}
void TDMSitzung::Save(TBOBase&)
{
  notImplemented(QStringLiteral("TDMSitzung.Save nicht implementiert."));
}
void TDMSitzung::Delete(TBOBase&)
{
  notImplemented(QStringLiteral("TDMSitzung.Delete nicht implementiert."));
}
void TDMSitzung::FromBOToQuery(const TBOBase&, fb::Query&)
{
  notImplemented(QStringLiteral("TDMSitzung.FromBOToQuery nicht implementiert."));
}
void TDMSitzung::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented(QStringLiteral("TDMSitzung.TransferToStrings nicht implementiert."));
}
void TDMSitzung::EnumerateToStrings(const TBOAnwender*, TStringList&, const TEnumerateFilterBase*)
{
  notImplemented(QStringLiteral("TDMSitzung.EnumerateToStrings nicht implementiert."));
}

// ---------------------------------------------------------------------------
// TDMHauptThema

TDMHauptThema::TDMHauptThema()
{
  // Only single sessions (Einzelkontakt) are counted. "order by 4" sorts by the fourth column,
  // Anzahl, in ascending order and breaks ties by PosInList. Counts of 5, 2 and 2 therefore come
  // out as 2, 2, 5.
  FEnumerateToStrings.SetSql(QStringLiteral("select -1 as Id, K.ThemaId, T.PosInList, count(*) Anzahl, T.Name\n"
                                            "from Einzelkontakt K\n"
                                            "join Thema T on T.Id = K.ThemaId\n"
                                            "where (K.KlientId = :SelectorId)\n"
                                            "and ((:AlleBetreuer = 1) or (K.BetreuerId = :BetreuerId))\n"
                                            "group by K.ThemaId, T.PosInList, T.Name\n"
                                            "order by 4, T.PosInList;"));
  // The string enumeration of a TEnumerateForKlientFull filter uses FillSelector for its
  // parameters.
  RegisterToStringsFilter(TEnumerateForKlientFull::StaticClass(), &TDMBaseBO::FillSelector);
}

void TDMHauptThema::SetUserParams(const TBOAnwender& user, fb::Query& query)
{
  SetCounsellorParams(user, query);
}

void TDMHauptThema::SetNoUserParams(fb::Query& query)
{
  // With AlleBetreuer set to 1, the where clause holds for every counsellor, so -1 is never
  // matched against a BetreuerId.
  SetInt(query, QStringLiteral("BetreuerId"), -1);
  SetInt(query, QStringLiteral("AlleBetreuer"), 1);
}

void TDMHauptThema::TransferToStrings(fb::Query& query, TStringList& strings)
{
  // The topic name becomes the text and its count becomes the object. A topic with 4 sessions is
  // added as its name with 4.
  strings.AddObject(query.field("Name").asText(), query.field("Anzahl").asInt());
}

std::unique_ptr<TBOBase> TDMHauptThema::CreateNewBO()
{
  return std::make_unique<TBOHauptThema>();
}

void TDMHauptThema::Load(TBOBase&)
{
  notImplemented(QStringLiteral("DMHauptThema.Load nicht implementiert."));
}
void TDMHauptThema::Save(TBOBase&)
{
  notImplemented(QStringLiteral("DMHauptThema.Save nicht implementiert."));
}
void TDMHauptThema::Delete(TBOBase&)
{
  notImplemented(QStringLiteral("DMHauptThema.Delete nicht implementiert."));
}
void TDMHauptThema::EnumerateFiltered(const TEnumerateFilterBase&, const TBOAnwender*, TBOList&)
{
  notImplemented(QStringLiteral("DMHauptThema.EnumerateFiltered nicht implementiert."));
}
void TDMHauptThema::FromBOToQuery(const TBOBase&, fb::Query&)
{
  notImplemented(QStringLiteral("DMHauptThema.FromBOToQuery nicht implementiert."));
}

// ---------------------------------------------------------------------------
// TDMLookup

void TDMLookup::SetupLookup(const QString& sql, const QString& column)
{
  FEnumerateToStrings.SetSql(sql);
  m_column = column;
}

void TDMLookup::TransferToStrings(fb::Query& query, TStringList& strings)
{
  // m_column must name a column of the select list that SetupLookup was given; the subclass
  // constructors pass the column they select.
  strings.AddObject(query.field(m_column).asText(), -1);
}

// The message is built from the virtual ModuleName, so a subclass shows its own name, as in
// "TDMLookupVorname.Save nicht implementiert.".
void TDMLookup::notImplemented(const char* operation) const
{
  ::notImplemented(QStringLiteral("%1.%2 nicht implementiert.").arg(ModuleName(), QLatin1String(operation)));
}

void TDMLookup::Load(TBOBase&)
{
  notImplemented("Load");
}
void TDMLookup::Save(TBOBase&)
{
  notImplemented("Save");
}
void TDMLookup::Delete(TBOBase&)
{
  notImplemented("Delete");
}
void TDMLookup::CheckDependency(const TBOBase&, QStringList&)
{
  notImplemented("CheckDependency");
}
void TDMLookup::EnumerateFiltered(const TEnumerateFilterBase&, const TBOAnwender*, TBOList&)
{
  notImplemented("EnumerateFiltered");
}
void TDMLookup::FromBOToQuery(const TBOBase&, fb::Query&)
{
  notImplemented("FromBOToQuery");
}
std::unique_ptr<TBOBase> TDMLookup::CreateNewBO()
{
  // No return statement is needed because the member notImplemented is [[noreturn]].
  notImplemented("CreateNewBO");
}

TDMLookupVorname::TDMLookupVorname()
{
  // Empty names and null names are both left out.
  SetupLookup(QStringLiteral("select distinct Vorname\n"
                             "from BekannterKlient\n"
                             "where (Vorname <> '') and not (Vorname is null);"),
              QStringLiteral("Vorname"));
}

TDMLookupStaatsbuergerschaft::TDMLookupStaatsbuergerschaft()
{
  SetupLookup(QStringLiteral("select distinct Staatsbuergerschaft\n"
                             "from BekannterKlient\n"
                             "where (Staatsbuergerschaft <> '') and not (Staatsbuergerschaft is null);"),
              QStringLiteral("Staatsbuergerschaft"));
}

TDMLookupStrasse::TDMLookupStrasse()
{
  // Only nulls are left out here, so an empty street can appear as a pick list value. The values
  // come from EinzelKlient, not BekannterKlient.
  SetupLookup(QStringLiteral("select distinct Strasse\n"
                             "from EinzelKlient\n"
                             "where not (Strasse is null);"),
              QStringLiteral("Strasse"));
}

TDMLookupAnmerkung::TDMLookupAnmerkung()
{
  // Unlike the other lookups, this statement depends on the counsellor parameters, so the two
  // overrides below must bind them.
  SetupLookup(QStringLiteral("select distinct Anmerkung, -1 as Id\n"
                             "from Einzelkontakt\n"
                             "where (Anmerkung <> '') and not (Anmerkung is null)\n"
                             "and ((:AlleBetreuer = 1) or (BetreuerId = :BetreuerId));"),
              QStringLiteral("Anmerkung"));
}

void TDMLookupAnmerkung::SetUserParams(const TBOAnwender& user, fb::Query& query)
{
  SetCounsellorParams(user, query);
}

void TDMLookupAnmerkung::SetNoUserParams(fb::Query& query)
{
  // Without a user, AlleBetreuer is 1 and the notes of every counsellor are listed.
  query.setInt(QStringLiteral("BetreuerId"), -1);
  query.setInt(QStringLiteral("AlleBetreuer"), 1);
}

// Rows with a null text are left out, but an empty text is kept.
TDMLookupMethode::TDMLookupMethode()
{
  // Counsellor 0 lists every counsellor's texts, but not for a restricted user.
  SetupLookup(QStringLiteral("select distinct Methoden\n"
                             "from Einzelkontakt\n"
                             "where not (Methoden is null)\n"
                             "and ((BetreuerId = :BetreuerId) or ((:BetreuerId = 0) and (:AlleBetreuer = 1)));"),
              QStringLiteral("Methoden"));
}

void TDMLookupMethode::SetUserParams(const TBOAnwender& user, fb::Query& query)
{
  SetCounsellorParams(user, query);
}

void TDMLookupMethode::SetNoUserParams(fb::Query& query)
{
  // Trace: without a user, BetreuerId is 0 and AlleBetreuer is 1, so the second alternative lists
  // every row. A user bound to counsellor 5 matches only the rows with BetreuerId 5, whatever
  // value AlleBetreuer has.
  query.setInt(QStringLiteral("BetreuerId"), 0);
  query.setInt(QStringLiteral("AlleBetreuer"), 1);
}

/*
 * Persists the study checker entries together with their topic, counsellor and counselling kind
 * names. The mapping extends the head-count handling of TDMKopfzahlKontakt with date, school,
 * unit, counsellor and topic. Entries are enumerated along three paths: all entries, a date range
 * narrowed in memory by KeepChosen, and the deletion wizard's entries before a cut-off. TDMSchule
 * is only a pick list of school names already entered; its other operations throw.
 */
#include "Persistence/DatamoduleStudienChecker.h"

#include "BusinessObjects/BOStudienChecker.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"

TDMStudienChecker::TDMStudienChecker()
{
  SetGeneratorName(QStringLiteral("GEN_STUDIENCHECKERID"));
  const QString select =
      QStringLiteral("select C.*,\nT.Name as ThemaName,\nB.Name as BetreuerName,\nA.Name  as BeratungsartName\n"
                     "from StudienChecker C\njoin Thema T on T.Id = C.ThemaId\njoin Betreuer B on B.Id = C.BetreuerId\n"
                     "join Beratungsart A on A.Id = C.BeratungsartId\n");
  FLookup.SetSql(select + QStringLiteral("where C.Id = :Id"));
  // Every entry except row 0 is listed.
  FEnumerate.SetSql(select + QStringLiteral("where C.Id <> 0;"));
  FEnumerateFilterStudienchecker.SetSql(
      select + QStringLiteral("where C.Id <> 0\nand (C.Datum >= :DatumVon) and (C.Datum<= :DatumBis);"));
  RegisterQuery(&FEnumerateFilterStudienchecker);
  // The deletion wizard's entries before a cut-off.
  FEnumerateVorStichtag.SetSql(select + QStringLiteral("where (C.Id <> 0) and (C.Datum < :Stichtag) and\n"
                                                       "((:AlleBetreuer = 1) or (C.BetreuerId = :BetreuerId))\n"
                                                       "order by C.Datum, C.Id;"));
  RegisterQuery(&FEnumerateVorStichtag);
  FInsert.SetSql(QStringLiteral(
      "insert into StudienChecker(Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
      "AnzahlDivers, AnzahlKeineAngabe,  BeratungsartId, BetreuerId, ThemaId)\n"
      "Values(:Id, :Datum, :Schule, :Einheit, :KlientAlter, :AnzahlMaennlich, :AnzahlWeiblich, :AnzahlDivers, "
      ":AnzahlKeineAngabe, :BeratungsartId, :BetreuerId, :ThemaId);"));
  // Every column except Id is overwritten, so the whole business object must be filled before
  // saving.
  FUpdate.SetSql(QStringLiteral(
      "update StudienChecker\nset\nDatum = :Datum,\nEinheit = :Einheit,\nKlientAlter = :KlientAlter,\n"
      "AnzahlMaennlich = :AnzahlMaennlich,\nAnzahlWeiblich = :AnzahlWeiblich,\nAnzahlDivers = :AnzahlDivers,\n"
      "AnzahlKeineAngabe = :AnzahlKeineAngabe,\nBeratungsartId = :BeratungsartId,\nBetreuerId = :BetreuerId,\n"
      "ThemaId = :ThemaId,\nSchule = :Schule\nwhere\nId = :Id"));
  FDelete.SetSql(QStringLiteral("delete from Studienchecker\nwhere Id = :Id"));
  RegisterFilter(TEnumerateFilterNoFilter::StaticClass(), &FEnumerate, &TDMBaseBO::FillNothing);
  // The SQL narrows the entries to the date range only. KeepChosen, passed as the third argument,
  // receives the read list with the same filter and removes the rows that fall outside the other
  // choices.
  RegisterFilter(
      TFilterStudienchecker::StaticClass(), &FEnumerateFilterStudienchecker,
      [](const TEnumerateFilterBase& filter, fb::Query& query) {
        const auto& f = static_cast<const TFilterStudienchecker&>(filter);
        query.setDate(QStringLiteral("DatumVon"), f.DatumVon);
        query.setDate(QStringLiteral("DatumBis"), f.DatumBis);
      },
      &TDMStudienChecker::KeepChosen);
  RegisterFilter(TEnumerateFilterByDate::StaticClass(), &FEnumerateVorStichtag, &TDMBaseBO::FillStichtag);
}

void TDMStudienChecker::KeepChosen(TBOList& list, const TEnumerateFilterBase& filter)
{
  const auto& f = static_cast<const TFilterStudienchecker&>(filter);
  // The loop runs backwards because Delete(i) shifts the later rows down, and those rows have
  // already been visited. Deleting index 2 of 5 moves indices 3 and 4, which were checked before.
  for (int i = list.Count() - 1; i >= 0; --i) {
    const auto* c = list.At<TBOStudienChecker>(i);
    // A row stays only if its counsellor, topic, kind and school are all among the chosen values,
    // so an empty choice keeps no row. Schools match regardless of case: "abc" matches a chosen
    // "ABC".
    if (!f.Betreuer.contains(c->BetreuerId) || !f.Thema.contains(c->ThemaId) ||
        !f.Beratungsarten.contains(c->BeratungsartId) || !f.Schule.contains(c->Schule, Qt::CaseInsensitive))
      list.Delete(i);
  }
}

void TDMStudienChecker::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  // The base fills the counts, the age and the kind first.
  TDMKopfzahlKontakt::FromQueryToBO(query, bo);
  auto& c = static_cast<TBOStudienChecker&>(bo);
  c.Datum = query.field("Datum").asDate();
  c.Schule = OptionalText(query.field("Schule"));
  c.Einheit = query.field("Einheit").asInt();
  c.BetreuerId = query.field("BetreuerId").asInt();
  c.BetreuerName = query.field("BetreuerName").asText();
  c.ThemaId = query.field("ThemaId").asInt();
  c.ThemaName = query.field("ThemaName").asText();
}

void TDMStudienChecker::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMKopfzahlKontakt::FromBOToQuery(bo, query);
  const auto& c = static_cast<const TBOStudienChecker&>(bo);
  // The base checks run first, so a negative head count is reported before a negative Einheit.
  RequireNotNegative(c.Einheit, QStringLiteral("Einheit"));
  query.setDate(QStringLiteral("Datum"), c.Datum);
  query.setText(QStringLiteral("Schule"), c.Schule);
  query.setInt(QStringLiteral("Einheit"), c.Einheit);
  query.setInt(QStringLiteral("BetreuerId"), c.BetreuerId);
  query.setInt(QStringLiteral("ThemaId"), c.ThemaId);
}

std::unique_ptr<TBOBase> TDMStudienChecker::CreateNewBO()
{
  return std::make_unique<TBOStudienChecker>();
}

void TDMStudienChecker::TransferToStrings(fb::Query&, TStringList&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("DMStudienChecker.TransfertoString: Not implemented"));
}

TDMSchule::TDMSchule()
{
  // Lists the distinct school names already entered, without empty or null names.
  FEnumerateToStrings.SetSql(
      QStringLiteral("select distinct Schule\nfrom Studienchecker\nwhere (Schule<>'') and not (Schule is null);"));
}

void TDMSchule::FromBOToQuery(const TBOBase&, fb::Query&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("TDMSchule.FromBOToQuery nicht implementiert."));
}

void TDMSchule::TransferToStrings(fb::Query& query, TStringList& strings)
{
  // School names have no id, so each is added with -1.
  strings.AddObject(query.field("Schule").asText(), -1);
}

void TDMSchule::Load(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("TDMSchule.Load nicht implementiert."));
}

void TDMSchule::Save(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("TDMSchule.Save nicht implementiert."));
}

void TDMSchule::Delete(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("TDMSchule.Delete nicht implementiert."));
}

void TDMSchule::EnumerateFiltered(const TEnumerateFilterBase&, const TBOAnwender*, TBOList&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("TDMSchule.EnumerateFiltered nicht implementiert."));
}

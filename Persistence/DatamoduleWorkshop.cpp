/*
 * Maps workshops and their head-count entries between database rows and business objects.
 * TDMWorkshopTermin adds a theme to the date and passes its select and entry table to SetupTermin.
 * TDMWorkshopKontakt sets its own statements and lists a workshop's entries through a registered
 * filter. Unlike the event entries, the Einheit here belongs to each entry and not to the date,
 * and entries carry no Anmerkung. The conversion methods call their base class first and then
 * cast, so each must get its own module's object type.
 */
#include "Persistence/DatamoduleWorkshop.h"

#include "BusinessObjects/BOWorkshop.h"

TDMWorkshopTermin::TDMWorkshopTermin()
{
  // Both joins are inner, so a workshop whose counsellor or theme row is missing is not returned.
  // The aliases BetreuerName and ThemaName are the names FromQueryToBO reads.
  const QString select = QStringLiteral("Select W.Id, W.Name, W.PosInList, W.Datum, W.IstAktiv,\n"
                                        "W.BetreuerId, B.Name as BetreuerName,\n"
                                        "W.ThemaId, T.Name as ThemaName\n"
                                        "from WorkshopTermin W\n"
                                        "join Betreuer B on B.Id = W.BetreuerId\n"
                                        "join Thema T on T.Id = W.ThemaId\n");
  // :Id, :Name and :PosInList are not bound in this class's FromBOToQuery. The other parameters
  // are.
  FInsert.SetSql(
      QStringLiteral("insert into WorkshopTermin\n(Id, Name, PosInList, Datum, IstAktiv, BetreuerId, ThemaId)\n"
                     "Values (:Id, :Name, :PosInList, :Datum, :IstAktiv, :BetreuerId, :ThemaId);"));
  FUpdate.SetSql(
      QStringLiteral("update WorkshopTermin\nset\nName = :Name,\nPosInList = :PosInList,\nDatum = :Datum,\n"
                     "IstAktiv = :IstAktiv,\nBetreuerId = :BetreuerId,\nThemaId = :ThemaId\nwhere\nId = :Id;"));
  // Same argument order as for the event dates: table, generator, select, alias V becomes W, entry
  // table, linking column, and the wording with %d for the count.
  SetupTermin(QStringLiteral("WorkshopTermin"), QStringLiteral("GEN_WORKSHOPTERMINID"), select, QStringLiteral("W"),
              QStringLiteral("WorkshopKontakt"), QStringLiteral("WorkshopTerminId"),
              QStringLiteral("%d Workshopkontakt(e)"));
}

void TDMWorkshopTermin::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMNamed::FromQueryToBO(query, bo);
  // The static_cast is unchecked, so bo must be a TBOWorkshopTermin.
  auto& w = static_cast<TBOWorkshopTermin&>(bo);
  w.Datum = query.field("Datum").asDate();
  w.IstAktiv = BoolFromDb(query.field("IstAktiv"));
  w.BetreuerId = query.field("BetreuerId").asInt();
  w.BetreuerName = query.field("BetreuerName").asText();
  w.ThemaId = query.field("ThemaId").asInt();
  w.ThemaName = query.field("ThemaName").asText();
}

void TDMWorkshopTermin::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMNamed::FromBOToQuery(bo, query);
  const auto& w = static_cast<const TBOWorkshopTermin&>(bo);
  query.setDate(QStringLiteral("Datum"), w.Datum);
  query.setText(QStringLiteral("IstAktiv"), BoolToDb(w.IstAktiv));
  query.setInt(QStringLiteral("BetreuerId"), w.BetreuerId);
  query.setInt(QStringLiteral("ThemaId"), w.ThemaId);
}

std::unique_ptr<TBOBase> TDMWorkshopTermin::CreateNewBO()
{
  return std::make_unique<TBOWorkshopTermin>();
}

TDMWorkshopKontakt::TDMWorkshopKontakt()
{
  SetGeneratorName(QStringLiteral("GEN_WORKSHOPKONTAKTID"));
  // The select ends in an open where, so every statement built from it must append a condition, as
  // FLookup and FEnumerate do.
  const QString select = QStringLiteral(
      "select\nW.Id, W.WorkshopTerminId, W.Einheit,\nW.KlientAlter, W.AnzahlMaennlich, W.AnzahlWeiblich,\n"
      "W.AnzahlDivers, W.AnzahlKeineAngabe,\nW.BeratungsartId, B.Name BeratungsartName, W.Status\n"
      "from WorkshopKontakt W\njoin Beratungsart B on B.Id = W.BeratungsartId\nwhere\n");
  FLookup.SetSql(select + QStringLiteral("W.Id = :Id;"));
  // :SelectorId, the workshop's id, is bound through the filter registered below.
  FEnumerate.SetSql(select + QStringLiteral("W.WorkshopTerminId = :SelectorId;"));
  FInsert.SetSql(
      QStringLiteral("insert into WorkshopKontakt\n(Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich,\n"
                     "AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe,\nBeratungsartId, Status)\n"
                     "Values(:Id, :WorkshopTerminId, :Einheit, :KlientAlter,\n:AnzahlMaennlich, :AnzahlWeiblich,\n"
                     ":AnzahlDivers, :AnzahlKeineAngabe, :BeratungsartId, :Status);"));
  // The column WorkShopTerminId differs from the insert only in case. Unquoted SQL names ignore
  // case, so both refer to one column.
  FUpdate.SetSql(QStringLiteral(
      "update\nWorkshopKontakt\nset\nWorkShopTerminId = :WorkshopTerminId,\nEinheit = :Einheit,\n"
      "KlientAlter = :KlientAlter,\nAnzahlMaennlich = :AnzahlMaennlich,\nAnzahlWeiblich = :AnzahlWeiblich,\n"
      "AnzahlDivers = :AnzahlDivers,\nAnzahlKeineAngabe = :AnzahlKeineAngabe,\nBeratungsartId = :BeratungsartId,\n"
      "Status = :Status\nwhere\nId = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from WorkshopKontakt\nwhere Id = :Id;"));
  RegisterFilter(TEnumerateForWorkshopTermin::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
}

void TDMWorkshopKontakt::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMKopfzahlKontakt::FromQueryToBO(query, bo);
  auto& w = static_cast<TBOWorkshopKontakt&>(bo);
  // The business object's field is spelled WorkShopTerminId, while the column is WorkshopTerminId.
  w.WorkShopTerminId = query.field("WorkshopTerminId").asInt();
  w.Einheit = query.field("Einheit").asInt();
  w.Studienstatus = StatusFromDb(query.field("Status"));
}

void TDMWorkshopKontakt::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMKopfzahlKontakt::FromBOToQuery(bo, query);
  const auto& w = static_cast<const TBOWorkshopKontakt&>(bo);
  // A negative Einheit is rejected before any of this class's own parameters are bound.
  RequireNotNegative(w.Einheit, QStringLiteral("Einheit"));
  query.setInt(QStringLiteral("WorkshopTerminId"), w.WorkShopTerminId);
  query.setInt(QStringLiteral("Einheit"), w.Einheit);
  query.setText(QStringLiteral("Status"), StatusToDb(w.Studienstatus));
}

std::unique_ptr<TBOBase> TDMWorkshopKontakt::CreateNewBO()
{
  return std::make_unique<TBOWorkshopKontakt>();
}

/*
 * Maps event dates and their head-count entries between database rows and business objects.
 * TDMVeranstaltungTermin writes its own insert and update statements and hands the rest to
 * SetupTermin: the select, its alias, the entry table and the column that links entries to a date.
 * TDMVeranstaltungKontakt sets all five of its statements itself and lists a date's entries
 * through a registered filter. In both classes FromQueryToBO and FromBOToQuery run the base class
 * part first and then cast to the concrete object, so the object passed in must be of this
 * module's type.
 */
#include "Persistence/DatamoduleVeranstaltung.h"

#include "BusinessObjects/BOVeranstaltung.h"

TDMVeranstaltungTermin::TDMVeranstaltungTermin()
{
  // No where clause here: SetupTermin receives this text with the alias V. The inner join drops
  // any date whose counsellor row is missing, and the column alias BetreuerName must match the
  // name FromQueryToBO reads.
  const QString select = QStringLiteral("select V.Id, V.Name, V.PosInList, V.Datum, V.Einheit,\n"
                                        "V.BetreuerId, B.Name BetreuerName,\n"
                                        "V.Anmerkung, V.IstAktiv\n"
                                        "from VeranstaltungTermin V\n"
                                        "join Betreuer B on B.Id = V.BetreuerId\n");
  // Of these parameters, :Id, :Name and :PosInList are not bound in this class's FromBOToQuery.
  // Every other one is bound there, under the same name.
  FInsert.SetSql(
      QStringLiteral("insert into VeranstaltungTermin(\nId, Name, PosInList, Datum, Einheit,\n"
                     "BetreuerId, Anmerkung, IstAktiv)\nValues (\n:Id, :Name, :PosInList, :Datum, :Einheit,\n"
                     ":BetreuerId, :Anmerkung, :IstAktiv);"));
  FUpdate.SetSql(QStringLiteral("update VeranstaltungTermin\nset\nName = :Name,\nPosInList = :PosInList,\n"
                                "Datum = :Datum,\nEinheit = :Einheit,\nBetreuerId = :BetreuerId,\n"
                                "Anmerkung = :Anmerkung,\nIstAktiv = :IstAktiv\nwhere\nId = :Id;"));
  // Arguments in order: table, id generator, select, its alias, the entry table, the entry column
  // holding the date's id, and a wording whose %d stands for a number of entries.
  SetupTermin(QStringLiteral("VeranstaltungTermin"), QStringLiteral("GEN_VERANSTALTUNGTERMINID"), select,
              QStringLiteral("V"), QStringLiteral("VeranstaltungKontakt"), QStringLiteral("VeranstaltungTerminId"),
              QStringLiteral("%d Veranstaltungskontakt(e)"));
}

// The static_cast does no check, so bo must really be a TBOVeranstaltungTermin. A null Anmerkung
// goes through OptionalText, and IstAktiv is converted from its database form by BoolFromDb.
void TDMVeranstaltungTermin::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMNamed::FromQueryToBO(query, bo);
  auto& v = static_cast<TBOVeranstaltungTermin&>(bo);
  v.Datum = query.field("Datum").asDate();
  v.Einheit = query.field("Einheit").asInt();
  v.BetreuerId = query.field("BetreuerId").asInt();
  v.BetreuerName = query.field("BetreuerName").asText();
  v.Anmerkung = OptionalText(query.field("Anmerkung"));
  v.IstAktiv = BoolFromDb(query.field("IstAktiv"));
}

void TDMVeranstaltungTermin::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMNamed::FromBOToQuery(bo, query);
  const auto& v = static_cast<const TBOVeranstaltungTermin&>(bo);
  // The check runs before Datum and the other fields are bound. A negative Einheit therefore stops
  // the write before any of this class's parameters are set.
  TDMKopfzahlKontakt::RequireNotNegative(v.Einheit, QStringLiteral("Einheit"));
  query.setDate(QStringLiteral("Datum"), v.Datum);
  query.setInt(QStringLiteral("Einheit"), v.Einheit);
  query.setInt(QStringLiteral("BetreuerId"), v.BetreuerId);
  query.setText(QStringLiteral("Anmerkung"), v.Anmerkung);
  // IstAktiv is stored as text, in the form BoolToDb gives it.
  query.setText(QStringLiteral("IstAktiv"), BoolToDb(v.IstAktiv));
}

std::unique_ptr<TBOBase> TDMVeranstaltungTermin::CreateNewBO()
{
  return std::make_unique<TBOVeranstaltungTermin>();
}

TDMVeranstaltungKontakt::TDMVeranstaltungKontakt()
{
  SetGeneratorName(QStringLiteral("GEN_VERANSTALTUNGKONTAKTID"));
  // Both joins are inner, so an entry whose kind or theme row is gone is neither found by id nor
  // listed. The columns are aliased to the names FromQueryToBO reads.
  const QString select =
      QStringLiteral("select K.Id,  K.VeranstaltungTerminId,\nK.AnzahlMaennlich, K.AnzahlWeiblich,\n"
                     "K.AnzahlDivers, K.AnzahlKeineAngabe,\nK.KlientAlter,\nK.Anmerkung, K.BeratungsartId, K.ThemaId,\n"
                     "B.Name BeratungsartName,\nT.Name ThemaName,\nK.Status\nfrom VeranstaltungKontakt K\n"
                     "join Beratungsart B on B.Id = K.BeratungsartId\njoin Thema T on T.Id = K.ThemaId\n");
  FLookup.SetSql(select + QStringLiteral("where K.Id = :Id;"));
  // :SelectorId is the date's id. It is bound through the filter registered at the end of this
  // constructor.
  FEnumerate.SetSql(select + QStringLiteral("where VeranstaltungTerminId = :SelectorId;"));
  FInsert.SetSql(QStringLiteral(
      "insert into VeranstaltungKontakt(\nId,  VeranstaltungTerminId,\n"
      "AnzahlMaennlich, AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, KlientAlter,  Anmerkung, BeratungsartId, "
      "ThemaId,\nStatus)\nValues (\n:Id,  :VeranstaltungTerminId,\n"
      ":AnzahlMaennlich, :AnzahlWeiblich, :AnzahlDivers, :AnzahlKeineAngabe,  :KlientAlter, :Anmerkung, "
      ":BeratungsartId, :ThemaId,\n:Status);"));
  // VeranstaltungTerminId is part of the update, so saving an entry can move it to another date.
  FUpdate.SetSql(QStringLiteral(
      "update VeranstaltungKontakt\nset\nVeranstaltungTerminId = :VeranstaltungTerminId,\n"
      "AnzahlMaennlich = :AnzahlMaennlich,\nAnzahlWeiblich = :AnzahlWeiblich,\nAnzahlDivers = :AnzahlDivers,\n"
      "AnzahlKeineAngabe = :AnzahlKeineAngabe,\nKlientAlter = :KlientAlter,\nBeratungsartId = :BeratungsartId,\n"
      "ThemaId = :ThemaId,\nAnmerkung = :Anmerkung,\nStatus = :Status\nwhere\nId = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from VeranstaltungKontakt\nwhere Id = :Id;"));
  RegisterFilter(TEnumerateForVeranstaltungTermin::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
}

// This method does not read the four counts, KlientAlter, BeratungsartId or BeratungsartName,
// although the select returns them.
void TDMVeranstaltungKontakt::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMKopfzahlKontakt::FromQueryToBO(query, bo);
  auto& v = static_cast<TBOVeranstaltungKontakt&>(bo);
  v.VeranstaltungTerminId = query.field("VeranstaltungTerminId").asInt();
  v.ThemaId = query.field("ThemaId").asInt();
  v.ThemaName = query.field("ThemaName").asText();
  v.Anmerkung = OptionalText(query.field("Anmerkung"));
  // The Status column is turned into Studienstatus by StatusFromDb, and StatusToDb reverses this
  // on write.
  v.Studienstatus = StatusFromDb(query.field("Status"));
}

void TDMVeranstaltungKontakt::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMKopfzahlKontakt::FromBOToQuery(bo, query);
  const auto& v = static_cast<const TBOVeranstaltungKontakt&>(bo);
  query.setInt(QStringLiteral("VeranstaltungTerminId"), v.VeranstaltungTerminId);
  query.setInt(QStringLiteral("ThemaId"), v.ThemaId);
  query.setText(QStringLiteral("Anmerkung"), v.Anmerkung);
  query.setText(QStringLiteral("Status"), StatusToDb(v.Studienstatus));
}

std::unique_ptr<TBOBase> TDMVeranstaltungKontakt::CreateNewBO()
{
  return std::make_unique<TBOVeranstaltungKontakt>();
}

#include "Persistence/DatamoduleBetreuer.h"

#include "BusinessObjects/BOBetreuer.h"

TDMBetreuer::TDMBetreuer()
{
  FEnumerateToStrings.SetSql(QStringLiteral(
      "Select Id, Name from Betreuer where (Id<>0) and (( :AlleAktivInaktiv = 1) or (IstAktiv = :IstAktiv));"));
  SetupCatalogue(QStringLiteral("Betreuer"), QStringLiteral("GEN_BETREUERID"));
  const QString select = QStringLiteral("select B.Id, B.Name, B.PosInList, B.IstAktiv,\n"
                                        "B.BetreuerArtId, A.Name BetreuerArtName\n"
                                        "from Betreuer B\n"
                                        "join BetreuerArt A on A.Id = B.BetreuerArtId\n"
                                        "where\n");
  FLookup.SetSql(select + QStringLiteral("B.Id = :Id;"));
  FEnumerate.SetSql(select + QStringLiteral("B.Id <> 0;"));
  FInsert.SetSql(QStringLiteral("insert into Betreuer(Id, Name, PosInList, BetreuerArtId, IstAktiv)\n"
                                "Values (:Id, :Name, :PosInList, :BetreuerArtId, :IstAktiv);"));
  FUpdate.SetSql(QStringLiteral("update Betreuer\nset\nName = :Name,\nPosInList = :PosInList,\n"
                                "BetreuerArtId = :BetreuerArtId,\nIstAktiv = :IstAktiv\nwhere\nId = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from Betreuer\nwhere Id = :Id;"));
  RegisterToStringsFilter(TEnumerateFilterOnlyActiveFilter::StaticClass(),
                          [](const TEnumerateFilterBase&, fb::Query& q) {
                            q.setText(QStringLiteral("IstAktiv"), QStringLiteral("T"));
                            q.setInt(QStringLiteral("AlleAktivInaktiv"), 0);
                          });

  auto count = [](const char* table) {
    return QStringLiteral("select count(*) Anzahl\nfrom %1\nwhere BetreuerId = :Id;").arg(QLatin1String(table));
  };
  AddDependency(QStringLiteral("%d Einzelkontakt(e)"), count("Einzelkontakt"));
  AddDependency(QStringLiteral("%d Gruppe(n)"), count("GruppeInformation"));
  AddDependency(QStringLiteral("%d Gruppentermin(e)"), count("GruppeTermin"));
  AddDependency(QStringLiteral("%d Veranstaltungstermin(e)"), count("VeranstaltungTermin"));
  AddDependency(QStringLiteral("%d Workshoptermin(e)"), count("WorkshopTermin"));
  AddDependency(QStringLiteral("%d Studienchecker"),
                QStringLiteral("Select count(*) Anzahl\nfrom StudienChecker\nwhere BetreuerId = :Id;"));

  for (const char* table : {"Anwender", "Einzelkontakt", "GruppeInformation", "GruppeTermin", "VeranstaltungTermin"})
    AddSRDependency(QString::fromLatin1(table), QStringLiteral("BetreuerId"));
  AddSRDependency(QStringLiteral("BekannterKlient"), QStringLiteral("DefaultBetreuerId"));
  for (const char* table : {"Sitzung", "WorkshopTermin", "Studienchecker"})
    AddSRDependency(QString::fromLatin1(table), QStringLiteral("BetreuerId"));
}

TBOBase* TDMBetreuer::CreateNewBO()
{
  return new TBOBetreuer;
}

void TDMBetreuer::extraFromQuery(fb::Query& query, TBOBase& bo)
{
  auto& b = static_cast<TBOBetreuer&>(bo);
  b.BetreuerArtId = query.field("BetreuerArtId").asInt();
  b.BetreuerArtName = query.field("BetreuerArtName").asText();
  b.IstAktiv = BoolFromDb(query.field("IstAktiv"));
}

void TDMBetreuer::extraToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& b = static_cast<const TBOBetreuer&>(bo);
  query.setInt(QStringLiteral("BetreuerArtId"), b.BetreuerArtId);
  query.setText(QStringLiteral("IstAktiv"), BoolToDb(b.IstAktiv));
}

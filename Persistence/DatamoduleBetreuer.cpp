/*
 * Maps counsellor rows, with the name of their kind joined in, to business objects, and declares
 * what blocks deleting one and which columns search-and-replace rewrites. The constructor sets the
 * statements, a string-list filter for active counsellors, the dependency counts and the
 * search-and-replace columns; extraFromQuery and extraToQuery carry the fields beyond the common
 * catalogue ones.
 */
#include "Persistence/DatamoduleBetreuer.h"

#include "BusinessObjects/BOBetreuer.h"

TDMBetreuer::TDMBetreuer()
{
  // With :AlleAktivInaktiv = 1 every counsellor but Id 0 is listed; the active-only filter binds 0
  // and "T", leaving those whose IstAktiv is "T".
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

  SetDeleteWording(QStringLiteral("Der Betreuer"), QStringLiteral("einem anderen Betreuer"));
  // Every reader of these rows joins the counsellor: contacts, groups and dates would
  // vanish from their screens and the evaluations, a user could no longer log in.
  auto count = [](const char* table) {
    // count("Einzelkontakt") gives the statement counting Einzelkontakt rows whose BetreuerId is
    // :Id, under the column name Anzahl.
    return QStringLiteral("select count(*) Anzahl\nfrom %1\nwhere BetreuerId = :Id;").arg(QLatin1String(table));
  };
  const QString id = QStringLiteral("BetreuerId");
  const auto blocking = TDependencyKind::Blocking;
  // The %d in each label takes the count of referring rows.
  AddDependency(QStringLiteral("%d Einzelkontakt(e)"), count("Einzelkontakt"), blocking);
  AddDependency(QStringLiteral("%d Gruppe(n)"), count("GruppeInformation"), blocking,
                namesBy(QStringLiteral("GruppeInformation"), id, QStringLiteral("Kurzbezeichnung")));
  AddDependency(QStringLiteral("%d Gruppentermin(e)"), count("GruppeTermin"), blocking);
  AddDependency(QStringLiteral("%d Veranstaltungstermin(e)"), count("VeranstaltungTermin"), blocking,
                namesBy(QStringLiteral("VeranstaltungTermin"), id));
  AddDependency(QStringLiteral("%d Workshoptermin(e)"), count("WorkshopTermin"), blocking,
                namesBy(QStringLiteral("WorkshopTermin"), id));
  AddDependency(QStringLiteral("%d Studienchecker"),
                QStringLiteral("Select count(*) Anzahl\nfrom StudienChecker\nwhere BetreuerId = :Id;"), blocking);
  AddDependency(QStringLiteral("%d Anwender"), count("Anwender"), blocking, namesBy(QStringLiteral("Anwender"), id));
  // A client whose main counsellor is gone merely shows none.
  AddDependency(QStringLiteral("%d Klient(en) mit diesem Hauptbetreuer"),
                QStringLiteral("select count(*) Anzahl\nfrom BekannterKlient\nwhere DefaultBetreuerId = :Id;"));

  // Each call names a table and its column holding a counsellor id; BekannterKlient is the one
  // whose column is DefaultBetreuerId. The non-empty list makes IsSearchAndReplaceAvailableFor
  // true for counsellors.
  for (const char* table : {"Anwender", "Einzelkontakt", "GruppeInformation", "GruppeTermin", "VeranstaltungTermin"})
    AddSRDependency(QString::fromLatin1(table), QStringLiteral("BetreuerId"));
  AddSRDependency(QStringLiteral("BekannterKlient"), QStringLiteral("DefaultBetreuerId"));
  for (const char* table : {"Sitzung", "WorkshopTermin", "Studienchecker"})
    AddSRDependency(QString::fromLatin1(table), QStringLiteral("BetreuerId"));
}

std::unique_ptr<TBOBase> TDMBetreuer::CreateNewBO()
{
  return std::make_unique<TBOBetreuer>();
}

// Reads the kind and the active flag, which the joined select supplies next to the common fields.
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

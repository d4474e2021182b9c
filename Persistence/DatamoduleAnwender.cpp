#include "Persistence/DatamoduleAnwender.h"

#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOBerechtigung.h"
#include "Framework/DMMain.h"
#include "Framework/Exceptions.h"

namespace {
const QString kSelect = QStringLiteral(
    "select A.Id, A.Name, A.PosInList, A.Passwort, A.IstEingeschraenkt,\n"
    "          A.BetreuerId, B.Name BetreuerName\n"
    "from Anwender A \n"
    "  join Betreuer B on A.BetreuerId = B.Id\n"
    "where \n");
}

TDMAnwender::TDMAnwender()
{
  SetGeneratorName(QStringLiteral("GEN_ANWENDERID"));
  SetupNamed(QStringLiteral("Anwender"), false);
  FLookup.SetSql(kSelect + QStringLiteral("  A.Id = :Id;"));
  FEnumerate.SetSql(kSelect + QStringLiteral("  A.Id <> 0;"));
  FLogIn.SetSql(kSelect + QStringLiteral("  (A.Name = :Username) and\n  (A.Passwort = :Passwort);"));
  RegisterQuery(&FLogIn);
  FInsert.SetSql(QStringLiteral("insert into Anwender(Id, Name, PosInList, IstEingeschraenkt, Passwort, BetreuerId)\n"
                                "Values (:Id, :Name, :PosInList, :IstEingeschraenkt, :Passwort, :BetreuerId);"));
  FUpdate.SetSql(QStringLiteral("update Anwender\nset Name = :Name,\n  PosInList = :PosInList,\n"
                                "  IstEingeschraenkt = :IstEingeschraenkt,\n  Passwort = :Passwort,\n"
                                "  BetreuerId = :BetreuerId\nwhere Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from Anwender\nwhere Id = :Id;"));
  RegisterFilter(TEnumerateFilterNoFilter::StaticClass(), &FEnumerate, &TDMBaseBO::FillNothing);
  RegisterFilter(TEnumerateLogIn::StaticClass(), &FLogIn, [](const TEnumerateFilterBase& filter, fb::Query& q) {
    const auto& f = static_cast<const TEnumerateLogIn&>(filter);
    q.setText(QStringLiteral("Username"), f.Username);
    q.setText(QStringLiteral("Passwort"), f.Password);
  });
}

TBOBase* TDMAnwender::CreateNewBO() { return new TBOAnwender; }

void TDMAnwender::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMNamed::FromQueryToBO(query, bo);
  auto& a = static_cast<TBOAnwender&>(bo);
  a.Passwort = OptionalText(query.field("Passwort"));
  a.IstEingeschraenkt = BoolFromDb(query.field("IstEingeschraenkt"));
  a.BetreuerId = query.field("BetreuerId").asInt();
  a.BetreuerName = query.field("BetreuerName").asText();
}

void TDMAnwender::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMNamed::FromBOToQuery(bo, query);
  const auto& a = static_cast<const TBOAnwender&>(bo);
  query.setText(QStringLiteral("Passwort"), a.Passwort);
  query.setText(QStringLiteral("IstEingeschraenkt"), BoolToDb(a.IstEingeschraenkt));
  query.setInt(QStringLiteral("BetreuerId"), a.BetreuerId);
}

// ---------------------------------------------------------------------------

TDMBerechtigungBO::TDMBerechtigungBO()
{
  FEnumerate.SetSql(QStringLiteral("select R.Id, R.code, B.AnwenderId\n"
                                   "from Recht R join Berechtigung B on B.RechtId = R.Id\n"
                                   "where B.AnwenderId = :AnwenderId"));
  RegisterFilter(TEnumerateRechte::StaticClass(), &FEnumerate, [](const TEnumerateFilterBase& filter, fb::Query& q) {
    q.setInt(QStringLiteral("AnwenderId"), static_cast<const TEnumerateRechte&>(filter).AnwenderId);
  });
}

TBOBase* TDMBerechtigungBO::CreateNewBO() { return new TBOBerechtigung; }

void TDMBerechtigungBO::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  auto& b = static_cast<TBOBerechtigung&>(bo);
  b.RechtId = query.field("Id").asInt();
  b.RechtCode = query.field("Code").asInt();
  b.AnwenderId = query.field("AnwenderId").asInt();
}

void TDMBerechtigungBO::FromBOToQuery(const TBOBase&, fb::Query&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("DMBerechtigungBO.FromBOToQuery nicht implementiert."));
}
void TDMBerechtigungBO::TransferToStrings(fb::Query&, TStringList&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("DMBerechtigungBO.TransferToStrings nicht implementiert."));
}
void TDMBerechtigungBO::Load(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("DMBerechtigungBO.Load nicht implementiert."));
}
void TDMBerechtigungBO::Save(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("DMBerechtigungBO.Save nicht implementiert."));
}
void TDMBerechtigungBO::Delete(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("DMBerechtigungBO.Delete nicht implementiert."));
}

// ---------------------------------------------------------------------------

TDMBerechtigungAssoc::TDMBerechtigungAssoc()
{
  FAssigned.SetSql(QStringLiteral("select R.Name, R.Id SubId\nfrom Berechtigung B\n"
                                  "  join Recht R on R.Id = B.RechtId\nwhere\n  B.AnwenderId = :SelectorId;"));
  FUnassigned.SetSql(QStringLiteral("Select R.Name, R.Id SubId\nfrom Recht R\nwhere (R.Id <> 0) and\n"
                                    "  not exists (select 1 from Berechtigung B\n"
                                    "              where B.RechtId = R.Id and B.AnwenderId = :SelectorId);"));
  FAssign.SetSql(QStringLiteral("insert into Berechtigung (AnwenderId, RechtId)\nValues (:SelectorId, :SubId);"));
  FUnassign.SetSql(QStringLiteral("delete from Berechtigung\nwhere AnwenderId = :SelectorId\n  and RechtId = :SubId;"));
  FRightsForAccount.SetSql(QStringLiteral("select R.Id, R.code\nfrom Recht R join Berechtigung B on B.RechtId = R.Id\n"
                                          "where B.AnwenderId = :AnwenderId"));
  RegisterQuery(&FRightsForAccount);
}

void TDMBerechtigungAssoc::EnumerateRightsForAccount(int accountId, TBOBerechtigungList& list)
{
  list.Clear();
  fb::Query& q = FRightsForAccount.Q();
  q.setInt(QStringLiteral("AnwenderId"), accountId);
  q.open();
  while (!q.eof()) {
    auto* b = new TBOBerechtigung;
    b->AnwenderId = accountId;
    b->RechtId = q.field("Id").asInt();
    b->RechtCode = q.field("Code").asInt();
    list.Add(b);
    q.next();
  }
  q.close();
}

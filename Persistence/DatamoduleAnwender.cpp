/*
 * Maps users, their rights and the granting of rights between database rows and business objects.
 * TDMAnwender fills its lookup, list, login, insert, update and delete statements in the
 * constructor, joins each user's counsellor name, hashes the password on its way into the database
 * and refuses to delete the last user who may manage users. TDMBerechtigungBO only enumerates the
 * rights of one user, chosen by a TEnumerateRechte filter, and throws on every other operation.
 * TDMBerechtigungAssoc lists, grants and revokes rights with the user as :SelectorId and the right
 * as :SubId, and reads a user's rights directly into a list.
 */
#include "Persistence/DatamoduleAnwender.h"

#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOBerechtigung.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/PasswordHash.h"
#include "Framework/Base/RightCodes.h"
#include "Persistence/DMMain.h"

namespace {
// The statements that fill screens do not read the password hash.
const QString kSelect = QStringLiteral("select A.Id, A.Name, A.PosInList, A.IstEingeschraenkt,\n"
                                       "          A.BetreuerId, B.Name BetreuerName\n"
                                       "from Anwender A \n"
                                       "  join Betreuer B on A.BetreuerId = B.Id\n"
                                       "where \n");
// The two update forms differ only in the Passwort column; Save picks one per call by swapping
// FUpdate's statement.
const QString kUpdateWithPassword = QStringLiteral(
    "update Anwender\nset Name = :Name,\n  PosInList = :PosInList,\n  IstEingeschraenkt = :IstEingeschraenkt,\n"
    "  Passwort = :Passwort,\n  BetreuerId = :BetreuerId\nwhere Id = :Id;");
const QString kUpdateKeepingPassword = QStringLiteral(
    "update Anwender\nset Name = :Name,\n  PosInList = :PosInList,\n  IstEingeschraenkt = :IstEingeschraenkt,\n"
    "  BetreuerId = :BetreuerId\nwhere Id = :Id;");
}  // namespace

TDMAnwender::TDMAnwender()
{
  SetGeneratorName(QStringLiteral("GEN_ANWENDERID"));
  SetupNamed(QStringLiteral("Anwender"), false);
  FLookup.SetSql(kSelect + QStringLiteral("  A.Id = :Id;"));
  // Lists leave out the row with Id 0; the login statement and the count of other administrators
  // do the same.
  FEnumerate.SetSql(kSelect + QStringLiteral("  A.Id <> 0;"));
  // Login candidates by name; the password is checked against the hash in the program.
  FLogIn.SetSql(QStringLiteral("select A.Id, A.Name, A.PosInList, A.Passwort, A.IstEingeschraenkt,\n"
                               "          A.BetreuerId, B.Name BetreuerName\n"
                               "from Anwender A \n"
                               "  join Betreuer B on A.BetreuerId = B.Id\n"
                               "where \n"
                               "  (A.Name = :Username) and (A.Id <> 0);"));
  RegisterQuery(&FLogIn);
  FInsert.SetSql(QStringLiteral("insert into Anwender(Id, Name, PosInList, IstEingeschraenkt, Passwort, BetreuerId)\n"
                                "Values (:Id, :Name, :PosInList, :IstEingeschraenkt, :Passwort, :BetreuerId);"));
  FUpdate.SetSql(kUpdateWithPassword);
  FDelete.SetSql(QStringLiteral("delete from Anwender\nwhere Id = :Id;"));
  SetDeleteWording(QStringLiteral("Der Anwender"), QStringLiteral("einem anderen Anwender"));
  // Holders of the right besides :Id count only when they can log in (their counsellor exists).
  FUserAdministrators.SetSql(QStringLiteral("select\n"
                                            "  (select count(*) from Berechtigung B join Recht R on R.Id = B.RechtId\n"
                                            "   where R.Code = :Code and B.AnwenderId = :Id) Eigene,\n"
                                            "  (select count(*) from Berechtigung B join Recht R on R.Id = B.RechtId\n"
                                            "     join Anwender A on A.Id = B.AnwenderId\n"
                                            "     join Betreuer T on T.Id = A.BetreuerId\n"
                                            "   where R.Code = :Code and A.Id <> :Id and A.Id <> 0) Andere\n"
                                            "from RDB$DATABASE;"));
  RegisterQuery(&FUserAdministrators);
  // The unfiltered list uses FEnumerate and binds no parameter.
  RegisterFilter(TEnumerateFilterNoFilter::StaticClass(), &FEnumerate, &TDMBaseBO::FillNothing);
  RegisterFilter(TEnumerateLogIn::StaticClass(), &FLogIn, [](const TEnumerateFilterBase& filter, fb::Query& q) {
    // The cast relies on this binder being registered only for TEnumerateLogIn.
    const auto& f = static_cast<const TEnumerateLogIn&>(filter);
    q.setText(QStringLiteral("Username"), f.Username);
  });
}

std::unique_ptr<TBOBase> TDMAnwender::CreateNewBO()
{
  return std::make_unique<TBOAnwender>();
}

// An empty password field keeps the stored password of an existing user.
void TDMAnwender::Save(TBOBase& bo)
{
  const auto& a = static_cast<const TBOAnwender&>(bo);
  // Keeps the stored password only for an existing user (Id other than -1) whose password field is
  // empty and who is not flagged to set one: renaming user 7 with a blank field updates without
  // touching Passwort, while a blank field with PasswortSetzen goes through FromBOToQuery like any
  // other password.
  const bool keep = a.Id() != -1 && a.Passwort.isEmpty() && !a.PasswortSetzen;
  // Set on every save, so the form chosen for one object does not carry over to the next one saved
  // by the same module.
  FUpdate.SetSql(keep ? kUpdateKeepingPassword : kUpdateWithPassword);
  TDMNamed::Save(bo);
  static_cast<TBOAnwender&>(bo).Passwort.clear();  // the object never carries the hash
}

// Without a user who may manage users nobody could ever manage users or rights again.
QString TDMAnwender::DeleteRefusal(const TBOBase& bo)
{
  // The base class's refusal, if any, wins; only then is the administrator rule checked.
  if (QString refusal = TDMNamed::DeleteRefusal(bo); !refusal.isEmpty())
    return refusal;
  // The statement reads from the one-row RDB$DATABASE table, so it yields a single row with both
  // counts.
  fb::Query& q = FUserAdministrators.Q();
  q.setInt(QStringLiteral("Id"), bo.Id());
  q.setInt(QStringLiteral("Code"), velmora::Code(velmora::Right::Anwenderverwaltung));
  fb::Cursor cursor(q);
  // Deletion is allowed when this user lacks the right (Eigene 0) or someone else has it (Andere
  // above 0); user 5 as the only holder gives Eigene 1, Andere 0 and the refusal.
  if (q.field("Eigene").asInt() == 0 || q.field("Andere").asInt() > 0)
    return QString();
  return QStringLiteral("%1 kann nicht gelöscht werden: Er ist der einzige, der Anwender verwalten darf.\n"
                        "Erteilen Sie dieses Recht zuerst einem anderen Anwender.")
      .arg(RecordTitle(bo));
}

void TDMAnwender::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMNamed::FromQueryToBO(query, bo);
  auto& a = static_cast<TBOAnwender&>(bo);
  // Only the login statement selects Passwort; for the other selects the field is missing and the
  // object gets an empty password.
  a.Passwort = query.fieldIndex("Passwort") >= 0 ? OptionalText(query.field("Passwort")) : QString();
  a.IstEingeschraenkt = BoolFromDb(query.field("IstEingeschraenkt"));
  a.BetreuerId = query.field("BetreuerId").asInt();
  a.BetreuerName = query.field("BetreuerName").asText();
}

void TDMAnwender::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMNamed::FromBOToQuery(bo, query);
  const auto& a = static_cast<const TBOAnwender&>(bo);
  // The parameter exists only in the insert and the password-carrying update; the IsHash test
  // keeps a hash read at login from being hashed a second time, while plain text is hashed before
  // it is written.
  if (query.hasParam(QStringLiteral("Passwort")))
    query.setText(QStringLiteral("Passwort"),
                  velmora::passwords::IsHash(a.Passwort) ? a.Passwort : velmora::passwords::Hash(a.Passwort));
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

std::unique_ptr<TBOBase> TDMBerechtigungBO::CreateNewBO()
{
  return std::make_unique<TBOBerechtigung>();
}

void TDMBerechtigungBO::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  auto& b = static_cast<TBOBerechtigung&>(bo);
  // Id here is the right's Id from Recht, not an id of the Berechtigung row.
  b.RechtId = query.field("Id").asInt();
  b.RechtCode = query.field("Code").asInt();
  b.AnwenderId = query.field("AnwenderId").asInt();
}

// Rights are only enumerated through this module; granting goes through TDMBerechtigungAssoc, and
// every write path here throws.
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
  // Assigned lists the rights the user holds, unassigned every right but Id 0 that the user lacks,
  // so no right shows in both lists.
  FAssigned.SetSql(QStringLiteral("select R.Name, R.Id SubId\nfrom Berechtigung B\n"
                                  "  join Recht R on R.Id = B.RechtId\nwhere\n  B.AnwenderId = :SelectorId;"));
  FUnassigned.SetSql(QStringLiteral("Select R.Name, R.Id SubId\nfrom Recht R\nwhere (R.Id <> 0) and\n"
                                    "  not exists (select 1 from Berechtigung B\n"
                                    "              where B.RechtId = R.Id and B.AnwenderId = :SelectorId);"));
  // Granting inserts the user/right pair and revoking deletes it.
  FAssign.SetSql(QStringLiteral("insert into Berechtigung (AnwenderId, RechtId)\nValues (:SelectorId, :SubId);"));
  FUnassign.SetSql(QStringLiteral("delete from Berechtigung\nwhere AnwenderId = :SelectorId\n  and RechtId = :SubId;"));
  FRightsForAccount.SetSql(QStringLiteral("select R.Id, R.code\nfrom Recht R join Berechtigung B on B.RechtId = R.Id\n"
                                          "where B.AnwenderId = :AnwenderId"));
  RegisterQuery(&FRightsForAccount);
}

void TDMBerechtigungAssoc::EnumerateRightsForAccount(int accountId, TBOBerechtigungList& list)
{
  // Cleared first, so the list holds only this account's rights, one object per row with
  // AnwenderId taken from the argument.
  list.Clear();
  fb::Query& q = FRightsForAccount.Q();
  q.setInt(QStringLiteral("AnwenderId"), accountId);
  fb::Cursor cursor(q);
  // Reads until eof, advancing with next after each row; an account without rights leaves the list
  // empty.
  while (!q.eof()) {
    auto* b = new TBOBerechtigung;
    b->AnwenderId = accountId;
    b->RechtId = q.field("Id").asInt();
    b->RechtCode = q.field("Code").asInt();
    list.Add(b);
    q.next();
  }
}

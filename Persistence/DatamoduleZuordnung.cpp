/*
 * Persists the alternative groupings, their ordered categories, and the link tables that give a
 * field of study a group, a faculty or a category. A grouping or category is deleted inside the
 * caller's transaction: its link rows go first, then any categories, then the base delete removes
 * the record itself. The dependency queries count in advance what would go with it. The three
 * association modules share one check: after the conditional assign insert, zero affected rows
 * means nothing was linked, and the module's refusal text is thrown.
 */
#include "Persistence/DatamoduleZuordnung.h"

#include "BusinessObjects/BOZuordnung.h"
#include "Framework/Base/Exceptions.h"

// ---------------------------------------------------------------------------
// AlternativeZuordnung

TDMAlternativeZuordnung::TDMAlternativeZuordnung()
{
  SetGeneratorName(QStringLiteral("GEN_ALTERNATIVEZUORDNUNGID"));
  FLookup.SetSql(QStringLiteral("select Id, Name, IstAktiv\nfrom AlternativeZuordnung\nwhere Id = :Id;"));
  FInsert.SetSql(
      QStringLiteral("Insert into AlternativeZuordnung(Id, Name, IstAktiv)\nvalues (:Id, :Name, :IstAktiv);"));
  FUpdate.SetSql(
      QStringLiteral("update AlternativeZuordnung\nset\n  Name = :Name,\n  IstAktiv = :IstAktiv\nwhere\n  Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from AlternativeZuordnung\nwhere Id = :Id;"));
  // Id 0 is never listed. With :AlleAktivInaktiv = 1 every other grouping is listed whatever
  // :IstAktiv is. With any other value, only rows whose IstAktiv equals the bound value are
  // listed.
  FEnumerateToStrings.SetSql(QStringLiteral("Select Id, Name\nfrom AlternativeZuordnung\nwhere (Id<>0) and\n"
                                            "  ((IstAktiv = :IstAktiv) or (:AlleAktivInaktiv = 1));"));
  // This must run before FDeleteKategorien. Once the categories are gone, the subquery finds no
  // ids, and their link rows would stay behind.
  FDeleteLinks.SetSql(QStringLiteral("delete from ZStudienrichtungAlternative\nwhere AlternativeKategorieId in\n"
                                     "  (select Id from AlternativeKategorie where AlternativeZuordnungId = :Id);"));
  FDeleteKategorien.SetSql(QStringLiteral("delete from AlternativeKategorie\nwhere AlternativeZuordnungId = :Id;"));
  RegisterQuery(&FDeleteLinks);
  RegisterQuery(&FDeleteKategorien);
  SetDeleteWording(QStringLiteral("Die Zuordnung"), QStringLiteral("einer anderen Zuordnung"));
  // Each count takes the grouping's :Id. The first counts its categories, the second the links
  // reached through those categories.
  AddDependency(
      QStringLiteral("%d Kategorie(n)"),
      QStringLiteral("select count(*) Anzahl\nfrom AlternativeKategorie\nwhere AlternativeZuordnungId = :Id;"));
  AddDependency(QStringLiteral("%d Zuordnung(en) von Studienrichtungen"),
                QStringLiteral("select count(*) Anzahl\nfrom ZStudienrichtungAlternative Z\n"
                               "join AlternativeKategorie K on K.Id = Z.AlternativeKategorieId\n"
                               "where K.AlternativeZuordnungId = :Id;"));
}

// The base part reads first, then Name and IstAktiv are read from the FLookup columns.
void TDMAlternativeZuordnung::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& z = static_cast<TBOAlternativeZuordnung&>(bo);
  z.Name = query.field("Name").asText();
  z.IstAktiv = BoolFromDb(query.field("IstAktiv"));
}

// No base call here: only Name and IstAktiv are bound, and :Id in insert and update is not set by
// this method.
void TDMAlternativeZuordnung::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& z = static_cast<const TBOAlternativeZuordnung&>(bo);
  query.setText(QStringLiteral("IstAktiv"), BoolToDb(z.IstAktiv));
  query.setText(QStringLiteral("Name"), z.Name);
}

std::unique_ptr<TBOBase> TDMAlternativeZuordnung::CreateNewBO()
{
  // Groupings are only ever listed by name.
  throw EPersistenceException(QStringLiteral("Sollte nicht verwendet werden"));
}

void TDMAlternativeZuordnung::TransferToStrings(fb::Query& query, TStringList& strings)
{
  // The id is stored as the string's object, next to the grouping's name. Rows come from
  // FEnumerateToStrings, so Id 0 never appears.
  strings.AddObject(query.field("Name").asText(), query.field("Id").asInt());
}

void TDMAlternativeZuordnung::Delete(TBOBase& bo)
{
  // Requiring a transaction means the link, category and grouping deletes take effect or roll back
  // as one.
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  // The order matters: links are found through the categories, so the categories must still exist
  // when the links are deleted.
  for (TQuery* q : {&FDeleteLinks, &FDeleteKategorien}) {
    (*q)->setInt(QStringLiteral("Id"), bo.Id());
    (*q)->execute();
  }
  // The grouping row itself is removed last, by the base delete.
  TDMBaseBO::Delete(bo);
}

QString TDMAlternativeZuordnung::RecordName(const TBOBase& bo) const
{
  return static_cast<const TBOAlternativeZuordnung&>(bo).Name;
}

// ---------------------------------------------------------------------------
// AlternativeKategorie

TDMAlternativeKategorie::TDMAlternativeKategorie()
{
  SetGeneratorName(QStringLiteral("GEN_ALTERNATIVEKATEGORIEID"));
  FLookup.SetSql(
      QStringLiteral("select Id, Name, PosInList, AlternativeZuordnungId\nfrom AlternativeKategorie\nwhere Id = :Id;"));
  FInsert.SetSql(QStringLiteral("insert into AlternativeKategorie(Id, Name, PosInList, AlternativeZuordnungId)\n"
                                "Values (:Id, :Name, :PosInList, :AlternativeZuordnungId);"));
  FUpdate.SetSql(QStringLiteral("update AlternativeKategorie\nset\n  Name = :Name,\n  PosInList = :PosInList,\n"
                                "  AlternativeZuordnungId = :AlternativeZuordnungId\nwhere\n  Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from AlternativeKategorie\nwhere Id = :Id;"));
  // Both lists exclude Id 0 and take :AlternativeZuordnungId. Only the string list is ordered by
  // PosInList; FEnumerate returns rows in no set order.
  FEnumerate.SetSql(QStringLiteral("select Id, Name, PosInList, AlternativeZuordnungId\nfrom AlternativeKategorie\n"
                                   "where Id <> 0 and AlternativeZuordnungId = :AlternativeZuordnungId;"));
  FEnumerateToStrings.SetSql(QStringLiteral("Select Id, Name\nfrom AlternativeKategorie\nwhere (Id<>0)\n"
                                            "  and (AlternativeZuordnungId = :AlternativeZuordnungId)\n"
                                            "order by PosInList;"));
  FDeleteLinks.SetSql(QStringLiteral("delete from ZStudienrichtungAlternative\nwhere AlternativeKategorieId = :Id;"));
  RegisterQuery(&FDeleteLinks);
  SetupNamed(QStringLiteral("ALTERNATIVEKATEGORIE"), false);
  // FillZuordnung binds the grouping id for both the object list and the string list, for the same
  // filter class.
  RegisterFilter(TEnumerateFilterAlternativeKategorie::StaticClass(), &FEnumerate, &FillZuordnung);
  RegisterToStringsFilter(TEnumerateFilterAlternativeKategorie::StaticClass(), &FillZuordnung);
  SetDeleteWording(QStringLiteral("Die Kategorie"), QStringLiteral("einer anderen Kategorie"));
  AddDependency(
      QStringLiteral("%d Zuordnung(en) von Studienrichtungen"),
      QStringLiteral("select count(*) Anzahl\nfrom ZStudienrichtungAlternative\nwhere AlternativeKategorieId = :Id;"));
}

void TDMAlternativeKategorie::FillZuordnung(const TEnumerateFilterBase& filter, fb::Query& query)
{
  // The static_cast is unchecked. This is correct here because FillZuordnung is registered only
  // for TEnumerateFilterAlternativeKategorie.
  query.setInt(QStringLiteral("AlternativeZuordnungId"),
               static_cast<const TEnumerateFilterAlternativeKategorie&>(filter).ZuordnungsId);
}

void TDMAlternativeKategorie::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMNamed::FromQueryToBO(query, bo);
  static_cast<TBOAlternativeKategorie&>(bo).ZuordnungId = query.field("AlternativeZuordnungId").asInt();
}

void TDMAlternativeKategorie::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMNamed::FromBOToQuery(bo, query);
  query.setInt(QStringLiteral("AlternativeZuordnungId"), static_cast<const TBOAlternativeKategorie&>(bo).ZuordnungId);
}

std::unique_ptr<TBOBase> TDMAlternativeKategorie::CreateNewBO()
{
  return std::make_unique<TBOAlternativeKategorie>();
}

void TDMAlternativeKategorie::Delete(TBOBase& bo)
{
  // The link rows are deleted before the category, inside the caller's transaction, so no
  // assignment is left pointing at a removed category.
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  FDeleteLinks->setInt(QStringLiteral("Id"), bo.Id());
  FDeleteLinks->execute();
  TDMNamed::Delete(bo);
}

// ---------------------------------------------------------------------------
// associations

void TDMStudienrichtungAssociation::Linked(const TQuery& statement, const fb::Query& executed)
{
  // Only the assign statement is checked. Example: field 7 already sits in group 3 and is assigned
  // to group 5. The not exists test fails, the insert adds 0 rows, and m_refusal is thrown. The
  // same happens when group 5 has been deleted, because the from clause then finds no row.
  if (&statement == &FAssign && executed.rowsAffected() == 0)
    throw EPersistenceException(m_refusal);
}

TDMAssociationGruppe::TDMAssociationGruppe()
    : TDMStudienrichtungAssociation(
          QStringLiteral("Die Studienrichtung wurde nicht zugeordnet: Sie gehört schon zu einer "
                         "Studienrichtungsgruppe, oder die gewählte Gruppe gibt es nicht mehr."))
{
  FAssigned.SetSql(QStringLiteral("select S.Name, S.Id SubId\nfrom ZStudienrichtungStudiengruppe Z\n"
                                  "join Studienrichtung S on S.Id = Z.StudienrichtungId\nwhere\n"
                                  "  Z.StudienrichtungsgruppeId = :SelectorId;"));
  // Id 0 is never offered. The inner join with Studienrichtungsgruppe keeps only links whose group
  // still exists, so only those links hide a field.
  FUnassigned.SetSql(
      QStringLiteral("select S.Name, S.Id SubId\nfrom Studienrichtung S\nwhere\n  (S.Id <> 0) and\n"
                     "  not (S.Id in (Select Z.StudienrichtungId\n"
                     "                from ZStudienrichtungStudiengruppe Z\n"
                     "                join Studienrichtungsgruppe G on G.Id = Z.StudienrichtungsgruppeId));"));
  // The insert selects one row only when the group exists and the field has no link to an existing
  // group. The cast gives the parameter in the select list a type, and :SubId is used twice.
  FAssign.SetSql(QStringLiteral("insert into ZStudienrichtungStudiengruppe\n"
                                "  (StudienrichtungId, StudienrichtungsgruppeId)\n"
                                "select cast(:SubId as integer), G.Id\nfrom Studienrichtungsgruppe G\n"
                                "where G.Id = :SelectorId\n"
                                "  and not exists (select 1 from ZStudienrichtungStudiengruppe Z\n"
                                "                  join Studienrichtungsgruppe A on A.Id = Z.StudienrichtungsgruppeId\n"
                                "                  where Z.StudienrichtungId = :SubId);"));
  // Removes only the one pair of group and field. Other links of the field stay.
  FUnassign.SetSql(QStringLiteral("delete from ZStudienrichtungStudienGruppe\nwhere\n"
                                  "  StudienrichtungsgruppeId = :SelectorId\n  and\n  StudienrichtungId = :SubId;"));
}

TDMAssociationFakultaet::TDMAssociationFakultaet()
    : TDMStudienrichtungAssociation(QStringLiteral("Die Studienrichtung wurde nicht zugeordnet: Sie gehört schon "
                                                   "zu einer Fakultät, oder die gewählte Fakultät gibt es nicht mehr."))
{
  FAssigned.SetSql(QStringLiteral("select S.Name, S.Id SubId\nfrom ZStudienrichtungFakultaet Z\n"
                                  "join Studienrichtung S on S.Id = Z.StudienrichtungId\nwhere\n"
                                  "  Z.FakultaetId = :SelectorId;"));
  // Same rule as for groups: Id 0 and fields linked to an existing faculty are left out.
  FUnassigned.SetSql(QStringLiteral("select S.Name, S.Id SubId\nfrom Studienrichtung S\nwhere\n  (S.Id <> 0) and\n"
                                    "  not (S.Id in (Select Z.StudienrichtungId\n"
                                    "                from ZStudienrichtungFakultaet Z\n"
                                    "                join Fakultaet F on F.Id = Z.FakultaetId));"));
  // One row is inserted only if the faculty exists and the field has no link to any existing
  // faculty. Otherwise the result is 0 rows, and Linked refuses the assignment.
  FAssign.SetSql(QStringLiteral("insert into ZStudienrichtungFakultaet\n  (StudienrichtungId, FakultaetId)\n"
                                "select cast(:SubId as integer), F.Id\nfrom Fakultaet F\nwhere F.Id = :SelectorId\n"
                                "  and not exists (select 1 from ZStudienrichtungFakultaet Z\n"
                                "                  join Fakultaet A on A.Id = Z.FakultaetId\n"
                                "                  where Z.StudienrichtungId = :SubId);"));
  FUnassign.SetSql(QStringLiteral("delete from ZStudienrichtungFakultaet\nwhere\n  FakultaetId = :SelectorId\n"
                                  "  and\n  StudienrichtungId = :SubId;"));
}

TDMAssociationAlternative::TDMAssociationAlternative()
    : TDMStudienrichtungAssociation(
          QStringLiteral("Die Studienrichtung wurde nicht zugeordnet: Sie gehört schon zu einer Kategorie dieser "
                         "Zuordnung, oder die gewählte Kategorie gibt es nicht mehr."))
{
  FAssigned.SetSql(QStringLiteral("select S.Name, S.Id SubId\nfrom ZStudienrichtungAlternative Z\n"
                                  "join Studienrichtung S on S.Id = Z.StudienrichtungId\nwhere\n"
                                  "  Z.AlternativeKategorieId = :SelectorId;"));
  // Only links inside the selected grouping hide a field. :ZuordnungId is bound by
  // SetSelectorParam.
  FUnassigned.SetSql(QStringLiteral("select S.Name, S.Id SubId\nfrom Studienrichtung S\nwhere\n  (S.Id <> 0) and\n"
                                    "  not (S.Id in (Select Z.StudienrichtungId\n"
                                    "                from ZStudienrichtungAlternative Z\n"
                                    "                join AlternativeKategorie K on Z.AlternativeKategorieId=K.Id\n"
                                    "                where K.AlternativeZuordnungId=:ZuordnungId));"));
  // The not exists test is limited to the target category's own grouping. Example: field 7 in
  // category 2 of grouping A can still be put into category 9 of grouping B, but not into category
  // 4 of A.
  FAssign.SetSql(QStringLiteral("insert into ZStudienrichtungAlternative\n"
                                "  (StudienrichtungId, AlternativeKategorieId)\n"
                                "select cast(:SubId as integer), K.Id\nfrom AlternativeKategorie K\n"
                                "where K.Id = :SelectorId\n"
                                "  and not exists (select 1 from ZStudienrichtungAlternative Z\n"
                                "                  join AlternativeKategorie A on A.Id = Z.AlternativeKategorieId\n"
                                "                  where Z.StudienrichtungId = :SubId\n"
                                "                    and A.AlternativeZuordnungId = K.AlternativeZuordnungId);"));
  // Removes only this category's link for the field. Its links in other groupings stay.
  FUnassign.SetSql(QStringLiteral("delete from ZStudienrichtungAlternative\nwhere\n"
                                  "  AlternativeKategorieId = :SelectorId\n  and\n  StudienrichtungId = :SubId;"));
}

void TDMAssociationAlternative::SetSelectorParam(const TAssocInfoBase& info, fb::Query& query)
{
  // The base binding runs first. Statements without :ZuordnungId, which is all but FUnassigned in
  // this module, need nothing more.
  TDMAssociationBase::SetSelectorParam(info, query);
  if (!query.hasParam(QStringLiteral("ZuordnungId")))
    return;
  // A selector of any other info type cannot supply a grouping, so an exception is thrown instead
  // of leaving :ZuordnungId unbound.
  const auto* zuordnung = dynamic_cast<const TAssocInfoZuordnung*>(&info);
  if (!zuordnung)
    throw EPersistenceException(QStringLiteral("Falsch"));
  query.setInt(QStringLiteral("ZuordnungId"), zuordnung->ZuordnungId);
}

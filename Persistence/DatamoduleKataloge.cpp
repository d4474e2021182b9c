/*
 * Builds the data modules for the small lookup tables: kinds of counselling and their report
 * kinds, kinds of counsellor, group kinds, themes, marital status, places, universities,
 * faculties, fields of study with their groups, and kinds of appointment. Each constructor first
 * calls SetupCatalogue, which derives lookup, enumerate, insert, update and delete SQL from a
 * table name and a list of extra columns. Some constructors then replace the lookup and enumerate
 * SQL with joined selects that also return display names. They also register counted dependencies
 * and AddSRDependency entries. Reading and writing go through TDMNamed for the shared columns and
 * then through each class's extraFromQuery/extraToQuery for its own columns.
 */
#include "Persistence/DatamoduleKataloge.h"

#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"

// ---------------------------------------------------------------------------
// TDMCatalogue

void TDMCatalogue::SetupCatalogue(const QString& table, const QString& generator, const QStringList& extraColumns,
                                  bool filteredByCounsellor)
{
  // Every catalogue takes its own generator, given by the caller, for example GEN_ORTID for Ort.
  SetGeneratorName(generator);
  // With no extra columns this is empty and the select reads "select Id, Name, PosInList". With
  // {"PLZ"} it is ", PLZ", so the same text can go straight after PosInList in both the select and
  // the insert column list.
  const QString extraList =
      extraColumns.isEmpty() ? QString() : QStringLiteral(", ") + extraColumns.join(QStringLiteral(", "));
  // The parameters carry the columns' own names, so every extraToQuery must set parameters named
  // exactly like the columns. For {"ThemaId", "BeratungsartId"} this gives ":ThemaId",
  // ":BeratungsartId" and "ThemaId = :ThemaId", "BeratungsartId = :BeratungsartId".
  QStringList extraParams, extraSets;
  for (const QString& c : extraColumns) {
    extraParams << QLatin1Char(':') + c;
    extraSets << QStringLiteral("%1 = :%1").arg(c);
  }
  // The multi-argument arg fills %1 and %2 in one pass. For Ort it gives "select Id, Name,
  // PosInList, PLZ\nfrom Ort\n", shared by lookup and enumerate.
  const QString select = QStringLiteral("select Id, Name, PosInList%1\nfrom %2\n").arg(extraList, table);
  FLookup.SetSql(select + QStringLiteral("where Id = :Id;"));
  // Enumeration leaves out the row with Id 0, while lookup by Id still finds it.
  FEnumerate.SetSql(select + QStringLiteral("where Id <> 0;"));
  // For Ort this becomes "insert into Ort (Id, Name, PosInList, PLZ)\nvalues (:Id, :Name,
  // :PosInList, :PLZ);". Without extra columns both suffixes are empty.
  FInsert.SetSql(
      QStringLiteral("insert into %1 (Id, Name, PosInList%2)\nvalues (:Id, :Name, :PosInList%3);")
          .arg(table, extraList,
               extraParams.isEmpty() ? QString() : QStringLiteral(", ") + extraParams.join(QStringLiteral(", "))));
  // Id is only the key of the where clause and is never rewritten. The extra assignments are
  // appended after PosInList, each on its own line.
  FUpdate.SetSql(QStringLiteral("update %1\nset Name = :Name,\n  PosInList = :PosInList%2\nwhere Id = :Id;")
                     .arg(table, extraSets.isEmpty()
                                     ? QString()
                                     : QStringLiteral(",\n  ") + extraSets.join(QStringLiteral(",\n  "))));
  FDelete.SetSql(QStringLiteral("delete from %1\nwhere Id = :Id;").arg(table));
  // The unfiltered enumeration uses the plain enumerate query. FillNothing is passed because that
  // SQL has no parameters to fill.
  RegisterFilter(TEnumerateFilterNoFilter::StaticClass(), &FEnumerate, &TDMBaseBO::FillNothing);
  SetupNamed(table, filteredByCounsellor);
}

// The shared columns are read first, then the hook reads whatever this catalogue's select added,
// which may include joined names.
void TDMCatalogue::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMNamed::FromQueryToBO(query, bo);
  extraFromQuery(query, bo);
}

void TDMCatalogue::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMNamed::FromBOToQuery(bo, query);
  extraToQuery(bo, query);
}

namespace {
// Builds the count query a dependency runs against the row being deleted. For example,
// countBy("Einzelkontakt", "BeratungsartId") gives "select count(*) Anzahl\nfrom
// Einzelkontakt\nwhere BeratungsartId = :Id;". The what argument lets a caller count something
// else, such as count(Id).
QString countBy(const QString& table, const QString& column, const QString& what = QStringLiteral("count(*)"))
{
  return QStringLiteral("select %1 Anzahl\nfrom %2\nwhere %3 = :Id;").arg(what, table, column);
}
}  // namespace

// Builds the query that lists the names of dependent rows, sorted by the first column. Passing a
// nameColumn other than Name still yields a column called Name.
QString TDMCatalogue::namesBy(const QString& table, const QString& column, const QString& nameColumn)
{
  return QStringLiteral("select %1 Name\nfrom %2\nwhere %3 = :Id\norder by 1;").arg(nameColumn, table, column);
}

// ---------------------------------------------------------------------------
// Beratungsart

TDMBeratungsart::TDMBeratungsart()
{
  // Both extra columns hold Ids of BeratungsartBericht rows, so they are written by insert and
  // update just like any other extra column.
  SetupCatalogue(QStringLiteral("Beratungsart"), QStringLiteral("GEN_BERATUNGSARTID"),
                 {QStringLiteral("BeratungsartBerichtId"), QStringLiteral("VBeratungsartBerichtId")});
  // The joins are inner joins, so a Beratungsart row whose either report Id has no
  // BeratungsartBericht row is missing from both lookup and enumeration. The aliases BerichtName
  // and VBerichtName are the field names extraFromQuery reads.
  const QString select =
      QStringLiteral("select B.Id, B.Name, B.PosInList, B.BeratungsartBerichtId, BZ1.Name BerichtName,\n"
                     "  B.VBeratungsartBerichtId, BZ2.Name VBerichtName\n"
                     "from Beratungsart B\n"
                     "join BeratungsartBericht BZ1 on BZ1.Id = B.BeratungsartBerichtId\n"
                     "join BeratungsartBericht BZ2 on BZ2.Id = B.VBeratungsartBerichtId\n");
  FLookup.SetSql(select + QStringLiteral("where B.Id = :Id;"));
  FEnumerate.SetSql(select + QStringLiteral("where B.Id <> 0;"));
  // This is a separate choice list of report kinds, read by EnumerateBeratungsartBericht. Like the
  // catalogue's own enumeration, it excludes Id 0.
  FBeratungsartBericht.SetSql(QStringLiteral("select Id, Name\nfrom BeratungsartBericht\nwhere Id <> 0;"));
  RegisterQuery(&FBeratungsartBericht);
  SetDeleteWording(QStringLiteral("Die Beratungsart"), QStringLiteral("einer anderen Beratungsart"));
  // Every reader of these rows (screens, evaluations) joins the kind: they would vanish with it.
  const QString id = QStringLiteral("BeratungsartId");
  const auto blocking = TDependencyKind::Blocking;
  // Every count is passed the Blocking kind. Only the group kinds also get a name query, so their
  // names can be listed.
  AddDependency(QStringLiteral("%d Einzelkontakt(e)"), countBy(QStringLiteral("Einzelkontakt"), id), blocking);
  AddDependency(QStringLiteral("%d Gruppenart(en)"), countBy(QStringLiteral("GruppeArt"), id), blocking,
                namesBy(QStringLiteral("GruppeArt"), id));
  AddDependency(QStringLiteral("%d Veranstaltungskontakt(e)"), countBy(QStringLiteral("VeranstaltungKontakt"), id),
                blocking);
  AddDependency(QStringLiteral("%d Workshopkontakt(e)"), countBy(QStringLiteral("WorkshopKontakt"), id), blocking);
  AddDependency(QStringLiteral("%d Studienchecker"), countBy(QStringLiteral("StudienChecker"), id), blocking);
  // Sitzung is named here, although no count is registered for it above.
  for (const char* table :
       {"GruppeArt", "Einzelkontakt", "VeranstaltungKontakt", "Sitzung", "WorkshopKontakt", "Studienchecker"})
    AddSRDependency(QString::fromLatin1(table), id);
}

std::unique_ptr<TBOBase> TDMBeratungsart::CreateNewBO()
{
  return std::make_unique<TBOBeratungsart>();
}

// The cast relies on bo having come from CreateNewBO. The field names must match the aliases in
// the joined select.
void TDMBeratungsart::extraFromQuery(fb::Query& query, TBOBase& bo)
{
  auto& b = static_cast<TBOBeratungsart&>(bo);
  b.BeratungsartBerichtId = query.field("BeratungsartBerichtId").asInt();
  b.BeratungsartBerichtName = query.field("BerichtName").asText();
  b.VBeratungsartBerichtId = query.field("VBeratungsartBerichtId").asInt();
  b.VBeratungsartBerichtName = query.field("VBerichtName").asText();
}

// Only the two Ids are written. The report names come from the join and are not stored in this
// table.
void TDMBeratungsart::extraToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& b = static_cast<const TBOBeratungsart&>(bo);
  query.setInt(QStringLiteral("BeratungsartBerichtId"), b.BeratungsartBerichtId);
  query.setInt(QStringLiteral("VBeratungsartBerichtId"), b.VBeratungsartBerichtId);
}

// The list is cleared first, so repeated calls replace its contents instead of adding to them.
// WalkQuery passes the list through the void* payload, and each row adds its Name with its Id as
// the object.
void TDMBeratungsart::EnumerateBeratungsartBericht(TStringList& strings)
{
  strings.clear();
  WalkQuery(FBeratungsartBericht.Q(), &strings, [](fb::Query& q, void* payload) {
    static_cast<TStringList*>(payload)->AddObject(q.field("Name").asText(), q.field("Id").asInt());
  });
}

// ---------------------------------------------------------------------------
// BeratungsartBericht

TDMBeratungsartBericht::TDMBeratungsartBericht()
{
  // This table is set up without extra columns and with false for the last flag, and only its
  // lookup SQL is set here.
  SetupNamed(QStringLiteral("BeratungsartBericht"), false);
  FLookup.SetSql(QStringLiteral("select ID, Name, PosInList\nFrom BeratungsartBericht\nwhere Id = :Id;"));
  // A Beratungsart refers to a report kind through two columns, so both columns are registered.
  AddSRDependency(QStringLiteral("Beratungsart"), QStringLiteral("BeratungsartBerichtId"));
  AddSRDependency(QStringLiteral("Beratungsart"), QStringLiteral("VBeratungsartBerichtId"));
}

std::unique_ptr<TBOBase> TDMBeratungsartBericht::CreateNewBO()
{
  return std::make_unique<TBOBeratungsartBericht>();
}
void TDMBeratungsartBericht::Save(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("Save nicht implementiert."));
}
void TDMBeratungsartBericht::Delete(TBOBase&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("Delete nicht implementiert."));
}
void TDMBeratungsartBericht::CheckDependency(const TBOBase&, QStringList&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("CheckDependency nicht implementiert."));
}
void TDMBeratungsartBericht::EnumerateFiltered(const TEnumerateFilterBase&, const TBOAnwender*, TBOList&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("EnumerateFiltered nicht implementiert."));
}

// ---------------------------------------------------------------------------
// BetreuerArt

TDMBetreuerArt::TDMBetreuerArt()
{
  // Only the shared columns are used; the remaining SetupCatalogue arguments keep their declared
  // defaults.
  SetupCatalogue(QStringLiteral("BetreuerArt"), QStringLiteral("GEN_BETREUERARTID"));
  SetDeleteWording(QStringLiteral("Die Betreuerart"), QStringLiteral("einer anderen Betreuerart"));
  // Counsellors are read joined with their kind: they would vanish from every list.
  const QString id = QStringLiteral("BetreuerArtId");
  // count(Id) is used instead of count(*). Beside the count, the names of the counsellors of this
  // kind are listed.
  AddDependency(QStringLiteral("%d Betreuer"), countBy(QStringLiteral("Betreuer"), id, QStringLiteral("count(Id)")),
                TDependencyKind::Blocking, namesBy(QStringLiteral("Betreuer"), id));
  AddSRDependency(QStringLiteral("Betreuer"), id);
}
std::unique_ptr<TBOBase> TDMBetreuerArt::CreateNewBO()
{
  return std::make_unique<TBOBetreuerArt>();
}
// With no extra columns, both hooks have nothing to read or write.
void TDMBetreuerArt::extraFromQuery(fb::Query&, TBOBase&) {}
void TDMBetreuerArt::extraToQuery(const TBOBase&, fb::Query&) {}

// ---------------------------------------------------------------------------
// GruppeArt

TDMGruppeArt::TDMGruppeArt()
{
  SetupCatalogue(QStringLiteral("GruppeArt"), QStringLiteral("GEN_GRUPPEARTID"),
                 {QStringLiteral("ThemaId"), QStringLiteral("BeratungsartId")});
  // The joined select adds ThemaName and BeratungsartName. As with Beratungsart, the inner joins
  // drop group kinds whose theme or counselling kind has no row.
  const QString select = QStringLiteral(
      "select A.Id, A.Name, A.PosInList, A.ThemaId, T.Name ThemaName, A.BeratungsartId, B.Name BeratungsartName\n"
      "from GruppeArt A\n"
      "join Thema T on T.Id = A.ThemaId\n"
      "join Beratungsart B on B.Id = A.BeratungsartId\n");
  FLookup.SetSql(select + QStringLiteral("where A.Id = :Id;"));
  FEnumerate.SetSql(select + QStringLiteral("where A.Id <> 0;"));
  SetDeleteWording(QStringLiteral("Die Gruppenart"), QStringLiteral("einer anderen Gruppenart"));
  // Groups and their dates are read joined with their kind: they would vanish with it.
  const QString id = QStringLiteral("GruppeArtId");
  // Groups have no Name column in this query, so Kurzbezeichnung is listed under the alias Name.
  AddDependency(QStringLiteral("%d Gruppe(n)"), countBy(QStringLiteral("GruppeInformation"), id),
                TDependencyKind::Blocking,
                namesBy(QStringLiteral("GruppeInformation"), id, QStringLiteral("Kurzbezeichnung")));
  // Dates are only counted, not listed by name.
  AddDependency(QStringLiteral("%d Gruppentermin(e)"), countBy(QStringLiteral("GruppeTermin"), id),
                TDependencyKind::Blocking);
  AddSRDependency(QStringLiteral("GruppeInformation"), id);
  AddSRDependency(QStringLiteral("GruppeTermin"), id);
}
std::unique_ptr<TBOBase> TDMGruppeArt::CreateNewBO()
{
  return std::make_unique<TBOGruppeArt>();
}
void TDMGruppeArt::extraFromQuery(fb::Query& query, TBOBase& bo)
{
  auto& g = static_cast<TBOGruppeArt&>(bo);
  g.ThemaId = query.field("ThemaId").asInt();
  g.ThemaName = query.field("ThemaName").asText();
  g.BeratungsartId = query.field("BeratungsartId").asInt();
  g.BeratungsartName = query.field("BeratungsartName").asText();
}
void TDMGruppeArt::extraToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& g = static_cast<const TBOGruppeArt&>(bo);
  query.setInt(QStringLiteral("ThemaId"), g.ThemaId);
  query.setInt(QStringLiteral("BeratungsartId"), g.BeratungsartId);
}

// ---------------------------------------------------------------------------
// Thema

TDMThema::TDMThema()
{
  SetupCatalogue(QStringLiteral("Thema"), QStringLiteral("GEN_THEMAID"));
  SetDeleteWording(QStringLiteral("Das Thema"), QStringLiteral("einem anderen Thema"));
  // The database deletes these rows with the theme, and the groups of a deleted
  // group kind would vanish from every list.
  const QString id = QStringLiteral("ThemaId");
  const auto blocking = TDependencyKind::Blocking;
  // Deletion of a theme is blocked by five kinds of rows. Only group kinds and workshop dates are
  // also listed by name.
  AddDependency(QStringLiteral("%d Gruppenart(en)"), countBy(QStringLiteral("GruppeArt"), id), blocking,
                namesBy(QStringLiteral("GruppeArt"), id));
  AddDependency(QStringLiteral("%d Einzelkontakt(e)"), countBy(QStringLiteral("Einzelkontakt"), id), blocking);
  AddDependency(QStringLiteral("%d Veranstaltungskontakt(e)"), countBy(QStringLiteral("VeranstaltungKontakt"), id),
                blocking);
  AddDependency(QStringLiteral("%d Workshoptermin(e)"), countBy(QStringLiteral("WorkshopTermin"), id), blocking,
                namesBy(QStringLiteral("WorkshopTermin"), id));
  AddDependency(QStringLiteral("%d Studienchecker"), countBy(QStringLiteral("StudienChecker"), id), blocking);
  // This list also names Sitzung and uses VeranstaltungKontaktRaw, while the count above uses
  // VeranstaltungKontakt.
  for (const char* table :
       {"GruppeArt", "Einzelkontakt", "VeranstaltungKontaktRaw", "Sitzung", "WorkshopTermin", "Studienchecker"})
    AddSRDependency(QString::fromLatin1(table), id);
}
std::unique_ptr<TBOBase> TDMThema::CreateNewBO()
{
  return std::make_unique<TBOThema>();
}
void TDMThema::extraFromQuery(fb::Query&, TBOBase&) {}
void TDMThema::extraToQuery(const TBOBase&, fb::Query&) {}

// ---------------------------------------------------------------------------
// Familienstand

TDMFamilienstand::TDMFamilienstand()
{
  SetupCatalogue(QStringLiteral("Familienstand"), QStringLiteral("GEN_FAMILIENSTANDID"));
  // Unlike most catalogues here, this dependency is added with no kind argument and no name query.
  AddDependency(QStringLiteral("%d Klient(en)"),
                countBy(QStringLiteral("Einzelklient"), QStringLiteral("FamilienstandId")));
}
std::unique_ptr<TBOBase> TDMFamilienstand::CreateNewBO()
{
  return std::make_unique<TBOFamilienstand>();
}
void TDMFamilienstand::extraFromQuery(fb::Query&, TBOBase&) {}
void TDMFamilienstand::extraToQuery(const TBOBase&, fb::Query&) {}

// ---------------------------------------------------------------------------
// Ort

TDMOrt::TDMOrt()
{
  // PLZ is the only extra column, so it takes part in insert and update as ":PLZ".
  SetupCatalogue(QStringLiteral("Ort"), QStringLiteral("GEN_ORTID"), {QStringLiteral("PLZ")});
  AddDependency(QStringLiteral("%d Klient(en) verwenden diesen Ort"),
                countBy(QStringLiteral("Einzelklient"), QStringLiteral("OrtId"), QStringLiteral("count(Id)")));
}
std::unique_ptr<TBOBase> TDMOrt::CreateNewBO()
{
  return std::make_unique<TBOOrt>();
}
void TDMOrt::extraFromQuery(fb::Query& query, TBOBase& bo)
{
  // PLZ is read through OptionalText instead of asText.
  static_cast<TBOOrt&>(bo).PLZ = OptionalText(query.field("PLZ"));
}
void TDMOrt::extraToQuery(const TBOBase& bo, fb::Query& query)
{
  query.setText(QStringLiteral("PLZ"), static_cast<const TBOOrt&>(bo).PLZ);
}

// ---------------------------------------------------------------------------
// Universitaet

TDMUniversitaet::TDMUniversitaet()
{
  // The flag is stored as text: BoolToDb writes it and BoolFromDb reads it back.
  SetupCatalogue(QStringLiteral("Universitaet"), QStringLiteral("GEN_UNIVERSITAETID"),
                 {QStringLiteral("IstZusammengefasst")});
  SetDeleteWording(QStringLiteral("Die Universität"), QStringLiteral("einer anderen Universität"));
  // Faculties are read joined with their university: they would vanish with it.
  const QString id = QStringLiteral("UniversitaetId");
  AddDependency(QStringLiteral("%d Fakultät(en)"), countBy(QStringLiteral("Fakultaet"), id), TDependencyKind::Blocking,
                namesBy(QStringLiteral("Fakultaet"), id));
  AddSRDependency(QStringLiteral("Fakultaet"), id);
}
std::unique_ptr<TBOBase> TDMUniversitaet::CreateNewBO()
{
  return std::make_unique<TBOUniversitaet>();
}
void TDMUniversitaet::extraFromQuery(fb::Query& query, TBOBase& bo)
{
  static_cast<TBOUniversitaet&>(bo).IstZusammengefasst = BoolFromDb(query.field("IstZusammengefasst"));
}
void TDMUniversitaet::extraToQuery(const TBOBase& bo, fb::Query& query)
{
  query.setText(QStringLiteral("IstZusammengefasst"),
                BoolToDb(static_cast<const TBOUniversitaet&>(bo).IstZusammengefasst));
}

// ---------------------------------------------------------------------------
// Fakultaet

TDMFakultaet::TDMFakultaet()
{
  // UniversitaetId is written by insert and update. The university's name comes only from the join
  // below.
  SetupCatalogue(QStringLiteral("Fakultaet"), QStringLiteral("GEN_FAKULTAETID"), {QStringLiteral("UniversitaetId")});
  const QString select =
      QStringLiteral("select F.Id, F.Name, F.PosInList, F.UniversitaetId, U.Name as UniversitaetName\n"
                     "from Fakultaet F\n"
                     "join Universitaet U on F.UniversitaetId = U.Id\n");
  FLookup.SetSql(select + QStringLiteral("where F.Id = :Id;"));
  FEnumerate.SetSql(select + QStringLiteral("where F.Id <> 0;"));
  AddDependency(QStringLiteral("%d zugeordnete Studienrichtung(en)"),
                countBy(QStringLiteral("ZStudienrichtungFakultaet"), QStringLiteral("FakultaetId")));
  AddSRDependency(QStringLiteral("ZStudienrichtungFakultaet"), QStringLiteral("FakultaetId"));
}
std::unique_ptr<TBOBase> TDMFakultaet::CreateNewBO()
{
  return std::make_unique<TBOFakultaet>();
}
void TDMFakultaet::extraFromQuery(fb::Query& query, TBOBase& bo)
{
  auto& f = static_cast<TBOFakultaet&>(bo);
  f.UniversitaetId = query.field("UniversitaetId").asInt();
  f.UniversitaetName = query.field("UniversitaetName").asText();
}
void TDMFakultaet::extraToQuery(const TBOBase& bo, fb::Query& query)
{
  query.setInt(QStringLiteral("UniversitaetId"), static_cast<const TBOFakultaet&>(bo).UniversitaetId);
}

// ---------------------------------------------------------------------------
// Studienrichtung, Studienrichtungsgruppe

TDMStudienrichtung::TDMStudienrichtung()
{
  SetupCatalogue(QStringLiteral("Studienrichtung"), QStringLiteral("GEN_STUDIENRICHTUNGID"));
  SetDeleteWording(QStringLiteral("Die Studienrichtung"), QStringLiteral("einer anderen Studienrichtung"));
  // A client's studies are read joined with the field: they would vanish with it.
  AddDependency(
      QStringLiteral("%d Klient(en) haben diese Studienrichtung gewählt"),
      countBy(QStringLiteral("GewaehltesStudium"), QStringLiteral("StudienrichtungId"), QStringLiteral("count(Id)")),
      TDependencyKind::Blocking);
  // The three sums come from RDB$DATABASE, Firebird's one-row system table, so the query returns
  // exactly one Anzahl. For example, 2 faculty links, 1 group link and 0 alternatives give 3. This
  // dependency is added without a kind.
  AddDependency(
      QStringLiteral("%d Zuordnung(en) zu Fakultäten, Studienrichtungsgruppen und Kategorien"),
      QStringLiteral("select\n"
                     "  (select count(*) from ZStudienrichtungFakultaet where StudienrichtungId = :Id) +\n"
                     "  (select count(*) from ZStudienrichtungStudiengruppe where StudienrichtungId = :Id) +\n"
                     "  (select count(*) from ZStudienrichtungAlternative where StudienrichtungId = :Id)\n"
                     "  Anzahl\n"
                     "from RDB$DATABASE;"));
  AddSRDependency(QStringLiteral("GewaehltesStudium"), QStringLiteral("StudienrichtungId"));
}
std::unique_ptr<TBOBase> TDMStudienrichtung::CreateNewBO()
{
  return std::make_unique<TBOStudienrichtung>();
}
void TDMStudienrichtung::extraFromQuery(fb::Query&, TBOBase&) {}
void TDMStudienrichtung::extraToQuery(const TBOBase&, fb::Query&) {}

TDMStudienrichtungsgruppe::TDMStudienrichtungsgruppe()
{
  SetupCatalogue(QStringLiteral("Studienrichtungsgruppe"), QStringLiteral("GEN_STUDIENRICHTUNGSGRUPPEID"));
  // The column name is spelled in upper case here and in the dependency below.
  AddDependency(QStringLiteral("%d zugeordnete Studienrichtung(en)"),
                countBy(QStringLiteral("ZStudienrichtungStudiengruppe"), QStringLiteral("STUDIENRICHTUNGSGRUPPEID")));
  AddSRDependency(QStringLiteral("ZStudienrichtungStudiengruppe"), QStringLiteral("STUDIENRICHTUNGSGRUPPEID"));
}
std::unique_ptr<TBOBase> TDMStudienrichtungsgruppe::CreateNewBO()
{
  return std::make_unique<TBOStudienrichtungsgruppe>();
}
void TDMStudienrichtungsgruppe::extraFromQuery(fb::Query&, TBOBase&) {}
void TDMStudienrichtungsgruppe::extraToQuery(const TBOBase&, fb::Query&) {}

// ---------------------------------------------------------------------------
// TerminArt

TDMTerminArt::TDMTerminArt()
{
  SetupCatalogue(QStringLiteral("TerminArt"), QStringLiteral("GEN_TERMINARTID"), {QStringLiteral("Standard")});
  // select * replaces the generated column list, so the Standard column is still returned for
  // extraFromQuery. Insert and update keep the generated SQL that includes :Standard.
  FLookup.SetSql(QStringLiteral("select *\nfrom TerminArt\nwhere Id = :Id;"));
  FEnumerate.SetSql(QStringLiteral("select *\nfrom TerminArt\nwhere Id <> 0;"));
  // The query is kept in m_ownedQueries, so the module holds it, and it is also registered as a
  // query. It then serves the TEnumerateByIsStandard filter, which returns only the rows whose
  // Standard is 'T' and needs no parameters.
  auto* standard = new TQuery(QStringLiteral("select *\nfrom TerminArt\nwhere Standard = 'T';"));
  m_ownedQueries.emplace_back(standard);
  RegisterQuery(standard);
  RegisterFilter(TEnumerateByIsStandard::StaticClass(), standard, &TDMBaseBO::FillNothing);
  SetDeleteWording(QStringLiteral("Die Terminart"), QStringLiteral("einer anderen Terminart"));
  // Contacts are read joined with their kind of appointment; the schema declares the key too.
  AddDependency(QStringLiteral("%d Einzelkontakt(e)"),
                countBy(QStringLiteral("Einzelkontakt"), QStringLiteral("TerminartId")), TDependencyKind::Blocking);
  AddSRDependency(QStringLiteral("Einzelkontakt"), QStringLiteral("TerminartId"));
}
std::unique_ptr<TBOBase> TDMTerminArt::CreateNewBO()
{
  return std::make_unique<TBOTerminart>();
}
void TDMTerminArt::extraFromQuery(fb::Query& query, TBOBase& bo)
{
  // The Standard column is read into IsStandard through BoolFromDb, and extraToQuery writes it
  // back through BoolToDb.
  static_cast<TBOTerminart&>(bo).IsStandard = BoolFromDb(query.field("Standard"));
}
void TDMTerminArt::extraToQuery(const TBOBase& bo, fb::Query& query)
{
  query.setText(QStringLiteral("Standard"), BoolToDb(static_cast<const TBOTerminart&>(bo).IsStandard));
}

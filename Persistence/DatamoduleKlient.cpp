/*
 * Moves client records and their chosen studies between database rows and business objects,
 * through several modules that each read a different cut of the EinzelKlient table. Each
 * constructor sets its SQL and registers filter classes with a binder lambda; some also add a step
 * that runs on the list after it is filled. Each module turns rows into objects in FromQueryToBO
 * and objects into statement parameters in FromBOToQuery. TDMEinzelklient owns a study module that
 * loads the studies with the client and stores or deletes them after the client is saved.
 * TDMKlientShort uses its own study module to list main subjects, so SetDMMain must reach that
 * embedded module too. Operations a module does not offer throw
 * EPersistenceNotImplementedException.
 */
#include "Persistence/DatamoduleKlient.h"

#include "BusinessObjects/BOKlient.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"
#include "Persistence/DMMain.h"
#include "Persistence/TableColumns.h"

#include <QHash>
#include <QStringList>

namespace {

// Throws the persistence exception with the given text, so callers of an operation a module does
// not offer get an exception and not a silent no-op.
[[noreturn]] void notImplemented(const QString& text)
{
  throw EPersistenceNotImplementedException(text);
}

// A case-insensitive prefix of a column: the mask in upper case with "%" appended.
QString prefixMask(const QString& mask)
{
  // Example: "mül" gives "MÜL%". An empty mask gives "%", and the statements skip that test
  // through their "all" flags, so rows whose column is null still match.
  return mask.toUpper() + QLatin1Char('%');
}

}  // namespace

// ---------------------------------------------------------------------------
// TDMGewaehltesStudium

namespace {
// The left join keeps a study whose subject row is missing; its StudienrichtungName then reads as
// null. The lookup and both enumerations share this select, so FromQueryToBO always finds the same
// columns.
const QString kStudiumSelect =
    QStringLiteral("select G.Id, G.KlientId, G.StudienrichtungId, G.IstHauptfach, G.IstPflichtkombination,\n"
                   "  S.Name StudienrichtungName\n"
                   "from GewaehltesStudium G\n"
                   "left join Studienrichtung S on S.Id = G.StudienrichtungId\n");
}  // namespace

TDMGewaehltesStudium::TDMGewaehltesStudium()
{
  // The extra statement is registered so the base manages it alongside its own statements.
  RegisterQuery(&FEnumerateHauptrichtungenKlientshort);
  SetGeneratorName(QStringLiteral("GEN_GEWAEHLTESSTUDIUMID"));
  FLookup.SetSql(kStudiumSelect + QStringLiteral("where G.Id = :Id;"));
  FInsert.SetSql(QStringLiteral(
      "insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, IstPflichtkombination)\n"
      "values (:Id, :KlientId, :StudienrichtungId, :IstHauptfach, :IstPflichtkombination);"));
  FUpdate.SetSql(QStringLiteral("update GewaehltesStudium\n"
                                "set KlientId = :KlientId,\n"
                                "  StudienrichtungId = :StudienrichtungId,\n"
                                "  IstHauptfach = :IstHauptfach,\n"
                                "  IstPflichtkombination = :IstPflichtkombination\n"
                                "where Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from GewaehltesStudium\nwhere Id = :Id;"));
  // All studies of one client in key order; :SelectorId is bound through TDMBaseBO::FillSelector.
  FEnumerate.SetSql(kStudiumSelect + QStringLiteral("where G.KlientId = :SelectorId\norder by G.Id;"));
  FEnumerateHauptrichtungenKlientshort.SetSql(
      kStudiumSelect + QStringLiteral("where G.KlientId = :SelectorId and G.IstHauptfach = 'T'\norder by G.Id;"));
  // The full filter lists every study of the client, and the short filter lists only its main
  // subjects. TDMEinzelklient uses the first and TDMKlientShort the second.
  RegisterFilter(TEnumerateForKlientFull::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  RegisterFilter(TEnumerateForKlientShort::StaticClass(), &FEnumerateHauptrichtungenKlientshort,
                 &TDMBaseBO::FillSelector);
}

void TDMGewaehltesStudium::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& s = static_cast<TBOGewaehltesStudium&>(bo);
  s.KlientId = OptionalKey(query.field("KlientId"));
  s.StudienrichtungId = OptionalKey(query.field("StudienrichtungId"));
  s.StudienrichtungsName = query.field("StudienrichtungName").asText();
  // Only a "T" is a yes here: older rows may hold anything.
  s.IstHauptfach = query.field("IstHauptfach").asText() == QLatin1String("T");
  s.IstPflichtkombination = query.field("IstPflichtkombination").asText() == QLatin1String("T");
}

void TDMGewaehltesStudium::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  // Only the four data columns are bound here; :Id is not set by this method.
  const auto& s = static_cast<const TBOGewaehltesStudium&>(bo);
  SetOptionalKey(query, QStringLiteral("KlientId"), s.KlientId);
  SetOptionalKey(query, QStringLiteral("StudienrichtungId"), s.StudienrichtungId);
  query.setText(QStringLiteral("IstHauptfach"), BoolToDb(s.IstHauptfach));
  query.setText(QStringLiteral("IstPflichtkombination"), BoolToDb(s.IstPflichtkombination));
}

std::unique_ptr<TBOBase> TDMGewaehltesStudium::CreateNewBO()
{
  return std::make_unique<TBOGewaehltesStudium>();
}

void TDMGewaehltesStudium::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented(QStringLiteral("TDMGewaehltesStudium.TransferToTStrings nicht implementiert"));
}

// ---------------------------------------------------------------------------
// TDMEinzelklient

namespace {

// EinzelKlient, described once: its columns besides Id, as statement
// parameters of the same names, and the members they fill.
const TTableColumns<TBOKlientFull>& klientColumns()
{
  using C = TTableColumns<TBOKlientFull>;
  using K = TBOKlientFull;
  // Built on the first call, then shared by every instance. This one list drives the lookup,
  // insert and update statements, the column list of the by-example search, Read in FromQueryToBO
  // and Write in FromBOToQuery, so a column added here reaches all of them. Sex and Status use
  // hand-written reader and writer pairs that convert through TDMBaseBO. Some columns fill members
  // of other names: DefaultBetreuerId fills HauptbetreuerId, and Telefonnummer fills Telefon.
  static const C columns(
      QStringLiteral("EinzelKlient"),
      {
          {QStringLiteral("Sex"), [](K& k, const fb::Field& f) { k.Sex = TDMBaseBO::SexFromDb(f); },
           [](const K& k, fb::Query& q) { q.setText(QStringLiteral("Sex"), TDMBaseBO::SexToDb(k.Sex)); }},
          C::Date("Geburtsdatum", &K::Geburtsdatum),
          C::Date("AnlageDatum", &K::AnlageDatum),
          {QStringLiteral("Status"), [](K& k, const fb::Field& f) { k.Status = TDMBaseBO::StatusFromDb(f); },
           [](const K& k, fb::Query& q) { q.setText(QStringLiteral("Status"), TDMBaseBO::StatusToDb(k.Status)); }},
          C::Bool("IstAktiv", &K::IstAktiv),
          C::Date("StudiumBeginn", &K::Studiumbeginn),
          C::OptionalKey("DefaultBetreuerId", &K::HauptbetreuerId),
          C::Int("FamilienstandId", &K::FamilienstandId, 0),
          C::Text("Nummer", &K::Nummer),
          C::Text("Nachname", &K::Nachname),
          C::Text("Vorname", &K::Vorname),
          C::Text("Strasse", &K::Strasse),
          C::OptionalKey("OrtId", &K::OrtId),
          C::Text("Staatsbuergerschaft", &K::Staatsbuergerschaft),
          C::Text("InBehandlungBei", &K::InBehandlungBei),
          C::Text("InternUeberwiesenAn", &K::InternUeberwiesenAn),
          C::Text("ExternUeberwiesenAn", &K::ExternUeberwiesenAn),
          C::Text("InterneGruppenTeilnahme", &K::InterneGruppenTeilnahme),
          C::Text("Rahmenbedingungen", &K::Rahmenbedingungen),
          C::Text("Aufklaerung", &K::Aufklaerung),
          C::Text("Befunde", &K::Befunde),
          C::Text("Medikamente", &K::Medikamente),
          C::Text("Anmerkung", &K::Anmerkung),
          C::Text("Telefonnummer", &K::Telefon),
          C::Text("EMail", &K::EMail),
          C::OptionalKey("Ziel", &K::Ziel),
          C::OptionalKey("Wechsel", &K::Wechsel),
          C::Text("AlteStudien", &K::AlteStudien),
          C::Text("InformationsQuelle", &K::InformationsQuelle),
          C::Text("Pseudonym", &K::Pseudonym),
          C::Text("Passwort", &K::Passwort),
          C::Text("Hinweis", &K::Hinweis),
      });
  return columns;
}

}  // namespace

TDMEinzelklient::TDMEinzelklient()
{
  // Only the two extra statements of this module are registered here.
  RegisterQuery(&FEnumerateKlientByExample);
  RegisterQuery(&FSetActive);
  SetGeneratorName(QStringLiteral("GEN_KlientID"));
  // The shared column names joined with commas, e.g. "Sex, Geburtsdatum, AnlageDatum, ..."; the
  // by-example select lists Id in front of them itself.
  const QString columns = klientColumns().Names().join(QStringLiteral(", "));
  FLookup.SetSql(klientColumns().LookupSql());
  FInsert.SetSql(klientColumns().InsertSql());
  FUpdate.SetSql(klientColumns().UpdateSql());
  FDelete.SetSql(QStringLiteral("delete from EinzelKlient\nwhere Id = :Id;"));
  // The flag's own table: the view's update trigger would write every column.
  FSetActive.SetSql(QStringLiteral("update BekannterKlient\nset IstAktiv = :IstAktiv\nwhere KlientId = :Id;"));
  // Pick-list source: active clients only, sorted by name, with the row of Id 0 left out as in the
  // other client enumerations.
  FEnumerateToStrings.SetSql(QStringLiteral("select Id, Nachname, Vorname, Nummer, Pseudonym\n"
                                            "from EinzelKlient\n"
                                            "where (Id <> 0) and (IstAktiv = 'T')\n"
                                            "order by Nachname, Vorname, Nummer;"));
  // "Datum + 0" keeps the engine off the date index: combined with the client
  // index it would scan every later session once per client (20 s instead of
  // 0.2 s for 20,000 clients).
  FEnumerateKlientByExample.SetSql(
      QStringLiteral(
          "select Id, %1\n"
          "from EinzelKlient K\n"
          "where (K.Id <> 0)\n"
          "and not exists (select 1 from Einzelkontakt E where E.KlientId = K.Id and E.Datum + 0 >= :Stichtag)\n"
          "and not exists (select 1 from GruppeKontakt G join GruppeTermin T on T.Id = G.GruppeTerminId\n"
          "  where G.KlientId = K.Id and T.Datum + 0 >= :Stichtag)\n"
          "and ((:AlleVornamen = 'T') or (upper(K.Vorname) like :PrefixVorname))\n"
          "and ((:AlleNachnamen = 'T') or (upper(K.Nachname) like :PrefixNachname))\n"
          "order by K.Nachname, K.Vorname, K.Nummer;")
          .arg(columns));
  // Binds the cut-off date and the two upper-cased name prefixes. An empty prefix sets its "Alle"
  // flag true, which skips the like test for that name. Example: Vorname "" and Nachname "ma" set
  // AlleVornamen true and PrefixNachname "MA%". This returns the clients whose surname starts with
  // MA in any case and who had no single or group session on or after the cut-off.
  RegisterFilter(TEnumerateFilterKlientenByExample::StaticClass(), &FEnumerateKlientByExample,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   const auto& f = static_cast<const TEnumerateFilterKlientenByExample&>(filter);
                   q.setDate(QStringLiteral("Stichtag"), f.Date);
                   q.setText(QStringLiteral("PrefixVorname"), prefixMask(f.PrefixVorname()));
                   q.setText(QStringLiteral("PrefixNachname"), prefixMask(f.PrefixNachname()));
                   q.setText(QStringLiteral("AlleVornamen"), BoolToDb(f.PrefixVorname().isEmpty()));
                   q.setText(QStringLiteral("AlleNachnamen"), BoolToDb(f.PrefixNachname().isEmpty()));
                 });
  // The delete trigger of the view removes all of these with the client.
  AddDependency(QStringLiteral("%d Einzelkontakt(e)"),
                QStringLiteral("select count(*) Anzahl\nfrom Einzelkontakt\nwhere KlientId = :Id;"));
  AddDependency(QStringLiteral("%d Gruppenkontakt(e)"),
                QStringLiteral("select count(*) Anzahl\nfrom GruppeKontakt\nwhere KlientId = :Id;"));
  // Counts distinct groups, so several GruppeKlient rows of one client in the same group count as
  // one.
  AddDependency(QStringLiteral("%d Gruppe(n)"),
                QStringLiteral("select count(distinct GruppeInformationId) Anzahl\nfrom GruppeKlient\n"
                               "where KlientId = :Id;"));
}

void TDMEinzelklient::SetDMMain(TDMMain* dmMain)
{
  TDMBaseBO::SetDMMain(dmMain);
  // The embedded study module runs its own statements in AfterSave and FromQueryToBO, so it needs
  // the same main module as the client module.
  m_studium.SetDMMain(dmMain);
}

void TDMEinzelklient::Save(TBOBase& bo)
{
  // A rolled-back save leaves the client exactly as it was handed in: a new
  // client and its new studies new again, removed studies still to be deleted,
  // so that the next attempt stores everything once.
  std::shared_ptr<TDataObject> before = bo.Clone();
  // The snapshot is taken before the base save, so it holds the state as handed in. The action
  // holds the object by reference together with a weak life token: if the object is destroyed
  // before a rollback runs, the restore is skipped and nothing is written into it.
  DMMain()->AddRollbackAction([&bo, alive = bo.LifeToken(), before] {
    if (!alive.expired())
      bo.Assign(*before);
  });
  TDMBaseBO::Save(bo);
}

void TDMEinzelklient::AfterSave(TBOBase& bo)
{
  auto& k = static_cast<TBOKlientFull&>(bo);
  // Removals come first. A removed study with Id -1 was never stored, so it is only dropped from
  // the list.
  for (int i = 0; i < k.EntferntesStudium.Count(); ++i)
    if (k.EntferntesStudium.Items(i)->Id() != -1)
      m_studium.Delete(*k.EntferntesStudium.Items(i));
  k.EntferntesStudium.Clear();
  // A prospective student has not chosen a study yet.
  if (k.Status == TStudienstatus::ssWerber) {
    // Stored studies of a prospective student are deleted and unsaved ones discarded, then the
    // list is emptied, so the client leaves this method with no studies.
    for (int i = 0; i < k.GewaehltesStudium.Count(); ++i)
      if (k.GewaehltesStudium.Items(i)->Id() != -1)
        m_studium.Delete(*k.GewaehltesStudium.Items(i));
    k.GewaehltesStudium.Clear();
    return;
  }
  // Each study gets the client's key before it is saved, so a study added in memory points at this
  // client.
  for (int i = 0; i < k.GewaehltesStudium.Count(); ++i) {
    TBOGewaehltesStudium& s = *k.GewaehltesStudium.Studium(i);
    s.KlientId = k.Id();
    m_studium.Save(s);
  }
}

void TDMEinzelklient::SetActive(TBOBase& bo, bool active)
{
  // Uses the flag statement from the constructor, so only IstAktiv changes and the other client
  // columns stay as stored.
  UpdateActiveFlag(FSetActive, bo, active);
}

void TDMEinzelklient::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOKlientFull&>(bo);
  klientColumns().Read(query, k);
  // A freshly read client has no pending removals. Clearing them keeps a reloaded object from
  // deleting studies that were marked for removal before the reload.
  k.EntferntesStudium.Clear();
  TEnumerateForKlientFull filter;
  // asAll loads active and inactive studies alike. The full filter selects the study module's
  // FEnumerate, so GewaehltesStudium is filled in study Id order.
  filter.CreateInit(&k, TActiveStatus::asAll);
  m_studium.EnumerateFiltered(filter, nullptr, k.GewaehltesStudium);
}

void TDMEinzelklient::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  // Id is not written here; every other column comes from the shared column list.
  klientColumns().Write(static_cast<const TBOKlientFull&>(bo), query);
}

std::unique_ptr<TBOBase> TDMEinzelklient::CreateNewBO()
{
  return std::make_unique<TBOKlientFull>();
}

void TDMEinzelklient::TransferToStrings(fb::Query& query, TStringList& strings)
{
  // Each entry carries the client's key as its object, so a pick list can hand back the chosen Id.
  // NurNummer() is passed through to FormatKlientName.
  strings.AddObject(FormatKlientName(query.field("Vorname").asText(), query.field("Nachname").asText(),
                                     query.field("Nummer").asText(), query.field("Pseudonym").asText(), NurNummer()),
                    query.field("Id").asInt());
}

// ---------------------------------------------------------------------------
// TDMKlientForList

namespace {

// The list columns. The left join keeps clients without a default counsellor, whose BetreuerName
// then reads as null.
const QString kListSelect =
    QStringLiteral("select K.Id, K.Nummer, K.Vorname, K.Nachname, B.Name BetreuerName, K.IstAktiv, K.Sex,\n"
                   "  K.Pseudonym, K.Passwort, K.Telefonnummer, K.EMail\n"
                   "from EinzelKlient K\n"
                   "left join Betreuer B on B.Id = K.DefaultBetreuerId\n");

void fillMasks(const TEnumerateFilterKlientMask& f, fb::Query& q)
{
  // Binds the three prefix masks. The "all" flags are 1/0 integers to match the "= 1" tests in
  // FEnumerate, unlike the text flags of the by-example search.
  q.setText(QStringLiteral("MaskVorname"), prefixMask(f.Vorname));
  q.setText(QStringLiteral("MaskNachname"), prefixMask(f.Nachname));
  q.setText(QStringLiteral("MaskNummer"), prefixMask(f.Nummer));
  q.setInt(QStringLiteral("AlleVornamen"), f.Vorname.isEmpty() ? 1 : 0);
  q.setInt(QStringLiteral("AlleNachnamen"), f.Nachname.isEmpty() ? 1 : 0);
  q.setInt(QStringLiteral("AlleNummern"), f.Nummer.isEmpty() ? 1 : 0);
}

QString sexCode(TFilterGeschlechtMask mask)
{
  // Maps the filter choice to the stored Sex code. fgAll falls through to "w", which is never
  // compared, because callers set AlleGeschlechter to 1 for it.
  switch (mask) {
    case TFilterGeschlechtMask::fgMale: return QStringLiteral("m");
    case TFilterGeschlechtMask::fgFemale: return QStringLiteral("w");
    case TFilterGeschlechtMask::fgDivers: return QStringLiteral("d");
    case TFilterGeschlechtMask::fgNotNamed: return QStringLiteral("k");
    case TFilterGeschlechtMask::fgAll: break;
  }
  return QStringLiteral("w");
}

}  // namespace

TDMKlientForList::TDMKlientForList()
{
  // The five extra statements are registered so the base manages them together with its own.
  for (TQuery* q :
       {&FEnumerateForNummer, &FKlientenSuche, &FKlientenDatumOhneSitzung, &FLetzterBetreuer, &FBetreuerNamen})
    RegisterQuery(q);
  SetGeneratorName(QStringLiteral("GEN_KlientID"));
  FLookup.SetSql(kListSelect + QStringLiteral("where K.Id = :Id;"));
  // Updates only the five columns the list can change. No insert statement is set, and Save
  // refuses new objects.
  FUpdate.SetSql(QStringLiteral("update EinzelKlient\n"
                                "set Vorname = :Vorname,\n"
                                "  Nachname = :Nachname,\n"
                                "  Nummer = :Nummer,\n"
                                "  IstAktiv = :IstAktiv,\n"
                                "  Pseudonym = :Pseudonym\n"
                                "where Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from EinzelKlient\nwhere Id = :Id;"));
  // Each of the five conditions is switched off by its flag. There is no order by; the list filter
  // later sorts the result by Id in fillLetzterBetreuer.
  FEnumerate.SetSql(kListSelect +
                    QStringLiteral("where (K.Id <> 0)\n"
                                   "and ((:AlleNachnamen = 1) or (upper(K.Nachname) like :MaskNachname))\n"
                                   "and ((:AlleVornamen = 1) or (upper(K.Vorname) like :MaskVorname))\n"
                                   "and ((:AlleNummern = 1) or (upper(K.Nummer) like :MaskNummer))\n"
                                   "and ((:AlleGeschlechter = 1) or (K.Sex = :MaskGeschlecht))\n"
                                   "and ((:AlleStatus = 1) or (K.IstAktiv = :IstAktiv));"));
  // Exact match on the number, with the newest client first.
  FEnumerateForNummer.SetSql(kListSelect + QStringLiteral("where K.Nummer = :Nummer\norder by K.Id desc;"));
  // One pattern is tested against surname, first name and pseudonym. Pattern() is bound as
  // returned, without the prefixMask conversion used elsewhere.
  FKlientenSuche.SetSql(kListSelect + QStringLiteral("where (upper(K.Nachname) like :Pattern)\n"
                                                     "or (upper(K.Vorname) like :Pattern)\n"
                                                     "or (upper(K.Pseudonym) like :Pattern)\n"
                                                     "order by K.Nachname, K.Vorname, K.Pseudonym;"));
  // Clients created within the date range who have neither a single nor a group session.
  FKlientenDatumOhneSitzung.SetSql(
      kListSelect + QStringLiteral("where (K.AnlageDatum between :DatumVon and :DatumBis)\n"
                                   "and not exists (select 1 from Einzelkontakt E where E.KlientId = K.Id)\n"
                                   "and not exists (select 1 from GruppeKontakt G where G.KlientId = K.Id)\n"
                                   "order by K.AnlageDatum, K.Nachname, K.Vorname;"));
  // Per client and counsellor the latest single session, the most recent first.
  // Keys only: the engine sorts every session, and names would make that many
  // times larger; they come from the small counsellor table instead.
  FLetzterBetreuer.SetSql(QStringLiteral("select E.KlientId, E.BetreuerId, max(E.Datum) LetzterKontakt\n"
                                         "from Einzelkontakt E\n"
                                         "group by E.KlientId, E.BetreuerId\n"
                                         "order by E.KlientId, 3 desc, E.BetreuerId;"));
  // The counsellor names, which fillLetzterBetreuer reads into a hash.
  FBetreuerNamen.SetSql(QStringLiteral("select Id, Name\nfrom Betreuer;"));

  // Binds masks, sex and status from the user's choice; after the list is filled, it merges in
  // each client's latest counsellor.
  RegisterFilter(
      TEnumerateFilterForKlientList::StaticClass(), &FEnumerate,
      [](const TEnumerateFilterBase& filter, fb::Query& q) {
        const auto& f = static_cast<const TEnumerateFilterForKlientList&>(filter);
        fillMasks(f, q);
        q.setInt(QStringLiteral("AlleGeschlechter"), f.Geschlecht == TFilterGeschlechtMask::fgAll ? 1 : 0);
        q.setText(QStringLiteral("MaskGeschlecht"), sexCode(f.Geschlecht));
        // asAll disables the status test. Otherwise asOnlyActive binds BoolToDb(true), and any
        // other status binds BoolToDb(false).
        q.setInt(QStringLiteral("AlleStatus"), f.Status == TActiveStatus::asAll ? 1 : 0);
        q.setText(QStringLiteral("IstAktiv"), BoolToDb(f.Status == TActiveStatus::asOnlyActive));
      },
      [this](TBOList& list, const TEnumerateFilterBase&) { fillLetzterBetreuer(list); });
  RegisterFilter(TEnumerateFilterKlientAuswahl::StaticClass(), &FEnumerate,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   const auto& f = static_cast<const TEnumerateFilterKlientAuswahl&>(filter);
                   // A default-constructed mask is used in place of user input, so names and
                   // numbers are matched as that mask leaves them. Sex is ignored, and only the
                   // status comes from the filter.
                   fillMasks(TEnumerateFilterKlientMask(), q);
                   q.setInt(QStringLiteral("AlleGeschlechter"), 1);
                   q.setText(QStringLiteral("MaskGeschlecht"), QStringLiteral("w"));
                   q.setInt(QStringLiteral("AlleStatus"), f.Status == TActiveStatus::asAll ? 1 : 0);
                   q.setText(QStringLiteral("IstAktiv"), BoolToDb(f.Status == TActiveStatus::asOnlyActive));
                 });
  RegisterFilter(TEnumerateFilterForInactiveKlients::StaticClass(), &FEnumerate,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   // The inactive filter is itself a mask filter, so its masks are bound directly.
                   // Status is fixed to "F" and sex is ignored.
                   fillMasks(static_cast<const TEnumerateFilterKlientMask&>(filter), q);
                   q.setInt(QStringLiteral("AlleGeschlechter"), 1);
                   q.setText(QStringLiteral("MaskGeschlecht"), QStringLiteral("w"));
                   q.setInt(QStringLiteral("AlleStatus"), 0);
                   q.setText(QStringLiteral("IstAktiv"), QStringLiteral("F"));
                 });
  RegisterFilter(TEnumerateForNummer::StaticClass(), &FEnumerateForNummer,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   // Exact number match, with no masking.
                   q.setText(QStringLiteral("Nummer"), static_cast<const TEnumerateForNummer&>(filter).Nummer);
                 });
  RegisterFilter(TEnumerateFilterForKlientenSuche::StaticClass(), &FKlientenSuche,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   q.setText(QStringLiteral("Pattern"),
                             static_cast<const TEnumerateFilterForKlientenSuche&>(filter).Pattern());
                 });
  RegisterFilter(TEnumerateFilterForKlientenNachDatum::StaticClass(), &FKlientenDatumOhneSitzung,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   const auto& f = static_cast<const TEnumerateFilterForKlientenNachDatum&>(filter);
                   q.setDate(QStringLiteral("DatumVon"), f.DatumVon);
                   q.setDate(QStringLiteral("DatumBis"), f.DatumBis);
                 });
  AddDependency(QStringLiteral("%d Einzelkontakt(e)"),
                QStringLiteral("select count(*) Anzahl\nfrom Einzelkontakt\nwhere KlientId = :Id;"));
  AddDependency(QStringLiteral("%d Gruppenkontakt(e)"),
                QStringLiteral("select count(*) Anzahl\nfrom GruppeKontakt\nwhere KlientId = :Id;"));
  AddDependency(QStringLiteral("%d Gruppe(n)"),
                QStringLiteral("select count(distinct GruppeInformationId) Anzahl\nfrom GruppeKlient\n"
                               "where KlientId = :Id;"));
}

// Merges the latest counsellor of every client into the list in one pass over both, each in key order.
void TDMKlientForList::fillLetzterBetreuer(TBOList& list)
{
  // Counsellor names by key, loaded on every call. An unknown key later yields an empty name from
  // QHash::value.
  QHash<int, QString> names;
  {
    fb::Query& q = FBetreuerNamen.Q();
    fb::Cursor cursor(q);
    for (; !q.eof(); q.next())
      names.insert(q.field(0).asInt(), q.field(1).asText());
  }
  // The merge walks the list alongside rows sorted by client key, so the list must be in ascending
  // Id. The caller gets the list back in that order.
  list.Sort([](const TDataObject* a, const TDataObject* b) {
    return static_cast<const TBOBase*>(a)->Id() < static_cast<const TBOBase*>(b)->Id();
  });
  fb::Query& q = FLetzterBetreuer.Q();
  fb::Cursor cursor(q);
  const int idColumn = q.fieldIndex("KlientId");
  const int betreuerColumn = q.fieldIndex("BetreuerId");
  int i = 0;
  int previous = -1;
  // Example: rows (5, counsellor 7, newest), (5, 3), (6, 4) against list Ids 2, 5, 9. Client 5's
  // first row moves i from Id 2 to Id 5 and sets counsellor 7's name. Its second row is skipped.
  // Row 6 moves i to Id 9, which matches nothing. The loop ends when either the rows or the list
  // run out.
  for (; !q.eof() && i < list.Count(); q.next()) {
    const int klientId = q.field(idColumn).asInt();
    // Within a client the rows come sorted by date descending, so its first row is its latest
    // session; on equal dates the lower BetreuerId comes first.
    if (klientId == previous)
      continue;  // an earlier counsellor of the same client
    previous = klientId;
    while (i < list.Count() && list.Items(i)->Id() < klientId)
      ++i;
    if (i < list.Count() && list.Items(i)->Id() == klientId)
      list.At<TBOKlientForList>(i)->LetzterBetreuer = names.value(q.field(betreuerColumn).asInt());
  }
}

void TDMKlientForList::Save(TBOBase& bo)
{
  // Only clients that already have a key can be saved through this module.
  if (bo.Id() == -1)
    notImplemented(QStringLiteral("Save.Insert für KlientForList nicht implementiert"));
  TDMBaseBO::Save(bo);
}

void TDMKlientForList::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOKlientForList&>(bo);
  k.Nummer = OptionalText(query.field("Nummer"));
  k.Vorname = OptionalText(query.field("Vorname"));
  k.Nachname = OptionalText(query.field("Nachname"));
  k.Betreuer = OptionalText(query.field("BetreuerName"));
  k.IstAktiv = BoolFromDb(query.field("IstAktiv"));
  k.Geschlecht = SexFromDb(query.field("Sex"));
  k.Pseudonym = OptionalText(query.field("Pseudonym"));
  k.Kennwort = OptionalText(query.field("Passwort"));
  k.Telefon = OptionalText(query.field("Telefonnummer"));
  k.Email = OptionalText(query.field("EMail"));
  // Only the list filter's after-fill step sets this, so a plain lookup leaves it empty.
  k.LetzterBetreuer.clear();
}

void TDMKlientForList::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& k = static_cast<const TBOKlientForList&>(bo);
  query.setText(QStringLiteral("Vorname"), k.Vorname);
  query.setText(QStringLiteral("Nachname"), k.Nachname);
  query.setText(QStringLiteral("Nummer"), k.Nummer);
  query.setText(QStringLiteral("IstAktiv"), BoolToDb(k.IstAktiv));
  query.setText(QStringLiteral("Pseudonym"), k.Pseudonym);
}

std::unique_ptr<TBOBase> TDMKlientForList::CreateNewBO()
{
  return std::make_unique<TBOKlientForList>();
}

void TDMKlientForList::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented(QStringLiteral("TransferToTStrings nicht implementiert."));
}

void TDMKlientForList::EnumerateToStrings(const TBOAnwender*, TStringList&, const TEnumerateFilterBase*)
{
  notImplemented(QStringLiteral("EnumerateToTStrings nicht implementiert."));
}

void TDMKlientForList::CheckDependency(const TBOBase& bo, QStringList& lines)
{
  // The base lines come first; the line about the client itself is then put in front of them.
  TDMBaseBO::CheckDependency(bo, lines);
  // The list asks about the client itself first, so the confirmation always warns.
  lines.prepend(QStringLiteral("1 Datensatz zum Löschen ausgewählt."));
}

// ---------------------------------------------------------------------------
// TDMKlientShort

TDMKlientShort::TDMKlientShort()
{
  // Only the columns the short object shows. Pseudonym is not read, so the name built from a
  // lookup leaves it out.
  FLookup.SetSql(QStringLiteral("select Id, Vorname, Nachname, Nummer, AnlageDatum, DefaultBetreuerId, Telefonnummer,\n"
                                "  EMail, StudiumBeginn, Status, Passwort, Geburtsdatum, Hinweis\n"
                                "from EinzelKlient\n"
                                "where Id = :Id;"));
  FUpdate.SetSql(QStringLiteral("update EinzelKlient\n"
                                "set AnlageDatum = :AnlageDatum,\n"
                                "  DefaultBetreuerId = :DefaultBetreuerId,\n"
                                "  Telefonnummer = :Telefonnummer,\n"
                                "  EMail = :EMail,\n"
                                "  Passwort = :Passwort,\n"
                                "  Geburtsdatum = :Geburtsdatum,\n"
                                "  Hinweis = :Hinweis\n"
                                "where Id = :Id;"));
  // :AlleAktivInaktiv = 1 lists every client regardless of IstAktiv.
  FEnumerateToStrings.SetSql(QStringLiteral("select Id, Nachname, Vorname, Nummer, Pseudonym\n"
                                            "from EinzelKlient\n"
                                            "where (Id <> 0) and ((IstAktiv = :IstAktiv) or (:AlleAktivInaktiv = 1))\n"
                                            "order by Nachname, Vorname, Nummer;"));
  // Without a filter of its own a pick list of clients offers the active ones.
  RegisterToStringsFilter(TEnumerateFilterNoFilter::StaticClass(), [](const TEnumerateFilterBase&, fb::Query& q) {
    q.setText(QStringLiteral("IstAktiv"), QStringLiteral("T"));
    q.setInt(QStringLiteral("AlleAktivInaktiv"), 0);
  });
}

void TDMKlientShort::SetDMMain(TDMMain* dmMain)
{
  TDMBaseBO::SetDMMain(dmMain);
  m_studium.SetDMMain(dmMain);
}

const TClassInfo& TDMKlientShort::GetDefaultFilterClass() const
{
  // Pick lists of this module use the to-strings filter class unless the caller passes one.
  return TEnumerateToStringsFilter::StaticClass();
}

void TDMKlientShort::Save(TBOBase& bo)
{
  if (bo.Id() == -1)
    notImplemented(QStringLiteral("Save.Insert für Klientshort nicht implementiert"));
  TDMBaseBO::Save(bo);
}

void TDMKlientShort::Delete(TBOBase&)
{
  notImplemented(QStringLiteral("Delete für Klientshort nicht implementiert"));
}

void TDMKlientShort::CheckDependency(const TBOBase&, QStringList&)
{
  notImplemented(QStringLiteral("CheckDependency für Klientshort nicht implementiert"));
}

void TDMKlientShort::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOKlientShort&>(bo);
  // An empty pseudonym is passed, so the short name is formed from names and number only.
  k.Name = FormatKlientName(OptionalText(query.field("Vorname")), OptionalText(query.field("Nachname")),
                            OptionalText(query.field("Nummer")), QString(), NurNummer());
  k.AnlageDatum = query.field("AnlageDatum").asDate();
  k.HauptbetreuerId = OptionalKey(query.field("DefaultBetreuerId"));
  k.Telefon = OptionalText(query.field("Telefonnummer"));
  k.Email = OptionalText(query.field("EMail"));
  k.StudiumBeginn = query.field("StudiumBeginn").asDate();
  k.StudienStatus = StatusFromDb(query.field("Status"));
  k.Passwort = OptionalText(query.field("Passwort"));
  k.Geburtsdatum = query.field("Geburtsdatum").asDate();
  k.Hinweis = OptionalText(query.field("Hinweis"));
  // Cleared first, so a prospective student, who returns early, ends with an empty main-subject
  // text.
  k.Hauptrichtung.clear();
  if (k.StudienStatus == TStudienstatus::ssWerber)
    return;
  // The short filter returns only main subjects. Example: two main subjects "Physik" and "Chemie"
  // give "Physik, Chemie", and none give "Keine Angabe".
  TEnumerateForKlientShort filter;
  filter.CreateInit(&k, TActiveStatus::asAll);
  TBOList studies;
  m_studium.EnumerateFiltered(filter, nullptr, studies);
  QStringList names;
  for (int i = 0; i < studies.Count(); ++i)
    names << studies.At<TBOGewaehltesStudium>(i)->StudienrichtungsName;
  k.Hauptrichtung = names.isEmpty() ? QStringLiteral("Keine Angabe") : names.join(QStringLiteral(", "));
}

void TDMKlientShort::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& k = static_cast<const TBOKlientShort&>(bo);
  // Only the seven columns of FUpdate are bound. Vorname, Nachname, Nummer and Status are read but
  // never written by this module.
  query.setDate(QStringLiteral("AnlageDatum"), k.AnlageDatum);
  SetOptionalKey(query, QStringLiteral("DefaultBetreuerId"), k.HauptbetreuerId);
  query.setText(QStringLiteral("Telefonnummer"), k.Telefon);
  query.setText(QStringLiteral("EMail"), k.Email);
  query.setText(QStringLiteral("Passwort"), k.Passwort);
  query.setDate(QStringLiteral("Geburtsdatum"), k.Geburtsdatum);
  query.setText(QStringLiteral("Hinweis"), k.Hinweis);
}

std::unique_ptr<TBOBase> TDMKlientShort::CreateNewBO()
{
  notImplemented(QStringLiteral("TDMKlientShort.CreateNewBO nicht implementiert."));
}

void TDMKlientShort::TransferToStrings(fb::Query& query, TStringList& strings)
{
  strings.AddObject(FormatKlientName(query.field("Vorname").asText(), query.field("Nachname").asText(),
                                     query.field("Nummer").asText(), query.field("Pseudonym").asText(), NurNummer()),
                    query.field("Id").asInt());
}

// ---------------------------------------------------------------------------
// TDMKlientLetzterBetreuer

TDMKlientLetzterBetreuer::TDMKlientLetzterBetreuer()
{
  // One row per active client and counsellor name, with the date of their latest single session.
  // Grouping by B.Name merges counsellors who share a name. Within a client the rows stand
  // together with the newest last.
  FEnumerate.SetSql(
      QStringLiteral("select K.Id, K.Nachname, K.Vorname, K.Nummer, B.Name, max(S.Datum) as LetzterKontakt\n"
                     "from EinzelKlient K\n"
                     "join Einzelkontakt S on K.Id = S.KlientId\n"
                     "join Betreuer B on B.Id = S.BetreuerId\n"
                     "where (K.IstAktiv = 'T')\n"
                     "and ((upper(K.Nachname) like :Nachname) or (:AlleNachnamen = 1))\n"
                     "and ((upper(K.Vorname) like :Vorname) or (:AlleVornamen = 1))\n"
                     "group by K.Id, K.Nachname, K.Vorname, K.Nummer, B.Name\n"
                     "order by K.Nachname, K.Vorname, K.Nummer, K.Id, max(S.Datum);"));
  RegisterFilter(
      TEnumerateFilterForLetzterBetreuer::StaticClass(), &FEnumerate,
      [](const TEnumerateFilterBase& filter, fb::Query& q) {
        const auto& f = static_cast<const TEnumerateFilterForLetzterBetreuer&>(filter);
        q.setText(QStringLiteral("Nachname"), f.Nachname());
        q.setText(QStringLiteral("Vorname"), f.Vorname());
        // A filter value of exactly "%" switches the name test off, which also admits clients
        // whose name is null.
        q.setInt(QStringLiteral("AlleNachnamen"), f.Nachname() == QLatin1String("%") ? 1 : 0);
        q.setInt(QStringLiteral("AlleVornamen"), f.Vorname() == QLatin1String("%") ? 1 : 0);
      },
      // One entry per client: its most recent counsellor, and only when that one matches.
      [](TBOList& list, const TEnumerateFilterBase& filter) {
        // Walking backwards meets each client's newest row first. Its older rows come later in the
        // walk and are deleted; deleting at i leaves the indices still to visit unchanged. Only
        // the newest counsellor is tested: it must start with Betreuername() as given, compared
        // against the upper-cased name. Example: a client whose older counsellor is ALPHA and
        // newest is BETA, with filter "AL": BETA fails and is deleted, ALPHA is a duplicate and is
        // deleted, so the client vanishes.
        const QString betreuer = static_cast<const TEnumerateFilterForLetzterBetreuer&>(filter).Betreuername();
        int previous = -1;
        for (int i = list.Count() - 1; i >= 0; --i) {
          const auto* k = list.At<TBOKlientLetzterBetreuer>(i);
          if (k->Id() == previous) {
            list.Delete(i);
            continue;
          }
          previous = k->Id();
          if (!betreuer.isEmpty() && !k->Betreuername.toUpper().startsWith(betreuer))
            list.Delete(i);
        }
      });
}

void TDMKlientLetzterBetreuer::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOKlientLetzterBetreuer&>(bo);
  k.Vorname = OptionalText(query.field("Vorname"));
  k.Nachname = OptionalText(query.field("Nachname"));
  k.Betreuername = OptionalText(query.field("Name"));
  k.Nummer = OptionalText(query.field("Nummer"));
  k.LetzterKontakt = query.field("LetzterKontakt").asDate();
}

void TDMKlientLetzterBetreuer::FromBOToQuery(const TBOBase&, fb::Query&)
{
  notImplemented(QStringLiteral("%1: FromBOToQuery nicht implementiert").arg(ModuleName()));
}

std::unique_ptr<TBOBase> TDMKlientLetzterBetreuer::CreateNewBO()
{
  return std::make_unique<TBOKlientLetzterBetreuer>();
}

void TDMKlientLetzterBetreuer::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented(QStringLiteral("%1: TransferToStrings nicht implementiert").arg(ModuleName()));
}

// ---------------------------------------------------------------------------
// TDMStudentStudienrichtungen

TDMStudentStudienrichtungen::TDMStudentStudienrichtungen()
{
  // Counts each client's main subjects. Clients with no main subject do not appear, and rows come
  // in client key order.
  FEnumerate.SetSql(QStringLiteral("select B.Id, B.Status, count(*) as Anzahl, B.Nachname, B.Vorname, B.Pseudonym\n"
                                   "from GewaehltesStudium G\n"
                                   "join EinzelKlient B on B.Id = G.KlientId\n"
                                   "where G.IstHauptfach = 'T'\n"
                                   "group by B.Id, B.Status, B.Nachname, B.Vorname, B.Pseudonym\n"
                                   "order by B.Id;"));
  // The statement has no parameters, so nothing is bound.
  RegisterFilter(TEnumerateFilterNoFilter::StaticClass(), &FEnumerate, &TDMBaseBO::FillNothing);
}

void TDMStudentStudienrichtungen::Load(TBOBase&)
{
  notImplemented(QStringLiteral("TDMStudentStudienrichtungen.Load nicht implementiert."));
}

void TDMStudentStudienrichtungen::Save(TBOBase&)
{
  notImplemented(QStringLiteral("TDMStudentStudienrichtungen.Save nicht implementiert."));
}

void TDMStudentStudienrichtungen::Delete(TBOBase&)
{
  notImplemented(QStringLiteral("TDMStudentStudienrichtungen.Delete nicht implementiert."));
}

void TDMStudentStudienrichtungen::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& s = static_cast<TBOStudentStudienrichtungen&>(bo);
  s.Vorname = OptionalText(query.field("Vorname"));
  s.Nachname = OptionalText(query.field("Nachname"));
  // A client without a surname shows its pseudonym in the surname field.
  if (s.Nachname.isEmpty())
    s.Nachname = OptionalText(query.field("Pseudonym"));
  s.AnzahlStudienrichtungen = query.field("Anzahl").asInt();
  s.Status = StatusFromDb(query.field("Status"));
}

void TDMStudentStudienrichtungen::FromBOToQuery(const TBOBase&, fb::Query&)
{
  notImplemented(QStringLiteral("TDMStudentStudienrichtungen.FromBOToQuery nicht implementiert."));
}

std::unique_ptr<TBOBase> TDMStudentStudienrichtungen::CreateNewBO()
{
  return std::make_unique<TBOStudentStudienrichtungen>();
}

void TDMStudentStudienrichtungen::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented(QStringLiteral("TDMStudentStudienrichtungen.TransferToStrings nicht implementiert."));
}

/*
 * Holds the data modules for group work: dates (TDMGruppeTermin), a client's attendance at a date
 * (TDMGruppeKontakt), the read-only participant list of a group (TDMKlientGruppe) and the group
 * itself (TDMGruppeInformation). A group owns its dates, participants and attendance. Saving a
 * group ends in AfterSave, which removes dropped attendance and dates, saves the remaining dates
 * through an inner TDMGruppeTermin and rewrites the participants. Deleting a group or a date first
 * removes what hangs on it, and every such delete requires a transaction. Lists that depend on the
 * user restrict to one counsellor through the AlleBetreuer and BetreuerId parameters.
 */
#include "Persistence/DatamoduleGruppe.h"

#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOGruppe.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/GruppeFilters.h"
#include "Framework/Base/KlientFilters.h"
#include "Persistence/DMMain.h"

namespace {

// Throws with the given text and never returns. Unlike the helper in the version module, the
// caller supplies the whole message.
[[noreturn]] void notImplemented(const QString& text)
{
  throw EPersistenceNotImplementedException(text);
}

// Lifts the user restriction: with AlleBetreuer = 1, the term ((:AlleBetreuer = 1) or ...) is true
// for every row. BetreuerId is still bound, to -1.
void setNoCounsellor(fb::Query& query)
{
  TDMBaseBO::SetInt(query, QStringLiteral("BetreuerId"), -1);
  TDMBaseBO::SetInt(query, QStringLiteral("AlleBetreuer"), 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// TDMGruppeTermin

TDMGruppeTermin::TDMGruppeTermin()
{
  SetGeneratorName(QStringLiteral("GEN_GRUPPETERMINID"));
  // Shared select ending in "where", to which each query appends its condition. Group type and
  // counsellor are inner joins, so a date lacking either is not read. The group information is a
  // left join, so a date tied to no group still reads, with a null short name.
  const QString select = QStringLiteral("select T.Id, T.Name, T.PosInList, T.GruppeArtId, G.Name GruppeArtName,\n"
                                        "  T.Einheit, T.BetreuerId, B.Name BetreuerName,\n"
                                        "  T.Datum, T.Anmerkung, T.IstAktiv,\n"
                                        "  T.GruppeInformationId,\n"
                                        "  I.Kurzbezeichnung GIKurzbezeichnung\n"
                                        "from GruppeTermin T\n"
                                        "join GruppeArt G on G.Id = T.GruppeArtId\n"
                                        "join Betreuer B on B.Id = T.BetreuerId\n"
                                        "left join GruppeInformation I on I.Id = T.GruppeInformationId\n"
                                        "where\n");
  FLookup.SetSql(select + QStringLiteral("T.Id = :Id;"));
  FInsert.SetSql(QStringLiteral("insert into GruppeTermin(Id, Name, PosInList, GruppeArtId,\n"
                                "  Einheit, BetreuerId, Datum, Anmerkung, IstAktiv,\n"
                                "  GruppeInformationId)\n"
                                "Values (:Id, :Name, :PosInList, :GruppeArtId,\n"
                                "  :Einheit, :BetreuerId, :Datum, :Anmerkung, :IstAktiv,\n"
                                "  :GruppeInformationId);"));
  FUpdate.SetSql(QStringLiteral("update GruppeTermin\n"
                                "set\n"
                                "  Name = :Name,\n"
                                "  PosInList = :PosInList,\n"
                                "  GruppeArtId = :GruppeArtId,\n"
                                "  Einheit = :Einheit,\n"
                                "  BetreuerId = :BetreuerId,\n"
                                "  Datum = :Datum,\n"
                                "  Anmerkung = :Anmerkung,\n"
                                "  IstAktiv = :IstAktiv,\n"
                                "  GruppeInformationId = :GruppeInformationId\n"
                                "where\n"
                                "  Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from GruppeTermin\nwhere Id = :Id;"));
  // Removes all attendance of one date; Delete runs it before the date row itself goes.
  FDeleteKontakte.SetSql(QStringLiteral("delete from GruppeKontakt\nwhere GruppeTerminId = :Id;"));
  // Excludes date Id 0. SetNoUserParams binds AlleBetreuer to 1, so every counsellor's dates show.
  FEnumerate.SetSql(select + QStringLiteral("(T.Id <> 0) and\n"
                                            "((:AlleBetreuer = 1) or (T.BetreuerId = :BetreuerId));"));
  // A restricted user sees the dates of the own counsellor only, whoever is chosen.
  FAnsichtBetreuer.SetSql(select + QStringLiteral("(T.Id <> 0) and (T.BetreuerId = :SelectorId) and\n"
                                                  "(T.Datum between :DatumVon and :DatumBis) and\n"
                                                  "((:AlleBetreuer = 1) or (T.BetreuerId = :BetreuerId));"));
  // Unlike the two lists above, this query neither excludes Id 0 nor restricts to a counsellor,
  // and it sets no order.
  FEnumerateGruppeInfo.SetSql(select + QStringLiteral("T.GruppeInformationId = :SelectorId;"));
  // Both bounds are inclusive. They are bound by the lambda registered below, not by FillAnsicht.
  FEnumerateGruppeInfoAndDateRange.SetSql(select + QStringLiteral("(T.GruppeInformationId = :SelectorId) and\n"
                                                                  "(:von <= T.Datum) and (T.Datum <= :bis);"));
  for (TQuery* q : {&FAnsichtBetreuer, &FEnumerateGruppeInfo, &FEnumerateGruppeInfoAndDateRange, &FDeleteKontakte})
    RegisterQuery(q);
  RegisterFilter(TEnumerateFilterSelector::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  RegisterFilter(TEnumerateFilterAnsichtBetreuer::StaticClass(), &FAnsichtBetreuer, &TDMBaseBO::FillAnsicht);
  RegisterFilter(TEnumerateForGruppeInformation::StaticClass(), &FEnumerateGruppeInfo, &TDMBaseBO::FillSelector);
  // The lambda fills the selector first and then the two date bounds. The static_cast holds only
  // because this registration pairs the lambda with exactly this filter class.
  RegisterFilter(TFilterGruppeTerminNachInformationUndDatum::StaticClass(), &FEnumerateGruppeInfoAndDateRange,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   FillSelector(filter, q);
                   const auto& f = static_cast<const TFilterGruppeTerminNachInformationUndDatum&>(filter);
                   q.setDate(QStringLiteral("von"), f.Von);
                   q.setDate(QStringLiteral("bis"), f.Bis);
                 });
  SetupNamed(QStringLiteral("GruppeTermin"), true);
  SetDeleteWording(QStringLiteral("Der Gruppentermin"), QStringLiteral("einem anderen Gruppentermin"));
  // The attendance goes with the date (Delete).
  AddDependency(QStringLiteral("%d Gruppenkontakt(e)"),
                QStringLiteral("Select count(*) Anzahl\nfrom GruppeKontakt\nwhere GruppeTerminId = :Id;"));
}

void TDMGruppeTermin::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  // The named base reads its columns first; this method then adds the date's own fields and the
  // joined names.
  TDMNamed::FromQueryToBO(query, bo);
  auto& t = static_cast<TBOGruppeTermin&>(bo);
  t.GruppeArtId = query.field("GruppeArtId").asInt();
  t.GruppeArtName = OptionalText(query.field("GruppeArtName"));
  t.Einheit = query.field("Einheit").asInt();
  t.BetreuerId = query.field("BetreuerId").asInt();
  t.BetreuerName = OptionalText(query.field("BetreuerName"));
  t.Datum = query.field("Datum").asDate();
  t.Anmerkung = OptionalText(query.field("Anmerkung"));
  t.IstAktiv = BoolFromDb(query.field("IstAktiv"));
  t.GruppeInformationId = OptionalKey(query.field("GruppeInformationId"));
  t.GruppeInformationKurzbezeichnung = OptionalText(query.field("GIKurzbezeichnung"));
}

void TDMGruppeTermin::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  TDMNamed::FromBOToQuery(bo, query);
  const auto& t = static_cast<const TBOGruppeTermin&>(bo);
  query.setInt(QStringLiteral("GruppeArtId"), t.GruppeArtId);
  query.setInt(QStringLiteral("Einheit"), t.Einheit);
  query.setInt(QStringLiteral("BetreuerId"), t.BetreuerId);
  query.setDate(QStringLiteral("Datum"), t.Datum);
  query.setText(QStringLiteral("Anmerkung"), t.Anmerkung);
  // IstAktiv is stored as text: BoolToDb converts it on writing, and BoolFromDb turns it back on
  // reading.
  query.setText(QStringLiteral("IstAktiv"), BoolToDb(t.IstAktiv));
  SetOptionalKey(query, QStringLiteral("GruppeInformationId"), t.GruppeInformationId);
}

// Both user hooks delegate: this one to the shared counsellor routine, the next to
// setNoCounsellor.
void TDMGruppeTermin::SetUserParams(const TBOAnwender& user, fb::Query& query)
{
  SetCounsellorParams(user, query);
}

void TDMGruppeTermin::SetNoUserParams(fb::Query& query)
{
  setNoCounsellor(query);
}

std::unique_ptr<TBOBase> TDMGruppeTermin::CreateNewBO()
{
  return std::make_unique<TBOGruppeTermin>();
}

void TDMGruppeTermin::Delete(TBOBase& bo)
{
  // The attendance delete and the date delete must fall into one transaction, so that a failure
  // cannot leave one without the other.
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  // Left behind, the attendance would still count in the evaluations and the client's sessions.
  FDeleteKontakte->setInt(QStringLiteral("Id"), bo.Id());
  FDeleteKontakte->execute();
  // The date row goes only after its attendance, so no GruppeKontakt row is left pointing at a
  // deleted date.
  TDMNamed::Delete(bo);
}

QString TDMGruppeTermin::RecordName(const TBOBase& bo) const
{
  // Names a date by its day, written as two-digit day, two-digit month and four-digit year,
  // separated by dots.
  return static_cast<const TBOGruppeTermin&>(bo).Datum.toString(QStringLiteral("dd.MM.yyyy"));
}

// ---------------------------------------------------------------------------
// TDMGruppeKontakt

TDMGruppeKontakt::TDMGruppeKontakt()
{
  SetGeneratorName(QStringLiteral("GEN_GRUPPEKONTAKTID"));
  // An inner join with the client, so attendance of a missing client is not read. The four name
  // columns feed KlientName in FromQueryToBO.
  const QString select = QStringLiteral("select G.Id, G.GruppeTerminId, G.KlientId, G.Anmerkung,\n"
                                        "  E.Nachname, E.Vorname, E.Nummer, E.Pseudonym\n"
                                        "from GruppeKontakt G join Einzelklient E on E.Id = G.KlientId\n"
                                        "where\n");
  FLookup.SetSql(select + QStringLiteral("G.Id = :Id;"));
  FInsert.SetSql(QStringLiteral("insert into GruppeKontakt(Id, GruppeTerminId, KlientId, Anmerkung)\n"
                                "Values (:Id, :GruppeTerminId, :KlientId, :Anmerkung);"));
  FUpdate.SetSql(QStringLiteral("update GruppeKontakt\n"
                                "set\n"
                                "  GruppeTerminId = :GruppeTerminId,\n"
                                "  KlientId = :KlientId,\n"
                                "  Anmerkung = :Anmerkung\n"
                                "where\n"
                                "  Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from GruppeKontakt\nwhere Id = :Id;"));
  // Lists all attendance of one date, in no set order.
  FEnumerate.SetSql(select + QStringLiteral("G.GruppeTerminId = :SelectorId;"));
  // Covers every date of one group at once. It selects null for the four name columns, so
  // FromQueryToBO leaves KlientName empty for these rows.
  FEnumerateForGruppe.SetSql(QStringLiteral("select K.Id, K.GruppeTerminId, K.KlientId, K.Anmerkung,\n"
                                            "  null Nachname, null Vorname, null Nummer, null Pseudonym\n"
                                            "from GruppeKontakt K\n"
                                            "where K.GruppeTerminId in\n"
                                            "  (Select T.Id\n"
                                            "  from GruppeTermin T\n"
                                            "  where T.GruppeInformationId = :SelectorId);"));
  // Returns one row from RDB$DATABASE, Firebird's single-row table. KontaktId holds the Id of a
  // stored contact for the date and client pair, or null if there is none; first 1 picks one if
  // several exist. Termine is 0 when the date is gone.
  FLookupPaar.SetSql(QStringLiteral("select\n"
                                    "  (select first 1 Id from GruppeKontakt\n"
                                    "  where GruppeTerminId = :GruppeTerminId and KlientId = :KlientId) KontaktId,\n"
                                    "  (select count(*) from GruppeTermin where Id = :GruppeTerminId) Termine\n"
                                    "from RDB$DATABASE;"));
  RegisterQuery(&FEnumerateForGruppe);
  RegisterQuery(&FLookupPaar);
  RegisterFilter(TEnumerateForGruppeTermin::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  RegisterFilter(TEnumerateForGruppeInformation::StaticClass(), &FEnumerateForGruppe, &TDMBaseBO::FillSelector);
}

void TDMGruppeKontakt::Save(TBOBase& bo)
{
  // The pair check and the insert must run in one transaction.
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  // Id -1 marks a contact that was never stored; only such a contact is checked against the stored
  // pairs.
  if (bo.Id() == -1) {
    // Another workstation may have marked the same cell meanwhile, or deleted the date.
    const auto& k = static_cast<const TBOGruppeKontakt&>(bo);
    fb::Query& q = FLookupPaar.Q();
    q.setInt(QStringLiteral("GruppeTerminId"), k.GruppeTerminId);
    q.setInt(QStringLiteral("KlientId"), k.KlientId);
    int stored = -1;
    bool terminDa = false;
    {
      // The block limits the cursor's life to the two field reads.
      fb::Cursor cursor(q);
      stored = OptionalKey(q.field("KontaktId"));
      terminDa = q.field("Termine").asInt() > 0;
    }
    // A deleted date stops the save with EConcurrentChange, even if a matching pair was found.
    if (!terminDa)
      throw EConcurrentChange(
          QStringLiteral("Ein Termin der Gruppe wurde inzwischen an einem anderen Arbeitsplatz gelöscht."));
    // A stored contact for the same pair is adopted instead of inserting a second one. For
    // example, a new contact for date 7 and client 12, when contact 40 already holds that pair,
    // takes Id 40 and is reloaded. Its unsaved Anmerkung is then replaced by the stored one.
    if (stored != -1) {
      bo.SetId(stored);
      Load(bo);
      return;
    }
  }
  // A new pair, or a contact that was already stored, goes on to the base save.
  TDMBaseBO::Save(bo);
}

void TDMGruppeKontakt::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOGruppeKontakt&>(bo);
  k.GruppeTerminId = query.field("GruppeTerminId").asInt();
  k.KlientId = query.field("KlientId").asInt();
  k.Anmerkung = OptionalText(query.field("Anmerkung"));
  // Nummer is trimmed before both the empty check and KlientNummer, so a number made only of
  // blanks counts as none.
  const QString nummer = OptionalText(query.field("Nummer")).trimmed();
  const QString nachname = OptionalText(query.field("Nachname"));
  const QString vorname = OptionalText(query.field("Vorname"));
  const QString pseudonym = OptionalText(query.field("Pseudonym"));
  // All four parts are empty for the rows of FEnumerateForGruppe, which select null for them. In
  // that case KlientName stays empty instead of being formatted.
  const bool named = !(nummer.isEmpty() && nachname.isEmpty() && vorname.isEmpty() && pseudonym.isEmpty());
  k.KlientName = named ? FormatKlientName(vorname, nachname, nummer, pseudonym, NurNummer()) : QString();
  k.KlientNummer = nummer;
}

void TDMGruppeKontakt::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& k = static_cast<const TBOGruppeKontakt&>(bo);
  query.setInt(QStringLiteral("GruppeTerminId"), k.GruppeTerminId);
  query.setInt(QStringLiteral("KlientId"), k.KlientId);
  // Anmerkung is written as optional text; the Id parameter is not set here.
  SetOptionalText(query, QStringLiteral("Anmerkung"), k.Anmerkung);
}

std::unique_ptr<TBOBase> TDMGruppeKontakt::CreateNewBO()
{
  return std::make_unique<TBOGruppeKontakt>();
}

void TDMGruppeKontakt::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented(QStringLiteral("TDMGruppeKontakt.TransfertoStrings nicht implementiert"));
}

// ---------------------------------------------------------------------------
// TDMKlientGruppe

TDMKlientGruppe::TDMKlientGruppe()
{
  // Lists the participants of one group with their positions, in no set order. Each row's status
  // and study start decide the subject and semester shown.
  FEnumerate.SetSql(QStringLiteral("select K.NachName, K.Vorname, K.Nummer, K.Id, K.Telefonnummer,\n"
                                   "  K.Studiumbeginn, K.Status, G.PosInList, K.Pseudonym\n"
                                   "from Einzelklient K join GruppeKlient G on G.KlientId = K.Id\n"
                                   "where G.GruppeInformationId = :SelectorId;"));
  // The main subject first.
  FStudienrichtungGruppeKlient.SetSql(QStringLiteral("select S.Name, S.Id, G.IstHauptfach\n"
                                                     "from Studienrichtung S\n"
                                                     "join GewaehltesStudium G on G.StudienrichtungId = S.Id\n"
                                                     "where G.KlientId = :KlientId\n"
                                                     "order by G.IstHauptfach desc, S.Id;"));
  RegisterQuery(&FStudienrichtungGruppeKlient);
  RegisterFilter(TEnumerateForGruppeInformation::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
}

// Sets the Id itself instead of calling the base reader.
void TDMKlientGruppe::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  auto& k = static_cast<TBOKlientGruppe&>(bo);
  k.SetId(query.field("Id").asInt());
  k.Vorname = OptionalText(query.field("Vorname"));
  k.Nachname = OptionalText(query.field("Nachname"));
  k.Nummer = OptionalText(query.field("Nummer"));
  k.Name = FormatKlientName(k.Vorname, k.Nachname, k.Nummer, OptionalText(query.field("Pseudonym")), NurNummer());
  k.TelefonNummer = OptionalText(query.field("Telefonnummer"));
  k.PosInList = OptionalKey(query.field("PosInList"));
  // A client with status ssWerber gets the text "Werber" and semester -1, and no subject query is
  // run.
  if (StatusFromDb(query.field("Status")) == TStudienstatus::ssWerber) {
    k.Studienrichtung = QStringLiteral("Werber");
    k.Semester = -1;
    return;
  }
  k.Semester = SemesterCount(query.field("Studiumbeginn").asDate());
  // Runs one query per participant. Because the main subject is sorted first, the first row is the
  // one shown.
  fb::Query& s = FStudienrichtungGruppeKlient.Q();
  s.setInt(QStringLiteral("KlientId"), k.Id());
  fb::Cursor cursor(s);
  // No row at all and an empty name both end up as "Unbekannt".
  k.Studienrichtung = s.eof() ? QString() : OptionalText(s.field("Name"));
  if (k.Studienrichtung.isEmpty())
    k.Studienrichtung = QStringLiteral("Unbekannt");
}

std::unique_ptr<TBOBase> TDMKlientGruppe::CreateNewBO()
{
  return std::make_unique<TBOKlientGruppe>();
}

void TDMKlientGruppe::Load(TBOBase&)
{
  // Only enumeration works for this module; each other operation throws with its own text.
  notImplemented(QStringLiteral("Load nicht implementiert."));
}
void TDMKlientGruppe::Save(TBOBase&)
{
  notImplemented(QStringLiteral("Save nicht implementiert."));
}
void TDMKlientGruppe::Delete(TBOBase&)
{
  notImplemented(QStringLiteral("Delete nicht implementiert."));
}
void TDMKlientGruppe::EnumerateToStrings(const TBOAnwender*, TStringList&, const TEnumerateFilterBase*)
{
  notImplemented(QStringLiteral("EnumerateToStrings nicht implementiert."));
}
void TDMKlientGruppe::TransferToStrings(fb::Query&, TStringList&)
{
  notImplemented(QStringLiteral("EnumerateToStrings nicht implementiert."));
}
void TDMKlientGruppe::FromBOToQuery(const TBOBase&, fb::Query&)
{
  notImplemented(QStringLiteral("FromBOToQuery nicht implementiert."));
}

// ---------------------------------------------------------------------------
// TDMGruppeInformation

TDMGruppeInformation::TDMGruppeInformation()
{
  SetGeneratorName(QStringLiteral("GEN_GRUPPEINFORMATIONID"));
  // The same pattern as the date select: it ends in "where", and the inner joins drop a group that
  // lacks a group type or counsellor.
  const QString select = QStringLiteral("select I.Id, I.Kurzbezeichnung, I.GruppeArtId, A.Name GruppeArtName,\n"
                                        "  I.BetreuerId, B.Name BetreuerName, I.LaufzeitVon, I.LaufzeitBis,\n"
                                        "  I.Wochentage, I.Uhrzeit, I.Namenskurzzeichen, I.IstAktiv,\n"
                                        "  I.LaufendeNummer\n"
                                        "from GruppeInformation I\n"
                                        "join GruppeArt A on A.Id = I.GruppeArtId\n"
                                        "join Betreuer B on B.Id = I.BetreuerId\n"
                                        "where\n");
  FLookup.SetSql(select + QStringLiteral("I.Id = :Id;"));
  FInsert.SetSql(QStringLiteral("insert into GruppeInformation(Id, Kurzbezeichnung, GruppeArtId,\n"
                                "  BetreuerId, LaufzeitVon, LaufzeitBis, Wochentage, Uhrzeit,\n"
                                "  Namenskurzzeichen, IstAktiv, LaufendeNummer)\n"
                                "Values(:Id, :Kurzbezeichnung, :GruppeArtId,\n"
                                "  :BetreuerId, :LaufzeitVon, :LaufzeitBis, :Wochentage, :Uhrzeit,\n"
                                "  :Namenskurzzeichen, :IstAktiv, :LaufendeNummer)"));
  FUpdate.SetSql(QStringLiteral("update GruppeInformation\n"
                                "set Kurzbezeichnung = :Kurzbezeichnung,\n"
                                "  GruppeArtId = :GruppeArtId,\n"
                                "  BetreuerId = :BetreuerId,\n"
                                "  LaufzeitVon = :LaufzeitVon,\n"
                                "  LaufzeitBis = :LaufzeitBis,\n"
                                "  Wochentage = :Wochentage,\n"
                                "  Uhrzeit = :Uhrzeit,\n"
                                "  Namenskurzzeichen = :Namenskurzzeichen,\n"
                                "  IstAktiv = :IstAktiv,\n"
                                "  LaufendeNummer = :LaufendeNummer\n"
                                "where\n"
                                "  Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from GruppeInformation\nwhere Id = :Id;"));
  // Excludes Id 0 and restricts to the counsellor. Unless AlleStatus is 1, it also keeps only the
  // groups whose IstAktiv text matches :IstAktiv.
  FEnumerate.SetSql(select + QStringLiteral("(I.Id <> 0) and\n"
                                            "((:AlleBetreuer = 1) or (I.BetreuerId = :BetreuerId)) and\n"
                                            "((:AlleStatus = 1) or (I.IstAktiv = :IstAktiv));"));
  // A pick-list query with its own flag, AlleAktivInaktiv. The no-filter binding below sets it to
  // 1 and IstAktiv to "T", which lets every group pass.
  FEnumerateToStrings.SetSql(QStringLiteral("Select Id, Kurzbezeichnung\n"
                                            "from GruppeInformation\n"
                                            "where (Id <> 0) and ((:AlleBetreuer = 1) or (BetreuerId = :BetreuerId))\n"
                                            "and ((IstAktiv = :IstAktiv) or (:AlleAktivInaktiv = 1))\n"
                                            "order by Kurzbezeichnung;"));
  // GruppeArtId is bound by the lambda registered below; the counsellor parameters work as in
  // FEnumerate.
  FEnumerateByGruppeArt.SetSql(select + QStringLiteral("(I.Id <> 0) and\n"
                                                       "(I.GruppeArtId = :GruppeArtId) and\n"
                                                       "((:AlleBetreuer = 1) or (I.BetreuerId = :BetreuerId))\n"
                                                       "order by I.Kurzbezeichnung;"));
  // Groups that ended before the cut-off: none of their dates lies on or after it.
  FEnumerateByExample.SetSql(select +
                             QStringLiteral("(I.Id <> 0) and\n"
                                            "((:AlleBezeichnungen = 'T') or\n"
                                            "  (upper(I.Kurzbezeichnung) starting with :PrefixBezeichnung)) and\n"
                                            "not exists (select 1 from GruppeTermin T\n"
                                            "  where T.GruppeInformationId = I.Id and T.Datum >= :Stichtag) and\n"
                                            "((:AlleBetreuer = 1) or (I.BetreuerId = :BetreuerId))\n"
                                            "order by I.Kurzbezeichnung;"));
  // SetActive runs this query and the next one together, so the group's dates follow its active
  // flag.
  FSetActive.SetSql(QStringLiteral("update GruppeInformation\nset IstAktiv = :IstAktiv\nwhere Id = :Id;"));
  FSetTermineActive.SetSql(
      QStringLiteral("update GruppeTermin\nset IstAktiv = :IstAktiv\nwhere GruppeInformationId = :Id;"));
  // Clears the participants of a group. AfterSave rewrites them from the loaded list, and Delete
  // removes them for good.
  FDeleteKlienten.SetSql(QStringLiteral("Delete from GruppeKlient\nwhere GruppeInformationId = :GruppeInformationId;"));
  // PosInList keeps the order of the participant list across a save.
  FAddKlient.SetSql(QStringLiteral("insert into GruppeKlient(KlientId, GruppeInformationId, PosInList)\n"
                                   "Values (:KlientId, :GruppeInformationId, :PosInList);"));
  // Removes one client's attendance at any date of one group; AfterSave runs it for each removed
  // participant.
  FDeleteKontakt.SetSql(QStringLiteral("delete\n"
                                       "from GruppeKontakt\n"
                                       "where id in\n"
                                       "  (Select K.Id\n"
                                       "  from GruppeKontakt K\n"
                                       "  join GruppeTermin T on K.GruppeTerminId = T.Id\n"
                                       "  where\n"
                                       "  K.KlientId = :KlientId\n"
                                       "  and\n"
                                       "  T.GruppeInformationId = :GruppeInformationId);"));
  // Selects the attendance through the group's dates, so it must run before FDeleteAlleTermine.
  // Otherwise the subquery finds no dates, and the attendance would remain.
  FDeleteAlleKontakte.SetSql(QStringLiteral("delete from GruppeKontakt\n"
                                            "where GruppeTerminId in\n"
                                            "  (select Id from GruppeTermin where GruppeInformationId = :Id);"));
  FDeleteAlleTermine.SetSql(QStringLiteral("delete from GruppeTermin\nwhere GruppeInformationId = :Id;"));
  for (TQuery* q : {&FEnumerateByGruppeArt, &FEnumerateByExample, &FSetActive, &FSetTermineActive, &FDeleteKlienten,
                    &FAddKlient, &FDeleteKontakt, &FDeleteAlleKontakte, &FDeleteAlleTermine})
    RegisterQuery(q);
  RegisterFilter(TEnumerateFilterSelector::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  RegisterFilter(TFilterGruppeInformationNachGruppeArt::StaticClass(), &FEnumerateByGruppeArt,
                 [](const TEnumerateFilterBase& filter, fb::Query& q) {
                   // Binds only GruppeArtId; the static_cast relies on this lambda being
                   // registered only for this filter class.
                   q.setInt(QStringLiteral("GruppeArtId"),
                            static_cast<const TFilterGruppeInformationNachGruppeArt&>(filter).GruppeArtId);
                 });
  // The query needs AlleBezeichnungen, PrefixBezeichnung and Stichtag. The prefix is compared with
  // the upper-cased short name, so a lower-case prefix such as "ab" matches no group unless it is
  // upper-cased first.
  RegisterFilter(TEnumerateFilterBezeichnungByExample::StaticClass(), &FEnumerateByExample,
                 &TDMBaseBO::FillBezeichnungVorStichtag);
  // Without a filter of its own the pick list holds every group.
  RegisterToStringsFilter(TEnumerateFilterNoFilter::StaticClass(), [](const TEnumerateFilterBase&, fb::Query& q) {
    q.setText(QStringLiteral("IstAktiv"), QStringLiteral("T"));
    q.setInt(QStringLiteral("AlleAktivInaktiv"), 1);
  });

  SetDeleteWording(QStringLiteral("Die Gruppe"), QStringLiteral("einer anderen Gruppe"));
  // All of it goes with the group (Delete); the delete question names it.
  AddDependency(QStringLiteral("%d Termin(e)"),
                QStringLiteral("select count(*) Anzahl\nfrom GruppeTermin\nwhere GruppeInformationId = :Id;"));
  // The participant count comes from GruppeKlient, the same rows that FDeleteKlienten removes.
  AddDependency(QStringLiteral("%d Teilnehmer"),
                QStringLiteral("select count(*) Anzahl\nfrom GruppeKlient\nwhere GruppeInformationId = :Id;"));
  // Attendance is counted through the group's dates, matching FDeleteAlleKontakte.
  AddDependency(QStringLiteral("%d Gruppenkontakt(e)"),
                QStringLiteral("select count(*) Anzahl\nfrom GruppeKontakt K\n"
                               "join GruppeTermin T on T.Id = K.GruppeTerminId\n"
                               "where T.GruppeInformationId = :Id;"));
}

// The inner date module must share the main module, because AfterSave saves and deletes dates
// through it.
void TDMGruppeInformation::SetDMMain(TDMMain* dmMain)
{
  TDMBaseBO::SetDMMain(dmMain);
  m_termine.SetDMMain(dmMain);
}

const TClassInfo& TDMGruppeInformation::GetDefaultFilterClass() const
{
  return TEnumerateToStringsFilter::StaticClass();
}

void TDMGruppeInformation::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& g = static_cast<TBOGruppeInformation&>(bo);
  // Dates and participants are read on their own; nothing is removed from a group just read.
  g.TerminListe().Clear();
  g.KlientListe().Clear();
  g.ClearGeloeschte();
  // Marks the participant list as not loaded, so AfterSave leaves the stored participants alone
  // until the list is loaded and flagged.
  g.SetKlientListeGeladen(false);
  g.SetKurzbezeichnung(OptionalText(query.field("Kurzbezeichnung")));
  g.SetGruppeArtId(query.field("GruppeArtId").asInt());
  g.GruppeArtName = OptionalText(query.field("GruppeArtName"));
  g.SetBetreuerId(query.field("BetreuerId").asInt());
  g.BetreuerName = OptionalText(query.field("BetreuerName"));
  g.LaufzeitVon = OptionalText(query.field("LaufzeitVon"));
  g.LaufzeitBis = OptionalText(query.field("LaufzeitBis"));
  g.Wochentage = OptionalText(query.field("Wochentage"));
  g.Uhrzeit = OptionalText(query.field("Uhrzeit"));
  g.Namenskurzzeichen = OptionalText(query.field("Namenskurzzeichen"));
  g.SetIstAktiv(BoolFromDb(query.field("IstAktiv")));
  // A null LaufendeNummer reads as the given 0.
  g.LaufendeNummer = OptionalKey(query.field("LaufendeNummer"), 0);
}

void TDMGruppeInformation::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& g = static_cast<const TBOGruppeInformation&>(bo);
  query.setText(QStringLiteral("Kurzbezeichnung"), g.Kurzbezeichnung());
  query.setInt(QStringLiteral("GruppeArtId"), g.GruppeArtId());
  query.setInt(QStringLiteral("BetreuerId"), g.BetreuerId());
  SetOptionalText(query, QStringLiteral("LaufzeitVon"), g.LaufzeitVon);
  SetOptionalText(query, QStringLiteral("LaufzeitBis"), g.LaufzeitBis);
  SetOptionalText(query, QStringLiteral("Wochentage"), g.Wochentage);
  SetOptionalText(query, QStringLiteral("Uhrzeit"), g.Uhrzeit);
  SetOptionalText(query, QStringLiteral("Namenskurzzeichen"), g.Namenskurzzeichen);
  query.setText(QStringLiteral("IstAktiv"), BoolToDb(g.IstAktiv()));
  // LaufendeNummer is written as a plain int, not as an optional key, so a 0 read for null is
  // stored as 0.
  query.setInt(QStringLiteral("LaufendeNummer"), g.LaufendeNummer);
}

void TDMGruppeInformation::AfterSave(TBOBase& bo)
{
  // Links attendance, dates and participants through g.Id(), so the group's stored Id must already
  // be set. The steps run in this order: removed attendance, removed dates, remaining dates, then
  // participants. TDMGruppeTermin::Delete requires a transaction, so removing a stored date only
  // works inside one.
  auto& g = static_cast<TBOGruppeInformation&>(bo);
  // Removed participants lose their attendance at this group's dates.
  for (int i = 0; i < g.GeloeschteKlienten().Count(); ++i) {
    fb::Query& q = FDeleteKontakt.Q();
    q.setInt(QStringLiteral("KlientId"), g.GeloeschteKlienten().Items(i)->Id());
    q.setInt(QStringLiteral("GruppeInformationId"), g.Id());
    q.execute();
  }
  // Removed dates go with their attendance; one never stored was never written.
  for (int i = 0; i < g.GeloeschteTermine().Count(); ++i) {
    TBOGruppeTermin* t = g.GeloeschteTermine().Termin(i);
    if (t->Id() != -1)
      m_termine.Delete(*t);
  }
  // Every remaining date, new or changed, is saved with the group's Id as its link.
  for (int i = 0; i < g.TerminListe().Count(); ++i) {
    TBOGruppeTermin* t = g.TerminListe().Termin(i);
    t->GruppeInformationId = g.Id();
    m_termine.Save(*t);
  }
  // Participants are replaced wholesale: all are deleted, then the loaded list is inserted with
  // its positions. Without this check, an unloaded and therefore empty list would wipe every
  // participant.
  if (g.KlientListeGeladen()) {
    FDeleteKlienten->setInt(QStringLiteral("GruppeInformationId"), g.Id());
    FDeleteKlienten->execute();
    for (int i = 0; i < g.KlientListe().Count(); ++i) {
      const TBOKlientGruppe* k = g.KlientListe().Klient(i);
      fb::Query& q = FAddKlient.Q();
      q.setInt(QStringLiteral("KlientId"), k->Id());
      q.setInt(QStringLiteral("GruppeInformationId"), g.Id());
      q.setInt(QStringLiteral("PosInList"), k->PosInList);
      q.execute();
    }
  }
  // Clearing the removed lists last keeps a repeated save from deleting them again.
  g.ClearGeloeschte();
}

void TDMGruppeInformation::Delete(TBOBase& bo)
{
  // Attendance, dates, participants and the group row must go in one transaction, so a failure
  // cannot leave a partial delete.
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  // What hangs on the group would otherwise still count in the evaluations,
  // the clients' session lists and the leaders' views.
  for (TQuery* q : {&FDeleteAlleKontakte, &FDeleteAlleTermine}) {
    (*q)->setInt(QStringLiteral("Id"), bo.Id());
    (*q)->execute();
  }
  // Participants go before the group row, so no GruppeKlient row is left naming a deleted group.
  FDeleteKlienten->setInt(QStringLiteral("GruppeInformationId"), bo.Id());
  FDeleteKlienten->execute();
  // The base delete is expected to leave the Id at -1; any other value throws
  // EPersistenceException.
  TDMBaseBO::Delete(bo);
  if (bo.Id() != -1)
    throw EPersistenceException(QStringLiteral("Id nicht -1"));
  auto& g = static_cast<TBOGruppeInformation&>(bo);
  // Empties the in-memory lists, so the object no longer holds the deleted group's participants or
  // dates.
  g.KlientListe().Clear();
  g.TerminListe().Clear();
}

void TDMGruppeInformation::SetActive(TBOBase& bo, bool active)
{
  // The group's own flag is set through UpdateActiveFlag, then the same stored flag text is set on
  // every date with this group's Id. For example, deactivating group 5 deactivates all of group
  // 5's dates.
  UpdateActiveFlag(FSetActive, bo, active);
  fb::Query& termine = FSetTermineActive.Q();
  termine.setText(QStringLiteral("IstAktiv"), BoolToDb(active));
  termine.setInt(QStringLiteral("Id"), bo.Id());
  termine.execute();
}

void TDMGruppeInformation::SetUserParams(const TBOAnwender& user, fb::Query& query)
{
  // Both user hooks delegate: this one to the shared counsellor routine, the next to
  // setNoCounsellor.
  SetCounsellorParams(user, query);
}

void TDMGruppeInformation::SetNoUserParams(fb::Query& query)
{
  setNoCounsellor(query);
}

std::unique_ptr<TBOBase> TDMGruppeInformation::CreateNewBO()
{
  return std::make_unique<TBOGruppeInformation>();
}

void TDMGruppeInformation::TransferToStrings(fb::Query& query, TStringList& strings)
{
  // Adds one pick-list entry: the short name as text, with the Id attached as its object.
  strings.AddObject(OptionalText(query.field("Kurzbezeichnung")), query.field("Id").asInt());
}

QString TDMGruppeInformation::RecordName(const TBOBase& bo) const
{
  // Names the group by its short name.
  return static_cast<const TBOGruppeInformation&>(bo).Kurzbezeichnung();
}

#include "Persistence/DatamoduleEinzelkontakt.h"

#include "BusinessObjects/BOEinzelkontakt.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"

namespace {

const QString kSelect =
    QStringLiteral("select E.Id, E.KlientId, E.BetreuerId, E.ThemaId, E.BeratungsartId, E.Einheit, E.Datum,\n"
                   "  E.Anmerkung, E.TerminArtId, E.Methoden,\n"
                   "  B.Name BetreuerName, T.Name ThemaName, A.Name BeratungsartName, M.Name TerminartName,\n"
                   "  K.Vorname, K.Nachname, K.Nummer, K.Pseudonym\n"
                   "from Einzelkontakt E\n"
                   "join Betreuer B on B.Id = E.BetreuerId\n"
                   "join Thema T on T.Id = E.ThemaId\n"
                   "join Beratungsart A on A.Id = E.BeratungsartId\n"
                   "join EinzelKlient K on K.Id = E.KlientId\n"
                   "join TerminArt M on M.Id = E.TerminArtId\n");

// A user restricted to the own contacts reads only those of the counsellor acted as.
const QString kOwnOnly = QStringLiteral("and ((:AlleBetreuer = 1) or (E.BetreuerId = :BetreuerId))\n");

QString ansicht(const char* column)
{
  return kSelect +
         QStringLiteral("where (E.Datum between :DatumVon and :DatumBis)\nand (E.%1 = :SelectorId)\n")
             .arg(QLatin1String(column)) +
         kOwnOnly + QStringLiteral(";");
}

}  // namespace

TDMEinzelkontakt::TDMEinzelkontakt()
{
  for (TQuery* q : {&FEnumerateBeratungsart, &FEnumerateThema, &FEnumerateBetreuer, &FEnumerateBeforeDate})
    RegisterQuery(q);
  SetGeneratorName(QStringLiteral("GEN_EINZELKONTAKTID"));
  FLookup.SetSql(kSelect + QStringLiteral("where E.Id = :Id;"));
  FInsert.SetSql(
      QStringLiteral("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit,\n"
                     "  Datum, Anmerkung, TerminArtId, Methoden)\n"
                     "values (:Id, :KlientId, :BetreuerId, :ThemaId, :BeratungsartId, :Einheit,\n"
                     "  :Datum, :Anmerkung, :TerminArtId, :Methoden);"));
  FUpdate.SetSql(QStringLiteral("update Einzelkontakt\n"
                                "set KlientId = :KlientId,\n"
                                "  BetreuerId = :BetreuerId,\n"
                                "  ThemaId = :ThemaId,\n"
                                "  BeratungsartId = :BeratungsartId,\n"
                                "  Einheit = :Einheit,\n"
                                "  Datum = :Datum,\n"
                                "  Anmerkung = :Anmerkung,\n"
                                "  TerminArtId = :TerminArtId,\n"
                                "  Methoden = :Methoden\n"
                                "where Id = :Id;"));
  FDelete.SetSql(QStringLiteral("delete from Einzelkontakt\nwhere Id = :Id;"));
  // The contacts of a client in the order they took place.
  FEnumerate.SetSql(kSelect + QStringLiteral("where (E.KlientId = :SelectorId)\n") + kOwnOnly +
                    QStringLiteral("order by E.Datum, E.Id;"));
  FEnumerateBeratungsart.SetSql(ansicht("BeratungsartId"));
  FEnumerateThema.SetSql(ansicht("ThemaId"));
  FEnumerateBetreuer.SetSql(ansicht("BetreuerId"));
  FEnumerateBeforeDate.SetSql(kSelect + QStringLiteral("where (E.Datum < :Stichtag)\n") + kOwnOnly +
                              QStringLiteral("order by E.Datum;"));

  RegisterFilter(TEnumerateForKlientFull::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  RegisterFilter(TEnumerateForKlientShort::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  RegisterFilter(TEnumerateFilterAnsichtBeratungsart::StaticClass(), &FEnumerateBeratungsart, &TDMBaseBO::FillAnsicht);
  RegisterFilter(TEnumerateFilterAnsichtThema::StaticClass(), &FEnumerateThema, &TDMBaseBO::FillAnsicht);
  RegisterFilter(TEnumerateFilterAnsichtBetreuer::StaticClass(), &FEnumerateBetreuer, &TDMBaseBO::FillAnsicht);
  RegisterFilter(TEnumerateFilterByDate::StaticClass(), &FEnumerateBeforeDate, &TDMBaseBO::FillStichtag);
}

void TDMEinzelkontakt::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOEinzelkontakt&>(bo);
  k.KlientId = query.field("KlientId").asInt();
  k.BetreuerId = query.field("BetreuerId").asInt();
  k.ThemaId = query.field("ThemaId").asInt();
  k.BeratungsartId = query.field("BeratungsartId").asInt();
  k.TerminartId = query.field("TerminArtId").asInt();
  k.Einheit = OptionalKey(query.field("Einheit"), 0);
  k.Datum = query.field("Datum").asDate();
  k.Anmerkung = OptionalText(query.field("Anmerkung"));
  k.Methode = OptionalText(query.field("Methoden"), QStringLiteral("Keine Angabe"));
  k.BetreuerName = query.field("BetreuerName").asText();
  k.ThemaName = query.field("ThemaName").asText();
  k.BeratungsartName = query.field("BeratungsartName").asText();
  k.TerminartName = query.field("TerminartName").asText();
  k.KlientName =
      FormatKlientName(OptionalText(query.field("Vorname")), OptionalText(query.field("Nachname")),
                       OptionalText(query.field("Nummer")), OptionalText(query.field("Pseudonym")), NurNummer());
}

void TDMEinzelkontakt::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& k = static_cast<const TBOEinzelkontakt&>(bo);
  query.setInt(QStringLiteral("KlientId"), k.KlientId);
  query.setInt(QStringLiteral("BetreuerId"), k.BetreuerId);
  query.setInt(QStringLiteral("ThemaId"), k.ThemaId);
  query.setInt(QStringLiteral("BeratungsartId"), k.BeratungsartId);
  query.setInt(QStringLiteral("Einheit"), k.Einheit);
  query.setDate(QStringLiteral("Datum"), k.Datum);
  query.setText(QStringLiteral("Anmerkung"), k.Anmerkung);
  query.setInt(QStringLiteral("TerminArtId"), k.TerminartId);
  query.setText(QStringLiteral("Methoden"), k.Methode);
}

std::unique_ptr<TBOBase> TDMEinzelkontakt::CreateNewBO()
{
  return std::make_unique<TBOEinzelkontakt>();
}

void TDMEinzelkontakt::TransferToStrings(fb::Query&, TStringList&)
{
  throw EPersistenceNotImplementedException(QStringLiteral("TDMEinzelkontakt.TransferToTStrings nicht implementiert"));
}

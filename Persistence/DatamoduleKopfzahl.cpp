/*
 * Holds the parts shared by the head-count data modules. TDMKopfzahlKontakt maps the four head
 * counts, the age and the kind of counselling between query and business object, and refuses
 * negative values before binding any parameter. TDMOutreachTermin::SetupTermin builds the pick
 * list, lookup, listing, deletion and flag statements of one named date table from its table name,
 * select list and alias. It also registers the filters and the dependency check for entries that
 * refer to a date. SetActive then touches only the active flag through the statement built there.
 */
#include "Persistence/DatamoduleKopfzahl.h"

#include "BusinessObjects/BOKopfzahl.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"

void TDMKopfzahlKontakt::RequireNotNegative(int value, const QString& field)
{
  // The German message names the field and its value. For field "Alter" and value -3, the text
  // reads „Alter“ darf nicht negativ sein (-3), followed by the fixed sentence.
  if (value < 0)
    throw EPersistenceException(
        QStringLiteral("„%1“ darf nicht negativ sein (%2). Nichts wurde gespeichert.").arg(field).arg(value));
}

void TDMKopfzahlKontakt::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  // The base part is read first; the head-count fields are added on top of it.
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& k = static_cast<TBOKopfzahlKontakt&>(bo);
  k.AnzahlMaennlich = query.field("AnzahlMaennlich").asInt();
  k.AnzahlWeiblich = query.field("AnzahlWeiblich").asInt();
  k.AnzahlDivers = query.field("AnzahlDivers").asInt();
  k.AnzahlKeineAngabe = query.field("AnzahlKeineAngabe").asInt();
  k.Alter = query.field("KlientAlter").asInt();
  k.BeratungsartId = query.field("BeratungsartId").asInt();
  // The name comes from the select list only; FromBOToQuery writes back only the id.
  k.BeratungsartName = query.field("BeratungsartName").asText();
}

void TDMKopfzahlKontakt::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  const auto& k = static_cast<const TBOKopfzahlKontakt&>(bo);
  // All five checks run before any parameter is set, so a refused entry leaves the query's
  // parameters untouched.
  RequireNotNegative(k.AnzahlMaennlich, QStringLiteral("Anzahl männlich"));
  RequireNotNegative(k.AnzahlWeiblich, QStringLiteral("Anzahl weiblich"));
  RequireNotNegative(k.AnzahlDivers, QStringLiteral("Anzahl divers"));
  RequireNotNegative(k.AnzahlKeineAngabe, QStringLiteral("Anzahl keine Angabe"));
  RequireNotNegative(k.Alter, QStringLiteral("Alter"));
  query.setInt(QStringLiteral("AnzahlMaennlich"), k.AnzahlMaennlich);
  query.setInt(QStringLiteral("AnzahlWeiblich"), k.AnzahlWeiblich);
  query.setInt(QStringLiteral("AnzahlDivers"), k.AnzahlDivers);
  query.setInt(QStringLiteral("AnzahlKeineAngabe"), k.AnzahlKeineAngabe);
  // The age is stored in the column KlientAlter.
  query.setInt(QStringLiteral("KlientAlter"), k.Alter);
  query.setInt(QStringLiteral("BeratungsartId"), k.BeratungsartId);
}

void TDMKopfzahlKontakt::TransferToStrings(fb::Query&, TStringList&)
{
  throw EPersistenceNotImplementedException(
      QStringLiteral("%1.TransferToString nicht implementiert.").arg(ModuleName()));
}

void TDMOutreachTermin::SetupTermin(const QString& table, const QString& generator, const QString& select,
                                    const QString& alias, const QString& kontakte, const QString& keyColumn,
                                    const QString& dependencyFormat)
{
  SetGeneratorName(generator);
  // Row 0 is excluded. The pick list uses :AlleAktivInaktiv, whereas the listing below uses
  // :AlleStatus, so each filler must bind the name its statement expects.
  FEnumerateToStrings.SetSql(QStringLiteral("Select Id, Name from %1 where (Id<>0) and "
                                            "(( :AlleAktivInaktiv = 1) or (IstAktiv = :IstAktiv)) "
                                            "and (( :AlleBetreuer = 1) or (BetreuerId = :BetreuerId));")
                                 .arg(table));
  // The select is concatenated directly with "where", so it must end in a newline or a space.
  FLookup.SetSql(select + QStringLiteral("where %1.Id = :Id;").arg(alias));
  FEnumerate.SetSql(select +
                    QStringLiteral("where\n(%1.Id <> 0) and\n((:AlleStatus = 1) or (%1.IstAktiv = :IstAktiv)) and\n"
                                   "((:AlleBetreuer = 1) or (%1.BetreuerId = :BetreuerId));")
                        .arg(alias));
  FDelete.SetSql(QStringLiteral("delete from %1\nwhere Id = :Id;").arg(table));
  RegisterFilter(TEnumerateFilterSelector::StaticClass(), &FEnumerate, &TDMBaseBO::FillSelector);
  // The deletion wizard's dates before a cut-off, by the beginning of the name when one is given.
  FEnumerateVorStichtag.SetSql(
      select + QStringLiteral("where\n(%1.Id <> 0) and (%1.Datum < :Stichtag) and\n"
                              "((:AlleBezeichnungen = 'T') or (upper(%1.Name) starting with :PrefixBezeichnung)) and\n"
                              "((:AlleBetreuer = 1) or (%1.BetreuerId = :BetreuerId))\n"
                              "order by %1.Datum, %1.Name;")
                   .arg(alias));
  FSetActive.SetSql(QStringLiteral("update %1\nset IstAktiv = :IstAktiv\nwhere Id = :Id;").arg(table));
  RegisterQuery(&FEnumerateVorStichtag);
  RegisterQuery(&FSetActive);
  // Both filter classes run the same cut-off statement, each with its own filler.
  RegisterFilter(TEnumerateFilterByDate::StaticClass(), &FEnumerateVorStichtag, &TDMBaseBO::FillStichtag);
  RegisterFilter(TEnumerateFilterBezeichnungByExample::StaticClass(), &FEnumerateVorStichtag,
                 &TDMBaseBO::FillBezeichnungVorStichtag);
  // The database deletes the entries with their date: the question names them.
  AddDependency(dependencyFormat,
                QStringLiteral("select count(*) Anzahl\nfrom %1\nwhere %2 = :Id;").arg(kontakte, keyColumn));
  SetupNamed(table, true);
}

void TDMOutreachTermin::SetActive(TBOBase& bo, bool active)
{
  // Only IstAktiv is updated through FSetActive, so the date's other fields stay as stored.
  UpdateActiveFlag(FSetActive, bo, active);
}

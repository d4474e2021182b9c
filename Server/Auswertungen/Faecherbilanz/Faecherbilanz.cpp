/*
 * Counts the clients of the period per group of fields of study, taking main fields only and
 * clients of status S or F, into a one-column TListe with sums and shares. A last row adds the
 * head count of clients with status U. DoEvaluate merges two result sets, both sorted by
 * PosInList: the counts of groups that have clients, and the list of all groups with an Id above
 * 0. TransferToReport writes the list as one table under a section. The exported functions let the
 * component registry enter, remove and create the class.
 */
#include "Server/Auswertungen/Faecherbilanz/Faecherbilanz.h"

#include "Server/Auswertungen/Common/EvaluatorQuery.h"

// Keeps kFormat's literal 199 equal to the named flags: bits 0, 1, 2, 6 and 7 give 1+2+4+64+128.
static_assert(TZAL3Faecherbilanz::kFormat ==
              (listFormat(lfColHeader) | listFormat(lfRowHeader) | listFormat(lfColSums) | listFormat(lfColPercentage) |
               listFormat(lfZeroAsDash)));

QString TZAL3Faecherbilanz::description() const
{
  return QStringLiteral("Gruppen von Studienrichtungen");
}

void TZAL3Faecherbilanz::DoEvaluate(IZAL3Connection* connection, const QDate& /*from*/, const QDate& /*to*/)
{
  // Sitzung already holds only the period.
  zal3::Query anzahlen(
      connection,
      QStringLiteral(
          "select cast(count(E.Id) as Integer) Anzahl, S.PosInList, S.Id GruppeId from EinzelKlient E   "
          "join gewaehltesStudium G on G.KlientId=E.Id   join ZStudienrichtungStudiengruppe Z     "
          "on Z.StudienrichtungId = G.StudienrichtungId   join Studienrichtungsgruppe S     "
          "on S.Id = Z.StudienrichtungsgruppeId   join Klient K on K.Id = G.KlientId "
          "where E.Id in (Select KlientId from Sitzung)   and (G.IstHauptfach='T')   and K.Status in ('S','F') "
          "group by S.Id, S.PosInList order by S.PosInList;"));
  zal3::Query gruppen(
      connection,
      QStringLiteral("Select ID, Name, PosInList from Studienrichtungsgruppe where Id>0 order by PosInList;"));

  FListe = std::make_unique<TListe>(1, kFormat);
  FListe->setColHeader(0, QStringLiteral("Anzahl"));

  auto gruppenName = [&] { return textOrEmpty(gruppen.value(QStringLiteral("Name"))); };
  anzahlen.open();
  gruppen.open();
  while (!anzahlen.eof()) {
    nextRecord();
    const int position = intOrDefault(anzahlen.value(QStringLiteral("PosInList")), 0);
    // Groups that lie before the current count's position have no clients and get a 0 row. With
    // counts at positions 2 and 5 and groups 1 to 6, groups 1, 3 and 4 get 0 here and group 6 gets
    // 0 after the loop.
    while (!gruppen.eof() && intOrDefault(gruppen.value(QStringLiteral("PosInList")), 0) < position) {
      FListe->addRow(gruppenName(), {0});
      gruppen.next();
    }
    // After the skip, both cursors must stand on the same group. A counted group that is absent
    // from the group list, such as one with Id 0 or below, ends the evaluation with this error.
    if (gruppen.eof() || intOrDefault(gruppen.value(QStringLiteral("ID")), 0) !=
                             intOrDefault(anzahlen.value(QStringLiteral("GruppeId")), 0))
      throw zal3::Error(ZE_FAIL, QStringLiteral("Fehlerhafte Listenposition"));
    FListe->addRow(gruppenName(), {intOrDefault(anzahlen.value(QStringLiteral("Anzahl")), 0)});
    anzahlen.next();
    gruppen.next();
  }
  while (!gruppen.eof()) {
    FListe->addRow(gruppenName(), {0});
    gruppen.next();
  }
  anzahlen.close();
  gruppen.close();

  // Head-count rows with status "U" count with their head count.
  zal3::Query ohneAngabe(connection, QStringLiteral("Select sum(Anzahl) as Summe from Klient K where (K.Status = 'U')  "
                                                    " and (K.Id in (Select KlientId from Sitzung));"));
  ohneAngabe.open();
  // No row, or a null sum when no client has status U, gives 0.
  const int summe = ohneAngabe.eof() ? 0 : intOrDefault(ohneAngabe.value(QStringLiteral("Summe")), 0);
  ohneAngabe.close();
  FListe->addRow(QStringLiteral("Studierende ohne Angabe"), {summe});
}

void TZAL3Faecherbilanz::TransferToReport(IZAL3Report* report)
{
  zal3::check(report->BeginSection(zal3::InStr(QStringLiteral("Gruppen von Studienrichtungen"))));
  ZVariant table;
  ZVariantInit(&table);
  ZResult r = zal3::tableFromRows(FListe->ToTabelle(), &table);
  if (ZSUCCEEDED(r))
    r = report->AddTable(&table, 35,
                         zal3::InStr(QStringLiteral("Es werden nur Hauptstudienrichtungen berücksichtigt.")));
  // The variant is released whether or not AddTable ran; check then throws the first failure.
  ZVariantClear(&table);
  zal3::check(r);
}

// --- module entry points ---------------------------------------------------------

ZAL3_EXPORT ZResult DllRegisterServer()
{
  // runEntries of the component registry calls this entry by name.
  return zal3::registerClass(CLSID_ZAL3Faecherbilanz, QStringLiteral("ZAL3Faecherbilanz"),
                             QStringLiteral("Auswertung nach der Studienrichtung (ZAL3)"), CATID_ZAL3Evaluators,
                             zal3::evaluatorCategoryDescription(), reinterpret_cast<const void*>(&DllRegisterServer));
}

ZAL3_EXPORT ZResult DllUnregisterServer()
{
  return zal3::unregisterClass(CLSID_ZAL3Faecherbilanz, CATID_ZAL3Evaluators);
}

ZAL3_EXPORT ZResult ZAL3GetClassObject(const ZGuid* clsid, const ZGuid* iid, void** object)
{
  // createInstance of the component registry finds this factory by its name.
  return zal3::createObject<TZAL3Faecherbilanz>(clsid, CLSID_ZAL3Faecherbilanz, "Faecherbilanz", iid, object);
}

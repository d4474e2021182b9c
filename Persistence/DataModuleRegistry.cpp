// The registration of every business-object class with its data modules.
#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOBerechtigung.h"
#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOEinzelkontakt.h"
#include "BusinessObjects/BOGruppe.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOKlient.h"
#include "BusinessObjects/BOStudienChecker.h"
#include "BusinessObjects/BOVeranstaltung.h"
#include "BusinessObjects/BOWorkshop.h"
#include "BusinessObjects/BOZuordnung.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/DatamoduleAnwender.h"
#include "Persistence/DatamoduleBetreuer.h"
#include "Persistence/DatamoduleEinzelkontakt.h"
#include "Persistence/DatamoduleGruppe.h"
#include "Persistence/DatamoduleKataloge.h"
#include "Persistence/DatamoduleKlient.h"
#include "Persistence/DatamoduleKlientInfo.h"
#include "Persistence/DatamoduleStudienChecker.h"
#include "Persistence/DatamoduleVeranstaltung.h"
#include "Persistence/DatamoduleWorkshop.h"
#include "Persistence/DatamoduleZuordnung.h"

// Each call names a business-object class and the data-module type given after it. Four entries
// (the Fakultaet, Studienrichtungsgruppe, AlternativeKategorie and Anwender classes) name one more
// module type as a third argument.
void RegisterDataModules(TDatabaseLayer& layer)
{
  layer.Add<TBOBeratungsart, TDMBeratungsart>();
  layer.Add<TBOBeratungsartBericht, TDMBeratungsartBericht>();
  layer.Add<TBOBetreuerArt, TDMBetreuerArt>();
  layer.Add<TBOGruppeArt, TDMGruppeArt>();
  layer.Add<TBOThema, TDMThema>();
  layer.Add<TBOFamilienstand, TDMFamilienstand>();
  layer.Add<TBOOrt, TDMOrt>();
  layer.Add<TBOTerminart, TDMTerminArt>();
  layer.Add<TBOUniversitaet, TDMUniversitaet>();
  layer.Add<TBOFakultaet, TDMFakultaet, TDMAssociationFakultaet>();
  layer.Add<TBOStudienrichtung, TDMStudienrichtung>();
  layer.Add<TBOStudienrichtungsgruppe, TDMStudienrichtungsgruppe, TDMAssociationGruppe>();
  layer.Add<TBOAlternativeKategorie, TDMAlternativeKategorie, TDMAssociationAlternative>();
  layer.Add<TBOAlternativeZuordnung, TDMAlternativeZuordnung>();
  layer.Add<TBOBetreuer, TDMBetreuer>();
  layer.Add<TBOAnwender, TDMAnwender, TDMBerechtigungAssoc>();
  layer.Add<TBOBerechtigung, TDMBerechtigungBO>();
  layer.Add<TBOWorkshopTermin, TDMWorkshopTermin>();
  layer.Add<TBOWorkshopKontakt, TDMWorkshopKontakt>();
  layer.Add<TBOVeranstaltungTermin, TDMVeranstaltungTermin>();
  layer.Add<TBOVeranstaltungKontakt, TDMVeranstaltungKontakt>();
  layer.Add<TBOStudienChecker, TDMStudienChecker>();
  layer.Add<TBOSchule, TDMSchule>();
  // The client has three business-object classes, TBOKlientFull, TBOKlientForList and
  // TBOKlientShort, and each one has a data module of its own.
  layer.Add<TBOKlientFull, TDMEinzelklient>();
  layer.Add<TBOKlientForList, TDMKlientForList>();
  layer.Add<TBOKlientShort, TDMKlientShort>();
  layer.Add<TBOGewaehltesStudium, TDMGewaehltesStudium>();
  layer.Add<TBOSitzung, TDMSitzung>();
  layer.Add<TBOHauptThema, TDMHauptThema>();
  // The five lookup classes each get their own data module.
  layer.Add<TBOLookupVorname, TDMLookupVorname>();
  layer.Add<TBOLookupStaatsbuergerschaft, TDMLookupStaatsbuergerschaft>();
  layer.Add<TBOLookupStrasse, TDMLookupStrasse>();
  layer.Add<TBOLookupAnmerkung, TDMLookupAnmerkung>();
  layer.Add<TBOLookupMethode, TDMLookupMethode>();
  layer.Add<TBOKlientLetzterBetreuer, TDMKlientLetzterBetreuer>();
  layer.Add<TBOStudentStudienrichtungen, TDMStudentStudienrichtungen>();
  layer.Add<TBOEinzelkontakt, TDMEinzelkontakt>();
  layer.Add<TBOGruppeInformation, TDMGruppeInformation>();
  layer.Add<TBOGruppeTermin, TDMGruppeTermin>();
  layer.Add<TBOGruppeKontakt, TDMGruppeKontakt>();
  layer.Add<TBOKlientGruppe, TDMKlientGruppe>();
}

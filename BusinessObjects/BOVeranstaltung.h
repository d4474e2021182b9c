#pragma once

#include "BusinessObjects/BOKopfzahl.h"

// An event date (information stand, talk): its units belong to the date.
class TBOVeranstaltungTermin : public TBONamed {
  VELMORA_DATA_CLASS(TBOVeranstaltungTermin, TBONamed, "BOVeranstaltung")

public:
  TBOVeranstaltungTermin()
  {
    AddData("Datum", &Datum);
    AddData("Einheit", &Einheit);
    AddData("BetreuerId", &BetreuerId);
    AddData("BetreuerName", &BetreuerName);
    AddData("Anmerkung", &Anmerkung);
    AddData("IstAktiv", &IstAktiv);
  }
  QDate Datum = QDate::currentDate();
  int Einheit = 1;
  int BetreuerId = -1;
  QString BetreuerName;
  QString Anmerkung;
  bool IstAktiv = false;
};

// The head counts of one group of visitors of an event date.
class TBOVeranstaltungKontakt : public TBOKopfzahlKontakt {
  VELMORA_DATA_CLASS(TBOVeranstaltungKontakt, TBOKopfzahlKontakt, "BOVeranstaltung")

public:
  TBOVeranstaltungKontakt() : TBOKopfzahlKontakt(20)
  {
    AddData("VeranstaltungTerminId", &VeranstaltungTerminId);
    AddData("ThemaId", &ThemaId);
    AddData("ThemaName", &ThemaName);
    AddData("Anmerkung", &Anmerkung);
    AddEnumData("Studienstatus", &Studienstatus);
  }
  int VeranstaltungTerminId = -1;
  int ThemaId = -1;
  QString ThemaName;
  QString Anmerkung;
  TStudienstatus Studienstatus = TStudienstatus::ssWerber;
};

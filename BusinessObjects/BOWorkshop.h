#pragma once

#include "BusinessObjects/BOKopfzahl.h"

// A workshop: a named date led by a counsellor on a theme.
class TBOWorkshopTermin : public TBONamed {
  VELMORA_DATA_CLASS(TBOWorkshopTermin, TBONamed, "BOWorkshop")

public:
  TBOWorkshopTermin()
  {
    AddData("Datum", &Datum);
    AddData("BetreuerId", &BetreuerId);
    AddData("BetreuerName", &BetreuerName);
    AddData("ThemaId", &ThemaId);
    AddData("ThemaName", &ThemaName);
    AddData("IstAktiv", &IstAktiv);
  }
  QDate Datum;
  int BetreuerId = -1;
  QString BetreuerName;
  int ThemaId = -1;
  QString ThemaName;
  bool IstAktiv = false;
};

// The head counts of one group of participants of a workshop.
class TBOWorkshopKontakt : public TBOKopfzahlKontakt {
  VELMORA_DATA_CLASS(TBOWorkshopKontakt, TBOKopfzahlKontakt, "BOWorkshop")

public:
  TBOWorkshopKontakt() : TBOKopfzahlKontakt(18)
  {
    AddData("WorkShopTerminId", &WorkShopTerminId);
    AddData("Einheit", &Einheit);
    AddEnumData("Studienstatus", &Studienstatus);
  }
  int WorkShopTerminId = -1;
  int Einheit = 0;
  TStudienstatus Studienstatus = TStudienstatus::ssWerber;
};

#pragma once

#include "BusinessObjects/BOKopfzahl.h"

// One study-checker session at a school.
class TBOStudienChecker : public TBOKopfzahlKontakt {
  VELMORA_DATA_CLASS(TBOStudienChecker, TBOKopfzahlKontakt, "BOStudienChecker")

public:
  TBOStudienChecker() : TBOKopfzahlKontakt(18)
  {
    AddData("Datum", &Datum);
    AddData("Schule", &Schule);
    AddData("Einheit", &Einheit);
    AddData("BetreuerId", &BetreuerId);
    AddData("BetreuerName", &BetreuerName);
    AddData("ThemaId", &ThemaId);
    AddData("ThemaName", &ThemaName);
  }
  // The school as the selector's school list names it.
  QString SchuleForFilter() const { return Schule.isEmpty() ? QStringLiteral("(Keine Angabe)") : Schule; }

  QDate Datum;
  QString Schule;
  int Einheit = 0;
  int BetreuerId = -1;
  QString BetreuerName;
  int ThemaId = -1;
  QString ThemaName;
};

// Only the class key of the school pick list (every school text used so far).
class TBOSchule : public TBOBase {
  VELMORA_DATA_CLASS(TBOSchule, TBOBase, "BOStudienChecker")
};

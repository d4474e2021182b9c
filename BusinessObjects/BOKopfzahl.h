#pragma once

#include "Framework/Base/DataObject.h"

// An anonymous entry of the outreach work: how many people of each sex came,
// their typical age and the kind of counselling. No person is recorded; the
// database keeps one head-count row per sex behind the entry's view.
class TBOKopfzahlKontakt : public TBOBase {
  VELMORA_DATA_CLASS(TBOKopfzahlKontakt, TBOBase, "BOKopfzahl")

public:
  explicit TBOKopfzahlKontakt(int alter = 18) : Alter(alter)
  {
    AddData("AnzahlMaennlich", &AnzahlMaennlich);
    AddData("AnzahlWeiblich", &AnzahlWeiblich);
    AddData("AnzahlDivers", &AnzahlDivers);
    AddData("AnzahlKeineAngabe", &AnzahlKeineAngabe);
    AddData("Alter", &Alter);
    AddData("BeratungsartId", &BeratungsartId);
    AddData("BeratungsartName", &BeratungsartName);
  }
  int Gesamt() const { return AnzahlMaennlich + AnzahlWeiblich + AnzahlDivers + AnzahlKeineAngabe; }

  int AnzahlMaennlich = 0;
  int AnzahlWeiblich = 0;
  int AnzahlDivers = 0;
  int AnzahlKeineAngabe = 0;
  int Alter;
  int BeratungsartId = -1;
  QString BeratungsartName;
};

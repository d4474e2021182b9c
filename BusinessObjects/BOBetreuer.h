#pragma once

#include "Framework/Base/DataObject.h"

// A counsellor: the staff member to whom work is attributed.
class TBOBetreuer : public TBONamed {
  VELMORA_DATA_CLASS(TBOBetreuer, TBONamed, "BOBetreuer")

public:
  TBOBetreuer()
  {
    AddData("BetreuerArtId", &BetreuerArtId);
    AddData("BetreuerArtName", &BetreuerArtName);
    AddData("IstAktiv", &IstAktiv);
  }
  int BetreuerArtId = -1;
  QString BetreuerArtName;
  bool IstAktiv = true;
};

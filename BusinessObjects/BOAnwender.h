#pragma once

#include "Framework/Base/DataObject.h"

// A program user (table Anwender). Id -1: nobody is logged in.
class TBOAnwender : public TBONamed {
  VELMORA_DATA_CLASS(TBOAnwender, TBONamed, "BOAnwender")

public:
  TBOAnwender()
  {
    AddData("Passwort", &Passwort);
    AddData("BetreuerId", &BetreuerId);
    AddData("BetreuerName", &BetreuerName);
    AddData("IstEingeschraenkt", &IstEingeschraenkt);
  }
  QString Passwort;
  int BetreuerId = -1;
  QString BetreuerName;
  bool IstEingeschraenkt = false;
  // Not data: an empty Passwort normally means "keep the stored one"; set this
  // to store the empty password on purpose.
  bool PasswortSetzen = false;
};

/*
 * Pairs a name with an integer value, both registered as data fields; Wert starts at -1.
 */
#pragma once

#include "Framework/Base/DataObject.h"

// One row of VersionInfo.
class TBODataVersion : public TBOBase {
  VELMORA_DATA_CLASS(TBODataVersion, TBOBase, "BODataVersion")

public:
  TBODataVersion()
  {
    AddData("Name", &Name);
    AddData("Wert", &Wert);
  }
  QString Name;
  int Wert = -1;
};

#pragma once

// Alternative groupings of the fields of study: a named grouping and its
// ordered categories, for evaluations by units of the centre's own choosing.

#include "Framework/Base/DataObject.h"

class TBOAlternativeZuordnung : public TBONamed {
  VELMORA_DATA_CLASS(TBOAlternativeZuordnung, TBONamed, "BOZuordnung")

public:
  TBOAlternativeZuordnung() { AddData("IstAktiv", &IstAktiv); }
  bool IstAktiv = true;  // PosInList is not stored
};

class TBOAlternativeKategorie : public TBONamed {
  VELMORA_DATA_CLASS(TBOAlternativeKategorie, TBONamed, "BOZuordnung")

public:
  TBOAlternativeKategorie() { AddData("ZuordnungId", &ZuordnungId); }
  int ZuordnungId = -1;  // the grouping
};

// A category of a grouping and its copy in a new grouping.
struct TAltNeu {
  int KategorieAltId = -1;
  int KategorieNeuId = -1;
};

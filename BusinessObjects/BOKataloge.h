/*
 * Declares the catalogue entry types, each a named object registered under the same class group
 * label. Entries with fields of their own register them in their constructors so they travel with
 * the name and key. Several pair an id with its name beside it, two carry a single flag, and one a
 * postal code.
 */
#pragma once

// The named catalogues: every entry has a key, a name and a list position;
// some carry a few fields of their own.

#include "Framework/Base/DataObject.h"

class TBOBeratungsart : public TBONamed {
  VELMORA_DATA_CLASS(TBOBeratungsart, TBONamed, "BOKataloge")

public:
  TBOBeratungsart()
  {
    // The session categories and the event categories are kept as two separate id and name pairs.
    AddData("BeratungsartBerichtId", &BeratungsartBerichtId);
    AddData("BeratungsartBerichtName", &BeratungsartBerichtName);
    AddData("VBeratungsartBerichtId", &VBeratungsartBerichtId);
    AddData("VBeratungsartBerichtName", &VBeratungsartBerichtName);
  }
  int BeratungsartBerichtId = -1;  // report category of single, group and workshop sessions
  QString BeratungsartBerichtName;
  int VBeratungsartBerichtId = -1;  // report category of events
  QString VBeratungsartBerichtName;
};

// No fields beyond the named base; the same holds for the other entries without a constructor
// below.
class TBOBeratungsartBericht : public TBONamed {
  VELMORA_DATA_CLASS(TBOBeratungsartBericht, TBONamed, "BOKataloge")
};

class TBOBetreuerArt : public TBONamed {
  VELMORA_DATA_CLASS(TBOBetreuerArt, TBONamed, "BOKataloge")
};

class TBOGruppeArt : public TBONamed {
  VELMORA_DATA_CLASS(TBOGruppeArt, TBONamed, "BOKataloge")

public:
  TBOGruppeArt()
  {
    // Both ids start at -1 and each is stored with its name next to it.
    AddData("ThemaId", &ThemaId);
    AddData("ThemaName", &ThemaName);
    AddData("BeratungsartId", &BeratungsartId);
    AddData("BeratungsartName", &BeratungsartName);
  }
  int ThemaId = -1;
  QString ThemaName;
  int BeratungsartId = -1;
  QString BeratungsartName;
};

class TBOThema : public TBONamed {
  VELMORA_DATA_CLASS(TBOThema, TBONamed, "BOKataloge")
};

class TBOFamilienstand : public TBONamed {
  VELMORA_DATA_CLASS(TBOFamilienstand, TBONamed, "BOKataloge")
};

class TBOOrt : public TBONamed {
  VELMORA_DATA_CLASS(TBOOrt, TBONamed, "BOKataloge")

public:
  TBOOrt() { AddData("PLZ", &PLZ); }
  QString PLZ;
};

class TBOTerminart : public TBONamed {
  VELMORA_DATA_CLASS(TBOTerminart, TBONamed, "BOKataloge")

public:
  // The flag starts false for a new entry.
  TBOTerminart() { AddData("IsStandard", &IsStandard); }
  bool IsStandard = false;
};

class TBOUniversitaet : public TBONamed {
  VELMORA_DATA_CLASS(TBOUniversitaet, TBONamed, "BOKataloge")

public:
  TBOUniversitaet() { AddData("IstZusammengefasst", &IstZusammengefasst); }
  bool IstZusammengefasst = false;
};

class TBOFakultaet : public TBONamed {
  VELMORA_DATA_CLASS(TBOFakultaet, TBONamed, "BOKataloge")

public:
  TBOFakultaet()
  {
    // Links a faculty to a university by key, with the university's name alongside.
    AddData("UniversitaetId", &UniversitaetId);
    AddData("UniversitaetName", &UniversitaetName);
  }
  int UniversitaetId = -1;
  QString UniversitaetName;
};

class TBOStudienrichtung : public TBONamed {
  VELMORA_DATA_CLASS(TBOStudienrichtung, TBONamed, "BOKataloge")
};

class TBOStudienrichtungsgruppe : public TBONamed {
  VELMORA_DATA_CLASS(TBOStudienrichtungsgruppe, TBONamed, "BOKataloge")
};

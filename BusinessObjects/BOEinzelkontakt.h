#pragma once

#include "Framework/Base/DataObject.h"

// One counselling appointment with one client: who counselled, when, for how
// many units, on which topic, in which kind of counselling and appointment,
// the methods and content, and a note. The names are read with the contact.
class TBOEinzelkontakt : public TBOBase {
  VELMORA_DATA_CLASS(TBOEinzelkontakt, TBOBase, "BOEinzelkontakt")

public:
  TBOEinzelkontakt()
  {
    AddData("BeratungsartId", &BeratungsartId);
    AddData("BetreuerId", &BetreuerId);
    AddData("ThemaId", &ThemaId);
    AddData("KlientId", &KlientId);
    AddData("Einheit", &Einheit);
    AddData("Anmerkung", &Anmerkung);
    AddData("Datum", &Datum);
    AddData("ThemaName", &ThemaName);
    AddData("BetreuerName", &BetreuerName);
    AddData("BeratungsartName", &BeratungsartName);
    AddData("TerminartName", &TerminartName);
    AddData("KlientName", &KlientName);
    AddData("TerminartId", &TerminartId);
    AddData("Methode", &Methode);
  }
  int BeratungsartId = -1;
  int BetreuerId = -1;
  int ThemaId = -1;
  int KlientId = -1;
  int Einheit = 1;  // counselling units, 0 to 99
  QString Anmerkung;
  QDate Datum = QDate::currentDate();
  QString ThemaName;
  QString BetreuerName;
  QString BeratungsartName;
  QString TerminartName;
  QString KlientName;  // the client display text
  int TerminartId = -1;
  QString Methode;
};

#pragma once

// Filters over groups and their dates: the groups of a kind (the overview) and
// the dates of a group within a period.

#include "Framework/Base/Filters.h"

#include <QDate>

// The groups of one kind (-1: none).
class TFilterGruppeInformationNachGruppeArt : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TFilterGruppeInformationNachGruppeArt, TEnumerateFilterBase, "GruppeFilters")

public:
  TFilterGruppeInformationNachGruppeArt() { AddData("GruppeArtId", &GruppeArtId); }
  int GruppeArtId = -1;
};

// The dates of the selected group from Von to Bis, both included, of every status.
class TFilterGruppeTerminNachInformationUndDatum : public TEnumerateFilterSelector {
  VELMORA_DATA_CLASS(TFilterGruppeTerminNachInformationUndDatum, TEnumerateFilterSelector, "GruppeFilters")

public:
  TFilterGruppeTerminNachInformationUndDatum()
  {
    Status = TActiveStatus::asAll;
    AddData("Von", &Von);
    AddData("Bis", &Bis);
  }
  QDate Von;
  QDate Bis;
};

#pragma once

#include "Framework/Base/DataObject.h"
#include "Framework/Base/Domain.h"

#include <QList>
#include <QStringList>
#include <memory>

// A filter says which rows an enumeration returns: its class selects the
// module's query, its values fill the query's parameters.
class TEnumerateFilterBase : public TDataObject {
  VELMORA_DATA_CLASS(TEnumerateFilterBase, TDataObject, "Filters")
};

class TEnumerateFilterNoFilter : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterNoFilter, TEnumerateFilterBase, "Filters")
};

class TEnumerateFilterOnlyActiveFilter : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterOnlyActiveFilter, TEnumerateFilterBase, "Filters")
};

class TEnumerateToStringsFilter : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateToStringsFilter, TEnumerateFilterBase, "Filters")

public:
  TEnumerateToStringsFilter() { AddEnumData("ActiveStatus", &ActiveStatus); }
  TActiveStatus ActiveStatus = TActiveStatus::asOnlyActive;
};

// Rows that belong to a selected parent object. The filter holds its own clone
// of the selector.
class TEnumerateFilterSelector : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterSelector, TEnumerateFilterBase, "Filters")

public:
  TEnumerateFilterSelector();
  void CreateInit(const TBOBase* selector, TActiveStatus status);
  const TBOBase* Selector() const { return static_cast<const TBOBase*>(m_selector.get()); }
  TBOBase* Selector() { return static_cast<TBOBase*>(m_selector.get()); }
  void SetSelector(const TBOBase* selector);
  TActiveStatus Status = TActiveStatus::asOnlyActive;

private:
  std::unique_ptr<TDataObject> m_selector;
};

class TEnumerateFilterAnsichtBase : public TEnumerateFilterSelector {
  VELMORA_DATA_CLASS(TEnumerateFilterAnsichtBase, TEnumerateFilterSelector, "Filters")

public:
  TEnumerateFilterAnsichtBase();
  void CreateInit(const TBOBase* selector, TActiveStatus status, const QDate& von, const QDate& bis);
  QDate DatumVon;
  QDate DatumBis;
};

#define VELMORA_SIMPLE_FILTER(Name, Base)     \
  class Name : public Base {                  \
    VELMORA_DATA_CLASS(Name, Base, "Filters") \
  };

VELMORA_SIMPLE_FILTER(TEnumerateFilterAnsichtBetreuer, TEnumerateFilterAnsichtBase)
VELMORA_SIMPLE_FILTER(TEnumerateFilterAnsichtThema, TEnumerateFilterAnsichtBase)
VELMORA_SIMPLE_FILTER(TEnumerateFilterAnsichtBeratungsart, TEnumerateFilterAnsichtBase)
VELMORA_SIMPLE_FILTER(TEnumerateForKlientFull, TEnumerateFilterSelector)
VELMORA_SIMPLE_FILTER(TEnumerateForKlientShort, TEnumerateFilterSelector)
VELMORA_SIMPLE_FILTER(TEnumerateForGruppeInformation, TEnumerateFilterSelector)
VELMORA_SIMPLE_FILTER(TEnumerateForGruppeTermin, TEnumerateFilterSelector)
VELMORA_SIMPLE_FILTER(TEnumerateForVeranstaltungTermin, TEnumerateFilterSelector)
VELMORA_SIMPLE_FILTER(TEnumerateForWorkshopTermin, TEnumerateFilterSelector)
// The default kind of appointment (single contacts preselect it).
VELMORA_SIMPLE_FILTER(TEnumerateByIsStandard, TEnumerateFilterBase)

#undef VELMORA_SIMPLE_FILTER

// The categories of one alternative grouping.
class TEnumerateFilterAlternativeKategorie : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterAlternativeKategorie, TEnumerateFilterBase, "Filters")

public:
  explicit TEnumerateFilterAlternativeKategorie(int zuordnungsId = -1) : ZuordnungsId(zuordnungsId)
  {
    AddData("ZuordnungsId", &ZuordnungsId);
  }
  int ZuordnungsId;
};

class TEnumerateLogIn : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateLogIn, TEnumerateFilterBase, "Filters")

public:
  TEnumerateLogIn()
  {
    AddData("Username", &Username);
    AddData("Password", &Password);
  }
  QString Username;
  QString Password;
};

class TEnumerateRechte : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateRechte, TEnumerateFilterBase, "Filters")

public:
  TEnumerateRechte() { AddData("AnwenderId", &AnwenderId); }
  int AnwenderId = -1;
};

// Study-checker entries of a period, kept when counsellor, theme, kind of
// counselling and school are among the chosen ones (an empty school text
// stands for entries without a school).
class TFilterStudienchecker : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TFilterStudienchecker, TEnumerateFilterBase, "Filters")

public:
  TFilterStudienchecker();
  // Copies dates and lists.
  void SetFrom(const TFilterStudienchecker& other);
  QDate DatumVon;
  QDate DatumBis;
  QList<int> Betreuer;
  QList<int> Thema;
  QList<int> Beratungsarten;
  QStringList Schule;
};

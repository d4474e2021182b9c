/*
 * Stores the values of the filter classes that take data: each constructor hands its fields to
 * AddData or AddEnumData under a fixed name, and CreateInit or SetFrom fill them. The selector
 * filter owns a clone of the object it selects by, and the view filter's CreateInit runs the
 * selector's CreateInit before setting its dates.
 */
#include "Framework/Base/Filters.h"

TEnumerateFilterSelector::TEnumerateFilterSelector()
{
  AddData("Selector", &m_selector);
  AddEnumData("Status", &Status);
}

void TEnumerateFilterSelector::CreateInit(const TBOBase* selector, TActiveStatus status)
{
  SetSelector(selector);
  Status = status;
}

void TEnumerateFilterSelector::SetSelector(const TBOBase* selector)
{
  // Cloning gives the filter its own copy, independent of the caller's object; a null selector
  // leaves no selector.
  m_selector = selector ? selector->Clone() : nullptr;
}

TEnumerateFilterAnsichtBase::TEnumerateFilterAnsichtBase()
{
  AddData("DatumVon", &DatumVon);
  AddData("DatumBis", &DatumBis);
}

void TEnumerateFilterAnsichtBase::CreateInit(const TBOBase* selector, TActiveStatus status, const QDate& von,
                                             const QDate& bis)
{
  TEnumerateFilterSelector::CreateInit(selector, status);
  DatumVon = von;
  DatumBis = bis;
}

TFilterStudienchecker::TFilterStudienchecker()
    : DatumVon(QDate::currentDate().year(), 1, 1), DatumBis(QDate::currentDate().year(), 12, 31)
{
  AddData("DatumVon", &DatumVon);
  AddData("DatumBis", &DatumBis);
}

void TFilterStudienchecker::SetFrom(const TFilterStudienchecker& other)
{
  // Copies all six filter fields.
  DatumVon = other.DatumVon;
  DatumBis = other.DatumBis;
  Betreuer = other.Betreuer;
  Thema = other.Thema;
  Beratungsarten = other.Beratungsarten;
  Schule = other.Schule;
}

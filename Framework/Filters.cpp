/*
 * The filter constructors register their fields by name: Selector and Status in the base, then
 * DatumVon and DatumBis. Each CreateInit fills these fields, and the date filter fills its base
 * part first.
 */
#include "Framework/Filters.h"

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
  // Keeps what Clone returns rather than the caller's object; a null selector stays null.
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

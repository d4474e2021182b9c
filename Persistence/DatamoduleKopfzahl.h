#pragma once

// What the data modules of workshops, events and the study checker share:
// the head counts of an entry and the named, counsellor-bound dates.

#include "Persistence/DMBase.h"

// Entries with four head counts by sex, a typical age and a kind of
// counselling, read and written through their updatable view. Negative
// numbers are refused here too: they would flow into the annual statistics.
class TDMKopfzahlKontakt : public TDMBaseBO {
public:
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

  // Refuses a negative value with a German text naming the field.
  static void RequireNotNegative(int value, const QString& field);
};

// A named date of the outreach work (workshop, event date) with its
// counsellor and active flag. Pick list and selector listing show a
// restricted user only the dates of his counsellor.
class TDMOutreachTermin : public TDMNamed {
public:
  // Only the flag: a date read for a list is not saved over what it holds.
  void SetActive(TBOBase& bo, bool active) override;

protected:
  // select: the select list with its joins, ending before "where"; alias: the
  // table's alias in it; kontakte: the view of the entries, keyed by keyColumn.
  void SetupTermin(const QString& table, const QString& generator, const QString& select, const QString& alias,
                   const QString& kontakte, const QString& keyColumn, const QString& dependencyFormat);

private:
  TQuery FEnumerateVorStichtag;
  TQuery FSetActive;
};

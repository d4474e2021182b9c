#pragma once

#include "Persistence/DMBase.h"

// Single contacts (table Einzelkontakt), read joined with counsellor, topic,
// kind of counselling, client and kind of appointment: a contact whose
// references are missing is not read. Every list of contacts holds only the
// contacts of the own counsellor for a user restricted to them.
class TDMEinzelkontakt : public TDMBaseBO {
public:
  TDMEinzelkontakt();
  QString ModuleName() const override { return QStringLiteral("TDMEinzelkontakt"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

private:
  TQuery FEnumerateBeratungsart;
  TQuery FEnumerateThema;
  TQuery FEnumerateBetreuer;
  TQuery FEnumerateBeforeDate;
};

#pragma once

#include "Persistence/DatamoduleKataloge.h"

// Counsellors; the pick list offers active ones unless a filter says otherwise.
class TDMBetreuer : public TDMCatalogue {
public:
  TDMBetreuer();
  QString ModuleName() const override { return QStringLiteral("TDMBetreuer"); }
  std::unique_ptr<TBOBase> CreateNewBO() override;
  const TClassInfo& GetDefaultFilterClass() const override { return TEnumerateFilterOnlyActiveFilter::StaticClass(); }

protected:
  void extraFromQuery(fb::Query& query, TBOBase& bo) override;
  void extraToQuery(const TBOBase& bo, fb::Query& query) override;
};

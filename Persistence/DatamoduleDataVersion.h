/*
 * Declares the read-only module for version rows: loading and enumerating work, and every writing
 * or string-list override throws.
 */
#pragma once

#include "Persistence/DMBase.h"

// The version rows; read only.
class TDMDataVersion : public TDMBaseBO {
public:
  TDMDataVersion();
  QString ModuleName() const override { return QStringLiteral("TDMDataVersion"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase&, fb::Query&) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query&, TStringList&) override;
  void Save(TBOBase&) override;
  void Delete(TBOBase&) override;
  void EnumerateToStrings(const TBOAnwender*, TStringList&, const TEnumerateFilterBase*) override;
};

#pragma once

#include "Persistence/DatamoduleKopfzahl.h"

// Study-checker entries through the view StudienChecker; the selector's filter
// takes a period in SQL and its four lists afterwards.
class TDMStudienChecker : public TDMKopfzahlKontakt {
public:
  TDMStudienChecker();
  QString ModuleName() const override { return QStringLiteral("TDMStudienChecker"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

  // Keeps only the entries whose counsellor, theme, kind and school the filter lists.
  static void KeepChosen(TBOList& list, const TEnumerateFilterBase& filter);

private:
  TQuery FEnumerateFilterStudienchecker;
  TQuery FEnumerateVorStichtag;
};

// The schools named so far: the pick list of the study checker's school field.
class TDMSchule : public TDMBaseBO {
public:
  TDMSchule();
  QString ModuleName() const override { return QStringLiteral("TDMSchule"); }
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override { return nullptr; }
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
  void Load(TBOBase& bo) override;
  void Save(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  void EnumerateFiltered(const TEnumerateFilterBase& filter, const TBOAnwender* user, TBOList& list) override;
};

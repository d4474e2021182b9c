#pragma once

// Data modules of the client: the full record with its studies, the list row,
// the short form, and the enumerations built from clients.

#include "Persistence/DMBase.h"

// The fields of study a client has chosen; the client modules own one each and
// store the studies in the client's own transaction.
class TDMGewaehltesStudium : public TDMBaseBO {
public:
  TDMGewaehltesStudium();
  QString ModuleName() const override { return QStringLiteral("TDMGewaehltesStudium"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

private:
  TQuery FEnumerateHauptrichtungenKlientshort;
};

// The full client (view EinzelKlient) with its chosen studies.
class TDMEinzelklient : public TDMBaseBO {
public:
  TDMEinzelklient();
  QString ModuleName() const override { return QStringLiteral("TDMEinzelklient"); }
  void SetDMMain(TDMMain* dmMain) override;
  void Save(TBOBase& bo) override;
  void AfterSave(TBOBase& bo) override;
  void SetActive(TBOBase& bo, bool active) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

private:
  TDMGewaehltesStudium m_studium;
  TQuery FEnumerateKlientByExample;
  TQuery FSetActive;
};

// One row per client for the list, the search, reactivation and the checks.
class TDMKlientForList : public TDMBaseBO {
public:
  TDMKlientForList();
  QString ModuleName() const override { return QStringLiteral("TDMKlientForList"); }
  void Save(TBOBase& bo) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
  void EnumerateToStrings(const TBOAnwender* user, TStringList& strings, const TEnumerateFilterBase* filter) override;
  void CheckDependency(const TBOBase& bo, QStringList& lines) override;

private:
  void fillLetzterBetreuer(TBOList& list);

  TQuery FEnumerateForNummer;
  TQuery FKlientenSuche;
  TQuery FKlientenDatumOhneSitzung;
  TQuery FLetzterBetreuer;
  TQuery FBetreuerNamen;
};

// The client as the contact screens show and edit it; no inserts or deletes.
class TDMKlientShort : public TDMBaseBO {
public:
  TDMKlientShort();
  QString ModuleName() const override { return QStringLiteral("TDMKlientShort"); }
  void SetDMMain(TDMMain* dmMain) override;
  void Save(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  void CheckDependency(const TBOBase& bo, QStringList& lines) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
  const TClassInfo& GetDefaultFilterClass() const override;

private:
  TDMGewaehltesStudium m_studium;
};

// Active clients with the counsellor of their latest single session.
class TDMKlientLetzterBetreuer : public TDMBaseBO {
public:
  TDMKlientLetzterBetreuer();
  QString ModuleName() const override { return QStringLiteral("TDMKlientLetzterBetreuer"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
};

// Clients with the number of their main subjects.
class TDMStudentStudienrichtungen : public TDMBaseBO {
public:
  TDMStudentStudienrichtungen();
  QString ModuleName() const override { return QStringLiteral("TDMStudentStudienrichtungen"); }
  void Load(TBOBase& bo) override;
  void Save(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
};

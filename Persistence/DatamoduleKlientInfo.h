#pragma once

// Read-only data modules around a client: its sessions, the topics of its
// single sessions, and the pick lists of values typed before.

#include "Persistence/DMBase.h"

// Every session of a client, single and in groups. A user who may see only
// the own contacts sees only the sessions of the counsellor acted as.
class TDMSitzung : public TDMBaseBO {
public:
  TDMSitzung();
  QString ModuleName() const override { return QStringLiteral("TDMSitzung"); }
  void Load(TBOBase& bo) override;
  void Save(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  void EnumerateToStrings(const TBOAnwender* user, TStringList& strings, const TEnumerateFilterBase* filter) override;
  void EnumerateFiltered(const TEnumerateFilterBase& filter, const TBOAnwender* user, TBOList& list) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

private:
  int m_rowNumber = 0;  // the rows have no key: they are numbered as read
};

// The topics of a client's single sessions with their counts, rarest first.
class TDMHauptThema : public TDMBaseBO {
public:
  TDMHauptThema();
  QString ModuleName() const override { return QStringLiteral("TDMHauptThema"); }
  void Load(TBOBase& bo) override;
  void Save(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  void EnumerateFiltered(const TEnumerateFilterBase& filter, const TBOAnwender* user, TBOList& list) override;
  void SetUserParams(const TBOAnwender& user, fb::Query& query) override;
  void SetNoUserParams(fb::Query& query) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
};

// A pick list of the distinct values of one column; nothing else.
class TDMLookup : public TDMBaseBO {
public:
  void Load(TBOBase& bo) override;
  void Save(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  void CheckDependency(const TBOBase& bo, QStringList& lines) override;
  void EnumerateFiltered(const TEnumerateFilterBase& filter, const TBOAnwender* user, TBOList& list) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

protected:
  // The statement and the column it lists; each value is added with the key -1.
  void SetupLookup(const QString& sql, const QString& column);

private:
  [[noreturn]] void notImplemented(const char* operation) const;
  QString m_column;
};

#define VELMORA_LOOKUP_MODULE(Name)                                       \
  class Name : public TDMLookup {                                         \
  public:                                                                 \
    Name();                                                               \
    QString ModuleName() const override { return QStringLiteral(#Name); } \
  };
VELMORA_LOOKUP_MODULE(TDMLookupVorname)
VELMORA_LOOKUP_MODULE(TDMLookupStaatsbuergerschaft)
VELMORA_LOOKUP_MODULE(TDMLookupStrasse)
#undef VELMORA_LOOKUP_MODULE

// The notes of single sessions; a restricted user sees those of the own counsellor only.
class TDMLookupAnmerkung : public TDMLookup {
public:
  TDMLookupAnmerkung();
  QString ModuleName() const override { return QStringLiteral("TDMLookupAnmerkung"); }
  void SetUserParams(const TBOAnwender& user, fb::Query& query) override;
  void SetNoUserParams(fb::Query& query) override;
};

// The methods texts of the user's own counsellor; of every counsellor for an
// unrestricted user without one.
class TDMLookupMethode : public TDMLookup {
public:
  TDMLookupMethode();
  QString ModuleName() const override { return QStringLiteral("TDMLookupMethode"); }
  void SetUserParams(const TBOAnwender& user, fb::Query& query) override;
  void SetNoUserParams(fb::Query& query) override;
};

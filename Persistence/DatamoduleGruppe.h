#pragma once

// Data modules of group work: groups, their dates, participants and attendance.

#include "Persistence/DMBase.h"

// The dates of groups. A date takes its attendance with it when deleted.
class TDMGruppeTermin : public TDMNamed {
public:
  TDMGruppeTermin();
  QString ModuleName() const override { return QStringLiteral("TDMGruppeTermin"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  void SetUserParams(const TBOAnwender& user, fb::Query& query) override;
  void SetNoUserParams(fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void Delete(TBOBase& bo) override;

protected:
  QString RecordName(const TBOBase& bo) const override;

private:
  TQuery FAnsichtBetreuer;
  TQuery FEnumerateGruppeInfo;
  TQuery FEnumerateGruppeInfoAndDateRange;
  TQuery FDeleteKontakte;
};

// Who attended which date. A new record for a pair already stored takes
// over the stored one: there is at most one per date and client. A new
// record for a date deleted meanwhile is refused (EConcurrentChange).
class TDMGruppeKontakt : public TDMBaseBO {
public:
  TDMGruppeKontakt();
  QString ModuleName() const override { return QStringLiteral("TDMGruppeKontakt"); }
  void Save(TBOBase& bo) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;

private:
  TQuery FEnumerateForGruppe;
  TQuery FLookupPaar;
};

// The participants of a group with their field of study and semester; they are
// written only through their group.
class TDMKlientGruppe : public TDMBaseBO {
public:
  TDMKlientGruppe();
  QString ModuleName() const override { return QStringLiteral("TDMKlientGruppe"); }
  void Load(TBOBase& bo) override;
  void Save(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
  void EnumerateToStrings(const TBOAnwender* user, TStringList& strings, const TEnumerateFilterBase* filter) override;

private:
  TQuery FStudienrichtungGruppeKlient;
};

// Groups. Saving writes the dates, deletes what was removed and, when they
// are known, the participants; deleting takes the attendance, the dates and
// the participant rows with the group, in the caller's transaction.
class TDMGruppeInformation : public TDMBaseBO {
public:
  TDMGruppeInformation();
  QString ModuleName() const override { return QStringLiteral("TDMGruppeInformation"); }
  void SetDMMain(TDMMain* dmMain) override;
  void AfterSave(TBOBase& bo) override;
  void Delete(TBOBase& bo) override;
  // The group's flag and, as a save of the group would, its dates' copies of it.
  void SetActive(TBOBase& bo, bool active) override;
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  void SetUserParams(const TBOAnwender& user, fb::Query& query) override;
  void SetNoUserParams(fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
  const TClassInfo& GetDefaultFilterClass() const override;

protected:
  QString RecordName(const TBOBase& bo) const override;

private:
  TDMGruppeTermin m_termine;
  TQuery FEnumerateByGruppeArt;
  TQuery FEnumerateByExample;
  TQuery FSetActive;
  TQuery FSetTermineActive;
  TQuery FDeleteKlienten;
  TQuery FAddKlient;
  TQuery FDeleteKontakt;
  TQuery FDeleteAlleKontakte;
  TQuery FDeleteAlleTermine;
};

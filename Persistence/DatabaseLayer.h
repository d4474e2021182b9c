#pragma once

#include "Framework/Base/PerformanceMonitor.h"
#include "Persistence/DMBase.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>

class TDMMain;

using TDMBOFactory = std::function<std::unique_ptr<TDMBaseBO>()>;
using TDMAssocFactory = std::function<std::unique_ptr<TDMAssociationBase>()>;

// The single door of the screens to the database: every load, save, delete,
// enumeration, dependency check, search-and-replace and association, named by
// the business-object class. Screens hand a closure to Execute, which runs it
// in the program's one transaction.
class TDatabaseLayer {
public:
  virtual ~TDatabaseLayer() = default;

  // The program's one layer.
  static TDatabaseLayer* Current();
  // The same for screens, which cannot work without it: a German error when there is none.
  static TDatabaseLayer& Required();
  static void SetCurrent(TDatabaseLayer* layer);

  virtual QString GetDatabaseVersionString();
  virtual void StartTransaction() { m_inTransaction = true; }
  virtual void Commit() { m_inTransaction = false; }
  virtual void Rollback() { m_inTransaction = false; }
  virtual bool InTransaction() const { return m_inTransaction; }
  virtual void CheckDependency(const TBOBase& bo, QStringList& lines);
  // Why bo must not be deleted; empty when it may be (Delete refuses with the same text).
  virtual QString DeleteRefusal(const TBOBase& bo);
  virtual void Load(TBOBase& bo);
  virtual void Save(TBOBase& bo);
  virtual void Save(TBOList& list);
  virtual void Delete(TBOBase& bo);
  virtual void Delete(TBOList& list);
  // Sets only the record's active flag (TDMBaseBO::SetActive).
  virtual void SetActive(TBOBase& bo, bool active);
  // Runs proc in a transaction of its own. A lost connection leaves as
  // EConnectionLost, a row another workstation holds (past the connection's
  // lock timeout) as ERecordLocked; a save over a record changed or deleted
  // meanwhile as ERecordChanged or ERecordDeleted.
  virtual void Execute(const std::function<void()>& proc, const std::function<void()>& procForFailure = {});
  virtual void EnumerateToStrings(const TClassInfo& boClass, TStringList& strings, const TEnumerateFilterBase* filter,
                                  const TBOAnwender* user);
  virtual void EnumerateFiltered(const TClassInfo& boClass, const TEnumerateFilterBase* filter, TBOList& list,
                                 const TBOAnwender* user);
  virtual void SearchAndReplace(const TClassInfo& boClass, int searchId, int replaceWithId);
  virtual bool IsSearchAndReplaceAvailableFor(const TClassInfo& boClass);
  virtual void EnumerateAssigned(const TClassInfo* kategorieClass, const TAssocInfoBase& info, TStringList& strings);
  virtual void EnumerateUnassigned(const TClassInfo* kategorieClass, const TAssocInfoBase& info, TStringList& strings);
  virtual void Associate(const TClassInfo* kategorieClass, const TAssocInfoBase& info, int studienrichtungId);
  virtual void Unassociate(const TClassInfo* kategorieClass, const TAssocInfoBase& info, int studienrichtungId);

  // The registry: one entry per business-object class, by exact class.
  void Add(const TClassInfo& boClass, TDMBOFactory dmBO, TDMAssocFactory dmAssoc = {});
  template <class BO, class DM>
  void Add()
  {
    Add(BO::StaticClass(), [] { return std::unique_ptr<TDMBaseBO>(new DM); });
  }
  template <class BO, class DM, class Assoc>
  void Add()
  {
    Add(
        BO::StaticClass(), [] { return std::unique_ptr<TDMBaseBO>(new DM); },
        [] { return std::unique_ptr<TDMAssociationBase>(new Assoc); });
  }
  const TDMBOFactory& GetDMBOClass(const TClassInfo* boClass) const;
  const TDMAssocFactory& GetDMAssocClass(const TClassInfo* boClass) const;
  int Count() const { return int(m_map.size()); }
  // The classes registered with a data module, in registry order.
  QList<const TClassInfo*> RegisteredClasses() const;

  bool KlientNurAlsNummer() const { return m_klientNurAlsNummer; }
  void SetKlientNurAlsNummer(bool v) { m_klientNurAlsNummer = v; }

protected:
  bool m_klientNurAlsNummer = true;

private:
  struct TMapEntry {
    TDMBOFactory DMBO;
    TDMAssocFactory DMAssoc;
  };
  bool m_inTransaction = false;
  std::map<const TClassInfo*, TMapEntry> m_map;  // ordered by class identity
};

// The layer over the connection module.
class TDatabaseLayerIBX : public TDatabaseLayer {
public:
  TDatabaseLayerIBX();

  void SetDMMain(TDMMain* dmMain) { m_dmMain = dmMain; }
  TDMMain* DMMain() const { return m_dmMain; }
  TPerformanceMonitor& PerformanceMonitor() { return m_performanceMonitor; }

  QString GetDatabaseVersionString() override;
  void StartTransaction() override;
  void Commit() override;
  void Rollback() override;
  bool InTransaction() const override;
  void CheckDependency(const TBOBase& bo, QStringList& lines) override;
  QString DeleteRefusal(const TBOBase& bo) override;
  void Load(TBOBase& bo) override;
  void Save(TBOBase& bo) override;
  void Save(TBOList& list) override;
  void Delete(TBOBase& bo) override;
  void Delete(TBOList& list) override;
  void SetActive(TBOBase& bo, bool active) override;
  void Execute(const std::function<void()>& proc, const std::function<void()>& procForFailure = {}) override;
  void EnumerateToStrings(const TClassInfo& boClass, TStringList& strings, const TEnumerateFilterBase* filter,
                          const TBOAnwender* user) override;
  void EnumerateFiltered(const TClassInfo& boClass, const TEnumerateFilterBase* filter, TBOList& list,
                         const TBOAnwender* user) override;
  void SearchAndReplace(const TClassInfo& boClass, int searchId, int replaceWithId) override;
  bool IsSearchAndReplaceAvailableFor(const TClassInfo& boClass) override;
  void EnumerateAssigned(const TClassInfo* kategorieClass, const TAssocInfoBase& info, TStringList& strings) override;
  void EnumerateUnassigned(const TClassInfo* kategorieClass, const TAssocInfoBase& info, TStringList& strings) override;
  void Associate(const TClassInfo* kategorieClass, const TAssocInfoBase& info, int studienrichtungId) override;
  void Unassociate(const TClassInfo* kategorieClass, const TAssocInfoBase& info, int studienrichtungId) override;

private:
  void sampled(const QString& operation, const TClassInfo& boClass, const TEnumerateFilterBase* filter,
               const std::function<void(TDMBaseBO&)>& call);
  std::unique_ptr<TDMBaseBO> prepareModule(const QString& operation, const TClassInfo& boClass);
  std::unique_ptr<TDMAssociationBase> prepareAssoc(const QString& operation, const TClassInfo* kategorieClass);

  TDMMain* m_dmMain = nullptr;
  TPerformanceMonitor m_performanceMonitor;
};

// Registers every business-object class with its data modules.
void RegisterDataModules(TDatabaseLayer& layer);

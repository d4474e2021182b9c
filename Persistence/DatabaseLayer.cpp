/*
 * Keeps one process-wide layer pointer and implements the layer in two tiers. The base class holds
 * a registry from business-object class identity to factories for data modules and association
 * modules, a plain transaction flag, and defaults that throw EPersistenceNotImplementedException.
 * TDatabaseLayerIBX answers each call by building a fresh data module from the registry, binding
 * it to the connection module and delegating to it. Object and enumeration calls need a
 * transaction already open, so screens make them inside Execute, while association calls need none
 * open and wrap themselves in forUser. SetDMMain must come before any call, and each class must be
 * registered with Add before it is used.
 */
#include "Persistence/DatabaseLayer.h"

#include "BusinessObjects/BODataVersion.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/TransactionGuard.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatamoduleDataVersion.h"
#include "Persistence/Firebird/FbError.h"

namespace {

// Null until SetCurrent; nothing in this file deletes what it points to, and SetCurrent simply
// overwrites it.
TDatabaseLayer* g_layer = nullptr;

// Marked noreturn so defaults with a result, such as DeleteRefusal and
// IsSearchAndReplaceAvailableFor, need no return statement; the message reads e.g. "Load: Not
// implemented".
[[noreturn]] void notImplemented(const char* operation)
{
  throw EPersistenceNotImplementedException(QString::fromLatin1(operation) + QStringLiteral(": Not implemented"));
}

// Runs f; the engine's errors the user can act on leave as the program's own
// exceptions with German texts. A lock conflict is either a row held in
// another workstation's unfinished transaction or a change committed while
// this transaction waited: both are over once the user tries again, and that
// try then finds the change, if any.
template <class F>
void forUser(F&& f)
{
  try {
    f();
  } catch (const fb::Error& e) {
    // Only two kinds are translated; any other fb::Error is rethrown unchanged, and exceptions of
    // other types never reach this handler.
    switch (e.kind()) {
      case fb::Error::Kind::ConnectionLost:
        // EConnectionLost carries none of the engine's text, so it is logged here before it is
        // dropped.
        qWarning("Verbindung zur Datenbank verloren: %s", e.what());
        throw EConnectionLost();
      case fb::Error::Kind::LockConflict: throw ERecordLocked();
      default: throw;
    }
  }
}

}  // namespace

TDatabaseLayer* TDatabaseLayer::Current()
{
  // May be null; callers that cannot go on without a layer use Required instead.
  return g_layer;
}

TDatabaseLayer& TDatabaseLayer::Required()
{
  if (!g_layer)
    throw EUserInterfaceException(QStringLiteral("Kein DBLayer vorhanden"));
  return *g_layer;
}

void TDatabaseLayer::SetCurrent(TDatabaseLayer* layer)
{
  g_layer = layer;
}

// --- base class: the interface with its defaults ------------------------------

QString TDatabaseLayer::GetDatabaseVersionString()
{
  return QStringLiteral("0.0");
}
void TDatabaseLayer::CheckDependency(const TBOBase&, QStringList&)
{
  notImplemented("CheckDependency");
}
QString TDatabaseLayer::DeleteRefusal(const TBOBase&)
{
  notImplemented("DeleteRefusal");
}
void TDatabaseLayer::Load(TBOBase&)
{
  notImplemented("Load");
}
void TDatabaseLayer::Save(TBOBase&)
{
  notImplemented("Save");
}
void TDatabaseLayer::Save(TBOList&)
{
  notImplemented("Save");
}
void TDatabaseLayer::Delete(TBOBase&)
{
  notImplemented("Delete");
}
void TDatabaseLayer::Delete(TBOList&)
{
  notImplemented("Delete");
}
void TDatabaseLayer::SetActive(TBOBase&, bool)
{
  notImplemented("SetActive");
}
void TDatabaseLayer::EnumerateToStrings(const TClassInfo&, TStringList&, const TEnumerateFilterBase*,
                                        const TBOAnwender*)
{
  notImplemented("EnumerateToStrings");
}
void TDatabaseLayer::EnumerateFiltered(const TClassInfo&, const TEnumerateFilterBase*, TBOList&, const TBOAnwender*)
{
  notImplemented("EnumerateFiltered");
}
void TDatabaseLayer::SearchAndReplace(const TClassInfo&, int, int)
{
  notImplemented("SearchAndReplace");
}
bool TDatabaseLayer::IsSearchAndReplaceAvailableFor(const TClassInfo&)
{
  notImplemented("IsSearchAndReplaceAvailableFor");
}
void TDatabaseLayer::EnumerateAssigned(const TClassInfo*, const TAssocInfoBase&, TStringList&)
{
  notImplemented("EnumerateAssigned");
}
void TDatabaseLayer::EnumerateUnassigned(const TClassInfo*, const TAssocInfoBase&, TStringList&)
{
  notImplemented("EnumerateUnassigned");
}
void TDatabaseLayer::Associate(const TClassInfo*, const TAssocInfoBase&, int)
{
  notImplemented("Associate");
}
void TDatabaseLayer::Unassociate(const TClassInfo*, const TAssocInfoBase&, int)
{
  notImplemented("Unassociate");
}

void TDatabaseLayer::Execute(const std::function<void()>& proc, const std::function<void()>& procForFailure)
{
  // Closures never nest: a call made while a transaction is open is refused before anything runs.
  if (InTransaction())
    throw EPersistenceException(QStringLiteral("Transaktion aktiv in DBLayer.Execute"));
  // forUser wraps the whole guarded run, so by the time a lock conflict or lost connection becomes
  // the program's exception, the rollback and the failure handler have already run.
  forUser([&] {
    TTransactionGuard transaction(*this);
    try {
      proc();
      // Commit sits inside the try, so a commit that fails is rolled back and reported like a
      // failing proc.
      transaction.commit();
    } catch (...) {
      // The failure handler finds the transaction already rolled back.
      transaction.rollback();
      if (procForFailure)
        procForFailure();
      // Rethrows the original exception so forUser still sees the fb::Error kind.
      throw;
    }
  });
}

void TDatabaseLayer::Add(const TClassInfo& boClass, TDMBOFactory dmBO, TDMAssocFactory dmAssoc)
{
  // At least one factory is needed; an entry with only the association factory serves
  // GetDMAssocClass but not GetDMBOClass or RegisteredClasses.
  if (!dmBO && !dmAssoc)
    throw EPersistenceException(QStringLiteral("DMBOClass und DMAssocClass sind nil!"));
  // Keyed by the TClassInfo address, so a second Add for the same class throws instead of
  // replacing the first entry.
  if (m_map.count(&boClass))
    throw EPersistenceException(QStringLiteral("BO-Klasse wird zum zweiten Mal registriert."));
  m_map.emplace(&boClass, TMapEntry{std::move(dmBO), std::move(dmAssoc)});
}

QList<const TClassInfo*> TDatabaseLayer::RegisteredClasses() const
{
  QList<const TClassInfo*> classes;
  // The map iterates in order of TClassInfo addresses; association-only entries are skipped.
  for (const auto& [boClass, entry] : m_map)
    if (entry.DMBO)
      classes << boClass;
  return classes;
}

const TDMBOFactory& TDatabaseLayer::GetDMBOClass(const TClassInfo* boClass) const
{
  if (!boClass)
    throw EPersistenceException(QStringLiteral("Keine BOClass angegeben."));
  // Exact lookup: a derived class without an entry of its own is not served by its base class's
  // entry.
  const auto it = m_map.find(boClass);
  if (it == m_map.end() || !it->second.DMBO)
    throw EPersistenceException(
        QStringLiteral("DMBOClass für BO-Klasse %1 nicht registriert.").arg(boClass->QualifiedName()));
  return it->second.DMBO;
}

const TDMAssocFactory& TDatabaseLayer::GetDMAssocClass(const TClassInfo* boClass) const
{
  if (!boClass)
    throw EPersistenceException(QStringLiteral("Keine BOClass angegeben."));
  const auto it = m_map.find(boClass);
  if (it == m_map.end() || !it->second.DMAssoc)
    throw EPersistenceException(
        QStringLiteral("DMAssocClass für BO-Klasse %1 nicht registriert.").arg(boClass->QualifiedName()));
  return it->second.DMAssoc;
}

// --- the implementation over the connection module ---------------------------

TDatabaseLayerIBX::TDatabaseLayerIBX()
{
  // GetDatabaseVersionString enumerates TBODataVersion, which would throw in GetDMBOClass without
  // this registration.
  TDatabaseLayer::Add<TBODataVersion, TDMDataVersion>();
}

void TDatabaseLayerIBX::StartTransaction()
{
  m_dmMain->StartTransaction();
}

void TDatabaseLayerIBX::Commit()
{
  m_dmMain->Commit();
}

void TDatabaseLayerIBX::Rollback()
{
  m_dmMain->Rollback();
}

bool TDatabaseLayerIBX::InTransaction() const
{
  // False while no connection module is set, so the base Execute's nesting check never
  // dereferences a null module.
  return m_dmMain && m_dmMain->InTransaction();
}

void TDatabaseLayerIBX::Execute(const std::function<void()>& proc, const std::function<void()>& procForFailure)
{
  // Checked before the base runs, since the base's transaction guard would otherwise start a
  // transaction on a missing module.
  if (!m_dmMain)
    throw EPersistenceException(QStringLiteral("Kein DMMain in DBLayer.Execute"));
  TDatabaseLayer::Execute(proc, procForFailure);
}

// Builds a new module on every call and hands ownership to the caller; in the single-object
// methods below it lives only until the end of the statement. An open transaction is required,
// which means the call comes from inside Execute.
std::unique_ptr<TDMBaseBO> TDatabaseLayerIBX::prepareModule(const QString& operation, const TClassInfo& boClass)
{
  if (!m_dmMain)
    throw EPersistenceException(QStringLiteral("Kein DMMain in %1.").arg(operation));
  if (!m_dmMain->InTransaction())
    throw EPersistenceException(QStringLiteral("Keine Transaktion aktiv."));
  std::unique_ptr<TDMBaseBO> dm = GetDMBOClass(&boClass)();
  dm->SetDMMain(m_dmMain);
  dm->SetNurNummer(m_klientNurAlsNummer);
  return dm;
}

void TDatabaseLayerIBX::CheckDependency(const TBOBase& bo, QStringList& lines)
{
  prepareModule(QStringLiteral("CheckDependency"), bo.ClassInfo())->CheckDependency(bo, lines);
}

QString TDatabaseLayerIBX::DeleteRefusal(const TBOBase& bo)
{
  return prepareModule(QStringLiteral("DeleteRefusal"), bo.ClassInfo())->DeleteRefusal(bo);
}

void TDatabaseLayerIBX::Load(TBOBase& bo)
{
  prepareModule(QStringLiteral("Load"), bo.ClassInfo())->Load(bo);
}

void TDatabaseLayerIBX::Save(TBOBase& bo)
{
  prepareModule(QStringLiteral("Save"), bo.ClassInfo())->Save(bo);
}

void TDatabaseLayerIBX::Delete(TBOBase& bo)
{
  prepareModule(QStringLiteral("Delete"), bo.ClassInfo())->Delete(bo);
}

void TDatabaseLayerIBX::SetActive(TBOBase& bo, bool active)
{
  prepareModule(QStringLiteral("SetActive"), bo.ClassInfo())->SetActive(bo, active);
}

void TDatabaseLayerIBX::Save(TBOList& list)
{
  // An empty list returns before any check, so it needs neither a connection module nor a
  // transaction.
  if (list.IsEmpty())
    return;
  const TClassInfo& first = list.Items(0)->ClassInfo();
  // One module, built for the first item's class, handles every item, so derived items are written
  // by their base class's module.
  auto dm = prepareModule(QStringLiteral("Save"), first);
  for (int i = 0; i < list.Count(); ++i) {
    // Items are checked one by one while saving: for [A, B derived from A, C unrelated] A and B
    // are saved, then "BOList[2]" is thrown and the enclosing Execute rolls both back.
    if (!list.Items(i)->ClassInfo().InheritsFrom(first))
      throw EPersistenceException(QStringLiteral("BOList[%1] hat abweichenden Typ.").arg(i));
    dm->Save(*list.Items(i));
  }
}

void TDatabaseLayerIBX::Delete(TBOList& list)
{
  // Same rules as the list Save: empty does nothing, one module serves all, and a mismatch throws
  // after the earlier items are deleted.
  if (list.IsEmpty())
    return;
  const TClassInfo& first = list.Items(0)->ClassInfo();
  auto dm = prepareModule(QStringLiteral("Delete"), first);
  for (int i = 0; i < list.Count(); ++i) {
    if (!list.Items(i)->ClassInfo().InheritsFrom(first))
      throw EPersistenceException(QStringLiteral("BOList[%1] hat abweichenden Typ.").arg(i));
    dm->Delete(*list.Items(i));
  }
}

// Runs one list operation on a fresh module and records its phases in the
// performance monitor: lookup, module set-up, operation, tear-down.
void TDatabaseLayerIBX::sampled(const QString& operation, const TClassInfo& boClass, const TEnumerateFilterBase* filter,
                                const std::function<void(TDMBaseBO&)>& call)
{
  if (!m_dmMain)
    throw EPersistenceException(QStringLiteral("Kein DMMain in %1.").arg(operation));
  if (!m_dmMain->InTransaction())
    throw EPersistenceException(QStringLiteral("Keine Transaktion aktiv."));
  // A filter is always required; callers wanting every row pass a TEnumerateFilterNoFilter.
  if (!filter)
    throw EPersistenceException(
        QStringLiteral("Kein Filter in TDatabaseLayerIBX.%1")
            .arg(operation == QLatin1String("EnumerateToStrings") ? QStringLiteral("EnumeratetoStrings") : operation));
  // Zero-initialised, so slots this function does not stamp stay zero.
  TTimes times{};
  times[tiStart] = TickCount();
  const TDMBOFactory& factory = GetDMBOClass(&boClass);
  times[tiLookup] = TickCount();
  std::unique_ptr<TDMBaseBO> dm = factory();
  dm->SetDMMain(m_dmMain);
  dm->SetNurNummer(m_klientNurAlsNummer);
  times[tiDMInit] = TickCount();
  call(*dm);
  times[tiOperation] = TickCount();
  // Destroyed explicitly so that tiDMDestroy measures the module's tear-down and not the recording
  // below.
  dm.reset();
  times[tiDMDestroy] = TickCount();
  // Reached only when call returns; an operation that throws is never recorded.
  m_performanceMonitor.Add(operation, boClass, filter, times);
}

void TDatabaseLayerIBX::EnumerateFiltered(const TClassInfo& boClass, const TEnumerateFilterBase* filter, TBOList& list,
                                          const TBOAnwender* user)
{
  // Cleared before sampled's checks, so a call that fails leaves the list empty rather than
  // holding earlier rows.
  list.Clear();
  sampled(QStringLiteral("EnumerateFiltered"), boClass, filter,
          [&](TDMBaseBO& dm) { dm.EnumerateFiltered(*filter, user, list); });
}

void TDatabaseLayerIBX::EnumerateToStrings(const TClassInfo& boClass, TStringList& strings,
                                           const TEnumerateFilterBase* filter, const TBOAnwender* user)
{
  sampled(QStringLiteral("EnumerateToStrings"), boClass, filter,
          [&](TDMBaseBO& dm) { dm.EnumerateToStrings(user, strings, filter); });
}

void TDatabaseLayerIBX::SearchAndReplace(const TClassInfo& boClass, int searchId, int replaceWithId)
{
  prepareModule(QStringLiteral("SearchAndReplace"), boClass)->SearchAndReplace(searchId, replaceWithId);
}

bool TDatabaseLayerIBX::IsSearchAndReplaceAvailableFor(const TClassInfo& boClass)
{
  // Builds a throw-away module that is never bound to the connection, only to read its
  // search-and-replace list, so this works without a transaction; an unregistered class throws
  // from GetDMBOClass.
  return !GetDMBOClass(&boClass)()->SRDependencyList().isEmpty();
}

std::unique_ptr<TDMAssociationBase> TDatabaseLayerIBX::prepareAssoc(const QString& operation,
                                                                    const TClassInfo* kategorieClass)
{
  if (!kategorieClass)
    throw EPersistenceException(QStringLiteral("Keine KategorieKlasse in %1").arg(operation));
  if (!m_dmMain)
    throw EPersistenceException(QStringLiteral("Kein DMMain in %1").arg(operation));
  if (m_dmMain->InTransaction())
    throw EPersistenceException(QStringLiteral("In %1 ist eine Transaktion aktiv").arg(operation));
  std::unique_ptr<TDMAssociationBase> dm = GetDMAssocClass(kategorieClass)();
  dm->SetDMMain(m_dmMain);
  return dm;
}

void TDatabaseLayerIBX::EnumerateAssigned(const TClassInfo* kategorieClass, const TAssocInfoBase& info,
                                          TStringList& strings)
{
  forUser([&] { prepareAssoc(QStringLiteral("EnumerateAssigned"), kategorieClass)->EnumerateAssigned(info, strings); });
}

void TDatabaseLayerIBX::EnumerateUnassigned(const TClassInfo* kategorieClass, const TAssocInfoBase& info,
                                            TStringList& strings)
{
  forUser(
      [&] { prepareAssoc(QStringLiteral("EnumerateUnassigned"), kategorieClass)->EnumerateUnassigned(info, strings); });
}

void TDatabaseLayerIBX::Associate(const TClassInfo* kategorieClass, const TAssocInfoBase& info, int studienrichtungId)
{
  forUser([&] { prepareAssoc(QStringLiteral("Associate"), kategorieClass)->Associate(info, studienrichtungId); });
}

void TDatabaseLayerIBX::Unassociate(const TClassInfo* kategorieClass, const TAssocInfoBase& info, int studienrichtungId)
{
  forUser([&] { prepareAssoc(QStringLiteral("Unassociate"), kategorieClass)->Unassociate(info, studienrichtungId); });
}

QString TDatabaseLayerIBX::GetDatabaseVersionString()
{
  TBOList rows;
  TEnumerateFilterNoFilter filter;
  // Runs its own Execute, so calling this inside a transaction throws.
  Execute([&] { EnumerateFiltered(TBODataVersion::StaticClass(), &filter, rows, nullptr); });
  QStringList parts;
  for (int i = 0; i < rows.Count(); ++i)
    parts << QString::number(rows.At<TBODataVersion>(i)->Wert);
  return parts.join(QLatin1Char('.'));
}

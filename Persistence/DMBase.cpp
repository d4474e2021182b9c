/*
 * Binds named SQL statements to the main data module's transaction and maps business objects to
 * and from rows of a Firebird database. A TQuery keeps its SQL text and gets its engine query only
 * on Bind, so Q() works only after SetDMMain has bound the module's query list. TDMBaseBO builds
 * load, save, delete and enumeration on top of that. It detects concurrent changes by comparing
 * hashed column values read earlier with a fresh read, and registers rollback actions that put the
 * object back in its previous state. Enumeration is steered by filler functions looked up by the
 * filter object's exact class. TDMNamed adds the Name and PosInList columns and a default name
 * list, and TDMAssociationBase runs each of its calls in its own short transaction.
 */
#include "Persistence/DMBase.h"

#include "BusinessObjects/BOAnwender.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"
#include "Framework/Base/TransactionGuard.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbSqlParams.h"

#include <QHash>

// ---------------------------------------------------------------------------
// TQuery, TDMBase

void TQuery::SetSql(const QString& sql)
{
  // The text is always kept, so a later Bind uses it; an already bound query is changed in place
  // as well.
  m_sql = sql;
  if (m_query)
    m_query->setSql(sql, m_mode);
}

void TQuery::Bind(fb::Transaction& transaction)
{
  // Each call replaces the previous engine query with a new one on the given transaction.
  m_query = std::make_unique<fb::Query>(transaction, m_sql, m_mode);
}

fb::Query& TQuery::Q()
{
  // An unbound query (no SetDMMain yet) fails here instead of dereferencing null.
  if (!m_query)
    throw EPersistenceException(QStringLiteral("Die Abfrage ist nicht mit der Datenbank verbunden."));
  return *m_query;
}

void TDMBase::SetDMMain(TDMMain* dmMain)
{
  if (!dmMain)
    throw EPersistenceException(QStringLiteral("DMMain ist nil"));
  m_dmMain = dmMain;
  // Every query in the module's list is rebound to the main module's transaction, so calling
  // SetDMMain again moves them all.
  for (TQuery* q : m_queries)
    q->Bind(dmMain->Transaction());
}

void TDMBase::RequireTransaction(const QString& text) const
{
  // Fails both without a main module and outside a transaction, with the caller's message.
  if (!m_dmMain || !m_dmMain->InTransaction())
    throw EPersistenceException(text);
}

// ---------------------------------------------------------------------------
// TDMBaseBO

TDMBaseBO::TDMBaseBO()
{
  // These eight queries are listed so that SetDMMain binds them.
  for (TQuery* q :
       {&FGetNextId, &FLookup, &FInsert, &FUpdate, &FDelete, &FEnumerate, &FEnumerateToStrings, &FSearchAndReplace})
    RegisterQuery(q);
  // Defaults for EnumerateToStrings: the no-filter class sets no parameters, the strings filter
  // sets the active status.
  RegisterToStringsFilter(TEnumerateFilterNoFilter::StaticClass(), &TDMBaseBO::FillNothing);
  RegisterToStringsFilter(TEnumerateToStringsFilter::StaticClass(), &TDMBaseBO::FillActiveStatus);
}

void TDMBaseBO::SetGeneratorName(const QString& name)
{
  m_generatorName = name;
  // The generator name goes into the SQL text itself, since a generator cannot be a parameter;
  // GEN_ID with step 1 increments and returns the new value.
  FGetNextId.SetSql(QStringLiteral("Select GEN_ID(%1,1) as NewId from RDB$DATABASE;").arg(name));
}

void TDMBaseBO::RegisterFilter(const TClassInfo& filterClass, TQuery* query, TFilterToQueryMethod filler,
                               TPostProcessMethod postProcess)
{
  // Appended, so GetQueryInfo returns the first entry for a class and later duplicates are never
  // reached.
  m_queryMap.append({&filterClass, TQueryInfo{query, std::move(postProcess), std::move(filler)}});
}

void TDMBaseBO::RegisterToStringsFilter(const TClassInfo& filterClass, TFilterToQueryMethod filler)
{
  m_toStringsFilters.append({&filterClass, std::move(filler)});
}

TQueryInfo TDMBaseBO::GetQueryInfo(const TEnumerateFilterBase& filter)
{
  // Matches the exact class of the filter: a derived filter class does not find its base class's
  // entry.
  for (const auto& entry : m_queryMap)
    if (entry.first == &filter.ClassInfo())
      return entry.second;
  throw EPersistenceException(QStringLiteral("Keine passende Query gefunden."));
}

int TDMBaseBO::GetNextId()
{
  // Firebird generators are not transactional, so a drawn number stays used even if the
  // transaction rolls back.
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  // The cursor keeps the result open while field 0 is read.
  fb::Cursor cursor(FGetNextId.Q());
  return FGetNextId->field(0).asInt();
}

void TDMBaseBO::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  // Besides the key, the row's hashed values are kept so that a later update can tell whether
  // someone else changed the row.
  bo.SetId(query.field("Id").asInt());
  bo.SetLoadedSnapshot(RowSnapshot(query));
}

// Picks the result columns that the update statement writes, excluding ID, and caches them per
// query object, query SQL and update SQL. For example, a result of ID, NAME, POSINLIST with update
// parameters NAME, POSINLIST and ID yields indexes 1 and 2 with names NAME and POSINLIST.
const TDMBaseBO::SnapshotColumns& TDMBaseBO::snapshotColumns(const fb::Query& query)
{
  SnapshotColumns& c = m_snapshotColumns;
  if (c.query == &query && c.querySql == query.sql() && c.updateSql == FUpdate.Sql())
    return c;
  // Any change of the query, its SQL or the update SQL rebuilds the cache.
  c = SnapshotColumns{&query, query.sql(), FUpdate.Sql(), {}, {}};
  QStringList written = fb::parseNamedParams(FUpdate.Sql()).names;
  written.removeAll(QStringLiteral("ID"));
  QStringList columns;
  for (int i = 0; i < query.fieldCount(); ++i)
    columns << query.fieldName(i).toUpper();
  for (int i = 0; i < columns.size(); ++i)
    // A name the statement gives twice cannot tell which one a later read means.
    if (written.contains(columns[i]) && columns.count(columns[i]) == 1) {
      c.indexes << i;
      c.names << columns[i];
    }
  return c;
}

std::shared_ptr<const TRowSnapshot> TDMBaseBO::RowSnapshot(const fb::Query& query)
{
  const SnapshotColumns& columns = snapshotColumns(query);
  // No comparable column means no snapshot; VerifyUnchanged then skips the comparison.
  if (columns.indexes.isEmpty())
    return nullptr;
  auto snapshot = std::make_shared<TRowSnapshot>();
  snapshot->reserve(size_t(columns.indexes.size()));
  for (qsizetype i = 0; i < columns.indexes.size(); ++i) {
    const fb::Field field = query.field(columns.indexes[i]);
    try {
      // Null apart from every text, an empty one included.
      snapshot->emplace_back(columns.names[i], field.isNull() ? size_t(0) : qHash(field.asText(), 0) | 1);
    } catch (const fb::Error&) {
      // A value without a text form is left out of the comparison.
    }
  }
  return snapshot;
}

// Rereads the row with FLookup: a missing row raises ERecordDeleted, and any column present in
// both snapshots whose hash differs raises ERecordChanged.
void TDMBaseBO::VerifyUnchanged(const TBOBase& bo)
{
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  // Without a lookup statement there is nothing to compare against, so the check is skipped.
  if (FLookup.Sql().isEmpty())
    return;
  fb::Query& q = FLookup.Q();
  q.setInt(QStringLiteral("Id"), bo.Id());
  fb::Cursor cursor(q);
  if (q.eof())
    throw ERecordDeleted();
  const std::shared_ptr<const TRowSnapshot>& then = bo.LoadedSnapshot();
  const std::shared_ptr<const TRowSnapshot> now = RowSnapshot(q);
  // If either snapshot is missing, nothing can be compared and the save goes ahead.
  if (!then || !now)
    return;
  // Columns only one of the two reads returned are not compared.
  for (const auto& [name, value] : *now)
    for (const auto& [thenName, thenValue] : *then)
      if (thenName == name) {
        if (thenValue != value)
          throw ERecordChanged();
        break;
      }
}

// A missing row sets the key to -1 instead of throwing, so the object counts as new again.
void TDMBaseBO::Load(TBOBase& bo)
{
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  fb::Query& q = FLookup.Q();
  q.setInt(QStringLiteral("Id"), bo.Id());
  fb::Cursor cursor(q);
  if (!q.eof())
    FromQueryToBO(q, bo);
  else
    bo.SetId(-1);
}

// A key of -1 means a new object and takes the insert path; any other key takes the update path.
void TDMBaseBO::Save(TBOBase& bo)
{
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  if (bo.Id() == -1) {
    fb::Query& q = FInsert.Q();
    FromBOToQuery(bo, q);
    // The parameters are filled first and the key is drawn just before the execute.
    const int id = GetNextId();
    q.setInt(QStringLiteral("Id"), id);
    q.execute();
    bo.SetId(id);
    // Rolled back, the insert never happened: the object must be new again.
    DMMain()->AddRollbackAction([&bo, alive = bo.LifeToken()] {
      if (!alive.expired())
        bo.SetId(-1);
    });
  } else {
    // Checked before writing, so a row changed or deleted by someone else stops the update without
    // overwriting it.
    VerifyUnchanged(bo);
    fb::Query& q = FUpdate.Q();
    q.setInt(QStringLiteral("Id"), bo.Id());
    FromBOToQuery(bo, q);
    q.execute();
    // Rolled back, the update never happened: the next save compares with what was read before.
    DMMain()->AddRollbackAction([&bo, alive = bo.LifeToken(), before = bo.LoadedSnapshot()] {
      if (!alive.expired())
        bo.SetLoadedSnapshot(before);
    });
  }
  // The reread refreshes the object's values and snapshot, so the next save compares with what was
  // just written.
  AfterSave(bo);
  Load(bo);
}

// Refuses the delete when blocking dependants exist, removes the row and marks the object new with
// key -1.
void TDMBaseBO::Delete(TBOBase& bo)
{
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  // Checked again here: the confirmation ran in an earlier transaction.
  if (const QString refusal = DeleteRefusal(bo); !refusal.isEmpty())
    throw EDeleteRefused(refusal);
  FDelete->setInt(QStringLiteral("Id"), bo.Id());
  FDelete->execute();
  // Rolled back, the delete never happened: the object keeps its key.
  DMMain()->AddRollbackAction([&bo, alive = bo.LifeToken(), id = bo.Id()] {
    if (!alive.expired())
      bo.SetId(id);
  });
  // Set after the rollback action, which has already captured the old key.
  bo.SetId(-1);
}

// Modules that support activation must override this; the base always throws.
void TDMBaseBO::SetActive(TBOBase&, bool)
{
  throw EPersistenceNotImplementedException(QStringLiteral("%1.SetActive nicht implementiert.").arg(ModuleName()));
}

void TDMBaseBO::UpdateActiveFlag(TQuery& query, const TBOBase& bo, bool active)
{
  RequireTransaction(QStringLiteral("Nicht innerhalb einer Transaktion"));
  fb::Query& q = query.Q();
  q.setText(QStringLiteral("IstAktiv"), BoolToDb(active));
  q.setInt(QStringLiteral("Id"), bo.Id());
  q.execute();
  // Zero rows affected means that no row with this key exists any more.
  if (q.rowsAffected() == 0)
    throw ERecordDeleted();
}

void TDMBaseBO::EnumerateToStrings(const TBOAnwender* user, TStringList& strings, const TEnumerateFilterBase* filter)
{
  RequireTransaction(QStringLiteral("Nicht in einer Transaktion"));
  if (!filter)
    throw EPersistenceException(
        QStringLiteral("Kein Filter in %1:%2.EnumeratetoStrings").arg(ModuleName(), ModuleName()));
  // Cleared before the filler lookup, so the list is empty when that lookup throws.
  strings.clear();
  fb::Query& q = FEnumerateToStrings.Q();
  if (user)
    SetUserParams(*user, q);
  else
    SetNoUserParams(q);
  // The loop does not stop at a match, so the last registration for a class wins; a module can
  // replace the constructor's defaults this way.
  const TFilterToQueryMethod* filler = nullptr;
  for (const auto& entry : m_toStringsFilters)
    if (entry.first == &filter->ClassInfo())
      filler = &entry.second;
  if (!filler)
    throw EPersistenceException(QStringLiteral("GetEnumerateToStringsFilterMap: Keinen Eintrag für Filter %1 gefunden.")
                                    .arg(filter->ClassName()));
  (*filler)(*filter, q);
  fb::Cursor cursor(q);
  while (!q.eof()) {
    TransferToStrings(q, strings);
    q.next();
  }
}

void TDMBaseBO::EnumerateToStrings(TStringList& strings)
{
  // The filter is owned here and destroyed after the call; the default filter class must derive
  // from TEnumerateFilterBase.
  std::unique_ptr<TDataObject> filter(GetDefaultFilterClass().Create());
  EnumerateToStrings(nullptr, strings, static_cast<TEnumerateFilterBase*>(filter.get()));
}

// The count statement takes :Id and returns the column Anzahl; the optional names statement takes
// :Id and returns Name. Both go into the module's query list so that they are bound.
void TDMBaseBO::AddDependency(const QString& format, const QString& countSql, TDependencyKind kind,
                              const QString& namesSql)
{
  Dependency d{format, std::make_unique<TQuery>(countSql), kind, nullptr};
  RegisterQuery(d.count.get());
  if (!namesSql.isEmpty()) {
    d.names = std::make_unique<TQuery>(namesSql);
    RegisterQuery(d.names.get());
  }
  m_dependencies.push_back(std::move(d));
}

void TDMBaseBO::SetDeleteWording(const QString& record, const QString& otherRecord)
{
  m_deleteRecord = record;
  m_deleteOtherRecord = otherRecord;
}

QString TDMBaseBO::RecordTitle(const TBOBase& bo) const
{
  const QString name = RecordName(bo);
  // With a record wording of "Kategorie" and a name of "A", the title is Kategorie „A“; an empty
  // name gives the wording alone.
  return name.isEmpty() ? m_deleteRecord : QStringLiteral("%1 „%2“").arg(m_deleteRecord, name);
}

// Lists every dependency, blocking or not; "%d" in its format is replaced by the count, so "%d
// Einträge" with 3 gives "3 Einträge".
void TDMBaseBO::CheckDependency(const TBOBase& bo, QStringList& lines)
{
  lines.clear();
  for (Dependency& d : m_dependencies)
    lines << QString(d.format).replace(QLatin1String("%d"), QString::number(CountDependants(*d.count, bo)));
}

QString TDMBaseBO::dependencyLine(Dependency& d, const TBOBase& bo, int count)
{
  QString line = QString(d.format).replace(QLatin1String("%d"), QString::number(count));
  if (!d.names)
    return line;
  constexpr int shown = 10;  // a long list would hide the advice below it
  QStringList names;
  fb::Query& q = d.names->Q();
  q.setInt(QStringLiteral("Id"), bo.Id());
  fb::Cursor cursor(q);
  // Reads at most eleven names; the eleventh only shows that more exist. With twelve rows, the
  // loop stops at eleven, the list is cut to ten and "…" is added; with exactly ten rows, no "…"
  // appears.
  for (; !q.eof() && names.size() <= shown; q.next())
    names << q.field("Name").asText();
  if (names.size() > shown) {
    names.resize(shown);
    names << QStringLiteral("…");
  }
  // With no name rows, the line stays the plain count.
  return names.isEmpty() ? line : line + QStringLiteral(": ") + names.join(QStringLiteral(", "));
}

// Returns an empty string when the delete is allowed; otherwise a German message listing each
// blocking dependency with a count above 0.
QString TDMBaseBO::DeleteRefusal(const TBOBase& bo)
{
  RequireTransaction(QStringLiteral("Nicht in einer Transaktion"));
  QStringList blocking;
  for (Dependency& d : m_dependencies) {
    if (d.kind != TDependencyKind::Blocking)
      continue;
    if (const int n = CountDependants(*d.count, bo); n > 0)
      blocking << dependencyLine(d, bo, n);
  }
  if (blocking.isEmpty())
    return QString();
  // The search-and-replace hint appears only when the module has search-and-replace dependencies.
  const QString how = m_srDependencies.isEmpty() ? QString() : QStringLiteral(" mit „Suchen und Ersetzen“");
  return QStringLiteral("%1 kann nicht gelöscht werden, solange diese Datensätze davon abhängen:\n%2\n"
                        "Ordnen Sie diese zuerst%3 %4 zu.")
      .arg(RecordTitle(bo), blocking.join(QLatin1Char('\n')), how, m_deleteOtherRecord);
}

int TDMBaseBO::CountDependants(TQuery& query, const TBOBase& bo)
{
  RequireTransaction(QStringLiteral("Nicht in einer Transaktion"));
  fb::Query& q = query.Q();
  q.setInt(QStringLiteral("Id"), bo.Id());
  fb::Cursor cursor(q);
  // No result row counts as 0.
  return q.eof() ? 0 : q.field("Anzahl").asInt();
}

// Runs one update per dependency, each rewriting its column from searchForId to replaceWithId. For
// table T, column C, search 5 and replace 7, the text becomes "update T set C = 7 where C = 5;".
void TDMBaseBO::SearchAndReplace(int searchForId, int replaceWithId)
{
  RequireTransaction(QStringLiteral("Keine Transaktion aktiv"));
  for (const TSearchAndReplaceDependency& d : m_srDependencies) {
    // Table and column are the module's own names; the keys are numbers.
    FSearchAndReplace.SetSql(QStringLiteral("update %1 set %2 = %3 where %4 = %5;")
                                 .arg(d.Tabellename, d.AttributName)
                                 .arg(replaceWithId)
                                 .arg(d.AttributName)
                                 .arg(searchForId));
    FSearchAndReplace->execute();
  }
}

// Parameters are set only where the statement has them; a restricted user gets AlleBetreuer 0, so
// only rows of that user's counsellor match.
void TDMBaseBO::SetCounsellorParams(const TBOAnwender& user, fb::Query& query)
{
  if (query.hasParam(QStringLiteral("BetreuerId")))
    query.setInt(QStringLiteral("BetreuerId"), user.BetreuerId);
  if (query.hasParam(QStringLiteral("AlleBetreuer")))
    query.setInt(QStringLiteral("AlleBetreuer"), user.IstEingeschraenkt ? 0 : 1);
}

// The counsellor parameters come after the filler, so their values win where both set the same
// name.
void TDMBaseBO::EnumerateFiltered(const TEnumerateFilterBase& filter, const TBOAnwender* user, TBOList& list)
{
  RequireTransaction(QStringLiteral("Keine Transaktion aktiv"));
  list.Clear();
  const TQueryInfo info = GetQueryInfo(filter);
  fb::Query& q = info.Query->Q();
  if (info.FilterToQuery)
    info.FilterToQuery(filter, q);
  // A statement with BetreuerId cannot be run without a user, since the parameter would stay
  // unset.
  if (user)
    SetCounsellorParams(*user, q);
  else if (q.hasParam(QStringLiteral("BetreuerId")))
    throw EPersistenceException(QStringLiteral("%1.EnumerateFiltered ohne Anwender aufgerufen.").arg(ModuleName()));
  {
    // The cursor is closed in this block before the post-processing runs on the list.
    fb::Cursor cursor(q);
    while (!q.eof()) {
      // Held by a unique_ptr until Add, so an exception in FromQueryToBO frees the object; release
      // hands it to the list.
      std::unique_ptr<TBOBase> bo(CreateNewBO());
      FromQueryToBO(q, *bo);
      list.Add(bo.release());
      q.next();
    }
  }
  if (info.PostProcessMethod)
    info.PostProcessMethod(list, filter);
}

void TDMBaseBO::WalkQuery(fb::Query& query, void* payload, const TprQueryWalker& callback)
{
  // The callback is checked before the transaction.
  if (!callback)
    throw EPersistenceException(QStringLiteral("Kein Callback"));
  RequireTransaction(QStringLiteral("Keine Transaktion"));
  fb::Cursor cursor(query);
  while (!query.eof()) {
    callback(query, payload);
    query.next();
  }
}

bool TDMBaseBO::NurNummer() const
{
  // An unset flag is an error, not false.
  if (!m_nurNummer)
    throw EPersistenceException(QStringLiteral("Anzeigeflag für Klientname nicht definiert"));
  return *m_nurNummer;
}

// --- value conventions --------------------------------------------------------

bool TDMBaseBO::BoolFromDb(const fb::Field& field)
{
  // Only T and F are accepted; an empty text or any other value throws.
  const QString v = field.asText();
  if (v == QLatin1String("T"))
    return true;
  if (v == QLatin1String("F"))
    return false;
  throw EPersistenceException(QStringLiteral("Unbekannter logischer Wert"));
}

TSex TDMBaseBO::SexFromDb(const fb::Field& field)
{
  const QString v = field.asText();
  // An empty value gets its own message, apart from an unknown letter.
  if (v.isEmpty())
    throw EPersistenceException(QStringLiteral("Kein Geschlecht aus DB"));
  if (v == QLatin1String("m"))
    return TSex::ksMale;
  if (v == QLatin1String("w"))
    return TSex::ksFemale;
  if (v == QLatin1String("d"))
    return TSex::ksDivers;
  if (v == QLatin1String("k"))
    return TSex::ksNotNamed;
  throw EPersistenceException(QStringLiteral("Unbekanntes Geschlecht"));
}

QString TDMBaseBO::SexToDb(TSex sex)
{
  switch (sex) {
    case TSex::ksMale: return QStringLiteral("m");
    case TSex::ksFemale: return QStringLiteral("w");
    case TSex::ksDivers: return QStringLiteral("d");
    case TSex::ksNotNamed: return QStringLiteral("k");
  }
  // Reached only by a value outside the four named cases.
  throw EPersistenceException(QStringLiteral("Unbekanntes Geschlecht"));
}

TStudienstatus TDMBaseBO::StatusFromDb(const fb::Field& field)
{
  const QString v = field.asText();
  if (v == QLatin1String("W"))
    return TStudienstatus::ssWerber;
  if (v == QLatin1String("S"))
    return TStudienstatus::ssStudent;
  if (v == QLatin1String("F"))
    return TStudienstatus::ssFertig;
  if (v == QLatin1String("U"))
    return TStudienstatus::ssUnbekannterStudent;
  throw EPersistenceException(QStringLiteral("Unbekannter Status"));
}

QString TDMBaseBO::StatusToDb(TStudienstatus status)
{
  switch (status) {
    case TStudienstatus::ssWerber: return QStringLiteral("W");
    case TStudienstatus::ssStudent: return QStringLiteral("S");
    case TStudienstatus::ssFertig: return QStringLiteral("F");
    case TStudienstatus::ssUnbekannterStudent: return QStringLiteral("U");
  }
  // A value outside the four named cases becomes X instead of throwing.
  return QStringLiteral("X");
}

void TDMBaseBO::SetInt(fb::Query& q, const QString& name, int value)
{
  // These setters skip parameters the statement lacks, so one filler can serve statements with
  // different parameter sets.
  if (q.hasParam(name))
    q.setInt(name, value);
}

void TDMBaseBO::SetText(fb::Query& q, const QString& name, const QString& value)
{
  if (q.hasParam(name))
    q.setText(name, value);
}

void TDMBaseBO::SetOptionalKey(fb::Query& q, const QString& name, int key)
{
  if (!q.hasParam(name))
    return;
  // -1 marks a missing key and is stored as NULL.
  if (key == -1)
    q.setNull(name);
  else
    q.setInt(name, key);
}

void TDMBaseBO::SetOptionalText(fb::Query& q, const QString& name, const QString& text)
{
  if (!q.hasParam(name))
    return;
  // An empty text is stored as NULL.
  if (text.isEmpty())
    q.setNull(name);
  else
    q.setText(name, text);
}

void TDMBaseBO::SetDate(fb::Query& q, const QString& name, const QDate& date)
{
  if (q.hasParam(name))
    q.setDate(name, date);
}

// --- fillers --------------------------------------------------------------------

void TDMBaseBO::FillActiveStatus(const TEnumerateFilterBase& filter, fb::Query& query)
{
  // asOnlyActive gives IstAktiv T and AlleAktivInaktiv 0, asAll gives F and 1, and any other
  // status gives F and 0.
  if (!query.hasParam(QStringLiteral("IstAktiv")))
    return;
  const auto& f = static_cast<const TEnumerateToStringsFilter&>(filter);
  query.setText(QStringLiteral("IstAktiv"),
                f.ActiveStatus == TActiveStatus::asOnlyActive ? QStringLiteral("T") : QStringLiteral("F"));
  SetInt(query, QStringLiteral("AlleAktivInaktiv"), f.ActiveStatus == TActiveStatus::asAll ? 1 : 0);
}

void TDMBaseBO::FillSelector(const TEnumerateFilterBase& filter, fb::Query& query)
{
  const auto& f = static_cast<const TEnumerateFilterSelector&>(filter);
  // Without a selector, -1 is passed as its key.
  SetInt(query, QStringLiteral("SelectorId"), f.Selector() ? f.Selector()->Id() : -1);
  SetInt(query, QStringLiteral("AlleStatus"), f.Status == TActiveStatus::asAll ? 1 : 0);
  SetText(query, QStringLiteral("IstAktiv"),
          f.Status == TActiveStatus::asOnlyActive ? QStringLiteral("T") : QStringLiteral("F"));
}

void TDMBaseBO::FillAnsicht(const TEnumerateFilterBase& filter, fb::Query& query)
{
  // The selector and status parameters come first; the two dates are set without a hasParam check,
  // so the statement needs DatumVon and DatumBis.
  FillSelector(filter, query);
  const auto& f = static_cast<const TEnumerateFilterAnsichtBase&>(filter);
  query.setDate(QStringLiteral("DatumVon"), f.DatumVon);
  query.setDate(QStringLiteral("DatumBis"), f.DatumBis);
}

void TDMBaseBO::FillStichtag(const TEnumerateFilterBase& filter, fb::Query& query)
{
  query.setDate(QStringLiteral("Stichtag"), static_cast<const TEnumerateFilterByDate&>(filter).Date);
  // When the statement supports a description prefix, all descriptions are allowed and the prefix
  // is left empty.
  if (query.hasParam(QStringLiteral("AlleBezeichnungen"))) {
    query.setText(QStringLiteral("AlleBezeichnungen"), BoolToDb(true));
    query.setText(QStringLiteral("PrefixBezeichnung"), QString());
  }
}

void TDMBaseBO::FillBezeichnungVorStichtag(const TEnumerateFilterBase& filter, fb::Query& query)
{
  const auto& f = static_cast<const TEnumerateFilterBezeichnungByExample&>(filter);
  query.setDate(QStringLiteral("Stichtag"), f.Date);
  // The prefix is upper-cased; an empty description turns on AlleBezeichnungen.
  query.setText(QStringLiteral("PrefixBezeichnung"), f.Bezeichnung().toUpper());
  query.setText(QStringLiteral("AlleBezeichnungen"), BoolToDb(f.Bezeichnung().isEmpty()));
}

// ---------------------------------------------------------------------------
// TDMNamed

void TDMNamed::SetupNamed(const QString& tableName, bool filteredByCounsellor)
{
  // A statement set beforehand is kept; otherwise one is built. For a counsellor-filtered table K
  // it reads "Select Id, Name, BetreuerId from K where (Id<>0) and ((:AlleBetreuer = 1) or
  // (BetreuerId = :BetreuerId)) order by Name;", which always leaves out the row with Id 0.
  m_tableName = tableName;
  m_filtered = filteredByCounsellor;
  if (FEnumerateToStrings.Sql().isEmpty())
    FEnumerateToStrings.SetSql(QStringLiteral("Select Id, Name%1 from %2 where (Id<>0)%3 order by Name;")
                                   .arg(filteredByCounsellor ? QStringLiteral(", BetreuerId") : QString(), tableName,
                                        filteredByCounsellor
                                            ? QStringLiteral(" and ((:AlleBetreuer = 1) or (BetreuerId = :BetreuerId))")
                                            : QString()));
}

void TDMNamed::FromQueryToBO(fb::Query& query, TBOBase& bo)
{
  // The base sets the key and the snapshot; the lookup result must also have Name and PosInList.
  TDMBaseBO::FromQueryToBO(query, bo);
  auto& named = static_cast<TBONamed&>(bo);
  named.Name = query.field("Name").asText();
  named.PosInList = query.field("PosInList").asInt();
}

void TDMNamed::FromBOToQuery(const TBOBase& bo, fb::Query& query)
{
  // The key is not set here; Save sets Id itself for both insert and update.
  const auto& named = static_cast<const TBONamed&>(bo);
  query.setText(QStringLiteral("Name"), named.Name);
  query.setInt(QStringLiteral("PosInList"), named.PosInList);
}

void TDMNamed::SetUserParams(const TBOAnwender& user, fb::Query& query)
{
  if (m_filtered)
    SetCounsellorParams(user, query);
}

void TDMNamed::SetNoUserParams(fb::Query& query)
{
  // Without a user, a filtered module sets AlleBetreuer to 1, so every counsellor's rows are
  // listed.
  if (!m_filtered)
    return;
  SetInt(query, QStringLiteral("BetreuerId"), -1);
  SetInt(query, QStringLiteral("AlleBetreuer"), 1);
}

QString TDMNamed::RecordName(const TBOBase& bo) const
{
  return static_cast<const TBONamed&>(bo).Name;
}

std::unique_ptr<TBOBase> TDMNamed::CreateNewBO()
{
  // Modules whose lists create objects must override this.
  throw EPersistenceException(QStringLiteral("TDMNamed.CreateNewBO: Sollte nicht aufgerufen werden"));
}

void TDMNamed::TransferToStrings(fb::Query& query, TStringList& strings)
{
  // Each name carries its key as the associated object.
  strings.AddObject(query.field("Name").asText(), query.field("Id").asInt());
}

// ---------------------------------------------------------------------------
// TDMAssociationBase

TDMAssociationBase::TDMAssociationBase()
{
  // Listed so that SetDMMain binds these queries too.
  for (TQuery* q : {&FAssigned, &FUnassigned, &FAssign, &FUnassign})
    RegisterQuery(q);
}

// These calls open and commit their own transaction, so they refuse to run inside one that is
// already open.
void TDMAssociationBase::requireNoTransaction() const
{
  if (DMMain() && DMMain()->InTransaction())
    throw EPersistenceException(QStringLiteral("Transaktion ist aktiv"));
}

void TDMAssociationBase::SetSelectorParam(const TAssocInfoBase& info, fb::Query& query)
{
  if (query.hasParam(QStringLiteral("SelectorId")))
    query.setInt(QStringLiteral("SelectorId"), info.KategorieId);
}

// Sets the selector, then reads every row's Name and SubId within a fresh transaction and commits
// it.
void TDMAssociationBase::enumerate(TQuery& query, const TAssocInfoBase& info, TStringList& strings)
{
  requireNoTransaction();
  fb::Query& q = query.Q();
  SetSelectorParam(info, q);
  strings.clear();
  TTransactionGuard transaction(*DMMain());
  {
    fb::Cursor cursor(q);  // closed before the commit
    while (!q.eof()) {
      strings.AddObject(q.field("Name").asText(), q.field("SubId").asInt());
      q.next();
    }
  }
  transaction.commit();
}

void TDMAssociationBase::link(TQuery& query, const TAssocInfoBase& info, int subId)
{
  requireNoTransaction();
  fb::Query& q = query.Q();
  SetSelectorParam(info, q);
  q.setInt(QStringLiteral("SubId"), subId);
  TTransactionGuard transaction(*DMMain());
  // Linked runs before the commit, so its work is committed together with the link or unlink.
  q.execute();
  Linked(query, q);
  transaction.commit();
}

void TDMAssociationBase::EnumerateAssigned(const TAssocInfoBase& info, TStringList& strings)
{
  enumerate(FAssigned, info, strings);
}

void TDMAssociationBase::EnumerateUnassigned(const TAssocInfoBase& info, TStringList& strings)
{
  enumerate(FUnassigned, info, strings);
}

void TDMAssociationBase::Associate(const TAssocInfoBase& info, int subId)
{
  link(FAssign, info, subId);
}

void TDMAssociationBase::Unassociate(const TAssocInfoBase& info, int subId)
{
  link(FUnassign, info, subId);
}

#pragma once

#include "Framework/Base/DataObject.h"
#include "Framework/Base/Filters.h"
#include "Framework/Base/StringList.h"
#include "Persistence/Firebird/FbQuery.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TBOAnwender;
class TDMMain;

// A statement of a data module: its text from the module's construction, the
// engine statement once the module is bound to the connection.
class TQuery {
public:
  explicit TQuery(QString sql = QString(), fb::Query::ParamMode mode = fb::Query::ParamMode::Named)
      : m_sql(std::move(sql)), m_mode(mode)
  {}
  void SetSql(const QString& sql);
  const QString& Sql() const { return m_sql; }
  void Bind(fb::Transaction& transaction);
  fb::Query& Q();
  fb::Query* operator->() { return &Q(); }
  bool HasParam(const QString& name) { return Q().hasParam(name); }

private:
  QString m_sql;
  fb::Query::ParamMode m_mode;
  std::unique_ptr<fb::Query> m_query;
};

// A data module bound to the connection module.
class TDMBase {
public:
  virtual ~TDMBase() = default;
  virtual void SetDMMain(TDMMain* dmMain);
  TDMMain* DMMain() const { return m_dmMain; }
  virtual QString ModuleName() const = 0;

protected:
  void RegisterQuery(TQuery* query) { m_queries << query; }
  void RequireTransaction(const QString& text) const;

private:
  TDMMain* m_dmMain = nullptr;
  QList<TQuery*> m_queries;
};

struct TSearchAndReplaceDependency {
  QString Tabellename;
  QString AttributName;
};

using TFilterToQueryMethod = std::function<void(const TEnumerateFilterBase& filter, fb::Query& query)>;
using TPostProcessMethod = std::function<void(TBOList& list, const TEnumerateFilterBase& filter)>;
using TprQueryWalker = std::function<void(fb::Query& query, void* payload)>;

// Rows that refer to a record either merely lose their reference when it is
// deleted, or they vanish with it (read only through a join with it, or deleted
// by a trigger): then the record must not be deleted while they exist.
enum class TDependencyKind { Reference, Blocking };

struct TQueryInfo {
  TQuery* Query = nullptr;
  TPostProcessMethod PostProcessMethod;
  TFilterToQueryMethod FilterToQuery;
};

// The standard operations of a data module for one business-object class.
class TDMBaseBO : public TDMBase {
public:
  TDMBaseBO();

  virtual TQueryInfo GetQueryInfo(const TEnumerateFilterBase& filter);
  virtual int GetNextId();
  virtual void AfterSave(TBOBase&) {}
  virtual void FromQueryToBO(fb::Query& query, TBOBase& bo);
  virtual void FromBOToQuery(const TBOBase& bo, fb::Query& query) = 0;
  virtual void SetUserParams(const TBOAnwender&, fb::Query&) {}
  virtual void SetNoUserParams(fb::Query&) {}
  virtual std::unique_ptr<TBOBase> CreateNewBO() = 0;
  virtual void TransferToStrings(fb::Query& query, TStringList& strings) = 0;
  virtual const TClassInfo& GetDefaultFilterClass() const { return TEnumerateFilterNoFilter::StaticClass(); }
  virtual void Load(TBOBase& bo);
  // Inserts a new record, or updates a stored one unless another workstation
  // changed or deleted it since it was read (VerifyUnchanged); then reloads it.
  virtual void Save(TBOBase& bo);
  virtual void Delete(TBOBase& bo);
  // Writes nothing but the stored record's active flag (a column update), so
  // that a record read for a list keeps what the list never read; bo is left
  // as it was read. Raises ERecordDeleted when the record is gone. Not every
  // module offers it.
  virtual void SetActive(TBOBase& bo, bool active);
  // Reads the stored row with FLookup, in the saving transaction: raises
  // ERecordDeleted when it is gone, ERecordChanged when a column the update
  // writes differs from what bo was read with. Compared by the values, not by
  // row counts, so that views with triggers are judged alike. A module with a
  // save of its own calls it before it writes.
  virtual void VerifyUnchanged(const TBOBase& bo);
  virtual void EnumerateToStrings(const TBOAnwender* user, TStringList& strings, const TEnumerateFilterBase* filter);
  virtual void EnumerateToStrings(TStringList& strings);
  virtual void CheckDependency(const TBOBase& bo, QStringList& lines);
  // Why bo must not be deleted, naming what depends on it; empty when it may be.
  // Delete asks it in its own transaction and refuses with this text.
  virtual QString DeleteRefusal(const TBOBase& bo);
  virtual void SearchAndReplace(int searchForId, int replaceWithId);
  virtual void EnumerateFiltered(const TEnumerateFilterBase& filter, const TBOAnwender* user, TBOList& list);

  void WalkQuery(fb::Query& query, void* payload, const TprQueryWalker& callback);
  bool NurNummer() const;
  void SetNurNummer(bool value) { m_nurNummer = value; }
  const QList<TSearchAndReplaceDependency>& SRDependencyList() const { return m_srDependencies; }
  const QString& Generatorname() const { return m_generatorName; }

  // Conventions for values in the database.
  static bool BoolFromDb(const fb::Field& field);
  static QString BoolToDb(bool value) { return value ? QStringLiteral("T") : QStringLiteral("F"); }
  static TSex SexFromDb(const fb::Field& field);
  static QString SexToDb(TSex sex);
  static TStudienstatus StatusFromDb(const fb::Field& field);
  static QString StatusToDb(TStudienstatus status);
  static int OptionalKey(const fb::Field& field, int def = -1) { return field.isNull() ? def : field.asInt(); }
  static QString OptionalText(const fb::Field& field, const QString& def = QString())
  {
    return field.isNull() ? def : field.asText();
  }
  // Parameters a statement may not have are set only when it has them.
  static void SetInt(fb::Query& q, const QString& name, int value);
  static void SetText(fb::Query& q, const QString& name, const QString& value);
  static void SetOptionalKey(fb::Query& q, const QString& name, int key);               // -1 as null
  static void SetOptionalText(fb::Query& q, const QString& name, const QString& text);  // empty as null
  static void SetDate(fb::Query& q, const QString& name, const QDate& date);            // invalid as null

  // Fillers of the general filter families.
  static void FillNothing(const TEnumerateFilterBase&, fb::Query&) {}
  static void FillActiveStatus(const TEnumerateFilterBase& filter, fb::Query& query);
  static void FillSelector(const TEnumerateFilterBase& filter, fb::Query& query);
  static void FillAnsicht(const TEnumerateFilterBase& filter, fb::Query& query);
  // The cut-off of a TEnumerateFilterByDate as :Stichtag; a statement that can
  // also narrow by name (:AlleBezeichnungen, :PrefixBezeichnung) takes every name.
  static void FillStichtag(const TEnumerateFilterBase& filter, fb::Query& query);
  // Cut-off and name prefix of a TEnumerateFilterBezeichnungByExample.
  static void FillBezeichnungVorStichtag(const TEnumerateFilterBase& filter, fb::Query& query);

protected:
  // The current row's columns that FUpdate writes (its parameters, the key
  // excepted), as the data module compares them on a save.
  std::shared_ptr<const TRowSnapshot> RowSnapshot(const fb::Query& query);
  void SetGeneratorName(const QString& name);
  int CountDependants(TQuery& query, const TBOBase& bo);
  // Runs a statement that sets :IstAktiv of the record :Id (SetActive);
  // raises ERecordDeleted when it found no row.
  void UpdateActiveFlag(TQuery& query, const TBOBase& bo, bool active);
  // One dependency line: format with %d and the statement counting into column Anzahl;
  // for a blocking one optionally a statement naming the rows (column Name).
  void AddDependency(const QString& format, const QString& countSql, TDependencyKind kind = TDependencyKind::Reference,
                     const QString& namesSql = QString());
  // How a refusal names the record and where its dependants belong instead,
  // e.g. "Die Universität" and "einer anderen Universität".
  void SetDeleteWording(const QString& record, const QString& otherRecord);
  // The record as the user knows it, for messages.
  virtual QString RecordName(const TBOBase&) const { return QString(); }
  // "Die Universität „Nord“".
  QString RecordTitle(const TBOBase& bo) const;
  void RegisterFilter(const TClassInfo& filterClass, TQuery* query, TFilterToQueryMethod filler,
                      TPostProcessMethod postProcess = {});
  void RegisterToStringsFilter(const TClassInfo& filterClass, TFilterToQueryMethod filler);
  void AddSRDependency(const QString& table, const QString& column) { m_srDependencies.append({table, column}); }
  // Sets :BetreuerId and :AlleBetreuer from the user, when the statement has them.
  static void SetCounsellorParams(const TBOAnwender& user, fb::Query& query);

  TQuery FGetNextId;
  TQuery FLookup;
  TQuery FInsert;
  TQuery FUpdate;
  TQuery FDelete;
  TQuery FEnumerate;
  TQuery FEnumerateToStrings;
  TQuery FSearchAndReplace;

private:
  struct Dependency {
    QString format;
    std::unique_ptr<TQuery> count;
    TDependencyKind kind;
    std::unique_ptr<TQuery> names;
  };
  QString dependencyLine(Dependency& d, const TBOBase& bo, int count);
  // Which columns of which statement a snapshot takes, worked out once per statement.
  struct SnapshotColumns {
    const fb::Query* query = nullptr;
    QString querySql;
    QString updateSql;
    QList<int> indexes;
    QStringList names;
  };
  const SnapshotColumns& snapshotColumns(const fb::Query& query);

  QString m_generatorName;
  QList<TSearchAndReplaceDependency> m_srDependencies;
  std::vector<Dependency> m_dependencies;
  QString m_deleteRecord = QStringLiteral("Der Datensatz");
  QString m_deleteOtherRecord = QStringLiteral("einem anderen Datensatz");
  QList<QPair<const TClassInfo*, TQueryInfo>> m_queryMap;
  QList<QPair<const TClassInfo*, TFilterToQueryMethod>> m_toStringsFilters;
  std::optional<bool> m_nurNummer;  // unset until the layer passes the setting on
  SnapshotColumns m_snapshotColumns;
};

// Catalogues: name and position, the pick list built from the table name,
// optionally restricted to the current user's counsellor.
class TDMNamed : public TDMBaseBO {
public:
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  void SetUserParams(const TBOAnwender& user, fb::Query& query) override;
  void SetNoUserParams(fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
  const QString& TableName() const { return m_tableName; }

protected:
  QString RecordName(const TBOBase& bo) const override;
  // Sets the pick-list statement unless the module has written its own.
  void SetupNamed(const QString& tableName, bool filteredByCounsellor);

private:
  bool m_filtered = false;
  QString m_tableName;
};

// The selector of an n:m assignment.
class TAssocInfoBase {
public:
  virtual ~TAssocInfoBase() = default;
  int KategorieId = -1;
};

class TAssocInfoZuordnung : public TAssocInfoBase {
public:
  int ZuordnungId = -1;
};

// n:m link tables; every operation runs in a transaction of its own.
class TDMAssociationBase : public TDMBase {
public:
  TDMAssociationBase();
  virtual void SetSelectorParam(const TAssocInfoBase& info, fb::Query& query);
  virtual void EnumerateAssigned(const TAssocInfoBase& info, TStringList& strings);
  virtual void EnumerateUnassigned(const TAssocInfoBase& info, TStringList& strings);
  virtual void Associate(const TAssocInfoBase& info, int subId);
  virtual void Unassociate(const TAssocInfoBase& info, int subId);

protected:
  // Runs in the link's transaction right after its statement; throwing undoes it.
  virtual void Linked(const TQuery& /*statement*/, const fb::Query& /*executed*/) {}

  TQuery FAssigned;
  TQuery FUnassigned;
  TQuery FAssign;
  TQuery FUnassign;

private:
  void enumerate(TQuery& query, const TAssocInfoBase& info, TStringList& strings);
  void link(TQuery& query, const TAssocInfoBase& info, int subId);
  void requireNoTransaction() const;
};

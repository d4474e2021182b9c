#pragma once

// Data modules of the named catalogues.

#include "Persistence/DMBase.h"

#include <vector>

// A named catalogue with its standard statements; its dependency lines and
// search-and-replace columns are registered by each module.
class TDMCatalogue : public TDMNamed {
public:
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;

protected:
  // The standard statements for a table with Id, Name, PosInList and extra columns.
  void SetupCatalogue(const QString& table, const QString& generator, const QStringList& extraColumns = {},
                      bool filteredByCounsellor = false);
  // A statement naming the rows of table whose column refers to :Id.
  static QString namesBy(const QString& table, const QString& column,
                         const QString& nameColumn = QStringLiteral("Name"));
  // The extra columns between object and statement; the base handles Id, Name, PosInList.
  virtual void extraFromQuery(fb::Query&, TBOBase&) {}
  virtual void extraToQuery(const TBOBase&, fb::Query&) {}

  std::vector<std::unique_ptr<TQuery>> m_ownedQueries;  // further statements of a module
};

#define VELMORA_CATALOGUE_MODULE(Name)                                    \
  class Name : public TDMCatalogue {                                      \
  public:                                                                 \
    Name();                                                               \
    QString ModuleName() const override { return QStringLiteral(#Name); } \
    std::unique_ptr<TBOBase> CreateNewBO() override;                      \
                                                                          \
  protected:                                                              \
    void extraFromQuery(fb::Query& query, TBOBase& bo) override;          \
    void extraToQuery(const TBOBase& bo, fb::Query& query) override;      \
  };

VELMORA_CATALOGUE_MODULE(TDMBetreuerArt)
VELMORA_CATALOGUE_MODULE(TDMGruppeArt)
VELMORA_CATALOGUE_MODULE(TDMThema)
VELMORA_CATALOGUE_MODULE(TDMFamilienstand)
VELMORA_CATALOGUE_MODULE(TDMOrt)
VELMORA_CATALOGUE_MODULE(TDMUniversitaet)
VELMORA_CATALOGUE_MODULE(TDMFakultaet)
VELMORA_CATALOGUE_MODULE(TDMStudienrichtung)
VELMORA_CATALOGUE_MODULE(TDMStudienrichtungsgruppe)
VELMORA_CATALOGUE_MODULE(TDMTerminArt)

#undef VELMORA_CATALOGUE_MODULE

class TDMBeratungsart : public TDMCatalogue {
public:
  TDMBeratungsart();
  QString ModuleName() const override { return QStringLiteral("TDMBeratungsart"); }
  std::unique_ptr<TBOBase> CreateNewBO() override;
  // The report categories, text Name with key Id.
  void EnumerateBeratungsartBericht(TStringList& strings);

protected:
  void extraFromQuery(fb::Query& query, TBOBase& bo) override;
  void extraToQuery(const TBOBase& bo, fb::Query& query) override;

private:
  TQuery FBeratungsartBericht;
};

// The report categories are delivered with the database and only read.
class TDMBeratungsartBericht : public TDMCatalogue {
public:
  TDMBeratungsartBericht();
  QString ModuleName() const override { return QStringLiteral("TDMBeratungsartBericht"); }
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void Save(TBOBase&) override;
  void Delete(TBOBase&) override;
  void CheckDependency(const TBOBase&, QStringList&) override;
  void EnumerateFiltered(const TEnumerateFilterBase&, const TBOAnwender*, TBOList&) override;
};

#pragma once

// Where the fields of study belong: their group, their faculty and their
// categories in the alternative groupings, and the groupings themselves.

#include "Persistence/DMBase.h"

// A named alternative grouping. Deleting one deletes its categories and their
// assignments with it: nothing else reads them.
class TDMAlternativeZuordnung : public TDMBaseBO {
public:
  TDMAlternativeZuordnung();
  QString ModuleName() const override { return QStringLiteral("TDMAlternativeZuordnung"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void TransferToStrings(fb::Query& query, TStringList& strings) override;
  void Delete(TBOBase& bo) override;

protected:
  QString RecordName(const TBOBase& bo) const override;

private:
  TQuery FDeleteLinks;
  TQuery FDeleteKategorien;
};

// The ordered categories of a grouping; deleting one deletes its assignments.
class TDMAlternativeKategorie : public TDMNamed {
public:
  TDMAlternativeKategorie();
  QString ModuleName() const override { return QStringLiteral("TDMAlternativeKategorie"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
  void Delete(TBOBase& bo) override;

private:
  static void FillZuordnung(const TEnumerateFilterBase& filter, fb::Query& query);
  TQuery FDeleteLinks;
};

// A field of study has at most one unit per grouping. The insert adds the
// link only while the field has none there and the unit still exists, so
// that two workstations cannot give it two units; when it adds nothing, the
// assignment fails with its reason. Links left behind by a deleted group or
// faculty count for nothing (the evaluations join the unit too): their
// fields are offered again.
class TDMStudienrichtungAssociation : public TDMAssociationBase {
protected:
  explicit TDMStudienrichtungAssociation(QString refusal) : m_refusal(std::move(refusal)) {}
  void Linked(const TQuery& statement, const fb::Query& executed) override;

private:
  QString m_refusal;
};

class TDMAssociationGruppe : public TDMStudienrichtungAssociation {
public:
  TDMAssociationGruppe();
  QString ModuleName() const override { return QStringLiteral("TDMAssociationGruppe"); }
};

class TDMAssociationFakultaet : public TDMStudienrichtungAssociation {
public:
  TDMAssociationFakultaet();
  QString ModuleName() const override { return QStringLiteral("TDMAssociationFakultaet"); }
};

// The selector is a TAssocInfoZuordnung: the unassigned fields are those
// without a category in its grouping.
class TDMAssociationAlternative : public TDMStudienrichtungAssociation {
public:
  TDMAssociationAlternative();
  QString ModuleName() const override { return QStringLiteral("TDMAssociationAlternative"); }
  void SetSelectorParam(const TAssocInfoBase& info, fb::Query& query) override;
};

#pragma once

#include "Persistence/DatamoduleKopfzahl.h"

// Workshops; deleting one deletes its entries (database trigger).
class TDMWorkshopTermin : public TDMOutreachTermin {
public:
  TDMWorkshopTermin();
  QString ModuleName() const override { return QStringLiteral("TDMWorkshopTermin"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
};

// The head-count entries of a workshop, through the view WorkshopKontakt.
class TDMWorkshopKontakt : public TDMKopfzahlKontakt {
public:
  TDMWorkshopKontakt();
  QString ModuleName() const override { return QStringLiteral("TDMWorkshopKontakt"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
};

#pragma once

#include "Persistence/DatamoduleKopfzahl.h"

// Event dates; deleting one deletes its entries (database trigger).
class TDMVeranstaltungTermin : public TDMOutreachTermin {
public:
  TDMVeranstaltungTermin();
  QString ModuleName() const override { return QStringLiteral("TDMVeranstaltungTermin"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
};

// The head-count entries of an event date, through the view VeranstaltungKontakt.
class TDMVeranstaltungKontakt : public TDMKopfzahlKontakt {
public:
  TDMVeranstaltungKontakt();
  QString ModuleName() const override { return QStringLiteral("TDMVeranstaltungKontakt"); }
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override;
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override;
  std::unique_ptr<TBOBase> CreateNewBO() override;
};

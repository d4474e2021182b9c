#pragma once

#include "Server/Auswertungen/Common/BaseEvaluator.h"
#include "Server/Auswertungen/Faecherbilanz/Liste.h"

#include <memory>

// {C8BFDA99-F76F-4B42-A580-B601EDCA3298}
static const ZGuid CLSID_ZAL3Faecherbilanz = {
    0xC8BFDA99, 0xF76F, 0x4B42, {0xA5, 0x80, 0xB6, 0x01, 0xED, 0xCA, 0x32, 0x98}};

// Clients of the period by group of fields of study (main fields only), plus
// students without details, with counts and shares.
class TZAL3Faecherbilanz : public TBaseEvaluator {
public:
  // The table format: column labels, row labels, column sums, shares, zero as dash.
  static constexpr TSetOfListFormat kFormat = 199;

protected:
  void DoEvaluate(IZAL3Connection* connection, const QDate& from, const QDate& to) override;
  void TransferToReport(IZAL3Report* report) override;
  QString description() const override;
  ZGuid classId() const override { return CLSID_ZAL3Faecherbilanz; }

private:
  std::unique_ptr<TListe> FListe;
};

#pragma once

#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Server/Interfaces/ZAL3Connection_TLB.h"
#include "Server/Runtime/ZAL3Module.h"

#include <functional>
#include <memory>

// Read access for evaluation plug-ins: one database connection and one
// snapshot transaction that fails at once on a lock conflict and is always
// rolled back, so the work table and estimated birth dates of a run are never
// seen outside it.
class TZAL3IBConnection : public zal3::TObject<IZAL3Connection> {
public:
  TZAL3IBConnection();
  ~TZAL3IBConnection() override;

  ZResult Connect(const ZChar* server, const ZChar* databasePath, const ZChar* userName,
                  const ZChar* password) override;
  ZResult Disconnect() override;
  ZResult CreateQuery(const ZChar* statement, IZAL3Query** query) override;
  ZResult SetupData(ZDate from, ZDate to) override;
  ZResult ApplyFilter(const ZChar* criterion, const ZVariant* values) override;

private:
  fb::Transaction& transaction();
  void execute(const QString& sql, const std::function<void(fb::Query&)>& bind);
  void estimateBirthDates();

  // The "database module": created with the object, freed with it.
  std::unique_ptr<fb::Database> m_database;
  std::unique_ptr<fb::Transaction> m_transaction;
};

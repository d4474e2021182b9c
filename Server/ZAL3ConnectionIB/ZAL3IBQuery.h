#pragma once

#include "Persistence/Firebird/FbQuery.h"
#include "Server/Interfaces/ZAL3Connection_TLB.h"
#include "Server/Runtime/ZAL3Module.h"

// One statement of a connection. Not registered: it exists only as the result
// of CreateQuery and must be released before its connection.
class TZAL3IBQuery : public zal3::TObject<IZAL3Query> {
public:
  // Prepares the statement; only select, insert, update, delete and execute
  // procedure are accepted, so no caller can end or commit the run's transaction.
  TZAL3IBQuery(fb::Transaction& transaction, const QString& statement);

  ZResult Open() override;
  ZResult Close() override;
  ZResult SetDateParameter(const ZChar* name, ZDate value) override;
  ZResult SetIntegerParameter(const ZChar* name, int32_t value) override;
  ZResult SetStringParameter(const ZChar* name, const ZChar* value) override;
  ZResult Get_Ergebnis(const ZChar* column, ZVariant* value) override;
  ZResult Get_EOF(ZBool* eof) override;
  ZResult Next() override;
  ZResult ExecSQL() override;
  ZResult IsEmpty(ZBool* empty) override;

private:
  fb::Query m_query;
  bool m_empty = true;
};

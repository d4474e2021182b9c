#pragma once

// Statements against the database the program under test is connected to, in
// a transaction of their own: for planting records and reading them back.

#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"

#include <QString>

namespace test {

inline void execSql(const QString& sql)
{
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  layer.Execute(
      [&] { fb::Query(TGlobalState::Current()->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
}

// The first column of the first row, trimmed; empty without a row.
inline QString sqlValue(const QString& sql)
{
  QString v;
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  layer.Execute([&] {
    fb::Query q(TGlobalState::Current()->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off);
    fb::Cursor cursor(q);
    v = q.eof() ? QString() : q.field(0).asText().trimmed();
  });
  return v;
}

}  // namespace test

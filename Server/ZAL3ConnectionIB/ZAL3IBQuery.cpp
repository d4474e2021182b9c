/*
 * Wraps one prepared Firebird statement of a connection's transaction behind the plug-in query
 * interface. The constructor prepares the statement, then rejects it unless both the
 * engine-reported statement type and its tokens pass the checks below. Each other call is a thin
 * step on m_query, wrapped in zal3::guarded, whose ZResult it returns. Open records whether the
 * first row was already past the end; IsEmpty reads that flag, while Get_EOF asks the cursor each
 * time.
 */
#include "Server/ZAL3ConnectionIB/ZAL3IBQuery.h"

#include "Persistence/Firebird/FbSqlParams.h"

#include <firebird/Interface.h>

#include <cmath>

namespace {

// Takes the statement type the engine reports after preparing; any type not listed here, such as
// DDL or transaction control, gives false.
bool allowedType(unsigned type)
{
  switch (type) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
    case isc_info_sql_stmt_insert:
    case isc_info_sql_stmt_update:
    case isc_info_sql_stmt_delete:
    case isc_info_sql_stmt_exec_procedure: return true;
    default: return false;
  }
}

// Generators are not transactional: moving one outlives the run's rollback.
bool movesGenerator(const QStringList& t)
{
  // Either form anywhere in the token list counts, e.g. the tokens GEN_ID ( G , 1 ) match at
  // GEN_ID; a bare GEN_ID not followed by "(" does not.
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == QLatin1String("GEN_ID") && i + 1 < t.size() && t[i + 1] == QLatin1String("("))
      return true;
    if (t[i] == QLatin1String("NEXT") && i + 2 < t.size() && t[i + 1] == QLatin1String("VALUE") &&
        t[i + 2] == QLatin1String("FOR"))
      return true;
  }
  return false;
}

bool allowed(unsigned type, const QString& statement)
{
  if (!allowedType(type))
    return false;
  // The token list serves both the execute-procedure check and the generator scan.
  const QStringList tokens = fb::sqlTokens(statement);
  // The engine gives "execute block" the type of "execute procedure"; a block
  // could run any statement, even in a transaction of its own.
  if (type == isc_info_sql_stmt_exec_procedure &&
      !(tokens.size() >= 2 && tokens[0] == QLatin1String("EXECUTE") && tokens[1] == QLatin1String("PROCEDURE")))
    return false;
  // A statement of an allowed type still fails if it moves a generator.
  return !movesGenerator(tokens);
}

}  // namespace

TZAL3IBQuery::TZAL3IBQuery(fb::Transaction& transaction, const QString& statement)
    : TObject(IID_IZAL3Query), m_query(transaction, statement)
{
  // The statement type comes from the prepared statement, so preparing must come first.
  m_query.prepare();
  if (!allowed(m_query.statementType(), statement))
    throw zal3::Error(ZE_INVALIDARG, QStringLiteral("Die Anweisung ist nicht erlaubt. Zugelassen sind nur "
                                                    "select, insert, update, delete und execute procedure."));
}

ZResult TZAL3IBQuery::Open()
{
  return zal3::guarded([&] {
    m_query.open();
    m_empty = m_query.eof();
  });
}

ZResult TZAL3IBQuery::Close()
{
  return zal3::guarded([&] { m_query.close(); });
}

ZResult TZAL3IBQuery::SetDateParameter(const ZChar* name, ZDate value)
{
  // std::trunc drops the fraction of the ZDate, so any time of day is lost, e.g. 45000.75 is set
  // as day 45000.
  return zal3::guarded([&] { m_query.setDate(zal3::fromZStr(name), zal3::fromZDate(std::trunc(value))); });
}

ZResult TZAL3IBQuery::SetIntegerParameter(const ZChar* name, int32_t value)
{
  return zal3::guarded([&] { m_query.setInt(zal3::fromZStr(name), value); });
}

ZResult TZAL3IBQuery::SetStringParameter(const ZChar* name, const ZChar* value)
{
  return zal3::guarded([&] { m_query.setText(zal3::fromZStr(name), zal3::fromZStr(value)); });
}

ZResult TZAL3IBQuery::Get_Ergebnis(const ZChar* column, ZVariant* value)
{
  if (!value)
    return ZE_POINTER;
  return zal3::guarded([&] {
    ZVariantClear(value);
    const fb::Field field = m_query.field(zal3::fromZStr(column));
    if (field.isNull()) {
      value->vt = ZVT_NULL;
      return;
    }
    switch (field.kind()) {
      case fb::Field::Kind::Integer: {
        // Integers that fit 32 bits come back as int, larger ones as double, e.g. 3000000000
        // becomes the double 3e9.
        const qint64 v = field.asInt64();
        if (v >= INT32_MIN && v <= INT32_MAX)
          ZVariantSetInt(value, int32_t(v));
        else
          ZVariantSetDouble(value, double(v));
        break;
      }
      case fb::Field::Kind::Decimal:
      case fb::Field::Kind::Floating: ZVariantSetDouble(value, field.asDouble()); break;
      case fb::Field::Kind::Date: ZVariantSetDate(value, zal3::toZDate(field.asDate())); break;
      // Any other kind is passed on as its text.
      default: zal3::check(zal3::fromQVariant(field.asText(), value)); break;
    }
  });
}

ZResult TZAL3IBQuery::Get_EOF(ZBool* eof)
{
  if (!eof)
    return ZE_POINTER;
  *eof = m_query.eof() ? ZTRUE : ZFALSE;
  return ZS_OK;
}

ZResult TZAL3IBQuery::Next()
{
  return zal3::guarded([&] { m_query.next(); });
}

ZResult TZAL3IBQuery::ExecSQL()
{
  return zal3::guarded([&] { m_query.execute(); });
}

ZResult TZAL3IBQuery::IsEmpty(ZBool* empty)
{
  if (!empty)
    return ZE_POINTER;
  *empty = m_query.isOpen() && !m_empty ? ZFALSE : ZTRUE;
  return ZS_OK;
}

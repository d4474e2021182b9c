/*
 * Wraps an IZAL3Query so that every failing call throws through check. The constructor prepares
 * the statement; parameters are then set, and open, eof and next walk the rows.
 */
#include "Server/Auswertungen/Common/EvaluatorQuery.h"

#include "Server/Runtime/ZAL3Qt.h"

namespace zal3 {

Query::Query(IZAL3Connection* connection, const QString& statement)
{
  if (!connection)
    throw Error(ZE_POINTER, QStringLiteral("Keine Datenbankverbindung für die Auswertung."));
  check(connection->CreateQuery(InStr(statement), m_query.out()));
}

Query::~Query() = default;

void Query::open()
{
  check(m_query->Open());
}
void Query::close()
{
  check(m_query->Close());
}
void Query::next()
{
  check(m_query->Next());
}
void Query::exec()
{
  check(m_query->ExecSQL());
}

bool Query::eof() const
{
  ZBool eof = ZTRUE;
  check(m_query->Get_EOF(&eof));
  return eof != ZFALSE;
}

QVariant Query::value(const QString& column) const
{
  ZVariant v;
  ZVariantInit(&v);
  // The variant is converted only on success and is cleared before check throws, so the failure
  // path releases it too.
  const ZResult r = m_query->Get_Ergebnis(InStr(column), &v);
  QVariant result = ZSUCCEEDED(r) ? toQVariant(v) : QVariant();
  ZVariantClear(&v);
  check(r);
  return result;
}

void Query::setInt(const QString& name, int value)
{
  check(m_query->SetIntegerParameter(InStr(name), value));
}
void Query::setDate(const QString& name, const QDate& value)
{
  check(m_query->SetDateParameter(InStr(name), toZDate(value)));
}
void Query::setText(const QString& name, const QString& value)
{
  check(m_query->SetStringParameter(InStr(name), InStr(value)));
}

}  // namespace zal3

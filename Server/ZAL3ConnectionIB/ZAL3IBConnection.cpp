/*
 * Implements a connection object over a Firebird database. Connect attaches and starts one
 * snapshot transaction, and every later statement, query object, setup and filter runs through
 * transaction(), which throws while none is active. The public operations run their bodies inside
 * zal3::guarded and report failures by throwing zal3::Error. SetupData fills Sitzung for a date
 * range and then derives birth dates from recorded ages, and ApplyFilter then deletes the Sitzung
 * rows that match the given values. The exported functions at the end register and unregister the
 * class in the connection category and create instances.
 */
#include "Server/ZAL3ConnectionIB/ZAL3IBConnection.h"

#include "Persistence/Firebird/FbQuery.h"
#include "Server/ZAL3ConnectionIB/ZAL3IBQuery.h"

#include <cmath>

namespace {

QDate wholeDay(ZDate date)
{
  // trunc drops the time-of-day fraction, so 45000.75 gives day 45000.
  return zal3::fromZDate(std::trunc(date));
}

// A filter value as the statements take it: keys and codes as text.
QString valueText(const QVariant& v)
{
  // Whole-number doubles become integer text, so 12.0 gives "12", not "12.0". The qint64 cast cuts
  // off any fraction, so 12.9 also gives "12".
  return v.typeId() == QMetaType::Double ? QString::number(qint64(v.toDouble())) : v.toString();
}

}  // namespace

TZAL3IBConnection::TZAL3IBConnection() : TObject(IID_IZAL3Connection), m_database(std::make_unique<fb::Database>()) {}

TZAL3IBConnection::~TZAL3IBConnection()
{
  // Disconnect drops the transaction and detaches; its result is ignored here.
  Disconnect();
}

fb::Transaction& TZAL3IBConnection::transaction()
{
  // A missing transaction and an inactive one both throw, so callers need no check of their own.
  if (!m_transaction || !m_transaction->isActive())
    throw zal3::Error(ZE_FAIL, QStringLiteral("Die Datenbankverbindung ist nicht geöffnet."));
  return *m_transaction;
}

ZResult TZAL3IBConnection::Connect(const ZChar* server, const ZChar* databasePath, const ZChar* userName,
                                   const ZChar* password)
{
  return zal3::guarded([&] {
    // A second Connect fails instead of attaching again.
    if (m_database->isAttached())
      throw zal3::Error(ZE_FAIL, QStringLiteral("Die Datenbankverbindung ist bereits geöffnet."));
    fb::ConnectionParams params;
    params.server = zal3::fromZStr(server);
    params.path = zal3::fromZStr(databasePath);
    params.user = zal3::fromZStr(userName);
    params.password = zal3::fromZStr(password);
    m_database->attach(params);
    // The transaction is made on this database; Disconnect resets it before detaching.
    m_transaction = std::make_unique<fb::Transaction>(*m_database);
    m_transaction->start(fb::Transaction::Mode::SnapshotNoWait);
  });
}

ZResult TZAL3IBConnection::Disconnect()
{
  return zal3::guarded([&] {
    m_transaction.reset();  // rolls back what is still open
    if (m_database->isAttached())
      m_database->detach();
  });
}

ZResult TZAL3IBConnection::CreateQuery(const ZChar* statement, IZAL3Query** query)
{
  if (!query)
    return ZE_POINTER;
  *query = nullptr;
  // The query is created on the current transaction; without one, transaction() throws before
  // anything is allocated.
  return zal3::guarded([&] { *query = new TZAL3IBQuery(transaction(), zal3::fromZStr(statement)); });
}

void TZAL3IBConnection::execute(const QString& sql, const std::function<void(fb::Query&)>& bind)
{
  // Prepares the statement, lets bind set its parameters and runs it; the query is destroyed on
  // return.
  fb::Query q(transaction(), sql);
  bind(q);
  q.execute();
}

ZResult TZAL3IBConnection::SetupData(ZDate from, ZDate to)
{
  return zal3::guarded([&] {
    // Earlier sessions are cleared first so the procedure fills Sitzung only for the new range.
    execute(QStringLiteral("delete from Sitzung;"), [](fb::Query&) {});
    execute(QStringLiteral("execute procedure spSetupSitzung(:von, :bis);"), [&](fb::Query& q) {
      q.setDate(QStringLiteral("von"), wholeDay(from));
      q.setDate(QStringLiteral("bis"), wholeDay(to));
    });
    // Runs after the procedure, within the same transaction.
    estimateBirthDates();
  });
}

// Head-count rows carry an age, not a birth date; the evaluations group by
// birth date, so each gets 1 January of the year it was that age.
void TZAL3IBConnection::estimateBirthDates()
{
  // Each of the four columns holds a client id for one sex. Each is selected as KlientId with the
  // age and contact date, giving 12 statements over the three tables.
  const QStringList sexes = {QStringLiteral("KlientMaennlichId"), QStringLiteral("KlientWeiblichId"),
                             QStringLiteral("KlientDiversId"), QStringLiteral("KlientNotNamedId")};
  QStringList selections;
  for (const QString& sex : sexes)
    selections << QStringLiteral("select K.%1 KlientId, K.KlientAlter, T.Datum from WorkshopkontaktRaw K   "
                                 "join WorkshopTermin T on T.id=K.WorkshopTerminId;")
                      .arg(sex);
  for (const QString& sex : sexes)
    selections << QStringLiteral("select K.%1 KlientId, K.KlientAlter, T.Datum from VeranstaltungkontaktRaw K   "
                                 "join VeranstaltungTermin T on T.id=K.VeranstaltungTerminId;")
                      .arg(sex);
  for (const QString& sex : sexes)
    selections << QStringLiteral("select K.%1 KlientID, K.KlientAlter, K.Datum from StudiencheckerRaw K ;").arg(sex);

  // Prepared once and rebound for every row. For example, a contact on 2023-05-10 with age 20 sets
  // 2003-01-01.
  fb::Query update(transaction(), QStringLiteral("update Klient set Geburtsdatum = :Geburtsdatum where Id = :Id;"));
  for (const QString& sql : selections) {
    fb::Query rows(transaction(), sql);
    for (rows.open(); !rows.eof(); rows.next()) {
      const QDate datum = rows.field("Datum").asDate();
      update.setDate(QStringLiteral("Geburtsdatum"), QDate(datum.year() - rows.field("KlientAlter").asInt(), 1, 1));
      update.setInt(QStringLiteral("Id"), rows.field("KlientId").asInt64());
      update.execute();
    }
  }
}

ZResult TZAL3IBConnection::ApplyFilter(const ZChar* criterion, const ZVariant* values)
{
  return zal3::guarded([&] {
    const QString name = zal3::fromZStr(criterion);
    // Without values the list is empty and nothing is deleted.
    const QVariantList list = values ? zal3::toQVariant(*values).toList() : QVariantList();
    // Runs the statement once per value. The Betreuer filter binds the value as an integer; the
    // others bind text from valueText.
    auto deleteEach = [&](const QString& sql, const QString& param, bool asInteger) {
      for (const QVariant& v : list) {
        execute(sql, [&](fb::Query& q) {
          if (asInteger)
            q.setInt(param, v.toLongLong());
          else
            q.setText(param, valueText(v));
        });
      }
    };
    // Filter names are compared case-insensitively.
    if (name.compare(QLatin1String("Sitzungsart"), Qt::CaseInsensitive) == 0) {
      deleteEach(QStringLiteral("Delete from Sitzung where Art=:Sitzungsart;"), QStringLiteral("Sitzungsart"), false);
    } else if (name.compare(QLatin1String("Thema"), Qt::CaseInsensitive) == 0) {
      deleteEach(QStringLiteral("Delete from Sitzung where ThemaId=:ThemaId;"), QStringLiteral("ThemaId"), false);
    } else if (name.compare(QLatin1String("BetreuerArt"), Qt::CaseInsensitive) == 0) {
      QList<qint64> betreuer;
      // Collects the Betreuer ids for every kind first, closing the query before rebinding it for
      // the next value; the deletions then run over the collected ids.
      fb::Query kind(transaction(), QStringLiteral("Select Id from Betreuer where BetreuerArtid = :BetreuerArtId;"));
      for (const QVariant& v : list) {
        kind.setText(QStringLiteral("BetreuerArtId"), valueText(v));
        for (kind.open(); !kind.eof(); kind.next())
          betreuer << kind.field("Id").asInt64();
        kind.close();
      }
      fb::Query remove(transaction(), QStringLiteral("Delete from Sitzung where BetreuerId=:BetreuerId;"));
      for (qint64 id : betreuer) {
        remove.setInt(QStringLiteral("BetreuerId"), id);
        remove.execute();
      }
    } else if (name.compare(QLatin1String("Betreuer"), Qt::CaseInsensitive) == 0) {
      deleteEach(QStringLiteral("Delete from Sitzung where BetreuerId=:BetreuerId;"), QStringLiteral("BetreuerId"),
                 true);
    } else if (name.compare(QLatin1String("Beratungsart"), Qt::CaseInsensitive) == 0) {
      deleteEach(QStringLiteral("Delete from Sitzung where BeratungsArtId=:BeratungsArtId;"),
                 QStringLiteral("BeratungsArtId"), false);
    } else {
      // An unknown name fails with ZE_INVALIDARG and deletes nothing.
      throw zal3::Error(ZE_INVALIDARG, QStringLiteral("Unbekannter Filter"));
    }
  });
}

// --- module entry points ---------------------------------------------------------

ZAL3_EXPORT ZResult DllRegisterServer()
{
  // The address of this function is passed as an address inside this module.
  return zal3::registerClass(CLSID_ZAL3IBConnection, QStringLiteral("ZAL3IBConnection"),
                             QStringLiteral("ZAL3 Datenbankverbindung zu Firebird 2.5"), CATID_ZAL3Connections,
                             zal3::connectionCategoryDescription(), reinterpret_cast<const void*>(&DllRegisterServer));
}

ZAL3_EXPORT ZResult DllUnregisterServer()
{
  return zal3::unregisterClass(CLSID_ZAL3IBConnection, CATID_ZAL3Connections);
}

ZAL3_EXPORT ZResult ZAL3GetClassObject(const ZGuid* clsid, const ZGuid* iid, void** object)
{
  return zal3::createObject<TZAL3IBConnection>(clsid, CLSID_ZAL3IBConnection, "ZAL3ConnectionIB", iid, object);
}

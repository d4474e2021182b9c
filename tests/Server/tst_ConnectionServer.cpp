// The connection server module, created through the registry and driven only
// through its interfaces against a small embedded database.
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3Connection_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"
#include "support/TestDatabase.h"

#include <QtTest>

using zal3::InStr;

namespace {

// Rows written once for all tests; "update or insert" keeps a rerun from duplicating ids.
// Counsellors 11 and 12 are of kind 3. Session 4 has zero units and session 5 lies in 2019, so
// only sessions 1 to 3 are expected to count for 2020. Clients 200 to 203 have no birth date and
// are the male, female, diverse and unnamed head-count clients of workshop row 50.
const char* const fixture[] = {
    "update or insert into BetreuerArt (Id, Name) values (1, 'Psychologische Beratung')",
    "update or insert into BetreuerArt (Id, Name) values (3, 'Externe')",
    "update or insert into Betreuer (Id, Name, BetreuerArtId) values (10, 'Frau A', 1)",
    "update or insert into Betreuer (Id, Name, BetreuerArtId) values (11, 'Herr B', 3)",
    "update or insert into Betreuer (Id, Name, BetreuerArtId) values (12, 'Frau C', 3)",
    "update or insert into Thema (Id, Name) values (20, 'Prüfungsangst')",
    "update or insert into Thema (Id, Name) values (21, 'Motivation')",
    "update or insert into Beratungsart (Id, Name) values (30, 'Einzelberatung')",
    "update or insert into Beratungsart (Id, Name) values (31, 'Online')",
    "update or insert into Klient (Id, Sex, Geburtsdatum, Typ) values (100, 'm', '1990-05-05', 'K')",
    "update or insert into Klient (Id, Sex, Geburtsdatum, Typ) values (101, 'w', '1995-01-02', 'K')",
    "update or insert into Klient (Id, Sex, Typ) values (200, 'm', 'W')",
    "update or insert into Klient (Id, Sex, Typ) values (201, 'w', 'W')",
    "update or insert into Klient (Id, Sex, Typ) values (202, 'd', 'W')",
    "update or insert into Klient (Id, Sex, Typ) values (203, 'k', 'W')",
    // Three sessions with units in 2020, one without units, one outside the year.
    "update or insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
    "values (1, 100, 10, 20, 30, 1, '2020-03-01')",
    "update or insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
    "values (2, 101, 11, 21, 31, 2, '2020-12-31')",
    "update or insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
    "values (3, 100, 12, 20, 30, 1, '2020-07-01')",
    "update or insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
    "values (4, 100, 10, 20, 30, 0, '2020-05-05')",
    "update or insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum) "
    "values (5, 100, 10, 20, 30, 1, '2019-12-31')",
    // A workshop of 15.06.2020 for twenty-year-olds: four head-count rows.
    "update or insert into WorkshopTermin (Id, Datum, BetreuerId, ThemaId) values (40, '2020-06-15', 10, 21)",
    "update or insert into WorkshopkontaktRaw (Id, WorkshopTerminId, Einheit, KlientAlter, BeratungsartId, "
    "KlientMaennlichId, KlientWeiblichId, KlientDiversId, KlientNotNamedId) values (50, 40, 2, 20, 30, 200, 201, 202, "
    "203)",
};

}  // namespace

// Each test opens its own connection through the registered component, so no state of the module
// carries over between tests except what was committed by initTestCase.
class TestConnectionServer : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void setupDataEstimatesBirthDatesAndCommitsNothing();
  void applyFilter_data();
  void applyFilter();
  void refusesStatementsThatCouldEndTheRun_data();
  void refusesStatementsThatCouldEndTheRun();
  void acceptsWhatAnEvaluationNeeds_data();
  void acceptsWhatAnEvaluationNeeds();
  void queryValuesAndParameters();

private:
  IZAL3Connection* connect();
  qint64 count(IZAL3Connection* c, const QString& sql);
  QVariant value(IZAL3Connection* c, const QString& sql, const QString& column);

  // m_db is the embedded database shared by all tests; m_settings holds the registry file, so
  // registering never touches a real settings location.
  test::TempDatabase m_db;
  QTemporaryDir m_settings;
  // Created in initTestCase; connect() depends on it and on m_clsid, so initTestCase must have
  // succeeded before any test runs.
  std::unique_ptr<TComponentRegistry> m_registry;
  ZGuid m_clsid{};
};

// Commits the fixture through a direct database connection before the module is used, so the
// module's own connections see the data. It then registers the module directory and pins down the
// single connection class by its id and description.
void TestConnectionServer::initTestCase()
{
  try {
    fb::Database db;
    db.attach(m_db.params());
    fb::Transaction t(db);
    t.start();
    // All statements run in one transaction, committed only after the last one.
    for (const char* sql : fixture) {
      fb::Query q(t, QString::fromUtf8(sql));
      q.execute();
    }
    t.commit();

    m_registry = std::make_unique<TComponentRegistry>(ZAL3_MODULE_DIR, m_settings.filePath("komponenten.reg"));
    // registerModules returns one text line per module; the join is printed if the expected entry
    // is missing.
    const QStringList lines = m_registry->registerModules();
    QVERIFY2(lines.contains(QString(ZAL3_MODULE_DIR) + "/ZAL3ConnectionIB.so wurde eingetragen"),
             qPrintable(lines.join('\n')));
    // Exactly one class may carry the connection category, so index 0 is the connection server.
    const QList<ZGuid> connections = m_registry->classesOf(CATID_ZAL3Connections);
    QCOMPARE(connections.size(), 1);
    m_clsid = connections[0];
    QCOMPARE(zal3::guidText(m_clsid), QString("{B0EB56EE-4E54-456D-B23E-B4A39D886351}"));
    QCOMPARE(m_registry->descriptionOf(m_clsid), QString("ZAL3 Datenbankverbindung zu Firebird 2.5"));
  } catch (const std::exception& e) {
    QFAIL(e.what());
  }
}

// release() hands the raw pointer out of the smart pointer, so the caller owns one reference and
// must call Disconnect and Release itself.
IZAL3Connection* TestConnectionServer::connect()
{
  auto* c = m_registry->create<IZAL3Connection>(m_clsid, IID_IZAL3Connection).release();
  zal3::check(c->Connect(InStr(m_db.params().server), InStr(m_db.path()), InStr(m_db.params().user),
                         InStr(m_db.params().password)));
  return c;
}

// Reads one column of the first row of a query. The scope guard releases the query on every exit,
// including when a check fails midway. The variant is cleared after conversion, so the returned
// QVariant does not depend on it.
QVariant TestConnectionServer::value(IZAL3Connection* c, const QString& sql, const QString& column)
{
  IZAL3Query* q = nullptr;
  zal3::check(c->CreateQuery(InStr(sql), &q));
  auto release = qScopeGuard([q] { q->Release(); });
  zal3::check(q->Open());
  ZVariant v;
  ZVariantInit(&v);
  zal3::check(q->Get_Ergebnis(InStr(column), &v));
  const QVariant result = zal3::toQVariant(v);
  ZVariantClear(&v);
  zal3::check(q->Close());
  return result;
}

// The query must name its single result column N, as in "select count(*) N ...".
qint64 TestConnectionServer::count(IZAL3Connection* c, const QString& sql)
{
  return value(c, sql, "N").toLongLong();
}

// SetupData fills Sitzung from the raw tables for the given period and estimates missing birth
// dates. None of it may be committed: after the connection is gone, a fresh attach must see an
// empty Sitzung and the four null birth dates again.
void TestConnectionServer::setupDataEstimatesBirthDatesAndCommitsNothing()
{
  IZAL3Connection* c = connect();
  // Bis is 31.12.2020 plus half a day, so session 2 dated 31.12 lies inside. Sessions 1 to 3 give
  // 3 rows of kind E; session 4 has no units and session 5 is in 2019.
  zal3::check(c->SetupData(zal3::toZDate(QDate(2020, 1, 1)), zal3::toZDate(QDate(2020, 12, 31)) + 0.5));
  QCOMPARE(count(c, "select count(*) N from Sitzung where Art = 'E'"), 3);
  // The workshop row yields one W row per head-count client, 200 to 203, so 4.
  QCOMPARE(count(c, "select count(*) N from Sitzung where Art = 'W'"), 4);
  for (int id : {200, 201, 202, 203})
    QCOMPARE(value(c, QString("select Geburtsdatum from Klient where Id = %1").arg(id), "Geburtsdatum").toDate(),
             QDate(2000, 1, 1));
  // A client with a known birth date keeps it.
  QCOMPARE(value(c, "select Geburtsdatum from Klient where Id = 100", "Geburtsdatum").toDate(), QDate(1990, 5, 5));
  zal3::check(c->Disconnect());
  // Release must return 0, so this was the last reference and the connection is really gone before
  // the check below.
  QCOMPARE(c->Release(), 0u);

  fb::Database db;
  db.attach(m_db.params());
  QCOMPARE(test::countRows(db, "Sitzung"), 0);
  QCOMPARE(test::countRows(db, "Klient where Geburtsdatum is null"), 4);
}

// Each row names a criterion and the values to exclude, and lists the Sitzung rows expected to
// remain. W ids 500 to 503 are those SetupData gives the workshop rows.
void TestConnectionServer::applyFilter_data()
{
  QTest::addColumn<QString>("criterion");
  QTest::addColumn<QVariantList>("values");
  QTest::addColumn<QString>("remaining");  // Sitzung after the filter, as "Art:Id" by Id
  QTest::newRow("kinds of session") << "Sitzungsart" << QVariantList{"W"} << "E:1 E:2 E:3";
  // Topic 20 removes sessions 1 and 3; the workshop has topic 21 and stays. The criterion name is
  // matched regardless of case.
  QTest::newRow("topic, lower case") << "thema" << QVariantList{20} << "E:2 W:500 W:501 W:502 W:503";
  // Kind 3 covers counsellors 11 and 12, so sessions 2 and 3 go.
  QTest::newRow("kind of counsellor, upper case") << "BETREUERART" << QVariantList{3} << "E:1 W:500 W:501 W:502 W:503";
  // Counsellors 10 and 12 remove sessions 1 and 3 and the workshop of counsellor 10, leaving only
  // E:2.
  QTest::newRow("counsellors") << "Betreuer" << QVariantList{10, 12} << "E:2";
  // The value arrives as text and must still match Beratungsart 31 of session 2.
  QTest::newRow("kind of counselling as text")
      << "Beratungsart" << QVariantList{"31"} << "E:1 E:3 W:500 W:501 W:502 W:503";
  QTest::newRow("nothing excluded") << "Thema" << QVariantList{} << "E:1 E:2 E:3 W:500 W:501 W:502 W:503";
  // For an unknown criterion the error text stands in the remaining column.
  QTest::newRow("unknown") << "Studienrichtung" << QVariantList{1} << "Unbekannter Filter";
}

// Here Bis is 31.12.2020 without a time, and session 2 of that day must still appear.
void TestConnectionServer::applyFilter()
{
  QFETCH(QString, criterion);
  QFETCH(QVariantList, values);
  QFETCH(QString, remaining);
  IZAL3Connection* c = connect();
  auto release = qScopeGuard([c] {
    c->Disconnect();
    c->Release();
  });
  zal3::check(c->SetupData(zal3::toZDate(QDate(2020, 1, 1)), zal3::toZDate(QDate(2020, 12, 31))));
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(ZSUCCEEDED(zal3::fromQVariant(values, &v)));
  const ZResult r = c->ApplyFilter(InStr(criterion), &v);
  ZVariantClear(&v);
  // A failed ApplyFilter leaves its message to be taken with ZTakeErrorText; the test then
  // compares that text and stops.
  if (ZFAILED(r)) {
    zal3::OwnedStr text(ZTakeErrorText());
    QCOMPARE(text.toQString(), remaining);
    return;
  }
  IZAL3Query* q = nullptr;
  zal3::check(c->CreateQuery(InStr("select Art, Id from Sitzung order by Id"), &q));
  QStringList rows;
  zal3::check(q->Open());
  // EOF is read before each row and Next runs after it, so an empty result adds no row.
  for (ZBool eof = ZFALSE; ZSUCCEEDED(q->Get_EOF(&eof)) && !eof; zal3::check(q->Next())) {
    ZVariant art, id;
    ZVariantInit(&art);
    ZVariantInit(&id);
    zal3::check(q->Get_Ergebnis(InStr("Art"), &art));
    zal3::check(q->Get_Ergebnis(InStr("Id"), &id));
    rows << zal3::toQVariant(art).toString() + ":" + zal3::toQVariant(id).toString();
    ZVariantClear(&art);
    ZVariantClear(&id);
  }
  q->Release();
  QCOMPARE(rows.join(' '), remaining);
}

// Statements that could end or change the evaluation's transaction, change the schema or advance a
// generator must be refused, even when comments, line breaks or literals separate the telltale
// words.
void TestConnectionServer::refusesStatementsThatCouldEndTheRun_data()
{
  QTest::addColumn<QString>("sql");
  QTest::newRow("commit") << "commit";
  QTest::newRow("rollback") << "rollback";
  QTest::newRow("set transaction") << "set transaction read committed";
  QTest::newRow("ddl") << "create table Fremd (I integer)";
  QTest::newRow("set generator") << "set generator Auswertungslauf_Gen to 0";
  // Firebird reports a block as "execute procedure"; inside it anything runs, even committed on its own.
  QTest::newRow("execute block") << "execute block as begin delete from Thema; end";
  QTest::newRow("autonomous block")
      << "execute block as begin in autonomous transaction do update Anwender set Passwort = 'x'; end";
  // A comment that reads like a procedure call must not let the block behind it pass.
  QTest::newRow("block after a comment") << "/* execute procedure */ execute block as begin end";
  QTest::newRow("select gen_id") << "select gen_id(GEN_KLIENTID, 1000) from rdb$database";
  QTest::newRow("gen_id behind a comment") << "select GEN_ID/**/(GEN_KLIENTID, 1) from rdb$database";
  QTest::newRow("next value for") << "select next value for GEN_KLIENTID from rdb$database";
  QTest::newRow("next value for split by comments")
      << "select next -- x\n value /* y */ for GEN_KLIENTID from rdb$database";
  // The q-literal contains a lone quote, so a scanner that treated ' as an ordinary string
  // delimiter would lose track and miss gen_id.
  QTest::newRow("gen_id after a q-literal") << "select q'{'}', gen_id(GEN_KLIENTID, 1) from rdb$database";
  QTest::newRow("gen_id in an insert") << "insert into Sitzung (KlientId) values (gen_id(GEN_KLIENTID, 1))";
}

// The counterpart: words that look dangerous but sit only in literals, comments or a quoted
// identifier, plus plain DML and a stored procedure call with named parameters, must all be
// accepted.
void TestConnectionServer::acceptsWhatAnEvaluationNeeds_data()
{
  QTest::addColumn<QString>("sql");
  QTest::newRow("select") << "select count(*) from Sitzung";
  QTest::newRow("words only in a literal") << "select 'gen_id(' || 'next value for' from rdb$database";
  QTest::newRow("words only in a q-literal") << "select q'[execute block gen_id(]' from rdb$database";
  QTest::newRow("words only in a comment") << "select 1 /* gen_id(GEN_KLIENTID, 1) */ from rdb$database";
  QTest::newRow("quoted identifier") << "select 1 as \"GEN_ID\" from rdb$database";
  QTest::newRow("insert") << "insert into Sitzung (KlientId) values (1)";
  QTest::newRow("update") << "update Sitzung set KlientId = 2 where KlientId = 1";
  QTest::newRow("delete") << "delete from Sitzung where KlientId = 2";
  QTest::newRow("stored procedure") << "execute procedure spSetupSitzung :Von, :Bis";
}

// The error text is taken on every path, so a refusal prints its reason in the failure message.
void TestConnectionServer::acceptsWhatAnEvaluationNeeds()
{
  QFETCH(QString, sql);
  IZAL3Connection* c = connect();
  IZAL3Query* q = nullptr;
  const ZResult r = c->CreateQuery(InStr(sql), &q);
  zal3::OwnedStr text(ZTakeErrorText());
  QVERIFY2(ZSUCCEEDED(r), qPrintable(text.toQString()));
  q->Release();
  zal3::check(c->Disconnect());
  c->Release();
}

// A refusal must leave the query pointer null and give a message containing "nicht erlaubt".
void TestConnectionServer::refusesStatementsThatCouldEndTheRun()
{
  QFETCH(QString, sql);
  IZAL3Connection* c = connect();
  IZAL3Query* q = nullptr;
  const ZResult r = c->CreateQuery(InStr(sql), &q);
  zal3::OwnedStr text(ZTakeErrorText());
  QVERIFY(ZFAILED(r));
  QVERIFY(!q);
  QVERIFY2(text.toQString().contains("nicht erlaubt"), qPrintable(text.toQString()));
  zal3::check(c->Disconnect());
  c->Release();
}

// Checks typed parameters, result types, null values, unknown columns and empty results on a
// reused query.
void TestConnectionServer::queryValuesAndParameters()
{
  IZAL3Connection* c = connect();
  auto release = qScopeGuard([c] {
    c->Disconnect();
    c->Release();
  });
  // 31.12.2020 18:00 is the 31st.
  IZAL3Query* q = nullptr;
  zal3::check(c->CreateQuery(InStr("select count(*) N from Einzelkontakt where Datum = :Tag"), &q));
  // 0.75 of a day is 18:00 on 31.12.2020, and only session 2 lies on that day, so the count is 1.
  zal3::check(q->SetDateParameter(InStr("Tag"), zal3::toZDate(QDate(2020, 12, 31)) + 0.75));
  zal3::check(q->Open());
  ZVariant v;
  ZVariantInit(&v);
  zal3::check(q->Get_Ergebnis(InStr("N"), &v));
  // count(*) comes back as a 32-bit integer variant.
  QCOMPARE(v.vt, uint16_t(ZVT_I4));
  QCOMPARE(v.v.i4, 1);
  zal3::check(q->Close());
  q->Release();

  // Text parameters reach integer columns; nulls stay null; an empty result says so.
  zal3::check(c->CreateQuery(InStr("select Geburtsdatum, Sex from Klient where Id = :Id"), &q));
  // The text "200" must reach the integer Id column.
  zal3::check(q->SetStringParameter(InStr("Id"), InStr("200")));
  zal3::check(q->Open());
  ZBool empty = ZTRUE;
  zal3::check(q->IsEmpty(&empty));
  QCOMPARE(empty, ZFALSE);
  zal3::check(q->Get_Ergebnis(InStr("Geburtsdatum"), &v));
  // Client 200 still has no birth date, because the estimate of the SetupData test was never
  // committed.
  QCOMPARE(v.vt, uint16_t(ZVT_NULL));
  zal3::check(q->Get_Ergebnis(InStr("Sex"), &v));
  QCOMPARE(zal3::toQVariant(v).toString(), QString("m"));
  // The failing lookup leaves an error text, which is taken and freed so it does not remain for
  // later calls.
  QVERIFY(ZFAILED(q->Get_Ergebnis(InStr("Unbekannt"), &v)));
  ZStrFree(ZTakeErrorText());
  zal3::check(q->Close());
  // After Close the same query takes a new parameter and reopens; Id 999 does not exist, so the
  // result is empty and already at EOF.
  zal3::check(q->SetIntegerParameter(InStr("Id"), 999));
  zal3::check(q->Open());
  zal3::check(q->IsEmpty(&empty));
  QCOMPARE(empty, ZTRUE);
  ZBool eof = ZFALSE;
  zal3::check(q->Get_EOF(&eof));
  QCOMPARE(eof, ZTRUE);
  ZVariantClear(&v);
  q->Release();
}

QTEST_GUILESS_MAIN(TestConnectionServer)
#include "tst_ConnectionServer.moc"

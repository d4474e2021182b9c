/*
 * Tests the Firebird access layer (database, transaction, query, cursor and service calls) against
 * a real database file in a temporary folder. initTestCase creates one table T on a shared
 * attachment, and init empties it before each test, while procedures created by a test stay. Tests
 * cover named parameters and value round trips, conversions between text and numbers, the errors
 * for misuse, transactions and cursors, and how a lock conflict, a database held by another
 * process and a lost connection are reported. The last tests cover embedded backup and restore. A
 * helper program prints "attached" while it holds a database and ends once its input is closed.
 */
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbServices.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "support/TestDatabase.h"

#include <QProcess>
#include <QtTest>
#include <unistd.h>

using fb::Error;
using fb::Query;
using fb::Transaction;

namespace {

// Runs one statement in a transaction of its own and commits it. Parameter parsing is off so that
// colons inside procedure bodies reach the engine unchanged.
void exec(fb::Database& db, const QString& sql)
{
  Transaction tr(db);
  tr.start();
  Query q(tr, sql, Query::ParamMode::Off);
  q.execute();
  tr.commit();
}

// Returns the kind of the fb::Error that f throws. If nothing is thrown it returns Kind(-1), so a
// comparison with an expected kind fails; other exceptions pass through.
template <typename F>
Error::Kind errorKindOf(F&& f)
{
  try {
    f();
  } catch (const Error& e) {
    return e.kind();
  }
  return Error::Kind(-1);
}

}  // namespace

class TestFbAccess : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  // Only the path is set; every other connection setting keeps its default, and tests that need a
  // second attachment reuse these params.
  fb::ConnectionParams m_params;
  // Created once in initTestCase and shared by every test; tests that need a second or throwaway
  // attachment open their own fb::Database.
  fb::Database m_db;

private slots:
  void initTestCase()
  {
    QVERIFY(m_dir.isValid());
    m_params.path = m_dir.filePath("access.fdb");
    m_db.create(m_params);
    exec(m_db, "create table T (ID integer not null primary key, NAME varchar(50), NOTE varchar(50), "
               "FLAG char(1), D date, N bigint, AMOUNT numeric(9,2), TXT blob sub_type text)");
  }

  void init() { exec(m_db, "delete from T"); }

  void valuesRoundTrip()
  {
    Transaction tr(m_db);
    tr.start();
    // :Name and :name differ only in case and count as one parameter, so NAME and NOTE receive the
    // same value, as the select below shows.
    Query ins(tr, "insert into T (ID, NAME, NOTE, FLAG, D, N, AMOUNT, TXT) "
                  "values (:Id, :Name, :name, :Flag, :D, :N, :Amount, :Txt)");
    // Parameter names come back upper-cased, in order of first appearance, each only once.
    QCOMPARE(ins.paramNames(), (QStringList{"ID", "NAME", "FLAG", "D", "N", "AMOUNT", "TXT"}));
    QVERIFY(ins.hasParam("amount"));
    QVERIFY(!ins.hasParam("Other"));

    ins.setInt("Id", 1);
    ins.setText("Name", QString::fromUtf8("Müller: \"Ärztin\""));
    ins.setText("Flag", "T");
    ins.setDate("D", QDate(1899, 12, 30));
    // setInt takes 64-bit values, and this one does not fit in 32 bits.
    ins.setInt("N", 50000000000LL);
    ins.setDouble("Amount", 12.5);
    ins.setText("Txt", QString::fromUtf8("Zeile 1\nZeile 2 – ß"));
    ins.execute();
    QCOMPARE(ins.rowsAffected(), 1);

    // The prepared insert is reused for a second row that leaves every optional column null.
    ins.setInt("Id", 2);
    ins.setNull("Name");
    ins.setNull("Flag");
    ins.setDate("D", QDate());  // invalid date is null
    ins.setNull("N");
    ins.setNull("Amount");
    ins.setNull("Txt");
    ins.execute();
    tr.commit();

    // The same Transaction object starts a new round after commit, and new queries use it.
    tr.start();
    Query q(tr, "select Id, Name, Note, Flag, D, N, Amount, Txt from T order by Id");
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.field("id").asInt(), 1);
    QCOMPARE(q.field("NAME").asText(), QString::fromUtf8("Müller: \"Ärztin\""));
    QCOMPARE(q.field(u"Note").asText(), QString::fromUtf8("Müller: \"Ärztin\""));  // same parameter twice
    QCOMPARE(q.field(QLatin1String("nAmE")).asText(), q.field(QStringLiteral("name")).asText());
    QCOMPARE(q.field("Flag").asText(), QString("T"));  // CHAR without padding
    QCOMPARE(q.field("D").asDate(), QDate(1899, 12, 30));
    QCOMPARE(q.field("N").asInt64(), 50000000000LL);
    QCOMPARE(q.field("Amount").asDouble(), 12.5);
    QCOMPARE(q.field("Amount").asText(), QString("12.50"));
    QCOMPARE(q.field("Txt").asText(), QString::fromUtf8("Zeile 1\nZeile 2 – ß"));
    // asInt throws instead of truncating a value that only fits 64 bits.
    QVERIFY_THROWS_EXCEPTION(Error, q.field("N").asInt());  // does not fit 32 bits
    q.next();
    QVERIFY(!q.eof());
    for (const char* column : {"Name", "Flag", "D", "N", "Amount", "Txt"}) {
      QVERIFY2(q.field(column).isNull(), column);
    }
    // Null fields read as an empty string, 0 or an invalid date; they do not throw.
    QCOMPARE(q.field("Name").asText(), QString());
    QCOMPARE(q.field("N").asInt64(), 0);
    QVERIFY(!q.field("D").asDate().isValid());
    QVERIFY(!q.field("Id").isNull());
    q.next();
    QVERIFY(q.eof());
    q.close();
    tr.commit();
  }

  void countsAreSixtyFourBit()
  {
    Transaction tr(m_db);
    tr.start();
    Query ins(tr, "insert into T (ID) values (:Id)");
    for (int i = 1; i <= 3; ++i) {
      ins.setInt("Id", i);
      ins.execute();
    }
    // execute on a select leaves the first row readable. The sum is 3 × 2147483647 = 6442450941,
    // which exceeds 32 bits, while the count of 3 also reads through asInt.
    Query q(tr, "select count(*) Anzahl, sum(cast(2147483647 as bigint)) Viel from T");
    q.execute();
    QCOMPARE(q.field("ANZAHL").asInt64(), 3);
    QCOMPARE(q.field("anzahl").asInt(), 3);
    QCOMPARE(q.field("Viel").asInt64(), 3LL * 2147483647LL);
    tr.commit();
  }

  void textAndNumbersConvert()
  {
    Transaction tr(m_db);
    tr.start();
    Query ins(tr, "insert into T (ID, NAME, D) values (:Id, :Name, :D)");
    // Types are not checked on this side: text goes into an integer, an integer into varchar, and
    // text in day.month.year form into a date.
    ins.setText("Id", "7");  // the engine converts to the column's type
    ins.setInt("Name", 42);
    ins.setText("D", "24.12.2026");
    ins.execute();
    Query q(tr, "select ID, NAME, D from T where ID = :Id");
    q.setInt("Id", 7);
    q.open();
    QCOMPARE(q.field("NAME").asInt(), 42);
    QCOMPARE(q.field("ID").asText(), QString("7"));
    QCOMPARE(q.field("D").asDate(), QDate(2026, 12, 24));
    QCOMPARE(q.field("D").asText(), QString("24.12.2026"));
    // A date is not readable as an integer.
    QVERIFY_THROWS_EXCEPTION(Error, q.field("D").asInt());
    tr.rollback();
  }

  void misuseIsReported()
  {
    Transaction tr(m_db);
    tr.start();
    Query q(tr, "select ID from T where ID = :Id and NAME = :Name");
    q.setInt("Id", 1);
    // Executing with an unbound parameter throws instead of binding null.
    QVERIFY_THROWS_EXCEPTION(Error, q.execute());          // :Name has no value
    QVERIFY_THROWS_EXCEPTION(Error, q.setInt("Nope", 1));  // no such parameter
    q.setText("Name", "x");
    q.execute();
    QVERIFY(q.eof());
    // field throws at eof, while fieldIndex below reports an unknown name as -1 without throwing.
    QVERIFY_THROWS_EXCEPTION(Error, q.field("ID"));  // no row
    QCOMPARE(q.fieldIndex("id"), 0);
    QCOMPARE(q.fieldIndex("Nope"), -1);

    // Quoted aliases keep their case; the lookups below still match them case-insensitively,
    // including the non-ASCII letters.
    Query quoted(tr, "select 1 as \"Größe\", 2 as \"größe2\" from rdb$database");
    quoted.execute();
    QCOMPARE(quoted.field(u"größe").asInt(), 1);
    QCOMPARE(quoted.field("GRÖßE2").asInt(), 2);

    // Constructing the query with an unknown column does not throw yet; the error comes from
    // execute.
    Query bad(tr, "select Nope from T");
    try {
      bad.execute();
      QFAIL("unknown column accepted");
    } catch (const Error& e) {
      QCOMPARE(e.kind(), Error::Kind::General);
      QVERIFY2(e.message().contains("NOPE"), qPrintable(e.message()));  // the engine's own text
    }
  }

  void parsingOffPassesBodiesUnchanged()
  {
    exec(m_db, "create or alter procedure P_DOUBLE (X integer) returns (Y integer) as "
               "declare variable Z integer; begin Z = :X * 2; Y = :Z; suspend; end");
    Transaction tr(m_db);
    tr.start();
    // With parameter parsing off, no parameters are collected and ':X' stays literal text.
    Query off(tr, "select ':X' as T from rdb$database", Query::ParamMode::Off);
    QVERIFY(off.paramNames().isEmpty());
    off.execute();
    QCOMPARE(off.field("T").asText(), QString(":X"));

    // With parsing on, :X in the procedure call is a parameter: 21 passes through Z and comes back
    // as 42.
    Query q(tr, "select Y from P_DOUBLE(:X)");
    q.setInt("X", 21);
    q.execute();
    QCOMPARE(q.field("Y").asInt(), 42);
    tr.commit();
  }

  void executeProcedureReturnsValues()
  {
    exec(m_db, "create or alter procedure P_NEXT returns (V integer) as begin V = 5; end");
    Transaction tr(m_db);
    tr.start();
    // execute procedure without suspend yields one row of output values, followed by eof.
    Query q(tr, "execute procedure P_NEXT");
    q.execute();
    QVERIFY(!q.eof());
    QCOMPARE(q.field("V").asInt(), 5);
    q.next();
    QVERIFY(q.eof());
    tr.commit();
  }

  void transactions()
  {
    Transaction tr(m_db);
    QVERIFY(!tr.isActive());
    tr.start();
    QVERIFY(tr.isActive());
    Query q(tr, "insert into T (ID) values (1)");
    q.execute();
    tr.rollback();
    QVERIFY(!tr.isActive());
    // countRows on the shared attachment sees only committed rows, so 0 proves the rollback
    // discarded the insert.
    QCOMPARE(test::countRows(m_db, "T"), 0);

    // The restarted transaction uses the no-wait snapshot mode.
    tr.start(Transaction::Mode::SnapshotNoWait);
    q.execute();  // a prepared statement runs in the transaction's next round, too
    tr.commit();
    QCOMPARE(test::countRows(m_db, "T"), 1);
  }

  void cursorClosesOnAnyWayOut_data()
  {
    QTest::addColumn<int>("failingId");  // the row whose fetch divides by zero
    QTest::addColumn<int>("throwAt");    // the row whose loop body throws
    QTest::addColumn<QList<int>>("read");
    QTest::addColumn<QString>("error");
    // IDs are 1 to 3, so failingId 0 never divides by zero and throwAt 0 never throws. Bad = 1
    // fails on the first row and nothing is read; Bad = 2 fails after row 1 has been read.
    QTest::newRow("first fetch fails") << 1 << 0 << QList<int>{} << "divide by zero";
    QTest::newRow("later fetch fails") << 2 << 0 << QList<int>{1} << "divide by zero";
    QTest::newRow("loop body throws") << 0 << 2 << QList<int>{1, 2} << "im Block";
  }

  void cursorClosesOnAnyWayOut()
  {
    QFETCH(int, failingId);
    QFETCH(int, throwAt);
    QFETCH(QList<int>, read);
    QFETCH(QString, error);
    for (int id = 1; id <= 3; ++id)
      exec(m_db, QString("insert into T (ID) values (%1)").arg(id));
    Transaction tr(m_db);
    tr.start();
    Query q(tr, "select ID, 10 / (ID - cast(:Bad as integer)) as X from T order by ID");
    q.setInt("Bad", failingId);
    QList<int> seen;
    QString arrived;
    try {
      fb::Cursor cursor(q);
      while (!q.eof()) {
        seen << q.field("ID").asInt();
        if (seen.last() == throwAt)
          throw std::runtime_error("im Block");
        q.next();
      }
      // Every data row ends in an error before the loop finishes.
      QFAIL("the loop ended without an error");
    } catch (const std::exception& e) {
      arrived = QString::fromUtf8(e.what());
    }
    QVERIFY2(arrived.contains(error), qPrintable(arrived));
    QCOMPARE(seen, read);
    QVERIFY(!q.isOpen());

    // The same statement runs again in the same transaction.
    q.setInt("Bad", 0);
    seen.clear();
    {
      fb::Cursor cursor(q);
      while (!q.eof()) {
        seen << q.field("ID").asInt();
        q.next();
      }
    }
    QCOMPARE(seen, (QList<int>{1, 2, 3}));
    QVERIFY(!q.isOpen());
    tr.commit();
  }

  void noWaitLockConflictFailsAtOnce()
  {
    exec(m_db, "insert into T (ID, NAME) values (1, 'a')");
    fb::Database other;
    // A separate attachment so the two transactions compete for the row lock as two programs
    // would.
    other.attach(m_params);  // a second attachment, as a second program would have

    Transaction first(m_db);
    first.start(Transaction::Mode::SnapshotNoWait);
    Query upd1(first, "update T set NAME = 'b' where ID = 1");
    upd1.execute();

    Transaction second(other);
    second.start(Transaction::Mode::SnapshotNoWait);
    Query upd2(second, "update T set NAME = 'c' where ID = 1");
    // The first transaction still holds the row uncommitted; with no-wait, the second update fails
    // at once with LockConflict instead of blocking.
    QCOMPARE(errorKindOf([&] { upd2.execute(); }), Error::Kind::LockConflict);
    second.rollback();
    first.commit();
  }

  void localDatabaseInUseByAnotherProgram()
  {
    const test::TempDatabase held;
    QProcess holder;
    // The helper attaches the fresh database in another process, and "attached" confirms it holds
    // it before this process tries.
    holder.start(HOLD_DATABASE_EXE, {held.path()});
    QVERIFY(holder.waitForStarted());
    // Waits up to 20 seconds for the helper's output.
    QVERIFY(holder.waitForReadyRead(20000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("attached"));

    fb::Database db;
    try {
      db.attach(held.params());
      QFAIL("second program opened the local database");
    } catch (const Error& e) {
      // Another process holding the local database is reported as its own kind, not as a general
      // error.
      QCOMPARE(e.kind(), Error::Kind::DatabaseInUse);
      QVERIFY2(e.message().contains("Datenbankserver"), qPrintable(e.message()));
    }
    // Closing the helper's input makes it end and release the database.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(20000));
    db.attach(held.params());  // free again once the other program ended
  }

  void lostConnectionIsToldApart()
  {
    fb::Database victim;
    victim.attach(m_params);
    QString id;
    {
      Transaction tr(victim);
      tr.start();
      Query q(tr, "select current_connection as C from rdb$database");
      q.execute();
      // current_connection gives this attachment's own id, which is used below to end it from the
      // other attachment.
      id = q.field("C").asText();
      tr.commit();
    }
    exec(m_db, "delete from mon$attachments where mon$attachment_id = " + id);  // as an administrator would

    Transaction tr(victim);
    // Once the attachment has been removed on the server, the next use reports ConnectionLost.
    QCOMPARE(errorKindOf([&] {
               tr.start();
               Query q(tr, "select 1 from rdb$database");
               q.execute();
             }),
             Error::Kind::ConnectionLost);
    victim.detach();  // detaching a lost connection is no error
    QVERIFY(!victim.isAttached());
  }

  // A program that does not run as root keeps the engine's locks in a folder of its own.
  void ordinaryUserUsesLocalDatabase()
  {
    // setpriv can only switch to another user when run as root.
    if (::geteuid() != 0)
      QSKIP("needs root to act as another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder is open to others so the user nobody can reach the database file created here.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    fb::ConnectionParams p;
    p.path = dir.filePath("nobody.fdb");
    {
      fb::Database db;
      db.create(p);
    }
    QVERIFY(QProcess::execute("chown", {"nobody", p.path}) == 0);

    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these variables makes the helper choose the lock folder itself.
    env.remove("FIREBIRD_LOCK");
    env.remove("XDG_RUNTIME_DIR");
    holder.setProcessEnvironment(env);
    holder.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", HOLD_DATABASE_EXE, p.path});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(20000));
    // The output is read before the input is closed, so a failure text is shown if "attached" is
    // missing.
    const QByteArray answer = holder.readAll();
    holder.closeWriteChannel();
    holder.waitForFinished(20000);
    QVERIFY2(answer.startsWith("attached"), answer.constData());
  }

  void backupAndRestoreEmbedded()
  {
    const test::TempDatabase source;
    {
      fb::Database db;
      db.attach(source.params());
      exec(db, "insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
      exec(db, "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'B', 1, 1, 'T')");
    }
    const QString backupFile = source.folder() + "/sicherung.gbk";
    QStringList lines;
    fb::Services::backup(source.params(), backupFile, [&](const QString& l) { lines << l; });
    QVERIFY(QFile::exists(backupFile));
    // The callback receives the service's verbose output line by line.
    QVERIFY2(lines.size() > 10, qPrintable(lines.join('\n')));  // verbose output, line by line

    fb::ConnectionParams target = source.params();
    target.path = source.folder() + "/wiederhergestellt.fdb";
    QStringList restoreLines;
    fb::Services::restore(backupFile, target, [&](const QString& l) { restoreLines << l; });
    QVERIFY(restoreLines.size() > 10);

    fb::Database a, b;
    a.attach(source.params());
    b.attach(target);
    // Compares row counts per table between source and restored database, both attached.
    for (const char* table : {"Thema", "Betreuer", "Recht", "TerminArt", "VersionInfo", "BeratungsartBericht"})
      QCOMPARE(test::countRows(b, table), test::countRows(a, table));

    // Restoring again replaces the existing database.
    b.detach();
    fb::Services::restore(backupFile, target, {});
  }

  void restoreOfMissingFileFails()
  {
    fb::ConnectionParams target = m_params;
    target.path = m_dir.filePath("nie.fdb");
    // Restoring from a missing backup throws and leaves no target file behind.
    QVERIFY_THROWS_EXCEPTION(Error, fb::Services::restore(m_dir.filePath("fehlt.gbk"), target, {}));
    QVERIFY(!QFile::exists(target.path));
  }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFbAccess)
#include "tst_FbAccess.moc"

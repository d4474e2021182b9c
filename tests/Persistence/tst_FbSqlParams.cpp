/*
 * Checks two SQL text helpers. parseNamedParams rewrites each :Name placeholder to ? and reports
 * the names, both per position and once each. The data rows cover every place where a colon is not
 * a parameter: string literals, doubled quotes, quoted identifiers, both comment styles, a lone
 * colon and an unterminated string. namedParams derives the expected distinct-name list from the
 * positions itself, so each row states the positions only once. splitScript is fed terminators
 * hidden in comments, literals and a SET TERM block.
 */
#include "Persistence/Firebird/FbScript.h"
#include "Persistence/Firebird/FbSqlParams.h"

#include <QtTest>

class TestFbSqlParams : public QObject {
  Q_OBJECT

private slots:
  // Each row gives the input, the rewritten text, and one upper-cased name for each ? in the order
  // the ? marks appear.
  void namedParams_data()
  {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("positions");

    QTest::newRow("plain") << "select * from A where Id = :Id"
                           << "select * from A where Id = ?" << QStringList{"ID"};
    // Names are matched without regard to case and reported upper-cased. :AlleBetreuer and
    // :alleBETREUER are therefore one name, but positions keep one entry per ?, three here.
    QTest::newRow("repeated, any case")
        << "where (:AlleBetreuer = 1) or (BetreuerId = :BetreuerId) or (:alleBETREUER = 2)"
        << "where (? = 1) or (BetreuerId = ?) or (? = 2)" << QStringList{"ALLEBETREUER", "BETREUERID", "ALLEBETREUER"};
    QTest::newRow("colon in string") << "select 'a:b :X' from A where B = :B"
                                     << "select 'a:b :X' from A where B = ?" << QStringList{"B"};
    QTest::newRow("doubled quote") << "select 'it''s :X' || :Y from A"
                                   << "select 'it''s :X' || ? from A" << QStringList{"Y"};
    QTest::newRow("quoted identifier") << "select \"a:b\" from A where C = :C"
                                       << "select \"a:b\" from A where C = ?" << QStringList{"C"};
    QTest::newRow("line comment") << "select 1 -- :Nope\nfrom A where D = :D"
                                  << "select 1 -- :Nope\nfrom A where D = ?" << QStringList{"D"};
    QTest::newRow("block comment") << "select /* :Nope\n :Nada */ :E from A"
                                   << "select /* :Nope\n :Nada */ ? from A" << QStringList{"E"};
    // Digits, underscore and $ count as part of a name, so both placeholders are taken whole.
    QTest::newRow("name with digits and underscore") << "values (:Id_2, :x$1)"
                                                     << "values (?, ?)" << QStringList{"ID_2", "X$1"};
    QTest::newRow("lone colon") << "select a : b, ':' from A"
                                << "select a : b, ':' from A" << QStringList{};
    // A literal that is never closed runs to the end of the text, so :X stays inside it and the
    // text comes back unchanged with no positions.
    QTest::newRow("unterminated string") << "select ':X"
                                         << "select ':X" << QStringList{};
  }

  void namedParams()
  {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, positions);
    const fb::ParsedSql parsed = fb::parseNamedParams(sql);
    QCOMPARE(parsed.sql, expected);
    QCOMPARE(parsed.positions, positions);
    // The distinct list is the positions with later repeats dropped and first-seen order kept. For
    // example, ALLEBETREUER, BETREUERID, ALLEBETREUER becomes ALLEBETREUER, BETREUERID.
    QStringList distinct;
    for (const QString& n : positions)
      if (!distinct.contains(n))
        distinct << n;
    QCOMPARE(parsed.names, distinct);
  }

  void scriptSplitting()
  {
    const QString script = QStringLiteral("/* header ; with terminator */\n"
                                          "create table A (X varchar(10) default ';');\n"
                                          "-- comment; here\n"
                                          "insert into A values ('x;y');\n"
                                          "SET TERM ^ ;\n"
                                          "create trigger T for A before insert as\n"
                                          "begin\n  new.X = ';';\nend^\n"
                                          "set term ; ^\n"
                                          "commit;\n"
                                          "select 1 from rdb$database");
    const QStringList statements = fb::splitScript(script);
    // Five statements are expected. The header block and the line comment yield none, and neither
    // do the two SET TERM lines. The trigger runs up to ^ and keeps its inner semicolons. The
    // final select needs no terminator. The trailing terminators are stripped from every
    // statement.
    QCOMPARE(statements.size(), 5);
    QCOMPARE(statements[0], QStringLiteral("create table A (X varchar(10) default ';')"));
    QCOMPARE(statements[1], QStringLiteral("insert into A values ('x;y')"));
    QVERIFY(statements[2].startsWith(QStringLiteral("create trigger T")));
    QVERIFY(statements[2].endsWith(QStringLiteral("new.X = ';';\nend")));
    QCOMPARE(statements[3], QStringLiteral("commit"));
    QCOMPARE(statements[4], QStringLiteral("select 1 from rdb$database"));
  }
};

QTEST_GUILESS_MAIN(TestFbSqlParams)
#include "tst_FbSqlParams.moc"

// Both programs end cleanly on SIGTERM and SIGINT, also while a start-up
// dialog waits for an answer, and leave their database usable.
#include "Framework/Base/IniFile.h"
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestSignals : public QObject {
  Q_OBJECT

  // The program as a child with a home and settings folder of its own.
  std::unique_ptr<QProcess> start(const QString& program, const QTemporaryDir& home)
  {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(program, {});
    if (!p->waitForStarted())
      qFatal("cannot start %s", qPrintable(program));
    return p;
  }

  QString settings(const QTemporaryDir& home) const { return home.filePath("data/Velmora6"); }

  void endsCleanly(QProcess& p, int signal)
  {
    ::kill(pid_t(p.processId()), signal);
    QVERIFY2(p.waitForFinished(20000), "the program did not end");
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
  }

private slots:
  void initTestCase()
  {
    if (QFileInfo::exists("/var/lib/velmora6"))
      QSKIP("a system-wide settings folder exists on this computer");
  }

  void signals_data()
  {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
  }

  // Incomplete settings: the program waits in a message box before it connects.
  void velmoraEndsInAStartupMessage_data() { signals_data(); }
  void velmoraEndsInAStartupMessage()
  {
    QFETCH(int, signal);
    QTemporaryDir home;
    QDir().mkpath(settings(home));
    TIniFile(settings(home) + "/global.ini").WriteString("Database", "Server", "");
    auto p = start(VELMORA_EXE, home);
    QTest::qWait(2500);
    QCOMPARE(p->state(), QProcess::Running);
    endsCleanly(*p, signal);
  }

  // First start: the database is created and connected, the login dialog waits.
  void velmoraEndsInTheLoginDialog_data() { signals_data(); }
  void velmoraEndsInTheLoginDialog()
  {
    QFETCH(int, signal);
    QTemporaryDir home;
    auto p = start(VELMORA_EXE, home);
    const QString database = settings(home) + "/velmora.fdb";
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(database), 30000);
    QTest::qWait(2500);
    QCOMPARE(p->state(), QProcess::Running);
    endsCleanly(*p, signal);

    // Closed properly: another program opens it and reads it.
    fb::ConnectionParams params;
    params.path = database;
    params.user = "SYSDBA";
    fb::Database db;
    db.attach(params);
    fb::Transaction tr(db);
    tr.start();
    fb::Query q(tr, "select count(*) as N from VersionInfo");
    q.open();
    QCOMPARE(q.field("N").asInt(), 2);
    QCOMPARE(TIniFile(settings(home) + "/global.ini").ReadString("Database", "Path"), database);
  }

  void hebewerkEnds_data() { signals_data(); }
  void hebewerkEnds()
  {
    QFETCH(int, signal);
    QTemporaryDir home;
    auto p = start(HEBEWERK_EXE, home);
    QTest::qWait(1500);
    QCOMPARE(p->state(), QProcess::Running);
    endsCleanly(*p, signal);
  }
};

QTEST_MAIN(TestSignals)
#include "tst_Signals.moc"

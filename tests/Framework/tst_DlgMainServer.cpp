// The main window against a database on another computer (the test server).
#include "Framework/App/DlgDBConfig.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Base/IniFile.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The test cases share one database, created on the test server in initTestCase and dropped in
// cleanupTestCase. The temporary folder holds the INI files, so every TDlgMain built on that
// folder reads the server settings written there.
class TestDlgMainServer : public QObject {
  Q_OBJECT

  test::TestServer m_server;
  fb::ConnectionParams m_params;
  QTemporaryDir m_folder;

private slots:
  void initTestCase()
  {
    // This is set before any TDlgMain exists, so every window built later sees it; the second test
    // never shows its window at all.
    TDlgMain::LoginOnFirstShow = false;
    try {
      m_server = test::TestServer::fromEnvironment();
    } catch (const std::exception& e) {
      // A failure in initTestCase makes Qt Test skip every test function of the class.
      QFAIL(e.what());
    }
    // The file name carries the process id, so runs that share the same server at the same time
    // use separate databases.
    m_params = m_server.params(QStringLiteral("gui-%1.fdb").arg(QCoreApplication::applicationPid()));
    velmora::createDatabase(m_params);
    // The settings go into the folder's INI file through TGlobalState. This is why the first test
    // finds that no local velmora.fdb was created.
    TGlobalState gs(m_folder.path());
    gs.SetDBServer(m_params.server);
    gs.SetDBPath(m_params.path);
    gs.SetDBUsername(m_params.user);
    gs.SetDBPassword(m_params.password);
  }

  void cleanupTestCase()
  {
    fb::Database db;
    // Errors are swallowed so that a database that was never created, or is already gone, does not
    // fail the teardown.
    try {
      db.attach(m_params);
      db.drop();
    } catch (const fb::Error&) {
    }
  }

  void remoteServerClosesWithoutQuestion()
  {
    TDlgMain w(m_folder.path());
    QVERIFY(!QFile::exists(m_folder.filePath("velmora.fdb")));  // configured: no local database made
    w.show();
    QTRY_VERIFY(w.PageController().ActivePage());
    auto* version = w.PageController().ActivePage()->findChild<QLabel*>("lblDatenbankversion");
    QTRY_COMPARE(version->text(), QString("6.6"));
    QVERIFY(!w.AutobackupOffered());
    QVERIFY(!w.Action("ActAutobackup")->isEnabled());

    // Any message box is answered with Cancel and its text is kept in asked. If asked is still
    // empty after the close and the wait, no question was asked.
    QString asked;
    test::answerMessageBox(QMessageBox::Cancel, &asked);
    w.close();
    QVERIFY(!w.isVisible());
    QTest::qWait(100);
    QCOMPARE(asked, QString());
  }

  void testWithBlanksAroundServer()
  {
    TDlgMain w(m_folder.path());
    TGlobalState& gs = *TGlobalState::Current();
    TDlgDBConfig dlg(&w);
    QCOMPARE(dlg.edDBServer->text(), m_params.server);
    dlg.edDBServer->setText("  " + m_params.server + " ");
    // TryConnection returns an empty string on success and an error text otherwise. The blanks
    // around the server name must not stop the connection.
    QCOMPARE(dlg.TryConnection(), QString());  // stored password kept while the field is empty
    dlg.edDBPassword->setText("falsch");
    QVERIFY(dlg.TryConnection().size() > 0);
    dlg.edDBPassword->clear();
    dlg.Accept();
    // Stored as typed; like every INI value it reads back without outer blanks.
    QFile ini(gs.SystemPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains(("Server=  " + m_params.server + " \n").toUtf8()));
    QCOMPARE(gs.DBServer(), m_params.server);
    QCOMPARE(gs.DBPassword(), m_params.password);
    // This writes the plain server name back, so the padded value does not stay in the INI file.
    gs.SetDBServer(m_params.server);
    w.CloseWithoutQuestions();
  }
};

QTEST_MAIN(TestDlgMainServer)
#include "tst_DlgMainServer.moc"

// Backup and restore against a database on another computer (the test
// server, which runs as a user of its own and writes the backup files itself).
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "UserInterface/DlgBackupRestore.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

TDMMain& dmMain()
{
  return *TGlobalState::Current()->DMMain();
}

void exec(const QString& sql)
{
  TDatabaseLayer::Current()->Execute(
      [&] { fb::Query(dmMain().Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
}

// What one run of the dialog showed; questions are answered with yes.
struct TRun {
  bool succeeded = false;
  bool serverHint = false;
  QStringList log;
  QString error;
  QString interrupted;  // the question after a replace that broke off, answered with "Bisherige zurückholen"
};

TRun run(QWidget* owner, TDlgBackupRestore::Mode mode, const QString& file, const QString& screenshot = QString())
{
  TRun result;
  auto dlg = TDlgBase::Create<TDlgBackupRestore>(owner, mode);
  dlg->show();
  result.serverHint = dlg->findChild<QWidget*>("lblServerHint") != nullptr;
  dlg->edBackupFile->setText(file);
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
      if (box->objectName() == "InterruptedRestore") {
        result.interrupted = box->text();
        box->findChild<QPushButton*>("btnKeepOld")->click();
        return;
      }
      const bool question = box->standardButtons() & QMessageBox::Yes;
      if (!question && result.error.isEmpty())
        result.error = box->text();
      else if (!question)
        result.error += "\n\n" + box->text();
      box->button(question ? QMessageBox::Yes : QMessageBox::Ok)->click();
    }
  });
  answer.start(20);
  result.succeeded = dlg->Run();
  result.log = dlg->mmLog->toPlainText().split('\n');
  if (!screenshot.isEmpty())
    test::screenshot(dlg.get(), screenshot);
  dlg->btnClose->click();
  return result;
}

}  // namespace

class TestBackupRestoreServer : public QObject {
  Q_OBJECT

  test::TestServer m_server;
  fb::ConnectionParams m_params;
  QTemporaryDir m_folder;
  std::unique_ptr<TDlgMain> m_main;

private slots:
  void initTestCase()
  {
    TDlgMain::LoginOnFirstShow = false;
    try {
      m_server = test::TestServer::fromEnvironment();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    m_params = m_server.params(QStringLiteral("sicherung-%1.fdb").arg(QCoreApplication::applicationPid()));
    velmora::createDatabase(m_params);
    {
      TGlobalState gs(m_folder.path());
      gs.SetDBServer(m_params.server);
      gs.SetDBPath(m_params.path);
      gs.SetDBUsername(m_params.user);
      gs.SetDBPassword(m_params.password);
    }
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    test::whenModal<TDlgLogIn>([](TDlgLogIn* dlg) {
      dlg->edUsername->setText("chefin");
      dlg->edPassword->setText("Geheim-1");
      dlg->edPasswordRepeat->setText("Geheim-1");
      dlg->btnLogIn->click();
    });
    m_main->LogIn();
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
  }

  void cleanupTestCase()
  {
    m_main->CloseWithoutQuestions();
    m_main.reset();
    fb::Database db;
    try {
      db.attach(m_params);
      db.drop();
    } catch (const fb::Error&) {
    }
  }

  // The server may not write into the folder: its own message says so, and nothing is taken for a backup.
  void backupIntoAFolderTheServerCannotWrite()
  {
    const QTemporaryDir locked;  // this user's only
    const QString file = locked.filePath("Sicherung.gbk");
    const QString lastName = TGlobalState::Current()->LastUsedBackupName();

    const TRun backup = run(m_main.get(), TDlgBackupRestore::Mode::Backup, file, "sicherung-server-fehler");
    QVERIFY(backup.serverHint);
    QVERIFY(!backup.succeeded);
    QCOMPARE(backup.log.last(), "Die Sicherung nach " + file + " ist fehlgeschlagen.");
    // The message box and the log give the server's message, which names the file it cannot write.
    QVERIFY2(backup.error.startsWith(backup.log.last() + "\n\n"), qPrintable(backup.error));
    const QString serverMessage = backup.error.section("\n\n", 1);
    QVERIFY2(serverMessage.contains(file), qPrintable(backup.error));
    QVERIFY(backup.log.join('\n').contains(serverMessage + "\n" + backup.log.last()));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(TGlobalState::Current()->LastUsedBackupName(), lastName);
    QVERIFY(dmMain().IsConnected());
  }

  // A name with blanks, and a restore over the database the program works on.
  void backupThenRestoreOverTheOpenDatabase()
  {
    exec("insert into Thema (Id, Name, PosInList) values (201, 'Vor der Sicherung', 1)");
    const QList<QStringList> before = test::tableSizes(dmMain().Database());
    const QString file = m_server.dataDir + "/Sicherung mit Leerzeichen.gbk";

    const TRun backup = run(m_main.get(), TDlgBackupRestore::Mode::Backup, file);
    QVERIFY2(backup.succeeded, qPrintable(backup.error));
    QVERIFY(QFileInfo::exists(file));

    exec("insert into Thema (Id, Name, PosInList) values (202, 'Nach der Sicherung', 2)");
    const TRun restore = run(m_main.get(), TDlgBackupRestore::Mode::Restore, file);
    m_main->AfterRestore();
    QVERIFY2(restore.succeeded, qPrintable(restore.error));
    QCOMPARE(restore.log.last(), "Die Datenbank wurde erfolgreich aus " + file + " wiederhergestellt.");
    QVERIFY(dmMain().IsConnected());
    QCOMPARE(test::tableSizes(dmMain().Database()), before);
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
    exec("insert into Thema (Id, Name, PosInList) values (203, 'Nach der Wiederherstellung', 3)");
  }

  // The replace fails after the safety backup: the message names it, the
  // way back is offered at once, and afterwards the old database is in place
  // and nothing is left on the server's disk.
  void replaceThatBreaksOffBringsBackTheOldDatabase()
  {
    const QString file = m_server.dataDir + "/Sicherung mit Leerzeichen.gbk";
    exec("insert into Thema (Id, Name, PosInList) values (204, 'Vor dem Abbruch', 4)");
    const QList<QStringList> before = test::tableSizes(dmMain().Database());
    dmMain().SetRestoreStepHook([](const QString& step) {
      if (step == "replacing")
        throw std::runtime_error("Abbruch beim Ersetzen");
    });
    const TRun restore = run(m_main.get(), TDlgBackupRestore::Mode::Restore, file);
    dmMain().SetRestoreStepHook({});
    m_main->AfterRestore();
    QVERIFY(!restore.succeeded);
    QVERIFY2(restore.error.contains("Die bisherige Datenbank ist auf dem Server als " + m_params.path +
                                    ".vor-wiederherstellung-"),
             qPrintable(restore.error));
    QVERIFY2(restore.interrupted.contains("wurde unterbrochen"), qPrintable(restore.interrupted));
    QVERIFY2(dmMain().IsConnected(), qPrintable(restore.error));
    QCOMPARE(test::tableSizes(dmMain().Database()), before);
    QVERIFY(!QFile::exists(dmMain().RestoreJournalPath()));
    QCOMPARE(QDir(m_server.dataDir).entryList({QFileInfo(m_params.path).fileName() + ".*"}, QDir::Files),
             QStringList());
  }

  // Another workstation still works on the database: the restore fails with
  // the server's message, replaces nothing, and the program is connected again.
  void restoreWhileAnotherWorkstationIsConnected()
  {
    const QString file = m_server.dataDir + "/Sicherung mit Leerzeichen.gbk";
    const QList<QStringList> before = test::tableSizes(dmMain().Database());
    fb::Database other;
    other.attach(m_params);

    const TRun restore = run(m_main.get(), TDlgBackupRestore::Mode::Restore, file);
    m_main->AfterRestore();
    QVERIFY(!restore.succeeded);
    QCOMPARE(restore.log.last(), "Die Wiederherstellung aus " + file + " ist fehlgeschlagen.");
    QVERIFY(restore.error.size() > restore.log.last().size() + 2);  // with the server's message
    QVERIFY(dmMain().IsConnected());
    QCOMPARE(test::tableSizes(dmMain().Database()), before);
    QCOMPARE(test::countRows(other, "Thema where Id = 203"), 1);
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
  }
};

QTEST_MAIN(TestBackupRestoreServer)
#include "tst_BackupRestoreServer.moc"

// Backup and restore from the main window's menu over a real embedded
// database (offscreen), with an administrator logged in.
#include "BusinessObjects/BOKataloge.h"
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbServices.h"
#include "UserInterface/DlgBackupRestore.h"
#include "support/GuiHelpers.h"
#include "support/MainWindow.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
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

QStringList themen()
{
  QStringList names;
  for (const QStringList& row : test::rows(dmMain().Database(), "select Name from Thema where Id > 0 order by Name"))
    names << row[0];
  return names;
}

// What one run of the dialog showed.
struct TRun {
  QString title;
  QString proposed;  // the field when the dialog opened
  QStringList log;
  bool succeeded = false;
  QSet<int> linesWhileRunning;  // log sizes seen by the event loop while the service ran
  QString question;
  QString error;
};

}  // namespace

class TestBackupRestore : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;  // settings and database
  QTemporaryDir m_files;   // backups
  std::unique_ptr<TDlgMain> m_main;

  // Opens the dialog from the menu, runs it for file and closes it. Every
  // message box during the run is answered: a question with yes.
  TRun runFromMenu(const QString& action, const QString& file, const QString& screenshot = QString())
  {
    TRun run;
    test::whenModal<TDlgBackupRestore>([&](TDlgBackupRestore* dlg) {
      run.title = dlg->windowTitle();
      run.proposed = dlg->edBackupFile->text();
      dlg->edBackupFile->setText(file);
      QTimer watch;
      QObject::connect(&watch, &QTimer::timeout, [&] {
        if (dlg->Running())
          run.linesWhileRunning << dlg->mmLog->document()->blockCount();
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
          const bool question = box->standardButtons() & QMessageBox::Yes;
          (question ? run.question : run.error) = box->text();
          box->button(question ? QMessageBox::Yes : QMessageBox::Ok)->click();
        }
      });
      watch.start(0);
      run.succeeded = dlg->Run();
      watch.stop();
      run.log = dlg->mmLog->toPlainText().split('\n');
      if (!screenshot.isEmpty())
        test::screenshot(dlg, screenshot);
      dlg->btnClose->click();
    });
    m_main->Action(action)->trigger();
    return run;
  }

private slots:
  void initTestCase()
  {
    TDlgMain::LoginOnFirstShow = false;
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    test::logIn(*m_main, QStringLiteral("chefin"));
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QStringLiteral("chefin"));
  }

  void cleanupTestCase()
  {
    m_main->CloseWithoutQuestions();
    m_main.reset();
  }

  // "&Sichern" needs an existing folder and a file name; "&Wiederherstellen" an existing file.
  void actionFollowsTheField_data()
  {
    QTest::addColumn<bool>("backup");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("enabled");
    const QString folder = m_files.path();
    QFile existing(folder + "/alt.gbk");
    QVERIFY(existing.open(QIODevice::WriteOnly));
    QTest::newRow("backup: new file") << true << folder + "/neu.gbk" << true;
    QTest::newRow("backup: blanks in the name") << true << folder + "/Sicherung vom Montag.gbk" << true;
    QTest::newRow("backup: existing file") << true << folder + "/alt.gbk" << true;
    QTest::newRow("backup: missing folder") << true << folder + "/fehlt/neu.gbk" << false;
    QTest::newRow("backup: folder only") << true << folder + "/" << false;
    QTest::newRow("backup: blank name") << true << folder + "/   " << false;
    QTest::newRow("backup: empty") << true << "" << false;
    QTest::newRow("restore: existing file") << false << folder + "/alt.gbk" << true;
    QTest::newRow("restore: missing file") << false << folder + "/neu.gbk" << false;
    QTest::newRow("restore: folder") << false << folder << false;
    QTest::newRow("restore: empty") << false << "" << false;
  }

  void actionFollowsTheField()
  {
    QFETCH(bool, backup);
    QFETCH(QString, file);
    QFETCH(bool, enabled);
    auto dlg = TDlgBase::Create<TDlgBackupRestore>(m_main.get(), backup ? TDlgBackupRestore::Mode::Backup
                                                                        : TDlgBackupRestore::Mode::Restore);
    dlg->edBackupFile->setText(file);
    QCOMPARE(dlg->btnAction->isEnabled(), enabled);
    QVERIFY(dlg->btnClose->isEnabled());
    QVERIFY(!dlg->findChild<QWidget*>("lblServerHint"));  // the file is on this computer
  }

  // The administrator backs up with the log showing, works on, restores the
  // backup over the open database and works on it again.
  void backupThenRestoreFromTheMenu()
  {
    exec("insert into Thema (Id, Name, PosInList) values (101, 'Vor der Sicherung', 1)");
    const QList<QStringList> before = test::tableSizes(dmMain().Database());
    const QString file = m_files.filePath("Sicherung vom Montag.gbk");

    const TRun backup = runFromMenu("ActBackup", file, "sicherung-protokoll");
    QCOMPARE(backup.title, QString("Sicherung der Datenbank"));
    QVERIFY(backup.succeeded);
    QCOMPARE(backup.log.last(), "Die Sicherung wurde erfolgreich gespeichert: " + file);
    QVERIFY(backup.log.size() > 20);
    QVERIFY2(backup.linesWhileRunning.size() > 2, "the log grows while the service runs");
    QVERIFY(QFile::exists(file));
    QCOMPARE(backup.question, QString());  // a new file: nothing to ask
    QCOMPARE(backup.error, QString());

    exec("insert into Thema (Id, Name, PosInList) values (102, 'Nach der Sicherung', 2)");
    const TRun restore = runFromMenu("ActRestore", file, "wiederherstellung-protokoll");
    QCOMPARE(restore.title, QString("Wiederherstellung der Datenbank"));
    QCOMPARE(restore.proposed, file);  // the last backup is proposed
    QVERIFY2(restore.question.contains("wird durch den Inhalt der Sicherung " + file + " ersetzt"),
             qPrintable(restore.question));
    QVERIFY(restore.succeeded);
    QCOMPARE(restore.log.last(), "Die Datenbank wurde erfolgreich aus " + file + " wiederhergestellt.");
    QVERIFY(restore.linesWhileRunning.size() > 2);

    // Connected to the restored database, still logged in, and it is the state of the backup.
    QVERIFY(dmMain().IsConnected());
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
    QVERIFY(m_main->Action("ActBackup")->isEnabled());
    QCOMPARE(test::tableSizes(dmMain().Database()), before);
    QCOMPARE(themen(), QStringList{"Vor der Sicherung"});

    TBOThema thema;
    thema.Name = "Nach der Wiederherstellung";
    thema.PosInList = 3;
    TDatabaseLayer& layer = *TDatabaseLayer::Current();
    layer.Execute([&] { layer.Save(thema); });
    QCOMPARE(themen(), (QStringList{"Nach der Wiederherstellung", "Vor der Sicherung"}));

    // A second backup into the same file asks first.
    const TRun again = runFromMenu("ActBackup", file);
    QVERIFY(again.question.contains("besteht bereits"));
    QVERIFY(again.succeeded);
  }

  // The database file itself is no place for its backup.
  void noBackupOverTheDatabase()
  {
    const QList<QStringList> before = test::tableSizes(dmMain().Database());
    const QString database = dmMain().DBPath();
    const TRun backup = runFromMenu("ActBackup", database);
    QVERIFY(!backup.succeeded);
    QCOMPARE(backup.error, database + " ist die Datenbank selbst. Bitte wählen Sie eine andere Sicherungsdatei.");
    QCOMPARE(backup.question, QString());
    QVERIFY(dmMain().IsConnected());
    QCOMPARE(test::tableSizes(dmMain().Database()), before);
  }

  // A file that breaks off is reported as a failure, and nothing was replaced.
  void restoreOfATruncatedFileFails()
  {
    const QList<QStringList> before = test::tableSizes(dmMain().Database());
    const QString whole = m_files.filePath("ganz.gbk");
    QStringList lines;
    velmora::Backup(dmMain(), whole, lines);
    QFile in(whole);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QString half = m_files.filePath("halb.gbk");
    QFile out(half);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(in.read(in.size() / 2));
    out.close();

    const TRun restore = runFromMenu("ActRestore", half);
    QVERIFY(!restore.succeeded);
    QCOMPARE(restore.log.last(), "Die Wiederherstellung aus " + half + " ist fehlgeschlagen.");
    QVERIFY2(restore.error.startsWith("Die Wiederherstellung aus " + half + " ist fehlgeschlagen."),
             qPrintable(restore.error));
    QVERIFY(restore.log.size() > 10);
    QVERIFY(dmMain().IsConnected());
    QCOMPARE(test::tableSizes(dmMain().Database()), before);
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
  }

  // The restored database does not know the logged-in user: the session ends and the login opens.
  void restoreOfADatabaseWithoutTheUser()
  {
    const test::TempDatabase other;  // no users yet
    const QString file = m_files.filePath("ohne Anwender.gbk");
    fb::Services::backup(other.params(), file, {});

    QString info;
    bool restored = false, loginOffered = false;
    test::whenModal<TDlgBackupRestore>([&](TDlgBackupRestore* dlg) {
      dlg->edBackupFile->setText(file);
      test::answerMessageBox(QMessageBox::Yes);
      restored = dlg->Run();
      test::answerMessageBox(QMessageBox::Ok, &info);
      test::whenModal<TDlgLogIn>([&](TDlgLogIn* login) {
        loginOffered = login->FirstAdministratorMode();
        login->edUsername->setText("chefin");
        login->edPassword->setText("Geheim-1");
        login->edPasswordRepeat->setText("Geheim-1");
        login->btnLogIn->click();
      });
      dlg->btnClose->click();
    });
    m_main->Action("ActRestore")->trigger();
    QVERIFY(restored);
    QCOMPARE(info,
             QString("Die wiederhergestellte Datenbank kennt den Anwender chefin nicht. Bitte melden Sie sich an."));
    QVERIFY(loginOffered);
    QCOMPARE(test::countRows(dmMain().Database(), "Thema where Id > 0"), 0);
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
  }
};

QTEST_MAIN(TestBackupRestore)
#include "tst_BackupRestore.moc"

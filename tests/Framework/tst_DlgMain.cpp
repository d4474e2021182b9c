/*
 * GUI tests for TDlgMain, the main window. They share a settings folder and a backup folder, which
 * initTestCase writes into the settings. The first test creates the local database there and later
 * tests reuse it, so the slot order matters. Modal dialogs and message boxes are answered by test
 * helpers registered before the action that opens them; waitForVersion waits until the information
 * page shows the database version, which marks a finished start. Other tests use their own
 * temporary folders to check fresh installations, unreachable or unsuitable databases, and the
 * configuration dialog's connection test, export and import.
 */
#include "Framework/App/DlgDBConfig.h"
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/IniFile.h"
#include "Framework/Screens/DlgGridBase.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbScript.h"
#include "Persistence/Firebird/FbServices.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "UserInterface/DlgTerminart.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QToolTip>
#include <QtTest>

namespace {

// A work page that may hold unsaved input.
class TDlgDirtyPage : public TDlgBase {
public:
  using TDlgBase::TDlgBase;
  // Shared by every instance, so the test can switch the answer while the page is open.
  static inline bool dirty = true;
  bool GetDataInDlgIsDirty() const override { return dirty; }
  QString GetDirtyReasonString() const override { return "Die Eingabe ist nicht gespeichert."; }
};

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray fileBytes(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestDlgMain : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;  // settings folder of the program under test
  // Folder for automatic backups, written into the settings by initTestCase.
  QTemporaryDir m_backups;

  // Waits, with retries, until a page is active and its version label shows 6.6.
  void waitForVersion(TDlgMain& w)
  {
    QTRY_VERIFY(w.PageController().ActivePage());
    auto* label = w.PageController().ActivePage()->findChild<QLabel*>("lblDatenbankversion");
    QVERIFY(label);
    QTRY_COMPARE(label->text(), QString("6.6"));
  }

private slots:
  void initTestCase()
  {
    // Keeps the login dialog from opening on first show, so the window can be tested without a
    // user.
    TDlgMain::LoginOnFirstShow = false;
    // Automatic backups go to the temporary folder instead of the default folder.
    TIniFile(m_folder.filePath("global.ini")).WriteString("Backup", "AutobackFolder", m_backups.path());
  }

  void firstStartOnLocalDatabase()
  {
    TDlgMain w(m_folder.path());
    // Constructing the window already creates the local database and writes its path into the
    // settings.
    QVERIFY(QFile::exists(m_folder.filePath("velmora.fdb")));
    const TIniFile ini(m_folder.filePath("global.ini"));
    QCOMPARE(ini.ReadString("Database", "Path"), m_folder.filePath("velmora.fdb"));
    QCOMPARE(ini.ReadString("Database", "Server"), QString());
    for (const char* vorlage : {"Klientenstammdaten/Klientenstammblatt.xlsx", "Gruppenliste/Gruppenliste.xlsx"})
      QVERIFY2(QFile::exists(m_folder.filePath(QString("Vorlagen/") + vorlage)), vorlage);
    QCOMPARE(w.windowTitle(), QString("Verwaltungsprogramm für die Orvanum"));

    w.show();
    waitForVersion(w);
    test::screenshot(&w, "hauptfenster");

    // Without a user: only the information page and the checks, every tagged action disabled.
    QCOMPARE(w.PageSelector()->count(), 2);
    QCOMPARE(w.PageSelector()->tabText(0), QString("&Programminformation"));
    QCOMPARE(w.PageSelector()->tabText(1), QString("&Kontrolle"));
    // Only these named actions may be enabled without a user; every other named action must be
    // disabled.
    const QStringList usable = {"ActLogIn",
                                "ActBeenden",
                                "ActReconnect",
                                "ActDBConfig",
                                "ActRefresh",
                                "ActAutobackup",
                                "ActIncreaseFontSizeNeu",
                                "ActResetFontSizeNeu",
                                "ActDecreaseFontSizeNeu"};
    int tagged = 0;
    for (QAction* a : w.findChildren<QAction*>()) {
      // Unnamed actions, separators and actions that open menus are not checked.
      if (a->objectName().isEmpty() || a->isSeparator() || a->menu())
        continue;
      QVERIFY2(a->isEnabled() == usable.contains(a->objectName()), qPrintable(a->objectName()));
      tagged += TDlgBase::RightCode(a) != velmora::Right::KeinRecht;
    }
    // 20 named actions carry a right code other than KeinRecht.
    QCOMPARE(tagged, 20);
    for (const char* hidden : {"ActRegister", "ActUnregister", "ActPerformance"})
      QVERIFY(!w.Action(hidden)->isVisible());
    QCOMPARE(TDlgBase::RightCode(w.Action("ActKlienten")), velmora::Right::Klienten);
    QCOMPARE(w.Action("ActDBConfig")->text(), QString("Datenbank&zugriff..."));

    QStringList menus;
    for (QAction* a : w.MainMenu()->actions())
      menus << a->text();
    QCOMPARE(menus, (QStringList{"An&wender", "K&lienten", "&Studium", "&Beratung", "&Datenbank", "Adminis&tration",
                                 "&Aktualisieren!", "Leistung", "Schrift"}));
    QVERIFY(w.AutobackupOffered());  // the local database is on this computer

    w.CloseWithoutQuestions();
  }

  void secondStartReusesDatabase()
  {
    // The byte comparison shows that a second start writes nothing to the settings.
    const QByteArray before = fileBytes(m_folder.filePath("global.ini"));
    TDlgMain w(m_folder.path());
    QCOMPARE(fileBytes(m_folder.filePath("global.ini")), before);
    w.show();
    waitForVersion(w);
    w.CloseWithoutQuestions();
  }

  void pageChangeRefusedWhileDirty()
  {
    TDlgMain w(m_folder.path());
    const QIcon icon;
    // A third page that needs no right, so it shows without a login.
    w.PageController().Add<TDlgDirtyPage>("&Test", &icon, velmora::Right::KeinRecht);
    w.show();
    waitForVersion(w);
    QCOMPARE(w.PageSelector()->count(), 3);

    TDlgDirtyPage::dirty = true;
    w.PageSelector()->setCurrentIndex(2);
    QTRY_VERIFY(dynamic_cast<TDlgDirtyPage*>(w.PageController().ActivePage()));
    TDlgBase* dirtyPage = w.PageController().ActivePage();

    w.PageSelector()->setCurrentIndex(0);
    // Leaving a dirty page is refused: the selector goes back to index 2 and a tooltip gives the
    // page's reason.
    QCOMPARE(w.PageSelector()->currentIndex(), 2);
    QCOMPARE(w.PageController().ActivePage(), dirtyPage);
    QVERIFY(QToolTip::isVisible());
    QVERIFY(QToolTip::text().contains("Seite kann nicht gewechselt werden"));
    QVERIFY(QToolTip::text().contains("Die Eingabe ist nicht gespeichert."));

    TDlgDirtyPage::dirty = false;
    // Once the page is clean, the change goes through.
    w.PageSelector()->setCurrentIndex(0);
    QCOMPARE(w.PageSelector()->currentIndex(), 0);
    QTRY_VERIFY(w.PageController().ActivePage() && w.PageController().ActivePage() != dirtyPage);
    w.CloseWithoutQuestions();
  }

  void closeAsksForBackup()
  {
    TDlgMain w(m_folder.path());
    w.show();
    waitForVersion(w);

    QString question;
    // Answering Cancel keeps the window open and the database connected.
    test::answerMessageBox(QMessageBox::Cancel, &question);
    w.close();
    QCOMPARE(question, QString("Wollen Sie vor dem Beenden eine automatische Sicherung durchführen?"));
    QVERIFY(w.isVisible());
    QVERIFY(TGlobalState::Current()->DMMain()->IsConnected());

    // The name is taken before closing so it matches the file the backup then writes.
    const QString expected = TGlobalState::Current()->AutobackupName();
    test::answerMessageBox(QMessageBox::Yes);
    w.close();
    QVERIFY(!w.isVisible());
    const QString backup = m_backups.filePath(expected);
    QVERIFY2(QFile::exists(backup), qPrintable(expected));

    // The backup reads back.
    fb::ConnectionParams restored;
    restored.path = m_backups.filePath("zurueck.fdb");
    // Restoring the backup and finding two VersionInfo rows shows the file holds a usable
    // database.
    fb::Services::restore(backup, restored, {});
    fb::Database db;
    db.attach(restored);
    QCOMPARE(test::countRows(db, "VersionInfo"), 2);
  }

  void closeWithNo()
  {
    TDlgMain w(m_folder.path());
    w.show();
    waitForVersion(w);
    // Answering No must not add a backup file.
    const int before = QDir(m_backups.path()).entryList({"AUTOBACKUP*"}).size();
    test::answerMessageBox(QMessageBox::No);
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(QDir(m_backups.path()).entryList({"AUTOBACKUP*"}).size(), before);
  }

  // A fresh installation has no backup folder configured: the default one is
  // made in the settings folder, and the backup in it is private.
  void automaticBackupOnAFreshInstallation()
  {
    QTemporaryDir folder;
    TDlgMain w(folder.path());
    w.show();
    waitForVersion(w);
    const QString backups = folder.filePath("Sicherungen");
    // The default folder does not exist before the backup; it is made with owner-only access,
    // execute included since it is a folder.
    QVERIFY(!QFileInfo::exists(backups));
    test::answerMessageBox(QMessageBox::Yes);
    w.close();
    QVERIFY(!w.isVisible());

    const QStringList files = QDir(backups).entryList({"AUTOBACKUP*.gbk"});
    QCOMPARE(files.size(), 1);
    const QString backup = backups + "/" + files[0];
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QCOMPARE(QFile::permissions(backup) & 0x7077, owner);
    QCOMPARE(QFile::permissions(backups) & 0x7077, owner | QFileDevice::ExeOwner);
    QCOMPARE(w.AutobackupLog().last(), "Die Sicherung wurde erfolgreich gespeichert: " + backup);
  }

  // A configured folder that does not exist is not made: the backup fails in German and the program stays open.
  void automaticBackupIntoAMissingFolder()
  {
    TDlgMain w(m_folder.path());
    w.show();
    waitForVersion(w);
    TGlobalState& gs = *TGlobalState::Current();
    // A folder that does not exist; the trailing slash lets the file name be appended directly.
    const QString missing = m_backups.filePath("fehlt/");
    gs.SetAutobackupFolder(missing);
    const QString file = missing + gs.AutobackupName();
    QString error;
    // The close question opens first; inside it, the handler for the error box that follows is
    // registered before Yes is clicked, so both boxes are answered in turn.
    test::whenModal<QMessageBox>([&](QMessageBox* question) {
      test::answerMessageBox(QMessageBox::Ok, &error);
      question->button(QMessageBox::Yes)->click();
    });
    w.close();
    // Set back right away so later tests back up into the existing folder again.
    gs.SetAutobackupFolder(m_backups.path());
    QVERIFY(w.isVisible());
    QVERIFY(!QFileInfo::exists(missing));
    QCOMPARE(w.AutobackupLog().last(), "Die Sicherung nach " + file + " ist fehlgeschlagen.");
    QVERIFY2(error.startsWith("Die automatische Sicherung nach " + file + " ist fehlgeschlagen."), qPrintable(error));
    w.CloseWithoutQuestions();
  }

  void unreachableDatabaseOpensConfiguration()
  {
    QTemporaryDir folder;
    const test::TempDatabase good;
    TIniFile ini(folder.filePath("global.ini"));
    ini.WriteString("Database", "Path", folder.filePath("fehlt/nirgends.fdb"));
    ini.WriteString("Database", "Server", "");

    QString warning;
    test::answerMessageBox(QMessageBox::Ok, &warning);
    // The configuration dialog opens inside the constructor, so its handler is queued beforehand
    // through a zero timer.
    QTimer::singleShot(0, [&] {
      test::whenModal<TDlgDBConfig>([&](TDlgDBConfig* dlg) {
        dlg->edDBPath->setText(good.path());
        dlg->findChild<QPushButton*>("btnOk")->click();
      });
    });
    TDlgMain w(folder.path());
    // The warning comes first; then the dialog, given a working path, lets the start finish and
    // stores that path.
    QVERIFY(warning.contains("nicht hergestellt"));
    QVERIFY(TGlobalState::Current()->DMMain()->IsConnected());
    QCOMPARE(ini.ReadString("Database", "Path"), good.path());
    w.CloseWithoutQuestions();
  }

  // Settings that are incomplete, or a database of another version: the user is
  // told, the database access configuration opens, and cancelling it ends the
  // start without touching the settings or creating a database.
  void unsuitableDatabaseIsNotWorkedOn_data()
  {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("no path") << "no path"
                             << "kein Datenbankpfad";
    QTest::newRow("older version")
        << "6.0"
        << "Die Datenbank hat die Version 6.0. Bitte aktualisieren Sie sie zuerst mit Hebewerk.";
    QTest::newRow("newer major version")
        << "7.6"
        << "Die Datenbank hat die Version 7.6. Diese Version von Velmora kann sie nicht verwenden.";
    // What a restore that broke off left: never sent to the update utility.
    QTest::newRow("version rows gone") << "delete from VersionInfo"
                                       << "ist beschädigt oder unvollständig";
    QTest::newRow("version table gone") << "drop table VersionInfo"
                                        << "ist beschädigt oder unvollständig";
  }

  void unsuitableDatabaseIsNotWorkedOn()
  {
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QTemporaryDir folder;
    // For the 6.0 row the branch below creates the database itself from the fixture script.
    const test::TempDatabase db(setup != "6.0");
    TIniFile ini(folder.filePath("global.ini"));
    ini.WriteString("Database", "Server", "");
    ini.WriteString("Database", "User_Name", "");
    if (setup == "6.0") {
      QFile f(FIXTURE_60);
      QVERIFY(f.open(QIODevice::ReadOnly));
      fb::Database old;
      old.create(db.params());
      fb::runScript(old, fb::splitScript(QString::fromUtf8(f.readAll())));
    } else if (setup == "7.6") {
      fb::Database newer;
      newer.attach(db.params());
      fb::Transaction tr(newer);
      tr.start();
      // Raising the main version to 7 makes the database look like a newer major version.
      fb::Query(tr, "update VersionInfo set Wert = 7 where Name = 'Hauptversion'").execute();
      tr.commit();
    } else if (setup.startsWith("delete ") || setup.startsWith("drop ")) {
      fb::Database damaged;
      damaged.attach(db.params());
      fb::Transaction tr(damaged);
      tr.start();
      fb::Query(tr, setup, fb::Query::ParamMode::Off).execute();
      tr.commit();
    }
    if (setup != "no path")
      ini.WriteString("Database", "Path", db.path());
    const QByteArray settingsBefore = fileBytes(ini.path());

    QString warning;
    bool configurationOpened = false;
    test::answerMessageBox(QMessageBox::Ok, &warning);
    QTimer::singleShot(0, [&] {
      test::whenModal<TDlgDBConfig>([&](TDlgDBConfig* dlg) {
        configurationOpened = true;
        dlg->findChild<QPushButton*>("btnCancel")->click();
      });
    });
    // Cancelling the configuration makes the constructor throw, so the start ends inside this try.
    try {
      TDlgMain w(folder.path());
      QFAIL("the program started on an unsuitable database");
    } catch (const EFrameworkException& e) {
      QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
    QVERIFY2(warning.contains(message), qPrintable(warning));
    QVERIFY(configurationOpened);
    // Settings unchanged, no local database made and no global state left behind.
    QCOMPARE(fileBytes(ini.path()), settingsBefore);
    QVERIFY(!QFile::exists(folder.filePath("velmora.fdb")));
    QVERIFY(!TGlobalState::Current());
  }

  void terminartScreenFromTheMenu()
  {
    TDlgMain w(m_folder.path());
    w.show();
    waitForVersion(w);
    test::whenModal<TDlgLogIn>([](TDlgLogIn* dlg) {
      dlg->edUsername->setText("chefin");
      dlg->edPassword->setText("Geheim-1");
      // On a database without users the login runs in first-administrator mode, which also asks
      // for the password again.
      if (dlg->FirstAdministratorMode())
        dlg->edPasswordRepeat->setText("Geheim-1");
      dlg->btnLogIn->click();
    });
    w.LogIn();
    QStringList before, after;
    test::whenModal<TDlgTerminart>([&](TDlgTerminart* dlg) {
      // Waits with retries until the grid holds its five rows.
      QTRY_COMPARE(dlg->BOList().Count(), 5);
      for (int i = 0; i < 5; ++i)
        before << dlg->GetCellText(*dlg->BOList().Items(i), 0) + "=" + dlg->GetCellText(*dlg->BOList().Items(i), 1);
      dlg->SelectRowById(2);  // Zoom
      dlg->ActEdit->trigger();
      // Marking Zoom as standard removes the mark from Keine Angabe, as the before and after lists
      // show.
      static_cast<TDlgTerminartDetail*>(dlg->DlgDetail())->edStandard->setChecked(true);
      dlg->ActAccept->trigger();
      for (int i = 0; i < 5; ++i)
        after << dlg->GetCellText(*dlg->BOList().Items(i), 0) + "=" + dlg->GetCellText(*dlg->BOList().Items(i), 1);
      test::screenshot(dlg, "terminarten");
      dlg->btnClose->click();
    });
    // Opening the screen runs the handler registered above.
    w.Action("ActTerminart")->trigger();
    QCOMPARE(before, (QStringList{"Präsenz=Nein", "Zoom=Nein", "Telefon=Nein", "Mail=Nein", "Keine Angabe=Ja"}));
    QCOMPARE(after, (QStringList{"Präsenz=Nein", "Zoom=Ja", "Telefon=Nein", "Mail=Nein", "Keine Angabe=Nein"}));
    w.CloseWithoutQuestions();
  }

  void configurationDialog()
  {
    TDlgMain w(m_folder.path());
    TGlobalState& gs = *TGlobalState::Current();
    gs.SetDBPassword("geheim");
    const QByteArray before = fileBytes(gs.SystemPath());

    {
      TDlgDBConfig dlg(&w);
      QCOMPARE(dlg.edDBPath->text(), gs.DBPath());
      QCOMPARE(dlg.edDBUsername->text(), QString("SYSDBA"));
      QCOMPARE(dlg.edDBPassword->text(), QString());  // the stored password is not shown
      QCOMPARE(dlg.edDBPassword->echoMode(), QLineEdit::Password);
      dlg.edDBServer->setText("  ");
      dlg.edDBPath->setText(dlg.edDBPath->text() + "  ");
      QCOMPARE(dlg.TryConnection(), QString());  // blanks removed for the test
      test::screenshot(&dlg, "datenbankkonfiguration");
      dlg.findChild<QPushButton*>("btnCancel")->click();
    }
    QCOMPARE(fileBytes(gs.SystemPath()), before);  // cancel after a test changes nothing

    {
      TDlgDBConfig dlg(&w);
      dlg.edDBPath->setText("/nirgends/x.fdb");
      // A path that cannot be reached gives a non-empty error text.
      QVERIFY(dlg.TryConnection().size() > 0);
    }

    const QString exportFile = m_folder.filePath("zugang.txt");
    {
      TDlgDBConfig dlg(&w);
      dlg.edDBServer->setText("server.example");
      dlg.edDBPath->setText("/srv/velmora/velmora.fdb");
      dlg.ExportTo(exportFile);  // the empty password field exports the stored password
      const QByteArray content = fileBytes(exportFile);
      QVERIFY(content.startsWith("DBUsername="));
      // Neither the user name nor the password appears as plain text, and the file is readable by
      // its owner only.
      QVERIFY(!content.contains("SYSDBA") && !content.contains("geheim"));
      QCOMPARE(QFile::permissions(exportFile) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    {
      TDlgDBConfig dlg(&w);
      dlg.ImportFrom(exportFile);
      QCOMPARE(dlg.edDBServer->text(), QString("server.example"));
      QCOMPARE(dlg.edDBPath->text(), QString("/srv/velmora/velmora.fdb"));
      QCOMPARE(dlg.edDBUsername->text(), QString("SYSDBA"));
      QCOMPARE(fileBytes(gs.SystemPath()), before);  // nothing stored before accept

      QFile f(exportFile);
      QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write("DBPath=/anders.fdb\n");
      f.close();
      dlg.ImportFrom(exportFile);  // no DBServer: the server is emptied
      QCOMPARE(dlg.edDBServer->text(), QString());
      // A file without a user empties the user field too.
      QCOMPARE(dlg.edDBUsername->text(), QString());
      QCOMPARE(dlg.edDBPath->text(), QString("/anders.fdb"));
    }
    {
      TDlgDBConfig dlg(&w);
      dlg.edDBPassword->setText("neu");
      dlg.edNoSpacesInAutobackupName->setChecked(false);
      dlg.Accept();
      QCOMPARE(gs.DBPassword(), QString("neu"));
      QVERIFY(!gs.AutoBackUpStripSpaces());
      // Set back so later tests see the default again.
      gs.SetAutoBackUpStripSpaces(true);
    }
    w.CloseWithoutQuestions();
  }
};

QTEST_MAIN(TestDlgMain)
#include "tst_DlgMain.moc"

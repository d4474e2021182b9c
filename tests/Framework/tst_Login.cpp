// Login, first administrator, logout and passwords on the main window (offscreen, real database).
#include "BusinessObjects/BOAnwender.h"
#include "Framework/App/DlgAnwender.h"
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/App/DlgOptions.h"
#include "Framework/App/DlgPerformanceMonitor.h"
#include "Framework/Base/IniFile.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Login.h"
#include "UserInterface/DlgBetreuer.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QUrlQuery>
#include <QtTest>

// All cases share the temporary folder and the local velmora.fdb that the first TDlgMain creates
// in it. They therefore build on each other in order: the first case creates the administrator,
// the second creates the restricted user and the counsellor, and later cases log in with both.
class TestLogin : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;

  // This opens a connection of its own to the folder's velmora.fdb as SYSDBA, with no server name
  // and an empty password. It is separate from the connection the window uses.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach({QString(), m_folder.filePath("velmora.fdb"), "SYSDBA", QString()});
    return test::rows(db, sql);
  }

  // This only registers the answer, and the caller must call LogIn afterwards so the dialog
  // actually opens. The lambda captures by value because it runs after this function has returned.
  // In first-administrator mode the repeat field gets the password itself unless a different
  // repeat is given.
  static void logInWith(const QString& name, const QString& password, const QString& repeat = QString())
  {
    test::whenModal<TDlgLogIn>([=](TDlgLogIn* dlg) {
      dlg->edUsername->setText(name);
      dlg->edPassword->setText(password);
      if (dlg->FirstAdministratorMode())
        dlg->edPasswordRepeat->setText(repeat.isNull() ? password : repeat);
      dlg->btnLogIn->click();
    });
  }

private slots:
  void initTestCase() { TDlgMain::LoginOnFirstShow = false; }

  void firstAdministratorThenRights()
  {
    TDlgMain w(m_folder.path());
    w.show();
    bool firstMode = false;
    // Capturing by reference works here because w.LogIn below runs the modal dialog before this
    // function goes on.
    test::whenModal<TDlgLogIn>([&](TDlgLogIn* dlg) {
      firstMode = dlg->FirstAdministratorMode();
      dlg->edUsername->setText("chefin");
      dlg->edPassword->setText("Geheim-1");
      dlg->edPasswordRepeat->setText("anders");
      QVERIFY(!dlg->btnLogIn->isEnabled());  // the two passwords differ
      dlg->edPasswordRepeat->setText("Geheim-1");
      test::screenshot(dlg, "erster-administrator");
      dlg->btnLogIn->click();
    });
    // LogIn opens TDlgLogIn modally; the handler registered above fills it in and clicks the
    // button.
    w.LogIn();
    QVERIFY(firstMode);
    TGlobalState& gs = *TGlobalState::Current();
    QCOMPARE(gs.AktuellerAnwender().Name, QString("chefin"));
    // The first user gets every right; two of them are checked as samples.
    QVERIFY(gs.Berechtigungen().HasRight(velmora::Right::Berechtigungen) &&
            gs.Berechtigungen().HasRight(velmora::Right::Achtzehnplus));
    QVERIFY(w.Action("ActThema")->isEnabled());
    QVERIFY(w.Action("ActLogOut")->isEnabled());
    QVERIFY(!w.Action("ActLogIn")->isEnabled());
    // The database settings can be changed only while nobody is logged in.
    QVERIFY(!w.Action("ActDBConfig")->isEnabled());
    QVERIFY(w.height() >= 480);
    // Each user has an INI file named after the login name. With nobody logged in the file is
    // nouser.ini.
    QCOMPARE(gs.UserPath(), m_folder.filePath("chefin.ini"));
    // The stored value must be an Argon2id hash string, which is recognised by its standard
    // prefix.
    QVERIFY(rows("select Passwort from Anwender where Name = 'chefin'")[0][0].startsWith("$argon2id$"));

    w.Action("ActLogOut")->trigger();
    QVERIFY(!w.Action("ActThema")->isEnabled());
    QVERIFY(w.Action("ActLogIn")->isEnabled());
    // After logout the first tab is the program information again; the & marks its keyboard
    // shortcut.
    QCOMPARE(w.PageSelector()->tabText(0), QString("&Programminformation"));
    w.CloseWithoutQuestions();
  }

  void administratorCreatesARestrictedUser()
  {
    TDlgMain w(m_folder.path());
    w.show();
    logInWith("chefin", "Geheim-1");
    w.LogIn();
    QVERIFY(w.Action("ActAnwenderverwaltung")->isEnabled());

    // A counsellor for the new user.
    test::whenModal<TDlgBetreuer>([](TDlgBetreuer* dlg) {
      (void)QTest::qWaitFor([&] { return dlg->DlgSelector()->SelectionChangedCalls > 0; });
      // The wait above lets the screen load its list before ActNew. Its result is ignored, so the
      // steps run even when it times out.
      dlg->ActNew->trigger();
      // DlgDetail returns the base type; the cast relies on this screen's detail being a
      // TDlgBetreuerDetail.
      auto* d = static_cast<TDlgBetreuerDetail*>(dlg->DlgDetail());
      d->edName->setText("Frau Berger");
      d->edBetreuerArt->setCurrentIndex(0);
      dlg->ActAccept->trigger();
      dlg->ActCancel->trigger();
      dlg->btnClose->click();
    });
    w.Action("ActBetreuer")->trigger();

    test::whenModal<TDlgAnwender>([](TDlgAnwender* dlg) {
      (void)QTest::qWaitFor([&] { return dlg->DlgSelector()->SelectionChangedCalls > 0; });
      // Only the administrator exists at this point, so the list holds exactly one user.
      QCOMPARE(dlg->BOList().Count(), 1);
      dlg->ActNew->trigger();
      auto* d = static_cast<TDlgAnwenderDetail*>(dlg->DlgDetail());
      d->edName->setText("berger");
      // findText gives -1 if the counsellor was not saved, and that leaves the combo box without a
      // selection.
      d->edBetreuer->setCurrentIndex(d->edBetreuer->findText("Frau Berger"));
      // This is what makes the user restricted, as the IstEingeschraenkt check after the later
      // login expects.
      d->edNurEigene->setChecked(true);
      d->edPasswort->setText("b-123");
      d->edPasswortKontrolle->setText("b-12");
      QVERIFY(!dlg->ActAccept->isEnabled());  // the two fields differ
      d->edPasswortKontrolle->setText("b-123");
      dlg->ActAccept->trigger();
      dlg->ActCancel->trigger();
      test::screenshot(dlg, "anwenderverwaltung");
      dlg->btnClose->click();
    });
    w.Action("ActAnwenderverwaltung")->trigger();
    // Passwords saved through the user screen are hashed as well.
    QVERIFY(rows("select Passwort from Anwender where Name = 'berger'")[0][0].startsWith("$argon2id$"));

    test::whenModal<TDlgBerechtigung>([](TDlgBerechtigung* dlg) {
      // This retries until at least the administrator and the new user are listed.
      QTRY_VERIFY(dlg->edAnwender->count() >= 2);
      dlg->edAnwender->setCurrentIndex(dlg->edAnwender->findText("berger"));
      QCOMPARE(dlg->Granted().size(), 0);
      // A user holding no rights sees all 24 as available; granted and available together always
      // make 24 entries.
      QCOMPARE(dlg->Available().size(), 24);
      QList<int> ids;
      for (const TStringItem& r : dlg->Available())
        if (r.Text == "Themen bearbeiten" || r.Text == "Einzelsitzungen")
          ids << r.Id;
      // Only the two rights picked by their display text are granted.
      dlg->Grant(ids);
      QCOMPARE(dlg->Granted().size(), 2);
      QCOMPARE(dlg->lbErteilt->count() + dlg->lbVerfuegbar->count(), 24);
      test::screenshot(dlg, "berechtigungen");
      // The grant is not undone by reject: the later login as berger and entriesNeedALogin rely on
      // the Themen right being held.
      dlg->reject();
    });
    w.Action("ActBerechtigungen")->trigger();

    w.Action("ActLogOut")->trigger();
    logInWith("berger", "b-123");
    w.LogIn();
    TGlobalState& gs = *TGlobalState::Current();
    QCOMPARE(gs.AktuellerAnwender().Name, QString("berger"));
    QVERIFY(gs.AktuellerAnwender().IstEingeschraenkt);
    QVERIFY(w.Action("ActThema")->isEnabled());
    // Without those rights the counsellor and user screens stay off, while changing one's own
    // password needs no right.
    QVERIFY(!w.Action("ActBetreuer")->isEnabled());
    QVERIFY(!w.Action("ActAnwenderverwaltung")->isEnabled());
    QVERIFY(!w.Action("ActBerechtigungen")->isEnabled());
    QVERIFY(w.Action("ActChangePassword")->isEnabled());
    w.Action("ActLogOut")->trigger();
    w.CloseWithoutQuestions();
  }

  // Every catalogue and administration entry needs a logged-in user; where it
  // carries a right code, the right decides as well.
  void entriesNeedALogin()
  {
    using velmora::Right;
    // One row for each action that needs a login: the right code the action carries, and whether
    // it can ever be enabled at all.
    struct Entry {
      const char* action;
      Right right;
      bool usable;  // its screen exists and the menu shows it
    };
    const Entry entries[] = {
        {"ActKlienten", Right::Klienten, true},
        {"ActFamilienstand", Right::Familienstaende, true},
        {"ActOrt", Right::Orte, true},
        {"ActStudienrichtung", Right::Studienrichtungen, true},
        {"ActStudienrichtungsgruppen", Right::Studienrichtungsgruppen, true},
        {"ActUniversitaet", Right::Universitaeten, true},
        {"ActFakultaet", Right::Fakultaeten, true},
        {"ActZuordnung", Right::Zuordnung, true},
        {"ActBetreuer", Right::Betreuer, true},
        {"ActThema", Right::Themen, true},
        {"ActGruppeArt", Right::Gruppenarten, true},
        {"ActBeratungsart", Right::Beratungsarten, true},
        {"ActTerminart", Right::KeinRecht, true},
        {"ActAnwenderverwaltung", Right::Anwenderverwaltung, true},
        {"ActBerechtigungen", Right::Berechtigungen, true},
        {"ActBackup", Right::Sichern, true},
        {"ActRestore", Right::Wiederherstellen, true},
        {"ActDeleteWizard", Right::Loeschassistent, true},
        {"ActRegister", Right::Optionen, true},
        {"ActUnregister", Right::Optionen, true},
        {"ActDisplay", Right::Optionen, true},
        {"ActPerformance", Right::KeinRecht, false},
        {"ActChangePassword", Right::KeinRecht, true},
        {"ActLogOut", Right::KeinRecht, true},
    };
    // These actions need no login. They are listed only so the completeness check below accepts
    // them; their enabled state is not tested here.
    const QStringList withoutLogin = {"ActLogIn",
                                      "ActBeenden",
                                      "ActReconnect",
                                      "ActDBConfig",
                                      "ActRefresh",
                                      "ActAutobackup",
                                      "ActIncreaseFontSizeNeu",
                                      "ActResetFontSizeNeu",
                                      "ActDecreaseFontSizeNeu"};

    TDlgMain w(m_folder.path());
    w.show();
    // The table covers every entry of the main window that needs a login.
    QStringList listed = withoutLogin;
    for (const Entry& e : entries) {
      // Passing the action name as the message makes a failure name the entry that broke.
      QVERIFY2(w.Action(e.action), e.action);
      QVERIFY2(TDlgBase::RightCode(w.Action(e.action)) == e.right, e.action);
      listed << e.action;
    }
    // Every named action that is a direct child of the window must appear in one of the two lists.
    // A new menu entry therefore fails this test until it is added.
    for (QAction* a : w.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly))
      if (!a->objectName().isEmpty())
        QVERIFY2(listed.contains(a->objectName()), qPrintable(a->objectName()));

    // The entries whose enabling differs from what the rights allow: nobody logged
    // in, the administrator, and "berger", who among others holds the right "Themen".
    auto wrong = [&](const std::function<bool(Right)>& holds) {
      // This gathers the actions whose enabled state differs from usable && holds(right) and joins
      // their names, so a failing QCOMPARE prints them. For example, with berger, ActThema and
      // ActTerminart must be enabled, and ActPerformance must stay disabled because it is not
      // usable.
      QStringList out;
      for (const Entry& e : entries)
        if (w.Action(e.action)->isEnabled() != (e.usable && holds(e.right)))
          out << e.action;
      return out.join(", ");
    };
    const auto nobody = [](Right) { return false; };
    // With nobody logged in, every entry in the table must be disabled.
    QCOMPARE(wrong(nobody), QString());
    logInWith("chefin", "Geheim-1");
    w.LogIn();
    // The administrator holds every right, so each usable entry must be enabled.
    QCOMPARE(wrong([](Right) { return true; }), QString());
    w.Action("ActLogOut")->trigger();
    QCOMPARE(wrong(nobody), QString());
    logInWith("berger", "b-123");
    w.LogIn();
    // berger holds the Themen right granted earlier, and entries with KeinRecht are open to any
    // logged-in user.
    QCOMPARE(wrong([](Right r) { return r == Right::KeinRecht || r == Right::Themen; }), QString());
    w.Action("ActLogOut")->trigger();
    QCOMPARE(wrong(nobody), QString());
    w.CloseWithoutQuestions();
  }

  void options()
  {
    TDlgMain w(m_folder.path());
    TGlobalState& gs = *TGlobalState::Current();
    {
      // The dialog is owned by dlg and destroyed at the end of this block, after Cancel or OK.
      auto dlg = TDlgBase::Create<TDlgOptions>(&w);
      QVERIFY(dlg->rbNurNummer->isChecked());  // clients by number only unless set otherwise
      // Zero, a negative number, an empty field and text all keep OK disabled, so only a positive
      // number is accepted.
      for (const char* bad : {"0", "-3", "", "zwei"}) {
        dlg->edEinheitStudienChecker->setText(bad);
        QVERIFY2(!dlg->btnOk->isEnabled(), bad);
      }
      dlg->edEinheitStudienChecker->setText("3");
      dlg->rbNameUndNummer->setChecked(true);
      dlg->cbHideAddressForKlient->setChecked(true);
      QVERIFY(dlg->edBerichtZentrum->text().isEmpty());  // no names in the reports unless given
      dlg->edBerichtZentrum->setText("Beratungsstelle Nord");
      test::screenshot(dlg.get(), "optionen");
      dlg->btnCancel->click();  // cancelling stores nothing
    }
    // After Cancel, the defaults must still be in place: clients shown by number only, and a unit
    // of 1.
    QVERIFY(gs.KlientNurAlsNummer());
    QVERIFY(!gs.HideAddressForKlient());
    QCOMPARE(gs.EinheitStudienchecker(), 1);
    QCOMPARE(gs.BerichtZentrum(), QString());
    {
      auto dlg = TDlgBase::Create<TDlgOptions>(&w);
      dlg->edEinheitStudienChecker->setText("3");
      dlg->rbNameUndNummer->setChecked(true);
      dlg->edDefaultStudienstatus->setChecked(false);
      // The blanks around the text are typed on purpose; the value is expected to read back
      // without them.
      dlg->edBerichtZentrum->setText("  Psychologische Beratungsstelle Nord ");
      dlg->edBerichtUniversitaet->setText("Universität Nord");
      dlg->btnOk->click();
    }
    QVERIFY(!gs.KlientNurAlsNummer());
    // The database layer keeps its own copy of this setting, and it is updated on OK.
    QVERIFY(!TDatabaseLayer::Current()->KlientNurAlsNummer());  // the layer follows at once
    QCOMPARE(gs.EinheitStudienchecker(), 3);
    // The cleared check box is stored as 0.
    QCOMPARE(gs.DefaultStudienstatus(), 0);
    // The names are the installation's, kept in global.ini, and go into the title block of the reports.
    QCOMPARE(TIniFile(gs.SystemPath()).ReadString("Berichte", "Zentrum"),
             QString("Psychologische Beratungsstelle Nord"));
    // ReportHeading is static and reads the stored settings, not the dialog. Its Programm field is
    // built from the VELMORA_VERSION macro.
    const TReportHeading heading = TDlgOptions::ReportHeading();
    QCOMPARE(heading.Zentrum, QString("Psychologische Beratungsstelle Nord"));
    QCOMPARE(heading.Universitaet, QString("Universität Nord"));
    QCOMPARE(heading.Programm, QString("Velmora " VELMORA_VERSION));
    {
      auto dlg = TDlgBase::Create<TDlgOptions>(&w);
      QCOMPARE(dlg->edBerichtUniversitaet->text(), QString("Universität Nord"));
      // Clearing the field and pressing OK stores an empty name, and the heading follows it.
      dlg->edBerichtUniversitaet->clear();
      dlg->btnOk->click();
    }
    QCOMPARE(TDlgOptions::ReportHeading().Universitaet, QString());
    w.CloseWithoutQuestions();
  }

  void performanceMonitorWindow()
  {
    TDlgMain w(m_folder.path());
    w.show();
    QTRY_VERIFY(w.PageController().ActivePage());
    auto dlg = TDlgBase::Create<TDlgPerformanceMonitor>(&w);
    QVERIFY(dlg->Grid->rowCount() >= 1);
    // Column 6 must be the DBAccess column.
    QCOMPARE(dlg->Grid->horizontalHeaderItem(6)->text(), QString("DBAccess"));
    const QUrl mail = dlg->ReportMail();
    QCOMPARE(mail.scheme(), QString("mailto"));
    // ReportMail builds a mailto URL. The body is decoded fully, percent-encoding included, before
    // its quoted header row is compared.
    QVERIFY(QUrlQuery(mail).queryItemValue("subject") == "PerformanceReport");
    QVERIFY(QUrlQuery(mail).queryItemValue("body", QUrl::FullyDecoded).startsWith("'TimeIndex','Method'"));
    dlg->Clear();
    // Clear leaves one empty row rather than none.
    QCOMPARE(dlg->Grid->rowCount(), 1);  // an empty row when there are no records
    w.CloseWithoutQuestions();
  }

  void wrongPasswordKeepsTheDialog()
  {
    TDlgMain w(m_folder.path());
    w.show();
    QString message;
    bool stillOpen = false;
    bool lastNameShown = false;
    test::whenModal<TDlgLogIn>([&](TDlgLogIn* dlg) {
      QVERIFY(!dlg->FirstAdministratorMode());
      // The dialog fills in the last name used; in the case order it is berger, from
      // entriesNeedALogin.
      lastNameShown = dlg->edUsername->text() == "berger";  // the last name used
      dlg->edUsername->setText("chefin");
      dlg->edPassword->setText("falsch");
      // The handler is registered before the click, so the error box is answered with OK and its
      // text kept.
      test::answerMessageBox(QMessageBox::Ok, &message);
      dlg->btnLogIn->click();
      // After the failure the dialog stays open for another try. Cancel then closes it, and LogIn
      // returns without a user.
      stillOpen = dlg->isVisible();
      dlg->btnCancel->click();
    });
    w.LogIn();
    QCOMPARE(message, QString("Anwendername / Kennwort ist falsch."));
    QVERIFY(stillOpen);
    QVERIFY(lastNameShown);
    // An Id of -1 means nobody is logged in, and the user settings fall back to nouser.ini.
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Id(), -1);
    QCOMPARE(TGlobalState::Current()->UserPath(), m_folder.filePath("nouser.ini"));
    QVERIFY(!w.Action("ActThema")->isEnabled());

    // An unknown name fails the same way.
    TDatabaseLayer& layer = *TDatabaseLayer::Current();
    QVERIFY(!velmora::Authenticate(layer, "niemand", "Geheim-1"));
    // The name is compared as typed: a leading blank is not trimmed.
    QVERIFY(!velmora::Authenticate(layer, " chefin", "Geheim-1"));  // the name as typed
    QVERIFY(velmora::Authenticate(layer, "chefin", "Geheim-1"));
    w.CloseWithoutQuestions();
  }

  void passwordsAreNeverStoredInClear()
  {
    TDlgMain w(m_folder.path());
    TDatabaseLayer& layer = *TDatabaseLayer::Current();
    // Two users with equal name and password: nobody can log in with that pair.
    for (int i = 0; i < 2; ++i) {
      TBOAnwender twin;
      twin.Name = "zwilling";
      twin.Passwort = "gleich";
      twin.BetreuerId = 0;
      layer.Execute([&] { layer.Save(twin); });
      // After Save the object no longer holds the password, neither in plain text nor as a hash.
      QCOMPARE(twin.Passwort, QString());  // the object does not carry the hash
    }
    // A name that matches two rows fails to log in even with the right password.
    QVERIFY(!velmora::Authenticate(layer, "zwilling", "gleich"));

    // A row of an older database holds the password as typed: it logs in once and is hashed then.
    layer.Execute([&] {
      // Raw SQL goes around Save and its hashing, so the row holds the password as plain text, the
      // way an older database would.
      fb::Query(TGlobalState::Current()->DMMain()->Transaction(),
                "insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                "values (900, 'alt', 9, 'klartext', 'F', 0)",
                fb::Query::ParamMode::Off)
          .execute();
      fb::Query(TGlobalState::Current()->DMMain()->Transaction(),
                "insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                "values (901, 'aehnlich', 9, '$argon2id$v=19$m=1$kurz', 'F', 0)",
                fb::Query::ParamMode::Off)
          .execute();
    });
    // The first login with the plain text succeeds and rewrites the stored value as a hash. The
    // repeated login below shows that the new hash matches.
    QVERIFY(velmora::Authenticate(layer, "alt", "klartext"));
    QVERIFY(rows("select Passwort from Anwender where Id = 900")[0][0].startsWith("$argon2id$"));
    QVERIFY(velmora::Authenticate(layer, "alt", "klartext"));
    // Typed text that merely looks like a hash is a password as well.
    QVERIFY(velmora::Authenticate(layer, "aehnlich", "$argon2id$v=19$m=1$kurz"));
    // The text that only looks like a hash is treated as a password. It logs in once, is hashed
    // then, and logs in again against the new hash.
    QVERIFY(velmora::Authenticate(layer, "aehnlich", "$argon2id$v=19$m=1$kurz"));
    // After this, every user row apart from Id 0 carries the hash prefix.
    QCOMPARE(rows("select count(*) from Anwender where Id <> 0 and Passwort not starting with '$argon2id$'"),
             (QList<QStringList>{{"0"}}));

    // Saving a user with empty password fields keeps the stored password.
    auto user = velmora::Authenticate(layer, "alt", "klartext");
    // The password fields of user are empty, so this save keeps the stored hash, as the login
    // after it shows.
    user->Name = "alt";
    user->IstEingeschraenkt = true;
    layer.Execute([&] { layer.Save(*user); });
    QVERIFY(velmora::Authenticate(layer, "alt", "klartext"));

    // Password change: the old password is checked against the hash.
    QVERIFY(!velmora::ChangePassword(layer, *user, "falsch", "neu"));
    QVERIFY(velmora::ChangePassword(layer, *user, "klartext", ""));
    // An empty new password is stored and accepted at login.
    QVERIFY(velmora::Authenticate(layer, "alt", ""));  // an empty password is possible
    w.CloseWithoutQuestions();
  }

  // Deletes that would lock users out are refused; the database stays as it was.
  void usersThatMustStay()
  {
    TDlgMain w(m_folder.path());
    w.show();
    logInWith("chefin", "Geheim-1");
    w.LogIn();
    TDatabaseLayer& layer = *TDatabaseLayer::Current();
    const auto userId = [&](const QString& name) {
      return rows(QString("select Id from Anwender where Name = '%1'").arg(name))[0][0].toInt();
    };
    // Selects the row, triggers the delete and answers the box that follows.
    const auto deleteRow = [&](TDlgGridBase& screen, int id, QMessageBox::StandardButton answer) {
      (void)QTest::qWaitFor([&] { return screen.DlgSelector()->SelectionChangedCalls > 0; });
      // The wait lets the screen load its list before the row is selected. The box handler is
      // registered before ActDelete, so its text can be returned.
      screen.SelectRowById(id);
      QString text;
      test::answerMessageBox(answer, &text);
      screen.ActDelete->trigger();
      return text;
    };
    // A snapshot of the users, compared later to show that the refused deletes changed nothing.
    const QList<QStringList> before = rows("select Id, Name, BetreuerId from Anwender order by Id");

    // The counsellor "berger" acts as: the user would vanish and could no longer log in.
    auto betreuer = TDlgBase::Create<TDlgBetreuer>(&w);
    betreuer->show();
    // The counsellor's Id is assigned by the database, so it is looked up by name.
    const int bergerin = rows("select Id from Betreuer where Name = 'Frau Berger'")[0][0].toInt();
    // The delete is refused while a user refers to the counsellor, and the row stays.
    QCOMPARE(deleteRow(*betreuer, bergerin, QMessageBox::Ok),
             QString("Der Betreuer „Frau Berger“ kann nicht gelöscht werden, solange diese Datensätze davon "
                     "abhängen:\n1 Anwender: berger\nOrdnen Sie diese zuerst mit „Suchen und Ersetzen“ einem "
                     "anderen Betreuer zu."));
    QCOMPARE(rows("select count(*) from Betreuer where Id = " + QString::number(bergerin)),
             (QList<QStringList>{{"1"}}));

    auto users = TDlgBase::Create<TDlgAnwender>(&w);
    users->show();
    // The user who is logged in cannot delete their own account.
    QCOMPARE(deleteRow(*users, userId("chefin"), QMessageBox::Ok),
             QString("Der Anwender „chefin“ kann nicht gelöscht werden: Sie sind mit ihm angemeldet."));

    // berger alone may manage users now (chefin's rights in memory are those of her login).
    const int manage = rows("select Id from Recht where Code = 1004")[0][0].toInt();
    // Only KategorieId is set; it carries the user's Id.
    TAssocInfoBase berger, chefin;
    berger.KategorieId = userId("berger");
    chefin.KategorieId = userId("chefin");
    layer.Associate(&TBOAnwender::StaticClass(), berger, manage);
    // This changes the database only. The rights held in memory stay those loaded at login, so the
    // administrator can still use the user screen.
    layer.Unassociate(&TBOAnwender::StaticClass(), chefin, manage);
    QCOMPARE(deleteRow(*users, berger.KategorieId, QMessageBox::Ok),
             QString("Der Anwender „berger“ kann nicht gelöscht werden: Er ist der einzige, der Anwender verwalten "
                     "darf.\nErteilen Sie dieses Recht zuerst einem anderen Anwender."));
    // After both refused deletes the user table is exactly as before.
    QCOMPARE(rows("select Id, Name, BetreuerId from Anwender order by Id"), before);

    // With a second holder the delete asks and goes through.
    layer.Associate(&TBOAnwender::StaticClass(), chefin, manage);
    // With a second holder the usual confirmation appears, and Yes carries out the delete.
    QCOMPARE(deleteRow(*users, berger.KategorieId, QMessageBox::Yes),
             QString("Soll dieser Datensatz wirklich gelöscht werden?"));
    QCOMPARE(rows("select count(*) from Anwender where Name = 'berger'"), (QList<QStringList>{{"0"}}));
    // The two screens are destroyed here, before the logout and the close, rather than when the
    // function ends.
    users.reset();
    betreuer.reset();
    w.Action("ActLogOut")->trigger();
    w.CloseWithoutQuestions();
  }
};

QTEST_MAIN(TestLogin)
#include "tst_Login.moc"

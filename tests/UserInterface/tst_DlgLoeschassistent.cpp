// The deletion wizard offscreen in the whole program, on the embedded database
// of a first start: an administrator sets last decade's clients inactive
// through all four steps, single contacts skip the choice, entries move
// between the lists by button, double-click and drag and drop only to the
// other list, and a run that fails in its middle leaves the list as full as
// the database.
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "UserInterface/DlgLoeschassistent.h"
#include "support/GuiHelpers.h"
#include "support/MainWindow.h"
#include "support/ProgramDatabase.h"

#include <QAction>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QtTest>

// Every test shares one main window logged in as "verwaltung", and the lookup rows numbered 1 are
// inserted once. init empties the client, contact and group tables before each test, so each test
// inserts only the records it expects the wizard to find.
class TestDlgLoeschassistent : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  // Created and shown in initTestCase and closed without questions in cleanupTestCase; every
  // wizard in the tests is opened over it.
  std::unique_ptr<TDlgMain> m_main;

  // Keeps the list's own order, so a comparison with an expected list also checks how the wizard
  // sorts its entries.
  static QStringList texts(const QListWidget* list)
  {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
      out << list->item(i)->text();
    return out;
  }
  static void select(QListWidget* list, const QString& text)
  {
    // Clearing first leaves exactly one entry selected, matched by its whole text, so button and
    // drag moves act on that entry alone.
    list->clearSelection();
    list->findItems(text, Qt::MatchExactly).value(0)->setSelected(true);
  }
  // The wizard over the main window, through the steps to the found records.
  std::unique_ptr<TDlgLoeschassistent> gefunden(QRadioButton* TDlgLoeschassistent::*kategorie, const QString& stichtag,
                                                const QString& name = QString())
  {
    // The category is passed as a pointer to the wizard's radio button member, so one helper
    // serves every category. The first Weiter leaves the category page; the second, after cut-off
    // date and name are filled, leads to the choice page, or for single contacts and study-checker
    // entries to the page the test then checks.
    auto dlg = TDlgBase::Create<TDlgLoeschassistent>(m_main.get());
    dlg->show();
    (dlg.get()->*kategorie)->setChecked(true);
    dlg->btnWeiter->click();
    dlg->edStichtag->setText(stichtag);
    dlg->edVorname->setText(name);
    dlg->btnWeiter->click();
    return dlg;
  }

private slots:
  void initTestCase()
  {
    // Switched off so showing the window does not open the log-in dialog; test::logIn does it
    // instead.
    TDlgMain::LoginOnFirstShow = false;
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    test::logIn(*m_main, "verwaltung");
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("verwaltung"));
    // Counsellor, topic, kind of counselling and group kind all get Id 1, the value the later
    // inserts use for their references.
    test::execSql(
        "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Anna Berger', 1, 1, 'T')");
    test::execSql("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    test::execSql("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
                  "values (1, 'Einzelberatung', 1, 1, 1)");
    test::execSql(
        "insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
  }

  void init()
  {
    // Rows with Id 0 in the two group tables are kept. Klient comes last, after Einzelkontakt,
    // whose rows carry a KlientId.
    for (const char* table : {"GruppeKontakt", "GruppeKlient", "GruppeTermin where Id <> 0",
                              "GruppeInformation where Id <> 0", "Einzelkontakt", "BekannterKlient", "Klient"})
      test::execSql(QString("delete from %1").arg(table));
  }

  void cleanupTestCase()
  {
    m_main->CloseWithoutQuestions();
    m_main.reset();
  }

  // The menu entry opens the wizard for whoever holds its right.
  void menuEntryOpensTheWizard()
  {
    QAction* action = m_main->Action("ActDeleteWizard");
    QVERIFY(action->isEnabled());
    QString title;
    // Registered before the trigger, because the wizard opened by the trigger must be closed by
    // this handler; the title is read while it is open.
    test::whenModal<TDlgLoeschassistent>([&](TDlgLoeschassistent* dlg) {
      title = dlg->windowTitle();
      dlg->btnSchliessen->click();
    });
    action->trigger();
    QCOMPARE(title, QString("Löschassistent"));
  }

  // Last decade's clients, chosen one by button, one by double-click and one
  // by dragging, are set inactive in one run; a client seen this year stays.
  void oldClientsSetInactiveThroughAllSteps()
  {
    const QStringList namen{"Adler", "Berger", "Czerny", "Dorn"};
    // Four clients with Id 1 to 4 and one contact each: the first three on 1 to 3 June 2015, the
    // fourth today. With 1.1.2020 as the cut-off only Ids 1 to 3 are found; for example i = 2
    // gives Id 3, Czerny, 2015-06-03.
    for (int i = 0; i < namen.size(); ++i) {
      test::execSql(QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
                            "values (%1, 'w', 'S', 'T', '%1', '%2', 'Eva')")
                        .arg(i + 1)
                        .arg(namen[i]));
      test::execSql(
          QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
                  "TerminArtId) values (%1, %1, 1, 1, 1, 1, '%2', 0)")
              .arg(i + 1)
              .arg(i == 3 ? QDate::currentDate().toString(Qt::ISODate) : QString("2015-06-0%1").arg(i + 1)));
    }
    auto dlg = TDlgBase::Create<TDlgLoeschassistent>(m_main.get());
    dlg->show();
    QVERIFY(!dlg->btnWeiter->isEnabled());  // no category yet
    dlg->rbKlienten->setChecked(true);
    dlg->btnWeiter->click();
    QCOMPARE(dlg->CurrentPage(), int(TDlgLoeschassistent::pgFiltern));
    // The cut-off date starts as 1 January of the current year.
    QCOMPARE(dlg->edStichtag->text(), QDate(QDate::currentDate().year(), 1, 1).toString("dd.MM.yyyy"));
    QVERIFY(dlg->edNachname->isVisible());
    dlg->edStichtag->setText("32.1.2020");
    QVERIFY(!dlg->btnWeiter->isEnabled());
    dlg->edStichtag->setText("1,1,2020");  // as typed, the comma included
    QVERIFY(dlg->btnWeiter->isEnabled());
    dlg->btnWeiter->click();
    QCOMPARE(dlg->CurrentPage(), int(TDlgLoeschassistent::pgEntscheiden));
    // Dorn is missing because its contact is today, after the cut-off.
    QCOMPARE(texts(dlg->lbNichtBearbeiten), (QStringList{"Adler Eva:1", "Berger Eva:2", "Czerny Eva:3"}));
    // Weiter stays off while nothing has been moved to the list to be processed.
    QVERIFY(!dlg->btnWeiter->isEnabled());

    select(dlg->lbNichtBearbeiten, "Czerny Eva:3");
    dlg->btnRechts->click();
    auto* berger = dlg->lbNichtBearbeiten->findItems("Berger Eva:2", Qt::MatchExactly).value(0);
    select(dlg->lbNichtBearbeiten, "Adler Eva:1");
    // Adler is selected but Berger is passed as the clicked item, so the test shows the
    // double-clicked entry is the one that moves.
    emit dlg->lbNichtBearbeiten->itemDoubleClicked(berger);  // the entry clicked moves, not the one selected
    QCOMPARE(texts(dlg->lbBearbeiten), (QStringList{"Berger Eva:2", "Czerny Eva:3"}));
    select(dlg->lbNichtBearbeiten, "Adler Eva:1");
    // The drag data is built while only Adler is selected; the unique_ptr deletes it when the test
    // ends.
    std::unique_ptr<QMimeData> drag(dlg->lbNichtBearbeiten->DragData());
    // Dropped on its own list it stays; on the other one it moves.
    auto dragTo = [&](QListWidget* target) {
      // Both events are sent even when the enter event is refused, so the drop onto the source
      // list is also shown to change nothing.
      QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, drag.get(), Qt::LeftButton, {});
      QCoreApplication::sendEvent(target->viewport(), &enter);
      QDropEvent drop(QPointF(5, 5), Qt::MoveAction, drag.get(), Qt::LeftButton, {});
      QCoreApplication::sendEvent(target->viewport(), &drop);
      return enter.isAccepted();
    };
    QVERIFY(!dragTo(dlg->lbNichtBearbeiten));
    QCOMPARE(dlg->lbNichtBearbeiten->count(), 1);
    QVERIFY(dragTo(dlg->lbBearbeiten));
    QCOMPARE(dlg->lbNichtBearbeiten->count(), 0);
    // The entries were moved as Czerny, Berger, Adler, yet the target list holds them in name
    // order.
    QCOMPARE(texts(dlg->lbBearbeiten), (QStringList{"Adler Eva:1", "Berger Eva:2", "Czerny Eva:3"}));

    dlg->btnWeiter->click();
    QCOMPARE(dlg->CurrentPage(), int(TDlgLoeschassistent::pgAusfuehren));
    QCOMPARE(dlg->lbAusfuehren->count(), 3);
    QVERIFY(!dlg->btnAusfuehren->isEnabled());  // no action preselected
    dlg->rbInaktiv->setChecked(true);
    dlg->btnAusfuehren->click();
    QCOMPARE(dlg->lbAusfuehren->count(), 0);
    // The progress bar counts the entries processed, here all three.
    QCOMPARE(dlg->pbFortschritt->value(), 3);
    QVERIFY(!dlg->btnZurueck->isEnabled());
    QCOMPARE(test::sqlValue("select count(*) from EinzelKlient where IstAktiv = 'F' and Id < 4"), QString("3"));
    // The client seen this year was never offered, so it stays active.
    QCOMPARE(test::sqlValue("select IstAktiv from EinzelKlient where Id = 4"), QString("T"));
    dlg->btnAnfang->click();
    QCOMPARE(dlg->CurrentPage(), int(TDlgLoeschassistent::pgAuswaehlen));
    // Going back to the start also clears the chosen action.
    QVERIFY(!dlg->rbInaktiv->isChecked());
  }

  // Single contacts go straight to the run, where they can only be deleted.
  void singleContactsSkipTheChoice()
  {
    test::execSql("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
                  "values (1, 'w', 'S', 'T', '1', 'Adler', 'Eva')");
    // Ids 1 to 12 get the months 12 down to 1 of 2019 (i = 1 gives 2019-12-01), so insertion order
    // is the reverse of the expected listing.
    for (int i = 1; i <= 12; ++i)
      test::execSql(
          QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
                  "TerminArtId) values (%1, 1, 1, 1, 1, 1, '2019-%2-01', 0)")
              .arg(i)
              .arg(13 - i, 2, 10, QChar('0')));
    auto dlg = gefunden(&TDlgLoeschassistent::rbEinzelsitzungen, "1.1.2020");
    QVERIFY(!dlg->edVorname->isVisible());
    QCOMPARE(dlg->CurrentPage(), int(TDlgLoeschassistent::pgAusfuehren));
    QCOMPARE(dlg->lbAusfuehren->count(), 12);
    QCOMPARE(dlg->lbAusfuehren->item(0)->text(), QString("01.01.2019"));  // by date, not by text
    QCOMPARE(dlg->lbAusfuehren->item(2)->text(), QString("01.03.2019"));
    QVERIFY(dlg->rbLoeschen->isChecked());
    QVERIFY(!dlg->rbInaktiv->isEnabled());
    // Deleting asks a question first; its answer is set up before the click that raises it.
    test::answerMessageBox(QMessageBox::Yes);
    dlg->btnAusfuehren->click();
    QCOMPARE(test::sqlValue("select count(*) from Einzelkontakt"), QString("0"));
    QCOMPARE(test::sqlValue("select count(*) from EinzelKlient"), QString("1"));
  }

  // Events are found by the beginning of their name; study-checker entries
  // pass the choice step and can only be deleted, listed by date.
  void outreachCategories()
  {
    test::execSql("insert into VeranstaltungTermin (Id, Name, PosInList, Datum, Einheit, BetreuerId, IstAktiv) "
                  "values (1, 'Messe', 1, '2019-03-01', 1, 1, 'T')");
    test::execSql("insert into VeranstaltungTermin (Id, Name, PosInList, Datum, Einheit, BetreuerId, IstAktiv) "
                  "values (2, 'Vortrag', 2, '2019-03-01', 1, 1, 'T')");
    // The lower-case "mes" finds "Messe" but not "Vortrag"; the name goes into edVorname, which
    // for events is labelled "Bezeichnung".
    auto events = gefunden(&TDlgLoeschassistent::rbVeranstaltungstermine, "1.1.2020", "mes");
    QVERIFY(events->lblVorname->text() == "&Bezeichnung" && !events->edNachname->isVisible());
    QCOMPARE(texts(events->lbNichtBearbeiten), QStringList{"Messe"});

    for (int i = 1; i <= 3; ++i)
      test::execSql(QString("insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, "
                            "AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) "
                            "values (%1, '2019-%2-01', 'Schule %1', 1, 17, 1, 1, 0, 0, 1, 1, 1)")
                        .arg(i)
                        .arg(13 - i * 3, 2, 10, QChar('0')));
    auto dlg = gefunden(&TDlgLoeschassistent::rbStudienchecker, "1.1.2020");
    QVERIFY(!dlg->edVorname->isVisible());
    QCOMPARE(texts(dlg->lbNichtBearbeiten),
             (QStringList{"01.04.2019,Anna Berger,Schule 3", "01.07.2019,Anna Berger,Schule 2",
                          "01.10.2019,Anna Berger,Schule 1"}));
    dlg->btnAlleRechts->click();
    dlg->btnWeiter->click();
    QVERIFY(dlg->rbLoeschen->isChecked());
    QVERIFY(!dlg->rbInaktiv->isEnabled());
    test::answerMessageBox(QMessageBox::Yes);
    dlg->btnAusfuehren->click();
    QCOMPARE(test::sqlValue("select count(*) from StudienChecker where Id <> 0"), QString("0"));
    // init does not clear this table, so the events are removed here.
    test::execSql("delete from VeranstaltungTermin where Id <> 0");
  }

  // A group another workstation holds makes the run fail: the list holds
  // every group again, nothing is deleted, and the same list runs once the
  // other workstation is done.
  void failedRunShowsTheTruth()
  {
    for (int g = 1; g <= 6; ++g) {
      // Six groups, each with one appointment in May 2018, group g on day g and under Id g.
      test::execSql(QString("insert into GruppeInformation (Id, Kurzbezeichnung, GruppeArtId, BetreuerId, IstAktiv, "
                            "LaufendeNummer) values (%1, 'Gruppe %1', 1, 1, 'T', 1)")
                        .arg(g));
      test::execSql(
          QString("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv, "
                  "GruppeInformationId) values (%1, 'Gruppe %1-1', 1, 1, 2, 1, '2018-05-0%1', 'T', %1)")
              .arg(g));
    }
    TGlobalState::Current()->DMMain()->SetLockTimeout(1);
    // The blanks and the lower case in " gruppe " do not stop the search from finding all six
    // groups.
    auto dlg = gefunden(&TDlgLoeschassistent::rbGruppen, "1.1.2020", " gruppe ");
    QCOMPARE(dlg->lbNichtBearbeiten->count(), 6);
    dlg->btnAlleRechts->click();
    dlg->btnWeiter->click();
    dlg->rbLoeschen->setChecked(true);

    // A second connection with its own open transaction changes appointment 3 and holds it
    // uncommitted, so the wizard's run cannot change that row.
    fb::Database other;
    other.attach(TGlobalState::Current()->DMMain()->ConnectionParams());
    fb::Transaction holding(other);
    holding.start();
    fb::Query(holding, "update GruppeTermin set Anmerkung = 'x' where Id = 3", fb::Query::ParamMode::Off).execute();
    QString error;
    // The first modal box is the delete question; inside its handler the following error box is
    // answered with Ok and its text is kept in error.
    test::whenModal<QMessageBox>([&](QMessageBox* question) {
      question->button(QMessageBox::Yes)->click();
      test::answerMessageBox(QMessageBox::Ok, &error);
    });
    dlg->btnAusfuehren->click();
    QVERIFY(error.contains("anderen Arbeitsplatz"));
    // All six groups, including those before Id 3, are back in the list, the progress is 0 and the
    // table still holds six rows, so no part of the run was kept.
    QCOMPARE(texts(dlg->lbAusfuehren),
             (QStringList{"Gruppe 1", "Gruppe 2", "Gruppe 3", "Gruppe 4", "Gruppe 5", "Gruppe 6"}));
    QCOMPARE(dlg->pbFortschritt->value(), 0);
    QVERIFY(dlg->btnZurueck->isEnabled());
    QCOMPARE(test::sqlValue("select count(*) from GruppeTermin where Id <> 0"), QString("6"));

    // Rolling back frees the row; the same list then runs through and deletes groups and
    // appointments.
    holding.rollback();
    test::answerMessageBox(QMessageBox::Yes);
    dlg->btnAusfuehren->click();
    QCOMPARE(dlg->lbAusfuehren->count(), 0);
    QCOMPARE(test::sqlValue("select count(*) from GruppeInformation where Id <> 0"), QString("0"));
    QCOMPARE(test::sqlValue("select count(*) from GruppeTermin where Id <> 0"), QString("0"));
    TGlobalState::Current()->DMMain()->SetLockTimeout(TDMMain::LockTimeoutSeconds);
  }
};

// The class is declared in this source file, so its moc output is included at the end for
// Q_OBJECT.
QTEST_MAIN(TestDlgLoeschassistent)
#include "tst_DlgLoeschassistent.moc"

// A new user's way through the group pages of the whole program, offscreen on
// the embedded database it creates on the first start: a group with ten
// participants (one of them created on the spot) and twelve dates, attendance
// ticked, the page closed and opened again, one date and then the group
// deleted, and nothing of it left in the clients' session lists.
#include "BusinessObjects/BOGruppe.h"
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgGruppeMatrix.h"
#include "UserInterface/DlgGruppensitzung.h"
#include "UserInterface/DlgKlientInfo.h"
#include "UserInterface/DlgKlientQuickCreate.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "support/GuiHelpers.h"
#include "support/MainWindow.h"
#include "support/ProgramDatabase.h"
#include "support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QtTest>

class TestGruppenWalk : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  std::unique_ptr<TDlgMain> m_main;

  // Opens the page "&Gruppensitzung" and answers its matrix once it has read the groups.
  TDlgGruppeMatrix2* gruppenseite()
  {
    QTabBar* tabs = m_main->PageSelector();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "&Gruppensitzung")
        tabs->setCurrentIndex(i);
    auto* container = qobject_cast<TDlgGruppensitzung*>(m_main->PageController().ActivePage());
    if (!container)
      return nullptr;
    auto* matrix = qobject_cast<TDlgGruppeMatrix2*>(container->ActivePage());
    if (matrix && !QTest::qWaitFor([&] { return matrix->GruppenLoaded > 0; }, 10000))
      return nullptr;
    return matrix;
  }
  static QString marks(const TDlgGruppeMatrix2& page)
  {
    QString m;
    const TMatrixModel& model = page.Matrix->Model();
    for (int r = 0; r < model.rowCount(); ++r)
      for (int c = 0; c < model.columnCount(); ++c)
        m += model.Mark(r, c) ? 'X' : '.';
    return m;
  }
  // The group sessions the client's page "Sitzungen" lists.
  int gruppensitzungen(int klient)
  {
    auto dlg = TDlgBase::Create<TDlgKlientStammdaten>(m_main.get());
    dlg->SetKlientId(klient);
    dlg->SetPageIndex(3);
    dlg->show();
    auto* page = static_cast<TDlgKlientInfoSitzung*>(dlg->Page(3));
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    int n = 0;
    for (int i = 0; i < page->AlleSitzungen().Count(); ++i)
      n += page->AlleSitzungen().Sitzung(i)->Art == QLatin1Char('G');
    dlg->reject();
    return n;
  }

private slots:
  void initTestCase()
  {
    TDlgMain::LoginOnFirstShow = false;
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    test::logIn(*m_main, "leiterin");
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("leiterin"));
    // The catalogues a group needs and nine clients who come.
    test::execSql(
        "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Anna Berger', 1, 1, 'T')");
    test::execSql("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    test::execSql("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
                  "values (1, 'Gruppenberatung', 1, 5, 5)");
    test::execSql(
        "insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
    for (int k = 1; k <= 9; ++k)
      test::execSql(QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname, Passwort) "
                            "values (%1, 'w', 'W', 'T', 'G-%1', 'Teilnehmerin%1', 'Eva', '')")
                        .arg(k));
    // Clients created in the program take their keys from the generator.
    test::execSql("set generator GEN_KLIENTID to 1000");
  }

  void cleanupTestCase()
  {
    m_main->CloseWithoutQuestions();
    m_main.reset();
  }

  void newLeaderWalk()
  {
    TDlgGruppeMatrix2* page = gruppenseite();
    QVERIFY(page);

    // A group from the typed name; the panel opens on its information.
    page->cbGruppeInformation->setEditText("Lernen lernen");
    QVERIFY(page->ActCreateGroup->isEnabled());
    page->ActCreateGroup->trigger();
    QVERIFY(page->PanelOpen());
    page->edWochentage->setText("Mittwoch");
    QVERIFY(page->IsPanelDirty());

    // Twelve weekly dates.
    page->pcInfo->setCurrentIndex(TDlgGruppeMatrix2::pgTermine);
    for (int i = 0; i < 12; ++i) {
      page->edDatum->setText(QDate(2025, 3, 5).addDays(7 * i).toString("d.M.yy"));
      page->edEinheit->setText("2");
      page->ActTerminAdd->trigger();
    }
    QCOMPARE(page->lbTermine->count(), 12);

    // Nine clients from the list, the tenth created on the spot.
    page->pcInfo->setCurrentIndex(TDlgGruppeMatrix2::pgTeilnehmer);
    for (int k = 1; k <= 9; ++k) {
      page->edKlient->setCurrentIndex(page->edKlient->findData(k));
      page->ActTeilnehmerAdd->trigger();
    }
    page->edKlient->setEditText("Neu Nora:G-10");
    QVERIFY(page->ActQuickCreate->isEnabled());
    test::whenModal<TDlgKlientQuickCreate>([](TDlgKlientQuickCreate* dlg) {
      QCOMPARE(dlg->edName->text(), QString("Neu"));
      QVERIFY(QTest::qWaitFor([&] { return dlg->edHauptbetreuer->count() > 0; }, 10000));
      dlg->edGeburtsdatum->setText("1.1.2004");
      dlg->edHauptbetreuer->setCurrentIndex(0);
      QVERIFY(dlg->btnOk->isEnabled());
      dlg->btnOk->click();
    });
    page->ActQuickCreate->trigger();
    QCOMPARE(page->lbKlienten->count(), 10);
    page->ActPanelAccept->trigger();
    QVERIFY(!page->IsPanelDirty());
    page->ActHidePanel->trigger();
    QCOMPARE(page->Matrix->Model().rowCount(), 10);
    QCOMPARE(page->Matrix->Model().columnCount(), 12);
    const int gruppe = page->GruppeId();

    // Attendance ticked: every participant the first date, each one more.
    page->ToggleColumn(0);
    for (int r = 0; r < 10; ++r)
      page->ToggleCell(r, 1 + r);
    const QString ticked = marks(*page);
    // Unwritten marks keep the page: the main window does not change its tab.
    const int tab = m_main->PageSelector()->currentIndex();
    m_main->PageSelector()->setCurrentIndex(0);
    QCOMPARE(m_main->PageSelector()->currentIndex(), tab);
    page->ActWriteToDatabase->trigger();
    QVERIFY(!page->IsDirty());

    // Closed and opened again: the same ticks.
    m_main->PageSelector()->setCurrentIndex(0);
    QCOMPARE(m_main->PageSelector()->currentIndex(), 0);
    page = gruppenseite();
    QVERIFY(page);
    page->SetGruppeId(gruppe);
    QCOMPARE(marks(*page), ticked);
    const int neu = page->Gruppe().KlientListe().Items(9)->Id();
    QCOMPARE(gruppensitzungen(neu), 2);

    // One date goes, with its attendance, after a question that says so.
    page->ActShowTermine->trigger();
    page->lbTermine->setCurrentRow(0);
    QString frage;
    test::answerMessageBox(QMessageBox::Yes, &frage);
    page->ActTerminDelete->trigger();
    QVERIFY2(frage.contains("10 Anwesenheiten"), qPrintable(frage));
    page->ActPanelAccept->trigger();
    page->ActHidePanel->trigger();
    QCOMPARE(page->Matrix->Model().columnCount(), 11);
    QCOMPARE(gruppensitzungen(neu), 1);

    // Then the group.
    test::answerMessageBox(QMessageBox::Yes, &frage);
    page->ActDeleteGroup->trigger();
    QVERIFY2(frage.contains("11 Termin(e), 10 Teilnehmer, 10 Gruppenkontakt(e)"), qPrintable(frage));
    QCOMPARE(page->GruppeId(), -1);
    for (int k : {1, 5, neu})
      QCOMPARE(gruppensitzungen(k), 0);
    for (const char* table : {"GruppeInformation", "GruppeTermin", "GruppeKlient", "GruppeKontakt"})
      QCOMPARE(
          test::sqlValue(QString("select count(*) from %1 where %2")
                             .arg(table, QString(table) == "GruppeKlient" ? "GruppeInformationId <> 0" : "Id <> 0")),
          QString("0"));
  }
};

QTEST_MAIN(TestGruppenWalk)
#include "tst_GruppenWalk.moc"

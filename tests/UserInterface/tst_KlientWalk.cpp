// A new user's way through the client screens of the whole program, offscreen
// on the embedded database it creates on the first start: the first
// administrator creates a counsellor, a client quickly from a typed name, lets
// the client leave and come back without a second record, fills the whole
// record from the client list and finds everything again; then records the
// client's first session and finds and prints it.
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgAnsichtEinzelkontakt.h"
#include "UserInterface/DlgBetreuer.h"
#include "UserInterface/DlgEinzelSitzung.h"
#include "UserInterface/DlgEinzelkontakt.h"
#include "UserInterface/DlgKlientInfo.h"
#include "UserInterface/DlgKlientListe.h"
#include "UserInterface/DlgKlientQuickCreate.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "support/GuiHelpers.h"
#include "support/MainWindow.h"
#include "support/ProgramDatabase.h"
#include "support/TestDatabase.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>

class TestKlientWalk : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  std::unique_ptr<TDlgMain> m_main;

  // Opens the client list from the menu, narrows it to the name and edits the one client left.
  void editFromList(const QString& nachname, const std::function<void(TDlgKlientStammdaten*)>& edit)
  {
    test::whenModal<TDlgKlientListe>([nachname, edit](TDlgKlientListe* list) {
      QVERIFY(QTest::qWaitFor([&] { return list->Model().rowCount() > 0; }, 10000));
      list->edNachname->setText(nachname);
      QCOMPARE(list->Model().rowCount(), 1);
      test::whenModal<TDlgKlientStammdaten>([edit](TDlgKlientStammdaten* d) {
        QVERIFY(QTest::qWaitFor([&] { return d->Person()->isVisible(); }, 10000));
        edit(d);
      });
      list->btnBearbeiten->click();
      list->btnSchliessen->click();
    });
    m_main->Action("ActKlienten")->trigger();
    QVERIFY(!QApplication::activeModalWidget());
  }

private slots:
  void initTestCase()
  {
    TDlgMain::LoginOnFirstShow = false;
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    test::logIn(*m_main, "chefin");
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
  }

  void cleanupTestCase()
  {
    m_main->CloseWithoutQuestions();
    m_main.reset();
  }

  void newUserWalk()
  {
    QVERIFY(m_main->Action("ActKlienten")->isEnabled());
    // The administrator enters a counsellor.
    test::whenModal<TDlgBetreuer>([](TDlgBetreuer* screen) {
      QVERIFY(QTest::qWaitFor([&] { return screen->DlgSelector()->SelectionChangedCalls > 0; }, 10000));
      screen->ActNew->trigger();
      auto* detail = static_cast<TDlgBetreuerDetail*>(screen->DlgDetail());
      detail->edName->setText("Anna Berger");
      detail->edBetreuerArt->setCurrentIndex(0);
      screen->ActAccept->trigger();
      screen->ActCancel->trigger();
      screen->reject();
    });
    m_main->Action("ActBetreuer")->trigger();
    QCOMPARE(test::sqlValue("select count(*) from Betreuer where Name = 'Anna Berger'"), "1");

    // A client quickly from what was typed into a client field (clients are shown by number).
    QString typed = "Muster Eva:A-17";
    test::whenModal<TDlgKlientQuickCreate>([](TDlgKlientQuickCreate* dlg) {
      QCOMPARE(dlg->edName->text(), QString("Muster"));
      QVERIFY(QTest::qWaitFor([&] { return dlg->edHauptbetreuer->count() > 0; }, 10000));
      dlg->edGeburtsdatum->setText("1.1.2004");
      dlg->edHauptbetreuer->setCurrentIndex(dlg->edHauptbetreuer->findText("Anna Berger"));
      QVERIFY(dlg->btnOk->isEnabled());
      dlg->btnOk->click();
    });
    const int id = TDlgActivateInactiveKlients::CreateNewClientAndGetId(
        m_main.get(), typed, true, TDlgKlientBase::FactoryOf<TDlgKlientQuickCreate>());
    QVERIFY(id > 0);
    QCOMPARE(typed, QString("A-17"));

    // She leaves: the record becomes inactive.
    editFromList("Muster", [](TDlgKlientStammdaten* d) {
      d->Person()->cbAktiv->setChecked(false);
      d->btnOk->click();
    });
    QCOMPARE(test::sqlValue(QString("select IstAktiv from EinzelKlient where Id = %1").arg(id)), "F");

    // She comes back: her name finds her, and no second record is made.
    QString again = "Muster Eva";
    test::whenModal<TDlgActivateInactiveKlients>([](TDlgActivateInactiveKlients* dlg) {
      QCOMPARE(dlg->lbKlienten->count(), 1);
      dlg->btnAktivieren->click();
    });
    QCOMPARE(TDlgActivateInactiveKlients::CreateNewClientAndGetId(m_main.get(), again, true,
                                                                  TDlgKlientBase::FactoryOf<TDlgKlientQuickCreate>()),
             id);
    QCOMPARE(test::sqlValue("select count(*) from EinzelKlient"), "1");
    QCOMPARE(test::sqlValue(QString("select IstAktiv from EinzelKlient where Id = %1").arg(id)), "T");

    // The whole record: person, study and the rest, saved and found again.
    test::execSql("insert into Studienrichtung (Id, Name, PosInList) values (1, 'Psychologie', 1)");
    editFromList("Muster", [](TDlgKlientStammdaten* d) {
      TDlgKlientPerson* p = d->Person();
      p->edStaatsbuergerschaft->setEditText("Deutschland");
      p->edPLZ->setEditText("9020");
      p->edOrt->setEditText("Klagenfurt");
      p->edTelefon->setPlainText("0664 1234567");
      d->tcPages->setCurrentIndex(1);
      auto* s = static_cast<TDlgKlientInfoStudium*>(d->Page(1));
      s->edStatus->setCurrentIndex(TDlgKlientInfoStudium::stStudent);
      s->edBeginnDatum->setText("1.10.2025");
      s->edStudienrichtung->setEditText("Psychologie");
      s->btnHinzufuegen->click();
      d->tcPages->setCurrentIndex(2);
      static_cast<TDlgKlientInfoSonstiges*>(d->Page(2))->mmAnmerkungen->setPlainText("kommt über die ÖH");
      QVERIFY2(d->btnOk->isEnabled(), qPrintable(d->IncompletePages()));
      d->btnOk->click();
    });
    editFromList("Muster", [](TDlgKlientStammdaten* d) {
      QCOMPARE(d->Person()->edStaatsbuergerschaft->currentText(), QString("Deutschland"));
      QCOMPARE(d->Person()->edOrt->currentText(), QString("Klagenfurt"));
      QCOMPARE(d->Person()->edTelefon->toPlainText(), QString("0664 1234567"));
      auto* s = static_cast<TDlgKlientInfoStudium*>(d->Page(1));
      QCOMPARE(s->edStatus->currentIndex(), int(TDlgKlientInfoStudium::stStudent));
      QCOMPARE(s->lvStudien->topLevelItem(0)->text(0), QString("Psychologie"));
      QCOMPARE(static_cast<TDlgKlientInfoSonstiges*>(d->Page(2))->mmAnmerkungen->toPlainText(),
               QString("kommt über die ÖH"));
      d->btnAbbrechen->click();
    });
  }

  // The counsellor records a session of the client: the page "Einzelsitzung",
  // the client found by typing, the session typed and saved, then found in the
  // client's sessions and in a view, and printed into a PDF file.
  void sessionWalk()
  {
    test::execSql("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    test::execSql("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
                  "values (1, 'Einzelberatung', 1, 5, 5)");
    QTabBar* tabs = m_main->PageSelector();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "&Einzelsitzung")
        tabs->setCurrentIndex(i);
    auto* sitzung = qobject_cast<TDlgEinzelSitzung*>(m_main->PageController().ActivePage());
    QVERIFY(sitzung);
    auto* page = qobject_cast<TDlgEinzelkontakt*>(sitzung->ActivePage());
    QVERIFY(page);
    QVERIFY(QTest::qWaitFor([&] { return page->DlgSelector()->SelectionChangedCalls > 0; }, 10000));

    // Typed, the client is offered and taken.
    auto* chooser = page->KlientSelector();
    QTest::keyClicks(chooser->edSelector->lineEdit(), "a-1");
    QAbstractItemView* offered = chooser->edSelector->completer()->popup();
    QCOMPARE(chooser->edSelector->completer()->completionModel()->rowCount(), 1);
    offered->setCurrentIndex(chooser->edSelector->completer()->completionModel()->index(0, 0));
    QTest::keyClick(offered, Qt::Key_Return);
    QTRY_VERIFY(page->ActNew->isEnabled());

    // The first session: the day of the first interview and the main counsellor are there already.
    page->ActNew->trigger();
    auto* d = page->KontaktDetail();
    QCOMPARE(d->cbBetreuer->currentText(), QString("Anna Berger"));
    d->edEinheit->setText("2");
    d->cbThema->setCurrentIndex(d->cbThema->findText("Prüfungsangst"));
    d->cbBeratungsart->setCurrentIndex(d->cbBeratungsart->findText("Einzelberatung"));
    d->cbMethode->setEditText("Gespräch, Atemübung");
    d->cbAnmerkung->setEditText("nächster Termin in zwei Wochen");
    QVERIFY2(page->ActAccept->isEnabled(), qPrintable(d->lblHinweis->text()));
    page->ActAccept->trigger();
    page->ActCancel->trigger();
    QCOMPARE(test::sqlValue("select Einheit || ' ' || Anmerkung from Einzelkontakt"),
             "2 nächster Termin in zwei Wochen");

    // In the client's sessions.
    int sessions = -1;
    test::whenModal<TDlgKlientStammdaten>([&](TDlgKlientStammdaten* dlg) {
      QVERIFY(QTest::qWaitFor([&] { return dlg->isVisible(); }, 10000));
      sessions = static_cast<TDlgKlientInfoSitzung*>(dlg->Page(3))->AlleSitzungen().Count();
      dlg->btnAbbrechen->click();
    });
    chooser->ActSeiten[3]->trigger();
    QCOMPARE(sessions, 1);

    // In the view by topic, of the current year.
    sitzung->ShowTab(3);
    auto* view = qobject_cast<TDlgAnsichtEinzelkontaktThema*>(sitzung->ActivePage());
    QVERIFY(view);
    QVERIFY(QTest::qWaitFor([&] { return view->DlgSelector()->SelectionChangedCalls > 0; }, 10000));
    const int calls = view->DlgSelector()->SelectionChangedCalls;
    view->AnsichtSelector()->edSelector->setCurrentIndex(
        view->AnsichtSelector()->edSelector->findText("Prüfungsangst"));
    QVERIFY(QTest::qWaitFor([&] { return view->DlgSelector()->SelectionChangedCalls > calls; }, 10000));
    QCOMPARE(view->BOList().Count(), 1);

    // Printed into a PDF file.
    sitzung->ShowTab(0);
    page = qobject_cast<TDlgEinzelkontakt*>(sitzung->ActivePage());
    QVERIFY(QTest::qWaitFor([&] { return page->DlgSelector()->SelectionChangedCalls > 0; }, 10000));
    const int chosen = page->DlgSelector()->SelectionChangedCalls;
    page->KlientSelector()->SelectId(test::sqlValue("select Id from EinzelKlient where Nummer = 'A-17'").toInt());
    QVERIFY(QTest::qWaitFor([&] { return page->DlgSelector()->SelectionChangedCalls > chosen; }, 10000));
    const QString file = m_folder.filePath("sitzungen.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(300);
    page->PrintKlient(printer);
    QProcess text;
    text.start("pdftotext", {file, "-"});
    QVERIFY(text.waitForFinished(30000));
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains("Anmerkung: nächster Termin in zwei Wochen"));
  }
};

QTEST_MAIN(TestKlientWalk)
#include "tst_KlientWalk.moc"

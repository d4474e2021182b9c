// The page "Einzelsitzung" as a counsellor works with it, offscreen over a real
// embedded database: choosing and creating clients, recording, changing and
// deleting contacts, the checks of the editor, the views, what a user
// restricted to the own contacts sees, and the printed record read back from PDF.
#include "BusinessObjects/BOEinzelkontakt.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/EditableLabelManager.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgAnsichtEinzelkontakt.h"
#include "UserInterface/DlgEinzelSitzung.h"
#include "UserInterface/DlgEinzelkontakt.h"
#include "UserInterface/DlgKlientInfo.h"
#include "UserInterface/DlgKlientLetzterBetreuer.h"
#include "UserInterface/DlgKlientListe.h"
#include "UserInterface/DlgKlientQuickCreate.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "UserInterface/PagePrinter.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <optional>

class TestEinzelsitzung : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TGlobalState> m_state;
  TDatabaseLayerIBX m_layer;
  int m_eva = -1;   // Mustermann Eva:2025/17, code word "Sonnenblume", main counsellor Frau A
  int m_max = -1;   // Pseudonym "Lila", Max:18
  int m_ina = -1;   // inactive
  int m_timo = -1;  // a student with a long note for the print

  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  QString value(const QString& sql) { return rows(sql).value(0).value(0); }
  void exec(const QString& sql)
  {
    m_layer.Execute([&] { fb::Query(m_state->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  void grant(velmora::Right right)
  {
    auto r = std::make_unique<TBOBerechtigung>();
    r->RechtCode = velmora::Code(right);
    m_state->Berechtigungen().Add(std::move(r));
  }
  void actAs(int betreuer, bool restricted)
  {
    m_state->AktuellerAnwender().BetreuerId = betreuer;
    m_state->AktuellerAnwender().IstEingeschraenkt = restricted;
  }
  int addClient(const QString& values)
  {
    static int id = 100;
    exec(QString("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, StudiumBeginn, "
                 "DefaultBetreuerId, Nummer, Nachname, Vorname, Pseudonym, Passwort, Telefonnummer, EMail, Hinweis) "
                 "values (%1, %2)")
             .arg(++id)
             .arg(values));
    return id;
  }
  void addContact(int klient, int betreuer, const QString& datum, const QString& anmerkung = QString(), int thema = 1)
  {
    static int id = 1000;
    exec(QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
                 "Anmerkung, TerminArtId, Methoden) values (%1, %2, %3, %4, 1, 1, '%5', '%6', 1, 'Gespräch')")
             .arg(++id)
             .arg(klient)
             .arg(betreuer)
             .arg(thema)
             .arg(datum, anmerkung));
  }
  static void settle()
  {
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }
  // The contact page alone, loaded.
  std::unique_ptr<TDlgEinzelkontakt> page()
  {
    auto p = TDlgBase::Create<TDlgEinzelkontakt>(nullptr);
    p->show();
    if (!QTest::qWaitFor([&] { return p->DlgSelector()->SelectionChangedCalls > 0; }, 10000))
      qWarning("page did not load");
    settle();
    return p;
  }
  // Chooses a client in the pick list and waits for its contacts.
  static void choose(TDlgEinzelkontakt& p, int klient)
  {
    const int calls = p.DlgSelector()->SelectionChangedCalls;
    p.KlientSelector()->SelectId(klient);
    QVERIFY(QTest::qWaitFor([&] { return p.DlgSelector()->SelectionChangedCalls > calls; }, 5000));
    settle();
  }
  template <class T>
  static void waitForLoad(T& view)
  {
    const int calls = view.DlgSelector()->SelectionChangedCalls;
    QVERIFY(QTest::qWaitFor([&] { return view.DlgSelector()->SelectionChangedCalls > calls; }, 5000));
    settle();
  }
  static QStringList column(TDlgGridBase& grid, int c)
  {
    QStringList cells;
    for (int r = 0; r < grid.BOList().Count(); ++r)
      cells << grid.GetCellText(*grid.BOList().Items(r), c);
    return cells;
  }
  // Fills the editor of a new contact as a counsellor types it.
  static void type(TDlgEinzelkontaktDetail* d, const QString& thema, const QString& art, const QString& methode,
                   const QString& anmerkung)
  {
    d->cbThema->setCurrentIndex(d->cbThema->findText(thema));
    d->cbBeratungsart->setCurrentIndex(d->cbBeratungsart->findText(art));
    d->cbMethode->setEditText(methode);
    d->cbAnmerkung->setEditText(anmerkung);
  }
  // Reads a PDF back as text, the layout of its lines kept.
  static QString pdfText(const QString& file)
  {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
      return QString("pdftotext failed: ") + p.errorString();
    return QString::fromUtf8(p.readAllStandardOutput());
  }
  static QString pdfInfo(const QString& file)
  {
    QProcess p;
    p.start("pdfinfo", {file});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
  }

private slots:
  void initTestCase()
  {
    m_db.emplace();
    m_state = std::make_unique<TGlobalState>(m_folder.path());
    TGlobalState::Register(m_state.get());
    auto dm = std::make_unique<TDMMain>();
    dm->SetDBPath(m_db->path());
    dm->Connect();
    m_state->SetDMMain(std::move(dm));
    m_state->SetKlientNurAlsNummer(false);
    m_layer.SetDMMain(m_state->DMMain());
    m_layer.SetKlientNurAlsNummer(false);
    RegisterDataModules(m_layer);
    TDatabaseLayer::SetCurrent(&m_layer);
    grant(velmora::Right::Einzelsitzung);
    grant(velmora::Right::Klienten);
    actAs(1, false);
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (2, 'Herr B', 2, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (3, 'Frau C', 3, 1, 'F')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Studienwahl', 2)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Einzelberatung', 1, 5, 5)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (2, 'Krisenintervention', 2, 5, 5)");
    exec("insert into Familienstand (Id, Name, PosInList) values (1, 'ledig', 1)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (1, 'Psychologie', 1)");
    m_eva = addClient("'w', '2003-02-28', '2025-03-03', 'S', 'T', '2023-10-01', 1, '2025/17', 'Mustermann', 'Eva', "
                      "'', 'Sonnenblume', '0664 1234567', 'eva@example.org', 'nur vormittags'");
    exec(QString("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, "
                 "IstPflichtkombination) values (1, %1, 1, 'T', 'F')")
             .arg(m_eva));
    m_max = addClient("'m', '2001-05-04', '2024-10-01', 'W', 'T', null, 2, '18', '', 'Max', 'Lila', 'Mondschein', "
                      "'', '', ''");
    m_ina = addClient("'d', '1999-01-01', '2020-10-01', 'W', 'F', null, 2, '7', 'Inaktiv', 'Ina', '', 'Stern', '', '', "
                      "''");
    m_timo = addClient("'m', '2000-07-07', '2024-10-01', 'F', 'T', '2019-10-01', 1, '2024/3', 'Druck', 'Timo', '', "
                       "'Drucker', '0463 2700\n0664 9876543', '', ''");
  }

  void cleanupTestCase()
  {
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
  }

  void init()
  {
    actAs(1, false);
    m_state->SetMethodenInhalteDefault(false);
    m_state->SetLastUsedFilterIndexInEinzelKontaktSelector(0);  // the active clients
  }

  // A counsellor records a client's first two contacts, changes one, finds it
  // in the client's sessions, and deletes it again.
  void recordChangeDelete()
  {
    auto p = page();
    auto* d = p->KontaktDetail();
    QVERIFY(!p->ActNew->isEnabled());  // no client chosen
    QVERIFY(!p->ActDrucken->isEnabled());
    choose(*p, m_eva);
    QCOMPARE(p->BOList().Count(), 0);
    QVERIFY(p->ActDrucken->isEnabled());
    QCOMPARE(p->KlientSelector()->lblSemester->text(), QString("%1. Semester").arg(SemesterCount(QDate(2023, 10, 1))));
    QCOMPARE(p->KlientSelector()->lblHauptrichtung->text(), QString("Psychologie"));
    QCOMPARE(p->KlientSelector()->lblKennwort->text(), QString("Sonnenblume"));

    // The first contact: the day of the first interview, one unit, the main
    // counsellor, the standard kind of appointment.
    p->ActNew->trigger();
    QCOMPARE(p->InputStatusValue(), TDlgGridBase::isNew);
    QCOMPARE(d->edDatum->text(), QString("03.03.2025"));
    QCOMPARE(d->edEinheit->text(), QString("1"));
    QCOMPARE(d->cbBetreuer->currentText(), QString("Frau A"));
    QCOMPARE(d->cbTermin->currentText(), QString("Keine Angabe"));
    QVERIFY(!p->ActAccept->isEnabled());
    QCOMPARE(d->lblHinweis->text(), QString("Bitte ein Thema wählen."));
    type(d, "Prüfungsangst", "Einzelberatung", "Gespräch, Entspannungsübung", "kommt wieder");
    QVERIFY(p->ActAccept->isEnabled());
    QCOMPARE(d->lblHinweis->text(), QString());
    p->ActAccept->trigger();
    QCOMPARE(
        rows(QString("select Datum, Einheit, BetreuerId, ThemaId, BeratungsartId, TerminArtId, Methoden, "
                     "Anmerkung from Einzelkontakt where KlientId = %1")
                 .arg(m_eva)),
        (QList<QStringList>{{"03.03.2025", "1", "1", "1", "1", "5", "Gespräch, Entspannungsübung", "kommt wieder"}}));
    QCOMPARE(p->LastUsedDate(), QDate(2025, 3, 3));

    // The next contact opens at once, with what the last one had and its date.
    QCOMPARE(p->InputStatusValue(), TDlgGridBase::isNew);
    QCOMPARE(d->edDatum->text(), QString("03.03.2025"));
    QCOMPARE(d->cbThema->currentText(), QString("Prüfungsangst"));
    QCOMPARE(d->cbBeratungsart->currentText(), QString("Einzelberatung"));
    QCOMPARE(d->cbMethode->currentText(), QString());
    QVERIFY(d->cbAnmerkung->findText("kommt wieder") >= 0);  // the note joined the pick list
    d->edDatum->setText("10.3.2025");
    d->edEinheit->setText("2");
    type(d, "Studienwahl", "Krisenintervention", "Beratung", "");
    p->ActAccept->trigger();
    p->ActCancel->trigger();
    QCOMPARE(p->InputStatusValue(), TDlgGridBase::isBrowsing);
    QCOMPARE(column(*p, 0), (QStringList{"10.03.2025", "03.03.2025"}));  // newest first
    QCOMPARE(column(*p, 1), (QStringList{"2", "1"}));

    // Changed: the second row becomes three units.
    p->Grid->selectRow(1);
    p->ActEdit->trigger();
    QCOMPARE(d->edDatum->text(), QString("03.03.2025"));
    d->edEinheit->setText("3");
    p->ActAccept->trigger();
    QCOMPARE(
        value(QString("select Einheit from Einzelkontakt where KlientId = %1 and Datum = '2025-03-03'").arg(m_eva)),
        QString("3"));

    // The client's "Sitzungen" page lists both, reached from the chooser.
    bool seen = false;
    test::whenModal<TDlgKlientStammdaten>([&](TDlgKlientStammdaten* dlg) {
      settle();
      auto* sitzungen = static_cast<TDlgKlientInfoSitzung*>(dlg->Page(3));
      seen = dlg->tcPages->currentIndex() == 3 && sitzungen->AlleSitzungen().Count() == 2;
      dlg->reject();
    });
    p->KlientSelector()->ActSeiten[3]->trigger();
    QVERIFY(seen);
    waitForLoad(*p);

    // Deleted after the question.
    p->Grid->selectRow(0);
    p->ActSelect->trigger();
    test::answerMessageBox(QMessageBox::Yes);
    p->ActDelete->trigger();
    QCOMPARE(value(QString("select count(*) from Einzelkontakt where KlientId = %1").arg(m_eva)), QString("1"));
    QCOMPARE(p->BOList().Count(), 1);
    exec(QString("delete from Einzelkontakt where KlientId = %1").arg(m_eva));
  }

  // The units a contact takes, as typed.
  void units_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("problem");  // empty: taken
    QTest::newRow("null") << "0"
                          << "";
    QTest::newRow("eins") << "1"
                          << "";
    QTest::newRow("größte") << "99"
                            << "";
    QTest::newRow("mit Leerzeichen") << " 4"
                                     << "";
    QTest::newRow("leer") << ""
                          << "Bitte bei „Einheit“ eine Zahl eintragen.";
    QTest::newRow("negativ") << "-1"
                             << "„Einheit“ darf nicht negativ sein.";
    QTest::newRow("Buchstabe") << "x"
                               << "„Einheit“ ist keine ganze Zahl: x";
    QTest::newRow("Komma") << "2,"
                           << "„Einheit“ ist keine ganze Zahl: 2,";
  }
  void units()
  {
    QFETCH(QString, typed);
    QFETCH(QString, problem);
    auto p = page();
    choose(*p, m_max);
    p->ActNew->trigger();
    auto* d = p->KontaktDetail();
    type(d, "Prüfungsangst", "Einzelberatung", "Gespräch", "");
    d->edEinheit->setText(typed);
    QCOMPARE(d->lblHinweis->text(), problem);
    QCOMPARE(p->ActAccept->isEnabled(), problem.isEmpty());
    p->ActCancel->trigger();
  }

  // Date, the choices and the methods text are required; with the option
  // "Methoden & Inhalt" a new contact starts with "Keine Angabe".
  void requiredFields()
  {
    auto p = page();
    choose(*p, m_max);
    auto* d = p->KontaktDetail();
    p->ActNew->trigger();
    type(d, "Prüfungsangst", "Einzelberatung", "", "");
    QCOMPARE(d->lblHinweis->text(), QString("Bitte „Methoden & Inhalt“ ausfüllen."));
    d->cbMethode->setEditText("  ");
    QVERIFY(!p->ActAccept->isEnabled());
    d->cbMethode->setEditText("Gespräch");
    QVERIFY(p->ActAccept->isEnabled());
    for (const char* bad : {"", "31.2.2025", "1.13."}) {
      d->edDatum->setText(bad);
      QVERIFY2(!p->ActAccept->isEnabled(), bad);
    }
    d->edDatum->setText("1,3,2025");  // a comma counts as a full stop
    QVERIFY(p->ActAccept->isEnabled());
    d->cbTermin->setCurrentIndex(-1);
    QCOMPARE(d->lblHinweis->text(), QString("Bitte eine Terminart wählen."));
    p->ActCancel->trigger();

    m_state->SetMethodenInhalteDefault(true);
    p->ActNew->trigger();
    QCOMPARE(d->cbMethode->currentText(), QString("Keine Angabe"));
    type(d, "Prüfungsangst", "Einzelberatung", "Keine Angabe", "");
    QVERIFY(p->ActAccept->isEnabled());
    p->ActCancel->trigger();
  }

  // A save the database refuses changes nothing and keeps every typed value.
  void refusedSaveKeepsInput()
  {
    exec("insert into TerminArt (Id, Name, PosInList, Standard) values (9, 'Hausbesuch', 9, 'F')");
    auto p = page();
    choose(*p, m_max);
    auto* d = p->KontaktDetail();
    p->ActNew->trigger();
    type(d, "Studienwahl", "Einzelberatung", "Gespräch im Park", "vertraulich");
    d->cbTermin->setCurrentIndex(d->cbTermin->findText("Hausbesuch"));
    exec("delete from TerminArt where Id = 9");  // gone meanwhile: the key is refused
    const QString before = value("select count(*) from Einzelkontakt");
    QString error;
    test::answerMessageBox(QMessageBox::Ok, &error);
    p->ActAccept->trigger();
    QVERIFY(!error.isEmpty());
    QCOMPARE(value("select count(*) from Einzelkontakt"), before);
    QCOMPARE(p->InputStatusValue(), TDlgGridBase::isNew);
    QCOMPARE(d->cbMethode->currentText(), QString("Gespräch im Park"));
    QCOMPARE(d->cbAnmerkung->currentText(), QString("vertraulich"));
    QCOMPARE(d->cbThema->currentText(), QString("Studienwahl"));
    QCOMPARE(p->BOList().Count(), 0);
    p->ActCancel->trigger();
  }

  // The pick list offers the clients whose number, name part or code word the typed text holds.
  void chooserFinds_data()
  {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("offered");
    QTest::newRow("Nummer") << "2025/1" << QStringList{"Mustermann Eva:2025/17"};
    QTest::newRow("Namensteil") << "muster" << QStringList{"Mustermann Eva:2025/17"};
    QTest::newRow("Vorname") << "max" << QStringList{"Lila Max:18"};
    QTest::newRow("Kennwort") << "sonnenbl" << QStringList{"Mustermann Eva:2025/17"};
    QTest::newRow("Kennwort des Pseudonyms") << "Mondschein" << QStringList{"Lila Max:18"};
    QTest::newRow("Platzhalter") << "2%3" << QStringList{"Druck Timo:2024/3"};
    QTest::newRow("inaktiv nicht") << "Inaktiv" << QStringList{};
  }
  void chooserFinds()
  {
    QFETCH(QString, typed);
    QFETCH(QStringList, offered);
    auto p = page();
    auto* s = p->KlientSelector();
    s->edSelector->setFocus();
    s->edSelector->lineEdit()->clear();
    QTest::keyClicks(s->edSelector->lineEdit(), typed);
    QAbstractItemModel* model = s->edSelector->completer()->completionModel();
    QStringList shown;
    for (int r = 0; r < model->rowCount(); ++r)
      shown << model->index(r, 0).data().toString();
    QCOMPARE(shown, offered);
    if (offered.size() == 1) {
      // Taken from the list, the client is chosen.
      s->edSelector->completer()->popup()->setCurrentIndex(model->index(0, 0));
      QTest::keyClick(s->edSelector->completer()->popup(), Qt::Key_Return);
      QTRY_COMPARE(s->Selection().SelectedId, s->edSelector->itemData(s->edSelector->findText(offered[0])).toInt());
      QTRY_COMPARE(s->GetBOKlient()->Name.isEmpty(), false);
    }
  }

  // Typed, a name nobody has yet: the quick creation takes it, and the new
  // client is chosen with a first contact begun.
  void chooserCreatesClient()
  {
    auto p = page();
    auto* s = p->KlientSelector();
    s->edSelector->setFocus();
    QTest::keyClicks(s->edSelector->lineEdit(), "Neumann Nora:2025/99");
    QTRY_VERIFY(s->ActSchnellanlage->isEnabled());
    test::whenModal<TDlgKlientQuickCreate>([](TDlgKlientQuickCreate* dlg) {
      QCOMPARE(dlg->edName->text(), QString("Neumann"));
      QCOMPARE(dlg->edVorname->text(), QString("Nora"));
      QCOMPARE(dlg->edNummer->text(), QString("2025/99"));
      dlg->edGeburtsdatum->setText("1.1.2004");
      dlg->edHauptbetreuer->setCurrentIndex(dlg->edHauptbetreuer->findText("Herr B"));
      QVERIFY(dlg->btnOk->isEnabled());
      dlg->btnOk->click();
    });
    s->ActSchnellanlage->trigger();
    const int id = value("select Id from EinzelKlient where Nummer = '2025/99'").toInt();
    QVERIFY(id > 0);
    QTRY_COMPARE(s->Selection().SelectedId, id);
    QCOMPARE(s->edSelector->currentText(), QString("Neumann Nora:2025/99"));
    QTRY_COMPARE(p->InputStatusValue(), TDlgGridBase::isNew);
    QCOMPARE(p->KontaktDetail()->cbBetreuer->currentText(), QString("Herr B"));
    QVERIFY(!s->ActSchnellanlage->isEnabled());
    p->ActCancel->trigger();
    // The new client is found by typing like any other.
    QCOMPARE(s->Matching("2025/9"), QSet<int>{id});
  }

  // F3 finds a client by a part of the name and chooses it; the search by the
  // last counsellor starts with the text typed so far, and given up it leaves
  // the caret where it was.
  void searches()
  {
    auto p = page();
    auto* s = p->KlientSelector();
    test::whenModal<TDlgKlientenSuche>([](TDlgKlientenSuche* dlg) {
      dlg->edPattern->setText("druc");
      dlg->Search();
      QCOMPARE(dlg->Result().Count(), 1);
      dlg->Grid->selectRow(0);
      dlg->btnAuswaehlen->click();
    });
    QTest::keyClick(s->edSelector->lineEdit(), Qt::Key_F3);
    QTRY_COMPARE(s->Selection().SelectedId, m_timo);
    QTRY_COMPARE(p->BOList().Count(), 0);  // its contacts were read

    s->edSelector->lineEdit()->clear();
    QTest::keyClicks(s->edSelector->lineEdit(), "Musterm");
    s->edSelector->lineEdit()->setCursorPosition(3);
    QTest::keyClick(s->edSelector->lineEdit(), Qt::Key_Delete);  // "Mus|erm"
    QString offered;
    test::whenModal<TDlgKlientLetzterBetreuer>([&](TDlgKlientLetzterBetreuer* dlg) {
      offered = dlg->edNachname->text();
      dlg->reject();
    });
    s->ActLetzterBetreuer->trigger();
    QCOMPARE(offered, QString("Mus"));
    QCOMPARE(s->edSelector->lineEdit()->cursorPosition(), 3);
  }

  // The tabs list active, inactive or all clients; the choice is remembered.
  void activityTabs()
  {
    auto p = page();
    auto* s = p->KlientSelector();
    auto listed = [&] {
      QStringList texts;
      for (int i = 0; i < s->edSelector->count(); ++i)
        texts << s->edSelector->itemText(i);
      return texts;
    };
    QVERIFY(!listed().contains("Inaktiv Ina:7"));
    s->SelectActivity(1);
    QCOMPARE(listed(), QStringList{"Inaktiv Ina:7"});
    QCOMPARE(m_state->LastUsedFilterIndexInEinzelKontaktSelector(), 1);
    QVERIFY(s->ActSchnellanlage->isEnabled());  // also from here
    s->SelectActivity(2);
    QVERIFY(listed().contains("Inaktiv Ina:7") && listed().contains("Mustermann Eva:2025/17"));
    s->SelectActivity(0);
    QCOMPARE(m_state->LastUsedFilterIndexInEinzelKontaktSelector(), 0);
  }

  // Telephone, code word and note edited in place are stored; Escape or
  // leaving the editor keeps the stored text; Ctrl+B makes the counsellor of
  // the contact the client's main counsellor.
  void editInPlace()
  {
    auto p = page();
    auto* s = p->KlientSelector();
    choose(*p, m_max);
    QVERIFY(s->btnKennwort->isVisible());
    s->btnKennwort->click();
    QVERIFY(s->PasswortEdit);
    QVERIFY_THROWS_EXCEPTION(EUserInterfaceException, s->EditPasswort());
    s->PasswortEdit->setText("Abendstern");
    QTest::keyClick(s->PasswortEdit, Qt::Key_Return);
    QCOMPARE(value(QString("select Passwort from EinzelKlient where Id = %1").arg(m_max)), QString("Abendstern"));
    QCOMPARE(s->lblKennwort->text(), QString("Abendstern"));
    QTRY_VERIFY(!s->PasswortEdit);
    QVERIFY(s->btnKennwort->isVisible());

    s->EditHinweis();
    s->HinweisEdit->setText("verworfen");
    QTest::keyClick(s->HinweisEdit, Qt::Key_Escape);
    QCOMPARE(value(QString("select Hinweis from EinzelKlient where Id = %1").arg(m_max)), QString(""));

    s->TelefonManager->Add();
    s->TelefonManager->Editor()->setText("0316 4711");
    s->TelefonManager->Accept();
    QCOMPARE(value(QString("select Telefonnummer from EinzelKlient where Id = %1").arg(m_max)), QString("0316 4711"));

    QString opened;
    s->EmailManager->OnOpenMail = [&](const QString& address) { opened = address; };
    s->EmailManager->Add();
    s->EmailManager->Editor()->setText("max@example.org");
    s->EmailManager->Accept();
    QTest::mouseClick(s->EmailManager->Labels().first(), Qt::LeftButton);
    QCOMPARE(opened, QString("max@example.org"));
    s->EmailManager->Cancel();

    p->ActNew->trigger();
    auto* d = p->KontaktDetail();
    d->cbBetreuer->setCurrentIndex(d->cbBetreuer->findText("Frau A"));
    QVERIFY(d->ActHauptbetreuer->isEnabled());
    d->ActHauptbetreuer->trigger();
    QCOMPARE(value(QString("select DefaultBetreuerId from EinzelKlient where Id = %1").arg(m_max)), QString("1"));
    p->ActCancel->trigger();
    QVERIFY(!d->ActHauptbetreuer->isEnabled());  // only while a contact is edited
  }

  // The views list the contacts of a range of all clients; a contact is
  // changed there; 31 December is in the range, 1 January of the next year is not.
  void views()
  {
    const int year = QDate::currentDate().year();
    addContact(m_eva, 1, QString("%1-12-31").arg(year), "Jahresende");
    addContact(m_max, 1, QString("%1-01-01").arg(year + 1), "nächstes Jahr");
    addContact(m_timo, 2, QString("%1-06-01").arg(year), "Sommer", 2);
    auto sitzung = TDlgBase::Create<TDlgEinzelSitzung>(nullptr);
    sitzung->show();
    settle();
    QCOMPARE(sitzung->tcPages->count(), 4);
    sitzung->ShowTab(2);  // "Betreuer"
    auto* view = qobject_cast<TDlgAnsichtEinzelkontaktBetreuer*>(sitzung->ActivePage());
    QVERIFY(view);
    QTRY_VERIFY(view->DlgSelector()->SelectionChangedCalls > 0);
    auto* s = view->AnsichtSelector();
    QCOMPARE(s->edVon->text(), QString("01.01.%1").arg(year));
    QCOMPARE(s->edBis->text(), QString("31.12.%1").arg(year));
    QVERIFY(s->edSelector->findText("Frau C") < 0);  // inactive
    s->edSelector->setCurrentIndex(s->edSelector->findText("Frau A"));
    waitForLoad(*view);
    QCOMPARE(column(*view, 3), QStringList{"Prüfungsangst"});
    QCOMPARE(column(*view, 0), QStringList{"Mustermann Eva:2025/17"});
    QVERIFY(!view->btnLeft->isVisible());  // a view creates nothing

    // The range reaches into the next year: both of Frau A, sorted by date.
    s->edBis->setText(QString("01.01.%1").arg(year + 1));
    waitForLoad(*view);
    QCOMPARE(view->BOList().Count(), 2);
    view->SortByColumn(1);
    QCOMPARE(column(*view, 1).first(), QString("01.01.%1").arg(year + 1));  // newest first
    view->SortByColumn(1);
    QCOMPARE(column(*view, 1).first(), QString("31.12.%1").arg(year));

    // Changed in the view: the topic; the units and the note stay.
    view->Grid->selectRow(0);
    view->ActSelect->trigger();
    view->ActEdit->trigger();
    auto* d = static_cast<TDlgAnsichtEinzelkontaktDetail*>(view->DlgDetail());
    QCOMPARE(d->cbKlient->currentText(), QString("Mustermann Eva:2025/17"));
    d->cbThema->setCurrentIndex(d->cbThema->findText("Studienwahl"));
    view->ActAccept->trigger();
    QCOMPARE(rows(QString("select ThemaId, Anmerkung, Einheit from Einzelkontakt where Datum = '%1-12-31'").arg(year)),
             (QList<QStringList>{{"2", "Jahresende", "1"}}));

    // The topic view finds it now; while it is edited the tab stays.
    sitzung->ShowTab(3);
    auto* thema = qobject_cast<TDlgAnsichtEinzelkontaktThema*>(sitzung->ActivePage());
    QVERIFY(thema);
    QTRY_VERIFY(thema->DlgSelector()->SelectionChangedCalls > 0);
    thema->AnsichtSelector()->edSelector->setCurrentIndex(
        thema->AnsichtSelector()->edSelector->findText("Studienwahl"));
    waitForLoad(*thema);
    QStringList klienten = column(*thema, 0);
    klienten.sort();
    QCOMPARE(klienten, (QStringList{"Druck Timo:2024/3", "Mustermann Eva:2025/17"}));
    thema->Grid->selectRow(0);
    thema->ActEdit->trigger();
    QVERIFY(sitzung->GetDataInDlgIsDirty());
    sitzung->tcPages->setCurrentIndex(0);
    QCOMPARE(sitzung->tcPages->currentIndex(), 3);
    QCOMPARE(sitzung->ActivePage(), thema);
    thema->ActCancel->trigger();
    QToolTip::hideText();
    exec("delete from Einzelkontakt");
  }

  // A user restricted to the own contacts sees, in every list, only those of
  // the counsellor acted as; the print holds only those.
  void restrictedUser()
  {
    addContact(m_eva, 1, "2025-02-01", "von Frau A");
    addContact(m_eva, 2, "2025-02-02", "von Herrn B");
    actAs(1, true);
    auto p = page();
    choose(*p, m_eva);
    QCOMPARE(column(*p, 7), QStringList{"von Frau A"});
    p->ActNew->trigger();
    QCOMPARE(p->KontaktDetail()->cbBetreuer->count(), 1);  // the own counsellor only
    p->ActCancel->trigger();
    {
      // A client with no contact of the own counsellor yet: that counsellor, not the client's main one.
      actAs(2, true);
      auto other = page();
      choose(*other, m_max);
      other->ActNew->trigger();
      QCOMPARE(other->KontaktDetail()->cbBetreuer->currentText(), QString("Herr B"));
      other->ActCancel->trigger();
      actAs(1, true);
    }

    for (int kind = 0; kind < 3; ++kind) {
      std::unique_ptr<TDlgAnsichtEinzelkontaktBase> view;
      QString entry;
      switch (kind) {
        case 0:
          view = TDlgBase::Create<TDlgAnsichtEinzelkontaktBeratungsart>(nullptr);
          entry = "Einzelberatung";
          break;
        case 1:
          view = TDlgBase::Create<TDlgAnsichtEinzelkontaktThema>(nullptr);
          entry = "Prüfungsangst";
          break;
        default:
          view = TDlgBase::Create<TDlgAnsichtEinzelkontaktBetreuer>(nullptr);
          entry = "Herr B";
          break;
      }
      view->show();
      QTRY_VERIFY(view->DlgSelector()->SelectionChangedCalls > 0);
      auto* s = view->AnsichtSelector();
      s->edVon->setText("01.01.2025");
      s->edBis->setText("31.12.2025");
      s->edSelector->setCurrentIndex(s->edSelector->findText(entry));
      waitForLoad(*view);
      QCOMPARE(column(*view, 4), kind == 2 ? QStringList{} : QStringList{"Frau A"});
    }

    const QString file = m_folder.filePath("eingeschraenkt.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(300);
    p->PrintKlient(printer);
    const QString text = pdfText(file);
    QVERIFY2(text.contains("von Frau A"), qPrintable(text));
    QVERIFY(!text.contains("von Herrn B"));
    actAs(1, false);
    exec("delete from Einzelkontakt");
  }

  // The printed record on A4: the client's data, every contact with its text
  // wrapped inside the page, a footer with date and page number on each page.
  void printedRecord()
  {
    const QString lang = "Ein sehr langer Text über Prüfungsangst und Lernstrategien, der nicht in eine Zeile passt, "
                         "damit man sieht, wie das Protokoll ihn am Rand umbricht und auf der nächsten Zeile weiter "
                         "schreibt.";
    for (int i = 1; i <= 30; ++i)
      addContact(m_timo, 1, QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate),
                 i == 1 ? lang : QString("Nr %1").arg(i));
    auto p = page();
    choose(*p, m_timo);
    const QString file = m_folder.filePath("protokoll.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setResolution(300);
    p->PrintKlient(printer);
    if (const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS"); !folder.isEmpty())
      QFile::copy(file, folder + "/einzelsitzungen-protokoll.pdf");  // to be looked at

    const QString info = pdfInfo(file);
    QVERIFY2(info.contains("A4"), qPrintable(info));
    const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
    QVERIFY2(pages >= 2, qPrintable(info));
    const QString text = pdfText(file);
    QVERIFY2(text.contains(QRegularExpression("Telefon:\\s+0463 2700\\s+0664 9876543")), qPrintable(text));
    for (const char* expected :
         {"Druck Timo:2024/3", "Geburtsdatum: 07.07.2000", "Kennwort: Drucker", "Fertig: Keine Angabe",
          "Termin: Präsenz", "Betreuer: Frau A", "Beratungsart: Einzelberatung", "Thema: Prüfungsangst",
          "Methoden: Gespräch", "Anmerkung: Nr 30", "30:"})
      QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    QVERIFY(text.contains(QRegularExpression("Email:\\s*\\n")));  // the label followed by nothing
    // The long note wraps: every word printed, none of its lines past the page.
    const QStringList pageTexts = text.split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pageTexts.size(), pages);
    for (const QString& word : lang.split(' '))
      QVERIFY2(text.contains(word), qPrintable(word));
    QVERIFY(!text.contains(lang));  // not on one line
    const QString today = QDate::currentDate().toString("dd.MM.yyyy");
    for (int i = 0; i < pages; ++i) {
      const QStringList lines = pageTexts[i].trimmed().split('\n');
      QVERIFY2(lines.last().contains(today), qPrintable(lines.last()));
      QVERIFY2(lines.last().trimmed().endsWith(QString::number(i + 1)), qPrintable(lines.last()));
    }
    // Through the print dialog the job can be given up: nothing is printed.
    bool dialogShown = false;
    test::whenModal<QPrintDialog>([&](QPrintDialog* dlg) {
      dialogShown = true;
      dlg->reject();
    });
    p->ActDrucken->trigger();
    QVERIFY(dialogShown);
    exec("delete from Einzelkontakt");
  }

  // The page printer puts pieces on a line until one does not fit, and a rule on a line of its own.
  void pagePrinter()
  {
    const QString file = m_folder.filePath("zeilen.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setResolution(300);
    TPagePrinter p(&printer);
    p.StartPrint();
    QCOMPARE(p.CurrentPos(), QPoint(60, 6));
    QString piece = "x";
    const QFontMetrics metrics(p.Normal(), &printer);
    while (60 + 2 * metrics.horizontalAdvance(piece + "x") < p.PageWidth())
      piece += "x";
    p.Print(piece);
    p.Print(piece);
    QCOMPARE(p.CurrentPos().y(), 6);  // two fill the line
    p.Print(piece);
    QCOMPARE(p.CurrentPos(), QPoint(60 + metrics.horizontalAdvance(piece), 6 + metrics.height()));
    const int lines = p.LinesAvailable();
    p.Line();
    QCOMPARE(p.CurrentPos().x(), 60);
    QVERIFY(p.LinesAvailable() < lines);
    p.NewPage();
    QCOMPARE(p.PageNumber(), 2);
    QCOMPARE(p.CurrentPos(), QPoint(60, 6));
    p.Print("zweite Seite");
    p.PrintComplete();
    const QString text = pdfText(file);
    QVERIFY(text.contains("zweite Seite"));
    QCOMPARE(text.split('\f', Qt::SkipEmptyParts).size(), 2);
  }
};

QTEST_MAIN(TestEinzelsitzung)
#include "tst_Einzelsitzung.moc"

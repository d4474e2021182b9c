// The catalogue screens over a real embedded database (offscreen).
#include "BusinessObjects/BOKataloge.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgBetreuer.h"
#include "UserInterface/DlgKataloge.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>
#include <optional>

// The test functions run in declaration order against one database, so later ones rely on rows
// made by earlier ones, such as Frau A, Universität Nord, Fakultät Medizin and Lerngruppe.
class TestKataloge : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  // Empty until initTestCase emplaces it, so the temporary database is created there rather than
  // when the test object is constructed.
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TGlobalState> m_state;
  TDatabaseLayerIBX m_layer;

  // Each call attaches its own fb::Database with the test database's parameters, apart from the
  // program's connection held in m_state.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  // Used by expectRefused to take a snapshot of row counts across the whole database before and
  // after a delete.
  QList<QStringList> tableSizes()
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::tableSizes(db);
  }
  void exec(const QString& sql)
  {
    // Runs through m_layer on the main data module's transaction, so these inserts share the
    // connection the screens use.
    m_layer.Execute([&] { fb::Query(m_state->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  // Triggers the delete of the named row and answers the message box that follows:
  // OK for a refusal, yes or no for a question. Returns the box's text.
  template <class T>
  QString deleteRow(T& screen, const QString& table, const QString& name, bool yes = false)
  {
    // The named row must exist: the first column of the first result row gives the Id that is
    // selected.
    screen.SelectRowById(rows(QString("select Id from %1 where Name = '%2'").arg(table, name))[0][0].toInt());
    QString text;
    // Registered before the trigger because the delete's message box is modal and blocks the
    // trigger until it is answered; a box with only OK counts as a refusal.
    test::whenModal<QMessageBox>([&](QMessageBox* box) {
      text = box->text();
      if (box->standardButtons() == QMessageBox::Ok)
        box->button(QMessageBox::Ok)->click();
      else
        box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    screen.ActDelete->trigger();
    // Stays empty if no message box appeared.
    return text;
  }
  // A delete refused with the message: no question asked, nothing deleted.
  template <class T>
  void expectRefused(const QString& table, const QString& name, const QString& message)
  {
    // The screen is shown fresh for each refusal, so its list count reflects the database as it
    // now stands.
    auto screen = shown<T>();
    const int listed = screen->BOList().Count();
    // A refused delete must leave every table's row count unchanged, not just the target table.
    const QList<QStringList> before = tableSizes();
    QCOMPARE(deleteRow(*screen, table, name), message);
    QCOMPARE(tableSizes(), before);
    QCOMPARE(screen->BOList().Count(), listed);
  }
  // Builds the expected refusal text; for example record "Die Universität „Universität Nord“",
  // dependants "1 Fakultät(en): Medizin" and other "einer anderen Universität".
  static QString refusal(const QString& record, const QString& dependants, const QString& other)
  {
    return QString("%1 kann nicht gelöscht werden, solange diese Datensätze davon abhängen:\n%2\n"
                   "Ordnen Sie diese zuerst mit „Suchen und Ersetzen“ %3 zu.")
        .arg(record, dependants, other);
  }
  template <class T>
  std::unique_ptr<T> shown()
  {
    auto screen = TDlgBase::Create<T>(nullptr);
    screen->show();
    // The screen counts as loaded once its selector has reported a selection change; after 10
    // seconds it only warns, so the test goes on and fails at its comparisons instead.
    if (!QTest::qWaitFor([&] { return screen->DlgSelector()->SelectionChangedCalls > 0; }, 10000))
      qWarning("screen did not load");
    return screen;
  }
  // Starts a new entry, lets fill() type into the detail, accepts, and leaves the next new entry.
  template <class T, class D>
  void addEntry(T& screen, const std::function<void(D*)>& fill)
  {
    screen.ActNew->trigger();
    fill(static_cast<D*>(screen.DlgDetail()));
    // The window title is the failure message, so a failure names the screen whose accept stayed
    // disabled.
    QVERIFY2(screen.ActAccept->isEnabled(), qPrintable(screen.windowTitle()));
    screen.ActAccept->trigger();
    screen.ActCancel->trigger();
  }

private slots:
  // The order matters: the global state is registered and given a connected DMMain before the
  // layer is bound, its data modules are registered and it becomes current, since the screens
  // created later rely on all of these.
  void initTestCase()
  {
    m_db.emplace();
    m_state = std::make_unique<TGlobalState>(m_folder.path());
    TGlobalState::Register(m_state.get());
    auto dm = std::make_unique<TDMMain>();
    dm->SetDBPath(m_db->path());
    dm->Connect();
    m_state->SetDMMain(std::move(dm));
    m_layer.SetDMMain(m_state->DMMain());
    RegisterDataModules(m_layer);
    TDatabaseLayer::SetCurrent(&m_layer);
  }

  void cleanupTestCase()
  {
    // Undoes the setup's registrations in reverse order.
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
  }

  void plainCatalogues()
  {
    auto thema = shown<TDlgThema>();
    QCOMPARE(thema->windowTitle(), QString("Stammdaten Thema"));
    for (const char* name : {"Prüfungsangst", "Studienwahl", "Motivation"})
      addEntry<TDlgThema, TDlgNamedDetail>(*thema, [&](TDlgNamedDetail* d) { d->edName->setText(name); });
    // PosInList follows insertion order, so the three themes are numbered 1, 2 and 3.
    QCOMPARE(rows("select Name, PosInList from Thema where Id <> 0 order by PosInList"),
             (QList<QStringList>{{"Prüfungsangst", "1"}, {"Studienwahl", "2"}, {"Motivation", "3"}}));

    auto fam = shown<TDlgFamilienstand>();
    addEntry<TDlgFamilienstand, TDlgNamedDetail>(*fam, [](TDlgNamedDetail* d) { d->edName->setText("ledig"); });
    auto art = shown<TDlgBetreuerArt>();
    QCOMPARE(art->BOList().Count(), 1);  // the delivered kind
    auto gruppen = shown<TDlgStudienrichtungsgruppen>();
    addEntry<TDlgStudienrichtungsgruppen, TDlgNamedDetail>(*gruppen,
                                                           [](TDlgNamedDetail* d) { d->edName->setText("Technik"); });
    // Only Technik exists apart from the Id 0 row, which every count here leaves out.
    QCOMPARE(rows("select count(*) from Studienrichtungsgruppe where Id <> 0"), (QList<QStringList>{{"1"}}));
  }

  void fieldsOfStudySortedByName()
  {
    auto screen = shown<TDlgStudienrichtungen>();
    for (const char* name : {"Medizin", "biologie", "Informatik"})
      addEntry<TDlgStudienrichtungen, TDlgNamedDetail>(*screen, [&](TDlgNamedDetail* d) { d->edName->setText(name); });
    // Sorts descending first and then ascending.
    screen->SortByName(false);
    screen->SortByName(true);
    // Waits until all three rows are readable before their order is checked.
    QTRY_COMPARE(rows("select Name from Studienrichtung where Id <> 0 order by PosInList").size(), 3);
    const auto ordered = rows("select Name, PosInList from Studienrichtung where Id <> 0 order by PosInList");
    QCOMPARE(ordered[0][1], QString("1"));
    QCOMPARE(ordered[2][1], QString("3"));
    QStringList names{ordered[0][0], ordered[1][0], ordered[2][0]};
    QStringList sorted = names;
    // The expected order is locale-aware, so lowercase "biologie" sorts with the other names
    // rather than after them by code point.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    QCOMPARE(names, sorted);
  }

  void cataloguesWithFieldsOfTheirOwn()
  {
    auto ort = shown<TDlgOrt>();
    ort->ActNew->trigger();
    auto* ortDetail = static_cast<TDlgOrtDetail*>(ort->DlgDetail());
    // Focus on the postcode field is checked only when the window is active, because offscreen it
    // may not get focus.
    QCOMPARE(QApplication::focusWidget() == ortDetail->edPLZ || !ort->isActiveWindow(), true);
    ortDetail->edName->setText("Graz");
    QVERIFY(!ort->ActAccept->isEnabled());  // no postcode
    ortDetail->edPLZ->setText("8010");
    ort->ActAccept->trigger();
    ort->ActCancel->trigger();
    QCOMPARE(rows("select PLZ, Name from Ort where Id <> 0"), (QList<QStringList>{{"8010", "Graz"}}));

    auto uni = shown<TDlgUniversitaet>();
    addEntry<TDlgUniversitaet, TDlgUniversitaetDetail>(*uni, [](TDlgUniversitaetDetail* d) {
      d->edName->setText("Universität Nord");
      d->edZusammenfassen->setChecked(true);
    });
    // Column 1 shows the Zusammenfassen flag as "Ja" when it is checked.
    QCOMPARE(uni->GetCellText(*uni->BOList().Items(0), 1), QString("Ja"));

    auto fak = shown<TDlgFakultaet>();
    fak->ActNew->trigger();
    auto* fakDetail = static_cast<TDlgFakultaetDetail*>(fak->DlgDetail());
    fakDetail->edName->setText("Medizin");
    QVERIFY(!fak->ActAccept->isEnabled());  // no university
    // Universität Nord is the only university so far, so index 0 selects it.
    fakDetail->edUniversitaet->setCurrentIndex(0);
    fak->ActAccept->trigger();
    fak->ActCancel->trigger();
    QCOMPARE(fak->GetCellText(*fak->BOList().Items(0), 1), QString("Universität Nord"));

    auto ber = shown<TDlgBeratungsart>();
    addEntry<TDlgBeratungsart, TDlgBeratungsartDetail>(*ber, [](TDlgBeratungsartDetail* d) {
      d->edName->setText("Einzelberatung");
      d->edBericht->setCurrentIndex(d->edBericht->findText("Psychotherapie"));
      d->edVBericht->setCurrentIndex(d->edVBericht->findText("Sonstiges"));
    });
    // These are the Ids of the report kinds chosen by their texts in the database the test starts
    // with.
    QCOMPARE(rows("select BeratungsartBerichtId, VBeratungsartBerichtId from Beratungsart where Id <> 0"),
             (QList<QStringList>{{"2", "6"}}));

    auto ga = shown<TDlgGruppeArt>();
    addEntry<TDlgGruppeArt, TDlgGruppeartDetail>(*ga, [](TDlgGruppeartDetail* d) {
      d->edName->setText("Lerngruppe");
      // Einzelberatung is the only counselling kind so far.
      d->edBeratungsart->setCurrentIndex(0);
      d->edThema->setCurrentIndex(d->edThema->findText("Motivation"));
    });
    // Column 2 shows the theme chosen for the group kind.
    QCOMPARE(ga->GetCellText(*ga->BOList().Items(0), 2), QString("Motivation"));
    test::screenshot(ga.get(), "gruppenarten");

    auto bet = shown<TDlgBetreuer>();
    bet->ActNew->trigger();
    auto* betDetail = static_cast<TDlgBetreuerDetail*>(bet->DlgDetail());
    QVERIFY(betDetail->edIstAktiv->isChecked());  // a new counsellor is active
    betDetail->edName->setText("Frau A");
    QVERIFY(!bet->ActAccept->isEnabled());  // no kind
    // Index 0 is the delivered counsellor kind, whose Id 1 appears in the row checked below.
    betDetail->edBetreuerArt->setCurrentIndex(0);
    bet->ActAccept->trigger();
    bet->ActCancel->trigger();
    QCOMPARE(rows("select Name, BetreuerArtId, IstAktiv from Betreuer where Id <> 0"),
             (QList<QStringList>{{"Frau A", "1", "T"}}));
    test::screenshot(bet.get(), "betreuer");
  }

  void deleteThatWouldLoseRowsIsRefused()
  {
    // Links a user to Frau A, giving her a dependant so that deleting her must be refused.
    exec(QString("insert into Anwender (Id, Name, PosInList, Passwort, IstEingeschraenkt, BetreuerId) "
                 "values (900, 'anna', 1, 'x', 'T', %1)")
             .arg(rows("select Id from Betreuer where Name = 'Frau A'")[0][0]));
    // Each refused delete depends on a row made earlier: Medizin on the university, anna on Frau
    // A, Frau A on the delivered kind, and Lerngruppe on both Einzelberatung and Motivation.
    expectRefused<TDlgUniversitaet>(
        "Universitaet", "Universität Nord",
        refusal("Die Universität „Universität Nord“", "1 Fakultät(en): Medizin", "einer anderen Universität"));
    expectRefused<TDlgBetreuer>("Betreuer", "Frau A",
                                refusal("Der Betreuer „Frau A“", "1 Anwender: anna", "einem anderen Betreuer"));
    expectRefused<TDlgBetreuerArt>(
        "BetreuerArt", "Psychologische Beratung",
        refusal("Die Betreuerart „Psychologische Beratung“", "1 Betreuer: Frau A", "einer anderen Betreuerart"));
    expectRefused<TDlgBeratungsart>(
        "Beratungsart", "Einzelberatung",
        refusal("Die Beratungsart „Einzelberatung“", "1 Gruppenart(en): Lerngruppe", "einer anderen Beratungsart"));
    // The database would delete the group kind with its theme.
    expectRefused<TDlgThema>("Thema", "Motivation",
                             refusal("Das Thema „Motivation“", "1 Gruppenart(en): Lerngruppe", "einem anderen Thema"));
  }

  // The delete checks again in its own transaction: what came meanwhile stops it.
  void dependantAddedWhileAskingStopsTheDelete()
  {
    auto uni = shown<TDlgUniversitaet>();
    addEntry<TDlgUniversitaet, TDlgUniversitaetDetail>(
        *uni, [](TDlgUniversitaetDetail* d) { d->edName->setText("Universität Süd"); });
    // The Id is kept as text because it goes straight into SQL and is only converted for
    // SelectRowById.
    const QString id = rows("select Id from Universitaet where Name = 'Universität Süd'")[0][0];
    QString question, error;
    // While the question is open, the callback inserts a faculty for this university, gets ready
    // to answer the refusal that follows with OK, and only then confirms the delete.
    test::whenModal<QMessageBox>([&](QMessageBox* box) {
      question = box->text();
      exec(QString("insert into Fakultaet (Id, Name, PosInList, UniversitaetId) values (900, 'Zahnmedizin', 2, %1)")
               .arg(id));
      test::answerMessageBox(QMessageBox::Ok, &error);
      box->button(QMessageBox::Yes)->click();
    });
    uni->SelectRowById(id.toInt());
    uni->ActDelete->trigger();
    QCOMPARE(question, QString("Soll dieser Datensatz wirklich gelöscht werden?"));
    QCOMPARE(error,
             refusal("Die Universität „Universität Süd“", "1 Fakultät(en): Zahnmedizin", "einer anderen Universität"));
    // The university row is still there after the refused delete.
    QCOMPARE(rows("select count(*) from Universitaet where Id = " + id), (QList<QStringList>{{"1"}}));
    // The list still shows two entries, Universität Nord and Universität Süd.
    QCOMPARE(uni->BOList().Count(), 2);
  }

  // A client whose main counsellor goes merely shows none: the question names it, the delete goes through.
  void deleteAsksWithTheDependants()
  {
    // Herr D gets no rows depending on him except client 911, who has him as main counsellor.
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (910, 'Herr D', 2, 1, 'T')");
    exec("insert into EinzelKlient (Id, Sex, Status, IstAktiv, FamilienstandId, Nummer, DefaultBetreuerId) "
         "values (911, 'w', 'S', 'T', 0, '911', 910)");
    auto screen = shown<TDlgBetreuer>();
    const int listed = screen->BOList().Count();
    // The question lists every kind of dependant with its count, separated by CRLF; only the one
    // client is non-zero, and the answer is yes.
    QCOMPARE(deleteRow(*screen, "Betreuer", "Herr D", true),
             QString("Von diesem Datensatz hängen weitere Datensätze ab.\r\n0 Einzelkontakt(e)\r\n0 Gruppe(n)\r\n"
                     "0 Gruppentermin(e)\r\n0 Veranstaltungstermin(e)\r\n0 Workshoptermin(e)\r\n0 Studienchecker\r\n"
                     "0 Anwender\r\n1 Klient(en) mit diesem Hauptbetreuer\r\n"
                     "Soll dieser Datensatz wirklich gelöscht werden?"));
    QCOMPARE(screen->BOList().Count(), listed - 1);
    QCOMPARE(rows("select count(*) from Betreuer where Id = 910"), (QList<QStringList>{{"0"}}));
    // The client row stays after the counsellor it pointed to is deleted.
    QCOMPARE(rows("select count(*) from EinzelKlient where Id = 911"), (QList<QStringList>{{"1"}}));
  }

  // Escape or the close button while an entry is typed asks before the input is lost.
  void closingAsksBeforeDiscarding_data()
  {
    // Each row names the screen's state before closing: browsing, a new entry or an edited entry.
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("escape");   // otherwise the window's close button
    QTest::addColumn<bool>("discard");  // the answer "Ja"
    QTest::newRow("nothing typed, Esc") << "browsing" << true << false;
    QTest::newRow("new entry, Esc, Nein") << "new" << true << false;
    QTest::newRow("new entry, Esc, Ja") << "new" << true << true;
    QTest::newRow("changed entry, close, Nein") << "editing" << false << false;
    QTest::newRow("changed entry, close, Ja") << "editing" << false << true;
  }

  void closingAsksBeforeDiscarding()
  {
    QFETCH(QString, state);
    QFETCH(bool, escape);
    QFETCH(bool, discard);
    // Created afresh for each data row, so one row's answer does not carry over to the next.
    auto thema = TDlgBase::Create<TDlgThema>(nullptr);
    // open() makes the dialog window-modal, so the question box comes up above it.
    thema->open();  // modal, as the menu shows it
    QVERIFY(QTest::qWaitFor([&] { return thema->DlgSelector()->SelectionChangedCalls > 0; }, 10000));
    auto* detail = static_cast<TDlgNamedDetail*>(thema->DlgDetail());
    if (state == "new")
      thema->ActNew->trigger();
    else if (state == "editing")
      thema->ActEdit->trigger();
    if (state != "browsing")
      detail->edName->setText("Lernstrategien");

    QString asked;
    // Polling every 20 ms picks up the question whenever it appears while the key press or close()
    // is being handled.
    QTimer answer;  // answers a question as long as this test runs, and notes that one came
    connect(&answer, &QTimer::timeout, [&] {
      // Answers only a visible message box that is the active modal widget; the dialog itself is
      // not one.
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        asked = box->text();
        box->button(discard ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });
    answer.start(20);
    // While browsing, Escape goes to the dialog itself; otherwise it goes to the name field that
    // holds the input.
    if (escape)
      QTest::keyClick(state == "browsing" ? static_cast<QWidget*>(thema.get()) : detail->edName, Qt::Key_Escape);
    else
      thema->close();

    // The dialog closes without a question when nothing was typed; otherwise it closes only on the
    // answer "Ja".
    const bool closes = state == "browsing" || discard;
    QCOMPARE(asked, state == "browsing" ? QString() : QString("Änderungen verwerfen?"));
    QCOMPARE(thema->isVisible(), !closes);
    if (!closes) {
      QCOMPARE(detail->edName->text(), QString("Lernstrategien"));
      // After "Nein" the entry keeps both its text and its state, new or editing.
      QCOMPARE(thema->InputStatusValue(), state == "new" ? TDlgGridBase::isNew : TDlgGridBase::isEditing);
    }
    // No data row writes Lernstrategien, since the entry is never accepted, whichever answer was
    // given.
    QCOMPARE(rows("select count(*) from Thema where Name = 'Lernstrategien'"), (QList<QStringList>{{"0"}}));
  }
};

// Creates the application object and runs the test functions in declaration order.
QTEST_MAIN(TestKataloge)
#include "tst_Kataloge.moc"

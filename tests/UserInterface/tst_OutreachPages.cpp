// The pages of workshops, events and the study checker as a user works with
// them, offscreen over a real embedded database.
#include "Framework/Screens/DlgDetailContainer.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgGruppensitzung.h"
#include "UserInterface/DlgStudienChecker.h"
#include "UserInterface/DlgVeranstaltung.h"
#include "UserInterface/DlgWorkshop.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QtTest>
#include <optional>

// The private slots run in the order they are declared, all against one database and one global
// state, so rows and settings left by an earlier slot are still there in a later one. For example,
// the seed rows from initTestCase are picked by text or by index 0 in every later slot.
class TestOutreachPages : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  // Held in an optional so the temporary database is created in initTestCase by emplace, not when
  // the test object is constructed.
  std::optional<test::TempDatabase> m_db;
  // Registered as the global state in initTestCase and unregistered in cleanupTestCase; the
  // unique_ptr destroys it only after that, together with the object.
  std::unique_ptr<TGlobalState> m_state;
  // Made the current database layer so the pages use it; exec also runs its statements through it,
  // on the main data module's transaction.
  TDatabaseLayerIBX m_layer;

  // A name with everything an export must escape.
  const QString kName = QStringLiteral("Lernen & <Prüfen> \"kompakt\"");

  // Opens a separate attachment on each call, so the checks read the database through their own
  // connection and not through the pages' connection.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  void exec(const QString& sql)
  {
    // ParamMode::Off hands the SQL text to the query without parameter handling, so callers must
    // format literal values into the string themselves.
    m_layer.Execute([&] { fb::Query(m_state->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  template <class T>
  std::unique_ptr<T> shown()
  {
    // Created without a parent; the returned unique_ptr owns the page and destroys it when the
    // test slot returns.
    auto page = TDlgBase::Create<T>(nullptr);
    page->show();
    // Waits up to 10 s for the selector's first selection change, taken as the point where the
    // page has loaded. A timeout only warns, so the test goes on and the later checks report the
    // failure.
    if (!QTest::qWaitFor([&] { return page->DlgSelector()->SelectionChangedCalls > 0; }, 10000))
      qWarning("page did not load");
    return page;
  }
  // Creates a date through the selector's dialog; fill() completes the detail.
  template <class D>
  void newTermin(TDlgTerminSelector* selector, const std::function<void(D*)>& fill, QString* name = nullptr)
  {
    // Set by the handler and checked after ActNeu returns, so a trigger that opened no detail
    // dialog fails the test instead of passing silently.
    bool shownDialog = false;
    // The handler is registered before the trigger, because the dialog must already have been
    // filled and accepted by the time trigger() returns.
    test::whenModal<TDlgDetailContainer>([&](TDlgDetailContainer* dlg) {
      shownDialog = true;
      // The caller must pass the detail type that the selector's dialog actually holds; the cast
      // does not check it.
      auto* detail = static_cast<D*>(dlg->Detail());
      // Read before fill runs, so it records the name the dialog offered and not one the caller
      // typed.
      if (name)
        *name = detail->edName->text();
      fill(detail);
      // The accept button is clicked only after fill has made the detail valid.
      QVERIFY(dlg->btnAccept->isEnabled());
      dlg->btnAccept->click();
    });
    selector->ActNeu->trigger();
    QVERIFY(shownDialog);
  }
  // The number fields of a detail are typed; the reason shows while the input cannot be taken.
  static void refusesBadNumbers(TDlgGridBase& page, TDlgKopfzahlDetail* detail, QLineEdit* field, const QString& name)
  {
    // Saved and restored at the end, so the field keeps its earlier valid value; callers go on
    // from that value, e.g. Einheit is set to "0" right afterwards.
    const QString before = field->text();
    field->setText("-3");
    QVERIFY(!page.ActAccept->isEnabled());
    QCOMPARE(detail->lblHinweis->text(), QString("„%1“ darf nicht negativ sein.").arg(name));
    for (const char* typed : {"x", "2,5"}) {
      // The field may keep only part of the typed text, so the expected hint below quotes
      // field->text() and not the literal.
      field->setText(typed);  // as much as the field takes
      QVERIFY(!page.ActAccept->isEnabled());
      QCOMPARE(detail->lblHinweis->text(), QString("„%1“ ist keine ganze Zahl: %2").arg(name, field->text()));
    }
    field->setText(before);
  }
  void waitForStatus(TDlgGridBase& page, TDlgGridBase::InputStatus status)
  {
    // Polls for up to 5 s, because after a date is created the page reaches the wanted status only
    // some time later.
    QVERIFY(QTest::qWaitFor([&] { return page.InputStatusValue() == status; }, 5000));
  }
  // Runs the evaluation preparation for a period; the sessions of one kind, as sex and count.
  QList<QStringList> evaluated(const QString& art, const QDate& von, const QDate& bis)
  {
    // Both dates are formatted in ISO form straight into the call, e.g. 15.3.2024 becomes
    // '2024-03-15'. The query then lists the sessions of the given Art joined to their client, one
    // row per sex, sorted by the sex letter.
    exec(QString("execute procedure spSetupSitzung('%1', '%2')")
             .arg(von.toString(Qt::ISODate), bis.toString(Qt::ISODate)));
    return rows(QString("select K.Sex, K.Anzahl from Sitzung S join Klient K on K.Id = S.KlientId "
                        "where S.Art = '%1' order by K.Sex")
                    .arg(art));
  }

private slots:
  void initTestCase()
  {
    m_db.emplace();
    // The state keeps its files in the temporary folder, which lives as long as the test object.
    m_state = std::make_unique<TGlobalState>(m_folder.path());
    TGlobalState::Register(m_state.get());
    auto dm = std::make_unique<TDMMain>();
    dm->SetDBPath(m_db->path());
    dm->Connect();
    // The data module is connected before ownership passes to the state.
    m_state->SetDMMain(std::move(dm));
    // This must follow SetDMMain, because the layer takes the pointer that the state now owns.
    m_layer.SetDMMain(m_state->DMMain());
    RegisterDataModules(m_layer);
    TDatabaseLayer::SetCurrent(&m_layer);
    // One counsellor, one theme and the kinds Information (Id 1) and Workshop (Id 2). The pages
    // find them by text or at index 0, and the default kind checked later is 2.
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Studienwahl', 1)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Information', 1, 5, 5)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (2, 'Workshop', 2, 5, 5)");
  }

  void cleanupTestCase()
  {
    // Undoes the registrations of initTestCase in reverse order, before the members are destroyed.
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
  }

  // A day no calendar has, typed into a date field, is a hint in the form (or
  // keeps it from being taken), not an error thrown out of the typing.
  void impossibleDateIsOnlyAHint()
  {
    const QString hint = QStringLiteral("Bitte ein gültiges Datum eintragen.");
    // Takes each dialog by value, so the unique_ptr moves in and the dialog is destroyed when the
    // lambda returns. SetEditing(true) comes first so that the typed date is checked at all.
    auto hinted = [&](auto dlg) {
      dlg->SetEditing(true);
      dlg->edDatum->setText("32.1.2024");
      QCOMPARE(dlg->lblHinweis->text(), hint);
    };
    hinted(TDlgBase::Create<TDlgStudienCheckerDetail>(nullptr));
    hinted(TDlgBase::Create<TDlgAnsichtGruppenTermineDetail>(nullptr));

    auto event = TDlgBase::Create<TDlgVeranstaltungTerminDetail>(nullptr);
    // The name is filled in first, so the date is the only thing left to hint about.
    event->edName->setText("Messe");
    event->edDatum->setText("32.1.2024");
    QCOMPARE(event->lblHinweis->text(), hint);

    auto workshop = TDlgBase::Create<TDlgWorkshopTerminDetail>(nullptr);
    workshop->edName->setText("Zeitplanung");
    workshop->edDatum->setText("32.1.2024");
    // For the workshop date, only the refusal is checked.
    QVERIFY(!workshop->GetValid());

    auto selector = TDlgBase::Create<TDlgStudienCheckerSelector>(nullptr);
    // Month 13 of a filter date makes the whole selection invalid.
    selector->edVon->setText("1.13.2024");
    QVERIFY(!selector->GetSelectionIsValid());
  }

  void workshops()
  {
    auto page = shown<TDlgWorkshopKontakt>();
    auto* selector = static_cast<TDlgWorkshopKontaktSelector*>(page->DlgSelector());
    auto* detail = static_cast<TDlgWorkshopKontaktDetail*>(page->DlgDetail());
    // The action stays disabled until there is a workshop date to attach entries to.
    QVERIFY(!page->ActNew->isEnabled());  // no workshop yet

    // A workshop typed into the empty pick list starts with that name.
    selector->edSelector->setEditText(kName);
    QString offered;
    newTermin<TDlgWorkshopTerminDetail>(
        selector,
        [](TDlgWorkshopTerminDetail* d) {
          QCOMPARE(d->edDatum->text(), QDate::currentDate().toString("dd.MM.yyyy"));
          QVERIFY(d->edAktiv->isChecked());
          d->edDatum->setText("15.3.2024");
          d->edBetreuer->setCurrentIndex(d->edBetreuer->findText("Frau A"));
          d->edThema->setCurrentIndex(d->edThema->findText("Studienwahl"));
        },
        &offered);
    // The name typed into the empty pick list is offered unchanged, with its special characters,
    // in the new date's detail.
    QCOMPARE(offered, kName);
    // Rows with Id 0 are left out, so exactly the one created date must remain.
    QCOMPARE(rows("select Name, Datum, BetreuerId, ThemaId, IstAktiv from WorkshopTermin where Id <> 0"),
             (QList<QStringList>{{kName, "15.03.2024", "1", "1", "T"}}));
    // The new workshop is selected and gets its first entry at once.
    waitForStatus(*page, TDlgGridBase::isNew);
    QCOMPARE(selector->lblValue[0]->text(), QString("15.03.2024"));
    QCOMPARE(selector->lblValue[1]->text(), QString("Frau A"));
    // Defaults of a new workshop entry: age 18, one unit, status Werber, and no kind until a
    // default has been stored.
    QCOMPARE(detail->edAlter->text(), QString("18"));
    QCOMPARE(detail->edEinheit->text(), QString("1"));
    QCOMPARE(detail->edStudienstatus->currentText(), QString("Werber"));
    QCOMPARE(detail->edBeratungsart->currentIndex(), -1);  // no default kind yet
    QVERIFY(!page->ActAccept->isEnabled());
    // All four counts are still 0, which the hint names before the missing kind.
    QCOMPARE(detail->lblHinweis->text(), QString("Mindestens eine Anzahl muss größer als 0 sein."));

    // While the entry is typed, the activity tabs refuse.
    selector->tcAktivitaet->setCurrentIndex(2);
    // The tab change is refused while an entry is being typed, so the index stays at 0.
    QCOMPARE(selector->tcAktivitaet->currentIndex(), 0);

    // Counts 3+2+1+4 = 10. After the edit below sets the first count to 5, the total is 5+2+1+4 =
    // 12, as in the export.
    detail->edAnzM->setText("3");
    detail->edAnzW->setText("2");
    detail->edAnzD->setText("1");
    detail->edAnzN->setText("4");
    detail->edAlter->setText("22");
    QCOMPARE(detail->lblHinweis->text(), QString("Bitte eine Beratungsart wählen."));
    detail->edBeratungsart->setCurrentIndex(detail->edBeratungsart->findText("Workshop"));
    refusesBadNumbers(*page, detail, detail->edAnzW, "Anz W");
    refusesBadNumbers(*page, detail, detail->edAlter, "Alter");
    refusesBadNumbers(*page, detail, detail->edEinheit, "Einheit");
    detail->edEinheit->setText("0");
    // Zero units is refused with its own hint, separate from the negative case.
    QCOMPARE(detail->lblHinweis->text(), QString("„Einheit“ muss mindestens 1 sein."));
    detail->edEinheit->setText("2");
    QVERIFY(page->ActAccept->isEnabled());
    QCOMPARE(detail->lblHinweis->text(), QString());
    detail->ActMakeDefault->trigger();
    // Stores the Id of Workshop (2), which the next new entry then starts with.
    QCOMPARE(m_state->LoadDefaultBeratungsartForWorkshop(), 2);
    page->ActAccept->trigger();
    // The next entry starts with the stored default kind.
    QCOMPARE(page->InputStatusValue(), TDlgGridBase::isNew);
    QCOMPARE(detail->edBeratungsart->currentText(), QString("Workshop"));
    page->ActCancel->trigger();
    QCOMPARE(rows("select AnzahlMaennlich, AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, KlientAlter, Einheit, "
                  "BeratungsartId, Status from WorkshopKontakt"),
             (QList<QStringList>{{"3", "2", "1", "4", "22", "2", "2", "W"}}));
    QCOMPARE(page->BOList().Count(), 1);
    QCOMPARE(page->GetCellText(*page->BOList().Items(0), 6), QString("Werber"));

    // Changed; a refused change stores nothing.
    page->SelectRowById(page->BOList().Items(0)->Id());
    page->ActEdit->trigger();
    detail->edAnzM->setText("5");
    page->ActAccept->trigger();
    page->ActEdit->trigger();
    detail->edAnzN->setText("-1");
    // The negative count keeps the page in editing mode, and the cancel stores nothing, so the
    // count stays at 4 while the first edit's 5 remains.
    page->ActAccept->trigger();
    QCOMPARE(page->InputStatusValue(), TDlgGridBase::isEditing);
    page->ActCancel->trigger();
    QCOMPARE(rows("select AnzahlMaennlich, AnzahlKeineAngabe from WorkshopKontakt"), (QList<QStringList>{{"5", "4"}}));

    // The exports name the workshop on every row, escaped.
    const QString text = page->GetListAsText();
    QCOMPARE(text.split('\n')[0], QString("\"Name\",\"Datum\",\"Anzahl Gesamt\",\"Anz m\",\"Anz w\",\"Anz d\","
                                          "\"Anz n\",\"Alter\",\"Einheit\",\"Status\",\"Beratungsart\",\"Betreuer\","
                                          "\"Thema\""));
    // In the text export, quote marks inside a value are doubled and the whole value is quoted.
    QCOMPARE(text.split('\n')[1], QString("\"Lernen & <Prüfen> \"\"kompakt\"\"\",\"15.03.2024\",\"12\",\"5\",\"2\","
                                          "\"1\",\"4\",\"22\",\"2\",\"Werber\",\"Workshop\",\"Frau A\","
                                          "\"Studienwahl\""));
    const QString html = page->GetListAsHtml();
    // The HTML export escapes &, <, > and the quote mark.
    QVERIFY2(html.contains("<td>Lernen &amp; &lt;Prüfen&gt; &quot;kompakt&quot;</td><td>15.03.2024</td><td>12</td>"),
             qPrintable(html));
    QVERIFY(!html.contains("<Prüfen>"));

    // Counted by the evaluation of its year, not by the next.
    QCOMPARE(evaluated("W", QDate(2024, 3, 15), QDate(2024, 3, 15)),
             (QList<QStringList>{{"d", "1"}, {"k", "4"}, {"m", "5"}, {"w", "2"}}));
    QCOMPARE(evaluated("W", QDate(2024, 3, 16), QDate(2024, 12, 31)), QList<QStringList>{});

    // Deleting the workshop deletes its entries after the question.
    QString question;
    // Answers the coming question with Yes and captures its text, which names how many entries go
    // with the date.
    test::answerMessageBox(QMessageBox::Yes, &question);
    selector->ActEntfernen->trigger();
    QCOMPARE(question, QString("Mit ihm werden gelöscht: 1 Workshopkontakt(e).\n\n"
                               "Soll dieser Workshoptermin wirklich gelöscht werden?"));
    QCOMPARE(rows("select count(*) from WorkshopKontakt"), (QList<QStringList>{{"0"}}));
    QCOMPARE(rows("select count(*) from WorkshopTermin where Id <> 0"), (QList<QStringList>{{"0"}}));
    // The list empties only later, so the check retries.
    QTRY_COMPARE(page->BOList().Count(), 0);
  }

  void events()
  {
    auto page = shown<TDlgVeranstaltungKontakt>();
    auto* selector = static_cast<TDlgVeranstaltungKontaktSelector*>(page->DlgSelector());
    auto* detail = static_cast<TDlgVeranstaltungKontaktDetail*>(page->DlgDetail());
    // The spaces around the typed name are trimmed in the offered designation.
    selector->edSelector->setEditText("  Infostand  ");
    newTermin<TDlgVeranstaltungTerminDetail>(selector, [](TDlgVeranstaltungTerminDetail* d) {
      QCOMPARE(d->edName->text(), QString("Infostand"));
      QCOMPARE(d->edEinheit->text(), QString("1"));
      d->edDatum->setText("01.10.2024");
      d->edBetreuer->setCurrentIndex(0);
      d->edEinheit->setText("-2");
      // A negative unit count is a hint and makes the date detail invalid; 3 then makes it valid
      // again.
      QCOMPARE(d->lblHinweis->text(), QString("„Einheit“ darf nicht negativ sein."));
      QVERIFY(!d->GetValid());
      d->edEinheit->setText("3");
      d->edAnmerkung->setText("Halle <A>");
    });
    waitForStatus(*page, TDlgGridBase::isNew);
    // Event entries start at age 20, not 18 as workshops do.
    QCOMPARE(detail->edAlter->text(), QString("20"));
    detail->edAnzD->setText("2");  // divers alone is enough
    // Age 0 is accepted.
    detail->edAlter->setText("0");
    detail->edStudienstatus->setCurrentIndex(1);
    detail->edThema->setCurrentIndex(0);
    detail->edBeratungsart->setCurrentIndex(0);
    detail->edAnmerkung->setText("Fragen zu \"Prüfungen\"");
    refusesBadNumbers(*page, detail, detail->edAnzM, "Anzahl Männlich");
    refusesBadNumbers(*page, detail, detail->edAlter, "Alter");
    // These counts are set to 0 explicitly after refusesBadNumbers, leaving the divers count 2 as
    // the only nonzero count.
    for (QLineEdit* e : {detail->edAnzM, detail->edAnzW, detail->edAnzN})
      e->setText("0");
    QVERIFY(page->ActAccept->isEnabled());
    page->ActAccept->trigger();
    page->ActCancel->trigger();
    // Status index 1 is stored as U, and the remark is stored with its quote marks as typed.
    QCOMPARE(rows("select AnzahlMaennlich, AnzahlDivers, KlientAlter, Status, Anmerkung from VeranstaltungKontakt"),
             (QList<QStringList>{{"0", "2", "0", "U", "Fragen zu \"Prüfungen\""}}));
    QCOMPARE(page->GetCellText(*page->BOList().Items(0), 8), QString("A"));

    const QStringList text = page->GetListAsText().split('\n');
    QCOMPARE(text[1], QString("\"Infostand\",\"01.10.2024\",\"3\",\"0\",\"0\",\"0\",\"2\",\"0\",\"Stud.o.A.\","
                              "\"Information\",\"Studienwahl\",\"Frau A\",\"Fragen zu \"\"Prüfungen\"\"\""));
    QVERIFY(page->GetListAsHtml().contains("<td>Fragen zu &quot;Prüfungen&quot;</td>"));
    // The selector label shows the date's remark as plain text, unescaped.
    QCOMPARE(selector->lblValue[2]->text(), QString("Halle <A>"));

    // A further date of the selected one keeps its counsellor and needs a designation.
    newTermin<TDlgVeranstaltungTerminDetail>(selector, [](TDlgVeranstaltungTerminDetail* d) {
      // A further date starts with an empty designation but with the selected date's counsellor,
      // and it is refused until a designation is typed.
      QCOMPARE(d->edName->text(), QString());
      QCOMPARE(d->edBetreuer->currentText(), QString("Frau A"));
      QCOMPARE(d->lblHinweis->text(), QString("Bitte eine Bezeichnung eintragen."));
      d->edName->setText("Infostand, zweiter Tag");
    });
    QCOMPARE(rows("select Name, BetreuerId from VeranstaltungTermin where Id <> 0 order by Id"),
             (QList<QStringList>{{"Infostand", "1"}, {"Infostand, zweiter Tag", "1"}}));
    waitForStatus(*page, TDlgGridBase::isNew);
    page->ActCancel->trigger();

    // Only the V sessions are counted, so the workshop entries do not show here; the event's
    // divers count 2 is the only row.
    QCOMPARE(evaluated("V", QDate(2024, 1, 1), QDate(2024, 10, 1)), (QList<QStringList>{{"d", "2"}}));
  }

  void studyChecker()
  {
    // Set before the page is created, so a new entry starts with 3 units.
    m_state->SetEinheitStudienchecker(3);
    auto page = shown<TDlgStudienChecker>();
    auto* selector = static_cast<TDlgStudienCheckerSelector*>(page->DlgSelector());
    auto* detail = static_cast<TDlgStudienCheckerDetail*>(page->DlgDetail());
    const int year = QDate::currentDate().year();
    QCOMPARE(selector->edVon->text(), QDate(year, 1, 1).toString("dd.MM.yyyy"));
    // With false and a date in 2025, the range becomes all of 2024.
    selector->SelectYear(false, QDate(2025, 7, 1));
    QCOMPARE(selector->edVon->text(), QString("01.01.2024"));
    QCOMPARE(selector->edBis->text(), QString("31.12.2024"));
    // The filter follows the fields only later; the new entries below depend on the 2024 filter
    // being in place.
    QVERIFY(QTest::qWaitFor([&] { return selector->Filter().DatumVon == QDate(2024, 1, 1); }, 5000));

    page->ActNew->trigger();
    QCOMPARE(detail->edDatum->text(), QDate::currentDate().toString("dd.MM.yyyy"));
    QCOMPARE(detail->edEinheit->text(), QString("3"));
    detail->edDatum->setText("31.12.2024");
    detail->edAlter->setText("17");
    detail->edAnzN->setText("2");
    detail->edBetreuer->setCurrentIndex(0);
    detail->edThema->setCurrentIndex(0);
    detail->edBeratungsart->setCurrentIndex(0);
    detail->edSchule->setEditText("BRG <Ost> & \"Partner\"");
    refusesBadNumbers(*page, detail, detail->edAnzW, "Anz W");
    refusesBadNumbers(*page, detail, detail->edEinheit, "Einheit");
    QVERIFY(page->ActAccept->isEnabled());
    page->ActAccept->trigger();
    // The next entry starts with date, theme and kind of the last one.
    QCOMPARE(detail->edDatum->text(), QString("31.12.2024"));
    QCOMPARE(detail->edThema->currentText(), QString("Studienwahl"));
    detail->edAnzM->setText("1");
    detail->edAlter->setText("18");
    detail->edBetreuer->setCurrentIndex(0);
    // The differently cased spelling is stored as the school already known, so both rows below
    // have the first spelling.
    detail->edSchule->setEditText("brg <ost> & \"partner\"");  // the list's spelling wins
    page->ActAccept->trigger();
    page->ActCancel->trigger();
    QCOMPARE(
        rows("select Schule, AnzahlMaennlich, AnzahlKeineAngabe, Einheit from StudienChecker order by Id"),
        (QList<QStringList>{{"BRG <Ost> & \"Partner\"", "0", "2", "3"}, {"BRG <Ost> & \"Partner\"", "1", "0", "3"}}));
    // The new school joins the selector's list unchecked.
    const auto found = selector->lbSchulen->findItems("BRG <Ost> & \"Partner\"", Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // The school joins the list unchecked, yet the list below still holds both entries until the
    // selection is run again.
    QCOMPARE(found[0]->checkState(), Qt::Unchecked);
    QCOMPARE(page->BOList().Count(), 2);

    const QStringList text = page->GetListAsText().split('\n');
    QCOMPARE(text[0], QString("\"Datum\",\"Einheit\",\"Alter\",\"Anzahl Gesamt\",\"Anz M\",\"Anz W\",\"Anz D\","
                              "\"Anz N\",\"Betreuer\",\"Schule\",\"Thema\",\"Beratungsart\""));
    // Total 0+0+0+2 = 2, and the school's quote marks are doubled inside the quoted value.
    QCOMPARE(text[1], QString("\"31.12.2024\",\"3\",\"17\",\"2\",\"0\",\"0\",\"0\",\"2\",\"Frau A\","
                              "\"BRG <Ost> & \"\"Partner\"\"\",\"Studienwahl\",\"Information\""));
    QVERIFY(page->GetListAsHtml().contains("<td>BRG &lt;Ost&gt; &amp; &quot;Partner&quot;</td>"));

    // Unchecking the school hides its entries; checking it again shows them.
    found[0]->setCheckState(Qt::Unchecked);
    // The state was already Unchecked, so the timer is started by hand for the refresh instead of
    // relying on a change being reported.
    selector->SelectionTimer->start();
    QTRY_COMPARE(page->BOList().Count(), 0);
    found[0]->setCheckState(Qt::Checked);
    QTRY_COMPARE(page->BOList().Count(), 2);

    // On 31.12.2024, the first entry gives k 2 and the second gives m 1.
    QCOMPARE(evaluated("C", QDate(2024, 12, 31), QDate(2024, 12, 31)), (QList<QStringList>{{"k", "2"}, {"m", "1"}}));
  }
};

// QTEST_MAIN creates the application object that the widgets need, and the moc include builds the
// Q_OBJECT class declared in this file.
QTEST_MAIN(TestOutreachPages)
#include "tst_OutreachPages.moc"

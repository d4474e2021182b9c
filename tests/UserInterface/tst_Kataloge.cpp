// The catalogue screens over a real embedded database (offscreen).
#include "BusinessObjects/BOKataloge.h"
#include "Framework/DMMain.h"
#include "Framework/DatabaseLayer.h"
#include "Framework/GlobalState.h"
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

class TestKataloge : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TGlobalState> m_state;
  TDatabaseLayerIBX m_layer;

  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  template <class T>
  std::unique_ptr<T> shown()
  {
    auto screen = TDlgBase::Create<T>(nullptr);
    screen->show();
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
    QVERIFY2(screen.ActAccept->isEnabled(), qPrintable(screen.windowTitle()));
    screen.ActAccept->trigger();
    screen.ActCancel->trigger();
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
    m_layer.SetDMMain(m_state->DMMain());
    RegisterDataModules(m_layer);
    TDatabaseLayer::SetCurrent(&m_layer);
  }

  void cleanupTestCase()
  {
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
  }

  void plainCatalogues()
  {
    auto thema = shown<TDlgThema>();
    QCOMPARE(thema->windowTitle(), QString("Stammdaten Thema"));
    for (const char* name : {"Prüfungsangst", "Studienwahl", "Motivation"})
      addEntry<TDlgThema, TDlgNamedDetail>(*thema, [&](TDlgNamedDetail* d) { d->edName->setText(name); });
    QCOMPARE(rows("select Name, PosInList from Thema where Id <> 0 order by PosInList"),
             (QList<QStringList>{{"Prüfungsangst", "1"}, {"Studienwahl", "2"}, {"Motivation", "3"}}));

    auto fam = shown<TDlgFamilienstand>();
    addEntry<TDlgFamilienstand, TDlgNamedDetail>(*fam, [](TDlgNamedDetail* d) { d->edName->setText("ledig"); });
    auto art = shown<TDlgBetreuerArt>();
    QCOMPARE(art->BOList().Count(), 1);  // the delivered kind
    auto gruppen = shown<TDlgStudienrichtungsgruppen>();
    addEntry<TDlgStudienrichtungsgruppen, TDlgNamedDetail>(*gruppen,
                                                           [](TDlgNamedDetail* d) { d->edName->setText("Technik"); });
    QCOMPARE(rows("select count(*) from Studienrichtungsgruppe where Id <> 0"), (QList<QStringList>{{"1"}}));
  }

  void fieldsOfStudySortedByName()
  {
    auto screen = shown<TDlgStudienrichtungen>();
    for (const char* name : {"Medizin", "biologie", "Informatik"})
      addEntry<TDlgStudienrichtungen, TDlgNamedDetail>(*screen, [&](TDlgNamedDetail* d) { d->edName->setText(name); });
    screen->SortByName(false);
    screen->SortByName(true);
    QTRY_COMPARE(rows("select Name from Studienrichtung where Id <> 0 order by PosInList").size(), 3);
    const auto ordered = rows("select Name, PosInList from Studienrichtung where Id <> 0 order by PosInList");
    QCOMPARE(ordered[0][1], QString("1"));
    QCOMPARE(ordered[2][1], QString("3"));
    QStringList names{ordered[0][0], ordered[1][0], ordered[2][0]};
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    QCOMPARE(names, sorted);
  }

  void cataloguesWithFieldsOfTheirOwn()
  {
    auto ort = shown<TDlgOrt>();
    ort->ActNew->trigger();
    auto* ortDetail = static_cast<TDlgOrtDetail*>(ort->DlgDetail());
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
    QCOMPARE(uni->GetCellText(*uni->BOList().Items(0), 1), QString("Ja"));

    auto fak = shown<TDlgFakultaet>();
    fak->ActNew->trigger();
    auto* fakDetail = static_cast<TDlgFakultaetDetail*>(fak->DlgDetail());
    fakDetail->edName->setText("Medizin");
    QVERIFY(!fak->ActAccept->isEnabled());  // no university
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
    QCOMPARE(rows("select BeratungsartBerichtId, VBeratungsartBerichtId from Beratungsart where Id <> 0"),
             (QList<QStringList>{{"2", "6"}}));

    auto ga = shown<TDlgGruppeArt>();
    addEntry<TDlgGruppeArt, TDlgGruppeartDetail>(*ga, [](TDlgGruppeartDetail* d) {
      d->edName->setText("Lerngruppe");
      d->edBeratungsart->setCurrentIndex(0);
      d->edThema->setCurrentIndex(d->edThema->findText("Motivation"));
    });
    QCOMPARE(ga->GetCellText(*ga->BOList().Items(0), 2), QString("Motivation"));
    test::screenshot(ga.get(), "gruppenarten");

    auto bet = shown<TDlgBetreuer>();
    bet->ActNew->trigger();
    auto* betDetail = static_cast<TDlgBetreuerDetail*>(bet->DlgDetail());
    QVERIFY(betDetail->edIstAktiv->isChecked());  // a new counsellor is active
    betDetail->edName->setText("Frau A");
    QVERIFY(!bet->ActAccept->isEnabled());  // no kind
    betDetail->edBetreuerArt->setCurrentIndex(0);
    bet->ActAccept->trigger();
    bet->ActCancel->trigger();
    QCOMPARE(rows("select Name, BetreuerArtId, IstAktiv from Betreuer where Id <> 0"),
             (QList<QStringList>{{"Frau A", "1", "T"}}));
    test::screenshot(bet.get(), "betreuer");
  }

  void deleteAsksWithTheDependants()
  {
    auto thema = shown<TDlgThema>();
    thema->SelectRowById(rows("select Id from Thema where Name = 'Motivation'")[0][0].toInt());
    QString question;
    test::answerMessageBox(QMessageBox::No, &question);
    thema->ActDelete->trigger();
    QVERIFY2(question.startsWith("Von diesem Datensatz hängen weitere Datensätze ab.\r\n1 Gruppenart(en)"),
             qPrintable(question));
    QCOMPARE(rows("select count(*) from Thema where Name = 'Motivation'"), (QList<QStringList>{{"1"}}));
  }

  // Escape or the close button while an entry is typed asks before the input is lost.
  void closingAsksBeforeDiscarding_data()
  {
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
    auto thema = TDlgBase::Create<TDlgThema>(nullptr);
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
    QTimer answer;  // answers a question as long as this test runs, and notes that one came
    connect(&answer, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
        asked = box->text();
        box->button(discard ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });
    answer.start(20);
    if (escape)
      QTest::keyClick(state == "browsing" ? static_cast<QWidget*>(thema.get()) : detail->edName, Qt::Key_Escape);
    else
      thema->close();

    const bool closes = state == "browsing" || discard;
    QCOMPARE(asked, state == "browsing" ? QString() : QString("Änderungen verwerfen?"));
    QCOMPARE(thema->isVisible(), !closes);
    if (!closes) {
      QCOMPARE(detail->edName->text(), QString("Lernstrategien"));
      QCOMPARE(thema->InputStatusValue(), state == "new" ? TDlgGridBase::isNew : TDlgGridBase::isEditing);
    }
    QCOMPARE(rows("select count(*) from Thema where Name = 'Lernstrategien'"), (QList<QStringList>{{"0"}}));
  }
};

QTEST_MAIN(TestKataloge)
#include "tst_Kataloge.moc"

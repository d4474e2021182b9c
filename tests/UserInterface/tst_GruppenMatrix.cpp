// The group pages as a user works with them, offscreen over a real embedded
// database: the attendance matrix with its panel, the dates by leader and the
// overview.
#include "BusinessObjects/BOGruppe.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgGruppeMatrix.h"
#include "UserInterface/DlgGruppensitzung.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <optional>

class TestGruppenMatrix : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TGlobalState> m_state;
  TDatabaseLayerIBX m_layer;

  // A client name with everything a copy must escape.
  const QString kName = QStringLiteral("Öz & <Co> \"Ayşe\"");

  QString value(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql).value(0).value(0);
  }
  void exec(const QString& sql)
  {
    m_layer.Execute([&] { fb::Query(m_state->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  std::unique_ptr<TDlgGruppeMatrix2> shown()
  {
    auto page = TDlgBase::Create<TDlgGruppeMatrix2>(nullptr);
    page->show();
    if (!QTest::qWaitFor([&] { return page->GruppenLoaded > 0; }, 10000))
      qWarning("page did not load");
    return page;
  }
  // A new group from the typed name, with dates and participants entered in the panel.
  void neueGruppe(TDlgGruppeMatrix2& page, const QString& name, const QList<QDate>& tage, const QList<int>& klienten)
  {
    page.cbGruppeInformation->setEditText(name);
    QVERIFY(page.ActCreateGroup->isEnabled());
    page.ActCreateGroup->trigger();
    QVERIFY(page.PanelOpen());
    QCOMPARE(page.edBezeichnung->text(), name);

    page.ActShowTermine->trigger();
    QCOMPARE(page.pcInfo->currentIndex(), int(TDlgGruppeMatrix2::pgTermine));
    for (const QDate& d : tage) {
      page.edDatum->setText(d.toString("d.M.yyyy"));
      page.edEinheit->setText("2");
      QVERIFY(page.ActTerminAdd->isEnabled());
      page.ActTerminAdd->trigger();
    }
    page.ActShowTeilnehmer->trigger();
    for (int id : klienten) {
      page.edKlient->setCurrentIndex(page.edKlient->findData(id));
      QVERIFY(page.ActTeilnehmerAdd->isEnabled());
      page.ActTeilnehmerAdd->trigger();
    }
    QVERIFY(page.IsPanelDirty());
    QVERIFY(!page.ActHidePanel->isEnabled());  // unsaved changes keep the panel open
    page.ActPanelAccept->trigger();
    QVERIFY(!page.IsPanelDirty());
    QVERIFY(page.ActHidePanel->isEnabled());
    page.ActHidePanel->trigger();
    QVERIFY(!page.PanelOpen());
  }
  QStringList marks(TDlgGruppeMatrix2& page)
  {
    QStringList m;
    const TMatrixModel& model = page.Matrix->Model();
    for (int r = 0; r < model.rowCount(); ++r) {
      QString row;
      for (int c = 0; c < model.columnCount(); ++c)
        row += model.Mark(r, c) ? 'X' : '.';
      m << row;
    }
    return m;
  }
  int stored(const TBOGruppeInformation& g)
  {
    return value(QString("select count(*) from GruppeKontakt K join GruppeTermin T on T.Id = K.GruppeTerminId "
                         "where T.GruppeInformationId = %1")
                     .arg(g.Id()))
        .toInt();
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
    // A user who sees every group.
    m_state->AktuellerAnwender().SetId(1);
    m_state->AktuellerAnwender().IstEingeschraenkt = false;
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Frau A', 1, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Gruppe', 1, 5, 5)");
    exec("insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
    exec(QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
                 "values (1, 'w', 'W', 'T', '1', '%1', 'Eva')")
             .arg(QString(kName).replace("'", "''")));
    exec("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
         "values (2, 'm', 'W', 'T', '2', 'Berger', 'Ben')");
    exec("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname) "
         "values (3, 'd', 'W', 'T', '3', 'Kaya', 'Cem')");
  }

  void cleanupTestCase()
  {
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
  }

  // Marks typed with the mouse and the keyboard are stored and read back; the
  // headers mark and clear whole columns, rows and the grid.
  void attendanceTypedIsStoredAndReadBack()
  {
    auto page = shown();
    neueGruppe(*page, "Lerngruppe Mo", {QDate(2025, 3, 3), QDate(2025, 3, 10), QDate(2025, 3, 17)}, {1, 2});
    QCOMPARE(page->Matrix->Model().rowCount(), 2);
    QCOMPARE(page->Matrix->Model().columnCount(), 3);
    QCOMPARE(page->Matrix->Model().headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("03.03.2025@2"));
    QCOMPARE(marks(*page), (QStringList{"...", "..."}));

    // A click on a cell, Space on another.
    page->Matrix->setFocus();
    const QRect cell = page->Matrix->visualRect(page->Matrix->model()->index(0, 1));
    QTest::mouseClick(page->Matrix->viewport(), Qt::LeftButton, {}, cell.center());
    page->Matrix->setCurrentIndex(page->Matrix->model()->index(1, 2));
    QTest::keyClick(page->Matrix, Qt::Key_Space);
    QCOMPARE(marks(*page), (QStringList{".X.", "..X"}));
    QVERIFY(page->IsDirty());
    QVERIFY(page->GetDataInDlgIsDirty());
    QVERIFY(!page->ActShowPanel->isEnabled());  // the panel waits for the marks

    page->ActWriteToDatabase->trigger();
    QVERIFY(!page->IsDirty());
    QCOMPARE(stored(page->Gruppe()), 2);

    // A column header marks its whole column, the second click clears it.
    page->ToggleColumn(0);
    QCOMPARE(marks(*page), (QStringList{"XX.", "X.X"}));
    page->ToggleColumn(0);
    QCOMPARE(marks(*page), (QStringList{".X.", "..X"}));
    page->ToggleRow(1);
    QCOMPARE(marks(*page), (QStringList{".X.", "XXX"}));
    page->ActWriteToDatabase->trigger();
    QCOMPARE(stored(page->Gruppe()), 4);

    // Read anew: the same marks.
    const int id = page->GruppeId();
    page.reset();
    page = shown();
    page->SetGruppeId(id);
    QCOMPARE(marks(*page), (QStringList{".X.", "XXX"}));
    QCOMPARE(page->lblArtWert->text(), QString("Lerngruppe"));

    // A stored mark cleared and set again is written as one record.
    page->ToggleCell(0, 1);
    page->ToggleCell(0, 1);
    page->ToggleAll();
    page->ToggleAll();
    QCOMPARE(marks(*page), (QStringList{"...", "..."}));
    page->ActLoadMatrix->trigger();  // "Verwerfen" brings back what is stored
    QCOMPARE(marks(*page), (QStringList{".X.", "XXX"}));
    QVERIFY(!page->IsDirty());
  }

  // The dates stand upwards in their headers, whole, at the larger font sizes too;
  // the corner counts dates and participants.
  void datesReadUpwardsAtEveryFontSize()
  {
    auto page = shown();
    neueGruppe(*page, "Schrift", {QDate(2025, 9, 1), QDate(2025, 9, 8), QDate(2025, 9, 15)}, {1, 2, 3});
    page->ToggleRow(1);
    for (int size : {8, 10, 12}) {
      page->SetFontSizeForTest(size);
      QCoreApplication::processEvents();
      test::screenshot(page.get(), QString("gruppenmatrix-%1pt").arg(size));
      TMatrixHeader* header = page->Matrix->DatumHeader();
      const QFontMetrics fm(header->font());
      QCOMPARE(header->font().pointSize(), size);
      QVERIFY(header->height() >= fm.horizontalAdvance("88.88.8888") + fm.height());
      const QImage image = header->grab().toImage();
      for (int c = 0; c < 3; ++c) {
        QVERIFY(header->sectionSize(c) >= fm.height());
        // Dark pixels of the text in the upper part of the column, where the date stands.
        int dark = 0;
        const int left = header->sectionViewportPosition(c);
        for (int x = left; x < left + header->sectionSize(c); ++x)
          for (int y = 0; y < header->height() - fm.height() - 4; ++y)
            dark += qGray(image.pixel(x, y)) < 100;
        QVERIFY2(dark > 30, qPrintable(QString("column %1 at %2 pt: %3 dark pixels").arg(c).arg(size).arg(dark)));
      }
      QCOMPARE(page->Matrix->Ecke()->Oben(), QString("3 Termine"));
      QCOMPARE(page->Matrix->Ecke()->Unten(), QString("3 Teilnehmer"));
    }
  }

  // A failed write keeps every mark typed; the next try after "Verwerfen" works on what is stored.
  void aFailedWriteKeepsTheMarks()
  {
    auto page = shown();
    neueGruppe(*page, "Scheitert", {QDate(2025, 4, 1), QDate(2025, 4, 8)}, {1, 2});
    page->ToggleCell(0, 0);
    page->ToggleCell(1, 1);
    // Meanwhile another workstation deletes the second date.
    exec(QString("delete from GruppeTermin where Id = %1").arg(page->Gruppe().TerminListe().Items(1)->Id()));
    QString shownText;
    test::answerMessageBox(QMessageBox::Ok, &shownText);
    page->ActWriteToDatabase->trigger();
    QVERIFY2(shownText.contains("gelöscht"), qPrintable(shownText));
    QCOMPARE(marks(*page), (QStringList{"X.", ".X"}));
    QVERIFY(page->IsDirty());
    QCOMPARE(stored(page->Gruppe()), 0);
    for (int i = 0; i < page->Kontakte().Count(); ++i)
      QCOMPARE(page->Kontakte().Items(i)->Id(), -1);

    page->ActLoadMatrix->trigger();
    QCOMPARE(marks(*page), (QStringList{"."}) << ".");
    page->ToggleCell(1, 0);
    page->ActWriteToDatabase->trigger();
    QCOMPARE(stored(page->Gruppe()), 1);
  }

  // The copy holds the names and marks as text and as a table, escaped.
  void copyAsTextAndHtml()
  {
    auto page = shown();
    neueGruppe(*page, "Kopie & Co", {QDate(2025, 5, 5)}, {1});
    page->ToggleCell(0, 0);
    page->ActCopy->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    const QString name = QString("%1 Eva:1").arg(kName);
    QCOMPARE(data->text(),
             QString("\"Teilnehmer\",\"05.05.2025 (2)\"\n\"%1\",\"X\"\n").arg(QString(name).replace("\"", "\"\"")));
    QVERIFY2(data->html().contains("<td>" + name.toHtmlEscaped() + "</td><td>X</td>"), qPrintable(data->html()));
    QVERIFY(!data->html().contains(kName));
  }

  // Removing a date asks when attendance hangs on it; saved, the date and its attendance are gone.
  // A day no calendar has, typed into the date field, only keeps the date from being added.
  void anImpossibleDateIsRefusedQuietly()
  {
    auto page = shown();
    neueGruppe(*page, "Unmögliches Datum", {QDate(2025, 6, 2)}, {});
    page->ActShowTermine->trigger();
    page->edEinheit->setText("2");
    for (const char* typed : {"32", "31.13.2025", "0.5"}) {
      page->edDatum->setText(QString::fromLatin1(typed));
      QVERIFY2(!page->ActTerminAdd->isEnabled(), typed);
    }
    page->edDatum->setText("3.6.2025");
    QVERIFY(page->ActTerminAdd->isEnabled());
    page->ActPanelCancel->trigger();
  }

  void removingADateAsksAndTakesItsAttendance()
  {
    auto page = shown();
    neueGruppe(*page, "Datum weg", {QDate(2025, 6, 2), QDate(2025, 6, 9)}, {1, 2});
    page->ToggleColumn(0);
    page->ActWriteToDatabase->trigger();
    QCOMPARE(stored(page->Gruppe()), 2);
    page->ActShowTermine->trigger();
    page->lbTermine->setCurrentRow(0);
    QString frage;
    test::answerMessageBox(QMessageBox::No, &frage);
    page->ActTerminDelete->trigger();
    QVERIFY2(frage.contains("2 Anwesenheiten"), qPrintable(frage));
    QCOMPARE(page->lbTermine->count(), 2);
    test::answerMessageBox(QMessageBox::Yes);
    page->ActTerminDelete->trigger();
    QCOMPARE(page->lbTermine->count(), 1);
    QCOMPARE(page->Matrix->Model().columnCount(), 1);
    page->ActPanelAccept->trigger();
    page->ActHidePanel->trigger();
    QCOMPARE(stored(page->Gruppe()), 0);
    QCOMPARE(
        value(QString("select count(*) from GruppeTermin where GruppeInformationId = %1").arg(page->Gruppe().Id())),
        QString("1"));
  }

  // Deleting a group asks first and names what goes with it.
  void deletingAGroupAsksAndRemovesEverything()
  {
    auto page = shown();
    neueGruppe(*page, "Gelöscht", {QDate(2025, 7, 1), QDate(2025, 7, 8)}, {1, 2, 3});
    page->ToggleRow(0);
    page->ActWriteToDatabase->trigger();
    const int id = page->GruppeId();
    QString frage;
    test::answerMessageBox(QMessageBox::No, &frage);
    page->ActDeleteGroup->trigger();
    QCOMPARE(frage, QString("Soll die Gruppe „Gelöscht“ wirklich gelöscht werden?\n\nMit ihr werden gelöscht: "
                            "2 Termin(e), 3 Teilnehmer, 2 Gruppenkontakt(e)."));
    QCOMPARE(page->GruppeId(), id);
    test::answerMessageBox(QMessageBox::Yes);
    page->ActDeleteGroup->trigger();
    QCOMPARE(page->GruppeId(), -1);
    QCOMPARE(page->cbGruppeInformation->findData(id), -1);
    for (const char* table : {"GruppeInformation where Id", "GruppeTermin where GruppeInformationId",
                              "GruppeKlient where GruppeInformationId"})
      QCOMPARE(value(QString("select count(*) from %1 = %2").arg(table).arg(id)), QString("0"));
    QCOMPARE(value("select count(*) from GruppeKontakt where GruppeTerminId not in (select Id from GruppeTermin)"),
             QString("0"));
  }

  // Another group is chosen while marks are unwritten: the user decides, nothing goes unseen.
  void changingTheGroupAsksForUnwrittenMarks()
  {
    auto page = shown();
    neueGruppe(*page, "Erste", {QDate(2025, 8, 4)}, {1});
    const int erste = page->GruppeId();
    neueGruppe(*page, "Zweite", {QDate(2025, 8, 5)}, {2});
    const int zweite = page->GruppeId();
    page->ToggleCell(0, 0);
    test::answerMessageBox(QMessageBox::Cancel);
    page->SetGruppeId(erste);
    QCOMPARE(page->GruppeId(), zweite);
    QVERIFY(page->IsDirty());
    test::answerMessageBox(QMessageBox::Yes);
    page->SetGruppeId(erste);
    QCOMPARE(page->Gruppe().Id(), erste);
    QCOMPARE(value(QString("select count(*) from GruppeKontakt K join GruppeTermin T on T.Id = K.GruppeTerminId "
                           "where T.GruppeInformationId = %1")
                       .arg(zweite)),
             QString("1"));
  }

  // Participants keep the order the user gives them, by the buttons or by dragging;
  // choosing a client shows what the group list needs of him.
  void participantsKeepTheirOrder()
  {
    auto page = shown();
    neueGruppe(*page, "Reihenfolge", {QDate(2025, 10, 6)}, {1, 2, 3});
    page->ActShowTeilnehmer->trigger();
    page->lbKlienten->setCurrentRow(2);
    page->ActKlientUp->trigger();  // 1, 3, 2
    QCOMPARE(page->lbKlienten->currentRow(), 1);
    page->lbKlienten->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0);  // dragged to the top: 2, 1, 3
    QVERIFY(page->IsPanelDirty());
    page->ActPanelAccept->trigger();
    page->ActHidePanel->trigger();
    QCOMPARE(page->Matrix->Model().Zeilen(), (QStringList{"Berger Ben:2", kName + " Eva:1", "Kaya Cem:3"}));
    QCOMPARE(value(QString("select list(KlientId, ',') from (select KlientId from GruppeKlient "
                           "where GruppeInformationId = %1 order by PosInList)")
                       .arg(page->GruppeId())),
             QString("2,1,3"));

    page->ActShowTeilnehmer->trigger();
    page->edKlient->setCurrentIndex(page->edKlient->findData(2));
    QVERIFY(QTest::qWaitFor([&] { return page->lblSemester->text() == "Werber"; }, 5000));
    QVERIFY(!page->ActTeilnehmerAdd->isEnabled());  // already a participant
    page->ActHidePanel->trigger();
  }

  // The leader view lists a leader's dates of the period and exports the topic of each.
  void datesByLeader()
  {
    exec("insert into GruppeInformation (Id, Kurzbezeichnung, GruppeArtId, BetreuerId, IstAktiv, LaufendeNummer) "
         "values (900, 'Abendgruppe', 1, 1, 'T', 2)");
    const int year = QDate::currentDate().year();
    for (int i : {1, 2})
      exec(QString("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv, "
                   "GruppeInformationId) values (%1, 'Abendgruppe-%2', 0, 1, 2, 1, '%3-0%2-10', 'T', 900)")
               .arg(900 + i)
               .arg(i)
               .arg(year));
    auto view = TDlgBase::Create<TDlgAnsichtGruppenleiter>(nullptr);
    view->show();
    QVERIFY(QTest::qWaitFor([&] { return view->DlgSelector()->SelectionChangedCalls > 0; }, 10000));
    view->DlgSelector()->SelectId(1);
    QVERIFY(QTest::qWaitFor([&] { return view->BOList().Count() >= 2; }, 10000));
    QCOMPARE(view->GetCellText(*view->BOList().Items(0), 1), QString("Abendgruppe"));
    QVERIFY(view->BOList().At<TBOGruppeTermin>(0)->Datum > view->BOList().At<TBOGruppeTermin>(1)->Datum);
    QVERIFY(
        view->GetListAsText().contains(QString("\"10.02.%1\",\"Lerngruppe\",\"Frau A\",\"Prüfungsangst\"").arg(year)));
    QVERIFY(!view->btnLeft->isVisible());
  }

  // The overview shows the groups of a kind with their dates of the period and who came.
  void overview()
  {
    auto page = TDlgBase::Create<TDlgGruppenUebersicht>(nullptr);
    page->show();
    QVERIFY(QTest::qWaitFor([&] { return page->edGruppeArt->count() > 0; }, 10000));
    page->edGruppeArt->setCurrentIndex(page->edGruppeArt->findData(1));
    page->edVon->setText("01.03.2025");
    page->edBis->setText("31.03.2025");
    page->Rebuild();
    QCOMPARE(page->edData->topLevelItemCount(), 1);
    const QTreeWidgetItem* gruppe = page->edData->topLevelItem(0);
    QCOMPARE(gruppe->text(0), QString("Lerngruppe Mo"));
    QCOMPARE(gruppe->childCount(), 3);
    QCOMPARE(gruppe->child(1)->text(0), QString("10.03.2025"));
    QCOMPARE(gruppe->child(1)->childCount(), 2);
    QCOMPARE(gruppe->child(0)->childCount(), 1);
    QCOMPARE(gruppe->child(0)->child(0)->text(0), QString("Berger Ben:2"));
  }
};

QTEST_MAIN(TestGruppenMatrix)
#include "tst_GruppenMatrix.moc"

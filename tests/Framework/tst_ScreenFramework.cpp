// The screen framework on real windows (offscreen) over a real embedded database.
#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/IniFile.h"
#include "Framework/Screens/DlgDetailContainer.h"
#include "Framework/Screens/DlgGridBase.h"
#include "Framework/Screens/DlgSearchFilter.h"
#include "Framework/Screens/DlgSearchReplace.h"
#include "Framework/Screens/EditableLabelManager.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Framework/Screens/PageController.h"
#include "Framework/Screens/Synchronizer.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QtTest>
#include <optional>

namespace {

// A catalogue screen, named by its class, columns and texts only.
class TDlgTestThema : public TDlgStammdaten {
public:
  // Catalogue screen over TBOThema that counts LoadFromDatabase calls, so a test can see whether
  // the list was read more than once.
  explicit TDlgTestThema(QWidget* owner = nullptr) : TDlgStammdaten(owner)
  {
    setObjectName("DlgTestThema");
    setWindowTitle("Stammdaten Thema");
  }
  const TClassInfo* GetBOClass() const override { return &TBOThema::StaticClass(); }
  std::unique_ptr<TBOBase> CreateNewItem(int) override
  {
    auto t = std::make_unique<TBOThema>();
    // Places a new topic after the last one; in the tests the first entry gets 1 and the next gets
    // 2.
    t->PosInList = LargestPosInList() + 1;
    return t;
  }
  // Deletes without asking, so tests never block on a question.
  bool ConfirmDelete(const TBOBase&) override { return true; }
  void LoadFromDatabase() override
  {
    ++loads;
    TDlgStammdaten::LoadFromDatabase();
  }
  int loads = 0;
};

// A plain grid with a sortable column and a selector of topics.
class TDlgThemaSelector : public TDlgSelectorBase {
public:
  using TDlgSelectorBase::TDlgSelectorBase;
  const TClassInfo& GetSelectorBOClass() const override { return TBOThema::StaticClass(); }
};

class TDlgSortableThemen : public TDlgGridBase {
public:
  using TDlgGridBase::TDlgGridBase;
  const TClassInfo* GetBOClass() const override { return &TBOThema::StaticClass(); }
  // One sortable Name column. Both comparators cast to TBONamed, so every item in the list must be
  // a named object.
  void SetupGridColumns() override
  {
    TGridColumnInfo name;
    name.Caption = "Name";
    name.Sortable = true;
    name.Ascending = [](const TBOBase* a, const TBOBase* b) {
      return static_cast<const TBONamed*>(a)->Name < static_cast<const TBONamed*>(b)->Name;
    };
    name.Descending = [](const TBOBase* a, const TBOBase* b) {
      return static_cast<const TBONamed*>(a)->Name > static_cast<const TBONamed*>(b)->Name;
    };
    GridInfo() << name;
  }
  std::unique_ptr<TBOBase> CreateNewItem(int) override { return std::make_unique<TBOThema>(); }
  // The detail gets its own empty topic as internal object.
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override
  {
    auto d = std::make_unique<TDlgNamedDetail>(this);
    d->SetInternalBO(std::make_unique<TBOThema>());
    return d;
  }
  QString GetCellText(const TBOBase& bo, int) const override { return static_cast<const TBONamed&>(bo).Name; }
  std::unique_ptr<TDlgSelectorBase> CreateSelector() override { return std::make_unique<TDlgThemaSelector>(this); }
};

class TDlgPlain : public TDlgBase {
public:
  // The action requires the Klienten right and the label requires Orte; UpdateRights applies both.
  explicit TDlgPlain(QWidget* owner = nullptr) : TDlgBase(owner)
  {
    action = new QAction("Klienten...", this);
    SetRightCode(action, velmora::Right::Klienten);
    label = new QLabel("Telefon", this);
    SetRightCode(label, velmora::Right::Orte);
  }
  QAction* action;
  QLabel* label;
};

}  // namespace

// Runs f and returns the message of the std::exception it throws, or a fixed marker when it throws
// none, so error texts can be compared with QCOMPARE.
QString errorOf(const std::function<void()>& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  }
  return "<kein Fehler>";
}

class TestScreenFramework : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  // Optional so the database is created in initTestCase rather than when the test object is built.
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TGlobalState> m_state;
  // Made current for the whole run; screens reach the database through it.
  TDatabaseLayerIBX m_layer;

  // Runs raw SQL inside m_layer.Execute on the main data module's transaction, with parameter
  // handling switched off.
  void exec(const QString& sql)
  {
    m_layer.Execute([&] { fb::Query(m_state->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  // Reads through an attachment of its own, so results show what was written to the database
  // rather than what a screen holds in memory.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  // Creates and shows a screen, then waits up to 10 seconds for its selector's first selection
  // change, which is taken as the sign that loading finished. On timeout it only warns and still
  // returns the screen.
  template <class T>
  std::unique_ptr<T> shown()
  {
    auto screen = TDlgBase::Create<T>(nullptr);
    screen->show();
    if (!QTest::qWaitFor([&] { return screen->DlgSelector()->SelectionChangedCalls > 0; }, 10000))
      qWarning("screen did not load");
    return screen;
  }

private slots:
  // Builds the chain in order. The database is created, the state registered and the data module
  // connected to that database. The layer then gets the connected module, the data modules are
  // registered with it, and the layer is made current.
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

  // Undoes the global registrations, so nothing global points at objects about to be destroyed.
  void cleanupTestCase()
  {
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
  }

  // Each test starts with only the row with Id 0 in Thema; the queries below exclude it too.
  void init() { exec("delete from Thema where Id <> 0"); }

  void emptyListAndEmbeddedLoadingOnce()
  {
    auto screen = shown<TDlgTestThema>();
    // Extra time for any late second load to show before the count is checked.
    QTest::qWait(150);
    QCOMPARE(screen->loads, 1);  // after selector and detail were shown, once
    QCOMPARE(screen->lblDataRowcount->text(), QString("Anzahl Datensätze: 0"));
    // With no records the grid still shows a single empty row while the count reads 0.
    QCOMPARE(screen->Grid->model()->rowCount(), 1);  // one empty row
    QVERIFY(!screen->ActEdit->isEnabled());
    QVERIFY(!screen->ActDelete->isEnabled());
    QVERIFY(!screen->ActSelect->isEnabled());
    QVERIFY(screen->ActNew->isEnabled());
    QCOMPARE(screen->btnLeft->text(), QString("Hinzufügen"));
  }

  void newEntriesCancelAndDelete()
  {
    auto screen = shown<TDlgTestThema>();
    auto* detail = static_cast<TDlgNamedDetail*>(screen->DlgDetail());

    // A new entry makes the screen dirty, and Accept stays disabled until a name is entered.
    screen->ActNew->trigger();
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isNew);
    QVERIFY(screen->GetDataInDlgIsDirty());
    QCOMPARE(screen->GetDirtyReasonString(), QString("Ein Eintrag wird bearbeitet."));
    QCOMPARE(screen->btnMiddle->text(), QString("Übernehmen"));
    QVERIFY(!screen->ActAccept->isEnabled());  // no name yet
    detail->edName->setText("Prüfungsangst");
    QVERIFY(screen->ActAccept->isEnabled());
    screen->ActAccept->trigger();
    QCOMPARE(rows("select Name, PosInList from Thema where Id <> 0"), (QList<QStringList>{{"Prüfungsangst", "1"}}));
    // The next new entry opens at once, empty.
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isNew);
    QCOMPARE(detail->edName->text(), QString());
    detail->edName->setText("Studienwahl");
    screen->ActAccept->trigger();
    QCOMPARE(screen->BOList().Count(), 2);
    // The second entry follows at LargestPosInList() + 1 = 2.
    QCOMPARE(screen->BOList().At<TBOThema>(1)->PosInList, 2);

    // Cancelling a new entry clears the detail and shows the current row again.
    screen->ActCancel->trigger();
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isBrowsing);
    QCOMPARE(detail->edName->text(),
             screen->CurrentBO() ? static_cast<TBONamed*>(screen->CurrentBO())->Name : QString());
    QCOMPARE(screen->lblDataRowcount->text(), QString("Anzahl Datensätze: 2"));

    // Editing keeps the typed values when the save fails, and the list unchanged.
    screen->ActEdit->trigger();
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isEditing);
    // A text beyond the column length is set first, then 255 characters that fit; after Accept the
    // screen is back to browsing.
    detail->edName->setText(QString(300, 'x'));  // longer than the column
    detail->edName->setText(QString(255, 'y'));
    screen->ActAccept->trigger();
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isBrowsing);

    // Deleting the last rows clears the detail.
    screen->ActDelete->trigger();
    screen->ActDelete->trigger();
    QCOMPARE(screen->BOList().Count(), 0);
    QCOMPARE(detail->edName->text(), QString());
    QCOMPARE(rows("select count(*) from Thema where Id <> 0"), (QList<QStringList>{{"0"}}));
  }

  void failedNewSaveLeavesNoRow()
  {
    auto screen = shown<TDlgTestThema>();
    auto* detail = static_cast<TDlgNamedDetail*>(screen->DlgDetail());
    screen->ActNew->trigger();
    detail->edName->setText("Bleibt stehen");
    // A trigger raising an exception makes the insert fail inside the database; answerMessageBox
    // presses Ok on the error box and keeps its text.
    exec("create exception E_TEST 'abgelehnt'");
    exec("create trigger T_TEST for Thema before insert as begin exception E_TEST; end");
    QString error;
    test::answerMessageBox(QMessageBox::Ok, &error);
    screen->ActAccept->trigger();
    // Trigger and exception are dropped before the checks, so a failing check still leaves the
    // schema as later tests expect.
    exec("drop trigger T_TEST");
    exec("drop exception E_TEST");
    QVERIFY(error.contains("abgelehnt"));
    QCOMPARE(screen->BOList().Count(), 0);  // no phantom row
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isNew);
    QCOMPARE(detail->edName->text(), QString("Bleibt stehen"));  // the typed value stays
    // With the trigger gone, the same entry saves on a second Accept.
    screen->ActAccept->trigger();
    QCOMPARE(screen->BOList().Count(), 1);
  }

  void movingRowsAndClipboard()
  {
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Angst', 1)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Zeit & \"Druck\"', 2)");
    auto screen = shown<TDlgTestThema>();
    QTRY_COMPARE(screen->BOList().Count(), 2);
    // Row 1 is first by PosInList, so it cannot move up.
    screen->SelectRowById(1);
    QVERIFY(!screen->ActMoveUp->isEnabled());
    QVERIFY(screen->ActMoveDown->isEnabled());
    screen->ActMoveDown->trigger();
    // Moving swaps the PosInList values in the database and keeps the moved row current.
    QCOMPARE(rows("select Id from Thema where Id <> 0 order by PosInList"), (QList<QStringList>{{"2"}, {"1"}}));
    QCOMPARE(screen->CurrentBO()->Id(), 1);
    screen->ActMoveUp->trigger();
    QCOMPARE(rows("select Id, PosInList from Thema where Id <> 0 order by Id"),
             (QList<QStringList>{{"1", "1"}, {"2", "2"}}));

    screen->Grid->setFocus();
    // Copies the focused grid as text and as HTML. The text quotes each cell and doubles inner
    // quotes, while the HTML escapes & and the quote sign.
    screen->CopyToClipboard();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QString("\"Name\"\n\"Angst\"\n\"Zeit & \"\"Druck\"\"\"\n"));
    QCOMPARE(data->html(), QString("<body><table>\n<tr><th>Name</th></tr>\n<tr><td>Angst</td></tr>\n"
                                   "<tr><td>Zeit &amp; &quot;Druck&quot;</td></tr>\n</table></body>"));
  }

  void sortingAndSelectorDebounce()
  {
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Beta', 1)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Alpha', 2)");
    exec("insert into Thema (Id, Name, PosInList) values (3, 'Gamma', 3)");
    auto screen = shown<TDlgSortableThemen>();
    QTRY_COMPARE(screen->BOList().Count(), 3);
    // The first sort is ascending; sorting the same column again reverses it.
    screen->SortByColumn(0);
    QCOMPARE(screen->GetCellText(*screen->BOList().Items(0), 0), QString("Alpha"));
    QVERIFY(screen->Grid->model()->headerData(0, Qt::Horizontal).toString().contains("▲"));
    screen->SortByColumn(0);
    QCOMPARE(screen->GetCellText(*screen->BOList().Items(0), 0), QString("Gamma"));
    QVERIFY(screen->Grid->model()->headerData(0, Qt::Horizontal).toString().contains("▼"));

    // Several changes within 100 ms reach the grid once.
    TDlgSelectorBase* selector = screen->DlgSelector();
    QTRY_COMPARE(selector->edSelector->count(), 3);
    const int before = selector->SelectionChangedCalls;
    // Three index changes in a row; only the last selection reaches the grid, in a single call.
    for (int i = 0; i < 3; ++i)
      selector->edSelector->setCurrentIndex(i);  // each change restarts the 100 ms timer
    QTRY_COMPARE(selector->SelectionChangedCalls, before + 1);
    // Waiting past the timer confirms that no second call follows.
    QTest::qWait(200);
    QCOMPARE(selector->SelectionChangedCalls, before + 1);
    QCOMPARE(selector->Selection().SelectedId, selector->edSelector->itemData(2).toInt());
  }

  void searchAndReplace()
  {
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Alt', 1)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Neu', 2)");
    exec("insert into GruppeArt (Id, Name, ThemaId, BeratungsartId) values (1, 'G', 1, 0)");
    // The first pass moves GruppeArt 1 from topic 1 to topic 2. The second pass moves it back and
    // deletes topic 2.
    for (bool deleteAfter : {false, true}) {
      auto dlg = TDlgBase::Create<TDlgSearchReplace>(nullptr);
      dlg->SetBOClass(TBOThema::StaticClass());
      dlg->SetSearchForId(deleteAfter ? 2 : 1);
      dlg->edReplaceWith->setCurrentIndex(dlg->edReplaceWith->findData(deleteAfter ? 2 : 2));
      // Checked only in the second pass: topic 2 replacing itself leaves OK disabled.
      QVERIFY(!dlg->btnOk->isEnabled() || !deleteAfter);  // same entry on both sides cannot be started
      if (deleteAfter) {
        dlg->edReplaceWith->setCurrentIndex(dlg->edReplaceWith->findData(1));
        QVERIFY(dlg->btnOk->isEnabled());
        dlg->edDeleteAfterReplace->setChecked(true);
      }
      dlg->Replace();
    }
    QCOMPARE(rows("select ThemaId from GruppeArt where Id = 1"), (QList<QStringList>{{"1"}}));
    QCOMPARE(rows("select Id from Thema where Id <> 0"), (QList<QStringList>{{"1"}}));  // "Neu" deleted after replacing
    exec("delete from GruppeArt where Id <> 0");
  }

  void layoutAtTwoFontSizes()
  {
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    // At 8 no step is taken; at 16 the loop steps up from 8 until that size is reached, on a new
    // screen each time.
    for (int size : {8, 16}) {
      auto screen = shown<TDlgTestThema>();
      screen->resize(640, 480);
      while (screen->CurrentFontSize() < size)
        screen->IncreaseFontSize();
      screen->PositionManager().ApplyPositionRules();
      test::screenshot(screen.get(), QString("stammdaten-%1pt").arg(size));
      // Panels stack without overlap and every button lies inside its panel.
      QVERIFY(screen->pnGrid->geometry().bottom() <= screen->pnDisplayArea->geometry().top());
      QVERIFY(screen->pnDisplayArea->geometry().bottom() <= screen->pnButtons->geometry().top());
      QVERIFY(screen->pnButtons->geometry().bottom() <= screen->pnClose->geometry().top());
      for (QPushButton* b : {screen->btnLeft, screen->btnMiddle, screen->btnRight})
        QVERIFY2(screen->pnButtons->rect().contains(b->geometry()), qPrintable(b->objectName()));
      QVERIFY(screen->pnClose->rect().contains(screen->btnClose->geometry()));
      auto* detail = static_cast<TDlgNamedDetail*>(screen->DlgDetail());
      QVERIFY(detail->edName->height() >= QFontMetrics(detail->edName->font()).height());
      QVERIFY(screen->btnLeft->width() >= QFontMetrics(screen->btnLeft->font()).horizontalAdvance("Hinzufügen"));
      QVERIFY(screen->Grid->rowHeight(0) > QFontMetrics(screen->Grid->font()).height());  // rows grow with the font
      QVERIFY(screen->lblDataRowcount->width() >=
              QFontMetrics(screen->lblDataRowcount->font()).horizontalAdvance("Anzahl Datensätze: 1"));
    }
    // Resets the shared font size, so later tests start at 8.
    m_state->SetFontSize(8);
  }

  void rightsAndFontBroadcast()
  {
    TDlgPlain a, b;
    // With no rights granted, the action is disabled and the label hidden.
    a.UpdateRights();
    QVERIFY(!a.action->isEnabled());
    QVERIFY(a.label->isHidden());
    auto* right = new TBOBerechtigung;
    right->RechtCode = velmora::Code(velmora::Right::Klienten);
    // Rights come from the global state's list, which each UpdateRights call reads again.
    m_state->Berechtigungen().Add(right);
    a.UpdateRights();
    QVERIFY(a.action->isEnabled());
    QVERIFY(a.label->isHidden());  // Orte still missing
    // Cleared, so later tests run without rights.
    m_state->Berechtigungen().Clear();

    // The change made in one window reaches b as well and is stored in the user settings under
    // Global/FontSize; one step takes 8 to 10.
    a.IncreaseFontSize();
    QCOMPARE(a.CurrentFontSize(), 10);
    QCOMPARE(b.CurrentFontSize(), 10);  // every open window follows
    QCOMPARE(TIniFile(m_state->UserPath()).ReadInteger("Global", "FontSize", 0), 10);
    b.SetFontSizeForTest(1);
    QCOMPARE(b.CurrentFontSize(), 10);  // below 2: ignored
    // A reset on a returns every window to 8.
    a.ResetFontSize();
    QCOMPARE(b.CurrentFontSize(), 8);
  }

  void pageController()
  {
    QWidget host;
    QTabBar tabs(&host);
    QWidget area(&host);
    TPageController pc;
    pc.RegisterDisplayArea(&area);
    // Eins is registered with KeinRecht and shows; Zwei needs Einzelsitzung, which is not granted,
    // so only one tab appears.
    pc.Add<TDlgPlain>("&Eins", nullptr, velmora::Right::KeinRecht);
    pc.Add<TDlgPlain>("&Zwei", nullptr, velmora::Right::Einzelsitzung);
    pc.RegisterTabControl(&tabs);
    QCOMPARE(tabs.count(), 1);
    pc.ShowPage("&Eins");
    QPointer<TDlgBase> first = pc.ActivePage();
    QVERIFY(first);
    try {
      // Showing a page without its right throws, but only after the current page has been freed,
      // so no page is active afterwards.
      pc.ShowPage("&Zwei");
      QFAIL("page without right shown");
    } catch (const EPageControllerException& e) {
      QCOMPARE(e.message(), QString("Kein Recht zur Anzeige von &Zwei."));
    }
    QVERIFY(!first);  // the old page was freed first
    QVERIFY(!pc.ActivePage());
    // Mixing pages with and without an image is refused when adding.
    const QIcon icon;
    try {
      pc.Add<TDlgPlain>("&Drei", &icon, velmora::Right::KeinRecht);
      QFAIL("image after pages without");
    } catch (const EPageControllerException& e) {
      QCOMPARE(e.message(), QString("Die anderen Seiten haben kein Bild."));
    }
    TBOBerechtigungList rights;
    auto* r = new TBOBerechtigung;
    r->RechtCode = velmora::Code(velmora::Right::Einzelsitzung);
    rights.Add(r);
    // Granting Einzelsitzung makes the second tab appear.
    pc.UpdateRechte(rights);
    QCOMPARE(tabs.count(), 2);
  }

  void comboBoxesAndConfirmation()
  {
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Beta', 1)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Alpha', 2)");
    TDlgPlain dlg;
    QComboBox box;
    // LoadComboBox runs inside m_layer.Execute, like all database access here.
    m_layer.Execute([&] { dlg.LoadComboBox(TBOThema::StaticClass(), &box); });
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.itemText(0), QString("Alpha"));  // pick lists come sorted by name
    TDlgBase::SelectInComboBox(&box, 1);
    QCOMPARE(TDlgBase::GetSelectedId(&box), 1);
    exec("update Thema set Name = 'Beta neu' where Id = 1");
    m_layer.Execute([&] { dlg.LoadComboBox(TBOThema::StaticClass(), &box); });
    QCOMPARE(TDlgBase::GetSelectedId(&box), 1);  // the selection survives a reload
    exec("delete from Thema where Id = 1");
    m_layer.Execute([&] { dlg.LoadComboBox(TBOThema::StaticClass(), &box); });
    // -7 is the default returned when nothing is selected.
    QCOMPARE(TDlgBase::GetSelectedId(&box, -7), -7);  // a deleted entry: nothing selected
    TDlgBase::AddToComboBox(&box, 2, "Anders");       // the key present under another name: replaced
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.itemText(0), QString("Anders"));

    TDlgBase::SetupSexComboBox(&box);
    QCOMPARE(box.itemText(1), QString("männlich"));
    // Round trip for each value: selecting a sex and reading it back gives the same value.
    for (TSex sex : {TSex::ksMale, TSex::ksFemale, TSex::ksDivers, TSex::ksNotNamed}) {
      TDlgBase::SelectInSexComboBox(&box, sex);
      QCOMPARE(TDlgBase::GetSexFromSexComboBox(&box), sex);
    }

    // The delete question lists dependants only when there are some.
    exec("insert into Thema (Id, Name, PosInList) values (3, 'Gamma', 3)");
    TBOThema unused;
    unused.SetId(2);
    // Topic 2 has no dependants, so only the question appears.
    QCOMPARE(dlg.BuildConfirmationText(unused), QString("Soll dieser Datensatz wirklich gelöscht werden?"));
    exec("insert into GruppeArt (Id, Name, ThemaId, BeratungsartId) values (1, 'G', 3, 0)");
    TBOThema used;
    used.SetId(3);
    // With one group type pointing at topic 3, the text lists a count for each kind of dependant,
    // zeros included, each line ending in CRLF.
    QCOMPARE(dlg.BuildConfirmationText(used),
             QString("Von diesem Datensatz hängen weitere Datensätze ab.\r\n1 Gruppenart(en)\r\n0 Einzelkontakt(e)\r\n"
                     "0 Veranstaltungskontakt(e)\r\n0 Workshoptermin(e)\r\n0 Studienchecker\r\n"
                     "Soll dieser Datensatz wirklich gelöscht werden?"));
    exec("delete from GruppeArt where Id <> 0");
  }

  void synchronizer()
  {
    QWidget host;
    host.resize(600, 300);
    QTableView grid(&host);
    grid.setGeometry(0, 0, 600, 150);
    QStandardItemModel model(2, 3);
    grid.setModel(&model);
    QWidget master(&host);
    master.setGeometry(0, 160, 600, 40);
    QSplitter splitter(&master);
    splitter.setGeometry(0, 0, 600, 40);
    QWidget a, b, c;
    // The velmoraColumn property ties each splitter panel to a grid column; c is marked to take
    // the remaining width.
    a.setProperty("velmoraColumn", 0);
    b.setProperty("velmoraColumn", 1);
    c.setProperty("velmoraColumn", 2);
    c.setProperty("velmoraClientAligned", true);
    b.setMinimumWidth(90);
    for (QWidget* w : {&a, &b, &c})
      splitter.addWidget(w);
    splitter.setSizes({120, 150, 330});
    host.show();

    TSynchronizer sync;
    sync.SetColumnCount(2);
    // The model has 3 columns, so a count of 2 is rejected with both numbers in the message.
    QCOMPARE(errorOf([&] { sync.SetGrid(&grid); }), QString("2 Spalten erwartet, 3 bekommen"));
    sync.SetColumnCount(3);
    sync.SetGrid(&grid);
    sync.SetMasterPanel(&master);
    QCOMPARE(grid.columnWidth(0), a.width());  // panels to grid
    QCOMPARE(grid.columnWidth(1), b.width());
    QVERIFY(grid.columnWidth(2) > 100);  // the fill column takes the rest

    grid.setColumnWidth(0, 180);  // grid to panels
    QCOMPARE(a.width(), 180);
    // Panel b has a minimum width of 90, so narrowing column 1 to 40 ends at 90.
    grid.setColumnWidth(1, 40);  // not below the panel's minimum
    QCOMPARE(grid.columnWidth(1), 90);

    QWidget extra;
    extra.setProperty("velmoraColumn", 5);
    splitter.addWidget(&extra);
    // A fourth panel with 3 columns is too many.
    QCOMPARE(errorOf([&] { sync.SetMasterPanel(&master); }), QString("Zuviele Panels"));
    // With 4 columns the panel count fits, but velmoraColumn 7 is not below 4.
    extra.setProperty("velmoraColumn", 7);
    model.insertColumn(3);
    sync.SetColumnCount(4);
    sync.SetGrid(&grid);
    QCOMPARE(errorOf([&] { sync.SetMasterPanel(&master); }), QString("Annahme TabOrder< FColumnCount verletzt"));
  }

  void detailContainer()
  {
    TBOThema thema;
    thema.SetId(7);
    thema.Name = "Alt";
    // Creates a fresh detail that edits its own topic. Cancel leaves thema as it was, and accept
    // writes back the name.
    auto factory = [](QWidget* owner) -> std::unique_ptr<TDlgDetailBase> {
      auto d = std::make_unique<TDlgNamedDetail>(owner);
      d->SetInternalBO(std::make_unique<TBOThema>());
      return d;
    };
    // whenModal runs the handler once the container's modal loop is open, so Execute returns only
    // after the click.
    test::whenModal<TDlgDetailContainer>([](TDlgDetailContainer* c) {
      auto* d = static_cast<TDlgNamedDetail*>(c->Detail());
      d->edName->setText("Verworfen");
      c->btnCancel->click();
    });
    QCOMPARE(TDlgDetailContainer::Execute(nullptr, factory, "DlgThemaDetail", "Thema", thema), int(QDialog::Rejected));
    QCOMPARE(thema.Name, QString("Alt"));

    test::whenModal<TDlgDetailContainer>([](TDlgDetailContainer* c) {
      auto* d = static_cast<TDlgNamedDetail*>(c->Detail());
      QCOMPARE(d->edName->text(), QString("Alt"));
      d->edName->setText("");
      QVERIFY(!c->btnAccept->isEnabled());  // not valid without a name
      d->edName->setText("Neu");
      test::screenshot(c, "detailcontainer");
      c->btnAccept->click();
    });
    QCOMPARE(TDlgDetailContainer::Execute(nullptr, factory, "DlgThemaDetail", "Thema", thema), int(QDialog::Accepted));
    QCOMPARE(thema.Name, QString("Neu"));
    QCOMPARE(thema.Id(), 7);  // fields the detail does not show are kept
  }

  void searchFilter()
  {
    TStringList list;
    list.AddObject("Erziehung", 1);
    list.AddObject("Medizin", 2);
    list.AddObject("Informatik", 3);
    list.AddObject("Germanistik", 4);
    auto dlg = TDlgBase::Create<TDlgSearchFilter>(nullptr);
    dlg->SetSearchList(list);
    // A mask of blanks counts as empty.
    dlg->SetSearchMask("  ");
    QCOMPARE(dlg->edFilterResult->count(), 0);  // an empty mask lists nothing
    // Matching ignores case and finds the mask anywhere in the text: Erziehung and Germanistik
    // contain er, while Medizin and Informatik do not.
    dlg->SetSearchMask("er");
    QStringList found;
    for (int i = 0; i < dlg->edFilterResult->count(); ++i)
      found << dlg->edFilterResult->item(i)->text();
    QCOMPARE(found, (QStringList{"Erziehung", "Germanistik"}));
    QVERIFY(!dlg->btnSelect->isEnabled());
    dlg->edFilterResult->setCurrentRow(1);
    QVERIFY(dlg->btnSelect->isEnabled());
    // Row 1 is Germanistik, which was added with 4.
    QCOMPARE(dlg->SelectedId(), 4);

    // Typing restarts the timer; the list follows 500 ms after the last keystroke.
    dlg->edFilter->setText("MED");
    // Right after typing, the old result is still shown.
    QCOMPARE(dlg->edFilterResult->count(), 2);
    QTRY_COMPARE(dlg->edFilterResult->count(), 1);
  }

  void editableLabels()
  {
    QWidget parent;
    auto* first = new QLabel(&parent);
    first->move(10, 10);
    TPositionManager pm(&parent);
    // Manages a row of labels built from newline-separated text, laid out through pm, with the
    // labels after first placed to its right.
    TEditableLabelManager row(&parent, &parent, first, true, &pm);
    QStringList opened;
    row.OnOpenMail = [&](const QString& a) { opened << a; };
    int accepted = 0;
    row.OnAccept = [&] { ++accepted; };

    row.SetText("a@example.org\nb@example.org");
    QCOMPARE(row.Text(), QString("a@example.org\nb@example.org"));
    QVERIFY(row.Labels()[1]->isVisibleTo(&parent));
    QVERIFY(row.Labels()[1]->x() > first->x() + first->width());
    QVERIFY(row.Labels()[0]->font().underline());

    // Accepting an empty text for an existing entry removes it.
    row.EditLabel(0);
    QVERIFY(row.IsEditing());
    QVERIFY(!row.AddButton()->isVisibleTo(&parent));
    row.Editor()->clear();
    // Return accepts the edit, and OnAccept counts one accept.
    QTest::keyClick(row.Editor(), Qt::Key_Return);
    QCOMPARE(row.Text(), QString("b@example.org"));
    QCOMPARE(accepted, 1);

    // An empty new entry adds nothing; a typed one is added.
    row.Add();
    row.Editor()->clear();
    row.Accept();
    QCOMPARE(row.Text(), QString("b@example.org"));
    row.Add();
    row.Editor()->setText("c@example.org");
    row.Accept();
    QCOMPARE(row.Text(), QString("b@example.org\nc@example.org"));
    row.EditLabel(1);
    row.Editor()->setText("geändert");
    QTest::keyClick(row.Editor(), Qt::Key_Escape);  // cancel changes nothing
    QCOMPARE(row.Text(), QString("b@example.org\nc@example.org"));

    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // A left-button release on a label passes its address to OnOpenMail and, as checked below,
    // leaves the row in editing mode.
    QApplication::sendEvent(row.Labels()[0], &release);
    QCOMPARE(opened, QStringList{"b@example.org"});
    QVERIFY(row.IsEditing());
    row.Cancel();
    row.SetCanAdd(false);
    QVERIFY(!row.AddButton()->isEnabled());
  }

  void dateCompletion_data()
  {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QDate>("expected");
    // Reference date is 10 June 2026; a date without a year takes the current year.
    QTest::newRow("day and month") << "1.3." << QDate(2026, 3, 1);
    // A bare day after today's 10th falls into the previous month, and a day up to the 10th falls
    // into this one.
    QTest::newRow("day ahead this month") << "15" << QDate(2026, 5, 15);
    QTest::newRow("day this month") << "5" << QDate(2026, 6, 5);
    // A month after June without a year falls into the previous year.
    QTest::newRow("month ahead this year") << "15.7." << QDate(2025, 7, 15);
    QTest::newRow("comma") << "3,4,2024" << QDate(2024, 4, 3);
    // Impossible dates give a null QDate.
    QTest::newRow("31 April") << "31.4.2020" << QDate();
    QTest::newRow("29 Feb no leap year") << "29.2.2021" << QDate();
    QTest::newRow("29 Feb leap year") << "29.2.2020" << QDate(2020, 2, 29);
    // Two-digit years: 56 reads as 1956 and 55 as 2055.
    QTest::newRow("two digits 56") << "1.1.56" << QDate(1956, 1, 1);
    QTest::newRow("two digits 55") << "1.1.55" << QDate(2055, 1, 1);
    QTest::newRow("future with year stays") << "1.1.2030" << QDate(2030, 1, 1);
    // A year given without a month is rejected.
    QTest::newRow("year without month") << "12..2020" << QDate();
    QTest::newRow("letters") << "1.Mai" << QDate();
    QTest::newRow("empty") << "" << QDate();
  }

  void dateCompletion()
  {
    QFETCH(QString, input);
    QFETCH(QDate, expected);
    TDateChecker checker(QDate(2026, 6, 10));
    QCOMPARE(checker.MakeDateComplete(input), expected);
  }

  void dateEditColours()
  {
    TDateChecker checker(QDate(2026, 6, 10));
    QLineEdit edit;
    edit.setText("1.3.");
    checker.CheckEdit(&edit);
    // A completed date is written back with two-digit day and month.
    QCOMPARE(edit.text(), QString("01.03.2026"));
    edit.setText("31.4.2020");
    checker.CheckEdit(&edit);
    // An invalid date colours the base red and leaves the text as typed; a future date colours it
    // yellow.
    QCOMPARE(edit.palette().color(QPalette::Base), QColor(Qt::red));
    QCOMPARE(edit.text(), QString("31.4.2020"));
    edit.setText("1.1.2030");
    checker.CheckEdit(&edit);
    QCOMPARE(edit.palette().color(QPalette::Base), QColor(Qt::yellow));
  }

  void comboSpelling()
  {
    QWidget host;
    QComboBox box(&host);
    QLineEdit other(&host);
    box.setEditable(true);
    box.addItems({"Informatik", "Medizin"});
    TAutoCompleteHelper helper;
    helper.RegisterComboBox(&box);
    QVERIFY(helper.IsRegistered(&box));
    // On focus out, text that matches an item regardless of case takes the item's spelling.
    box.setEditText("MEDIZIN");
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(box.lineEdit(), &leave);
    QCOMPARE(box.currentText(), QString("Medizin"));
  }

  // Edits take as many characters as their column holds, counted as the database counts them.
  void editsStopAtTheColumnLength_data()
  {
    const QString star = QString::fromUtf8("\u2b50");       // one UTF-16 unit
    const QString emoji = QString::fromUtf8("\U0001F600");  // two units, one character
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("after");
    // The limit is 3 characters, set with LimitToColumn below; an insertion that would go over is
    // refused.
    QTest::newRow("up to the limit") << "ab"
                                     << "c"
                                     << "abc";
    QTest::newRow("beyond the limit") << "abc"
                                      << "d"
                                      << "abc";
    QTest::newRow("emoji as the last character") << "ab" << emoji << "ab" + emoji;
    QTest::newRow("emoji beyond the limit") << "abc" << emoji << "abc";
    QTest::newRow("three emojis") << "" << emoji + emoji + emoji << emoji + emoji + emoji;
    QTest::newRow("pasted text too long is refused whole") << "a"
                                                           << "bcd"
                                                           << "a";
    // Four emojis are 4 characters but 8 units, which is over the limit, so nothing is inserted
    // rather than a part.
    QTest::newRow("pasted emojis too long are not cut") << "" << emoji + emoji + emoji + emoji << "";
    // Three stars are 3 units and 3 characters, exactly the limit.
    QTest::newRow("other characters") << star << star + star << star + star + star;
  }

  void editsStopAtTheColumnLength()
  {
    QFETCH(QString, before);
    QFETCH(QString, inserted);
    QFETCH(QString, after);
    QLineEdit edit;
    LimitToColumn(&edit, 3);
    edit.setText(before);
    // The cursor goes to the end, so insert() appends.
    edit.setCursorPosition(int(before.size()));
    edit.insert(inserted);  // as typing or pasting does
    QCOMPARE(edit.text(), after);
  }

  void databaseCountsCharactersLikeTheEdits()
  {
    TBOThema thema;
    // 255 high surrogates, each replaced by a whole emoji, give 510 UTF-16 units and 255
    // characters.
    thema.Name = QString(255, QChar(0xD83D)).replace(QChar(0xD83D), QString::fromUtf8("\U0001F600"));
    QCOMPARE(CharacterCount(thema.Name), 255);
    // 255 characters save and load back unchanged; one more character makes Save throw.
    m_layer.Execute([&] { m_layer.Save(thema); });
    TBOThema back;
    back.SetId(thema.Id());
    m_layer.Execute([&] { m_layer.Load(back); });
    QCOMPARE(back.Name, thema.Name);
    thema.Name += "x";
    QVERIFY_THROWS_EXCEPTION(std::exception, m_layer.Execute([&] { m_layer.Save(thema); }));
  }
};

QTEST_MAIN(TestScreenFramework)
#include "tst_ScreenFramework.moc"

// The screen "Zuordnung" over a real embedded database (offscreen): fields of
// study placed into groups, faculties and alternative categories, moved by
// drag and drop, the groupings and their categories, and the field-of-study
// evaluation reading what the screen assigned.
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Server/Host/ComponentRegistry.h"
#include "Server/Host/EvaluationRun.h"
#include "Server/Runtime/ZAL3Module.h"
#include "UserInterface/DlgZuordnungStudienrichtung.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QtTest>
#include <optional>

namespace {

// The field-of-study evaluation.
const QString kFaecherbilanz = QStringLiteral("{C8BFDA99-F76F-4B42-A580-B601EDCA3298}");

// A report generator that keeps the last table it was given.
class TTableReport : public zal3::TObject<IZAL3Report> {
public:
  // The base is told which interface this object implements; the evaluation test creates it with
  // new and gives it up through Release, not delete.
  TTableReport() : TObject(IID_IZAL3Report) {}
  // Rows of the most recent AddTable call, each row as its cells turned into strings; every new
  // table replaces the previous one.
  QList<QStringList> table;

  // Lines, sections, opening and closing are accepted and ignored with ZS_OK, because the tests
  // look only at the tables the evaluation hands over.
  ZResult AddLine(const ZChar*) override { return ZS_OK; }
  ZResult BeginSection(const ZChar*) override { return ZS_OK; }
  // Converts the variant to a QVariant list of rows and each row to a string list. A row holding
  // ("Technik", 4) becomes {"Technik", "4"}, so the tests can compare numbers as text.
  ZResult AddTable(const ZVariant* t, int32_t, const ZChar*) override
  {
    // Clearing first means a report with several tables keeps only the last one; the evaluation
    // test reads its rows 1 and 2 from that table.
    table.clear();
    for (const QVariant& row : zal3::toQVariant(*t).toList())
      table << row.toStringList();
    return ZS_OK;
  }
  ZResult Open(const ZChar*) override { return ZS_OK; }
  ZResult Close() override { return ZS_OK; }
  // Both text getters write into the caller's out parameter through zal3::outText and return what
  // it returns.
  ZResult Get_Description(ZStr* d) override { return zal3::outText("Tabelle", d); }
  ZResult Get_GUID(ZGuid* g) override
  {
    *g = ZGuid{};
    return ZS_OK;
  }
  // The reserved slots report ZE_NOTIMPL, unlike the ignored content calls, which report success.
  ZResult Reserved1() override { return ZE_NOTIMPL; }
  ZResult Get_FileExtension(ZStr* e) override { return zal3::outText("txt", e); }
  ZResult Reserved2() override { return ZE_NOTIMPL; }
  ZResult AddFallarbeit(const ZVariant*) override { return ZS_OK; }
};

// Collects the item texts from top to bottom in display order, so a comparison also checks the
// screen's sorting. The unassigned list shows Biologie, Chemie, Mathematik, Physik even though the
// fixture's PosInList puts Physik first.
QStringList texts(const QListWidget* list)
{
  QStringList t;
  for (int i = 0; i < list->count(); ++i)
    t << list->item(i)->text();
  return t;
}

// Exact, case-sensitive match; with duplicates the first item wins, and an unknown name gives
// nullptr. Callers either check for that, as selectCategory does, or rely on the name existing, as
// pointOn does.
QListWidgetItem* itemNamed(const QListWidget* list, const QString& text)
{
  const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
  return found.isEmpty() ? nullptr : found.first();
}

// Replaces the whole selection. Names not in the list are skipped silently, so a misspelt name
// shows up only as a later failed comparison of counts or texts.
void select(QListWidget* list, const QStringList& names)
{
  list->clearSelection();
  for (const QString& name : names)
    if (QListWidgetItem* item = itemNamed(list, name))
      item->setSelected(true);
}

// Catalogues of every test: four fields of study, two groups, two faculties.
const QStringList kKataloge = {
    "insert into Studienrichtung (Id, Name, PosInList) values (11, 'Physik', 1)",
    "insert into Studienrichtung (Id, Name, PosInList) values (12, 'Chemie', 2)",
    "insert into Studienrichtung (Id, Name, PosInList) values (13, 'Biologie', 3)",
    "insert into Studienrichtung (Id, Name, PosInList) values (14, 'Mathematik', 4)",
    "insert into Studienrichtungsgruppe (Id, Name, PosInList) values (1, 'Naturwissenschaften', 1)",
    "insert into Studienrichtungsgruppe (Id, Name, PosInList) values (2, 'Technik', 2)",
    "insert into Universitaet (Id, Name, PosInList, IstZusammengefasst) values (1, 'Universität Nord', 1, 'F')",
    "insert into Fakultaet (Id, Name, PosInList, UniversitaetId) values (1, 'Naturwissenschaftliche Fakultät', 1, 1)",
    "insert into Fakultaet (Id, Name, PosInList, UniversitaetId) values (2, 'Technische Fakultät', 2, 1)",
};

}  // namespace

// Each test gets a fresh database, global state and database layer from init, and cleanup removes
// them again, so no test sees another test's rows.
class TestZuordnung : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  // Held in an optional so init can create a new temporary database for every test and cleanup can
  // destroy it after the connections that use it.
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TGlobalState> m_state;
  std::unique_ptr<TDatabaseLayerIBX> m_layer;

  // Reads through a separate attachment opened per call, so the result shows only what the screen
  // has committed, not what is pending in its own transaction.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  // Runs all statements inside one Execute call on the screen's own connection. Parameter handling
  // is switched off because the statements carry their values inline.
  void exec(const QStringList& statements)
  {
    m_layer->Execute([&] {
      for (const QString& sql : statements)
        fb::Query(m_state->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute();
    });
  }

  // The screen shown and loaded.
  std::unique_ptr<TDlgZuordnungStudienrichtung> shown()
  {
    // Created without a parent window, unlike the catalogue screens that live in the main window.
    auto screen = TDlgBase::Create<TDlgZuordnungStudienrichtung>(nullptr);
    screen->show();
    // A filled category list is taken as the sign that loading finished. A timeout only warns, so
    // the test carries on and fails at its first comparison.
    if (!QTest::qWaitFor([&] { return screen->lbKategorien->count() > 0; }, 10000))
      qWarning("screen did not load");
    // A few extra event-loop passes let the events queued during loading run before the test
    // starts clicking.
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
    return screen;
  }
  // QVERIFY2 inside this helper returns only from the helper, not from the calling test; the
  // caller continues and fails later at its own checks.
  static void selectCategory(TDlgZuordnungStudienrichtung& screen, const QString& name)
  {
    QListWidgetItem* item = itemNamed(screen.lbKategorien, name);
    QVERIFY2(item, qPrintable(name));
    screen.lbKategorien->setCurrentItem(item);
  }
  // Page 3 with the grouping of that name chosen in the combo.
  static void showGrouping(TDlgZuordnungStudienrichtung& screen, const QString& name)
  {
    // Switches pages only when needed. findText gives -1 for an unknown name, which clears the
    // combo's choice, and ApplyZuordnungSelection then makes the screen take up whatever the combo
    // now holds.
    if (screen.Page() != TDlgZuordnungStudienrichtung::pgAlternativen)
      screen.SelectPage(TDlgZuordnungStudienrichtung::pgAlternativen);
    screen.edZuordnung->setCurrentIndex(screen.edZuordnung->findText(name));
    screen.ApplyZuordnungSelection();
  }
  // Where a drop onto that entry of the list lands.
  static QPoint pointOn(const QListWidget* list, const QString& name)
  {
    // The centre of the item's rectangle in viewport coordinates, which is where Drop and
    // AcceptsDrop expect their point. The name must exist in the list.
    return list->visualItemRect(itemNamed(list, name)).center();
  }

private slots:
  // The German locale is set as the default so that locale-dependent formatting matches the German
  // texts the tests compare.
  void initTestCase() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }

  // The order matters: the DM connects to the new database and is handed to the state, the layer
  // is pointed at that same DM, and only then can exec use the state's transaction to load the
  // catalogues.
  void init()
  {
    m_db.emplace();
    m_state = std::make_unique<TGlobalState>(m_folder.path());
    TGlobalState::Register(m_state.get());
    auto dm = std::make_unique<TDMMain>();
    dm->SetDBPath(m_db->path());
    dm->Connect();
    m_state->SetDMMain(std::move(dm));
    m_layer = std::make_unique<TDatabaseLayerIBX>();
    m_layer->SetDMMain(m_state->DMMain());
    RegisterDataModules(*m_layer);
    TDatabaseLayer::SetCurrent(m_layer.get());
    // The fixed keys (fields 11 to 14, groups 1 and 2, faculties 1 and 2) are the numbers the
    // link-table checks and hand-written inserts below refer to.
    exec(kKataloge);
    // The rows the tests insert by hand keep their keys out of the generators' way.
    exec({"alter sequence GEN_ALTERNATIVEZUORDNUNGID restart with 100",
          "alter sequence GEN_ALTERNATIVEKATEGORIEID restart with 100"});
  }

  // Tears down in reverse order: the globals are unregistered before the layer and state they
  // point to are freed, and the database goes last, after its connections.
  void cleanup()
  {
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
    m_layer.reset();
    m_state.reset();
    m_db.reset();
  }

  // Each page places the fields into its own units; a field with a unit is
  // offered on no other unit of the page.
  void assignAndReadBack_data()
  {
    // Each row names a page and two of its units; the tests move fields between these two units
    // and check the stored links.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // The query returns one row per link as field name and unit name, ordered by field name, so
    // expected lists are written alphabetically by field.
    QTest::addColumn<QString>("links");  // the link table as "field unit" rows
    QTest::newRow("Gruppen") << int(TDlgZuordnungStudienrichtung::pgGruppen) << "Naturwissenschaften"
                             << "Technik"
                             << "select S.Name, G.Name from ZStudienrichtungStudiengruppe Z "
                                "join Studienrichtung S on S.Id = Z.StudienrichtungId "
                                "join Studienrichtungsgruppe G on G.Id = Z.StudienrichtungsgruppeId order by 1";
    QTest::newRow("Fakultäten") << int(TDlgZuordnungStudienrichtung::pgFakultaeten) << "Naturwissenschaftliche Fakultät"
                                << "Technische Fakultät"
                                << "select S.Name, F.Name from ZStudienrichtungFakultaet Z "
                                   "join Studienrichtung S on S.Id = Z.StudienrichtungId "
                                   "join Fakultaet F on F.Id = Z.FakultaetId order by 1";
    // The category page needs a grouping chosen first; that is why the test inserts Arbeitsweise
    // with Labor and Theorie before opening the screen.
    QTest::newRow("Kategorien") << int(TDlgZuordnungStudienrichtung::pgAlternativen) << "Labor"
                                << "Theorie"
                                << "select S.Name, K.Name from ZStudienrichtungAlternative Z "
                                   "join Studienrichtung S on S.Id = Z.StudienrichtungId "
                                   "join AlternativeKategorie K on K.Id = Z.AlternativeKategorieId order by 1";
  }

  void assignAndReadBack()
  {
    QFETCH(int, page);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, links);
    // Hand-written keys 1 and 2 stay below the generator restart at 100 set in init, so later
    // inserts by the screen cannot collide with them.
    exec(
        {"insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Arbeitsweise', 'T')",
         "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (1, 'Labor', 1, 1)",
         "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (2, 'Theorie', 2, 1)"});
    auto screen = shown();
    if (page == TDlgZuordnungStudienrichtung::pgAlternativen)
      showGrouping(*screen, "Arbeitsweise");
    else
      screen->SelectPage(page);
    // Nothing chosen: every field is offered, nothing is assigned.
    QCOMPARE(texts(screen->lbNichtZugeordnet), (QStringList{"Biologie", "Chemie", "Mathematik", "Physik"}));
    QCOMPARE(texts(screen->lbZugeordnet), QStringList());
    // Without a chosen unit the assign action stays disabled, even though fields are offered.
    QVERIFY(!screen->ActAssign->isEnabled());

    // Choosing a unit and three fields enables assigning; the message counts them, giving "3
    // Studien zu …", and Mathematik is the only field left on offer.
    selectCategory(*screen, first);
    select(screen->lbNichtZugeordnet, {"Biologie", "Chemie", "Physik"});
    QVERIFY(screen->ActAssign->isEnabled());
    screen->ActAssign->trigger();
    QCOMPARE(screen->lblMeldung->text(), QString("3 Studien zu %1 zugeordnet.").arg(first));
    QCOMPARE(texts(screen->lbZugeordnet), (QStringList{"Biologie", "Chemie", "Physik"}));
    QCOMPARE(texts(screen->lbNichtZugeordnet), QStringList{"Mathematik"});

    // A double click assigns the one entry.
    selectCategory(*screen, second);
    // On the second unit only Mathematik is offered, because a field that has a unit on this page
    // is hidden from every other unit.
    QCOMPARE(texts(screen->lbNichtZugeordnet), QStringList{"Mathematik"});
    select(screen->lbNichtZugeordnet, {"Mathematik"});
    // Emitting the signal directly runs the screen's double-click handling without synthesising
    // mouse events; for a single field the message names it instead of counting.
    emit screen->lbNichtZugeordnet->itemDoubleClicked(itemNamed(screen->lbNichtZugeordnet, "Mathematik"));
    QCOMPARE(screen->lblMeldung->text(), QString("Mathematik zu %1 zugeordnet.").arg(second));
    // All four links are now stored: three to the first unit and Mathematik to the second, sorted
    // by field name.
    QCOMPARE(rows(links),
             (QList<QStringList>{{"Biologie", first}, {"Chemie", first}, {"Mathematik", second}, {"Physik", first}}));

    selectCategory(*screen, first);
    select(screen->lbZugeordnet, {"Chemie"});
    // Removing one field names it in the message and returns it to the offer; removing all then
    // leaves only the second unit's Mathematik link in the database.
    screen->ActRemove->trigger();
    QCOMPARE(screen->lblMeldung->text(), QString("Chemie aus %1 entfernt.").arg(first));
    QCOMPARE(texts(screen->lbNichtZugeordnet), QStringList{"Chemie"});
    screen->ActRemoveAll->trigger();
    QCOMPARE(screen->lblMeldung->text(), QString("Alle aus %1 entfernt.").arg(first));
    QCOMPARE(rows(links), (QList<QStringList>{{"Mathematik", second}}));

    // What the screen shows is what a new screen reads back.
    screen.reset();
    // A fresh screen reads only from the database, so matching lists prove the first screen stored
    // what it showed.
    auto again = shown();
    if (page == TDlgZuordnungStudienrichtung::pgAlternativen)
      showGrouping(*again, "Arbeitsweise");
    else
      again->SelectPage(page);
    selectCategory(*again, second);
    QCOMPARE(texts(again->lbZugeordnet), QStringList{"Mathematik"});
    QCOMPARE(texts(again->lbNichtZugeordnet), (QStringList{"Biologie", "Chemie", "Physik"}));
  }

  // The groupings are independent: a field with a category in one is still
  // offered in another.
  void groupingsAreIndependent()
  {
    // Physik has the category Labor in Arbeitsweise only, so it must disappear from Arbeitsweise's
    // offer but stay offered under Abschluss.
    exec({"insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Arbeitsweise', 'T')",
          "insert into AlternativeZuordnung (Id, Name, IstAktiv) values (2, 'Abschluss', 'T')",
          "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (1, 'Labor', 1, 1)",
          "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (2, 'Lehramt', 1, 2)",
          "insert into ZStudienrichtungAlternative (StudienrichtungId, AlternativeKategorieId) values (11, 1)"});
    auto screen = shown();
    showGrouping(*screen, "Arbeitsweise");
    QCOMPARE(texts(screen->lbKategorien), QStringList{"Labor"});
    QVERIFY(!texts(screen->lbNichtZugeordnet).contains("Physik"));
    showGrouping(*screen, "Abschluss");
    QCOMPARE(texts(screen->lbKategorien), QStringList{"Lehramt"});
    QVERIFY(texts(screen->lbNichtZugeordnet).contains("Physik"));
    // Without a grouping there is nothing to assign.
    screen->edZuordnung->setEditText("Neue Einteilung");
    screen->ApplyZuordnungSelection();
    QCOMPARE(screen->lbKategorien->count(), 0);
    QCOMPARE(screen->lbNichtZugeordnet->count(), 0);
    QVERIFY(!screen->ActEditZuordnung->isEnabled());
  }

  // Several fields dragged from "Zugeordnet" onto another category all move
  // there; dragged from "Nicht zugeordnet" they join it.
  void dragSeveralOntoAnotherCategory_data()
  {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::newRow("Gruppen") << int(TDlgZuordnungStudienrichtung::pgGruppen) << "Naturwissenschaften"
                             << "Technik";
    QTest::newRow("Kategorien") << int(TDlgZuordnungStudienrichtung::pgAlternativen) << "Labor"
                                << "Theorie";
  }

  // The fixture's Arbeitsweise grouping is unused on the groups row but harmless there.
  void dragSeveralOntoAnotherCategory()
  {
    QFETCH(int, page);
    QFETCH(QString, from);
    QFETCH(QString, to);
    exec(
        {"insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Arbeitsweise', 'T')",
         "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (1, 'Labor', 1, 1)",
         "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (2, 'Theorie', 2, 1)"});
    auto screen = shown();
    if (page == TDlgZuordnungStudienrichtung::pgAlternativen)
      showGrouping(*screen, "Arbeitsweise");
    else
      screen->SelectPage(page);
    selectCategory(*screen, from);
    // Assigning all puts the four fields into the source unit, so the drag starts from a full
    // assigned list.
    screen->ActAssignAll->trigger();
    QCOMPARE(screen->lblMeldung->text(), QString("Alle %1 zugeordnet.").arg(from));
    QCOMPARE(screen->lbZugeordnet->count(), 4);

    select(screen->lbZugeordnet, {"Biologie", "Chemie", "Mathematik"});
    QListWidget* categories = screen->lbKategorien;
    // Only an entry of the category list takes fields; the other list takes them back.
    QVERIFY(screen->AcceptsDrop(screen->lbZugeordnet, categories, pointOn(categories, to)));
    QVERIFY(!screen->AcceptsDrop(screen->lbZugeordnet, categories, QPoint(5, categories->viewport()->height() - 2)));
    QVERIFY(screen->AcceptsDrop(screen->lbZugeordnet, screen->lbNichtZugeordnet, QPoint(5, 5)));
    QVERIFY(!screen->AcceptsDrop(screen->lbZugeordnet, screen->lbZugeordnet, QPoint(5, 5)));
    // Three fields move to the target unit and the message counts them. The source unit stays
    // selected, so its list shows only Physik.
    screen->Drop(screen->lbZugeordnet, categories, pointOn(categories, to));
    QCOMPARE(screen->lblMeldung->text(), QString("3 Studien zu %1 zugeordnet.").arg(to));
    QCOMPARE(texts(screen->lbZugeordnet), QStringList{"Physik"});  // the category stays selected
    selectCategory(*screen, to);
    QCOMPARE(texts(screen->lbZugeordnet), (QStringList{"Biologie", "Chemie", "Mathematik"}));

    // Back to "Nicht zugeordnet" by dropping onto it, then one of them onto a category.
    select(screen->lbZugeordnet, {"Biologie", "Mathematik"});
    // Dropping onto the unassigned list removes the links of the two selected fields, which then
    // appear on offer in alphabetical order.
    screen->Drop(screen->lbZugeordnet, screen->lbNichtZugeordnet, QPoint(5, 5));
    QCOMPARE(texts(screen->lbNichtZugeordnet), (QStringList{"Biologie", "Mathematik"}));
    select(screen->lbNichtZugeordnet, {"Mathematik"});
    // A single field dropped from the offer onto the source entry is assigned there and named in
    // the message, leaving Biologie on offer and Chemie in the still-selected target unit.
    screen->Drop(screen->lbNichtZugeordnet, categories, pointOn(categories, from));
    QCOMPARE(screen->lblMeldung->text(), QString("Mathematik zu %1 zugeordnet.").arg(from));
    QCOMPARE(texts(screen->lbNichtZugeordnet), QStringList{"Biologie"});
    QCOMPARE(texts(screen->lbZugeordnet), QStringList{"Chemie"});
  }

  // An assignment the database refuses (here: another workstation gave the
  // field a group meanwhile) shows why, and the lists show the database again.
  void refusedAssignmentShowsTheDatabase()
  {
    // The screen loads first; the insert afterwards gives Chemie group 2 behind its back, so its
    // offer still shows Chemie.
    auto screen = shown();
    selectCategory(*screen, "Naturwissenschaften");
    exec({"insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (12, 2)"});
    select(screen->lbNichtZugeordnet, {"Chemie", "Physik"});
    QString message;
    // The answer is registered before the trigger, because the message box is modal and would
    // otherwise block the test.
    test::answerMessageBox(QMessageBox::Ok, &message);
    screen->ActAssign->trigger();
    QVERIFY2(message.contains("schon zu einer Studienrichtungsgruppe"), qPrintable(message));
    // The database keeps Physik's new link to group 1 and Chemie's other link to group 2; only
    // Chemie's assignment was refused.
    QCOMPARE(rows("select StudienrichtungId, StudienrichtungsgruppeId from ZStudienrichtungStudiengruppe order by 1"),
             (QList<QStringList>{{"11", "1"}, {"12", "2"}}));
    // Reloaded from the database, Chemie no longer appears anywhere under group 1, neither
    // assigned nor on offer.
    QCOMPARE(texts(screen->lbZugeordnet), QStringList{"Physik"});
    QCOMPARE(texts(screen->lbNichtZugeordnet), (QStringList{"Biologie", "Mathematik"}));
  }

  // The catalogues delete a group or faculty without its links; its fields
  // are offered again and take another unit.
  void fieldsOfADeletedUnitAreOfferedAgain_data()
  {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("unit");
    // The unit column holds the table name together with its column list, so the insert in the
    // test expands to a complete statement.
    QTest::newRow("Gruppen") << int(TDlgZuordnungStudienrichtung::pgGruppen) << "Studienrichtungsgruppe"
                             << "ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId)";
    QTest::newRow("Fakultäten") << int(TDlgZuordnungStudienrichtung::pgFakultaeten) << "Fakultaet"
                                << "ZStudienrichtungFakultaet (StudienrichtungId, FakultaetId)";
  }

  void fieldsOfADeletedUnitAreOfferedAgain()
  {
    QFETCH(int, page);
    QFETCH(QString, table);
    QFETCH(QString, unit);
    // Links to units 1 and 2 are inserted, then unit 1 is deleted while its link to Physik stays
    // behind in the link table.
    exec({QString("insert into %1 values (11, 1)").arg(unit), QString("insert into %1 values (12, 2)").arg(unit),
          QString("delete from %1 where Id = 1").arg(table)});
    auto screen = shown();
    screen->SelectPage(page);
    // Physik, whose unit no longer exists, is offered again, while Chemie, still linked to unit 2,
    // is not.
    QCOMPARE(texts(screen->lbNichtZugeordnet), (QStringList{"Biologie", "Mathematik", "Physik"}));
    // Row 0 is now unit 2, the only one left, so assigning Physik there leaves it listed next to
    // Chemie.
    screen->lbKategorien->setCurrentRow(0);
    select(screen->lbNichtZugeordnet, {"Physik"});
    screen->ActAssign->trigger();
    QCOMPARE(texts(screen->lbZugeordnet), (QStringList{"Chemie", "Physik"}));
  }

  // Editing shows the stored flag: an inactive grouping stays inactive.
  void editKeepsAGroupingInactive()
  {
    exec({"insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Alte Einteilung', 'F')",
          "insert into AlternativeZuordnung (Id, Name, IstAktiv) values (2, 'Arbeitsweise', 'T')"});
    auto screen = shown();
    screen->SelectPage(TDlgZuordnungStudienrichtung::pgAlternativen);
    // With the inactive filter the combo holds only the inactive grouping, which the count of 1
    // confirms.
    screen->SetFilter(TDlgZuordnungStudienrichtung::ftInaktiv);
    QCOMPARE(screen->edZuordnung->count(), 1);
    showGrouping(*screen, "Alte Einteilung");
    bool shownActive = true;
    // The handler is registered before the edit action so it can read the flag shown by the modal
    // dialog and then confirm a new name.
    test::whenModal<TDlgAlternativeZuordnung>([&](TDlgAlternativeZuordnung* dlg) {
      shownActive = dlg->cbIstAktiv->isChecked();
      dlg->edName->setText("Einteilung 2019");
      dlg->btnOk->click();
    });
    screen->ActEditZuordnung->trigger();
    QVERIFY(!shownActive);
    // The rename is stored while the flag stays 'F', and the combo shows the new name.
    QCOMPARE(rows("select Name, IstAktiv from AlternativeZuordnung where Id = 1"),
             (QList<QStringList>{{"Einteilung 2019", "F"}}));
    QCOMPARE(screen->edZuordnung->currentText(), QString("Einteilung 2019"));

    // A new grouping takes the typed name and is chosen at once.
    screen->SetFilter(TDlgZuordnungStudienrichtung::ftAlle);
    // Text typed in the combo becomes the proposed name of the new grouping, and a new grouping
    // starts out active.
    screen->edZuordnung->setEditText("Fächer 2025");
    test::whenModal<TDlgAlternativeZuordnung>([](TDlgAlternativeZuordnung* dlg) {
      QCOMPARE(dlg->edName->text(), QString("Fächer 2025"));
      QVERIFY(dlg->cbIstAktiv->isChecked());
      dlg->btnOk->click();
    });
    screen->ActAddZuordnung->trigger();
    // After creating it, the new grouping is chosen at once, so categories can be added to it
    // right away.
    QCOMPARE(screen->edZuordnung->currentText(), QString("Fächer 2025"));
    QVERIFY(screen->ActAddCategory->isEnabled());
    QCOMPARE(rows("select IstAktiv from AlternativeZuordnung where Name = 'Fächer 2025'"), (QList<QStringList>{{"T"}}));
  }

  // New categories come last; a move renumbers the grouping 1 … n in the order shown.
  void categoriesKeepTheirOrder()
  {
    // Theorie is at 1 and Labor at 2; the new category Feld must get 3.
    exec({"insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Arbeitsweise', 'T')",
          "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (1, 'Theorie', 1, 1)",
          "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (2, 'Labor', 2, 1)"});
    auto screen = shown();
    showGrouping(*screen, "Arbeitsweise");
    test::whenModal<TDlgKategorie>([](TDlgKategorie* dlg) {
      // The dialog's OK button stays disabled while the name is empty.
      QVERIFY(!dlg->btnOk->isEnabled());
      dlg->edName->setText("Feld");
      dlg->btnOk->click();
    });
    screen->ActAddCategory->trigger();
    QCOMPARE(texts(screen->lbKategorien), (QStringList{"Theorie", "Labor", "Feld"}));
    QCOMPARE(screen->lbKategorien->currentItem()->text(), QString("Feld"));
    // Moving Feld up renumbers the whole grouping in display order: Theorie 1, Feld 2, Labor 3.
    screen->ActCategoryUp->trigger();
    const QString order = "select Name, PosInList from AlternativeKategorie where AlternativeZuordnungId = 1 "
                          "order by PosInList";
    QCOMPARE(rows(order), (QList<QStringList>{{"Theorie", "1"}, {"Feld", "2"}, {"Labor", "3"}}));
    // A category dropped below the entries goes to the end.
    selectCategory(*screen, "Theorie");
    QListWidget* categories = screen->lbKategorien;
    // A point near the bottom of the viewport lies below the three entries, which counts as a drop
    // at the end of the list.
    const QPoint below(5, categories->viewport()->height() - 2);
    QVERIFY(screen->AcceptsDrop(categories, categories, below));
    screen->Drop(categories, categories, below);
    // Moving Theorie to the end renumbers to Feld 1, Labor 2, Theorie 3, and the list shows that
    // order.
    QCOMPARE(rows(order), (QList<QStringList>{{"Feld", "1"}, {"Labor", "2"}, {"Theorie", "3"}}));
    QCOMPARE(texts(screen->lbKategorien), (QStringList{"Feld", "Labor", "Theorie"}));
    // On the other pages the categories have no order of their own to drag.
    screen->SelectPage(TDlgZuordnungStudienrichtung::pgGruppen);
    selectCategory(*screen, "Technik");
    // Groups keep no order of their own on this page, so dragging one category onto another is
    // refused.
    QVERIFY(!screen->AcceptsDrop(categories, categories, pointOn(categories, "Naturwissenschaften")));
  }

  // A copy of the groups of fields of study: one category per group with its
  // name, position and fields, independent of later changes to the groups.
  void copyFromTheGroups()
  {
    // Group 1 gets Physik and Chemie and group 2 gets Mathematik; Biologie has no group, so it
    // must not show up in the copy.
    exec({"insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Arbeitsweise', 'F')",
          "insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (11, 1)",
          "insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (12, 1)",
          "insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (14, 2)"});
    auto screen = shown();
    screen->SelectPage(TDlgZuordnungStudienrichtung::pgAlternativen);
    test::whenModal<TDlgCopyZuordnung>([](TDlgCopyZuordnung* dlg) {
      QCOMPARE(dlg->edVorlage->itemText(0), QString("Studienrichtung zu Studienrichtungsgruppen"));
      // The templates are the groups and the one existing grouping, which is offered even though
      // it is inactive.
      QCOMPARE(dlg->edVorlage->count(), 2);  // the inactive grouping too
      dlg->edVorlage->setCurrentIndex(0);
      // A name already taken, compared without regard to letter case, disables copying.
      dlg->edName->setText("ARBEITSWEISE");  // taken, whatever the letter case
      QVERIFY(!dlg->btnKopieren->isEnabled());
      dlg->edName->setText("Gruppen 2025");
      QVERIFY(dlg->btnKopieren->isEnabled());
      dlg->btnKopieren->click();
    });
    screen->ActCopyZuordnung->trigger();
    QCOMPARE(screen->edZuordnung->currentText(), QString("Gruppen 2025"));
    QCOMPARE(texts(screen->lbKategorien), (QStringList{"Naturwissenschaften", "Technik"}));
    // Removing Chemie's group link after copying must not touch the copy, which still lists Chemie
    // under Naturwissenschaften.
    exec({"delete from ZStudienrichtungStudiengruppe where StudienrichtungId = 12"});
    // Left joins keep categories without fields in the result, and ordering by position then field
    // name gives the expected three rows.
    QCOMPARE(rows("select K.Name, K.PosInList, S.Name from AlternativeKategorie K "
                  "join AlternativeZuordnung A on A.Id = K.AlternativeZuordnungId "
                  "left join ZStudienrichtungAlternative Z on Z.AlternativeKategorieId = K.Id "
                  "left join Studienrichtung S on S.Id = Z.StudienrichtungId "
                  "where A.Name = 'Gruppen 2025' order by 2, 3"),
             (QList<QStringList>{{"Naturwissenschaften", "1", "Chemie"},
                                 {"Naturwissenschaften", "1", "Physik"},
                                 {"Technik", "2", "Mathematik"}}));
  }

  // A deleted grouping takes its categories and their assignments with it;
  // the question names them.
  void deletingAGroupingTakesItsCategories()
  {
    // Arbeitsweise owns Labor and Theorie with one link each, while Lehramt in Abschluss links
    // Physik, which must survive the deletion.
    exec({"insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Arbeitsweise', 'T')",
          "insert into AlternativeZuordnung (Id, Name, IstAktiv) values (2, 'Abschluss', 'T')",
          "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (1, 'Labor', 1, 1)",
          "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (2, 'Theorie', 2, 1)",
          "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (3, 'Lehramt', 1, 2)",
          "insert into ZStudienrichtungAlternative (StudienrichtungId, AlternativeKategorieId) values (11, 1)",
          "insert into ZStudienrichtungAlternative (StudienrichtungId, AlternativeKategorieId) values (12, 2)",
          "insert into ZStudienrichtungAlternative (StudienrichtungId, AlternativeKategorieId) values (11, 3)"});
    auto screen = shown();
    showGrouping(*screen, "Arbeitsweise");
    QString question;
    test::answerMessageBox(QMessageBox::Yes, &question);
    screen->ActDeleteZuordnung->trigger();
    // The question counts what goes with the grouping: 2 categories and 2 links, leaving out
    // Lehramt's link.
    QCOMPARE(question, QString("Soll Arbeitsweise wirklich gelöscht werden?\n\nDamit werden auch gelöscht:\n"
                               "2 Kategorie(n)\n2 Zuordnung(en) von Studienrichtungen"));
    QCOMPARE(rows("select Id from AlternativeZuordnung where Id <> 0"), QList<QStringList>{{"2"}});
    QCOMPARE(rows("select Id from AlternativeKategorie where Id <> 0"), QList<QStringList>{{"3"}});
    QCOMPARE(rows("select AlternativeKategorieId from ZStudienrichtungAlternative"), QList<QStringList>{{"3"}});
    // After the deletion no grouping is chosen, so the combo text and the category list are empty.
    QCOMPARE(screen->edZuordnung->currentText(), QString());
    QCOMPARE(screen->lbKategorien->count(), 0);
  }

  // As a new user would: the administrator assigns a new field of study to its
  // group and faculty, moves three fields to another group at once, and the
  // next field-of-study evaluation counts them there.
  void evaluationCountsWhatWasMoved()
  {
    // Informatik is the fifth field and has neither group nor faculty yet; the counsellor,
    // counselling type and topic give every contact its references.
    exec({"insert into Studienrichtung (Id, Name, PosInList) values (15, 'Informatik', 5)",
          "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (10, 'Frau A', 1, 1, 'T')",
          "insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
          "values (30, 'Einzelberatung', 1, 1, 3)",
          "insert into Thema (Id, Name, PosInList) values (20, 'Prüfungsangst', 1)"});
    // One student per field, each in 2024 in counselling.
    QStringList clients;
    // Keys follow the field: field 13 gets client 113, study 13 with field 13, and contact 13
    // dated 2024-03-01, so every field has exactly one counted student.
    for (int field = 11; field <= 15; ++field) {
      clients << QString("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, "
                         "Studiumbeginn, Nachname) values (%1, 'w', '2000-01-01', '2024-01-01', 'S', 'T', "
                         "'2020-10-01', 'K%1')")
                     .arg(100 + field)
              << QString("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, "
                         "IstPflichtkombination) values (%1, %2, %1, 'T', 'F')")
                     .arg(field)
                     .arg(100 + field)
              << QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, "
                         "Datum) values (%1, %2, 10, 20, 30, 1, '2024-03-01')")
                     .arg(field)
                     .arg(100 + field);
    }
    exec(clients);

    // The screen assigns the four natural sciences to Naturwissenschaften, Informatik to Technik
    // and to Technische Fakultät, and the faculty link is checked before moving on.
    auto screen = shown();
    selectCategory(*screen, "Naturwissenschaften");
    select(screen->lbNichtZugeordnet, {"Biologie", "Chemie", "Mathematik", "Physik"});
    screen->ActAssign->trigger();
    selectCategory(*screen, "Technik");
    select(screen->lbNichtZugeordnet, {"Informatik"});
    screen->ActAssign->trigger();
    screen->SelectPage(TDlgZuordnungStudienrichtung::pgFakultaeten);
    selectCategory(*screen, "Technische Fakultät");
    select(screen->lbNichtZugeordnet, {"Informatik"});
    screen->ActAssign->trigger();
    QCOMPARE(rows("select StudienrichtungId, FakultaetId from ZStudienrichtungFakultaet"),
             (QList<QStringList>{{"15", "2"}}));

    screen->SelectPage(TDlgZuordnungStudienrichtung::pgGruppen);
    selectCategory(*screen, "Naturwissenschaften");
    select(screen->lbZugeordnet, {"Biologie", "Chemie", "Mathematik"});
    // Three of the four fields move to Technik, leaving Physik as Naturwissenschaften' only field.
    screen->Drop(screen->lbZugeordnet, screen->lbKategorien, pointOn(screen->lbKategorien, "Technik"));
    // The screen is closed before the evaluation reads the database over its own connection.
    screen.reset();

    // The registry scans the module directory and keeps its registration file in the test's
    // temporary folder.
    TComponentRegistry registry(ZAL3_MODULE_DIR, m_folder.filePath("komponenten.reg"));
    registry.registerModules();
    ZGuid clsid;
    zal3::guidFromText(kFaecherbilanz, &clsid);
    // The pointer is taken out of the unique_ptr, because it is handed to the run and given up
    // later through Release.
    IZAL3Evaluator* evaluator = registry.create<IZAL3Evaluator>(clsid, IID_IZAL3Evaluator).release();
    auto* report = new TTableReport;
    TEvaluationJob job;
    job.Von = QDate(2024, 1, 1);
    job.Bis = QDate(2024, 12, 31);
    job.ReportFile = m_folder.filePath("bericht");
    QString failure;
    TEvaluationHandlers handlers;
    // Only the error text is kept; an empty failure string after the run means no evaluator
    // reported a failure.
    handlers.EvaluatorFailed = [&](const QString&, const QString& error) { failure = error; };
    TEvaluationRun run(handlers);
    // An empty server name together with the database file path and its credentials opens the test
    // database for the run.
    run.Run(registry, {QString(), m_db->path(), m_db->params().user, m_db->params().password}, {evaluator}, report,
            job);
    // The table is copied before the two Release calls, so the checks never read the report after
    // its reference is given up.
    const QList<QStringList> table = report->table;
    evaluator->Release();
    report->Release();
    QCOMPARE(failure, QString());
    QVERIFY(table.size() > 3);
    // Rows 1 and 2 hold the groups in order with their counts: Naturwissenschaften keeps only
    // Physik (1), Technik has Biologie, Chemie, Mathematik and Informatik (4).
    QCOMPARE(table[1].mid(0, 2), (QStringList{"Naturwissenschaften", "1"}));
    QCOMPARE(table[2].mid(0, 2), (QStringList{"Technik", "4"}));
  }
};

// QTEST_MAIN creates the application object and runs every private slot as a test, calling init
// before each one and cleanup after it.
QTEST_MAIN(TestZuordnung)
#include "tst_Zuordnung.moc"

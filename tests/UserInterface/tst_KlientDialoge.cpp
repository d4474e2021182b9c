// The client screens offscreen over a real embedded database: the master data
// with its four pages, a save that fails and is retried, quick creation with the
// returning inactive client and the number check, the list with its masks and
// delete, the search and the selection by last counsellor.
#include "BusinessObjects/BOBerechtigung.h"
#include "BusinessObjects/BOKlient.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgKlientInfo.h"
#include "UserInterface/DlgKlientLetzterBetreuer.h"
#include "UserInterface/DlgKlientListe.h"
#include "UserInterface/DlgKlientQuickCreate.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "UserInterface/DlgSelectExportVorlage.h"
#include "UserInterface/ExportVorlagen.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"
#include "support/Workbook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>
#include <optional>

// One contact of the client of the record sheet: weekly, every fifth week a group date.
struct Kontakt {
  QDate datum;
  int betreuer;
  char art;
  int beratungsart;
  int einheit;
  // For each single contact the topic goes to the sheet's column O, and its name is counted on the
  // person sheet.
  int thema;     // the topic's key and position
  // The note is written to column L as text, so a formula-like note such as "=1+1" has to arrive
  // as a string.
  QString text;  // the note of a single contact, the group kind of a group date
};

// Forty contacts: single ones of every kind of counselling with topic 3 twenty
// times, 2 ten times, 1 five times; the own counsellor's (1) are every fourth
// single contact and every other group date.
QList<Kontakt> vierzigKontakte()
{
  // The contacts are seven days apart. They are inserted in this order, so list index i is sheet
  // row 4 + i.
  QList<Kontakt> kontakte;
  // Separate counters let the single contacts cycle through kinds, units and topics independently
  // of the interleaved group dates.
  int einzel = 0, gruppe = 0;
  for (int i = 0; i < 40; ++i) {
    const QDate datum = QDate(2024, 1, 8).addDays(7 * i);
    // i % 8 == 7 makes indices 7, 15, 23, 31 and 39 group dates: five of forty, leaving
    // thirty-five single contacts.
    if (i % 8 == 7) {
      // Group dates 0, 2 and 4 go to counsellor 1, so three group dates belong to the own
      // counsellor. Kind 1, unit 2 and topic 1 are those of group kind 1 from initTestCase.
      kontakte << Kontakt{datum, gruppe++ % 2 == 0 ? 1 : 2, 'G', 1, 2, 1, "Lerngruppe"};
      continue;
    }
    // e runs from 0 to 34. Kind e % 10 + 1 cycles 1 to 10 and the unit e % 3 + 1 cycles 1 to 3.
    const int e = einzel++;
    // Counsellor 1 gets e = 0, 4, ..., 32, which is nine single contacts. With the three group
    // dates that makes the twelve own contacts counted in recordSheetOfFortyContacts.
    kontakte << Kontakt{datum,
                        e % 4 == 0 ? 1 : 2,
                        'E',
                        e % 10 + 1,
                        e % 3 + 1,
                        e < 20 ? 3 : (e < 30 ? 2 : 1),
                        e == 0 ? QString("=1+1") : QString("Gespräch %1").arg(e + 1)};
  }
  // Of counsellor 1's single contacts, e = 0 to 16 have topic 3 (five), e = 20, 24 and 28 have
  // topic 2 (three), and e = 32 has topic 1. The restricted sheet's counts 5 and 3 come from this.
  return kontakte;
}

// Test functions run one after another against one embedded database created in initTestCase. init
// empties the client tables before each function, while the lookup rows and the global state
// persist.
class TestKlientDialoge : public QObject {
  Q_OBJECT

  QTemporaryDir m_home;
  // Receives every file URL the dialogs hand to the desktop, through the open slot, instead of any
  // real opening.
  QList<QUrl> m_opened;
  // Passed to TGlobalState as its folder. The built-in export templates are installed into the
  // state's template folder.
  QTemporaryDir m_folder;
  // Held in an optional so the temporary database is created in initTestCase, after the
  // environment has been redirected.
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TGlobalState> m_state;
  // The database layer the dialogs reach through TDatabaseLayer::SetCurrent, and through which
  // exec writes.
  TDatabaseLayerIBX m_layer;

  // Reads through a separate attachment to the same database, not through the data module the
  // dialogs use.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }
  // QList::value returns a default value out of range, so an empty result yields an empty string
  // rather than failing.
  QString value(const QString& sql) { return rows(sql).value(0).value(0); }
  // Compared before and after a refused save to show that no table gained or lost a row.
  QList<QStringList> tableSizes()
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::tableSizes(db);
  }
  // Writes go through the layer and the main data module's transaction, the path the dialogs use
  // for their own statements.
  void exec(const QString& sql)
  {
    m_layer.Execute([&] { fb::Query(m_state->DMMain()->Transaction(), sql, fb::Query::ParamMode::Off).execute(); });
  }
  // Adds a permission carrying the right's code to the global state. init clears the permissions
  // and grants only the places right.
  void grant(velmora::Right right)
  {
    auto r = std::make_unique<TBOBerechtigung>();
    r->RechtCode = velmora::Code(right);
    m_state->Berechtigungen().Add(std::move(r));
  }
  // A restricted user sees only the data of the counsellor set here, as the session page and
  // record sheet checks show.
  void actAs(int betreuer, bool restricted)
  {
    m_state->AktuellerAnwender().BetreuerId = betreuer;
    m_state->AktuellerAnwender().IstEingeschraenkt = restricted;
  }
  // The static counter starts at 5000 and is never reset, so ids stay unique across test functions
  // even though init deletes the rows; the first client gets 5001.
  int addClient(const QString& nachname, const QString& vorname, const QString& nummer, bool aktiv = true)
  {
    static int id = 5000;
    ++id;
    exec(QString("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, Nummer, Nachname, "
                 "Vorname, Passwort) values (%1, 'w', '2001-05-04', '2024-10-01', 'S', '%2', '%3', '%4', '%5', '')")
             .arg(id)
             .arg(aktiv ? "T" : "F", nummer, nachname, vorname));
    // Callers keep the id to open the dialog on this client or to compare with a dialog's result.
    return id;
  }
  // Each session uses topic 1, kind 1 and appointment kind 1, so only the counsellor, date, units
  // and note vary.
  void addSession(int klient, int betreuer, const QString& datum, int einheit, const QString& anmerkung = "")
  {
    // Its own counter from 0, so the first session gets Id 1.
    static int id = 0;
    exec(QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
                 "Anmerkung, TerminartId) values (%1, %2, %3, 1, 1, %4, '%5', '%6', 1)")
             .arg(++id)
             .arg(klient)
             .arg(betreuer)
             .arg(einheit)
             .arg(datum, anmerkung));
  }
  // One counter value serves as the Id and list position of the group date and as the Id of the
  // client's link to it, or as the single contact's Id.
  void addKontakt(int klient, const Kontakt& k)
  {
    static int id = 1000;
    ++id;
    // 'G' creates a group date of group kind 1 plus the link of the client to it. The contact's
    // text is not stored, so the group kind's name is what dialogs show for it.
    if (k.art == 'G') {
      exec(QString("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv) "
                   "values (%1, 'Termin', %1, 1, %2, %3, '%4', 'T')")
               .arg(id)
               .arg(k.einheit)
               .arg(k.betreuer)
               .arg(k.datum.toString(Qt::ISODate)));
      // Without this link the group date would not count as one of the client's contacts.
      exec(QString("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (%1, %1, %2)").arg(id).arg(klient));
    } else {
      exec(QString("insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, "
                   "Anmerkung, TerminartId) values (%1, %2, %3, %4, %5, %6, '%7', '%8', 1)")
               .arg(id)
               .arg(klient)
               .arg(k.betreuer)
               .arg(k.thema)
               .arg(k.beratungsart)
               .arg(k.einheit)
               .arg(k.datum.toString(Qt::ISODate), k.text));
    }
  }
  // "Ex&cel" with the first template of the chooser; the workbook the desktop was asked to open.
  QString excel(TDlgKlientStammdaten& d)
  {
    // Cleared so only the URL opened by this click counts.
    m_opened.clear();
    // The handler runs when the chooser opens modally; Return on its template list takes the first
    // template.
    test::whenModal<TDlgSelectExportVorlage>(
        [](TDlgSelectExportVorlage* dlg) { QTest::keyClick(dlg->lbVorlagen, Qt::Key_Return); });
    d.btnExcel->click();
    // Anything but exactly one opened URL gives an empty string, which callers take as "no
    // workbook".
    return m_opened.size() == 1 ? m_opened[0].toLocalFile() : QString();
  }
  // Exported workbooks are expected in this folder under the documents location.
  static QString exportFolder()
  {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velmora-Exporte";
  }
  // Five rounds of event processing let events posted while showing or switching pages run before
  // anything is checked.
  static void settle()
  {
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }
  // Id -1 opens the dialog for a new client. Id and page are set before show, so the first display
  // already loads that client and tab.
  std::unique_ptr<TDlgKlientStammdaten> opened(int klientId, int page = 0)
  {
    auto dlg = TDlgBase::Create<TDlgKlientStammdaten>(nullptr);
    // A failed save leaves the dialog's client at -1, so the next save inserts again.
    dlg->SetKlientId(klientId);
    dlg->SetPageIndex(page);
    dlg->show();
    settle();
    return dlg;
  }
  static TDlgKlientInfoStudium* studium(TDlgKlientStammdaten& d)
  {
    // The casts rely on the page order person, studies, other, sessions, with indices 0 to 3.
    return static_cast<TDlgKlientInfoStudium*>(d.Page(1));
  }
  static TDlgKlientInfoSonstiges* sonstiges(TDlgKlientStammdaten& d)
  {
    return static_cast<TDlgKlientInfoSonstiges*>(d.Page(2));
  }
  static TDlgKlientInfoSitzung* sitzungen(TDlgKlientStammdaten& d)
  {
    return static_cast<TDlgKlientInfoSitzung*>(d.Page(3));
  }
  // Types a whole client as a new user would: every page, a new place, two studies.
  void typeClient(TDlgKlientStammdaten& d)
  {
    TDlgKlientPerson* p = d.Person();
    p->edPseudonym->setText("Lila");
    p->edNachname->setText("Öztürk-Maier");
    p->edVorname->setEditText("Ayşe");
    // A short date form; after saving and reopening, shown() reports "03.02.2025".
    p->edAnlageDatum->setText("3.2.2025");
    p->edNummer->setText("2025/4");
    p->edFamilienstand->setCurrentIndex(p->edFamilienstand->findText("ledig"));
    // Index 2 of the sex list. The stored value is compared only through the reopened dialog's
    // text.
    p->edGeschlecht->setCurrentIndex(2);
    p->edGeburtsdatum->setText("28.02.2003");
    p->edStaatsbuergerschaft->setEditText("Türkei");
    p->edPasswort->setText("Sonnenblume");
    p->edStrasse->setEditText("Universitätsstraße 65");
    // Postcode and place are not in the Ort table yet, so saving creates a place, which needs the
    // places right granted in init.
    p->edPLZ->setEditText("9020");
    p->edOrt->setEditText("Klagenfurt");
    p->edTelefon->setPlainText("0664 1234567");
    p->edEMail->setPlainText("ayse@example.org");
    p->edMedikamente->setText("keine");
    p->edBefunde->setText("Schlafstörung");
    p->edInBehandlungBei->setText("Dr. Wolf");
    p->edInformationsQuelle->setText("Homepage");
    p->edBetreuer->setEditText("Anna Berger");
    p->edHinweis->setText("nur vormittags");
    TDlgKlientInfoStudium* s = studium(d);
    // The study page is made current before its list is filled.
    d.tcPages->setCurrentIndex(1);
    s->edStatus->setCurrentIndex(TDlgKlientInfoStudium::stStudent);
    // Study year 2 with a begin of 1.10.2024 makes the stored study begin one year earlier,
    // 01.10.2023.
    s->edStudienjahr->setText("2");
    s->edBeginnDatum->setText("1.10.2024");
    s->edStudienrichtung->setEditText("Psychologie");
    s->cbHauptfach->setChecked(true);
    // Each click adds a row to lvStudien with the current field of study and flags. Two clicks
    // become two GewaehltesStudium rows.
    s->btnHinzufuegen->click();
    s->edStudienrichtung->setEditText("Informatik");
    // The second study is not a main subject but a compulsory combination.
    s->cbHauptfach->setChecked(false);
    s->cbPflichtkombination->setChecked(true);
    s->btnHinzufuegen->click();
    s->mmAlteStudien->setPlainText("Jus");
    s->edZiel->setCurrentIndex(2);
    s->edWechsel->setCurrentIndex(1);
    TDlgKlientInfoSonstiges* o = sonstiges(d);
    o->edInternUeberwiesenAn->setText("Frau Berger");
    o->edExternUeberwiesenAn->setText("Ambulanz");
    o->mmAnmerkungen->setPlainText("kommt über die ÖH");
    o->edInterneGruppenteilnahme->setText("Lerngruppe WS");
    o->edAufklaerung->setText("ja");
    o->mmSonstigeRahmenbedingungen->setPlainText("wöchentlich");
  }
  // What the pages show, one text per control.
  QStringList shown(TDlgKlientStammdaten& d)
  {
    TDlgKlientPerson* p = d.Person();
    TDlgKlientInfoStudium* s = studium(d);
    TDlgKlientInfoSonstiges* o = sonstiges(d);
    // Checkboxes become words so that a changed state shows up in the compared list.
    QStringList out{p->edPseudonym->text(),
                    p->edNachname->text(),
                    p->edVorname->currentText(),
                    p->edAnlageDatum->text(),
                    p->edNummer->text(),
                    p->edFamilienstand->currentText(),
                    p->edGeschlecht->currentText(),
                    p->edGeburtsdatum->text(),
                    p->edStaatsbuergerschaft->currentText(),
                    p->edPasswort->text(),
                    p->edStrasse->currentText(),
                    p->edPLZ->currentText(),
                    p->edOrt->currentText(),
                    p->edTelefon->toPlainText(),
                    p->edEMail->toPlainText(),
                    p->edMedikamente->text(),
                    p->edBefunde->text(),
                    p->edInBehandlungBei->text(),
                    p->edInformationsQuelle->text(),
                    p->edBetreuer->currentText(),
                    p->cbAktiv->isChecked() ? "aktiv" : "inaktiv",
                    p->edHinweis->text(),
                    s->edStatus->currentText(),
                    s->cbFertig->isChecked() ? "fertig" : "",
                    s->edStudienjahr->text(),
                    s->edBeginnDatum->text(),
                    s->mmAlteStudien->toPlainText(),
                    s->edZiel->currentText(),
                    s->edWechsel->currentText(),
                    o->edInternUeberwiesenAn->text(),
                    o->edExternUeberwiesenAn->text(),
                    o->mmAnmerkungen->toPlainText(),
                    o->edInterneGruppenteilnahme->text(),
                    o->edAufklaerung->text(),
                    o->mmSonstigeRahmenbedingungen->toPlainText()};
    // The studies follow the 35 fixed entries, one per row as "column0/column1/column2", so their
    // number and order are compared too.
    for (int i = 0; i < s->lvStudien->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = s->lvStudien->topLevelItem(i);
      out << QString("%1/%2/%3").arg(item->text(0), item->text(1), item->text(2));
    }
    return out;
  }

public slots:
  // Named as a string in setUrlHandler, so it has to stay a slot with this signature.
  void open(const QUrl& url) { m_opened << url; }

private slots:
  void initTestCase()
  {
    // Filled workbooks go into the test's home; the desktop opens nothing.
    qputenv("HOME", m_home.path().toUtf8());
    // Redirects the configuration into the temporary home as well, so settings the dialogs write
    // stay there.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(".config").toUtf8());
    // Every file URL handed to QDesktopServices now lands in open() and m_opened.
    QDesktopServices::setUrlHandler("file", this, "open");
    m_db.emplace();
    // The state is registered globally because the dialogs reach it without being given it.
    m_state = std::make_unique<TGlobalState>(m_folder.path());
    TGlobalState::Register(m_state.get());
    auto dm = std::make_unique<TDMMain>();
    dm->SetDBPath(m_db->path());
    // The data module connects to the temporary database before the state takes ownership of it.
    dm->Connect();
    m_state->SetDMMain(std::move(dm));
    // Clients are shown by name. incompletePagesAreNamed switches this on for a moment and back.
    m_state->SetKlientNurAlsNummer(false);
    m_layer.SetDMMain(m_state->DMMain());
    m_layer.SetKlientNurAlsNummer(false);
    RegisterDataModules(m_layer);
    // From here the dialogs' reads and writes go through m_layer.
    TDatabaseLayer::SetCurrent(&m_layer);
    // User 1 acting as counsellor 2, unrestricted. init restores this after tests that act as
    // counsellor 1.
    m_state->AktuellerAnwender().SetId(1);
    actAs(2, false);
    // Counsellors 1 and 2. Which counsellor is the own one, and whose last session counts, rests
    // on these ids.
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Anna Berger', 1, 1, 'T')");
    exec("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (2, 'Bernd Huber', 2, 1, 'T')");
    exec("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    exec("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
         "values (1, 'Einzelberatung', 1, 1, 1)");
    // Group kind 1 carries topic 1 and kind 1, which group dates report in the session list and on
    // the record sheet.
    exec("insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values (1, 'Lerngruppe', 1, 1, 1)");
    exec("insert into Familienstand (Id, Name, PosInList) values (1, 'ledig', 1)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (1, 'Psychologie', 1)");
    exec("insert into Studienrichtung (Id, Name, PosInList) values (2, 'Informatik', 2)");
    exec("insert into Thema (Id, Name, PosInList) values (2, 'Arbeitsstörung', 2)");
    exec("insert into Thema (Id, Name, PosInList) values (3, 'Selbstwert', 3)");
    // Together with kind 1 this gives kinds 1 to 11. Kind 11 exists in the table yet has no sheet
    // column, which the unknown-kind check relies on.
    for (int id = 2; id <= 11; ++id)  // the record sheet knows the kinds 1 to 10
      exec(QString("insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) "
                   "values (%1, 'Beratungsart %1', %1, 1, 1)")
               .arg(id));
    // Gives the export chooser at least one template, the first of which excel() takes.
    velmora::InstallBuiltInTemplates(m_state->TemplateFolder());
  }

  void cleanupTestCase()
  {
    // Torn down in reverse order of initTestCase.
    QDesktopServices::unsetUrlHandler("file");
    TDatabaseLayer::SetCurrent(nullptr);
    TGlobalState::Unregister(m_state.get());
  }

  void init()
  {
    // Contacts, group links and studies are deleted before the clients they refer to. Rows with Id
    // 0 in GruppeTermin and Ort are kept.
    for (const char* table : {"Einzelkontakt", "GruppeKontakt", "GruppeKlient", "GruppeTermin where Id <> 0",
                              "GewaehltesStudium", "BekannterKlient", "Klient", "Ort where Id <> 0"})
      exec(QString("delete from %1").arg(table));
    // Some tests clear or add rights and switch the user, so every test function starts from the
    // places right and counsellor 2, unrestricted.
    m_state->Berechtigungen().Clear();
    grant(velmora::Right::Orte);
    actAs(2, false);
  }

  // A new client through all pages, stored, and shown again exactly as typed.
  void newClientSavedAndReopened()
  {
    // A new dialog, filled on every page, must be complete; otherwise the failure message names
    // the incomplete pages.
    auto d = opened(-1);
    typeClient(*d);
    QVERIFY2(d->btnUebernehmen->isEnabled(), qPrintable(d->IncompletePages()));
    // Captured before saving, to be compared with what the reopened dialog loads.
    const QStringList typed = shown(*d);
    d->btnUebernehmen->click();
    // Saving assigns the database id to the dialog's client.
    const int id = d->Klient().Id();
    QVERIFY(id > 0);
    QVERIFY(d->isVisible());  // "Übernehmen" keeps the dialog open
    // Exactly one place row was created from the typed postcode and name, and the client refers to
    // it.
    QCOMPARE(value("select count(*) from Ort where Name = 'Klagenfurt' and PLZ = '9020'"), "1");
    QCOMPARE(value(QString("select O.Name from EinzelKlient K join Ort O on O.Id = K.OrtId where K.Id = %1").arg(id)),
             "Klagenfurt");
    // The second study year began on 1.10.2024: the study on 1.10.2023.
    QCOMPARE(value(QString("select StudiumBeginn from EinzelKlient where Id = %1").arg(id)), "01.10.2023");
    d->btnUebernehmen->click();  // again: the place is now known, nothing is doubled
    QCOMPARE(value("select count(*) from Ort where Name = 'Klagenfurt'"), "1");
    QCOMPARE(value("select count(*) from EinzelKlient"), "1");
    // "OK" saves and closes.
    d->btnOk->click();
    QVERIFY(!d->isVisible());

    // A fresh dialog loads everything from the database, so any field not stored would differ from
    // the typed list.
    auto again = opened(id);
    QStringList expected = typed;
    expected[24] = "1";           // study year 1 ...
    expected[25] = "01.10.2023";  // ... began when the study began
    // Dates typed in short form come back as dd.MM.yyyy.
    expected[3] = "03.02.2025";
    expected[7] = "28.02.2003";
    QCOMPARE(shown(*again), expected);
    QCOMPARE(again->GetNachname(), QString("Öztürk-Maier"));
  }

  // The first insert of a study is refused: nothing is stored, nothing typed is lost,
  // and the next "Übernehmen" stores the client once, linked to a place that exists.
  void failedSaveKeepsEverythingAndRetryStoresOnce()
  {
    // The generator starts at 0, so gen_id returns 1 on the first insert into GewaehltesStudium
    // and the trigger raises the exception only then. Later inserts get 2 and pass.
    exec("create exception E_ERSTER_VERSUCH 'Die Datenbank lehnt ab'");
    exec("create generator G_VERSUCHE");
    exec("create trigger TRIG_ERSTER_VERSUCH for GewaehltesStudium active before insert position 1 as "
         "begin if (gen_id(G_VERSUCHE, 1) = 1) then exception E_ERSTER_VERSUCH; end");
    // The guard drops the objects even when a check fails and leaves early, so later tests insert
    // studies normally. The trigger is dropped first because it uses the generator and exception.
    auto cleanup = qScopeGuard([&] {
      exec("drop trigger TRIG_ERSTER_VERSUCH");
      exec("drop generator G_VERSUCHE");
      exec("drop exception E_ERSTER_VERSUCH");
    });
    auto d = opened(-1);
    typeClient(*d);
    const QStringList typed = shown(*d);
    // Taken before the attempt, to show the refused save left every table as it was, the client
    // and new place included.
    const QList<QStringList> before = tableSizes();
    QString error;
    // The next message box is answered with Ok and its text is captured.
    test::answerMessageBox(QMessageBox::Ok, &error);
    d->btnUebernehmen->click();
    QVERIFY2(error.contains("Die Datenbank lehnt ab"), qPrintable(error));
    QCOMPARE(tableSizes(), before);
    QVERIFY(d->isVisible());
    QCOMPARE(shown(*d), typed);
    // The id stays -1, so the retry inserts the client rather than updating a row that does not
    // exist.
    QCOMPARE(d->Klient().Id(), -1);

    // The generator now returns 2 for each study, so "OK" stores the client, both studies and one
    // place, and closes.
    d->btnOk->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(value("select count(*) from EinzelKlient"), "1");
    QCOMPARE(value("select count(*) from GewaehltesStudium"), "2");
    QCOMPARE(value("select count(*) from Ort where Id <> 0"), "1");
    QCOMPARE(value("select count(*) from EinzelKlient K join Ort O on O.Id = K.OrtId"), "1");
  }

  // Another workstation changed the client meanwhile: "Abbrechen" keeps the typed
  // name and stores nothing, "Neu laden" shows what the other one stored.
  void concurrentChangeIsNeitherOverwrittenNorLost()
  {
    auto d = opened(-1);
    typeClient(*d);
    d->btnUebernehmen->click();
    // The client now exists, so the next save checks whether it changed in the database since
    // loading.
    const int k = d->Klient().Id();
    QVERIFY(k > 0);
    const QString stored = QString("select Nachname from EinzelKlient where Id = %1").arg(k);
    d->Person()->edNachname->setText("Berger-Hofer");
    // Changes the stored row behind the dialog's back, as another workstation would.
    exec(QString("update EinzelKlient set Nachname = 'Hofer' where Id = %1").arg(k));
    QString text;
    // Cancel is the answer that keeps the typed data and stores nothing.
    test::answerMessageBox(QMessageBox::Cancel, &text);
    d->btnOk->click();
    QVERIFY2(text.contains("an einem anderen Arbeitsplatz geändert"), qPrintable(text));
    QVERIFY(d->isVisible());
    QCOMPARE(d->Person()->edNachname->text(), QString("Berger-Hofer"));
    QCOMPARE(value(stored), "Hofer");

    // Discard reloads the stored values into the dialog, replacing the typed name.
    test::answerMessageBox(QMessageBox::Discard);
    d->btnUebernehmen->click();
    QCOMPARE(d->Person()->edNachname->text(), QString("Hofer"));
    // After the reload the dialog's state matches the database, so "OK" saves without a conflict.
    d->Person()->edNachname->setText("Hofer-Berger");
    d->btnOk->click();
    QVERIFY(!d->isVisible());
    QCOMPARE(value(stored), "Hofer-Berger");
  }

  void incompletePagesAreNamed()
  {
    auto d = opened(-1);
    // No family name yet, and a student (the default) without a main subject.
    QCOMPARE(d->IncompletePages(), QString("Person Studium"));
    QVERIFY(!d->btnOk->isEnabled() && !d->btnUebernehmen->isEnabled());
    // The reason is shown on the panel around the button.
    QCOMPARE(d->pnOk->toolTip(), QString("Unvollständige Angaben: Person Studium"));
    d->Person()->edPseudonym->setText("Lila");  // a pseudonym identifies as well
    QCOMPARE(d->IncompletePages(), QString("Studium"));
    // Status "Werber" needs no main subject, so the study page becomes complete.
    studium(*d)->edStatus->setCurrentIndex(TDlgKlientInfoStudium::stWerber);
    QCOMPARE(d->IncompletePages(), QString());
    QVERIFY(d->btnOk->isEnabled());
    QVERIFY(d->pnUebernehmen->toolTip().isEmpty());
    // Without surname and pseudonym the person page is incomplete again, and both panels carry the
    // reason.
    d->Person()->edPseudonym->clear();
    QCOMPARE(d->pnUebernehmen->toolTip(), QString("Unvollständige Angaben: Person"));

    // An unknown place can only be created with the right for places.
    d->Person()->edNachname->setText("Muster");
    d->Person()->edPLZ->setEditText("8010");
    d->Person()->edOrt->setEditText("Graz");
    // A new place counts as valid while the places right is held.
    QVERIFY(d->btnOk->isEnabled());
    m_state->Berechtigungen().Clear();
    // The actions are recomputed by hand after the rights change, so the unknown place now makes
    // the person page incomplete.
    d->UpdateActions();
    QCOMPARE(d->IncompletePages(), QString("Person"));

    // With clients shown by number, the number identifies, the name does not.
    m_state->SetKlientNurAlsNummer(true);
    // The place fields are emptied so only the identification rule decides validity.
    d->Person()->edPLZ->setEditText("");
    d->Person()->edOrt->setEditText("");
    QVERIFY(!d->Person()->InfoIsValid());
    d->Person()->edNummer->setText("17");
    QVERIFY(d->Person()->InfoIsValid());
    // Restored, because the flag lives in the shared global state.
    m_state->SetKlientNurAlsNummer(false);
  }

  // A student switched to "Werber" keeps no studies; a new client starts with the user's default status.
  void werberKeepsNoStudies()
  {
    auto d = opened(-1);
    // With no input the status is student.
    QCOMPARE(studium(*d)->edStatus->currentIndex(), int(TDlgKlientInfoStudium::stStudent));  // default: student
    typeClient(*d);
    d->btnUebernehmen->click();
    const int id = d->Klient().Id();
    QCOMPARE(value(QString("select count(*) from GewaehltesStudium where KlientId = %1").arg(id)), "2");
    // Switching to "Werber" and saving deletes the client's study rows and empties the list.
    studium(*d)->edStatus->setCurrentIndex(TDlgKlientInfoStudium::stWerber);
    d->btnUebernehmen->click();
    QCOMPARE(value(QString("select count(*) from GewaehltesStudium where KlientId = %1").arg(id)), "0");
    QCOMPARE(studium(*d)->lvStudien->topLevelItemCount(), 0);
  }

  void pagesAtLargerFonts()
  {
    // A long place name, to check the person page's width at larger font sizes.
    exec("insert into Ort (Id, Name, PosInList, PLZ) values (1, 'Klagenfurt am Wörthersee', 1, '9020')");
    const int k = addClient("Öztürk-Maier", "Ayşe", "2025/4");
    addSession(k, 1, "2024-03-01", 2);
    auto d = opened(k);
    for (int size : {10, 12}) {
      // The action is triggered until the size is reached, so the pass at 12 continues from 10.
      while (d->CurrentFontSize() < size)
        d->ActIncreaseFontSizeNeu()->trigger();
      for (int page = 0; page < 4; ++page) {
        d->tcPages->setCurrentIndex(page);
        settle();
        // One screenshot per page and size.
        test::screenshot(d.get(), QString("klientenstammdaten-%1-%2pt").arg(page).arg(size));
        // Every caption and field of the page lies inside the dialog.
        for (QWidget* w : d->Page(page)->findChildren<QWidget*>())
          if (w->isVisible() && !w->isWindow())
            QVERIFY2(d->rect().contains(QRect(w->mapTo(d.get(), QPoint()), w->size())),
                     qPrintable(QString("%1 at %2 pt").arg(w->objectName()).arg(size)));
      }
    }
    // Returns to the default font size after the checks.
    d->ResetFontSize();
  }

  // A restricted user sees the own counsellor's sessions only; two alike sessions are two rows.
  void sessionsPage()
  {
    const int k = addClient("Hanna", "Eva", "12");
    // Two identical sessions must still give two rows.
    addSession(k, 1, "2024-03-01", 2, "gleich");
    addSession(k, 1, "2024-03-01", 2, "gleich");
    addSession(k, 2, "2024-02-01", 1);
    // A group date of counsellor 2 with three units, to which the client is linked as a
    // participant.
    exec("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv) "
         "values (1, 'Termin', 1, 1, 3, 2, '2024-01-15', 'T')");
    exec(QString("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (1, 1, %1)").arg(k));
    auto d = opened(k, 3);
    TDlgKlientInfoSitzung* page = sitzungen(*d);
    // Three single sessions and one group date make four rows. The group date, the oldest, comes
    // first.
    QCOMPARE(page->Grid->rowCount(), 4);
    QCOMPARE(page->Grid->item(0, 0)->text(), QString("15.01.2024"));
    // Column 3 of a group date shows the group kind's name.
    QCOMPARE(page->Grid->item(0, 3)->text(), QString("Lerngruppe"));
    // Filter 1 leaves the three single sessions and filter 2 the one group date.
    page->Filter->setCurrentIndex(1);
    QCOMPARE(page->Grid->rowCount(), 3);
    page->Filter->setCurrentIndex(2);
    QCOMPARE(page->Grid->rowCount(), 1);
    page->Filter->setCurrentIndex(0);
    // Sorting by the units column (2, 2, 1, 3) puts 1 first. Sorting the same column again
    // reverses the order, putting 3 first.
    page->SortByColumn(1);
    QCOMPARE(page->Grid->item(0, 1)->text(), QString("1"));
    page->SortByColumn(1);
    QCOMPARE(page->Grid->item(0, 1)->text(), QString("3"));

    // Counsellor 1, restricted, sees only the two identical sessions of counsellor 1.
    actAs(1, true);
    auto restricted = opened(k, 3);
    QCOMPARE(sitzungen(*restricted)->Grid->rowCount(), 2);
    QCOMPARE(sitzungen(*restricted)->Grid->item(1, 2)->text(), QString("Anna Berger"));

    const int none = addClient("Ohne", "Sitzung", "13");
    auto empty = opened(none, 3);
    // A client without sessions gets one row with no items, so item(0, 0) is null.
    QCOMPARE(sitzungen(*empty)->Grid->rowCount(), 1);  // the header and one empty row
    QVERIFY(!sitzungen(*empty)->Grid->item(0, 0));
  }

  // "Ex&cel" of a client with forty contacts, with input typed but not taken
  // over; a restricted user's sheet holds the own counsellor's contacts only.
  void recordSheetOfFortyContacts()
  {
    // The number "0815" appears in the file name and in cell N1.
    const int k = addClient("Hanna", "Eva", "0815");
    const QList<Kontakt> kontakte = vierzigKontakte();
    for (const Kontakt& kontakt : kontakte)
      addKontakt(k, kontakt);
    auto d = opened(k);
    // Export is possible on a stored client.
    QVERIFY(d->btnExcel->isEnabled());
    // These edits are not saved. The sheet shows them while the database keeps the old surname.
    d->Person()->edNachname->setText("Hanna-Berg");
    studium(*d)->edStudienrichtung->setEditText("Psychologie");
    studium(*d)->btnHinzufuegen->click();
    sonstiges(*d)->mmAnmerkungen->setPlainText("=2*3");
    sitzungen(*d)->Filter->setCurrentIndex(2);  // the sheet lists every contact whichever tab is shown
    const QString path = excel(*d);
    // The file is named after the client's number.
    QCOMPARE(path, exportFolder() + "/Klientenstammblatt 0815.xlsx");
    // The workbook is readable by its owner only.
    QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QCOMPARE(value(QString("select Nachname from EinzelKlient where Id = %1").arg(k)), "Hanna");  // nothing saved

    // A copy of the workbook is kept for inspection.
    test::keepWorkbook(path, "klientenstammblatt-dialog.xlsx");
    QMap<QString, test::WorkbookSheet> book = test::readWorkbook(path);
    const test::WorkbookSheet& p = book["Kartei-Persondaten"];
    // The birth date 2001-05-04 is split into day 4, month 5 and year 2001 in F6 to H6. Sex 'w' is
    // written out in C6, and the topics are listed by count: topic 3 twenty times, then topic 2
    // ten times.
    const QList<std::pair<const char*, QVariant>> person = {{"B3", "Hanna-Berg"},
                                                            {"F3", "Eva"},
                                                            {"I3", "2024-10-01"},
                                                            {"K3", "0815"},
                                                            {"C6", "weiblich"},
                                                            {"F6", 4},
                                                            {"G6", 5},
                                                            {"H6", 2001},
                                                            {"J8", "nein"},
                                                            {"F10", "Psychologie"},
                                                            {"D31", "Selbstwert"},
                                                            {"H31", 20},
                                                            {"D32", "Arbeitsstörung"},
                                                            {"H32", 10},
                                                            {"B38", "=2*3"}};
    // Each cell is compared as a QVariant. On a mismatch the message shows the actual value.
    for (const auto& [cell, v] : person)
      QVERIFY2(p.value(cell) == v, qPrintable(QString("%1: %2").arg(cell, p.value(cell).toString())));
    QCOMPARE(p.kind("I3"), QString("d"));
    // The formula-like note is stored as a string, not as a formula.
    QCOMPARE(p.kind("B38"), QString("s"));
    QCOMPARE(p.kind("H31"), QString("n"));

    const test::WorkbookSheet& s = book["Ber-Ther-dokumentation"];
    QCOMPARE(s.value("N1").toString(), QString("0815"));
    // Index kind minus 1 gives the units column. '-' marks kind 6, which has no column, and kinds
    // 7 and 8 share column F. For example, the contact with e = 5 has kind 6 and fills none of D
    // to K.
    const QString unitColumn = "DEGHI-FFKJ";  // by kind of counselling 1 to 10
    for (int i = 0; i < 40; ++i) {
      const Kontakt& c = kontakte[i];
      const QString row = QString::number(4 + i);
      // Column B numbers the contacts from 1, starting at row 4.
      QCOMPARE(s.value("B" + row).toInt(), i + 1);
      QCOMPARE(s.value("C" + row).toString(), c.datum.toString(Qt::ISODate));
      QCOMPARE(s.kind("C" + row), QString("d"));
      const QChar column = unitColumn[c.beratungsart - 1];
      for (const QChar col : QString("DEFGHIJK"))
        QVERIFY2(s.has(col + row) == (col == column), qPrintable(col + row));
      if (column != '-') {
        QCOMPARE(s.value(column + row).toInt(), c.einheit);
        QCOMPARE(s.kind(column + row), QString("n"));
      }
      // For group dates L holds the group kind's name, which matches the text in vierzigKontakte.
      QCOMPARE(s.value("L" + row).toString(), c.text);
      QCOMPARE(s.kind("L" + row), QString("s"));
      QCOMPARE(s.value("O" + row).toInt(), c.thema);
    }
    // Forty contacts fill rows 4 to 43, so row 44 is empty.
    QVERIFY(!s.has("B44") && !s.has("C44"));

    actAs(1, true);
    // A freshly opened dialog, so the earlier unsaved edits are gone.
    auto restricted = opened(k);
    book = test::readWorkbook(excel(*restricted));
    QList<Kontakt> own;
    for (const Kontakt& c : kontakte)
      if (c.betreuer == 1)
        own << c;
    // Nine single contacts plus three group dates, as worked out in vierzigKontakte.
    QCOMPARE(own.size(), 12);
    const test::WorkbookSheet& r = book["Ber-Ther-dokumentation"];
    for (int i = 0; i < own.size(); ++i) {
      const QString row = QString::number(4 + i);
      QCOMPARE(r.value("C" + row).toString(), own[i].datum.toString(Qt::ISODate));
      QCOMPARE(r.value("L" + row).toString(), own[i].text);
    }
    // Twelve contacts fill rows 4 to 15, so row 16 is empty.
    QVERIFY(!r.has("B16") && !r.has("C16"));
    const test::WorkbookSheet& rp = book["Kartei-Persondaten"];
    QCOMPARE(rp.value("B3").toString(), QString("Hanna"));
    // Counsellor 1's single contacts have topic 3 five times and topic 2 three times.
    QCOMPARE(rp.value("H31").toInt(), 5);
    QCOMPARE(rp.value("D32").toString(), QString("Arbeitsstörung"));
    QCOMPARE(rp.value("H32").toInt(), 3);
  }

  // A new client's sheet, a cancelled chooser, and a kind of counselling the sheet has no column for.
  void recordSheetOfNewClientCancelAndUnknownKind()
  {
    auto d = opened(-1);
    // Export is also offered for a client not yet stored.
    QVERIFY(d->btnExcel->isEnabled());
    d->Person()->edPseudonym->setText("Sonnenblume");
    d->Person()->edNummer->setText("77");
    const test::WorkbookSheet s = test::readWorkbook(excel(*d))["Ber-Ther-dokumentation"];
    QCOMPARE(s.value("N1").toString(), QString("77"));
    // A new client has no contacts, so the first row of the list is empty.
    QVERIFY(!s.has("B4") && !s.has("C4"));

    // Listed after the first export, to show the later attempts write no file.
    const QStringList before = QDir(exportFolder()).entryList(QDir::Files);
    m_opened.clear();
    test::whenModal<TDlgSelectExportVorlage>([](TDlgSelectExportVorlage* dlg) { dlg->btnAbbrechen->click(); });
    // A cancelled chooser makes the export return false and open nothing.
    QVERIFY(!d->ExportStammblatt());
    QVERIFY(m_opened.isEmpty());

    const int k = addClient("Neuland", "Ida", "78");
    // Kind 11 exists in the database but has no sheet column.
    addKontakt(k, {QDate(2024, 5, 6), 1, 'E', 11, 1, 1, "neu"});
    auto unknown = opened(k);
    QString error;
    test::answerMessageBox(QMessageBox::Ok, &error);
    // The export stops with a message and hands no file to the desktop.
    QVERIFY(excel(*unknown).isEmpty());
    QCOMPARE(error, QString("Klientenstammblatt: Unbekannte Beratungsart"));
    QCOMPARE(QDir(exportFolder()).entryList(QDir::Files), before);
  }

  // Typing "Muster Eva" finds the inactive Mustermann Eva and reactivates her
  // instead of creating a second record.
  void returningClientIsReactivated()
  {
    const int eva = addClient("Mustermann", "Eva", "77", false);
    // Passed by reference: on activation it is rewritten to the client's display form.
    QString name = "Muster Eva";
    // The handler confirms the inactive-client dialog found exactly the one match, in the form
    // "surname first name:number", and activates her.
    test::whenModal<TDlgActivateInactiveKlients>([](TDlgActivateInactiveKlients* dlg) {
      QCOMPARE(dlg->lblAnzahl->text(), QString("1 inaktiven Klienten gefunden"));
      QCOMPARE(dlg->lbKlienten->currentItem()->text(), QString("Mustermann Eva:77"));
      dlg->btnAktivieren->click();
    });
    // The factory supplies the quick-creation dialog used when no inactive client matches.
    const int id = TDlgActivateInactiveKlients::CreateNewClientAndGetId(
        nullptr, name, true, TDlgKlientBase::FactoryOf<TDlgKlientQuickCreate>());
    QCOMPARE(id, eva);
    QCOMPARE(name, QString("Mustermann Eva:77"));
    QCOMPARE(value(QString("select IstAktiv from EinzelKlient where Id = %1").arg(eva)), "T");
    // She is reactivated, not duplicated.
    QCOMPARE(value("select count(*) from EinzelKlient"), "1");

    // Nobody inactive matches: the creation dialog opens with the typed parts.
    QString other = "Neumann Jo:88";
    // "Neumann Jo:88" is split at the space and the colon into surname, first name and number.
    test::whenModal<TDlgKlientQuickCreate>([](TDlgKlientQuickCreate* dlg) {
      QCOMPARE(dlg->edName->text(), QString("Neumann"));
      QCOMPARE(dlg->edVorname->text(), QString("Jo"));
      QCOMPARE(dlg->edNummer->text(), QString("88"));
      dlg->btnAbbrechen->click();
    });
    // Cancelling the creation dialog gives -1.
    QCOMPARE(TDlgActivateInactiveKlients::CreateNewClientAndGetId(nullptr, other, true,
                                                                  TDlgKlientBase::FactoryOf<TDlgKlientQuickCreate>()),
             -1);
  }

  void quickCreation()
  {
    addClient("Vorhanden", "Vera", "A1");
    auto d = TDlgBase::Create<TDlgKlientQuickCreate>(nullptr);
    // The choice lists are filled from the database before any value is set.
    d->LoadFromDatabase();
    d->SetNachname("Neu");
    d->SetVorname("Nina");
    d->SetNummer("A1");
    d->edGeburtsdatum->setText("1.1.2000");
    QVERIFY(!d->btnOk->isEnabled());  // no main counsellor yet
    // The main counsellor's row in the list is selected by its name.
    d->edHauptbetreuer->setCurrentIndex(d->edHauptbetreuer->findText("Anna Berger"));
    // With no field of study the client counts as "Werber", which needs no semester.
    QVERIFY(d->btnOk->isEnabled());  // "Werber" needs no semester
    d->cbFertig->setChecked(true);
    QVERIFY(!d->btnOk->isEnabled());  // a prospective student has not finished
    d->cbFertig->setChecked(false);
    d->edStudienrichtung->setEditText("Psychologie");
    QVERIFY(!d->btnOk->isEnabled());  // a student needs a semester
    d->edSemester->setText("5");
    QVERIFY(d->btnOk->isEnabled());

    // The save with a duplicate number has to leave every table unchanged.
    const QList<QStringList> before = tableSizes();
    QString error;
    test::answerMessageBox(QMessageBox::Ok, &error);
    // The dialog is shown before OK is clicked.
    d->show();
    d->btnOk->click();
    // Number "A1" already belongs to an existing client.
    QCOMPARE(error, QString("Nummer bereits vergeben."));
    QCOMPARE(tableSizes(), before);
    // The dialog is not accepted, so the creation can be retried with another number.
    QVERIFY(d->result() != QDialog::Accepted);

    d->SetNummer("A2");
    d->btnOk->click();
    QCOMPARE(d->result(), int(QDialog::Accepted));
    const int id = d->GetKlientId();
    // A field of study makes the status 'S'. The default counsellor is counsellor 1, and the study
    // begin is derived from semester 5 by StudiumbeginnForSemester.
    QCOMPARE(rows(QString("select Nachname, Status, DefaultBetreuerId, StudiumBeginn from EinzelKlient where Id = %1")
                      .arg(id)),
             (QList<QStringList>{{"Neu", "S", "1", StudiumbeginnForSemester(5).toString("dd.MM.yyyy")}}));
    QCOMPARE(rows(QString("select StudienrichtungId, IstHauptfach from GewaehltesStudium where KlientId = %1").arg(id)),
             (QList<QStringList>{{"1", "T"}}));

    // Placeholders any number of clients may share.
    for (int i = 0; i < 2; ++i) {
      auto q = TDlgBase::Create<TDlgKlientQuickCreate>(nullptr);
      q->LoadFromDatabase();
      q->SetNachname(QString("Platzhalter %1").arg(i));
      q->SetNummer("ON");
      q->edGeburtsdatum->setText("1.1.2000");
      q->edHauptbetreuer->setCurrentIndex(0);
      q->edStudienrichtung->setCurrentIndex(1);  // "Studierende o.A."
      // Runs the OK action directly, without showing the dialog.
      q->ActOkExecute();
    }
    // Both are stored with status 'U' and without any chosen study.
    QCOMPARE(value("select count(*) from EinzelKlient where Nummer = 'ON' and Status = 'U'"), "2");
    QCOMPARE(value("select count(*) from GewaehltesStudium G join EinzelKlient K on K.Id = G.KlientId "
                   "where K.Nummer = 'ON'"),
             "0");
  }

  // The list narrows as one types, without reading the database again.
  void clientListFiltersAndDeletes()
  {
    const int hanna = addClient("Hanna", "Eva", "12");
    addClient("Mann", "Eleonore", "123");
    addClient("Brandl", "Josef", "312");
    // The only inactive client.
    addClient("Öztürk", "Deniz", "9", false);
    // Gives Hanna a last counsellor, counsellor 1.
    addSession(hanna, 1, "2024-03-01", 1);
    auto list = TDlgBase::Create<TDlgKlientListe>(nullptr);
    list->show();
    // The list fills after showing, so the row count is polled until it reaches four.
    QTRY_COMPARE(list->Model().rowCount(), 4);
    QCOMPARE(list->Model().Row(0)->Nachname, QString("Brandl"));
    QCOMPARE(list->Model().Row(3)->Nachname, QString("Öztürk"));  // Ö sorts with O
    // "an" matches Hanna, Mann and Brandl anywhere in the surname, regardless of case.
    list->edNachname->setText("an");
    QCOMPARE(list->Model().rowCount(), 3);
    // The number matches from the start: "12" and "123" match, "312" does not.
    list->edNummer->setText("12");
    QCOMPARE(list->Model().rowCount(), 2);
    list->edNachname->clear();
    list->edNummer->clear();
    // "öz" matches Öztürk despite the different case of the umlaut.
    list->edNachname->setText("öz");
    QCOMPARE(list->Model().rowCount(), 1);
    list->edNachname->clear();
    // Tab 1 leaves the three active clients.
    list->tcStatus->setCurrentIndex(1);
    QCOMPARE(list->Model().rowCount(), 3);
    list->tcStatus->setCurrentIndex(0);
    // The last-counsellor mask keeps only Hanna, whose session is counsellor 1's. Column 5 shows
    // that counsellor's name.
    list->edLetzterBetreuer->setText("anna");
    QCOMPARE(list->Model().rowCount(), 1);
    QCOMPARE(list->Model().data(list->Model().index(0, 5), Qt::DisplayRole).toString(), QString("Anna Berger"));

    // Deleting asks with what depends on the client, then takes the sessions along.
    list->SelectKlient(hanna);
    QString question;
    test::answerMessageBox(QMessageBox::Yes, &question);
    // Yes confirms the deletion after the question lists the dependent rows.
    list->btnLoeschen->click();
    QVERIFY2(question.contains("Von diesem Datensatz hängen weitere Datensätze ab.") &&
                 question.contains("1 Einzelkontakt(e)"),
             qPrintable(question));
    QCOMPARE(value(QString("select count(*) from Einzelkontakt where KlientId = %1").arg(hanna)), "0");
    QCOMPARE(value(QString("select count(*) from EinzelKlient where Id = %1").arg(hanna)), "0");
    // The client and her session are gone, and the other clients do not match the last-counsellor
    // mask.
    QCOMPARE(list->Model().rowCount(), 0);  // the mask still stands
    list->edLetzterBetreuer->clear();
    // Without the mask the three remaining clients show.
    QCOMPARE(list->Model().rowCount(), 3);
  }

  void searchDialog()
  {
    addClient("Meier", "Eva", "1");
    const int meike = addClient("Huber", "Meike", "2");
    addClient("Kraus", "Jo", "3");
    auto search = TDlgBase::Create<TDlgKlientenSuche>(nullptr);
    // "mei" matches Meier's surname and Meike's first name, giving two rows. Each row reads "first
    // name surname: number ()".
    search->edPattern->setText("mei");
    search->Search();
    QCOMPARE(search->Grid->rowCount(), 2);
    QCOMPARE(search->Grid->item(0, 0)->text(), QString("Meike Huber: 2 ()"));
    // Down in the pattern field moves the grid's current row.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(search->edPattern, &down);
    QCOMPARE(search->Grid->currentRow(), 1);
    QCoreApplication::sendEvent(search->edPattern, &down);
    QCOMPARE(search->Grid->currentRow(), 1);  // not past the last row

    // Execute writes the chosen client into this box as its text and data.
    QComboBox box;
    test::whenModal<TDlgKlientenSuche>([](TDlgKlientenSuche* dlg) {
      dlg->edPattern->setText("huber");
      dlg->Search();
      dlg->btnAuswaehlen->click();
    });
    // Execute returns the chosen client's id. The box shows "surname first name:number".
    QCOMPARE(TDlgKlientenSuche::Execute(nullptr, &box), meike);
    QCOMPARE(box.currentText(), QString("Huber Meike:2"));
    QCOMPARE(box.currentData().toInt(), meike);
  }

  void selectionByLastCounsellor()
  {
    const int hanna = addClient("Hanna", "Eva", "1");
    const int hansen = addClient("Hansen", "Ole", "2");
    addSession(hanna, 1, "2024-01-01", 1);
    addSession(hanna, 2, "2024-02-01", 1);
    addSession(hansen, 1, "2024-05-01", 1);
    auto d = TDlgBase::Create<TDlgKlientLetzterBetreuer>(nullptr);
    // Without a mask Refresh is not available.
    QVERIFY(!d->RefreshEnabled());
    // "han" matches Hanna and Hansen.
    d->edNachname->setText("han");
    d->Refresh();
    QCOMPARE(d->gdKlientenliste->item(0, 0)->text(), QString("Hanna, Eva 1"));
    // Hanna's later session is counsellor 2's, so that counsellor is her last.
    QCOMPARE(d->gdKlientenliste->item(0, 1)->text(), QString("Bernd Huber"));
    QCOMPARE(d->gdKlientenliste->item(1, 2)->text(), QString("01.05.2024"));
    // Only counsellor 1's name contains an "a", and only Hansen's last counsellor is counsellor 1.
    d->edBetreuer->setText("a");
    d->Refresh();
    QCOMPARE(d->Klienten().Count(), 1);
    // With one row left, that row is the selection.
    QCOMPARE(d->GetSelectedId(), hansen);
    test::whenModal<TDlgKlientLetzterBetreuer>([](TDlgKlientLetzterBetreuer* dlg) {
      dlg->Refresh();
      dlg->btnAbbrechen->click();
    });
    // Cancelling returns -1 even though a row is selected.
    QCOMPARE(TDlgKlientLetzterBetreuer::SelectKlient(nullptr, "Hansen"), -1);  // cancelled, though a row is selected
  }
};

// Creates the application object and runs the private slots in order, with init before each test
// function.
QTEST_MAIN(TestKlientDialoge)
#include "tst_KlientDialoge.moc"

// The evaluation page of the main window, offscreen over a generated database
// with the real evaluation, connection and report modules: runs into both
// report generators with filters, a failing evaluation, selection files, and
// what the wizard refuses.
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/SharedSettings.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "UserInterface/DlgAuswertungAction.h"
#include "UserInterface/DlgAuswertungAuswertungen.h"
#include "UserInterface/DlgAuswertungFilter.h"
#include "UserInterface/DlgAuswertungReport.h"
#include "UserInterface/DlgAuswertungen.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"
#include "tools/DataGenerator/DataGenerator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>
#include <optional>

namespace {

// The identifier of the evaluation described as kFallarbeit. Selection files store evaluations by
// this kind of identifier.
const QString kBeratungsbilanz = QStringLiteral("{C439BD87-C31C-45E0-B3A1-72FD309EB097}");
// The identifier of the evaluation described as kFaecher.
const QString kFaecherbilanz = QStringLiteral("{C8BFDA99-F76F-4B42-A580-B601EDCA3298}");
// Evaluations appear in the wizard's lists and in the progress lines under these descriptions.
const QString kFallarbeit = QStringLiteral("Psychologische Fallarbeit");
const QString kFaecher = QStringLiteral("Gruppen von Studienrichtungen");
const QString kFehlerhaft = QStringLiteral("Fehlerhafte Testauswertung");
// A row label in both report formats. Its value is compared with a count taken directly from the
// database.
const QString kOhneAngabe = QStringLiteral("Studierende ohne Angabe");

// What a report says: its lines of text and the value beside a row label.
struct TReportContent {
  // Text paragraphs in HTML, or column-A cells with nothing beside them in a workbook.
  QStringList lines;
  // Maps each row label to the value beside it.
  QHash<QString, QString> values;
};

// Parses the report as XML, so the HTML must be well-formed. A file that cannot be opened gives
// empty content rather than a failure.
TReportContent readHtml(const QString& path)
{
  TReportContent content;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return content;
  QXmlStreamReader xml(&file);
  QString rowLabel;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement())
      continue;
    if (xml.name() == QLatin1String("p")) {
      // readElementText in its default mode reports an error if a paragraph contains child
      // elements. The hasError check below would log that.
      content.lines << xml.readElementText();
    } else if (xml.name() == QLatin1String("th") && xml.attributes().value("scope") == QLatin1String("row")) {
      // Only a header cell with scope="row" starts a label. Column headers are skipped.
      rowLabel = xml.readElementText();
    } else if (xml.name() == QLatin1String("td") && !rowLabel.isEmpty()) {
      content.values.insert(rowLabel, xml.readElementText());
      // Clearing the label means only the first data cell after a row header is taken as its
      // value.
      rowLabel.clear();
    }
  }
  // A parse error is only logged. Whatever was read before the error is still returned.
  if (xml.hasError())
    qWarning("%s is not well-formed: %s", qPrintable(path), qPrintable(xml.errorString()));
  return content;
}

// Reads the workbook with openpyxl (Debian's python3-openpyxl): column A as the
// lines, column B beside each label in A as its value.
TReportContent readXlsx(const QString& path)
{
  // The script prints one JSON array with an entry per worksheet: its title, then its rows as
  // pairs of strings from columns A and B. A missing cell becomes an empty string.
  static const char* const script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
print(json.dumps([[ws.title, [[str(r[0].value) if r[0].value is not None else "",
                               str(r[1].value) if len(r) > 1 and r[1].value is not None else ""]
                              for r in ws.iter_rows()]] for ws in book.worksheets]))
)";
  TReportContent content;
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(script), path});
  // waitForFinished(-1) waits without a time limit. It also returns false if Python could not be
  // started, and that case is logged the same way.
  if (!python.waitForFinished(-1) || python.exitCode() != 0) {
    qWarning("openpyxl cannot read %s: %s", qPrintable(path), python.readAllStandardError().constData());
    return content;
  }
  // Element 1 of each sheet entry is its rows; the title is ignored. Rows from all worksheets go
  // into one content.
  for (const QJsonValue sheet : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
    for (const QJsonValue row : sheet.toArray()[1].toArray()) {
      const QString a = row.toArray()[0].toString(), b = row.toArray()[1].toString();
      // A row with an empty B is a line, even if A is empty as well. A row with both cells filled
      // is a label and its value. A row with only B filled is dropped.
      if (b.isEmpty())
        content.lines << a;
      else if (!a.isEmpty())
        content.values.insert(a, b);
    }
  return content;
}

// Remembers how many progress lines the list showed each time it was painted.
class TPaintRecorder : public QObject {
public:
  // Painting happens on the list's viewport, so the filter goes there. The destructor removes it
  // so the recorder does not stay attached after it is gone.
  explicit TPaintRecorder(QListWidget* list) : m_list(list) { list->viewport()->installEventFilter(this); }
  ~TPaintRecorder() override { m_list->viewport()->removeEventFilter(this); }
  QList<int> shown;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    // A count is added only when it differs from the last one recorded. shown therefore lists the
    // successive distinct line counts that were actually painted.
    if (event->type() == QEvent::Paint && (shown.isEmpty() || shown.last() != m_list->count()))
      shown << m_list->count();
    // The base filter does not block the event, so the list still paints normally.
    return QObject::eventFilter(watched, event);
  }

private:
  QListWidget* m_list;
};

}  // namespace

class TestAuswertungen : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  // The module folder given to the program, filled in initTestCase.
  QString m_modules;
  QString m_reports;
  // Created in initTestCase and filled by the data generator.
  std::optional<test::TempDatabase> m_db;
  std::unique_ptr<TDlgMain> m_main;
  // Each file the program asked to open, as recorded by the replaced OpenFile hook.
  QStringList m_opened;
  // The previous calendar year. The data is generated up to it, and the report period defaults to
  // it.
  int m_year = QDate::currentDate().year() - 1;

  // Queries through a connection of its own, separate from the program's.
  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_db->params());
    return test::rows(db, sql);
  }

  void logIn(bool first)
  {
    // The handler is set before LogIn, because LogIn shows the dialog modally and only returns
    // after it closes. The first log-in also needs the password repeated.
    test::whenModal<TDlgLogIn>([first](TDlgLogIn* dlg) {
      dlg->edUsername->setText(QStringLiteral("chefin"));
      dlg->edPassword->setText(QStringLiteral("Geheim-1"));
      if (first)
        dlg->edPasswordRepeat->setText(QStringLiteral("Geheim-1"));
      dlg->btnLogIn->click();
    });
    m_main->LogIn();
  }

  // A fresh wizard: the page is created anew whenever its tab is chosen.
  TDlgAuswertungen* openWizard()
  {
    QTabBar* tabs = m_main->PageSelector();
    // Index 0 is chosen first, so selecting the evaluation tab afterwards is always a change of
    // tab. This holds even when that tab is already current.
    tabs->setCurrentIndex(0);
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == QLatin1String("&Auswertungen"))
        tabs->setCurrentIndex(i);
    auto* wizard = qobject_cast<TDlgAuswertungen*>(m_main->PageController().ActivePage());
    // Waits up to 20 seconds for the available evaluations to load. Returns null if the page is
    // missing or never loads.
    if (!wizard || !QTest::qWaitFor([&] { return wizard->PageAuswertungen()->IsLoaded(); }, 20000))
      return nullptr;
    return wizard;
  }

  static bool pick(QListWidget* list, const QString& text)
  {
    // Exact matching only; an item that is not there gives false and selects nothing.
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    if (found.isEmpty())
      return false;
    list->setCurrentItem(found.first());
    return true;
  }

  static void choose(TDlgAuswertungen* w, const QStringList& descriptions)
  {
    for (const QString& d : descriptions) {
      // A failing QVERIFY2 returns from choose only. The calling slot goes on, although the test
      // is already marked failed.
      QVERIFY2(pick(w->PageAuswertungen()->lbVerfuegbar, d), qPrintable(d));
      w->PageAuswertungen()->btnAuswaehlen->click();
    }
  }

  // From the choice page to the report page, the generator chosen by its extension.
  static void toReportPage(TDlgAuswertungen* w, const QString& extension)
  {
    QVERIFY(w->btnWeiter->isEnabled());
    w->btnWeiter->click();
    QCOMPARE(w->CurrentPage(), int(TDlgAuswertungen::pgReport));
    TDlgAuswertungReport* report = w->PageReport();
    QVERIFY(QTest::qWaitFor([&] { return report->IsLoaded(); }, 20000));
    // Steps through the generators until one has the wanted extension. The comparison below fails
    // if none has it.
    for (int i = 0; i < report->edGenerator->count() && report->SelectedExtension() != extension; ++i)
      report->edGenerator->setCurrentIndex(i);
    QCOMPARE(report->SelectedExtension(), extension);
  }

  // Relies on the wizard's page indices rising in the order the pages are shown. If Weiter is
  // disabled, the hint text is shown as the reason.
  static void forwardTo(TDlgAuswertungen* w, int page)
  {
    while (w->CurrentPage() < page) {
      QVERIFY2(w->btnWeiter->isEnabled(), qPrintable(w->lblHinweis->text()));
      w->btnWeiter->click();
    }
  }

  // The main program's own connection is open and works.
  static void verifyMainConnection()
  {
    QVERIFY(TGlobalState::Current()->DMMain()->IsConnected());
    // The version string that the program's database layer reports for this database.
    QCOMPARE(TDatabaseLayer::Current()->GetDatabaseVersionString(), QString("6.6"));
  }

private slots:
  void initTestCase()
  {
    // German formats for the date texts and the period line compared in the slots.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_db.emplace();
    {
      fb::Database db;
      db.attach(m_db->params());
      datagen::Options options;
      // 600 clients and 6000 sessions over two years ending with m_year, seed 5.
      options.clients = 600;
      options.sessions = 6000;
      options.years = 2;
      options.lastYear = m_year;
      options.seed = 5;
      // The generator's connection lives in a block of its own and ends with it, before the
      // program connects.
      datagen::generate(db, options);
    }
    // The program's module folder: the delivered modules and one that fails.
    m_modules = m_dir.filePath("Server");
    QVERIFY(QDir().mkpath(m_modules));
    // The owner gets read, write and execute. Group and others get read and execute.
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                           QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                           QFileDevice::ExeOther;
    for (const char* module :
         {"ZAL3ConnectionIB.so", "Beratungsbilanz.so", "Faecherbilanz.so", "HtmlReport.so", "XlsxReport.so"}) {
      const QString target = m_modules + "/" + module;
      QVERIFY(QFile::copy(QString(ZAL3_MODULE_DIR) + "/" + module, target));
      QVERIFY(QFile::setPermissions(target, ownerOnly));
    }
    // The failing evaluation module goes into the same folder, so it is offered alongside the real
    // ones.
    QVERIFY(QFile::copy(FAILING_EVALUATOR_MODULE, m_modules + "/libFehlerhaft.so"));
    QVERIFY(QFile::setPermissions(m_modules + "/libFehlerhaft.so", ownerOnly));
    m_reports = m_dir.filePath("Berichte");
    QVERIFY(QDir().mkpath(m_reports));

    const QString settings = m_dir.filePath("settings");
    QVERIFY(QDir().mkpath(settings));
    TSharedSettings shared(settings);
    shared.SetDBPath(m_db->path());
    shared.SetDBUsername(QStringLiteral("SYSDBA"));
    // With the log-in on first show turned off, showing the window does not open the log-in
    // dialog. logIn below then controls it.
    TDlgMain::LoginOnFirstShow = false;
    TDlgMain::ModuleFolder = m_modules;
    // Instead of opening a report, the hook records its path and reports success.
    TDlgAuswertungAction::OpenFile = [this](const QString& file) {
      m_opened << file;
      return true;
    };
    m_main = std::make_unique<TDlgMain>(settings);
    m_main->show();
    // Waits until the window has an active page before logging in.
    QTRY_VERIFY(m_main->PageController().ActivePage());
    logIn(true);
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
  }

  void cleanupTestCase()
  {
    // The static hooks are reset after the window is gone, so they do not carry over into other
    // tests.
    m_main->CloseWithoutQuestions();
    m_main.reset();
    TDlgMain::ModuleFolder.clear();
    TDlgAuswertungAction::OpenFile = {};
  }

  void runsBothEvaluationsWithFiltersIntoEachGenerator_data()
  {
    QTest::addColumn<QString>("extension");
    QTest::newRow("html") << "html";
    QTest::newRow("xlsx") << "xlsx";
  }

  void runsBothEvaluationsWithFiltersIntoEachGenerator()
  {
    QFETCH(QString, extension);
    TDlgAuswertungen* w = openWizard();
    QVERIFY(w);
    // The failing test evaluation is offered along with the two real ones, in this order.
    QCOMPARE(w->PageAuswertungen()->AvailableDescriptions(), (QStringList{kFehlerhaft, kFaecher, kFallarbeit}));
    choose(w, {kFallarbeit, kFaecher});
    toReportPage(w, extension);
    w->PageReport()->edBerichtsdatei->setText(m_reports + "/bericht-" + extension);
    // Without a change, the period covers the whole of m_year.
    QCOMPARE(w->PageReport()->Von(), QDate(m_year, 1, 1));
    QCOMPARE(w->PageReport()->Bis(), QDate(m_year, 12, 31));

    // Only single sessions, and without the topic that clients without study details talked about most.
    const QList<QStringList> topic =
        rows(QString("select first 1 T.Id, T.Name from Einzelkontakt E join Klient K on K.Id = E.KlientId "
                     "join Thema T on T.Id = E.ThemaId where K.Status = 'U' and E.Einheit <> 0 and "
                     "E.Datum between '%1-01-01' and '%1-12-31' group by T.Id, T.Name order by count(*) desc")
                 .arg(m_year));
    QCOMPARE(topic.size(), 1);
    forwardTo(w, TDlgAuswertungen::pgThema);
    TDlgAuswertungFilterBase* themen = w->PageFilter(TDlgAuswertungen::pgThema);
    QVERIFY(pick(themen->lbAuswerten, topic[0][1]));
    themen->btnNichtAuswerten->click();
    // The topic page's filter value lists the excluded topic's Id.
    QCOMPARE(themen->FilterValue(), QVariantList{topic[0][0].toInt()});
    forwardTo(w, TDlgAuswertungen::pgSitzungsarten);
    // With these boxes cleared, only single sessions are evaluated.
    for (QCheckBox* box : {w->PageSitzungsarten()->cbGruppensitzungen, w->PageSitzungsarten()->cbVeranstaltungen,
                           w->PageSitzungsarten()->cbWorkshops, w->PageSitzungsarten()->cb18plus})
      box->setChecked(false);
    QCOMPARE(w->btnWeiter->text(), QString("Ausführen"));

    TDlgAuswertungAction* action = w->PageAction();
    // The recorder is attached before the run, so it sees every paint during it.
    TPaintRecorder painted(action->lbVerlauf);
    m_opened.clear();
    // The click runs the evaluation and returns only when it is over, which is why IsRunning is
    // already false below.
    w->btnWeiter->click();

    // The typed name had no extension, so the generator's extension is appended, for example
    // bericht-html.html.
    const QString file = m_reports + "/bericht-" + extension + "." + extension;
    QCOMPARE(w->CurrentPage(), int(TDlgAuswertungen::pgAction));
    QVERIFY(!w->IsRunning());
    const QStringList lines = action->Lines();
    QVERIFY2(!lines.join('\n').contains("FEHLER"), qPrintable(lines.join('\n')));
    // Each step appears exactly once, as a whole line after an hh:mm:ss time stamp.
    for (const QString& expected :
         {QString("Rohdaten zusammenstellen"), QString("Datensätze filtern"), QString("Report öffnen"), kFallarbeit,
          kFaecher, QString("Report abschließen"), QString("Fertig")})
      QVERIFY2(lines.filter(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d " + QRegularExpression::escape(expected) + "$"))
                       .size() == 1,
               qPrintable(expected));
    QVERIFY(!lines
                 .filter(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d Auswertung " + kFallarbeit +
                                            " abgeschlossen \\d+ bearbeitet$"))
                 .isEmpty());
    QCOMPARE(action->pbFortschritt->value(), action->pbFortschritt->maximum());
    QCOMPARE(action->pbFortschritt->maximum(), 2 + 5);
    // The list was painted while the run went on, not only at its end.
    QVERIFY2(painted.shown.size() >= 4, qPrintable(QString::number(painted.shown.size())));
    QVERIFY(action->ReportWritten());
    QCOMPARE(action->ReportFile(), file);
    // The report was opened once automatically after the run. The button below opens it a second
    // time.
    QCOMPARE(m_opened, QStringList{file});
    QVERIFY(action->btnBerichtOeffnen->isEnabled());
    action->btnBerichtOeffnen->click();
    QCOMPARE(m_opened, (QStringList{file, file}));
    verifyMainConnection();
    QCOMPARE(w->btnWeiter->text(), QString("Anfang"));
    // The folder of the report is remembered with a trailing slash.
    QCOMPARE(TGlobalState::Current()->LastUsedFolderForReport(), m_reports + "/");

    // The figure of the report equals the same count asked of the database directly.
    const QString expected =
        rows(QString("select coalesce(sum(K.Anzahl), 0) from Klient K where K.Status = 'U' and K.Id in "
                     "(select E.KlientId from Einzelkontakt E where E.Einheit <> 0 and E.Datum between "
                     "'%1-01-01' and '%1-12-31' and E.ThemaId <> %2)")
                 .arg(m_year)
                 .arg(topic[0][0]))[0][0];
    QVERIFY(expected.toInt() > 0);
    // The reader is chosen to match the generator under test.
    const TReportContent report = extension == "html" ? readHtml(file) : readXlsx(file);
    QCOMPARE(report.values.value(kOhneAngabe), expected);
    // The report names the filters: the evaluated kinds of session and topics.
    const QStringList shown = report.lines;
    const int kinds = shown.indexOf("Ausgewertete Sitzungsarten");
    QVERIFY(kinds >= 0);
    // Only one kind of session is listed. The line after it is empty, which ends the list.
    QCOMPARE(shown.value(kinds + 1).trimmed(), QString("Einzelsitzungen"));
    QCOMPARE(shown.value(kinds + 2).trimmed(), QString());
    const int themes = shown.indexOf("Ausgewertete Themen");
    QVERIFY(themes > kinds);
    // Among the lines from the topic heading up to the next heading, none names the excluded
    // topic.
    QVERIFY(!shown.mid(themes, shown.indexOf("Ausgewertete Beratungsarten") - themes).join('|').contains(topic[0][1]));
    // The period line appears exactly once, with both dates in German format.
    QCOMPARE(shown.filter(QString("Auswertungszeitraum 01.01.%1 bis 31.12.%1").arg(m_year)).size(), 1);
  }

  void lastGeneratorIsPreselected()
  {
    // The previous test ran into the workbook last.
    TDlgAuswertungen* again = openWizard();
    QVERIFY(again);
    choose(again, {kFaecher});
    again->btnWeiter->click();
    QVERIFY(QTest::qWaitFor([&] { return again->PageReport()->IsLoaded(); }, 20000));
    // The wizard is new, yet the workbook generator chosen by the earlier run is selected again
    // without a choice being made.
    QCOMPARE(again->PageReport()->SelectedExtension(), QString("xlsx"));
  }

  void failingEvaluationIsLoggedAndTheOthersRun()
  {
    TDlgAuswertungen* w = openWizard();
    QVERIFY(w);
    choose(w, {kFehlerhaft, kFaecher});
    toReportPage(w, "html");
    // With automatic opening off, the run must not call the OpenFile hook, as checked below.
    w->PageReport()->cbBerichtOeffnen->setChecked(false);
    w->PageReport()->edBerichtsdatei->setText(m_reports + "/fehler.html");
    forwardTo(w, TDlgAuswertungen::pgSitzungsarten);
    m_opened.clear();
    w->btnWeiter->click();

    const QStringList lines = w->PageAction()->Lines();
    // The error line is framed by a rule of 23 dashes above and below.
    const QString rule(23, '-');
    const int failed = lines.indexOf("FEHLER " + kFehlerhaft + " Die Testauswertung scheitert absichtlich.");
    QVERIFY2(failed > 0, qPrintable(lines.join('\n')));
    QCOMPARE(lines[failed - 1], rule);
    QCOMPARE(lines[failed + 1], rule);
    // Two lines before the error is the line that announced the failing evaluation's start.
    QVERIFY(lines[failed - 2].endsWith(" Testauswertung beginnt"));
    // The other evaluation still completed after the failure.
    QVERIFY(!lines.filter(QRegularExpression("Auswertung " + kFaecher + " abgeschlossen \\d+ bearbeitet$")).isEmpty());
    QVERIFY(lines.last().startsWith("Bericht gespeichert: "));
    QVERIFY(w->PageAction()->ReportWritten());
    QVERIFY(m_opened.isEmpty());
    // The report was still written, with the working evaluation's figures in it.
    QVERIFY(readHtml(m_reports + "/fehler.html").values.contains(kOhneAngabe));
    verifyMainConnection();

    // A run that fails before any evaluation (the connection module is gone): the
    // message says why, and the program's connection is back.
    const QString connection = m_modules + "/ZAL3ConnectionIB.so";
    const QString aside = m_dir.filePath("ZAL3ConnectionIB.so");
    QVERIFY(QFile::rename(connection, aside));
    // The module is put back when the slot ends, even if a check fails earlier.
    auto restore = qScopeGuard([&] { QFile::rename(aside, connection); });
    w->btnWeiter->click();  // "Anfang"
    forwardTo(w, TDlgAuswertungen::pgSitzungsarten);
    QString message;
    // The answer is set up before the click that shows the message box, because that box is modal.
    test::answerMessageBox(QMessageBox::Ok, &message);
    w->btnWeiter->click();
    QVERIFY2(message.contains("ist nicht vorhanden"), qPrintable(message));
    QVERIFY(w->PageAction()->Lines().last().contains("Abgebrochen: "));
    QVERIFY(!w->PageAction()->ReportWritten());
    QVERIFY(!w->PageAction()->btnBerichtOeffnen->isEnabled());
    QVERIFY(!w->IsRunning());
    verifyMainConnection();
  }

  void selectionFileRoundTrip()
  {
    TDlgAuswertungen* w = openWizard();
    QVERIFY(w);
    TDlgAuswertungAuswertungen* page = w->PageAuswertungen();
    // The save button is disabled while nothing is chosen.
    QVERIFY(!page->btnSpeichern->isEnabled());
    choose(w, {kFaecher, kFallarbeit});
    const QString file = m_dir.filePath("auswahl.lst");
    page->SaveSelection(file);
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // One identifier per line in the chosen order, upper case with braces, each line ending in
    // "\n".
    QCOMPARE(saved.readAll(), (kFaecherbilanz + "\n" + kBeratungsbilanz + "\n").toLatin1());

    page->btnAlleAbwaehlen->click();
    QVERIFY(page->ChosenDescriptions().isEmpty());
    QVERIFY(!w->btnWeiter->isEnabled());
    page->LoadSelection(file);
    QCOMPARE(page->ChosenDescriptions(), (QStringList{kFaecher, kFallarbeit}));
    // Loading restores both the order and the identifiers of the evaluations.
    QCOMPARE(page->ChosenIds(), (QStringList{kFaecherbilanz, kBeratungsbilanz}));

    // Written in another way (lower case, no braces, CRLF): the same selection;
    // an evaluation that is not installed is left out.
    page->UnselectAll();
    QFile other(m_dir.filePath("andere.lst"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("\xEF\xBB\xBF{13F8F5CB-917D-4E26-903D-91C9C50995EC}\r\n"
                "c439bd87-c31c-45e0-b3a1-72fd309eb097\r\n\r\n");
    other.close();
    page->LoadSelection(other.fileName());
    // The first identifier is not installed, so it is skipped. The empty line is skipped as well.
    QCOMPARE(page->ChosenDescriptions(), QStringList{kFallarbeit});

    // The annual report's standard choice: of its evaluations only the field-of-study one is installed.
    page->btnStandard->click();
    QCOMPARE(page->ChosenDescriptions(), QStringList{kFaecher});

    // Order: move the marked evaluation up.
    choose(w, {kFallarbeit});
    // The marked evaluation is last in the chosen list, so it can move up but not down.
    QVERIFY(page->btnNachOben->isEnabled());
    QVERIFY(!page->btnNachUnten->isEnabled());
    page->btnNachOben->click();
    QCOMPARE(page->ChosenDescriptions(), (QStringList{kFallarbeit, kFaecher}));
    // The marking moves with the evaluation to the top row.
    QCOMPARE(page->lbAusgewaehlt->currentRow(), 0);
  }

  void damagedSelectionFileGivesMessage_data()
  {
    // Each row gives the file's content and a phrase the message must contain. Damaged lines are
    // named by their 1-based number and quoted.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text") << QByteArray("Auswertungen für 2024\n") << "Zeile 1 („Auswertungen für 2024“)";
    QTest::newRow("cut identifier") << QByteArray("{C8BFDA99-F76F-4B42-A580-B601EDCA3298}\n{C439BD87-C31C-45E0")
                                    << "Zeile 2 („{C439BD87-C31C-45E0“)";
    QTest::newRow("not text") << QByteArray("PK\x03\x04\xff\xfe\x00\x01", 8) << "keinen lesbaren Text";
    QTest::newRow("identifier and more") << QByteArray("{C8BFDA99-F76F-4B42-A580-B601EDCA3298}\0x", 40) << "Zeile 1";
    QTest::newRow("empty") << QByteArray() << "nennt keine Auswertung";
    // 100000 bytes are refused as too large, before any line is judged.
    QTest::newRow("large") << QByteArray(100000, 'x') << "zu groß";
  }

  void damagedSelectionFileGivesMessage()
  {
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    TDlgAuswertungen* w = openWizard();
    QVERIFY(w);
    // A selection is made first, so the slot can check that a failed load leaves it unchanged.
    choose(w, {kFaecher});
    const QString path = m_dir.filePath("kaputt.lst");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();

    // Through the page's own file dialog, as the user loads it.
    QString message;
    // The handler types the path into the dialog's name field, prepares the answer to the error
    // message, and accepts the dialog.
    test::whenModal<QFileDialog>([path, &message](QFileDialog* dialog) {
      // Typed, as the user does (selectFile leaves a focused name field alone).
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
      test::answerMessageBox(QMessageBox::Ok, &message);
      static_cast<QDialog*>(dialog)->accept();  // public there
      // If the dialog is still open after accept, it is rejected so that its modal loop ends.
      if (dialog->isVisible())
        dialog->reject();
    });
    w->PageAuswertungen()->btnLaden->click();
    QVERIFY2(message.startsWith("Die Datei „" + path + "“ ist keine gültige Auswahl von Auswertungen."),
             qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QCOMPARE(w->PageAuswertungen()->ChosenDescriptions(), QStringList{kFaecher});
  }

  void missingSelectionFileGivesMessage()
  {
    try {
      // The static reader needs no wizard. A missing file throws EUserInterfaceException with a
      // message naming the file.
      TDlgAuswertungAuswertungen::ReadSelectionFile(m_dir.filePath("fehlt.lst"));
      QFAIL("a missing file was read");
    } catch (const EUserInterfaceException& e) {
      QVERIFY2(e.message().startsWith("Die Auswahldatei „" + m_dir.filePath("fehlt.lst") + "“ kann nicht gelesen"),
               qPrintable(e.message()));
    }
    try {
      // Writing into a folder that does not exist throws rather than failing silently.
      TDlgAuswertungAuswertungen::WriteSelectionFile(m_dir.filePath("fehlt/auswahl.lst"), {kFaecherbilanz});
      QFAIL("a file in a missing folder was written");
    } catch (const EUserInterfaceException& e) {
      QVERIFY2(e.message().contains("kann nicht gespeichert werden"), qPrintable(e.message()));
    }
  }

  void refusesToRunWithoutEvaluationOrReportFile()
  {
    TDlgAuswertungen* w = openWizard();
    QVERIFY(w);
    // A fresh wizard starts on the choice page, where neither Back nor Weiter is enabled.
    QCOMPARE(w->CurrentPage(), int(TDlgAuswertungen::pgAuswertungen));
    QVERIFY(!w->btnZurueck->isEnabled());
    QVERIFY(!w->btnWeiter->isEnabled());
    QCOMPARE(w->lblHinweis->text(), QString("Bitte wählen Sie mindestens eine Auswertung aus."));
    try {
      // Even when called directly, Run refuses and throws with a message instead of starting.
      w->Run();
      QFAIL("ran without an evaluation");
    } catch (const EUserInterfaceException& e) {
      QCOMPARE(e.message(), QString("Es ist keine Auswertung ausgewählt."));
    }

    choose(w, {kFaecher});
    toReportPage(w, "html");
    TDlgAuswertungReport* report = w->PageReport();
    report->edBerichtsdatei->clear();
    QVERIFY(!w->btnWeiter->isEnabled());
    QCOMPARE(w->lblHinweis->text(), QString("Bitte geben Sie die Berichtsdatei an."));
    try {
      w->Run();
      QFAIL("ran without a report file");
    } catch (const EUserInterfaceException& e) {
      QCOMPARE(e.message(), QString("Bitte geben Sie die Berichtsdatei an."));
    }
    // After the refused run, the wizard is still on the report page.
    QCOMPARE(w->CurrentPage(), int(TDlgAuswertungen::pgReport));

    // A folder that does not exist, a reversed period.
    report->edBerichtsdatei->setText(m_reports + "/fehlt/bericht.html");
    // A missing folder disables Weiter, while an existing folder with an extension other than the
    // generator's is accepted.
    QVERIFY(!w->btnWeiter->isEnabled());
    report->edBerichtsdatei->setText(m_reports + "/bericht.txt");
    QVERIFY(w->btnWeiter->isEnabled());
    report->edVon->setText(QString("01.01.%1").arg(m_year + 1));
    // A start in the following year lies after the end date, so the period is reversed.
    QVERIFY(!w->btnWeiter->isEnabled());
    QCOMPARE(w->lblHinweis->text(), QString("Der Berichtszeitraum endet vor seinem Beginn."));

    // A typed comma is a full stop; leaving the field completes the date.
    report->edVon->clear();
    report->edVon->setFocus();
    // The year is typed as two digits, padded with a zero if needed.
    QTest::keyClicks(report->edVon, QString("1,3,%1").arg(m_year % 100, 2, 10, QChar('0')));
    QCOMPARE(report->edVon->text(), QString("1.3.%1").arg(m_year % 100, 2, 10, QChar('0')));
    // The signal is emitted directly, as leaving the field would. The field then gets the full
    // form with a four-digit year.
    emit report->edVon->editingFinished();
    QCOMPARE(report->edVon->text(), QString("01.03.%1").arg(m_year));
    QCOMPARE(report->Von(), QDate(m_year, 3, 1));
    QVERIFY(w->btnWeiter->isEnabled());

    // Another generator changes the extension of the typed name.
    for (int i = 0; i < report->edGenerator->count() && report->SelectedExtension() != "xlsx"; ++i)
      report->edGenerator->setCurrentIndex(i);
    // The typed extension is replaced, not added to.
    QCOMPARE(report->edBerichtsdatei->text(), m_reports + "/bericht.xlsx");
    // A name without folder lies in the documents folder.
    report->edBerichtsdatei->setText("jahresbericht");
    // A bare name is placed in the documents folder and given the generator's extension.
    QCOMPARE(report->ReportFileName(),
             QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath("jahresbericht.xlsx"));

    w->btnZurueck->click();
    QCOMPARE(w->CurrentPage(), int(TDlgAuswertungen::pgAuswertungen));
    w->PageAuswertungen()->btnAlleAbwaehlen->click();
    // Back on the choice page, clearing every choice disables Weiter again.
    QVERIFY(!w->btnWeiter->isEnabled());
  }

  void moduleRegistrationForWhoMayChangeOptions()
  {
    // The actions are looked up by object name. Both are shown while the logged-in user has the
    // right with code 1005.
    QAction* reg = m_main->Action("ActRegister");
    QAction* unreg = m_main->Action("ActUnregister");
    QVERIFY(reg->isVisible() && reg->isEnabled() && unreg->isVisible());

    const QString right = "(select Id from Recht where Code = 1005)";
    fb::Database db;
    db.attach(m_db->params());
    const QString user = test::rows(db, "select Id from Anwender where Name = 'chefin'")[0][0];
    auto exec = [&](const QString& sql) {
      fb::Transaction t(db);
      t.start();
      fb::Query(t, sql, fb::Query::ParamMode::Off).execute();
      t.commit();
    };
    exec("delete from Berechtigung where AnwenderId = " + user + " and RechtId = " + right);
    // If the slot ends early, the guard gives the right back, so later tests keep the same
    // permissions.
    auto regrant = qScopeGuard([&] {
      exec("insert into Berechtigung (AnwenderId, RechtId) select " + user + ", Id from Recht where Code = 1005");
    });
    // Logging out hides both actions.
    m_main->Action("ActLogOut")->trigger();
    QVERIFY(!reg->isVisible() && !unreg->isVisible());
    logIn(false);
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QString("chefin"));
    // Without the right, after a new log-in, registration is hidden and disabled.
    QVERIFY(!reg->isVisible() && !reg->isEnabled() && !unreg->isVisible());
    // The guard is dismissed before the right is inserted by hand, so the insert does not happen
    // twice.
    regrant.dismiss();
    exec("insert into Berechtigung (AnwenderId, RechtId) select " + user + ", Id from Recht where Code = 1005");
    m_main->Action("ActLogOut")->trigger();
    logIn(false);
    QVERIFY(reg->isVisible() && unreg->isVisible());
  }
};

// QTEST_MAIN rather than the GUI-less form, since the main window and its dialogs are real
// widgets.
QTEST_MAIN(TestAuswertungen)
#include "tst_Auswertungen.moc"

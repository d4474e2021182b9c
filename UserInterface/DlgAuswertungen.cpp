/*
 * Drives the evaluation wizard: a QStackedWidget holds the pages in the order of the Page enum,
 * and the step label, hint and buttons are refreshed whenever a page emits DataChanged. Forward
 * moves on only when the current page is valid, and on the session-kinds page it starts Run
 * instead. Run gathers the chosen evaluators, the report settings and every filter page's values
 * into a TEvaluationJob and hands them to the action page. It then closes the program's database
 * connection for the run and reconnects afterwards. While m_running is set, navigation, closing
 * and a second run are blocked.
 */
#include "UserInterface/DlgAuswertungen.h"

#include "Framework/App/DlgOptions.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Server/Host/ComponentRegistry.h"
#include "UserInterface/DlgAuswertungAction.h"
#include "UserInterface/DlgAuswertungAuswertungen.h"
#include "UserInterface/DlgAuswertungFilter.h"
#include "UserInterface/DlgAuswertungReport.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The titles are indexed by page number, so their order must match the Page enum and m_pageList.
const char* const kTitles[TDlgAuswertungen::PageCount] = {"Auswertungen auswählen",
                                                          "Berichtsgenerator, Berichtsdatei und Zeitraum",
                                                          "Betreuer",
                                                          "Betreuerarten",
                                                          "Themen",
                                                          "Beratungsarten",
                                                          "Sitzungsarten",
                                                          "Auswertungslauf"};

}  // namespace

// Kept here as well because Run builds its own registry from this source.
void TDlgAuswertungen::SetComponentRegistry(const TComponentRegistrySource& source)
{
  m_registry = source;
  m_auswertungen->SetComponentRegistry(source);
  m_report->SetComponentRegistry(source);
}

TDlgAuswertungen::TDlgAuswertungen(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgAuswertungen"));
  setWindowTitle(QStringLiteral("Auswertungen"));
  lblSchritt = new QLabel(this);
  lblSchritt->setObjectName(QStringLiteral("lblSchritt"));
  lblSchritt->setTextFormat(Qt::RichText);
  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("pnSeiten"));
  lblHinweis = new QLabel(this);
  lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
  btnZurueck = new QPushButton(QStringLiteral("<< Zurück"), this);
  btnZurueck->setObjectName(QStringLiteral("btnZurueck"));
  btnZurueck->setToolTip(QStringLiteral("Zum vorherigen Schritt gehen"));
  btnWeiter = new QPushButton(this);
  btnWeiter->setObjectName(QStringLiteral("btnWeiter"));
  for (QPushButton* b : {btnZurueck, btnWeiter})
    b->setAutoDefault(false);

  m_auswertungen = CreateEmbedded<TDlgAuswertungAuswertungen>(this, m_pages);
  m_report = CreateEmbedded<TDlgAuswertungReport>(this, m_pages);
  m_sitzungsarten = CreateEmbedded<TDlgAuswertungFilterSitzungsarten>(this, m_pages);
  m_action = CreateEmbedded<TDlgAuswertungAction>(this, m_pages);
  // The list order fixes the page numbers: PageFilter casts by index, kTitles is read by index,
  // and Forward treats the last entry as the end.
  m_pageList = {m_auswertungen,
                m_report,
                CreateEmbedded<TDlgAuswertungFilterBetreuer>(this, m_pages),
                CreateEmbedded<TDlgAuswertungFilterBeraterart>(this, m_pages),
                CreateEmbedded<TDlgAuswertungFilterThema>(this, m_pages),
                CreateEmbedded<TDlgAuswertungFilterBeratungsart>(this, m_pages),
                m_sitzungsarten,
                m_action};
  for (TDlgAuswertungBase* page : m_pageList) {
    m_pages->addWidget(page);
    // Any change on any page rechecks the buttons and the hint of the current page.
    connect(page, &TDlgAuswertungBase::DataChanged, this, [this] { updateButtons(); });
  }

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblHinweis, 1);
  buttons->addWidget(btnZurueck);
  buttons->addWidget(btnWeiter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblSchritt);
  layout->addWidget(m_pages, 1);
  layout->addLayout(buttons);

  connect(btnZurueck, &QPushButton::clicked, this, [this] { Guarded([this] { Back(); }); });
  connect(btnWeiter, &QPushButton::clicked, this, [this] { Guarded([this] { Forward(); }); });
  // Called last so the step label and buttons are set from the first page.
  ShowPage(pgAuswertungen);
}

TDlgAuswertungFilterBase* TDlgAuswertungen::PageFilter(Page page) const
{
  // The static_cast holds because the indices pgBetreuer through pgBeratungsart are filled with
  // filter pages above; other pages give null.
  return page >= pgBetreuer && page <= pgBeratungsart ? static_cast<TDlgAuswertungFilterBase*>(m_pageList[page])
                                                      : nullptr;
}

void TDlgAuswertungen::LoadFromDatabase()
{
  // Each page loads only once, so later runs keep the user's choices.
  for (Page page : {pgBetreuer, pgBeraterart, pgThema, pgBeratungsart})
    PageFilter(page)->LoadFromDatabase();
}

QString TDlgAuswertungen::GetDirtyReasonString() const
{
  // While a run is going, this reason takes precedence over the base class's.
  return m_running ? QStringLiteral("Eine Auswertung läuft.") : TDlgBase::GetDirtyReasonString();
}

int TDlgAuswertungen::CurrentPage() const
{
  return m_pages->currentIndex();
}

void TDlgAuswertungen::ShowPage(int index)
{
  if (index < 0 || index >= PageCount)
    return;
  m_pages->setCurrentIndex(index);
  updateButtons();
}

void TDlgAuswertungen::Back()
{
  if (!m_running && CurrentPage() > 0)
    ShowPage(CurrentPage() - 1);
}

void TDlgAuswertungen::Forward()
{
  // Nothing advances while a run is going or while the current page is invalid.
  if (m_running || !m_pageList[CurrentPage()]->GetDataValid())
    return;
  // On the last page, index PageCount - 1, the modulo gives 0, so Forward returns to the start.
  if (CurrentPage() == pgSitzungsarten)
    Run();
  else
    ShowPage((CurrentPage() + 1) % PageCount);
}

void TDlgAuswertungen::updateButtons()
{
  const int page = CurrentPage();
  // The stack reports -1 when it holds no page, and then nothing is updated.
  if (page < 0)
    return;
  // On the third page the label reads Schritt 3 with the title Betreuer from kTitles.
  lblSchritt->setText(QStringLiteral("<b>Schritt %1 von %2: %3</b>")
                          .arg(page + 1)
                          .arg(int(PageCount))
                          .arg(QString::fromUtf8(kTitles[page])));
  // The text matches what Forward does: Weiter before the session kinds, Ausführen on that page,
  // Anfang on the action page.
  if (page < pgSitzungsarten) {
    btnWeiter->setText(QStringLiteral("Weiter >>"));
    btnWeiter->setToolTip(QStringLiteral("Zum nächsten Schritt gehen"));
  } else if (page == pgSitzungsarten) {
    btnWeiter->setText(QStringLiteral("Ausführen"));
    btnWeiter->setToolTip(QStringLiteral("Auswertungslauf starten"));
  } else {
    btnWeiter->setText(QStringLiteral("Anfang"));
    btnWeiter->setToolTip(QStringLiteral("An den Anfang gehen"));
  }
  btnZurueck->setEnabled(!m_running && page > 0);
  btnWeiter->setEnabled(!m_running && m_pageList[page]->GetDataValid());
  // The hint is cleared during a run; otherwise it shows why Weiter is disabled, or nothing.
  lblHinweis->setText(m_running ? QString() : m_pageList[page]->InvalidReason());
}

bool TDlgAuswertungen::eventFilter(QObject* watched, QEvent* event)
{
  // The program's connection is closed during a run: the window stays until it is back.
  if (m_running && watched == window() && event->type() == QEvent::Close) {
    // Ignoring the event and returning true keeps the window open; all other events go to the base
    // class.
    event->ignore();
    return true;
  }
  return TDlgBase::eventFilter(watched, event);
}

void TDlgAuswertungen::Run()
{
  if (m_running)
    return;
  // These checks throw before any state changes, so a refused run leaves the wizard as it was.
  const QList<IZAL3Evaluator*> evaluators = m_auswertungen->ChosenEvaluators();
  if (evaluators.isEmpty())
    throw EUserInterfaceException(QStringLiteral("Es ist keine Auswertung ausgewählt."));
  if (!m_report->GetDataValid())
    throw EUserInterfaceException(m_report->InvalidReason());
  // The filter pages read their catalogues while the database is still open.
  LoadFromDatabase();

  TEvaluationJob job;
  job.Von = m_report->Von();
  job.Bis = m_report->Bis();
  job.ReportFile = m_report->ReportFileName();
  job.Heading = TDlgOptions::ReportHeading();
  // Each filter value lists what the run drops; an empty list drops nothing.
  job.Filters.Sitzungsarten = m_sitzungsarten->FilterValue();
  job.Filters.Betreuerarten = PageFilter(pgBeraterart)->FilterValue();
  job.Filters.Betreuer = PageFilter(pgBetreuer)->FilterValue();
  job.Filters.Themen = PageFilter(pgThema)->FilterValue();
  job.Filters.Beratungsarten = PageFilter(pgBeratungsart)->FilterValue();
  // Each block is a heading, its lines indented by two spaces and an empty line, such as
  // Ausgewertete Sitzungsarten followed by an indented Einzelsitzungen and a blank.
  auto describe = [&job](const QString& heading, const QStringList& lines) {
    job.UsedCriteria << heading;
    for (const QString& line : lines)
      job.UsedCriteria << QStringLiteral("  %1").arg(line);
    job.UsedCriteria << QString();
  };
  describe(QStringLiteral("Ausgewertete Sitzungsarten"), m_sitzungsarten->DescriptionLines());
  describe(QStringLiteral("Ausgewertete Betreuerarten"), PageFilter(pgBeraterart)->DescriptionLines());
  describe(QStringLiteral("Ausgewertete Betreuer"), PageFilter(pgBetreuer)->DescriptionLines());
  describe(QStringLiteral("Ausgewertete Themen"), PageFilter(pgThema)->DescriptionLines());
  describe(QStringLiteral("Ausgewertete Beratungsarten"), PageFilter(pgBeratungsart)->DescriptionLines());

  TGlobalState& gs = GlobalState();
  // The generator and folder are stored before the run, so they are kept even if it fails; the
  // folder gets a trailing slash.
  gs.SetLastUsedReport(m_report->SelectedReportId());
  gs.SetLastUsedFolderForReport(QFileInfo(job.ReportFile).absolutePath() + QLatin1Char('/'));
  ShowPage(pgAction);
  m_action->Prepare(evaluators, m_report->SelectedReport(), job, m_report->AutoOpenReport());

  TDMMain& dm = *gs.DMMain();
  // The login is read from the data module before it disconnects, and the run receives it instead
  // of the open connection.
  const TEvaluationLogin login{dm.DBServername(), dm.DBPath(), dm.DBUsername(), dm.DBPassword()};
  // A missing registry throws here, after the action page is prepared but before m_running is set.
  if (!m_registry)
    throw EUserInterfaceException(QStringLiteral("Die Registrierung der Module ist nicht bekannt."));
  const TComponentRegistry registry = m_registry();
  {
    m_running = true;
    QWidget* top = window();
    top->installEventFilter(this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    updateButtons();
    // The guard runs on every exit from this block, including the throws below, so the cursor, the
    // event filter, m_running and the buttons are always restored.
    auto done = qScopeGuard([&] {
      QApplication::restoreOverrideCursor();
      top->removeEventFilter(this);
      m_running = false;
      updateButtons();
    });
    dm.Disconnect();
    try {
      m_action->Execute(registry, login);
    } catch (const std::exception& e) {
      // After a failed run the connection is restored first; if that also fails, one message
      // carries both texts, otherwise the original exception is rethrown unchanged.
      try {
        dm.Connect();
      } catch (const std::exception& c) {
        throw EUserInterfaceException(
            QStringLiteral("%1\n\nDanach konnte die Verbindung zur Datenbank nicht wiederhergestellt werden:\n%2")
                .arg(exceptionText(e), exceptionText(c)));
      }
      throw;
    }
    // A successful run reconnects here, still inside the guarded block.
    dm.Connect();
  }
  // Finish is reached only when both the run and the reconnect succeeded.
  m_action->Finish();
}

/*
 * Shows a running evaluation as the wizard's last page and opens the written report afterwards.
 * Prepare stores the evaluators, report and job and resets every display, Execute then runs them
 * through a TEvaluationRun whose handlers write into the labels, the log list and the progress
 * bar, and Finish or the button opens the report. Because the run blocks the event loop, each
 * handler ends in refresh, which repaints without taking user input. m_processed carries the
 * record total across evaluators, and m_reportWritten is set only after a run that returns and
 * leaves the report file on disk.
 */
#include "UserInterface/DlgAuswertungAction.h"

#include "Framework/Base/Exceptions.h"
#include "Server/Host/ComponentRegistry.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>
#include <QUrl>
#include <QVBoxLayout>

TDlgAuswertungAction::TDlgAuswertungAction(QWidget* owner) : TDlgAuswertungBase(owner)
{
  setObjectName(QStringLiteral("DlgAuswertungAction"));
  auto* lblZeitCaption = new QLabel(QStringLiteral("Laufzeit:"), this);
  lblZeit = new QLabel(QStringLiteral("00:00:00"), this);
  lblZeit->setObjectName(QStringLiteral("lblZeit"));
  auto* lblDatensaetzeCaption = new QLabel(QStringLiteral("Datensätze:"), this);
  lblDatensaetze = new QLabel(QStringLiteral("0"), this);
  lblDatensaetze->setObjectName(QStringLiteral("lblDatensaetze"));
  lblMeldung = new QLabel(this);
  lblMeldung->setObjectName(QStringLiteral("lblMeldung"));
  lbVerlauf = new QListWidget(this);
  lbVerlauf->setObjectName(QStringLiteral("lbVerlauf"));
  lbVerlauf->setAccessibleName(QStringLiteral("Verlauf der Auswertung"));
  pbFortschritt = new QProgressBar(this);
  pbFortschritt->setObjectName(QStringLiteral("pbFortschritt"));
  // A range of 0 to 1 at value 0 shows an empty bar until Prepare sets the real range.
  pbFortschritt->setRange(0, 1);
  pbFortschritt->setValue(0);
  btnBerichtOeffnen = new QPushButton(QStringLiteral("Bericht ö&ffnen"), this);
  btnBerichtOeffnen->setObjectName(QStringLiteral("btnBerichtOeffnen"));
  btnBerichtOeffnen->setAutoDefault(false);
  btnBerichtOeffnen->setEnabled(false);

  auto* status = new QHBoxLayout;
  status->addWidget(lblZeitCaption);
  status->addWidget(lblZeit);
  status->addSpacing(24);
  status->addWidget(lblDatensaetzeCaption);
  status->addWidget(lblDatensaetze);
  status->addSpacing(24);
  status->addWidget(lblMeldung, 1);
  status->addWidget(btnBerichtOeffnen);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(status);
  layout->addWidget(lbVerlauf, 1);
  layout->addWidget(pbFortschritt);

  // The click goes through Guarded because OpenReport throws when no program opens the report.
  connect(btnBerichtOeffnen, &QPushButton::clicked, this, [this] { Guarded([this] { OpenReport(); }); });
}

void TDlgAuswertungAction::Prepare(const QList<IZAL3Evaluator*>& evaluators, IZAL3Report* report,
                                   const TEvaluationJob& job, bool autoOpenReport)
{
  m_evaluators = evaluators;
  m_report = report;
  m_job = job;
  m_autoOpenReport = autoOpenReport;
  // Reset here, so a report file left by an earlier run does not enable the button before this run
  // has written it.
  m_reportWritten = false;
  m_processed = 0;
  lbVerlauf->clear();
  lblMeldung->clear();
  lblDatensaetze->setText(QStringLiteral("0"));
  lblZeit->setText(QStringLiteral("00:00:00"));
  // step() clamps at the maximum, so more steps than this range never push the bar past full.
  pbFortschritt->setRange(0, int(evaluators.size()) + 5);
  pbFortschritt->setValue(0);
  btnBerichtOeffnen->setEnabled(false);
  btnBerichtOeffnen->setToolTip(QString());
}

QString TDlgAuswertungAction::elapsed() const
{
  // An unstarted timer shows 00:00:00; otherwise, for example, 3,723,000 ms become "01:02:03".
  return QTime(0, 0)
      .addMSecs(int(m_startZeit.isValid() ? m_startZeit.elapsed() : 0))
      .toString(QStringLiteral("HH:mm:ss"));
}

void TDlgAuswertungAction::refresh(bool always)
{
  // Only calls with always = false are throttled: within 100 ms of the last refresh they return
  // without repainting.
  if (!always && m_lastRefresh.isValid() && m_lastRefresh.elapsed() < 100)
    return;
  m_lastRefresh.start();
  lblZeit->setText(elapsed());
  lbVerlauf->scrollToBottom();
  // Paints and other window events only: no input reaches the program during a run.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TDlgAuswertungAction::addLine(const QString& line)
{
  lbVerlauf->addItem(line);
  // Selecting the new last row keeps the newest entry marked while scrollToBottom in refresh keeps
  // it in view.
  lbVerlauf->setCurrentRow(lbVerlauf->count() - 1);
}

void TDlgAuswertungAction::step(const QString& text)
{
  lblMeldung->setText(text);
  pbFortschritt->setValue(qMin(pbFortschritt->maximum(), pbFortschritt->value() + 1));
  addLine(elapsed() + QLatin1Char(' ') + text);
  refresh();
}

TEvaluationHandlers TDlgAuswertungAction::handlers()
{
  TEvaluationHandlers h;
  h.Step = [this](const QString& text) { step(text); };
  h.TextMessage = [this](const QString& text) {
    addLine(elapsed() + QLatin1Char(' ') + text);
    refresh();
  };
  h.CountMessage = [this](const QString&, int count) {
    // count is shown on top of the totals of the evaluators already finished, e.g. 1,200 done
    // before plus 300 now shows 1,500; m_processed itself only grows in TotalMessage.
    lblDatensaetze->setText(QLocale().toString(m_processed + count));
    // Record counts can arrive very often, so this is the one throttled refresh.
    refresh(false);
  };
  h.TotalMessage = [this](const QString& text, int total) {
    addLine(QStringLiteral("%1 %2 %3 bearbeitet").arg(elapsed(), text).arg(total));
    // Added to the running total only here, so the next evaluator's CountMessage counts on from
    // this sum.
    m_processed += total;
    lblDatensaetze->setText(QLocale().toString(m_processed));
    refresh();
  };
  h.EvaluatorFailed = [this](const QString& description, const QString& error) {
    // A line of 23 dashes above and below sets the failure apart in the log.
    const QString rule(23, QLatin1Char('-'));
    addLine(rule);
    addLine(QStringLiteral("FEHLER ") + description + QLatin1Char(' ') + error);
    addLine(rule);
    refresh();
  };
  return h;
}

void TDlgAuswertungAction::Execute(const TComponentRegistry& registry, const TEvaluationLogin& login)
{
  m_startZeit.start();
  // Invalidated so that no throttling left from an earlier run holds back the first repaint of
  // this one.
  m_lastRefresh.invalidate();
  refresh();
  try {
    TEvaluationRun run(handlers());
    run.Run(registry, login, m_evaluators, m_report, m_job);
  } catch (const std::exception& e) {
    // The failure is logged and shown before it is rethrown, so the page still tells what ended
    // the run while the caller handles the exception.
    addLine(elapsed() + QStringLiteral(" Abgebrochen: ") + exceptionText(e));
    lblMeldung->setText(QStringLiteral("Abgebrochen"));
    refresh();
    throw;
  }
  // Undoing the work table after "Fertig" takes a while on a large database; the log says where it went.
  addLine(elapsed() + QStringLiteral(" Verbindung der Auswertung geschlossen"));
  // Whether a report was written is judged by the file on disk, not by the run.
  m_reportWritten = QFileInfo::exists(m_job.ReportFile);
  if (m_reportWritten) {
    addLine(QStringLiteral("Bericht gespeichert: %1").arg(QDir::toNativeSeparators(m_job.ReportFile)));
    btnBerichtOeffnen->setToolTip(QDir::toNativeSeparators(m_job.ReportFile));
  }
  btnBerichtOeffnen->setEnabled(m_reportWritten);
  refresh();
}

void TDlgAuswertungAction::Finish()
{
  // Opens automatically only when asked for in Prepare and when Execute saw the report file.
  if (m_reportWritten && m_autoOpenReport)
    OpenReport();
}

void TDlgAuswertungAction::OpenReport()
{
  if (!m_reportWritten)
    return;
  // A test hook set in OpenFile is used in place of the desktop's file association.
  const bool opened =
      OpenFile ? OpenFile(m_job.ReportFile) : QDesktopServices::openUrl(QUrl::fromLocalFile(m_job.ReportFile));
  if (!opened)
    throw EUserInterfaceException(QStringLiteral("Für den Bericht %1 ist kein Programm eingerichtet, das ihn öffnet.")
                                      .arg(QDir::toNativeSeparators(m_job.ReportFile)));
}

QStringList TDlgAuswertungAction::Lines() const
{
  // The log's entries as text, first to last, as the list box holds them.
  QStringList lines;
  for (int i = 0; i < lbVerlauf->count(); ++i)
    lines << lbVerlauf->item(i)->text();
  return lines;
}

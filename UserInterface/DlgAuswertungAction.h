#pragma once

#include "Server/Host/EvaluationRun.h"
#include "UserInterface/DlgAuswertungBase.h"

#include <QElapsedTimer>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class TComponentRegistry;

// The last page of the evaluation wizard: runs the chosen evaluations into the
// report through the connection server and shows, as it goes, every step and
// every message of the evaluations with its time, the records processed and a
// progress bar over the evaluations. Afterwards the report opens with one click.
class TDlgAuswertungAction : public TDlgAuswertungBase {
  Q_OBJECT

public:
  explicit TDlgAuswertungAction(QWidget* owner = nullptr);

  // What the next run does; the objects stay owned by the pages that made them.
  void Prepare(const QList<IZAL3Evaluator*>& evaluators, IZAL3Report* report, const TEvaluationJob& job,
               bool autoOpenReport);
  // Connects the connection server, runs and disconnects; a failing evaluator
  // is logged and the others run, any other failure ends the run (thrown).
  void Execute(const TComponentRegistry& registry, const TEvaluationLogin& login);
  // After a complete run: opens the report when that was asked for.
  void Finish();

  QStringList Lines() const;
  bool ReportWritten() const { return m_reportWritten; }
  QString ReportFile() const { return m_job.ReportFile; }
  int Processed() const { return m_processed; }
  // Opens the written report with the desktop's program for its kind.
  void OpenReport();
  // How a file is opened; tests put their own in place of the desktop's.
  static inline std::function<bool(const QString& file)> OpenFile;

  QLabel* lblZeit = nullptr;
  QLabel* lblDatensaetze = nullptr;
  QLabel* lblMeldung = nullptr;
  QListWidget* lbVerlauf = nullptr;
  QProgressBar* pbFortschritt = nullptr;
  QPushButton* btnBerichtOeffnen = nullptr;

private:
  TEvaluationHandlers handlers();
  QString elapsed() const;
  void addLine(const QString& line);
  void step(const QString& text);
  // Shows what changed now: the run blocks the event loop, so the window
  // repaints here; frequent record counts repaint at most every tenth of a second.
  void refresh(bool always = true);

  QList<IZAL3Evaluator*> m_evaluators;
  IZAL3Report* m_report = nullptr;
  TEvaluationJob m_job;
  bool m_autoOpenReport = false;
  bool m_reportWritten = false;
  QElapsedTimer m_startZeit;
  QElapsedTimer m_lastRefresh;
  int m_processed = 0;
};

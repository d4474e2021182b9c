#pragma once

#include "Server/Interfaces/ZAL3Evaluator_TLB.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <functional>

class TComponentRegistry;

// The values the filter pages exclude; an empty list filters nothing.
struct TEvaluationFilters {
  QVariantList Sitzungsarten;   // session-kind codes
  QVariantList Themen;          // keys of Thema
  QVariantList Betreuerarten;   // keys of BetreuerArt
  QVariantList Betreuer;        // keys of Betreuer
  QVariantList Beratungsarten;  // keys of Beratungsart
};

// Who hands a report over and what wrote it; empty names are left out of the report.
struct TReportHeading {
  QString Zentrum;
  QString Universitaet;
  QString Programm;  // name and version
};

// What one run evaluates and where it writes.
struct TEvaluationJob {
  QDate Von;
  QDate Bis;
  QString ReportFile;
  TEvaluationFilters Filters;
  QStringList UsedCriteria;  // lines describing the filters, written into the report
  TReportHeading Heading;    // for generators that show a title block
};

// How the run reports its progress to the screen (each may be left empty).
struct TEvaluationHandlers {
  std::function<void(const QString&)> Step;               // a step of the run itself
  std::function<void(const QString&)> TextMessage;        // an evaluator's message
  std::function<void(const QString&, int)> CountMessage;  // an evaluator is at record count
  std::function<void(const QString&, int)> TotalMessage;  // an evaluator finished with total records
  std::function<void(const QString& description, const QString& error)> EvaluatorFailed;
};

// Server, path and credentials of the database the run reads.
struct TEvaluationLogin {
  QString Server;
  QString Path;
  QString User;
  QString Password;
};

// The host's side of an evaluation run: prepares the work table through the
// connection server, applies the filters, opens the report, runs each
// evaluator (a failing one is reported and the next one runs) and closes the
// report. Failures outside an evaluator end the run as zal3::Error.
class TEvaluationRun {
public:
  explicit TEvaluationRun(TEvaluationHandlers handlers);

  // The run on a connected connection server.
  void Go(IZAL3Connection* connection, const QList<IZAL3Evaluator*>& evaluators, IZAL3Report* report,
          const TEvaluationJob& job);

  // Creates the connection server through the registry, connects, runs Go and
  // always disconnects again (unless connecting failed).
  void Run(const TComponentRegistry& registry, const TEvaluationLogin& login, const QList<IZAL3Evaluator*>& evaluators,
           IZAL3Report* report, const TEvaluationJob& job);

  // The filter criteria in the order they are applied, with their values.
  static QList<QPair<QString, QVariantList>> filterCriteria(const TEvaluationFilters& filters);

private:
  void step(const QString& text) const;

  TEvaluationHandlers m_handlers;
};

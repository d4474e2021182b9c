/*
 * Runs one evaluation through the plug-in interfaces. Run creates the connection server from the
 * registry, connects and hands over to Go. Go fills and filters the work table, opens the report,
 * writes the heading and filter lines, lets each evaluator write into the report and then closes
 * it. The run's own steps reach the screen through step; evaluator messages reach it through one
 * TEvaluatorCallback shared by every evaluator of the run. A failed call outside Evaluate throws
 * through zal3::check, and Run disconnects before passing the error on.
 */
#include "Server/Host/EvaluationRun.h"

#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3ReportHeading_TLB.h"
#include "Server/Runtime/ZAL3Module.h"

namespace {

// The progress sink handed to the evaluators; dispatches by kind of message.
class TEvaluatorCallback : public zal3::TObject<IZAL3EvaluatorCallback> {
public:
  explicit TEvaluatorCallback(const TEvaluationHandlers& handlers)
      : TObject(IID_IZAL3EvaluatorCallback), m_handlers(handlers)
  {}

  // Picks the handler by kind and ignores unknown kinds; count is passed on only for record and
  // finished messages.
  ZResult Notify(const ZChar* text, int32_t count, int32_t kind) override
  {
    // Wrapped in zal3::guarded because no exception may cross a module boundary back into the
    // evaluator.
    return zal3::guarded([&] {
      const QString message = zal3::fromZStr(text);
      switch (kind) {
        case ZAL3_NOTIFY_MESSAGE:
          if (m_handlers.TextMessage)
            m_handlers.TextMessage(message);
          break;
        case ZAL3_NOTIFY_RECORD:
          if (m_handlers.CountMessage)
            m_handlers.CountMessage(message, count);
          break;
        case ZAL3_NOTIFY_FINISHED:
          if (m_handlers.TotalMessage)
            m_handlers.TotalMessage(message, count);
          break;
        default: break;
      }
    });
  }

private:
  TEvaluationHandlers m_handlers;  // a copy: an evaluator may keep the callback longer than the run
};

}  // namespace

TEvaluationRun::TEvaluationRun(TEvaluationHandlers handlers) : m_handlers(std::move(handlers)) {}

void TEvaluationRun::step(const QString& text) const
{
  if (m_handlers.Step)
    m_handlers.Step(text);
}

QList<QPair<QString, QVariantList>> TEvaluationRun::filterCriteria(const TEvaluationFilters& filters)
{
  // The five criteria in the fixed order in which they are applied. Example: only Themen = {3, 7}
  // set gives the single pair ("Thema", [3, 7]).
  QList<QPair<QString, QVariantList>> criteria{{QStringLiteral("Sitzungsart"), filters.Sitzungsarten},
                                               {QStringLiteral("Thema"), filters.Themen},
                                               {QStringLiteral("BetreuerArt"), filters.Betreuerarten},
                                               {QStringLiteral("Betreuer"), filters.Betreuer},
                                               {QStringLiteral("Beratungsart"), filters.Beratungsarten}};
  // An empty list excludes nothing, so it is never sent to ApplyFilter.
  criteria.removeIf([](const auto& c) { return c.second.isEmpty(); });
  return criteria;
}

void TEvaluationRun::Go(IZAL3Connection* connection, const QList<IZAL3Evaluator*>& evaluators, IZAL3Report* report,
                        const TEvaluationJob& job)
{
  using zal3::check;
  using zal3::InStr;
  // One callback for the whole run, holding its own copy of the handlers.
  zal3::Ref<TEvaluatorCallback> callback(new TEvaluatorCallback(m_handlers));
  const ZDate von = zal3::toZDate(job.Von);
  const ZDate bis = zal3::toZDate(job.Bis);

  step(QStringLiteral("Rohdaten zusammenstellen"));
  // Must come before the filters, because ApplyFilter removes rows from the Sitzung table that
  // this call fills.
  check(connection->SetupData(von, bis));

  step(QStringLiteral("Datensätze filtern"));
  for (const auto& [name, values] : filterCriteria(job.Filters)) {
    ZVariant v;
    ZVariantInit(&v);
    ZResult r = zal3::fromQVariant(QVariant(values), &v);
    if (ZSUCCEEDED(r))
      r = connection->ApplyFilter(InStr(name), &v);
    // The variant is cleared before check, which may throw, so its memory is freed whether the
    // conversion or the filter failed or not.
    ZVariantClear(&v);
    check(r);
  }

  step(QStringLiteral("Report öffnen"));
  check(report->Open(InStr(job.ReportFile)));
  // Only generators that show a title block take the heading; others are written to as before.
  zal3::Ref<IZAL3ReportHeading> heading;
  // A failed query only means the generator has no heading interface; the heading is skipped and
  // the run goes on.
  if (ZSUCCEEDED(report->QueryInterface(IID_IZAL3ReportHeading, heading.outVoid())) && heading)
    check(
        heading->SetHeading(InStr(job.Heading.Zentrum), InStr(job.Heading.Universitaet), InStr(job.Heading.Programm)));
  check(report->BeginSection(InStr(QStringLiteral("Filtereinstellungen"))));
  const QString format = QStringLiteral("dd.MM.yyyy");
  check(report->AddLine(
      InStr(QStringLiteral("Auswertungszeitraum %1 bis %2").arg(job.Von.toString(format), job.Bis.toString(format)))));
  for (const QString& line : job.UsedCriteria)
    check(report->AddLine(InStr(line)));

  for (IZAL3Evaluator* evaluator : evaluators) {
    zal3::OwnedStr description;
    check(evaluator->Get_Description(description.out()));
    step(description.toQString());
    // Registered just before Evaluate and removed after it, so the evaluator holds the callback
    // only while it evaluates.
    check(evaluator->RegisterCallBack(callback.get()));
    // A failing evaluation is logged; the others still run.
    const ZResult r = evaluator->Evaluate(connection, von, bis, report);
    if (ZFAILED(r)) {
      try {
        // The failure is rethrown only to turn the code into a zal3::Error and get its text; it is
        // caught at once, so the loop continues.
        check(r);
      } catch (const zal3::Error& e) {
        if (m_handlers.EvaluatorFailed)
          m_handlers.EvaluatorFailed(description.toQString(), e.text());
      }
    }
    check(evaluator->RegisterCallBack(nullptr));
  }

  step(QStringLiteral("Report abschließen"));
  check(report->Close());
  step(QStringLiteral("Fertig"));
}

void TEvaluationRun::Run(const TComponentRegistry& registry, const TEvaluationLogin& login,
                         const QList<IZAL3Evaluator*>& evaluators, IZAL3Report* report, const TEvaluationJob& job)
{
  using zal3::InStr;
  // create throws if the class cannot be created. A failed Connect throws before the try block, so
  // no Disconnect follows.
  const zal3::Ref<IZAL3Connection> connection =
      registry.create<IZAL3Connection>(CLSID_ZAL3IBConnection, IID_IZAL3Connection);
  zal3::check(connection->Connect(InStr(login.Server), InStr(login.Path), InStr(login.User), InStr(login.Password)));
  try {
    Go(connection.get(), evaluators, report, job);
  } catch (...) {
    connection->Disconnect();
    // Discards any failure text the ignored Disconnect may have left for this thread, so a later
    // ZTakeErrorText does not pick it up.
    ZStrFree(ZTakeErrorText());
    throw;
  }
  zal3::check(connection->Disconnect());
}

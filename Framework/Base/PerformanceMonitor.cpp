/*
 * Collects one entry per database-layer query, holding the phase timestamps from TickCount and the
 * business-object and filter classes. GetReport turns each entry into per-phase durations for
 * display.
 */
#include "Framework/Base/PerformanceMonitor.h"

#include "Framework/Base/Filters.h"

#include <QElapsedTimer>

uint32_t TickCount()
{
  // The clock starts at the first call to TickCount.
  static QElapsedTimer clock = [] {
    QElapsedTimer t;
    t.start();
    return t;
  }();
  // Truncated to 32 bits, the count wraps after about 49.7 days. The unsigned differences in
  // GetReport still come out right across one wrap.
  return uint32_t(clock.elapsed());
}

void TPerformanceMonitor::Add(const QString& methodName, const TClassInfo& boClass, const TEnumerateFilterBase* filter,
                              const TTimes& times)
{
  m_list.append({methodName, &boClass, filter ? &filter->ClassInfo() : nullptr, times, TickCount()});
}

void TPerformanceMonitor::GetReport(QList<TPerformanceDisplay>& report) const
{
  for (const TPerformanceInfo& i : m_list) {
    TPerformanceDisplay d;
    d.Method = i.Methode;
    d.BOClass = i.BOClass ? i.BOClass->QualifiedName() : QString();
    // A query without a filter shows "Kein".
    d.Filter = i.Filter ? i.Filter->QualifiedName() : QStringLiteral("Kein");
    // Each duration is the gap between two consecutive stamps, for example a start of 100 and a
    // lookup of 130 give 30 ms. Entries are appended, so report is never cleared first.
    d.TimeLookup = int(i.Times[tiLookup] - i.Times[tiStart]);
    d.TimeDMInit = int(i.Times[tiDMInit] - i.Times[tiLookup]);
    d.TimeOperation = int(i.Times[tiOperation] - i.Times[tiDMInit]);
    d.TimeDMDestoy = int(i.Times[tiDMDestroy] - i.Times[tiOperation]);
    d.TimeIndex = QString::number(i.TimeIndex);
    report.append(d);
  }
}

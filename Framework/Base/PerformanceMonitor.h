#pragma once

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

class TClassInfo;
class TEnumerateFilterBase;

enum TTimeIndex { tiStart, tiLookup, tiDMInit, tiOperation, tiDMDestroy, tiCount };
using TTimes = std::array<uint32_t, tiCount>;

// Milliseconds since the program started (unsigned, 32 bits, like a tick count).
uint32_t TickCount();

struct TPerformanceInfo {
  QString Methode;
  const TClassInfo* BOClass = nullptr;
  const TClassInfo* Filter = nullptr;
  TTimes Times{};
  uint32_t TimeIndex = 0;
};

struct TPerformanceDisplay {
  QString Method;
  QString BOClass;
  QString Filter;
  int TimeLookup = 0;
  int TimeDMInit = 0;
  int TimeOperation = 0;
  int TimeDMDestoy = 0;
  QString TimeIndex;
};

// How long each list query of the database layer took, by phase.
class TPerformanceMonitor {
public:
  void Add(const QString& methodName, const TClassInfo& boClass, const TEnumerateFilterBase* filter,
           const TTimes& times);
  void GetReport(QList<TPerformanceDisplay>& report) const;
  void Clear() { m_list.clear(); }
  int Count() const { return int(m_list.size()); }

private:
  QList<TPerformanceInfo> m_list;
};

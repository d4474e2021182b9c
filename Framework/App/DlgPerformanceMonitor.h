#pragma once

#include "Framework/Screens/DlgBase.h"

class QTableWidget;
class TPerformanceMonitor;

// "Performance Monitor": the timings of the layer's list queries.
class TDlgPerformanceMonitor : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgPerformanceMonitor(QWidget* owner = nullptr);
  void Fill();
  void Clear();
  // The mail with the report: every row quoted, as a mailto: address built by Qt.
  QUrl ReportMail() const;

  QTableWidget* Grid = nullptr;
  // Where reports go; global.ini [Support] Email overrides it.
  static QString SupportAddress();

private:
  TPerformanceMonitor* monitor() const;
};

#pragma once

// Views over sessions of all clients: the sessions of a date range that share
// one catalogue entry (a counsellor, a topic, a kind of counselling), to be
// corrected or deleted without opening the client. A view never creates one.

#include "Framework/Screens/DlgGridBase.h"
#include "Framework/Screens/EditingHelpers.h"

#include <memory>

class QLineEdit;

// The selection of a view: the entry and the range, both ends included.
struct TAnsichtSelectionInfo : TSelectionInfo {
  QDate Von;
  QDate Bis;
};

// The entry to choose and, below it, "Von" and "Bis". The range starts as the
// current year; a date field that holds no date makes its end day 0.
class TDlgAnsichtSelector : public TDlgSelectorBase {
  Q_OBJECT

public:
  // What the pick list lists, with which filter, under which label.
  TDlgAnsichtSelector(QWidget* owner, const TClassInfo& boClass, const TClassInfo& filterClass, const QString& label);

  const TClassInfo& GetSelectorBOClass() const override { return m_boClass; }
  const TClassInfo& GetSelectorFilterClass() const override { return m_filterClass; }
  void FillSelectionInfo(TSelectionInfo& selection) override;
  void SetDisplayEnabled(bool enabled);
  const TAnsichtSelectionInfo& AnsichtSelection() const { return m_ansicht; }
  // Day 0: what a date field that holds no date stands for.
  static QDate DayZero() { return QDate(1899, 12, 30); }

  QLabel* lblVon = nullptr;
  QLineEdit* edVon = nullptr;
  QLabel* lblBis = nullptr;
  QLineEdit* edBis = nullptr;

private:
  void rangeChanged();

  const TClassInfo& m_boClass;
  const TClassInfo& m_filterClass;
  TAnsichtSelectionInfo m_ansicht;
  TDateChecker m_vonDateChecker;
  TDateChecker m_bisDateChecker;
};

// A grid screen over a view's selection: the concrete view names the pick
// list and the filter of its kind.
class TDlgAnsichtBase : public TDlgColumnSortableBase {
  Q_OBJECT

public:
  using TDlgColumnSortableBase::TDlgColumnSortableBase;

  std::unique_ptr<TDlgSelectorBase> CreateSelector() override;
  bool GetNewAllowed() const override { return false; }
  void SetInputStatus(InputStatus status) override;
  // The filter of the view's kind with the selected entry, the range and every status.
  void EnumerateList() override;
  TDlgAnsichtSelector* AnsichtSelector() const { return static_cast<TDlgAnsichtSelector*>(DlgSelector()); }

protected:
  virtual const TClassInfo& GetSelectorBOClass() const = 0;
  virtual const TClassInfo& GetSelectorFilterClass() const { return TEnumerateFilterNoFilter::StaticClass(); }
  virtual QString GetSelectorLabel() const = 0;
  virtual std::unique_ptr<TEnumerateFilterAnsichtBase> CreateAnsichtFilter() const = 0;
};

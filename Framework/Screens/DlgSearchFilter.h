#pragma once

#include "Framework/Base/StringList.h"
#include "Framework/Screens/DlgBase.h"

class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

// "Filter": type to narrow a long pick list; the entries whose text contains
// the mask (any case) are listed 500 ms after the last keystroke.
class TDlgSearchFilter : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgSearchFilter(QWidget* owner = nullptr);
  // The key of the chosen entry, or -1.
  static int Execute(QWidget* owner, const QString& searchMask, const TStringList& searchList);

  void SetSearchList(const TStringList& list) { m_master = list; }
  void SetSearchMask(const QString& mask);
  void ApplyFilter();
  int SelectedId() const;

  QLineEdit* edFilter = nullptr;
  QListWidget* edFilterResult = nullptr;
  QPushButton* btnSelect = nullptr;
  QPushButton* btnCancel = nullptr;
  QTimer* Timer1 = nullptr;

protected:
  void FirstTimeFullyVisible() override;

private:
  TStringList m_master;
};

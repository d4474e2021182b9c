#pragma once

#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/PageController.h"

class QTabBar;

// A page of the main window made of pages of its own: a tab row over a
// display area; only the shown page's window exists. Loading and refreshing
// go to the shown page, and a page that holds typed values keeps its tab.
class TDlgMultiSitzung : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgMultiSitzung(QWidget* owner = nullptr);
  ~TDlgMultiSitzung() override;

  // Registers the pages and shows the first one the user may see.
  void Initialize() override;
  // The pages load themselves when they are shown; nobody counts down for this window.
  int GetEmbeddedWindowCount() const override { return 1; }
  bool GetDataInDlgIsDirty() const override;
  QString GetDirtyReasonString() const override;
  void LoadFromDatabase() override;
  void RefreshData() override;
  void UpdateRights() override;

  // Shows the page of a tab; refused (with a hint at the tab row) while the shown page holds typed values.
  void ShowTab(int index);
  TDlgBase* ActivePage() const { return m_pages.ActivePage(); }
  TPageController& Pages() { return m_pages; }

  QTabBar* tcPages = nullptr;
  QWidget* pnPages = nullptr;

protected:
  // Adds the pages in their order.
  virtual void RegisterPages(TPageController& pages) = 0;

private:
  void tabChanged(int index);

  TPageController m_pages;
  int m_currentTab = -1;
  bool m_changingTab = false;
};

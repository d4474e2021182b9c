/*
 * Hosts a tab bar above a display area and hands the work to a page controller, which shows one
 * page at a time in that area. Initialize must run after construction: it registers the owner, the
 * display area, the global state, the subclass's pages and then the tab bar, applies the rights
 * and shows the first tab. Dirty state, reloading and refreshing are passed to the active page.
 * m_currentTab holds the last accepted tab, so a switch refused because the page is dirty can
 * return to it.
 */
#include "UserInterface/DlgMultiSitzung.h"

#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"

#include <QTabBar>
#include <QToolTip>
#include <QVBoxLayout>

TDlgMultiSitzung::TDlgMultiSitzung(QWidget* owner) : TDlgBase(owner)
{
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tcPages = new QTabBar(this);
  tcPages->setObjectName(QStringLiteral("tcPages"));
  tcPages->setExpanding(false);
  tcPages->setDrawBase(true);
  layout->addWidget(tcPages);
  pnPages = new QWidget(this);
  pnPages->setObjectName(QStringLiteral("pnPages"));
  layout->addWidget(pnPages, 1);
}

TDlgMultiSitzung::~TDlgMultiSitzung()
{
  // Asks the controller to show no page (-1), as UpdateRights does when no tab is left.
  m_pages.ShowPage(-1);
}

void TDlgMultiSitzung::Initialize()
{
  m_pages.RegisterOwner(this);
  m_pages.RegisterDisplayArea(pnPages);
  m_pages.RegisterGlobalState(&GlobalState());
  RegisterPages(m_pages);
  m_pages.RegisterTabControl(tcPages);
  m_pages.UpdateRechte(GlobalState().Berechtigungen());
  connect(tcPages, &QTabBar::currentChanged, this, [this](int i) { tabChanged(i); });
  if (tcPages->count() > 0) {
    m_currentTab = 0;
    // The signal is blocked so that tabChanged does not run for this first selection; the page is
    // shown directly below instead.
    const QSignalBlocker block(tcPages);
    tcPages->setCurrentIndex(0);
    Guarded([this] { m_pages.ShowPage(tcPages->tabText(0)); });
  }
}

bool TDlgMultiSitzung::GetDataInDlgIsDirty() const
{
  const TDlgBase* page = m_pages.ActivePage();
  return page && page->GetDataInDlgIsDirty();
}

QString TDlgMultiSitzung::GetDirtyReasonString() const
{
  const TDlgBase* page = m_pages.ActivePage();
  return page ? page->GetDirtyReasonString() : TDlgBase::GetDirtyReasonString();
}

void TDlgMultiSitzung::LoadFromDatabase()
{
  if (TDlgBase* page = m_pages.ActivePage())
    page->LoadFromDatabase();
}

void TDlgMultiSitzung::RefreshData()
{
  if (TDlgBase* page = m_pages.ActivePage())
    page->RefreshData();
}

void TDlgMultiSitzung::UpdateRights()
{
  TDlgBase::UpdateRights();
  // The tabs follow the rights; the shown page stays while its tab does.
  const QString shown = m_currentTab >= 0 ? tcPages->tabText(m_currentTab) : QString();
  m_pages.UpdateRechte(GlobalState().Berechtigungen());
  int index = -1;
  for (int i = 0; i < tcPages->count(); ++i)
    if (tcPages->tabText(i) == shown)
      index = i;
  // Blocked so that moving the current index does not run tabChanged and its dirty check.
  const QSignalBlocker block(tcPages);
  if (index >= 0) {
    tcPages->setCurrentIndex(index);
    m_currentTab = index;
  } else {
    // The shown tab is gone: fall back to the first tab, or to -1 with no page when the rights
    // leave no tab.
    m_currentTab = tcPages->count() > 0 ? 0 : -1;
    tcPages->setCurrentIndex(m_currentTab);
    Guarded([this] {
      if (m_currentTab >= 0)
        m_pages.ShowPage(tcPages->tabText(m_currentTab));
      else
        m_pages.ShowPage(-1);
    });
  }
}

void TDlgMultiSitzung::ShowTab(int index)
{
  tcPages->setCurrentIndex(index);
}

void TDlgMultiSitzung::tabChanged(int index)
{
  // m_changingTab stops the re-entry caused by setCurrentIndex below. A negative index comes when
  // the bar has no current tab.
  if (m_changingTab || index < 0)
    return;
  // A page holding typed values keeps its tab: the bar is set back to m_currentTab, and the
  // refused tab gets the page's reason as a hint.
  if (GetDataInDlgIsDirty()) {
    m_changingTab = true;
    tcPages->setCurrentIndex(m_currentTab);
    m_changingTab = false;
    ShowTabRefused(tcPages, index, GetDirtyReasonString());
    return;
  }
  QToolTip::hideText();
  m_currentTab = index;
  Guarded([this, index] { m_pages.ShowPage(tcPages->tabText(index)); });
}

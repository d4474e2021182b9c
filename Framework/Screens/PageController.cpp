/*
 * Keeps the pages of a tabbed screen and the one page on show. Add records each page's name,
 * factory, optional icon and required right. A registered tab bar lists the pages the rights
 * allow, and ShowPage builds the chosen page through its factory into the display area after
 * deleting the previous one. Pages are matched to tabs by text, and the first page with a name
 * wins.
 */
#include "Framework/Screens/PageController.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/DlgBase.h"

#include <QLayout>
#include <QTabBar>
#include <QVBoxLayout>

TPageController::~TPageController()
{
  freeActivePage();
}

void TPageController::RegisterTabControl(QTabBar* tabs)
{
  m_tabControl = tabs;
  if (!tabs)
    return;
  // Signals are blocked during the rebuild so no tab-change signal fires; until UpdateRechte runs,
  // only pages needing no right (KeinRecht) get a tab.
  const QSignalBlocker block(tabs);
  while (tabs->count() > 0)
    tabs->removeTab(0);
  for (const TPageInfo& p : m_pages)
    if (p.RechtCode == velmora::Right::KeinRecht)
      addTab(p);
}

void TPageController::Add(const QString& name, TPageInfo::Factory dlgClass, const QIcon* image,
                          velmora::Right rechtCode)
{
  TPageInfo page{name, std::move(dlgClass), rechtCode, -1};
  if (image) {
    // Icons are all or none, decided by the first page: an icon after pages without one, or a page
    // without one after pages with icons, throws. So ImageIndex equals the page's position.
    if (m_images.size() != m_pages.size())
      throw EPageControllerException(QStringLiteral("Die anderen Seiten haben kein Bild."));
    m_images << *image;
    page.ImageIndex = int(m_images.size()) - 1;
  } else if (!m_images.isEmpty()) {
    throw EPageControllerException(QStringLiteral("Diese Seite hat kein Bild."));
  }
  m_pages << page;
  if (m_tabControl && rechtCode == velmora::Right::KeinRecht)
    addTab(page);
}

TPageInfo::Factory TPageController::GetClassForName(const QString& name) const
{
  for (const TPageInfo& p : m_pages)
    if (p.Name == name)
      return p.DlgClass;
  // An empty factory when no page has the name, otherwise the first match.
  return {};
}

void TPageController::addTab(const TPageInfo& page)
{
  const QSignalBlocker block(m_tabControl);
  const int index = m_tabControl->addTab(page.Name);
  if (page.ImageIndex >= 0)
    m_tabControl->setTabIcon(index, m_images[page.ImageIndex]);
}

void TPageController::UpdateRechte(const TBOBerechtigungList& rights)
{
  if (!m_tabControl)
    return;
  const QSignalBlocker block(m_tabControl);
  while (m_tabControl->count() > 0)
    m_tabControl->removeTab(0);
  for (const TPageInfo& p : m_pages)
    if (p.RechtCode == velmora::Right::KeinRecht || rights.HasRight(p.RechtCode))
      addTab(p);
}

TDlgBase* TPageController::ActivePage() const
{
  return m_activePage.data();
}

void TPageController::freeActivePage()
{
  if (m_activePage) {
    TDlgBase* page = m_activePage;
    // The pointer is cleared before hide and delete, so code run during them sees no active page.
    m_activePage = nullptr;
    page->hide();
    delete page;
  }
}

void TPageController::ShowPage(const QString& pageName)
{
  freeActivePage();
  if (m_tabControl) {
    bool present = false;
    // With a tab bar, only a page that has a tab, one the rights allowed, may be shown; the old
    // page is already gone when this throws.
    for (int i = 0; i < m_tabControl->count(); ++i)
      present = present || m_tabControl->tabText(i) == pageName;
    if (!present)
      throw EPageControllerException(QStringLiteral("Kein Recht zur Anzeige von %1.").arg(pageName));
  }
  int index = -1;
  for (int i = 0; i < m_pages.size() && index < 0; ++i)
    if (m_pages[i].Name == pageName)
      index = i;
  // Without a tab bar an unknown name gives -1, which shows nothing.
  ShowPage(index);
}

void TPageController::ShowPage(int pageIndex)
{
  freeActivePage();
  // The index is recorded even when it is out of range or has no factory, and then nothing is
  // shown.
  m_activePageIndex = pageIndex;
  if (pageIndex < 0 || pageIndex >= m_pages.size() || !m_pages[pageIndex].DlgClass)
    return;
  TDlgBase* page = m_pages[pageIndex].DlgClass(m_owner, m_displayArea);
  m_activePage = page;
  if (m_displayArea) {
    // On first use the display area gets a margin-free vertical layout, to which each page is
    // added.
    if (!m_displayArea->layout()) {
      auto* layout = new QVBoxLayout(m_displayArea);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    m_displayArea->layout()->addWidget(page);
  }
  page->show();
  // The notification comes only after show, so the page is already visible when it handles it.
  page->postNotification(TDlgBase::PageShownEvent());
}

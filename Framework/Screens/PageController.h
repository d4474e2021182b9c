#pragma once

#include "BusinessObjects/BOBerechtigung.h"
#include "Framework/Base/RightCodes.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

#include <QTabBar>
#include <QWidget>

class TDlgBase;
class TGlobalState;

// One registered page: its name (the tab caption), how to create its window,
// the right it needs (KeinRecht: everybody) and its image (-1: none).
struct TPageInfo {
  using Factory = std::function<TDlgBase*(QWidget* owner, QWidget* parent)>;
  QString Name;
  Factory DlgClass;
  velmora::Right RechtCode = velmora::Right::KeinRecht;
  int ImageIndex = -1;
};

// Turns a tab bar and a display area into named pages; only one page window
// exists at a time. The tabs present are those the current user may see.
class TPageController {
public:
  TPageController() = default;
  ~TPageController();
  TPageController(const TPageController&) = delete;
  TPageController& operator=(const TPageController&) = delete;

  void RegisterOwner(QWidget* owner) { m_owner = owner; }
  void RegisterDisplayArea(QWidget* area) { m_displayArea = area; }
  void RegisterGlobalState(TGlobalState* state) { m_globalState = state; }
  void RegisterTabControl(QTabBar* tabs);

  // Registers a page; with an image, every page must have one, without, none.
  void Add(const QString& name, TPageInfo::Factory dlgClass, const QIcon* image, velmora::Right rechtCode);
  // The factory of a page of class T, embedded in the display area.
  template <class T>
  static TPageInfo::Factory Embedded()
  {
    return [](QWidget* owner, QWidget* parent) -> TDlgBase* { return T::template CreateEmbedded<T>(owner, parent); };
  }
  template <class T>
  void Add(const QString& name, const QIcon* image, velmora::Right rechtCode)
  {
    Add(name, Embedded<T>(), image, rechtCode);
  }
  TPageInfo::Factory GetClassForName(const QString& name) const;

  void ShowPage(const QString& pageName);
  void ShowPage(int pageIndex);
  void UpdateRechte(const TBOBerechtigungList& rights);

  int PageCount() const { return int(m_pages.size()); }
  TDlgBase* ActivePage() const;
  int ActivePageIndex() const { return m_activePageIndex; }
  QTabBar* TabControl() const { return m_tabControl; }
  const QList<TPageInfo>& Pages() const { return m_pages; }

private:
  void addTab(const TPageInfo& page);
  void freeActivePage();

  QList<TPageInfo> m_pages;
  QList<QIcon> m_images;
  int m_activePageIndex = -1;
  QPointer<TDlgBase> m_activePage;
  QPointer<QTabBar> m_tabControl;
  QPointer<QWidget> m_displayArea;
  QWidget* m_owner = nullptr;
  TGlobalState* m_globalState = nullptr;
};

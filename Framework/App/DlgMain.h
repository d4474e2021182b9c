#pragma once

#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/PageController.h"

#include <QHash>
#include <QSet>
#include <memory>

class QMenuBar;
class QTabBar;
class QTimer;
class TDatabaseLayerIBX;
class TGlobalState;

// The main window: menu, work pages as tabs, start-up and shutdown.
class TComponentRegistry;

class TDlgMain : public TDlgBase {
  Q_OBJECT

public:
  // settingsFolder: where global.ini lives (the program's settings folder by default).
  explicit TDlgMain(const QString& settingsFolder = QString());
  ~TDlgMain() override;

  int GetEmbeddedWindowCount() const override { return 1; }
  void RefreshData() override;
  void LoadFromDatabase() override;
  void AfterReconnect() override;

  TPageController& PageController() { return m_pageController; }
  QTabBar* PageSelector() const { return m_pageSelector; }
  QAction* Action(const QString& name) const { return m_actions.value(name); }
  QMenuBar* MainMenu() const { return m_menuBar; }

  // Re-evaluates which actions are usable now.
  void UpdateActions();

  // The parts of the close question, for the shutdown path and tests.
  bool AutobackupOffered() const;
  void RunAutobackup();
  // The log of the last automatic backup; its last line tells whether it succeeded and where.
  const QStringList& AutobackupLog() const { return m_autobackupLog; }
  // After a restore: the session goes on only for a user the restored database
  // knows (same key and name), with its rights there; otherwise the login opens.
  void AfterRestore();
  // Runs the login dialog; on success the window follows the user's rights and settings.
  void LogIn();
  // Whether the first showing runs the login (tests switch it off).
  static inline bool LoginOnFirstShow = true;
  // The folder of the plug-in modules; empty: "Server" beside the program.
  static inline QString ModuleFolder;
  // The component registry of the program: its module folder and the registry
  // file in the settings folder of the global state.
  static TComponentRegistry ProgramComponentRegistry();

  // Ends the program without the backup question (the system asked it to end).
  void CloseWithoutQuestions();

protected:
  void customEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // Creates and registers the global state before the base class needs it.
  static QWidget* prepareGlobalState(const QString& settingsFolder);

  QAction* addAction(QMenu* menu, const QString& name, const QString& caption,
                     velmora::Right rightCode = velmora::Right::KeinRecht);
  void buildMenu();
  void connectAtStartup();
  QString connectionProblem();  // connects; empty when the database can be worked on
  void configureDatabase();
  TComponentRegistry componentRegistry() const;
  void registerModulesOnFirstStart();
  void logOut();
  void restoreDatabase();
  void onTabChanged(int index);

  std::unique_ptr<TGlobalState> m_globalState;
  std::unique_ptr<TDatabaseLayerIBX> m_layer;
  TPageController m_pageController;
  QMenuBar* m_menuBar = nullptr;
  QTabBar* m_pageSelector = nullptr;
  QWidget* m_displayArea = nullptr;
  QHash<QString, QAction*> m_actions;
  QSet<QString> m_available;     // actions whose screens exist
  QSet<QString> m_withoutLogin;  // actions usable while nobody is logged in
  QStringList m_autobackupLog;
  int m_currentTab = -1;
  bool m_changingTab = false;
  bool m_localToServer = false;
  bool m_closeWithoutQuestions = false;
};

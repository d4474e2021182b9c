/*
 * Builds the application's main window. The global state is created and registered before the base
 * class, the database layer is made current, the connection is checked at startup, and a menu bar
 * of named actions plus a tab bar of pages driven by a page controller is set up. Every action is
 * kept by object name in m_actions; UpdateActions recomputes enabled and visible state from
 * m_available, m_withoutLogin, the action's right code and the login state, and each triggered
 * action reruns it. Login, logout and restore change the current user and then push the rights to
 * pages and actions. Closing can offer an automatic backup whose failure keeps the window open.
 */
#include "Framework/App/DlgMain.h"

#include "BusinessObjects/BOBerechtigung.h"
#include "Framework/App/DlgAnwender.h"
#include "Framework/App/DlgDBConfig.h"
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgOptions.h"
#include "Framework/App/DlgPerformanceMonitor.h"
#include "Framework/App/DlgProgrammInfo.h"
#include "Framework/App/FirstStart.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/SettingsFolder.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Framework/Screens/RestorePrompt.h"
#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "Server/Host/ComponentRegistry.h"
#include "UserInterface/DlgAuswertungen.h"
#include "UserInterface/DlgAutoBackup.h"
#include "UserInterface/DlgBackupRestore.h"
#include "UserInterface/DlgBetreuer.h"
#include "UserInterface/DlgEinzelSitzung.h"
#include "UserInterface/DlgGruppensitzung.h"
#include "UserInterface/DlgKataloge.h"
#include "UserInterface/DlgKlientListe.h"
#include "UserInterface/DlgKontrolle.h"
#include "UserInterface/DlgLoeschassistent.h"
#include "UserInterface/DlgModulRegistrierung.h"
#include "UserInterface/DlgStudienChecker.h"
#include "UserInterface/DlgTerminart.h"
#include "UserInterface/DlgVeranstaltung.h"
#include "UserInterface/DlgWorkshop.h"
#include "UserInterface/DlgZuordnungStudienrichtung.h"
#include "UserInterface/ExportVorlagen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QMenuBar>
#include <QMessageBox>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <type_traits>

namespace {
// Created before the window's base class, handed over in the constructor.
std::unique_ptr<TGlobalState> g_pendingGlobalState;
}  // namespace

// Runs as the base-class argument, so the global state exists and is registered before TDlgBase is
// constructed; the owned object waits in g_pendingGlobalState until the constructor body takes it,
// and the null result leaves the window without a parent. An empty settingsFolder falls back to
// velmora::settingsFolder().
QWidget* TDlgMain::prepareGlobalState(const QString& settingsFolder)
{
  const QString folder = settingsFolder.isEmpty() ? velmora::settingsFolder() : settingsFolder;
  QDir().mkpath(folder);
  auto state = std::make_unique<TGlobalState>(folder);
  TGlobalState::Register(state.get());
  state->SetDMMain(std::make_unique<TDMMain>());
  // The connection module is configured from the stored settings here, before any connection is
  // tried.
  state->ConfigureDMMain();
  g_pendingGlobalState = std::move(state);
  return nullptr;
}

TDlgMain::TDlgMain(const QString& settingsFolder) : TDlgBase(prepareGlobalState(settingsFolder))
{
  // Takes over the state prepared above, which leaves the static slot empty again.
  m_globalState = std::move(g_pendingGlobalState);
  setObjectName(QStringLiteral("DlgMain"));
  setWindowTitle(QStringLiteral("Verwaltungsprogramm für die Orvanum"));
  setWindowFlags(Qt::Window);
  resize(900, 640);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_menuBar = new QMenuBar(this);
  m_menuBar->setObjectName(QStringLiteral("MainMenu1"));
  layout->setMenuBar(m_menuBar);
  m_pageSelector = new QTabBar(this);
  m_pageSelector->setObjectName(QStringLiteral("PageSelector"));
  m_pageSelector->setExpanding(false);
  m_pageSelector->setDrawBase(true);
  layout->addWidget(m_pageSelector);
  m_displayArea = new QWidget(this);
  m_displayArea->setObjectName(QStringLiteral("PageArea"));
  layout->addWidget(m_displayArea, 1);
  buildMenu();
  registerModulesOnFirstStart();
  // Nothing installs the export templates either: the program puts its own
  // into the template folders that hold none. Without them only the exports fail.
  try {
    velmora::InstallBuiltInTemplates(m_globalState->TemplateFolder());
  } catch (const std::exception& e) {
    // A failure is only logged; startup continues.
    qWarning("%s", e.what());
  }

  // The layer becomes current before the data modules are registered and before connectAtStartup,
  // which reads the database version through m_layer.
  m_layer = std::make_unique<TDatabaseLayerIBX>();
  TDatabaseLayer::SetCurrent(m_layer.get());
  m_layer->SetDMMain(m_globalState->DMMain());
  m_layer->SetKlientNurAlsNummer(m_globalState->KlientNurAlsNummer());
  RegisterDataModules(*m_layer);

  // Connect; a refused connection or an unsuitable database opens the database access configuration.
  connectAtStartup();
  // The global state calls this loader whenever it needs rights: it lists the TBOBerechtigung rows
  // of the current user's Id into gs.Berechtigungen(). The captured raw layer pointer stays valid
  // because the destructor frees the global state before the layer.
  m_globalState->SetRightsLoader([layer = m_layer.get()](TGlobalState& gs) {
    TEnumerateRechte filter;
    filter.AnwenderId = gs.AktuellerAnwender().Id();
    layer->Execute([&] {
      layer->EnumerateFiltered(TBOBerechtigung::StaticClass(), &filter, gs.Berechtigungen(), &gs.AktuellerAnwender());
    });
  });

  m_pageController.RegisterOwner(this);
  m_pageController.RegisterDisplayArea(m_displayArea);
  m_pageController.RegisterGlobalState(m_globalState.get());
  // The pages in the order of their tabs: name, icon, the right they need
  // (none: shown to everybody; which checks "Kontrolle" offers depends on the
  // rights) and how each is made.
  struct TPageEntry {
    QString name;
    QStyle::StandardPixmap icon;
    velmora::Right right;
    TPageInfo::Factory factory;
  };
  const QList<TPageEntry> pages = {
      {QStringLiteral("&Programminformation"), QStyle::SP_MessageBoxInformation, velmora::Right::KeinRecht,
       TPageController::Embedded<TDlgProgrammInfo>()},
      {QStringLiteral("&Einzelsitzung"), QStyle::SP_FileDialogContentsView, velmora::Right::Einzelsitzung,
       TPageController::Embedded<TDlgEinzelSitzung>()},
      {QStringLiteral("&Auswertungen"), QStyle::SP_FileDialogDetailedView, velmora::Right::Auswertungen,
       [this](QWidget* owner, QWidget* parent) -> TDlgBase* {
         auto* p = TDlgBase::CreateEmbedded<TDlgAuswertungen>(owner, parent);
         // The page receives a callback instead of a registry, so each use builds one from the
         // current module folder.
         p->SetComponentRegistry([this] { return componentRegistry(); });
         return p;
       }},
      {QStringLiteral("&Gruppensitzung"), QStyle::SP_DirIcon, velmora::Right::Gruppensitzung,
       TPageController::Embedded<TDlgGruppensitzung>()},
      {QStringLiteral("&Veranstaltung"), QStyle::SP_FileDialogListView, velmora::Right::Veranstaltung,
       TPageController::Embedded<TDlgVeranstaltungKontakt>()},
      {QStringLiteral("&18plus"), QStyle::SP_FileDialogListView, velmora::Right::Achtzehnplus,
       TPageController::Embedded<TDlgStudienChecker>()},
      {QStringLiteral("&Workshops"), QStyle::SP_FileDialogListView, velmora::Right::Workshops,
       TPageController::Embedded<TDlgWorkshopKontakt>()},
      {QStringLiteral("&Kontrolle"), QStyle::SP_DialogApplyButton, velmora::Right::KeinRecht,
       TPageController::Embedded<TDlgKontrolle>()},
  };
  // Page rights are only recorded here; the tabs are filtered later by UpdateRechte, and the tab
  // control is registered only after all pages exist.
  for (const TPageEntry& p : pages) {
    const QIcon icon = style()->standardIcon(p.icon);
    m_pageController.Add(p.name, p.factory, &icon, p.right);
  }
  m_pageController.RegisterTabControl(m_pageSelector);
  // Tab switches go through onTabChanged, which can refuse them.
  connect(m_pageSelector, &QTabBar::currentChanged, this, [this](int i) { onTabChanged(i); });

  // Brings rights, pages and actions in line with the state after connecting; LogIn, logOut and
  // AfterRestore repeat the same sequence.
  UpdateRights();
  m_pageController.UpdateRechte(m_globalState->Berechtigungen());
  UpdateActions();
  ResetFontSize();
}

TDlgMain::~TDlgMain()
{
  // Teardown order: the shown page goes first and its posted events are delivered while state and
  // layer still exist; then the global state, then the layer, which is cleared as current only if
  // it still is.
  m_pageController.ShowPage(-1);
  QCoreApplication::sendPostedEvents();
  if (m_globalState) {
    TGlobalState::Unregister(m_globalState.get());
    m_globalState.reset();  // frees the connection module
  }
  if (m_layer) {
    m_layer->SetDMMain(nullptr);
    if (TDatabaseLayer::Current() == m_layer.get())
      TDatabaseLayer::SetCurrent(nullptr);
    m_layer.reset();
  }
}

// Every action is stored by name in m_actions, also those without a menu, so UpdateActions reaches
// it; KeinRecht sets no right code, so the rights check skips that action.
QAction* TDlgMain::addAction(QMenu* menu, const QString& name, const QString& caption, velmora::Right rightCode)
{
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  if (rightCode != velmora::Right::KeinRecht)
    SetRightCode(action, rightCode);
  if (menu)
    menu->addAction(action);
  m_actions.insert(name, action);
  return action;
}

void TDlgMain::buildMenu()
{
  using velmora::Right;
  QMenu* anwender = m_menuBar->addMenu(QStringLiteral("An&wender"));
  addAction(anwender, QStringLiteral("ActLogIn"), QStringLiteral("Anmelden"));
  addAction(anwender, QStringLiteral("ActChangePassword"), QStringLiteral("Kennwort ändern"));
  addAction(anwender, QStringLiteral("ActLogOut"), QStringLiteral("Abmelden"));
  anwender->addSeparator();
  addAction(anwender, QStringLiteral("ActBeenden"), QStringLiteral("Beenden"));

  QMenu* klienten = m_menuBar->addMenu(QStringLiteral("K&lienten"));
  addAction(klienten, QStringLiteral("ActKlienten"), QStringLiteral("Klienten..."), Right::Klienten);
  addAction(klienten, QStringLiteral("ActFamilienstand"), QStringLiteral("Familienstand..."), Right::Familienstaende);
  addAction(klienten, QStringLiteral("ActOrt"), QStringLiteral("Ort..."), Right::Orte);

  QMenu* studium = m_menuBar->addMenu(QStringLiteral("&Studium"));
  addAction(studium, QStringLiteral("ActStudienrichtung"), QStringLiteral("Studienrichtung..."),
            Right::Studienrichtungen);
  addAction(studium, QStringLiteral("ActStudienrichtungsgruppen"), QStringLiteral("Studienrichtungsgruppen..."),
            Right::Studienrichtungsgruppen);
  addAction(studium, QStringLiteral("ActUniversitaet"), QStringLiteral("Universität..."), Right::Universitaeten);
  addAction(studium, QStringLiteral("ActFakultaet"), QStringLiteral("Fakultät..."), Right::Fakultaeten);
  addAction(studium, QStringLiteral("ActZuordnung"), QStringLiteral("Zuordnung..."), Right::Zuordnung);

  QMenu* beratung = m_menuBar->addMenu(QStringLiteral("&Beratung"));
  addAction(beratung, QStringLiteral("ActBetreuer"), QStringLiteral("Betreuer..."), Right::Betreuer);
  addAction(beratung, QStringLiteral("ActThema"), QStringLiteral("Thema..."), Right::Themen);
  addAction(beratung, QStringLiteral("ActGruppeArt"), QStringLiteral("Gruppenart..."), Right::Gruppenarten);
  addAction(beratung, QStringLiteral("ActBeratungsart"), QStringLiteral("Beratungsart..."), Right::Beratungsarten);
  addAction(beratung, QStringLiteral("ActTerminart"), QStringLiteral("Terminart..."));

  QMenu* datenbank = m_menuBar->addMenu(QStringLiteral("&Datenbank"));
  addAction(datenbank, QStringLiteral("ActAnwenderverwaltung"), QStringLiteral("Anwenderverwaltung..."),
            Right::Anwenderverwaltung);
  addAction(datenbank, QStringLiteral("ActBerechtigungen"), QStringLiteral("Berechtigungen..."), Right::Berechtigungen);
  addAction(datenbank, QStringLiteral("ActBackup"), QStringLiteral("Sichern..."), Right::Sichern);
  addAction(datenbank, QStringLiteral("ActRestore"), QStringLiteral("Wiederherstellen..."), Right::Wiederherstellen);
  datenbank->addSeparator();
  addAction(datenbank, QStringLiteral("ActDeleteWizard"), QStringLiteral("&Löschassistent..."), Right::Loeschassistent);
  datenbank->addSeparator();
  addAction(datenbank, QStringLiteral("ActReconnect"), QStringLiteral("Neu Verbinden"));
  datenbank->addSeparator();
  addAction(datenbank, QStringLiteral("ActDBConfig"), QStringLiteral("Datenbank&zugriff..."));

  QMenu* administration = m_menuBar->addMenu(QStringLiteral("Adminis&tration"));
  // Hidden from users; whoever may change the options sees them, to register modules after an update.
  addAction(administration, QStringLiteral("ActRegister"), QStringLiteral("&Module registrieren"), Right::Optionen)
      ->setVisible(false);
  addAction(administration, QStringLiteral("ActUnregister"), QStringLiteral("&Registrierung aufheben"), Right::Optionen)
      ->setVisible(false);
  addAction(administration, QStringLiteral("ActDisplay"), QStringLiteral("&Optionen..."), Right::Optionen);

  // Top-level entries directly on the menu bar, without a submenu.
  m_menuBar->addAction(addAction(nullptr, QStringLiteral("ActRefresh"), QStringLiteral("&Aktualisieren!")));
  m_menuBar->addAction(addAction(nullptr, QStringLiteral("ActPerformance"), QStringLiteral("Leistung")));
  // Stays invisible; it is still wired and counted as available below.
  Action(QStringLiteral("ActPerformance"))->setVisible(false);

  QMenu* schrift = m_menuBar->addMenu(QStringLiteral("Schrift"));
  schrift->addAction(ActIncreaseFontSizeNeu());
  schrift->addAction(ActResetFontSizeNeu());
  schrift->addAction(ActDecreaseFontSizeNeu());

  // No menu entry: runs from the close question.
  addAction(nullptr, QStringLiteral("ActAutobackup"), QStringLiteral("Automatische Sicherung"));

  // The screens that exist; the others stay disabled until they arrive.
  m_available = {QStringLiteral("ActLogIn"),   QStringLiteral("ActLogOut"),     QStringLiteral("ActChangePassword"),
                 QStringLiteral("ActBeenden"), QStringLiteral("ActReconnect"),  QStringLiteral("ActDBConfig"),
                 QStringLiteral("ActRefresh"), QStringLiteral("ActAutobackup"), QStringLiteral("ActTerminart")};
  // Every other entry (catalogues, administration, plug-in registration) needs
  // a logged-in user, also where no right code guards it.
  m_withoutLogin = {QStringLiteral("ActLogIn"),    QStringLiteral("ActBeenden"), QStringLiteral("ActReconnect"),
                    QStringLiteral("ActDBConfig"), QStringLiteral("ActRefresh"), QStringLiteral("ActAutobackup")};

  // Each handler runs inside Guarded and is followed by UpdateActions, since any handler may
  // change login, rights or connection.
  auto on = [this](const QString& name, auto&& f) {
    connect(Action(name), &QAction::triggered, this, [this, f] {
      Guarded(f);
      UpdateActions();
    });
  };
  on(QStringLiteral("ActBeenden"), [this] { close(); });
  on(QStringLiteral("ActLogOut"), [this] { logOut(); });
  on(QStringLiteral("ActLogIn"), [this] { LogIn(); });
  // A password change needs a logged-in user: ActChangePassword is not in m_withoutLogin.
  on(QStringLiteral("ActChangePassword"), [this] { TDlgBase::Execute<TDlgChangePassword>(this); });
  // The message box of a lost connection offers the same (TDlgBase::ShowError).
  on(QStringLiteral("ActReconnect"), [this] { m_globalState->Reconnect(); });
  on(QStringLiteral("ActDBConfig"), [this] { configureDatabase(); });
  on(QStringLiteral("ActRefresh"), [this] { RefreshData(); });
  // Catalogue screens; those that change what pages show refresh the page afterwards.
  auto screen = [this, &on](const char* action, auto tag, bool refresh) {
    using Screen = typename decltype(tag)::type;
    // Each catalogue screen wired here joins m_available; the tag only carries the type, so
    // ActKlienten opens TDlgKlientListe and then refreshes the active page because refresh is
    // true.
    m_available.insert(QString::fromLatin1(action));
    on(QString::fromLatin1(action), [this, refresh] {
      TDlgBase::Execute<Screen>(this);
      if (refresh)
        RefreshData();
    });
  };
  screen("ActTerminart", std::type_identity<TDlgTerminart>{}, true);
  screen("ActAnwenderverwaltung", std::type_identity<TDlgAnwender>{}, false);
  screen("ActDisplay", std::type_identity<TDlgOptions>{}, true);
  screen("ActPerformance", std::type_identity<TDlgPerformanceMonitor>{}, false);
  screen("ActBerechtigungen", std::type_identity<TDlgBerechtigung>{}, false);
  screen("ActKlienten", std::type_identity<TDlgKlientListe>{}, true);
  screen("ActFamilienstand", std::type_identity<TDlgFamilienstand>{}, false);
  screen("ActOrt", std::type_identity<TDlgOrt>{}, false);
  screen("ActStudienrichtung", std::type_identity<TDlgStudienrichtungen>{}, false);
  screen("ActStudienrichtungsgruppen", std::type_identity<TDlgStudienrichtungsgruppen>{}, false);
  screen("ActUniversitaet", std::type_identity<TDlgUniversitaet>{}, false);
  screen("ActFakultaet", std::type_identity<TDlgFakultaet>{}, false);
  screen("ActZuordnung", std::type_identity<TDlgZuordnungStudienrichtung>{}, false);
  screen("ActBetreuer", std::type_identity<TDlgBetreuer>{}, true);
  screen("ActThema", std::type_identity<TDlgThema>{}, true);
  screen("ActGruppeArt", std::type_identity<TDlgGruppeArt>{}, true);
  screen("ActBeratungsart", std::type_identity<TDlgBeratungsart>{}, true);
  screen("ActDeleteWizard", std::type_identity<TDlgLoeschassistent>{}, true);
  on(QStringLiteral("ActAutobackup"), [this] { RunAutobackup(); });
  // Backup and restore become available together with their handlers, not in the list above.
  m_available.insert(QStringLiteral("ActBackup"));
  on(QStringLiteral("ActBackup"),
     [this] { TDlgBase::Execute<TDlgBackupRestore>(this, TDlgBackupRestore::Mode::Backup); });
  m_available.insert(QStringLiteral("ActRestore"));
  on(QStringLiteral("ActRestore"), [this] { restoreDatabase(); });
  // Both show only to whoever may use them (UpdateActions).
  for (const auto& [name, mode] : {std::pair{"ActRegister", TDlgModulRegistrierung::Mode::Register},
                                   std::pair{"ActUnregister", TDlgModulRegistrierung::Mode::Unregister}}) {
    m_available.insert(QString::fromLatin1(name));
    // Each trigger builds a fresh registry and runs the registration dialog modally as a local
    // object.
    on(QString::fromLatin1(name), [this, mode] {
      TComponentRegistry registry = componentRegistry();
      TDlgModulRegistrierung dialog(registry, mode, this);
      dialog.exec();
    });
  }
}

TComponentRegistry TDlgMain::componentRegistry() const
{
  return ProgramComponentRegistry();
}

// Static and usable without a window, but it needs a registered global state or it throws; a
// non-empty ModuleFolder replaces the default module folder, and the registry file lives in the
// app data folder.
TComponentRegistry TDlgMain::ProgramComponentRegistry()
{
  TGlobalState* gs = TGlobalState::Current();
  if (!gs)
    throw EFrameworkException(QStringLiteral("Kein Globalstate vorhanden"));
  return TComponentRegistry(ModuleFolder.isEmpty() ? TComponentRegistry::defaultModuleFolder() : ModuleFolder,
                            TComponentRegistry::defaultRegistryFile(gs->AppDataFolder()));
}

void TDlgMain::registerModulesOnFirstStart()
{
  // Nothing installs the plug-ins on this platform: without a registry yet,
  // the modules of the program's own folder are entered as an installation would.
  try {
    TComponentRegistry registry = componentRegistry();
    // An existing registry file means registration already happened, so later starts skip
    // everything below.
    if (registry.registryExists())
      return;
    for (const QString& line : registry.registerModules())
      qInfo("%s", qPrintable(line));
    // Problems with single modules are collected and shown together in one warning; startup
    // continues.
    if (!registry.problems().isEmpty())
      QMessageBox::warning(this, QStringLiteral("Module registrieren"),
                           QStringLiteral("Nicht alle Module konnten registriert werden:\n\n") +
                               registry.problems().join(QLatin1Char('\n')));
  } catch (const std::exception& e) {
    QMessageBox::warning(this, QStringLiteral("Module registrieren"),
                         QStringLiteral("Module konnten nicht registriert werden: ") + QString::fromUtf8(e.what()));
  }
}

void TDlgMain::UpdateActions()
{
  // An Id of -1 marks nobody logged in, the value logOut sets.
  const bool loggedIn = m_globalState->AktuellerAnwender().Id() != -1;
  const TBOBerechtigungList& rights = m_globalState->Berechtigungen();
  for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
    const QString& name = it.key();
    QAction* action = it.value();
    // Example: a logged-in user without Sichern gets ActBackup computed as available and logged
    // in, then HasRight(Sichern) turns it off; ActLogIn for a logged-in user passes the first
    // checks and is switched off by the rule below.
    bool enabled = m_available.contains(name) && (loggedIn || m_withoutLogin.contains(name));
    if (const velmora::Right code = RightCode(action); code != velmora::Right::KeinRecht)
      enabled = enabled && rights.HasRight(code);
    if (name == QLatin1String("ActLogIn"))
      enabled = enabled && !loggedIn;
    else if (name == QLatin1String("ActAutobackup"))
      enabled = enabled && m_localToServer;
    else if (name == QLatin1String("ActDBConfig"))
      enabled = enabled && !loggedIn;
    // These two are hidden, not just disabled, for anyone who may not use them.
    if (name == QLatin1String("ActRegister") || name == QLatin1String("ActUnregister"))
      action->setVisible(enabled);
    action->setEnabled(enabled);
  }
}

void TDlgMain::connectAtStartup()
{
  TDMMain& dm = *m_globalState->DMMain();
  // A first-start setup may write new settings, so the connection module rereads them.
  if (velmora::ConfigureLocalDatabaseOnFirstStart(*m_globalState))
    m_globalState->ConfigureDMMain();
  // A restore the last run did not finish decides which database is opened.
  velmora::OfferInterruptedRestore(nullptr, dm);
  // Repeats until connectionProblem returns empty text: each round shows the problem, opens the
  // access dialog, rereads the settings and tries again. Only a dialog that is not accepted and
  // leaves server, path, name and password unchanged ends startup, with the problem thrown as
  // exception.
  for (QString problem = connectionProblem(); !problem.isEmpty(); problem = connectionProblem()) {
    QMessageBox::warning(nullptr, QStringLiteral("Velmora"),
                         problem + QStringLiteral("\n\nBitte prüfen Sie die Einstellungen des Datenbankzugriffs."));
    const auto settings = [this] {
      return QStringList{m_globalState->DBServer(), m_globalState->DBPath(), m_globalState->DBUsername(),
                         m_globalState->DBPassword()};
    };
    const QStringList before = settings();
    TDlgDBConfig dlg(nullptr);
    // Cancelled without a change: nothing left to try.
    if (dlg.exec() != QDialog::Accepted && settings() == before)
      throw EFrameworkException(problem);
    m_globalState->ConfigureDMMain();
  }
  // Taken once the connection works; it decides whether the automatic backup is offered.
  m_localToServer = dm.IsLocalToServer();
}

QString TDlgMain::connectionProblem()
{
  TDMMain& dm = *m_globalState->DMMain();
  // Each attempt starts disconnected, so a retry connects with the newly configured values.
  dm.Disconnect();
  if (m_globalState->DBPath().trimmed().isEmpty())
    return QStringLiteral("Im Datenbankzugriff ist kein Datenbankpfad eingetragen.");
  try {
    // Only fb::Error is turned into text here; other exceptions from Connect reach the caller.
    dm.Connect();
  } catch (const fb::Error& e) {
    return QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden:\n\n%1").arg(e.message());
  }
  // Working on a database of another version would damage it or fail on the first statement.
  QString problem;
  const QString damaged = QStringLiteral("Die Datenbank %1 ist beschädigt oder unvollständig: sie kann nicht als "
                                         "Velmora-Datenbank gelesen werden. Sie muss aus einer Sicherung "
                                         "wiederhergestellt werden; bis dahin kann im Datenbankzugriff eine andere "
                                         "Datenbank gewählt werden.")
                              .arg(m_globalState->DBPath());
  try {
    // Expects exactly "major.minor". If the schema constants were 3 and 2, then "3.1" and "2.9"
    // are too old, "4.0" is too new, "3.2" and "3.7" are accepted, and "3", "3.2.1" or "3.x" count
    // as damaged.
    const QString version = m_layer->GetDatabaseVersionString();
    const QStringList parts = version.split(QLatin1Char('.'));
    bool majorOk = false, minorOk = false;
    const int major = parts.value(0).toInt(&majorOk), minor = parts.value(1).toInt(&minorOk);
    if (parts.size() != 2 || !majorOk || !minorOk)
      problem = damaged + QStringLiteral("\n\n(Die Versionsangabe fehlt.)");
    else if (major < velmora::kSchemaMajorVersion ||
             (major == velmora::kSchemaMajorVersion && minor < velmora::kSchemaMinorVersion))
      problem = QStringLiteral("Die Datenbank hat die Version %1. Bitte aktualisieren Sie sie zuerst mit Hebewerk.")
                    .arg(version);
    else if (major > velmora::kSchemaMajorVersion)
      problem = QStringLiteral("Die Datenbank hat die Version %1. Diese Version von Velmora kann sie nicht verwenden.")
                    .arg(version);
  } catch (const std::exception& e) {
    // Any exception while reading the version also counts as a damaged database, with its text
    // added.
    problem = damaged + QStringLiteral("\n\n(%1)").arg(exceptionText(e));
  }
  // A rejected database is left disconnected so no work is done on it.
  if (!problem.isEmpty())
    dm.Disconnect();
  return problem;
}

void TDlgMain::configureDatabase()
{
  TDMMain& dm = *m_globalState->DMMain();
  // The connection stays closed while the dialog is open; both paths below reconfigure and
  // reconnect, after an exception with whatever settings are then stored, before the exception
  // goes on.
  dm.Disconnect();
  try {
    // Before the window is visible the dialog gets no parent.
    TDlgDBConfig dlg(isVisible() ? this : nullptr);
    dlg.exec();
  } catch (...) {
    m_globalState->ConfigureDMMain();
    dm.Connect();
    throw;
  }
  m_globalState->ConfigureDMMain();
  m_localToServer = dm.IsLocalToServer();
  dm.Connect();
  RefreshData();
}

void TDlgMain::customEvent(QEvent* event)
{
  // The property is read before the base handler runs and marks the first AfterShowEvent, so the
  // first page and the login start only once although the event can come again.
  const bool firstShow = event->type() == AfterShowEvent() && !property("velmoraShownOnce").toBool();
  TDlgBase::customEvent(event);
  if (firstShow) {
    setProperty("velmoraShownOnce", true);
    Guarded([this] { m_pageController.ShowPage(QStringLiteral("&Programminformation")); });
    m_currentTab = m_pageSelector->currentIndex();
    if (LoginOnFirstShow)
      QTimer::singleShot(0, this, [this] {
        Guarded([this] { LogIn(); });
        UpdateActions();
      });
  }
}

void TDlgMain::LogIn()
{
  auto dlg = Create<TDlgLogIn>(this);
  // Rights, pages and window position are updated only when a user really is logged in; font size
  // and actions are refreshed in every case, also after cancel.
  if (dlg->exec() == QDialog::Accepted && m_globalState->AktuellerAnwender().Id() != -1) {
    UpdateRights();
    m_pageController.UpdateRechte(m_globalState->Berechtigungen());
    m_globalState->LoadWindowPos(this);
    // The stored window position may be lower than 480 pixels; the height is raised to at least
    // that.
    if (height() < 480)
      resize(width(), 480);
  }
  SetFontSize(m_globalState->FontSize());
  UpdateActions();
}

void TDlgMain::logOut()
{
  // Resets only the in-memory user to the anonymous state and clears the rights; nothing is
  // written to the database.
  TBOAnwender& user = m_globalState->AktuellerAnwender();
  user.SetId(-1);
  user.BetreuerId = -1;
  user.BetreuerName.clear();
  user.IstEingeschraenkt = true;
  m_globalState->Berechtigungen().Clear();
  {
    // With signals blocked onTabChanged does not run its unsaved-data check; the first tab is then
    // shown directly by its text.
    const QSignalBlocker block(m_pageSelector);
    m_pageSelector->setCurrentIndex(0);
  }
  m_currentTab = 0;
  m_pageController.ShowPage(m_pageSelector->tabText(0));
  UpdateRights();
  m_pageController.UpdateRechte(m_globalState->Berechtigungen());
  UpdateActions();
}

void TDlgMain::onTabChanged(int index)
{
  // m_changingTab stops the re-entry caused by setting the index back below; an index below 0
  // means no tab is current.
  if (m_changingTab || index < 0)
    return;
  TDlgBase* page = m_pageController.ActivePage();
  // A page with unsaved data refuses the switch: the selector goes back to m_currentTab, and the
  // refusal is shown at the wanted tab with the page's reason.
  if (page && page->GetDataInDlgIsDirty()) {
    m_changingTab = true;
    m_pageSelector->setCurrentIndex(m_currentTab);
    m_changingTab = false;
    ShowTabRefused(m_pageSelector, index, page->GetDirtyReasonString());
    return;
  }
  QToolTip::hideText();
  m_currentTab = index;
  // Pages are found by tab text, so two pages with the same name would collide.
  Guarded([this, index] { m_pageController.ShowPage(m_pageSelector->tabText(index)); });
}

void TDlgMain::RefreshData()
{
  RefreshDisplay();
  // Only the active page reloads; other pages are not refreshed here.
  if (TDlgBase* page = m_pageController.ActivePage())
    Guarded([page] { page->RefreshData(); });
}

void TDlgMain::AfterReconnect()
{
  RefreshDisplay();
  // A page with typed values keeps them: they can be saved now.
  if (TDlgBase* page = m_pageController.ActivePage(); page && !page->GetDataInDlgIsDirty())
    Guarded([page] { page->RefreshData(); });
  UpdateActions();
}

void TDlgMain::LoadFromDatabase()
{
  if (TDlgBase* page = m_pageController.ActivePage())
    page->LoadFromDatabase();
}

void TDlgMain::restoreDatabase()
{
  bool started = false;
  {
    // The dialog sits in its own scope, so it is gone before AfterRestore opens messages or the
    // login.
    auto dlg = Create<TDlgBackupRestore>(this, TDlgBackupRestore::Mode::Restore);
    dlg->exec();
    started = dlg->RestoreStarted();
  }
  if (started)
    AfterRestore();
}

void TDlgMain::AfterRestore()
{
  // The restored database has its own users and rights: the session goes on
  // only for a user it knows under the same key and name, with the rights it
  // holds there.
  TBOAnwender& user = m_globalState->AktuellerAnwender();
  // Example: user Id 5 named A; if the restored database has Id 5 named A, the session goes on
  // with its rights there; if Id 5 is named B or missing, the user is logged out and asked to log
  // in again.
  if (user.Id() != -1) {
    TBOAnwender restored;
    restored.SetId(user.Id());
    const bool connected = m_globalState->DMMain()->IsConnected();
    // A failed load inside Guarded sets the id to -1, so the branch below logs out.
    if (connected && !Guarded([&] { m_layer->Execute([&] { m_layer->Load(restored); }); }))
      restored.SetId(-1);
    if (connected && restored.Id() != -1 && restored.Name == user.Name) {
      m_globalState->SetCurrentUser(&restored);
      UpdateRights();
      m_pageController.UpdateRechte(m_globalState->Berechtigungen());
    } else {
      const QString name = user.Name;
      logOut();
      // Without a connection the session just ends, with no message and no login offered.
      if (connected) {
        QMessageBox::information(this, windowTitle(),
                                 QStringLiteral("Die wiederhergestellte Datenbank kennt den Anwender %1 nicht. "
                                                "Bitte melden Sie sich an.")
                                     .arg(name));
        LogIn();
      }
    }
  }
  UpdateActions();
  RefreshData();
}

bool TDlgMain::AutobackupOffered() const
{
  return m_globalState->DMMain()->IsConnected() && m_localToServer;
}

void TDlgMain::RunAutobackup()
{
  TDlgAutoBackup window(this);
  window.show();
  QStringList& log = window.Messages();
  const QString file = m_globalState->PrepareAutobackupFolder() + m_globalState->AutobackupName();
  // Used on success and on both failure paths: adds the last line, keeps a copy of the log in
  // m_autobackupLog and releases the window.
  auto finish = [&](const QString& result) {
    log << result;
    m_autobackupLog = log;
    window.Release();
  };
  try {
    // The callback refreshes the progress window while the backup writes its log.
    velmora::Backup(*m_globalState->DMMain(), file, log, [&window] { window.Refresh(); });
  } catch (const std::exception& e) {
    log << exceptionText(e);
    finish(QStringLiteral("Die Sicherung nach %1 ist fehlgeschlagen.").arg(file));
    // The engine's own text is English: the user first reads what happened.
    throw EFrameworkException(
        QStringLiteral("Die automatische Sicherung nach %1 ist fehlgeschlagen.\n\n%2").arg(file, exceptionText(e)));
  } catch (...) {
    // Other exceptions get the generic line and are rethrown unchanged.
    finish(QStringLiteral("Die Sicherung nach %1 ist fehlgeschlagen.").arg(file));
    throw;
  }
  finish(QStringLiteral("Die Sicherung wurde erfolgreich gespeichert: %1").arg(file));
}

void TDlgMain::CloseWithoutQuestions()
{
  // Makes closeEvent skip the backup question.
  m_closeWithoutQuestions = true;
  close();
}

void TDlgMain::closeEvent(QCloseEvent* event)
{
  // The question comes only while the database is connected and local to the server, and not for
  // CloseWithoutQuestions.
  if (!m_closeWithoutQuestions && AutobackupOffered()) {
    const auto answer = QMessageBox::question(
        this, windowTitle(), QStringLiteral("Wollen Sie vor dem Beenden eine automatische Sicherung durchführen?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Cancel) {
      event->ignore();
      return;
    }
    // A failed backup keeps the program open: the user reads why and decides again.
    if (answer == QMessageBox::Yes && !Guarded([this] { RunAutobackup(); })) {
      event->ignore();
      return;
    }
  }
  // Reached when no question is asked, on No, or after a successful backup.
  event->accept();
  TDlgBase::closeEvent(event);
}

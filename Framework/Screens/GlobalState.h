#pragma once

#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOBerechtigung.h"
#include "Framework/Base/Broadcaster.h"
#include "Framework/Base/CredentialCoding.h"
#include "Framework/Base/SharedSettings.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class QTableView;
class QTableWidget;
class QTreeView;
class TDMMain;

// The one object every window reaches: the connection module, the current
// user and rights, the settings files and the font-size broadcaster. Every
// setting is read from or written to its file at the moment of access.
class TGlobalState : public QObject, public TSharedSettings {
  Q_OBJECT

public:
  // settingsFolder: where global.ini and the per-user files live (created on demand).
  explicit TGlobalState(const QString& settingsFolder);
  ~TGlobalState() override;

  // The program's one global state.
  static void Register(TGlobalState* state);  // "Globalstate bereits zugewiesen" for a second one
  static void Unregister(TGlobalState* state);
  static TGlobalState* Current();

  // --- owned objects ------------------------------------------------------
  TDMMain* DMMain() const { return m_dmMain.get(); }
  void SetDMMain(std::unique_ptr<TDMMain> dmMain);
  TBOAnwender& AktuellerAnwender() { return m_aktuellerAnwender; }
  const TBOAnwender& AktuellerAnwender() const { return m_aktuellerAnwender; }
  TBOBerechtigungList& Berechtigungen() { return m_berechtigungen; }
  const TBOBerechtigungList& Berechtigungen() const { return m_berechtigungen; }
  TBroadcaster& FontSizeHasChanged() { return m_fontSizeHasChanged; }
  // Signalled after Reconnect made a new connection.
  TBroadcaster& HasReconnected() { return m_hasReconnected; }

  // --- paths ----------------------------------------------------------------
  QString AppDataFolder() const { return m_appDataFolder; }  // ends with "/"
  QString SystemPath() const { return m_systemPath; }
  QString UserPath() const { return m_userPath; }
  // Where a running restore notes its steps, for the start after a crash.
  QString RestoreJournalPath() const { return m_appDataFolder + QStringLiteral("wiederherstellung.ini"); }
  QString TemplateFolder() const { return m_appDataFolder + QStringLiteral("Vorlagen/"); }
  // File name of a user's settings: the login name, made safe as a file name.
  static QString UserFileName(const QString& loginName);

  // --- shared settings (global.ini) ------------------------------------------
  // database server, path and credentials: see TSharedSettings
  QString AutobackupFolder() const;  // ends with "/"
  // Without a configured folder: "Sicherungen" in the settings folder, beside the local database.
  QString DefaultAutobackupFolder() const { return m_appDataFolder + QStringLiteral("Sicherungen/"); }
  // The automatic backup folder, the default one created (private) when it is missing.
  QString PrepareAutobackupFolder() const;
  void SetAutobackupFolder(const QString& v);
  bool AutoBackUpStripSpaces() const;
  void SetAutoBackUpStripSpaces(bool v);
  bool KlientNurAlsNummer() const;
  void SetKlientNurAlsNummer(bool v);
  // Names in the title block of the evaluation reports; empty ones are left out.
  QString BerichtZentrum() const;
  void SetBerichtZentrum(const QString& v);
  QString BerichtUniversitaet() const;
  void SetBerichtUniversitaet(const QString& v);
  QString AutobackupName() const;  // next free automatic backup file name (without folder)

  // --- per-user settings --------------------------------------------------------
  int FontSize();
  void SetFontSize(int size);
  QString LastUsername() const;  // always from the no-user file
  void SetLastUsername(const QString& v);
  QString LastUsedFolderForReport() const;
  void SetLastUsedFolderForReport(const QString& v);
  QString LastUsedFolderForEvaluations() const;
  void SetLastUsedFolderForEvaluations(const QString& v);
  QString LastUsedReport() const;
  void SetLastUsedReport(const QString& v);
  QString LastUsedBackupFolder() const;
  void SetLastUsedBackupFolder(const QString& v);
  QString LastUsedBackupName() const;
  void SetLastUsedBackupName(const QString& v);
  int LastUsedFilterIndexInEinzelKontaktSelector() const;
  void SetLastUsedFilterIndexInEinzelKontaktSelector(int v);
  bool MethodenInhalteDefault() const;
  void SetMethodenInhalteDefault(bool v);
  int DefaultStudienstatus() const;
  void SetDefaultStudienstatus(int v);
  int EinheitStudienchecker() const;
  void SetEinheitStudienchecker(int v);
  bool HideAddressForKlient() const;
  void SetHideAddressForKlient(bool v);
  int LoadDefaultBeratungsartForWorkshop() const;
  void SaveDefaultBeratungsartForWorkshop(int id);

  // --- window and control layout (per-user file) ----------------------------
  void LoadWindowPos(QWidget* form) const;
  void SaveWindowPos(QWidget* form) const;
  void LoadWindowHeight(QWidget* form) const;
  void SaveWindowHeight(QWidget* form) const;
  void LoadGridSetting(QTableView* grid) const;
  void SaveGridSetting(QTableView* grid) const;
  void LoadGridRows(QTableView* grid) const;
  void SaveGridRows(QTableView* grid) const;
  void LoadListViewSetting(QTreeView* view) const;
  void SaveListViewSetting(QTreeView* view) const;
  void LoadPanelSettings(QWidget* panel) const;
  void SavePanelSettings(QWidget* panel) const;
  void LoadDragDropPanels(const QString& section, QWidget* panel) const;
  void SaveDragDropPanels(const QString& section, QWidget* panel) const;
  int LoadCustomData(QWidget* form, const QString& id, int def) const;
  void SaveCustomData(QWidget* form, const QString& id, int value) const;

  // --- operations -----------------------------------------------------------------
  void ConfigureDMMain();
  // "Neu Verbinden": drops the connection (also a broken one) and makes a new
  // one to the configured database; EConnectionLost when that fails.
  void Reconnect();
  // With a user: becomes the current user and uses the user's settings file;
  // without (nullptr): nobody, and the no-user file. The rights are reloaded
  // through the loader the database layer installs.
  void SetCurrentUser(const TBOAnwender* user);
  using RightsLoader = std::function<void(TGlobalState&)>;
  void SetRightsLoader(RightsLoader loader) { m_rightsLoader = std::move(loader); }
  QString EncodeDecode(const QString& text) const { return velmora::credentials::EncodeDecode(text, CredentialKey()); }
  static void GetReportPeriod(bool current, QDate& begin, QDate& end, const QDate& today = QDate::currentDate());
  // The automatic backup name for a given day in a given folder (the rule behind AutobackupName).
  static QString AutobackupNameFor(const QDate& day, bool stripSpaces, const QString& folder);

  // Section of a control inside a window: the names of its owner window and the control, joined by "@".
  static QString OwnerSection(const QWidget* control);

private:
  QString documentsFolderWithSlash() const;

  std::unique_ptr<TDMMain> m_dmMain;
  TBOAnwender m_aktuellerAnwender;
  TBOBerechtigungList m_berechtigungen;
  QString m_userPath;
  QString m_systemPath;
  QString m_noUserPath;
  QString m_appDataFolder;
  int m_fontSize = 8;
  TBroadcaster m_fontSizeHasChanged;
  TBroadcaster m_hasReconnected;
  RightsLoader m_rightsLoader;
};

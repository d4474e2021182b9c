/*
 * Holds the program-wide state: one registered instance, reached through Current, owns the
 * database module, the current user with its rights, and the paths of the settings files in the
 * settings folder. Shared settings go to global.ini. Per-user settings and window and control
 * layout go to the current user's file, while the last login name always goes to nouser.ini. Apart
 * from the font size, each getter here opens its ini file and reads at the moment of the call, and
 * each setter writes at once. SetCurrentUser switches the per-user file and reloads rights, so
 * layout loaded before it and after it comes from different files.
 */
#include "Framework/Screens/GlobalState.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Base/IniFile.h"
#include "Framework/Base/SettingsFolder.h"
#include "Framework/Screens/PositionManager.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbError.h"

#include <QCryptographicHash>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QTreeView>
#include <QUrl>
#include <QWidget>

using namespace velmora;

namespace {

// Set by Register and returned by Current; cleared by Unregister or by the destructor of the
// instance it points to.
TGlobalState* g_current = nullptr;

// Section name used both by the backup entries in global.ini and by those in the per-user file.
const QString kBackup = QStringLiteral("Backup");

QString withSlash(QString folder)
{
  // An empty folder stays empty, so "" never turns into the root "/".
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder;
}

// The name a control is known by in the settings: its object name.
QString nameOf(const QObject* o)
{
  return o ? o->objectName() : QString();
}

// The window that owns a control: the nearest ancestor that is a window of
// its own or a program window embedded in another.
const QWidget* ownerOf(const QWidget* control)
{
  // The search starts at the parent, so a control that is a window itself is not its own owner;
  // the result is nullptr when no ancestor qualifies.
  for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (w->isWindow() || AsLayoutWindow(w))
      return w;
  return nullptr;
}

}  // namespace

TGlobalState::TGlobalState(const QString& settingsFolder) : TSharedSettings(settingsFolder)
{
  m_appDataFolder = FolderWithSlash(settingsFolder);
  m_systemPath = m_appDataFolder + QStringLiteral("global.ini");
  m_noUserPath = m_appDataFolder + QStringLiteral("nouser.ini");
  // Until SetCurrentUser runs, per-user settings go to nouser.ini and the user is restricted with
  // Betreuer id 0, the same state SetCurrentUser(nullptr) restores.
  m_userPath = m_noUserPath;
  m_aktuellerAnwender.IstEingeschraenkt = true;
  m_aktuellerAnwender.BetreuerId = 0;
  // The first font size comes from the no-user file, default 8; FontSize rereads it from whichever
  // file is current.
  m_fontSize = TIniFile(m_noUserPath).ReadInteger(QStringLiteral("Global"), QStringLiteral("FontSize"), 8);
}

TGlobalState::~TGlobalState()
{
  // Only the registered instance clears the global, so destroying another instance leaves Current
  // untouched.
  if (g_current == this)
    g_current = nullptr;
}

void TGlobalState::Register(TGlobalState* state)
{
  // Registering the same instance again is accepted; a different one throws while the slot is
  // held, until Unregister or the holder's destruction frees it.
  if (g_current && g_current != state)
    throw EFrameworkException(QStringLiteral("Globalstate bereits zugewiesen"));
  g_current = state;
}

void TGlobalState::Unregister(TGlobalState* state)
{
  if (g_current == state)
    g_current = nullptr;
}

TGlobalState* TGlobalState::Current()
{
  return g_current;
}

void TGlobalState::SetDMMain(std::unique_ptr<TDMMain> dmMain)
{
  // Any previous module is destroyed by this assignment.
  m_dmMain = std::move(dmMain);
  // A wait cursor while a transaction runs, where there is a screen to show it.
  if (m_dmMain && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    m_dmMain->SetBusyFunction([](bool busy) {
      if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
      else
        QGuiApplication::restoreOverrideCursor();
    });
}

QString TGlobalState::UserFileName(const QString& loginName)
{
  // Anything but letters, digits, blank, ".", "_" and "-" (and a leading ".")
  // is percent-encoded, so no name can leave the settings folder.
  QString out;
  // Works on code points: a character outside the basic plane tests its first UTF-16 unit, a
  // surrogate, which is no letter or digit, so such characters are always escaped.
  const QList<uint> codePoints = loginName.toUcs4();
  for (qsizetype i = 0; i < codePoints.size(); ++i) {
    const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoints[i]), 1);
    // Examples: "anna.k" stays "anna.k.ini", ".anna" becomes "%2Eanna.ini", "a/b" becomes
    // "a%2Fb.ini", and a letter such as "ä" is kept.
    const bool plain = ch.at(0).isLetterOrNumber() || ch == QLatin1String(" ") || ch == QLatin1String("_") ||
                       ch == QLatin1String("-") || (ch == QLatin1String(".") && i > 0);
    if (plain) {
      out += ch;
    } else {
      // Each UTF-8 byte of the character becomes "%" and two upper-case hex digits.
      for (char byte : ch.toUtf8())
        out += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  // File names hold at most 255 bytes; a longer name keeps a readable start
  // and gets a hash of the whole login name, so each name keeps a file of its own.
  constexpr qsizetype maxBytes = 255;
  const QString suffix = QStringLiteral(".ini");
  // suffix.size() counts characters, which for ".ini" equals its bytes.
  if (out.toUtf8().size() + suffix.size() <= maxBytes)
    return out + suffix;
  const QString hash =
      QLatin1Char('~') +
      QString::fromLatin1(QCryptographicHash::hash(loginName.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
  // The hash part is "~" plus 16 hex digits of the login name's SHA-256, 17 bytes, leaving 255 - 4
  // - 17 = 234 bytes for the escaped start.
  const qsizetype room = maxBytes - suffix.size() - hash.size();
  QString start;
  qsizetype bytes = 0;
  for (qsizetype i = 0; i < out.size();) {
    // Whole characters and whole "%XX" escapes only.
    qsizetype len = out[i] == QLatin1Char('%') ? 3 : (out[i].isHighSurrogate() ? 2 : 1);
    const qsizetype size = out.mid(i, len).toUtf8().size();
    if (bytes + size > room)
      break;
    start += out.mid(i, len);
    bytes += size;
    i += len;
  }
  return start + hash + suffix;
}

// ---------------------------------------------------------------------------
// shared settings

QString TGlobalState::documentsFolderWithSlash() const
{
  // This is empty when Qt knows no documents location, because withSlash leaves "" alone.
  return withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString TGlobalState::AutobackupFolder() const
{
  // The folder is read at each call, so a change takes effect with the next backup; without an
  // entry it is DefaultAutobackupFolder.
  return withSlash(
      TIniFile(m_systemPath).ReadString(kBackup, QStringLiteral("AutobackFolder"), DefaultAutobackupFolder()));
}

QString TGlobalState::PrepareAutobackupFolder() const
{
  const QString folder = AutobackupFolder();
  // A configured folder that is missing (an unmounted drive, a typing error) is
  // reported by the failing backup rather than made anew.
  if (QDir::cleanPath(folder) != QDir::cleanPath(DefaultAutobackupFolder()) || QFileInfo(folder).isDir())
    return folder;
  if (QDir().mkpath(folder)) {
    // The backups hold every client's data: private like the settings files,
    // which the group of Velmora users shares in the system-wide folder.
    QFileDevice::Permissions mode = settingsFilePermissions(folder) | QFileDevice::ExeOwner;
    if (mode & QFileDevice::ReadGroup)
      mode |= QFileDevice::ExeGroup;
    QFile::setPermissions(folder, mode);
  }
  return folder;
}

void TGlobalState::SetAutobackupFolder(const QString& v)
{
  TIniFile(m_systemPath).WriteString(kBackup, QStringLiteral("AutobackFolder"), v);
}

bool TGlobalState::AutoBackUpStripSpaces() const
{
  return TIniFile(m_systemPath).ReadBool(kBackup, QStringLiteral("AutobackStripSpaces"), true);
}

void TGlobalState::SetAutoBackUpStripSpaces(bool v)
{
  TIniFile(m_systemPath).WriteBool(kBackup, QStringLiteral("AutobackStripSpaces"), v);
}

bool TGlobalState::KlientNurAlsNummer() const
{
  const QString stored = TIniFile(m_systemPath).ReadString(QStringLiteral("Klienten"), QStringLiteral("NurNummer"));
  // The flag is stored encoded through EncodeDecode; only a value that decodes to "F" gives false.
  return EncodeDecode(stored) != QLatin1String("F");
}

void TGlobalState::SetKlientNurAlsNummer(bool v)
{
  TIniFile(m_systemPath)
      .WriteString(QStringLiteral("Klienten"), QStringLiteral("NurNummer"),
                   EncodeDecode(v ? QStringLiteral("T") : QStringLiteral("F")));
}

QString TGlobalState::BerichtZentrum() const
{
  // Values are trimmed on read and on write, so blanks around a hand-edited entry are ignored.
  return TIniFile(m_systemPath).ReadString(QStringLiteral("Berichte"), QStringLiteral("Zentrum")).trimmed();
}

void TGlobalState::SetBerichtZentrum(const QString& v)
{
  TIniFile(m_systemPath).WriteString(QStringLiteral("Berichte"), QStringLiteral("Zentrum"), v.trimmed());
}

QString TGlobalState::BerichtUniversitaet() const
{
  return TIniFile(m_systemPath).ReadString(QStringLiteral("Berichte"), QStringLiteral("Universitaet")).trimmed();
}

void TGlobalState::SetBerichtUniversitaet(const QString& v)
{
  TIniFile(m_systemPath).WriteString(QStringLiteral("Berichte"), QStringLiteral("Universitaet"), v.trimmed());
}

QString TGlobalState::AutobackupNameFor(const QDate& day, bool stripSpaces, const QString& folder)
{
  // "%2d" pads month and day with a blank, not a zero: month 3 and day 7 give "AUTOBACKUP YYYY. 3.
  // 7 - ", and with stripSpaces every blank, padding included, becomes "_":
  // "AUTOBACKUP_YYYY._3._7_-_".
  QString prefix = QString::asprintf("AUTOBACKUP %4d.%2d.%2d - ", day.year(), day.month(), day.day());
  if (stripSpaces)
    prefix.replace(QLatin1Char(' '), QLatin1Char('_'));
  // Counts up from 1 and returns the first name with no such file in the folder, for example "… -
  // 3.gbk" when 1 and 2 exist; the name comes back without the folder.
  for (int n = 1;; ++n) {
    const QString candidate = prefix + QString::number(n) + QStringLiteral(".gbk");
    if (!QFileInfo::exists(withSlash(folder) + candidate))
      return candidate;
  }
}

QString TGlobalState::AutobackupName() const
{
  // Folder and blank stripping are read from global.ini at each call; the name is only known to be
  // free at the moment of the check.
  return AutobackupNameFor(QDate::currentDate(), AutoBackUpStripSpaces(), AutobackupFolder());
}

// ---------------------------------------------------------------------------
// per-user settings

int TGlobalState::FontSize()
{
  // Reread from the current per-user file at each call, default 8, and kept for SetFontSize's
  // comparison.
  m_fontSize = TIniFile(m_userPath).ReadInteger(QStringLiteral("Global"), QStringLiteral("FontSize"), 8);
  return m_fontSize;
}

void TGlobalState::SetFontSize(int size)
{
  // Sizes below 2 and the size last read or set are ignored, so FontSizeHasChanged is signalled
  // only for a change, and only after it was written.
  if (size == m_fontSize || size < 2)
    return;
  m_fontSize = size;
  TIniFile(m_userPath).WriteInteger(QStringLiteral("Global"), QStringLiteral("FontSize"), size);
  m_fontSizeHasChanged.Signal(this);
}

QString TGlobalState::LastUsername() const
{
  // Kept in the no-user file whatever user is current, so it can be read before SetCurrentUser
  // picks a user file.
  return TIniFile(m_noUserPath).ReadString(QStringLiteral("LogIn"), QStringLiteral("LastUsername"));
}

void TGlobalState::SetLastUsername(const QString& v)
{
  TIniFile(m_noUserPath).WriteString(QStringLiteral("LogIn"), QStringLiteral("LastUsername"), v);
}

// Each macro defines a getter and setter pair on the current per-user file; the default expression
// is evaluated at every read, so the documents folder is looked up afresh each time.
#define USER_STRING(Getter, Setter, Section, Key, Default)         \
  QString TGlobalState::Getter() const                             \
  {                                                                \
    return TIniFile(m_userPath).ReadString(Section, Key, Default); \
  }                                                                \
  void TGlobalState::Setter(const QString& v)                      \
  {                                                                \
    TIniFile(m_userPath).WriteString(Section, Key, v);             \
  }
#define USER_INT(Getter, Setter, Section, Key, Default)             \
  int TGlobalState::Getter() const                                  \
  {                                                                 \
    return TIniFile(m_userPath).ReadInteger(Section, Key, Default); \
  }                                                                 \
  void TGlobalState::Setter(int v)                                  \
  {                                                                 \
    TIniFile(m_userPath).WriteInteger(Section, Key, v);             \
  }
#define USER_BOOL(Getter, Setter, Section, Key, Default)         \
  bool TGlobalState::Getter() const                              \
  {                                                              \
    return TIniFile(m_userPath).ReadBool(Section, Key, Default); \
  }                                                              \
  void TGlobalState::Setter(bool v)                              \
  {                                                              \
    TIniFile(m_userPath).WriteBool(Section, Key, v);             \
  }

// Both report folders and the last report share the "Evaluations" section; the backup entries use
// the same "Backup" section name as the shared settings, but in the per-user file.
USER_STRING(LastUsedFolderForReport, SetLastUsedFolderForReport, QStringLiteral("Evaluations"),
            QStringLiteral("LastUsedReportDir"), documentsFolderWithSlash())
USER_STRING(LastUsedFolderForEvaluations, SetLastUsedFolderForEvaluations, QStringLiteral("Evaluations"),
            QStringLiteral("LastUsedEvaluationDir"), documentsFolderWithSlash())
USER_STRING(LastUsedReport, SetLastUsedReport, QStringLiteral("Evaluations"), QStringLiteral("LastUsedReport"),
            QString())
USER_STRING(LastUsedBackupFolder, SetLastUsedBackupFolder, kBackup, QStringLiteral("LastUsedFolder"),
            documentsFolderWithSlash())
USER_STRING(LastUsedBackupName, SetLastUsedBackupName, kBackup, QStringLiteral("LastUsedName"), QString())
USER_INT(LastUsedFilterIndexInEinzelKontaktSelector, SetLastUsedFilterIndexInEinzelKontaktSelector,
         QStringLiteral("Einzelkontaktselector"), QStringLiteral("LastUsedFilterIndex"), 2)
USER_BOOL(MethodenInhalteDefault, SetMethodenInhalteDefault, QStringLiteral("Defaults"), QStringLiteral("Methoden"),
          false)
USER_INT(DefaultStudienstatus, SetDefaultStudienstatus, QStringLiteral("Defaults"), QStringLiteral("Studienstatus"), 1)
USER_INT(EinheitStudienchecker, SetEinheitStudienchecker, QStringLiteral("Defaults"),
         QStringLiteral("EinheitStudienchecker"), 1)
USER_BOOL(HideAddressForKlient, SetHideAddressForKlient, QStringLiteral("Defaults"),
          QStringLiteral("HideAdressForKlient"), false)
USER_INT(LoadDefaultBeratungsartForWorkshop, SaveDefaultBeratungsartForWorkshop, QStringLiteral("WorkshopDefaults"),
         QStringLiteral("Beratungsart"), -1)

#undef USER_STRING
#undef USER_INT
#undef USER_BOOL

// ---------------------------------------------------------------------------
// layout

void TGlobalState::LoadWindowPos(QWidget* form) const
{
  const TIniFile ini(m_userPath);
  // The form's object name is the section, so forms with the same object name share one saved
  // position.
  const QString section = nameOf(form);
  QRect g = form->geometry();
  int left = g.x(), top = g.y();
  const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
  // Without any screen a 1024 x 768 area is assumed.
  const QSize avail = screen ? screen->availableGeometry().size() : QSize(1024, 768);
  // A coordinate of 0 counts as unpositioned and is replaced by the centred one, which serves as
  // the default: an 800-pixel-wide form on a 1920-pixel-wide area gets left (1920 - 800) / 2 =
  // 560. Saved values win over both.
  if (left == 0)
    left = (avail.width() - g.width()) / 2;
  if (top == 0)
    top = (avail.height() - g.height()) / 2;
  left = ini.ReadInteger(section, QStringLiteral("Left"), left);
  top = ini.ReadInteger(section, QStringLiteral("Top"), top);
  const int width = ini.ReadInteger(section, QStringLiteral("Width"), g.width());
  const int height = ini.ReadInteger(section, QStringLiteral("Height"), g.height());
  form->setGeometry(left, top, width, height);
}

void TGlobalState::SaveWindowPos(QWidget* form) const
{
  TIniFile ini(m_userPath);
  const QString section = nameOf(form);
  const QRect g = form->geometry();
  // These are the keys LoadWindowPos reads; "Height" in the same section is also used by
  // LoadWindowHeight and SaveWindowHeight.
  ini.WriteInteger(section, QStringLiteral("Left"), g.x());
  ini.WriteInteger(section, QStringLiteral("Top"), g.y());
  ini.WriteInteger(section, QStringLiteral("Width"), g.width());
  ini.WriteInteger(section, QStringLiteral("Height"), g.height());
}

void TGlobalState::LoadWindowHeight(QWidget* form) const
{
  const int h = TIniFile(m_userPath).ReadInteger(nameOf(form), QStringLiteral("Height"), form->height());
  // Only the height is restored; the width stays as it is.
  form->resize(form->width(), h);
}

void TGlobalState::SaveWindowHeight(QWidget* form) const
{
  TIniFile(m_userPath).WriteInteger(nameOf(form), QStringLiteral("Height"), form->height());
}

QString TGlobalState::OwnerSection(const QWidget* control)
{
  const QWidget* owner = ownerOf(control);
  // A grid "gridKontakte" in window "FrmMain" gets the section "FrmMain@gridKontakte"; a control
  // with no owner uses its own name alone.
  return owner ? nameOf(owner) + QLatin1Char('@') + nameOf(control) : nameOf(control);
}

void TGlobalState::LoadGridSetting(QTableView* grid) const
{
  const TIniFile ini(m_userPath);
  const QString section = OwnerSection(grid);
  // One key per model column, "Column0" onward, with current widths as defaults; a grid without a
  // model loads and saves nothing.
  const int n = grid->model() ? grid->model()->columnCount() : 0;
  for (int i = 0; i < n; ++i)
    grid->setColumnWidth(i, ini.ReadInteger(section, QStringLiteral("Column%1").arg(i), grid->columnWidth(i)));
}

void TGlobalState::SaveGridSetting(QTableView* grid) const
{
  TIniFile ini(m_userPath);
  const QString section = OwnerSection(grid);
  const int n = grid->model() ? grid->model()->columnCount() : 0;
  for (int i = 0; i < n; ++i)
    ini.WriteInteger(section, QStringLiteral("Column%1").arg(i), grid->columnWidth(i));
}

void TGlobalState::LoadGridRows(QTableView* grid) const
{
  const TIniFile ini(m_userPath);
  const QString section = OwnerSection(grid);
  // Heights are stored by row index, so they follow positions, not row content.
  const int n = grid->model() ? grid->model()->rowCount() : 0;
  for (int i = 0; i < n; ++i)
    grid->setRowHeight(i, ini.ReadInteger(section, QStringLiteral("Row%1").arg(i), grid->rowHeight(i)));
}

void TGlobalState::SaveGridRows(QTableView* grid) const
{
  TIniFile ini(m_userPath);
  const QString section = OwnerSection(grid);
  const int n = grid->model() ? grid->model()->rowCount() : 0;
  for (int i = 0; i < n; ++i)
    ini.WriteInteger(section, QStringLiteral("Row%1").arg(i), grid->rowHeight(i));
}

void TGlobalState::LoadListViewSetting(QTreeView* view) const
{
  const TIniFile ini(m_userPath);
  const QString section = OwnerSection(view);
  // Columns are counted from the header, not the model, and the keys are "Col0" onward, apart from
  // the table views' "Column" keys.
  const int n = view->header()->count();
  for (int i = 0; i < n; ++i)
    view->setColumnWidth(i, ini.ReadInteger(section, QStringLiteral("Col%1").arg(i), view->columnWidth(i)));
}

void TGlobalState::SaveListViewSetting(QTreeView* view) const
{
  TIniFile ini(m_userPath);
  const QString section = OwnerSection(view);
  const int n = view->header()->count();
  for (int i = 0; i < n; ++i)
    ini.WriteInteger(section, QStringLiteral("Col%1").arg(i), view->columnWidth(i));
}

namespace {

// "A@B@" for a panel B inside a panel A of a window: the chain of names below the window.
QString panelSection(const QWidget* panel)
{
  QStringList chain;
  // Walks up from the panel itself and stops before the first window or embedded program window,
  // which is not part of the chain; a panel that is a window itself gives an empty section.
  for (const QWidget* w = panel; w && !w->isWindow() && !AsLayoutWindow(w); w = w->parentWidget())
    chain.prepend(nameOf(w) + QLatin1Char('@'));
  return chain.join(QString());
}

QList<QWidget*> childPanels(QWidget* panel)
{
  QList<QWidget*> result;
  for (QObject* o : panel->children())
    if (auto* w = qobject_cast<QWidget*>(o);
        w && (w->inherits("QFrame") || w->metaObject() == &QWidget::staticMetaObject))
      result << w;
  return result;
}

}  // namespace

void TGlobalState::LoadPanelSettings(QWidget* panel) const
{
  const TIniFile ini(m_userPath);
  const QString section = panelSection(panel);
  for (QWidget* child : childPanels(panel)) {
    const QString n = nameOf(child);
    const QRect g = child->geometry();
    // Each child has four keys, "<child>@Left", "@Top", "@Width" and "@Height", in the parent
    // panel's section, with the current geometry as default.
    child->setGeometry(ini.ReadInteger(section, n + QStringLiteral("@Left"), g.x()),
                       ini.ReadInteger(section, n + QStringLiteral("@Top"), g.y()),
                       ini.ReadInteger(section, n + QStringLiteral("@Width"), g.width()),
                       ini.ReadInteger(section, n + QStringLiteral("@Height"), g.height()));
  }
}

void TGlobalState::SavePanelSettings(QWidget* panel) const
{
  TIniFile ini(m_userPath);
  const QString section = panelSection(panel);
  for (QWidget* child : childPanels(panel)) {
    const QString n = nameOf(child);
    const QRect g = child->geometry();
    ini.WriteInteger(section, n + QStringLiteral("@Left"), g.x());
    ini.WriteInteger(section, n + QStringLiteral("@Top"), g.y());
    ini.WriteInteger(section, n + QStringLiteral("@Width"), g.width());
    ini.WriteInteger(section, n + QStringLiteral("@Height"), g.height());
  }
}

void TGlobalState::LoadDragDropPanels(const QString& section, QWidget* panel) const
{
  const TIniFile ini(m_userPath);
  // Only widths are kept, keyed by child name in the caller's section; heights stay as they are.
  for (QWidget* child : childPanels(panel))
    child->resize(ini.ReadInteger(section, nameOf(child), child->width()), child->height());
}

void TGlobalState::SaveDragDropPanels(const QString& section, QWidget* panel) const
{
  TIniFile ini(m_userPath);
  for (QWidget* child : childPanels(panel))
    ini.WriteInteger(section, nameOf(child), child->width());
}

int TGlobalState::LoadCustomData(QWidget* form, const QString& id, int def) const
{
  // Integers are stored per form under "CustId" followed by the caller's id.
  return TIniFile(m_userPath).ReadInteger(nameOf(form), QStringLiteral("CustId") + id, def);
}

void TGlobalState::SaveCustomData(QWidget* form, const QString& id, int value) const
{
  TIniFile(m_userPath).WriteInteger(nameOf(form), QStringLiteral("CustId") + id, value);
}

// ---------------------------------------------------------------------------
// operations

void TGlobalState::ConfigureDMMain()
{
  // Requires SetDMMain first; the connection settings are copied into the module at this moment,
  // so later changes need another call.
  if (!m_dmMain)
    throw EFrameworkException(QStringLiteral("FDMMain ist nil"));
  m_dmMain->SetDBUsername(DBUsername());
  m_dmMain->SetDBPassword(DBPassword());
  m_dmMain->SetDBServername(DBServer());
  m_dmMain->SetDBPath(DBPath());
  m_dmMain->SetRestoreJournalPath(RestoreJournalPath());
}

void TGlobalState::Reconnect()
{
  if (!m_dmMain)
    throw EFrameworkException(QStringLiteral("FDMMain ist nil"));
  // Only Firebird errors become EConnectionLost, with the driver message appended; other
  // exceptions pass through, and HasReconnected is signalled only after success.
  try {
    m_dmMain->Reconnect();
  } catch (const fb::Error& e) {
    throw EConnectionLost(
        QStringLiteral("Die Verbindung zur Datenbank konnte nicht hergestellt werden. Ist der Datenbankserver "
                       "erreichbar?\n\n(%1)")
            .arg(e.message()));
  }
  m_hasReconnected.Signal(this);
}

void TGlobalState::SetCurrentUser(const TBOAnwender* user)
{
  if (user) {
    // From here on, per-user settings and layout read the user file derived from the login name,
    // and that name becomes the last username.
    m_aktuellerAnwender.Assign(*user);
    SetLastUsername(user->Name);
    m_userPath = m_appDataFolder + UserFileName(user->Name);
  } else {
    m_aktuellerAnwender.Assign(TBOAnwender());
    m_aktuellerAnwender.BetreuerId = 0;
    m_aktuellerAnwender.IstEingeschraenkt = true;
    m_userPath = m_noUserPath;
  }
  // Rights are cleared before the loader runs, so without a loader nobody has rights; the loader
  // already sees the new user and path.
  m_berechtigungen.Clear();
  if (m_rightsLoader)
    m_rightsLoader(*this);
}

void TGlobalState::GetReportPeriod(bool current, QDate& begin, QDate& end, const QDate& today)
{
  // For today in year Y, current false gives 1 January to 31 December of Y - 1, and current true
  // the same for Y.
  const int year = current ? today.year() : today.year() - 1;
  begin = QDate(year, 1, 1);
  end = QDate(year, 12, 31);
}

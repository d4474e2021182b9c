/*
 * Runs a backup or a restore of the database from a modal window. The user types a file or browses
 * for one; Run checks it with mayRun and confirm, then calls the velmora service. The service's
 * callback is Refresh, which copies new lines from m_messages into the log and repaints. While
 * m_running is set, setRunning disables the controls and shows the wait cursor, and reject and
 * closeEvent refuse to close the window. After a failed restore that left a journal file, the user
 * may go back to the old database and the connection is opened again; on hiding, the window
 * remembers the folder and name of the file.
 */
#include "UserInterface/DlgBackupRestore.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Framework/Screens/RestorePrompt.h"
#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

TDlgBackupRestore::TDlgBackupRestore(QWidget* owner, Mode mode) : TDlgBase(owner), m_mode(mode)
{
  const bool backup = mode == Mode::Backup;
  setObjectName(backup ? QStringLiteral("DlgBackup") : QStringLiteral("DlgRestore"));
  setWindowTitle(backup ? QStringLiteral("Sicherung der Datenbank")
                        : QStringLiteral("Wiederherstellung der Datenbank"));
  setModal(true);
  // Asked once: the answer may need a name lookup.
  const TDMMain& dm = *GlobalState().DMMain();
  // The file lies on another computer when a server name is set and this program does not run on
  // that server; a blank server name means a local database.
  m_otherComputer = !dm.DBServername().trimmed().isEmpty() && !dm.IsLocalToServer();

  auto* lblBackupFile = new QLabel(QStringLiteral("&Pfad zur Sicherungsdatei"), this);
  lblBackupFile->setObjectName(QStringLiteral("lblBackupFile"));
  edBackupFile = new QLineEdit(this);
  edBackupFile->setObjectName(QStringLiteral("edBackupFile"));
  lblBackupFile->setBuddy(edBackupFile);
  btnBrowse = new QToolButton(this);
  btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
  btnBrowse->setText(QStringLiteral("..."));
  const QString browseText =
      backup ? QStringLiteral("Sicherungsdatei festlegen") : QStringLiteral("Sicherungsdatei wählen");
  btnBrowse->setAccessibleName(browseText);
  btnBrowse->setToolTip(browseText);
  btnAction = new QPushButton(backup ? QStringLiteral("&Sichern") : QStringLiteral("&Wiederherstellen"), this);
  btnAction->setObjectName(QStringLiteral("btnAction"));
  btnAction->setDefault(true);
  mmLog = new QPlainTextEdit(this);
  mmLog->setObjectName(QStringLiteral("mmLog"));
  mmLog->setReadOnly(true);
  mmLog->setAccessibleName(QStringLiteral("Protokoll"));
  btnClose = new QPushButton(QStringLiteral("&Schließen"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setAutoDefault(false);

  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(edBackupFile, 1);
  fileRow->addWidget(btnBrowse);
  fileRow->addWidget(btnAction);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblBackupFile);
  layout->addLayout(fileRow);
  // The checks of the field look at this computer; the server reads and writes the file on its own.
  if (fileOnOtherComputer()) {
    auto* hint = new QLabel(
        QStringLiteral("Der Datenbankserver %1 liest und schreibt die Sicherungsdatei auf seinem eigenen Rechner; "
                       "geben Sie den Pfad so an, wie ihn der Server sieht.")
            .arg(dm.DBServername().trimmed()),
        this);
    hint->setObjectName(QStringLiteral("lblServerHint"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
  }
  layout->addWidget(mmLog, 1);
  layout->addLayout(buttons);
  // The window is never smaller than 640 by 420, and grows when its contents ask for more.
  resize(qMax(640, sizeHint().width()), qMax(420, sizeHint().height()));

  connect(edBackupFile, &QLineEdit::textChanged, this, [this] { updateControls(); });
  connect(btnBrowse, &QToolButton::clicked, this, [this] { browse(); });
  connect(btnAction, &QPushButton::clicked, this, [this] { Run(); });
  connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });

  // A restore starts with the last backup remembered, while a backup starts with an empty field,
  // so its action stays disabled until a file is typed.
  if (!backup) {
    const TGlobalState& gs = GlobalState();
    edBackupFile->setText(gs.LastUsedBackupFolder() + gs.LastUsedBackupName());
  }
  updateControls();
  edBackupFile->setFocus();
}

bool TDlgBackupRestore::fileOnOtherComputer() const
{
  return m_otherComputer;
}

QString TDlgBackupRestore::BackupFile() const
{
  const QString typed = edBackupFile->text().trimmed();
  if (typed.isEmpty())
    return typed;
  // A path for another computer keeps its form; one on this computer does not depend on the working folder.
  return fileOnOtherComputer() ? typed : QFileInfo(typed).absoluteFilePath();
}

bool TDlgBackupRestore::mayRun() const
{
  const QString file = BackupFile();
  const QFileInfo info(file);
  // An empty field or a path without a file name, such as one ending in a separator, never runs.
  if (file.isEmpty() || info.fileName().trimmed().isEmpty())
    return false;
  // A file on the server cannot be checked from here, so any file name is accepted.
  if (fileOnOtherComputer())
    return true;
  // A backup needs an existing folder and a name that is not a folder, and a restore needs an
  // existing file; a new name in an existing folder passes for a backup but not for a restore.
  if (m_mode == Mode::Backup)
    return info.dir().exists() && !info.isDir();
  return info.isFile();
}

void TDlgBackupRestore::updateControls()
{
  // Runs on each edit of the field and on each change of m_running, so the action follows both.
  btnAction->setEnabled(!m_running && mayRun());
  edBackupFile->setReadOnly(m_running);
  btnBrowse->setEnabled(!m_running);
  btnClose->setEnabled(!m_running);
}

void TDlgBackupRestore::browse()
{
  const bool backup = m_mode == Mode::Backup;
  QFileDialog dialog(this,
                     backup ? QStringLiteral("Sicherungsdatei festlegen") : QStringLiteral("Sicherungsdatei wählen"));
  dialog.setAcceptMode(backup ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(backup ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setDefaultSuffix(QStringLiteral("gbk"));
  dialog.setNameFilters({QStringLiteral("Sicherungsdateien (*.gbk)"), QStringLiteral("Alle Dateien (*)")});
  const QFileInfo current(BackupFile());
  // The dialog opens in the folder of the typed file when that folder exists, else in the folder
  // used last.
  dialog.setDirectory(!current.fileName().isEmpty() && current.dir().exists() ? current.absolutePath()
                                                                              : GlobalState().LastUsedBackupFolder());
  if (!current.fileName().isEmpty())
    dialog.selectFile(current.fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString file = dialog.selectedFiles().constFirst();
  edBackupFile->setText(file);
  // BackupFile is stored rather than the dialog's raw path, so confirm compares against the same
  // absolute form that Run passes it; typing another path afterwards makes confirm ask again.
  if (backup)
    m_overwriteConfirmed = BackupFile();
}

// The question before a restore replaces the database, or before a backup replaces a file.
bool TDlgBackupRestore::confirm(const QString& file)
{
  // The engine would overwrite the database it is reading.
  const QString database = GlobalState().DMMain()->DBPath();
  // The file is refused when its text equals the database path, or, on this computer, when both
  // resolve to the same file. The file must exist first, because canonicalFilePath is empty for a
  // missing file.
  if (m_mode == Mode::Backup &&
      (file == database || (!fileOnOtherComputer() && QFileInfo::exists(file) &&
                            QFileInfo(file).canonicalFilePath() == QFileInfo(database).canonicalFilePath()))) {
    QMessageBox::warning(
        this, windowTitle(),
        QStringLiteral("%1 ist die Datenbank selbst. Bitte wählen Sie eine andere Sicherungsdatei.").arg(file));
    return false;
  }
  QString question;
  // A restore always asks; a backup asks only when it would replace a file on this computer that
  // the save dialog has not asked about already.
  if (m_mode == Mode::Restore)
    question = QStringLiteral("Die Datenbank %1 wird durch den Inhalt der Sicherung %2 ersetzt. Alles, was seit "
                              "dieser Sicherung eingegeben wurde, geht verloren.\n\nWollen Sie die Datenbank "
                              "wiederherstellen?")
                   .arg(database, file);
  else if (!fileOnOtherComputer() && QFileInfo::exists(file) && file != m_overwriteConfirmed)
    question =
        QStringLiteral("Die Datei %1 besteht bereits. Wollen Sie sie durch die neue Sicherung ersetzen?").arg(file);
  if (question.isEmpty())
    return true;
  // No is the default button, so pressing Enter replaces nothing.
  return QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void TDlgBackupRestore::setRunning(bool running)
{
  m_running = running;
  // Each true must be followed by a false, because the override cursor is stacked and each restore
  // removes exactly one set.
  if (running)
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  else
    QGuiApplication::restoreOverrideCursor();
  updateControls();
}

void TDlgBackupRestore::Refresh()
{
  // A log that shows more lines than there are messages means the messages were cleared, which Run
  // does before each run, so the log starts over.
  if (m_shown > m_messages.size()) {
    mmLog->clear();
    m_shown = 0;
  }
  for (; m_shown < m_messages.size(); ++m_shown)
    mmLog->appendPlainText(m_messages[m_shown]);
  // The log scrolls to the end so the newest line stays visible.
  mmLog->verticalScrollBar()->setValue(mmLog->verticalScrollBar()->maximum());
  // The service runs in this thread: the window repaints between its lines, the user's input waits.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool TDlgBackupRestore::Run()
{
  // Run is public and can be called without the button, so it repeats the button's checks.
  if (m_running || !mayRun())
    return false;
  const QString file = BackupFile();
  if (!confirm(file))
    return false;

  const bool backup = m_mode == Mode::Backup;
  TDMMain& dm = *GlobalState().DMMain();
  // The log is emptied so that it holds only the lines of this run.
  m_messages.clear();
  Refresh();
  setRunning(true);
  QString error;
  try {
    if (backup) {
      velmora::Backup(dm, file, m_messages, [this] { Refresh(); });
    } else {
      // The flag is set before the call, so the main window looks at the database again even when
      // the restore throws halfway.
      m_restoreStarted = true;
      velmora::Restore(dm, file, m_messages, [this] { Refresh(); });
    }
  } catch (const std::exception& e) {
    error = exceptionText(e);
  }

  QString result;
  if (error.isEmpty()) {
    // A successful backup clears the mark, so hideEvent remembers its name.
    m_failedBackup.clear();
    result = backup ? QStringLiteral("Die Sicherung wurde erfolgreich gespeichert: %1").arg(file)
                    : QStringLiteral("Die Datenbank wurde erfolgreich aus %1 wiederhergestellt.").arg(file);
  } else {
    m_messages << error;
    if (backup) {
      // The path of the failed file keeps hideEvent from remembering its name.
      m_failedBackup = file;
      result = QStringLiteral("Die Sicherung nach %1 ist fehlgeschlagen.").arg(file);
    } else {
      result = QStringLiteral("Die Wiederherstellung aus %1 ist fehlgeschlagen.").arg(file);
      if (!dm.IsConnected())
        result += QStringLiteral(" Es besteht keine Verbindung zur Datenbank.");
    }
  }
  // The closing line goes into the log as well as into any message box.
  m_messages << result;
  Refresh();
  // The wait cursor and the controls are restored before any message box opens.
  setRunning(false);
  if (!error.isEmpty()) {
    // The engine's text is English: the user first reads what happened.
    QMessageBox::critical(this, windowTitle(), result + QStringLiteral("\n\n") + error);
    // A replace that broke off left the old database in a safety backup: the way back is offered at once.
    if (!backup && !dm.RestoreJournalPath().isEmpty() && QFile::exists(dm.RestoreJournalPath()) &&
        velmora::OfferInterruptedRestore(this, dm)) {
      // The connection is opened again after going back to the old database. A failure here is
      // shown, but Run still returns false for the original error.
      try {
        dm.Connect();
      } catch (const std::exception& e) {
        QMessageBox::critical(this, windowTitle(), exceptionText(e));
      }
    }
  }
  return error.isEmpty();
}

// While a run goes on, Escape and the close button do nothing; closeEvent does the same for the
// window's frame.
void TDlgBackupRestore::reject()
{
  if (!m_running)
    TDlgBase::reject();
}

void TDlgBackupRestore::closeEvent(QCloseEvent* event)
{
  if (m_running)
    event->ignore();
  else
    TDlgBase::closeEvent(event);
}

void TDlgBackupRestore::hideEvent(QHideEvent* event)
{
  // Where the user keeps backups is remembered for the next time; a failed
  // backup's name is not, as whatever is left of it is no backup.
  if (!event->spontaneous() && !fileOnOtherComputer())
    Guarded([this] {
      // Spontaneous hides from the window system store nothing. A path that another computer reads
      // is not stored either, as it means nothing on this one.
      TGlobalState& gs = GlobalState();
      const QFileInfo info(BackupFile());
      // The folder is kept with a trailing slash, because the constructor joins it directly to the
      // name.
      if (!info.fileName().isEmpty() && info.dir().exists())
        gs.SetLastUsedBackupFolder(info.absolutePath() + QLatin1Char('/'));
      // Only the name of an existing file that is not the failed backup is remembered.
      if (info.isFile() && info.absoluteFilePath() != m_failedBackup)
        gs.SetLastUsedBackupName(info.fileName());
    });
  TDlgBase::hideEvent(event);
}

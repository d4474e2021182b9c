#pragma once

#include "Framework/Screens/DlgBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

// "Sicherung der Datenbank" / "Wiederherstellung der Datenbank": the user
// chooses the backup file, the server's backup or restore runs and its lines
// show in the log as they come. A restore replaces the open database and
// reconnects afterwards, also when it failed.
class TDlgBackupRestore : public TDlgBase {
  Q_OBJECT

public:
  enum class Mode { Backup, Restore };

  TDlgBackupRestore(QWidget* owner, Mode mode);

  Mode GetMode() const { return m_mode; }
  // The file of the field as the service gets it: outer blanks removed, the path made absolute.
  QString BackupFile() const;
  // "&Sichern" / "&Wiederherstellen": false when it failed or the user declined.
  bool Run();
  bool Running() const { return m_running; }
  // A restore was started: the main window must look at the database again.
  bool RestoreStarted() const { return m_restoreStarted; }

  QStringList& Messages() { return m_messages; }
  void Refresh();  // shows the messages received so far and lets the window repaint

  QLineEdit* edBackupFile = nullptr;
  QToolButton* btnBrowse = nullptr;
  QPushButton* btnAction = nullptr;
  QPlainTextEdit* mmLog = nullptr;
  QPushButton* btnClose = nullptr;

public slots:
  void reject() override;

protected:
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  bool fileOnOtherComputer() const;
  bool mayRun() const;
  void updateControls();
  void browse();
  bool confirm(const QString& file);
  void setRunning(bool running);

  Mode m_mode;
  bool m_otherComputer = false;  // the server reads and writes the file on its own disk
  QStringList m_messages;
  int m_shown = 0;  // messages already in the log
  bool m_running = false;
  bool m_restoreStarted = false;
  QString m_overwriteConfirmed;  // chosen in the file dialog, which asked already
  QString m_failedBackup;        // no backup, whatever may be left of it
};

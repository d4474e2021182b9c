#pragma once

#include <QDateTime>
#include <QString>

// What a running restore has done so far, kept in a small file of the settings
// folder: written before each step that changes files and removed when the
// restore is over, so that a start after a crash or a power cut knows where the
// old and the new database lie.
class TRestoreJournal {
public:
  enum class Phase {
    None,
    Probe,         // the backup is restored into the probe beside the database
    Switch,        // the probe is complete; the files change places
    Reconnect,     // the new database is in place, the old one beside it
    SafetyBackup,  // database on another computer: the old one is saved on the server
    Replace,       // database on another computer: the backup replaces it
  };

  struct Entry {
    Phase phase = Phase::None;
    QString server;        // empty for the local database file
    QString database;      // path as the server sees it
    QString backupFile;    // what is restored
    QString probe;         // the complete new database beside the old one
    QString previous;      // this computer: the old database moved aside
    QString safetyBackup;  // another computer: backup of the old database on the server's disk
    QDateTime started;
  };

  // An empty path keeps no journal (tools and tests without a settings folder).
  explicit TRestoreJournal(QString path) : m_path(std::move(path)) {}

  bool IsKept() const { return !m_path.isEmpty(); }
  bool Exists() const;
  Entry Read() const;
  // Replaces the file in one step and waits until it is on the disk.
  void Write(const Entry& entry) const;
  void Remove() const;

  static QString PhaseName(Phase phase);

private:
  QString m_path;
};

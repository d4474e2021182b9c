#pragma once

#include "Hebewerk/DMHebewerk.h"

#include <QWidget>

class QListWidget;
class QPushButton;

namespace hebewerk {

// "Datenbank aktualisieren": the log of the update and its two buttons.
class TDlgHebewerk : public QWidget {
  Q_OBJECT

public:
  explicit TDlgHebewerk(QString settingsFolder, QWidget* parent = nullptr);

  void RunUpdate();
  QStringList LogLines() const;
  // Ends the program (on a signal): a running update stops before its next
  // step, the connection is closed, then the window.
  void RequestEnd();
  TDMBase& Database() { return m_db; }

private:
  void log(const QString& line);

  QString m_settingsFolder;
  TDMBase m_db;
  QListWidget* m_log = nullptr;
  QPushButton* m_btnUpdate = nullptr;
  bool m_running = false;
  bool m_endRequested = false;
};

}  // namespace hebewerk

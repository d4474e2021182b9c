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
  TDMBase& Database() { return m_db; }

private:
  void log(const QString& line);

  QString m_settingsFolder;
  TDMBase m_db;
  QListWidget* m_log = nullptr;
  QPushButton* m_btnUpdate = nullptr;
};

}  // namespace hebewerk

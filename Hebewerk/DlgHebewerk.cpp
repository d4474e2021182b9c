/*
 * Window that runs a database update and shows its log. The update button runs TUpdater directly
 * in the GUI thread and feeds each log line to log. log pumps events, so a RequestEnd can arrive
 * while an update is running. RequestEnd only marks the end while an update runs, and the next log
 * line throws to stop it. Once the update is no longer running, RunUpdate calls RequestEnd again
 * to close the connection and the window.
 */
#include "Hebewerk/DlgHebewerk.h"

#include "Hebewerk/Updater.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace hebewerk {

TDlgHebewerk::TDlgHebewerk(QString settingsFolder, QWidget* parent)
    : QWidget(parent), m_settingsFolder(std::move(settingsFolder))
{
  setObjectName(QStringLiteral("DlgHebewerk"));
  setWindowTitle(QStringLiteral("Datenbank aktualisieren"));
  m_log = new QListWidget(this);
  m_log->setObjectName(QStringLiteral("lbLog"));
  m_btnUpdate = new QPushButton(QStringLiteral("Update durchführen"), this);
  m_btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  auto* btnClose = new QPushButton(QStringLiteral("Beenden"), this);
  btnClose->setObjectName(QStringLiteral("btnBeenden"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_btnUpdate);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_log, 1);
  layout->addLayout(buttons);
  resize(640, 480);

  connect(m_btnUpdate, &QPushButton::clicked, this, [this] { RunUpdate(); });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TDlgHebewerk::log(const QString& line)
{
  m_log->addItem(line);
  m_log->setCurrentRow(m_log->count() - 1);
  m_log->scrollToBottom();
  // User input is held back, so the buttons cannot be pressed during the update, while other
  // events such as a termination request still run.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Every step can run again, so stopping between two is safe; the open
  // transaction, if any, is rolled back on the way out.
  if (m_endRequested && m_running) {
    // Clears m_running before throwing, so only one abort is thrown per update.
    m_running = false;
    throw std::runtime_error("Das Update wurde abgebrochen, weil das Programm beendet wird.");
  }
}

void TDlgHebewerk::RunUpdate()
{
  m_btnUpdate->setEnabled(false);
  m_running = true;
  // Runs in the calling thread; the log callback is the update's only way back into this window.
  TUpdater(m_db, m_settingsFolder, [this](const QString& line) { log(line); }).Run();
  m_running = false;
  m_btnUpdate->setEnabled(true);
  // An end requested during the run is carried out now that the update has returned.
  if (m_endRequested)
    RequestEnd();
}

void TDlgHebewerk::RequestEnd()
{
  m_endRequested = true;
  if (m_running)
    return;  // the update stops at its next log line and comes back here
  // The connection is closed before the window, while the database module is still alive.
  m_db.Disconnect();
  close();
}

QStringList TDlgHebewerk::LogLines() const
{
  // Reads the lines back from the list widget, top to bottom.
  QStringList lines;
  for (int i = 0; i < m_log->count(); ++i)
    lines << m_log->item(i)->text();
  return lines;
}

}  // namespace hebewerk

/*
 * Shows the messages of a backup in a list while it runs, and keeps the window open until Release.
 * Callers append to Messages and then call Refresh, which lists only the messages it has not
 * listed yet. Neither Escape nor the window's frame can close the window while m_locked is set.
 */
#include "UserInterface/DlgAutoBackup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QVBoxLayout>

TDlgAutoBackup::TDlgAutoBackup(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgAutoBackup"));
  setWindowTitle(QStringLiteral("Automatische Sicherung"));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  m_log = new QListWidget(this);
  m_log->setObjectName(QStringLiteral("lbLog"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_log);
  resize(560, 360);
}

void TDlgAutoBackup::Refresh()
{
  // The list's count marks the first message not yet listed, so messages already shown are not
  // added twice.
  for (int i = m_log->count(); i < m_messages.size(); ++i)
    m_log->addItem(m_messages[i]);
  m_log->scrollToBottom();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TDlgAutoBackup::Release()
{
  Refresh();
  m_locked = false;
  hide();
}

void TDlgAutoBackup::closeEvent(QCloseEvent* event)
{
  if (m_locked)
    event->ignore();
  else
    TDlgBase::closeEvent(event);
}

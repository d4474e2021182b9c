#pragma once

#include "Framework/Screens/DlgBase.h"

#include <QStringList>

class QListWidget;

// "Automatische Sicherung": shows the log of the running backup. The user
// cannot close it while it is shown.
class TDlgAutoBackup : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgAutoBackup(QWidget* owner = nullptr);

  QStringList& Messages() { return m_messages; }
  void Refresh();  // shows the messages received so far
  void Release();  // hides the window; it may be closed again

protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override {}

private:
  QStringList m_messages;
  QListWidget* m_log = nullptr;
  bool m_locked = true;
};

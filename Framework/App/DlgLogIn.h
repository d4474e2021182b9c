#pragma once

#include "Framework/Screens/DlgBase.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "Velmora Anmeldung". While the database holds no user, it creates the first
// administrator instead (name and password twice).
class TDlgLogIn : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgLogIn(QWidget* owner = nullptr);

  bool FirstAdministratorMode() const { return m_firstAdmin; }
  // "An&melden": true when a user is now logged in; otherwise the message is shown.
  bool TryLogIn();

  QLineEdit* edUsername = nullptr;
  QLineEdit* edPassword = nullptr;
  QLineEdit* edPasswordRepeat = nullptr;
  QPushButton* btnLogIn = nullptr;
  QPushButton* btnCancel = nullptr;

protected:
  void FirstTimeFullyVisible() override;
  void customEvent(QEvent* event) override;

private:
  void updateButton();
  bool m_firstAdmin = false;
  QLabel* m_hint = nullptr;
  QLabel* m_lblRepeat = nullptr;
};

// "Kennwort ändern".
class TDlgChangePassword : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgChangePassword(QWidget* owner = nullptr);
  bool TryChange();  // the warning is shown when it fails

  QLineEdit* edOldPassword = nullptr;
  QLineEdit* edNewPassword = nullptr;
  QLineEdit* edRepeat = nullptr;
  QPushButton* btnChange = nullptr;
};

#pragma once

// The program's main window as its first user meets it: the login dialog
// answered as the first administrator of a fresh database.

#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "support/GuiHelpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

namespace test {

// Answers the next login dialog; a database without users takes the name as its first administrator.
inline void answerLogIn(const QString& name, const QString& password = QStringLiteral("Geheim-1"))
{
  test::whenModal<TDlgLogIn>([name, password](TDlgLogIn* dlg) {
    dlg->edUsername->setText(name);
    dlg->edPassword->setText(password);
    if (dlg->FirstAdministratorMode())
      dlg->edPasswordRepeat->setText(password);
    dlg->btnLogIn->click();
  });
}

// Logs the shown main window in as that user.
inline void logIn(TDlgMain& main, const QString& name)
{
  answerLogIn(name);
  main.LogIn();
}

}  // namespace test

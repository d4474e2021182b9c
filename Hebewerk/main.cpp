/*
 * Starts the Hebewerk dialog for the user's settings folder. A termination signal asks the window
 * to end instead of stopping the process outright.
 */
#include "Framework/Base/SettingsFolder.h"
#include "Framework/Base/SignalHandling.h"
#include "Hebewerk/DlgHebewerk.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Hebewerk"));
  hebewerk::TDlgHebewerk window(velmora::settingsFolder());
  velmora::InstallTerminationHandler([&window] { window.RequestEnd(); });
  window.show();
  return app.exec();
}

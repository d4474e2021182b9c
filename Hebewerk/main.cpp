#include "Framework/SettingsFolder.h"
#include "Hebewerk/DlgHebewerk.h"

#include <QApplication>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Hebewerk"));
  hebewerk::TDlgHebewerk window(velmora::settingsFolder());
  window.show();
  return app.exec();
}

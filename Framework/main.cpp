#include "Framework/SettingsFolder.h"
#include "Persistence/DatabaseCreator.h"
#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbError.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));

  // Until the settings arrive, the program works on the local default database.
  fb::ConnectionParams params;
  params.path = velmora::settingsFolder() + QStringLiteral("/velmora.fdb");
  params.user = QStringLiteral("SYSDBA");

  fb::Database database;
  try {
    if (!QFile::exists(params.path)) {
      velmora::createDatabase(params);
      QFile::setPermissions(params.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    database.attach(params);
  } catch (const fb::Error& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Velmora"),
                          QStringLiteral("Die Datenbank konnte nicht geöffnet werden:\n\n%1").arg(e.message()));
    return 1;
  }

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Velmora"));
  window.resize(800, 600);
  window.show();
  return app.exec();
}

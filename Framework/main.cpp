#include "Framework/DlgMain.h"
#include "Framework/Exceptions.h"
#include "Framework/SignalHandling.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char* argv[])
{
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QApplication::setApplicationDisplayName(QStringLiteral("Velmora"));
  QApplication::setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  // German texts of Qt's own dialogs (Ja/Nein/Abbrechen).
  QTranslator qtTranslator;
  if (qtTranslator.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTranslator);

  std::unique_ptr<TDlgMain> mainWindow;
  try {
    mainWindow = std::make_unique<TDlgMain>();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Velmora"),
                          QStringLiteral("Velmora kann nicht starten:\n\n%1").arg(exceptionText(e)));
    return 1;
  }
  velmora::InstallTerminationHandler([&mainWindow] { mainWindow->CloseWithoutQuestions(); });
  mainWindow->show();
  const int rc = app.exec();
  mainWindow.reset();
  return rc;
}

#include "Framework/App/DlgMain.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/SignalHandling.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/Firebird/FbEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <unistd.h>

namespace {

// Ends the program from its event loop: every modal dialog that is open, or
// opens later (a pending login, a question), is cancelled, and once none is
// left the main window closes without questions and the program quits.
void EndAfterModalDialogs(TDlgMain* mainWindow)
{
  auto* timer = new QTimer(qApp);
  auto step = [mainWindow] {
    bool waiting = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w);
          dialog && dialog != mainWindow && dialog->isVisible() && dialog->isModal()) {
        dialog->reject();
        waiting = true;
      }
    if (!waiting) {
      mainWindow->CloseWithoutQuestions();
      QCoreApplication::quit();
    }
  };
  QObject::connect(timer, &QTimer::timeout, step);
  timer->start(50);
  step();
}

// Ending before the main window exists (a start-up dialog is open): closes the
// database connection and the engine, then ends at once, as nothing else is
// there to save.
[[noreturn]] void EndDuringStartup()
{
  if (TGlobalState* state = TGlobalState::Current(); state && state->DMMain()) {
    try {
      state->DMMain()->Disconnect();
    } catch (...) {
      // ending anyway; the engine's shutdown below closes what is left
    }
  }
  try {
    fb::shutdown();
  } catch (...) {
  }
  std::fflush(nullptr);
  ::_exit(0);
}

}  // namespace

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
  velmora::InstallTerminationHandler([&mainWindow] {
    if (!mainWindow)
      EndDuringStartup();
    EndAfterModalDialogs(mainWindow.get());
  });
  try {
    mainWindow = std::make_unique<TDlgMain>();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Velmora"),
                          QStringLiteral("Velmora kann nicht starten:\n\n%1").arg(exceptionText(e)));
    return 1;
  }
  mainWindow->show();
  const int rc = app.exec();
  mainWindow.reset();
  return rc;
}

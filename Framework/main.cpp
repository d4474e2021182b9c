#include "Framework/DMMain.h"
#include "Framework/DlgMain.h"
#include "Framework/Exceptions.h"
#include "Framework/GlobalState.h"
#include "Framework/SignalHandling.h"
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

// Cancels every open modal dialog, then calls close once none is left, so the
// program ends also while a dialog waits for an answer.
void CloseAfterModalDialogs(std::function<void()> close)
{
  bool waiting = false;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible() && dialog->isModal()) {
      dialog->reject();
      waiting = true;
    }
  // The dialogs' loops return first; whatever they lead to is cancelled the same way.
  if (waiting)
    QTimer::singleShot(20, [close] { CloseAfterModalDialogs(close); });
  else
    close();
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
    CloseAfterModalDialogs([&mainWindow] { mainWindow->CloseWithoutQuestions(); });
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

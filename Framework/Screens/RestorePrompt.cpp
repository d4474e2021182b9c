/*
 * Checks at start-up whether a database restore was left unfinished and, if so, asks the user
 * which database to keep and carries that choice out. InspectInterruptedRestore reports the state
 * as a TInterruptedRestore, whose kind, text and captions shape a warning box. The same value then
 * goes to ResolveInterruptedRestore together with the choice. A failure of either call is shown in
 * a critical box and makes the function return false.
 */
#include "Framework/Screens/RestorePrompt.h"

#include "Persistence/BackupRestore.h"
#include "Persistence/DMMain.h"

#include <QMessageBox>
#include <QPushButton>

namespace velmora {

bool OfferInterruptedRestore(QWidget* parent, TDMMain& dm)
{
  TInterruptedRestore found;
  try {
    found = InspectInterruptedRestore(dm);
  } catch (const std::exception& e) {
    QMessageBox::critical(parent, QStringLiteral("Velmora"),
                          QStringLiteral("Der Stand einer unterbrochenen Wiederherstellung kann nicht geprüft "
                                         "werden.\n\n%1")
                              .arg(QString::fromUtf8(e.what())));
    return false;
  }
  // Kind None means there is nothing to decide, so the caller may go on at once.
  if (found.kind == TInterruptedRestore::Kind::None)
    return true;

  QMessageBox box(QMessageBox::Warning, QStringLiteral("Velmora"), found.text, QMessageBox::NoButton, parent);
  box.setObjectName(QStringLiteral("InterruptedRestore"));
  // An empty useNewCaption leaves only the keep-old button, so the box offers no choice and no way
  // to postpone.
  QPushButton* useNew =
      found.useNewCaption.isEmpty() ? nullptr : box.addButton(found.useNewCaption, QMessageBox::AcceptRole);
  QPushButton* keepOld = box.addButton(found.keepOldCaption, QMessageBox::DestructiveRole);
  if (useNew) {
    keepOld->setObjectName(QStringLiteral("btnKeepOld"));
    useNew->setObjectName(QStringLiteral("btnUseNew"));
    box.setInformativeText(QStringLiteral("Welche Datenbank soll Velmora verwenden? Die andere wird entfernt."));
  }
  QPushButton* later = nullptr;
  if (useNew) {
    later = box.addButton(QStringLiteral("Später entscheiden"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("btnLater"));
    box.setEscapeButton(later);
  }
  box.setDefaultButton(useNew ? useNew : keepOld);
  box.exec();
  // Only with a "later" button can the user postpone, by clicking it or closing the box. Without
  // one this check is skipped, so any way out of the box leads to the keep-old path.
  if (later && (box.clickedButton() == later || !box.clickedButton()))
    return false;

  QStringList msgs;
  try {
    // The flag is true only when the use-new button exists and was the one clicked; every other
    // outcome keeps the old database.
    ResolveInterruptedRestore(dm, found, useNew && box.clickedButton() == useNew, msgs);
  } catch (const std::exception& e) {
    // Only the two Replaced kinds add the hint that the server may still be working on the aborted
    // restore.
    const bool onServer = found.kind == TInterruptedRestore::Kind::ReplacedBroken ||
                          found.kind == TInterruptedRestore::Kind::ReplacedWhole;
    QMessageBox::critical(parent, QStringLiteral("Velmora"),
                          QStringLiteral("Der Schritt ist nicht gelungen; Velmora fragt beim nächsten Start "
                                         "erneut.%1\n\n%2")
                              .arg(onServer ? QStringLiteral(" Eine abgebrochene Wiederherstellung kann auf dem "
                                                             "Server noch einige Minuten weiterlaufen; bitte "
                                                             "versuchen Sie es danach noch einmal.")
                                            : QString(),
                                   QString::fromUtf8(e.what())));
    return false;
  }
  return true;
}

}  // namespace velmora

#pragma once

#include "Persistence/RestoreJournal.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDMMain;

// Backup and restore of the program's database through the engine's services,
// done so that a crash at any moment costs nothing: a backup file gets its name
// only when it is whole, and during a restore the database's path holds either
// the complete old or the complete new database while the other one still
// exists (see TRestoreJournal for what the next start finds).
namespace velmora {

using ServiceCallback = std::function<void()>;  // after each output line and once at the end

// msgs collect the service's output and end with "Fertig".
void Backup(TDMMain& dm, const QString& backupName, QStringList& msgs, const ServiceCallback& callback = {});
void Restore(TDMMain& dm, const QString& restoreName, QStringList& msgs, const ServiceCallback& callback = {});

// The suffix of a backup file that is still being written.
inline constexpr const char* kUnfinishedBackupSuffix = ".unvollstaendig";

// A restore that did not end (the program died or the replace failed): what
// happened, and the two ways on. useNew finishes what the user asked for;
// keeping the old one puts the previous database back. Where only one way
// exists, the other caption is empty.
struct TInterruptedRestore {
  enum class Kind {
    None,            // no restore was interrupted
    Untouched,       // broken off before the database was touched; leftovers to remove
    NewBeside,       // this computer: the old database in place, the new one complete beside it
    NewInPlace,      // this computer: the new database in place, the old one beside it
    OldBeside,       // this computer: only the old database is left, beside its place
    ReplacedWhole,   // another computer: the database was replaced completely
    ReplacedBroken,  // another computer: the replace broke off; the safety backup holds the old one
  };
  Kind kind = Kind::None;
  TRestoreJournal::Entry entry;
  QString text;  // German: what happened and where the files lie
  QString useNewCaption;
  QString keepOldCaption;
};

TInterruptedRestore InspectInterruptedRestore(TDMMain& dm);
// Takes the chosen way; the journal goes when it succeeded. The program is
// left disconnected: the caller connects as at any start.
void ResolveInterruptedRestore(TDMMain& dm, const TInterruptedRestore& found, bool useNew, QStringList& msgs);

}  // namespace velmora

#pragma once

#include "Persistence/Firebird/FbDatabase.h"

#include <QString>
#include <functional>

namespace fb {

// Backup and restore through the engine's service manager: the embedded
// engine for a local database, the server's service manager otherwise.
// Each output line of the job is handed to the callback as it arrives. A job
// that does not close as it should is a failure (fb::Error), also where the
// engine reports none.
class Services {
public:
  using LineCallback = std::function<void(const QString& line)>;

  // Backup with verbose output, ignoring transactions in limbo. backupFile is
  // a path as the server sees it.
  static void backup(const ConnectionParams& database, const QString& backupFile, const LineCallback& onLine);

  // Restore replacing the database and using all space of its pages.
  static void restore(const QString& backupFile, const ConnectionParams& database, const LineCallback& onLine);
};

}  // namespace fb

#pragma once

#include <QList>
#include <QString>

namespace hebewerk {

// One step of an update: its log text, its statement and, optionally, a query
// answering a non-zero number when the database already has what the step makes
// (the step is then skipped, so a run after a failure can complete the update).
struct TUpdateStep {
  QString Description;
  QString Statement;
  QString SkipWhen;
};

const QList<TUpdateStep>& Update61Steps();
const QList<TUpdateStep>& Update62Steps();
const QList<TUpdateStep>& Update63Steps();

}  // namespace hebewerk

#pragma once

#include "Persistence/Firebird/FbDatabase.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <functional>
#include <stdexcept>

// Synthetic but plausible data for a Velmora database: catalogues, clients with
// their studies, single sessions, groups with attendance, workshops, events and
// study-checker visits. Everything is written the way the program writes it:
// keys from the generators, clients through the view EinzelKlient, head counts
// through the views whose triggers create the head-count rows.
namespace datagen {

struct Options {
  int clients = 2000;
  int sessions = 20000;                        // single sessions (Einzelkontakt)
  int years = 5;                               // the sessions cover the full calendar years ...
  int lastYear = QDate::currentDate().year();  // ... up to and including this one
  quint32 seed = 1;                            // the same seed and options give the same rows
};

struct Summary {
  int topics = 0;
  int counsellingKinds = 0;
  int counsellors = 0;
  int universities = 0;
  int faculties = 0;
  int fieldsOfStudy = 0;
  int fieldGroups = 0;
  int groupKinds = 0;
  int clients = 0;
  int chosenStudies = 0;
  int sessions = 0;
  int groups = 0;
  int groupDates = 0;
  int groupAttendances = 0;
  int workshops = 0;
  int workshopEntries = 0;
  int events = 0;
  int eventEntries = 0;
  int studyCheckerVisits = 0;
};

// The database already holds clients; nothing was written.
class NotEmptyError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Fills an attached database of the current schema. Refuses (NotEmptyError)
// when it already has clients, and throws std::invalid_argument for options
// out of range; fb::Error from the engine rolls the running phase back.
// progress receives one German line per phase.
Summary generate(fb::Database& db, const Options& options, const std::function<void(const QString&)>& progress = {});

// Runs spSetupSitzung over one calendar year in a transaction that is rolled
// back, and counts the work-table rows by session kind (E, G, V, W, C).
QMap<QString, qint64> sessionKindsOfYear(fb::Database& db, int year);

}  // namespace datagen

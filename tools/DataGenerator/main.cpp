// velmora_datagen: fills a Velmora database with synthetic data of a given size.
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "tools/DataGenerator/DataGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <cstdio>

namespace {

QTextStream& out()
{
  static QTextStream s(stdout);
  return s;
}

QTextStream& err()
{
  static QTextStream s(stderr);
  return s;
}

// Leaves value as it is when the option was not given, so the caller's default stands. Text that
// is not a whole int (including one too large for int) or a number below min is reported with the
// option's name and its raw text, and the function returns false. For example, --years 0 against
// min 1 fails.
bool readInt(const QCommandLineParser& parser, const QString& name, int min, int& value)
{
  if (!parser.isSet(name))
    return true;
  bool ok = false;
  const int v = parser.value(name).toInt(&ok);
  if (!ok || v < min) {
    err() << QStringLiteral("Ungültiger Wert für --%1: \"%2\"").arg(name, parser.value(name)) << Qt::endl;
    return false;
  }
  value = v;
  return true;
}

}  // namespace

int main(int argc, char* argv[])
{
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("velmora_datagen"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Füllt eine Velmora-Datenbank mit erfundenen, aber plausiblen Testdaten. Eine fehlende Datenbank wird "
      "angelegt; eine Datenbank, die schon Klienten enthält, wird nicht verändert."));
  parser.addHelpOption();
  // A default-constructed Options supplies the numbers shown in the help text, so the help matches
  // what generate receives when an option is left out. The default lastYear is the current year at
  // run time.
  const datagen::Options defaults;
  parser.addOptions({
      {QStringLiteral("clients"), QStringLiteral("Anzahl der Klienten (Vorgabe %1).").arg(defaults.clients),
       QStringLiteral("N")},
      {QStringLiteral("sessions"), QStringLiteral("Anzahl der Einzelsitzungen (Vorgabe %1).").arg(defaults.sessions),
       QStringLiteral("N")},
      {QStringLiteral("years"), QStringLiteral("Anzahl der Kalenderjahre (Vorgabe %1).").arg(defaults.years),
       QStringLiteral("N")},
      {QStringLiteral("last-year"), QStringLiteral("Letztes Kalenderjahr (Vorgabe %1).").arg(defaults.lastYear),
       QStringLiteral("Y")},
      {QStringLiteral("seed"), QStringLiteral("Startwert des Zufallsgenerators (Vorgabe %1).").arg(defaults.seed),
       QStringLiteral("S")},
      {QStringLiteral("server"), QStringLiteral("Firebird-Server (\"host\" oder \"host/port\"); ohne: eingebettet."),
       QStringLiteral("host/port")},
      {QStringLiteral("user"), QStringLiteral("Datenbankbenutzer (Vorgabe SYSDBA)."), QStringLiteral("U")},
      {QStringLiteral("password-env"), QStringLiteral("Umgebungsvariable mit dem Kennwort des Benutzers."),
       QStringLiteral("VAR")},
  });
  parser.addPositionalArgument(
      QStringLiteral("datenbank"),
      QStringLiteral("Datenbankdatei (bei einem Server: der Pfad, wie ihn der Server sieht)."));
  parser.process(app);

  const QStringList files = parser.positionalArguments();
  // Usage errors end with exit code 2; failures of the run itself end with 1.
  if (files.size() != 1) {
    err() << "Bitte genau eine Datenbankdatei angeben (--help zeigt die Aufrufform)." << Qt::endl;
    return 2;
  }

  datagen::Options o;
  // The seed is read as int because readInt only handles int. The minimum of 0 keeps the cast back
  // to quint32 value-preserving, but seeds above the int range cannot be given.
  int seed = int(o.seed);
  // The || chain stops at the first bad option, so only that option is reported before exiting
  // with 2.
  if (!readInt(parser, QStringLiteral("clients"), 0, o.clients) ||
      !readInt(parser, QStringLiteral("sessions"), 0, o.sessions) ||
      !readInt(parser, QStringLiteral("years"), 1, o.years) ||
      !readInt(parser, QStringLiteral("last-year"), 1950, o.lastYear) ||
      !readInt(parser, QStringLiteral("seed"), 0, seed))
    return 2;
  o.seed = quint32(seed);

  fb::ConnectionParams params;
  params.server = parser.value(QStringLiteral("server"));
  params.path = files.first();
  params.user = parser.isSet(QStringLiteral("user")) ? parser.value(QStringLiteral("user")) : QStringLiteral("SYSDBA");
  // The password is only taken from a named environment variable. A variable that is set but empty
  // is treated like one that is not set.
  if (parser.isSet(QStringLiteral("password-env"))) {
    const QString var = parser.value(QStringLiteral("password-env"));
    params.password = qEnvironmentVariable(var.toLocal8Bit().constData());
    if (params.password.isEmpty()) {
      err() << QStringLiteral("Die Umgebungsvariable %1 ist leer oder nicht gesetzt.").arg(var) << Qt::endl;
      return 2;
    }
  }

  QElapsedTimer clock;
  clock.start();
  // Elapsed seconds right-aligned to width 6 with one decimal, e.g. 12345 ms gives "[  12.3 s] ".
  auto stamp = [&clock] { return QStringLiteral("[%1 s] ").arg(double(clock.elapsed()) / 1000.0, 6, 'f', 1); };

  try {
    fb::Database db;
    bool created = false;
    // For an embedded database the file's existence decides whether to create it before attaching.
    if (params.isEmbedded()) {
      if (!QFile::exists(params.path)) {
        velmora::createDatabase(params);
        created = true;
      }
      db.attach(params);
    } else {
      // On a server the file cannot be checked from here, so attaching is tried first and creation
      // follows only on a General error.
      try {
        db.attach(params);
      } catch (const fb::Error& e) {
        // Login and connection failures stand; otherwise the database is taken to be missing
        // (creating it fails on its own when the file is there after all).
        if (e.kind() != fb::Error::Kind::General)
          throw;
        velmora::createDatabase(params);
        created = true;
        db.attach(params);
      }
    }
    if (created)
      out() << stamp() << QStringLiteral("Datenbank %1 angelegt").arg(params.attachString()) << Qt::endl;

    // Each phase line from generate gets the same time stamp prefix as the program's own lines.
    const datagen::Summary s =
        datagen::generate(db, o, [&](const QString& line) { out() << stamp() << line << Qt::endl; });
    // Taken before the evaluation check, so the fill time excludes sessionKindsOfYear.
    const qint64 fillMs = clock.elapsed();

    out() << stamp() << QStringLiteral("Auswertungsvorbereitung für %1 wird geprüft ...").arg(o.lastYear) << Qt::endl;
    const QMap<QString, qint64> kinds = datagen::sessionKindsOfYear(db, o.lastYear);
    db.detach();

    out() << Qt::endl
          << "Zusammenfassung" << Qt::endl
          << QStringLiteral("  Klienten:               %1 (%2 gewählte Studienrichtungen)")
                 .arg(s.clients)
                 .arg(s.chosenStudies)
          << Qt::endl
          << QStringLiteral("  Einzelsitzungen:        %1 in %2 Jahren bis %3")
                 .arg(s.sessions)
                 .arg(o.years)
                 .arg(o.lastYear)
          << Qt::endl
          << QStringLiteral("  Gruppen:                %1 mit %2 Terminen, %3 Teilnahmen")
                 .arg(s.groups)
                 .arg(s.groupDates)
                 .arg(s.groupAttendances)
          << Qt::endl
          << QStringLiteral("  Workshops:              %1 mit %2 Einträgen").arg(s.workshops).arg(s.workshopEntries)
          << Qt::endl
          << QStringLiteral("  Veranstaltungen:        %1 mit %2 Einträgen").arg(s.events).arg(s.eventEntries)
          << Qt::endl
          << QStringLiteral("  Studienchecker:         %1 Besuche").arg(s.studyCheckerVisits) << Qt::endl
          << QStringLiteral("  Kataloge:               %1 Themen, %2 Beratungsarten, %3 Betreuer, %4 Universitäten, "
                            "%5 Fakultäten, %6 Studienrichtungen, %7 Studienrichtungsgruppen, %8 Gruppenarten")
                 .arg(s.topics)
                 .arg(s.counsellingKinds)
                 .arg(s.counsellors)
                 .arg(s.universities)
                 .arg(s.faculties)
                 .arg(s.fieldsOfStudy)
                 .arg(s.fieldGroups)
                 .arg(s.groupKinds)
          << Qt::endl;
    QStringList kindTexts;
    // QMap iterates in key order, so the line reads like "C 12, E 4000, G 900, ..." whatever order
    // the kinds were counted in.
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
      kindTexts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    out() << QStringLiteral("  Sitzungen %1:         %2").arg(o.lastYear).arg(kindTexts.join(QStringLiteral(", ")))
          << Qt::endl
          << QStringLiteral("  Zeit:                   %1 s zum Füllen, %2 s insgesamt")
                 .arg(double(fillMs) / 1000.0, 0, 'f', 1)
                 .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1)
          << Qt::endl;

    // Every kind that was generated must reach the evaluation of the last year.
    const std::pair<const char*, int> expected[] = {{"E", s.sessions},
                                                    {"G", s.groupAttendances},
                                                    {"W", s.workshopEntries},
                                                    {"V", s.eventEntries},
                                                    {"C", s.studyCheckerVisits}};
    QStringList missing;
    // Only kinds that were generated at all are required. kinds.value gives 0 for a kind absent
    // from the map, so an absent kind counts as missing.
    for (const auto& [art, generated] : expected)
      if (generated > 0 && kinds.value(QString::fromLatin1(art)) == 0)
        missing << QString::fromLatin1(art);
    if (!missing.isEmpty()) {
      err() << QStringLiteral("Die Auswertungsvorbereitung für %1 liefert keine Sitzungen der Art %2.")
                   .arg(o.lastYear)
                   .arg(missing.join(QStringLiteral(", ")))
            << Qt::endl;
      return 1;
    }
    return 0;
  } catch (const datagen::NotEmptyError& e) {
    err() << QString::fromStdString(e.what()) << Qt::endl;
    return 1;
  } catch (const fb::Error& e) {
    err() << QStringLiteral("Datenbankfehler: %1").arg(e.message()) << Qt::endl;
    return 1;
  } catch (const std::exception& e) {
    err() << QString::fromUtf8(e.what()) << Qt::endl;
    return 1;
  }
}

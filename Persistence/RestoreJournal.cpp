/*
 * Keeps the restore journal as UTF-8 text of key=value lines under a header line. Two tables, the
 * phase names and the text keys with the Entry fields they fill, serve reading and writing alike,
 * so a key that is written is a key that reads back. With an empty path nothing is read, written
 * or removed; only a failing Write raises an error.
 */
#include "Persistence/RestoreJournal.h"

#include "Framework/Base/Exceptions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <array>
#include <utility>

namespace {

const std::array<std::pair<TRestoreJournal::Phase, const char*>, 6> kPhases = {{
    {TRestoreJournal::Phase::Probe, "Probe"},
    {TRestoreJournal::Phase::Switch, "Wechsel"},
    {TRestoreJournal::Phase::Reconnect, "Verbinden"},
    {TRestoreJournal::Phase::SafetyBackup, "Sicherheitskopie"},
    {TRestoreJournal::Phase::Replace, "Ersetzen"},
    {TRestoreJournal::Phase::None, ""},
}};

// A name not found in kPhases reads as Phase::None.
TRestoreJournal::Phase phaseOf(const QString& name)
{
  for (const auto& [phase, text] : kPhases)
    if (name == QLatin1String(text))
      return phase;
  return TRestoreJournal::Phase::None;
}

}  // namespace

QString TRestoreJournal::PhaseName(Phase phase)
{
  for (const auto& [p, text] : kPhases)
    if (p == phase)
      return QLatin1String(text);
  return {};
}

bool TRestoreJournal::Exists() const
{
  return IsKept() && QFile::exists(m_path);
}

namespace {

// The journal's text keys and the fields they hold, for reading and writing alike.
const std::array<std::pair<const char*, QString TRestoreJournal::Entry::*>, 6> kTextKeys = {{
    {"Server", &TRestoreJournal::Entry::server},
    {"Datenbank", &TRestoreJournal::Entry::database},
    {"Sicherung", &TRestoreJournal::Entry::backupFile},
    {"Probe", &TRestoreJournal::Entry::probe},
    {"Vorher", &TRestoreJournal::Entry::previous},
    {"Sicherheitskopie", &TRestoreJournal::Entry::safetyBackup},
}};

}  // namespace

// A missing or unopenable file gives a default Entry. Lines without '=', such as the header, are
// skipped, unknown keys are ignored and a repeated key keeps its last value. A line splits at its
// first '=', so "Probe=/a=b" gives key Probe and value "/a=b"; only keys, Phase and Beginn are
// trimmed, and text values keep their blanks.
TRestoreJournal::Entry TRestoreJournal::Read() const
{
  Entry e;
  QFile file(m_path);
  if (!IsKept() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
    return e;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      continue;
    const QString key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1);
    if (key == QLatin1String("Phase"))
      e.phase = phaseOf(value.trimmed());
    else if (key == QLatin1String("Beginn"))
      e.started = QDateTime::fromString(value.trimmed(), Qt::ISODate);
    for (const auto& [name, field] : kTextKeys)
      if (key == QLatin1String(name))
        e.*field = value;
  }
  return e;
}

void TRestoreJournal::Write(const Entry& e) const
{
  if (!IsKept())
    return;
  QString text = QStringLiteral("[Wiederherstellung]\n");
  const auto add = [&text](const char* key, const QString& value) {
    // A line break in a path would end the value early; no path the program makes has one.
    QString v = value;
    // The value then reads back with a blank where the line break was.
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += QLatin1String(key) + QLatin1Char('=') + v + QLatin1Char('\n');
  };
  add("Phase", PhaseName(e.phase));
  for (const auto& [name, field] : kTextKeys)
    add(name, e.*field);
  // An invalid date is written as an empty value and reads back invalid.
  add("Beginn", e.started.toString(Qt::ISODate));
  QSaveFile file(m_path);
  // QSaveFile writes to a temporary file and replaces the journal only on commit, so a failure
  // leaves the previous journal as it was; the file is readable and writable by its owner only.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit())
    throw EPersistenceException(
        QStringLiteral("Der Stand der Wiederherstellung kann nicht nach %1 geschrieben werden: %2. Die Datenbank "
                       "bleibt unverändert.")
            .arg(m_path, file.errorString()));
}

void TRestoreJournal::Remove() const
{
  if (IsKept())
    QFile::remove(m_path);
}

/*
 * Each public method reads the whole file into lines and locates the section by its header and the
 * key inside it. Writes edit that line list and store it back whole through a save file. A section
 * runs from its header to the next header, and the first matching section and key win. Lookup
 * ignores case, blank lines, comments and lines without '='.
 */
#include "Framework/IniFile.h"

#include "Framework/Exceptions.h"
#include "Framework/SettingsFolder.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool isSectionLine(const QString& trimmed) { return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')); }
QString sectionName(const QString& trimmed) { return trimmed.mid(1, trimmed.size() - 2).trimmed(); }
bool isComment(const QString& trimmed) { return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')); }

// Key part of a "key=value" line, or a null string.
QString keyOf(const QString& trimmed)
{
  // Non-key lines give a null string, while "=x" gives an empty but non-null key.
  if (trimmed.isEmpty() || isComment(trimmed) || isSectionLine(trimmed))
    return QString();
  const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : trimmed.left(eq).trimmed();
}

struct Range {
  qsizetype header = -1;  // line of "[section]"
  qsizetype end = -1;     // one past the section's last line
};

// For the lines [A], x=1, [B], looking up A gives header 0 and end 2. A missing section keeps both
// at -1.
Range findSection(const QStringList& lines, const QString& section)
{
  Range r;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString t = lines[i].trimmed();
    if (!isSectionLine(t))
      continue;
    if (r.header >= 0) {
      r.end = i;
      return r;
    }
    if (sectionName(t).compare(section, Qt::CaseInsensitive) == 0)
      r.header = i;
  }
  if (r.header >= 0)
    r.end = lines.size();
  return r;
}

qsizetype findKey(const QStringList& lines, const Range& r, const QString& key)
{
  for (qsizetype i = r.header + 1; i < r.end; ++i)
    if (keyOf(lines[i].trimmed()).compare(key, Qt::CaseInsensitive) == 0 && !keyOf(lines[i].trimmed()).isNull())
      return i;
  return -1;
}

}  // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path)) {}

QStringList TIniFile::readLines() const
{
  QFile f(m_path);
  // A missing or unreadable file counts as empty, so reads return their defaults.
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
  // A final newline leaves one empty piece: "a\n" splits into "a" and an empty string, so the last
  // piece is dropped.
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

void TIniFile::writeLines(const QStringList& lines)
{
  QSaveFile f(m_path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
    throw EFrameworkException(QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden: %2")
                                  .arg(m_path, f.errorString()));
  // Permissions are set on the save file before the content is written. Commit replaces the target
  // only when everything was written, and otherwise leaves the old file in place.
  f.setPermissions(velmora::settingsFilePermissions(m_path));
  f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  if (!f.commit())
    throw EFrameworkException(QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden: %2")
                                  .arg(m_path, f.errorString()));
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
  const QStringList lines = readLines();
  const Range r = findSection(lines, section);
  if (r.header < 0)
    return def;
  const qsizetype i = findKey(lines, r, key);
  if (i < 0)
    return def;
  const QString t = lines[i].trimmed();
  // The value is everything after the first '=': "Path = a=b" yields "a=b". Blanks around the
  // value are lost.
  return t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
  bool ok = false;
  // A missing key, or text such as "abc", fails toInt and yields def.
  const int v = ReadString(section, key).toInt(&ok);
  return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
  // Any nonzero number is true; a non-number gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
  const QStringList lines = readLines();
  const Range r = findSection(lines, section);
  return r.header >= 0 && findKey(lines, r, key) >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
  const QStringList lines = readLines();
  const Range r = findSection(lines, section);
  QStringList keys;
  for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
    const QString k = keyOf(lines[i].trimmed());
    if (!k.isNull())
      keys << k;
  }
  return keys;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
  QStringList lines = readLines();
  const QString line = key + QLatin1Char('=') + value;
  const Range r = findSection(lines, section);
  if (r.header < 0) {
    // A new section goes at the end, separated by one blank line unless the file is empty or
    // already ends with a blank line.
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
      lines << QString();
    lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
  } else if (const qsizetype i = findKey(lines, r, key); i >= 0) {
    // Keep the key as it is spelled in the file.
    const QString existing = lines[i].trimmed();
    // Spaces around '=' are not kept: "  server = x" becomes "server=v".
    lines[i] = existing.left(existing.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
  } else {
    qsizetype at = r.end;
    // Steps back over the section's trailing blank lines so the separator before the next header
    // stays. For [A], a=1, blank, [B], the end is 3 and the new key goes to 2.
    while (at > r.header + 1 && lines[at - 1].trimmed().isEmpty())
      --at;
    lines.insert(at, line);
  }
  writeLines(lines);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
  QStringList lines = readLines();
  const Range r = findSection(lines, section);
  // Nothing is written when the section or the key is absent.
  if (r.header < 0)
    return;
  const qsizetype i = findKey(lines, r, key);
  if (i < 0)
    return;
  // Only the first matching line is removed.
  lines.removeAt(i);
  writeLines(lines);
}

void TIniFile::EraseSection(const QString& section)
{
  QStringList lines = readLines();
  const Range r = findSection(lines, section);
  if (r.header < 0)
    return;
  // Removes everything from the header up to the next header, including the section's trailing
  // blank lines.
  lines.erase(lines.begin() + r.header, lines.begin() + r.end);
  writeLines(lines);
}

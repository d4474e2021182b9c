/*
 * Reads and writes INI settings files through a per-process cache of parsed files keyed by path.
 * read() stats the file and returns the cached Parsed when the stamp still matches. Otherwise it
 * decodes the file, splits it into lines, indexes the sections and stores the result. Every write
 * method edits a copy of the cached lines and passes it to writeLines, which replaces the file and
 * refreshes the cache with the new stamp. cacheMutex guards the cache, while decoding and parsing
 * run outside the lock.
 */
#include "Framework/Base/IniFile.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Base/SettingsFolder.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStringDecoder>

#include <sys/stat.h>

namespace {

bool isSectionLine(const QString& trimmed)
{
  // Both brackets must be present after trimming, so "[a" is not a section line.
  return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}
QString sectionName(const QString& trimmed)
{
  // "[ Main ]" gives "Main".
  return trimmed.mid(1, trimmed.size() - 2).trimmed();
}
bool isComment(const QString& trimmed)
{
  return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Key part of a "key=value" line, or a null string.
QString keyOf(const QString& trimmed)
{
  // Blank, comment and section lines give a null string, and so does a line without '='. "=v"
  // gives an empty, non-null key.
  if (trimmed.isEmpty() || isComment(trimmed) || isSectionLine(trimmed))
    return QString();
  const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
  return eq < 0 ? QString() : trimmed.left(eq).trimmed();
}

using Range = TIniFile::Range;

// "[section]" lines by lower-case name; the first of equal names counts, as
// the search from the top always found it.
QHash<QString, Range> indexSections(const QStringList& lines)
{
  // Each range ends at the next header line of any name. For "[A]", "x=1", "[B]", "[a]" the index
  // holds a:{0,2} and b:{2,3}. The second "[a]" closes b but is not indexed, so the lines below it
  // belong to no section.
  QHash<QString, Range> index;
  QString open;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString t = lines[i].trimmed();
    if (!isSectionLine(t))
      continue;
    if (!open.isNull())
      index[open].end = i;
    // Clearing this lets a duplicate header close the previous range without opening a new one.
    open = QString();
    const QString name = sectionName(t).toLower();
    if (!index.contains(name)) {
      index.insert(name, Range{i, -1});
      open = name;
    }
  }
  // The last indexed section runs to the end of the file.
  if (!open.isNull())
    index[open].end = lines.size();
  return index;
}

// Windows-1252, the encoding of settings files written by older installations.
QString fromWindows1252(const QByteArray& bytes)
{
  static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Each byte gives one character: bytes 0x80 to 0x9F go through the table, and every other byte
  // keeps its own value as the code point.
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text[i] = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
  }
  return text;
}

QString decode(const QByteArray& bytes)
{
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  // A single invalid UTF-8 sequence makes the whole file be read again as Windows-1252.
  if (utf8.hasError())
    text = fromWindows1252(bytes);
  // The byte order mark is dropped after either decoding, so a header on the first line is still
  // recognised.
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  return text;
}

// What identifies a file's state on disk: replacing it (a new inode) or
// changing it (size, modification time) makes the cached copy stale.
struct FileStamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  long long mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

bool stampOf(const QString& path, FileStamp& stamp)
{
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return false;
  // The modification time is folded into nanoseconds: 5 s and 20 ns give 5000000020.
  stamp = FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
  return true;
}

// Parsed settings files of this process, reread only when changed on disk.
struct CachedFile {
  FileStamp stamp;
  TIniFile::Parsed parsed;
};
QMutex cacheMutex;
QHash<QString, CachedFile> cache;

Range findSection(const TIniFile::Parsed& p, const QString& section)
{
  return p.sections.value(section.toLower());
}

qsizetype findKey(const QStringList& lines, const Range& r, const QString& key)
{
  // Only the lines between the header and the range end are searched. With duplicate keys the
  // first one wins.
  for (qsizetype i = r.header + 1; i < r.end; ++i)
    if (keyOf(lines[i].trimmed()).compare(key, Qt::CaseInsensitive) == 0 && !keyOf(lines[i].trimmed()).isNull())
      return i;
  return -1;
}

}  // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path)) {}

TIniFile::Parsed TIniFile::read() const
{
  FileStamp stamp;
  // A file that cannot be stat'ed loses its cache entry and reads as empty. Readers then return
  // their defaults, and the first write creates the file.
  if (!stampOf(m_path, stamp)) {
    QMutexLocker lock(&cacheMutex);
    cache.remove(m_path);
    return {};
  }
  {
    QMutexLocker lock(&cacheMutex);
    const auto it = cache.constFind(m_path);
    if (it != cache.constEnd() && it->stamp == stamp)
      return it->parsed;
  }
  QFile f(m_path);
  // If the open fails the result is empty and the cache is left untouched.
  if (!f.open(QIODevice::ReadOnly))
    return {};
  // Carriage returns are chopped so CRLF files parse like LF files. The empty piece after the
  // final newline is removed because writeLines adds one newline again, which keeps the line count
  // stable.
  QStringList lines = decode(f.readAll()).split(QLatin1Char('\n'));
  for (QString& l : lines)
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  Parsed parsed{lines, indexSections(lines)};
  // The stamp taken before reading: a change while reading shows next time.
  QMutexLocker lock(&cacheMutex);
  cache.insert(m_path, CachedFile{stamp, parsed});
  return parsed;
}

void TIniFile::writeLines(const QStringList& lines)
{
  // QSaveFile writes to a temporary file and commit() puts it in place. A failure at open or
  // commit throws and leaves the existing file unchanged.
  QSaveFile f(m_path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
    throw EFrameworkException(
        QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden: %2").arg(m_path, f.errorString()));
  f.setPermissions(velmora::settingsFilePermissions(m_path));
  f.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  if (!f.commit())
    throw EFrameworkException(
        QStringLiteral("Die Einstellungsdatei \"%1\" kann nicht geschrieben werden: %2").arg(m_path, f.errorString()));
  FileStamp stamp;
  QMutexLocker lock(&cacheMutex);
  // The cache is filled from the lines just written, so the next read does not parse the file
  // again. If the stat fails, the entry is dropped instead.
  if (stampOf(m_path, stamp))
    cache.insert(m_path, CachedFile{stamp, Parsed{lines, indexSections(lines)}});
  else
    cache.remove(m_path);
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
  const Parsed p = read();
  const QStringList& lines = p.lines;
  const Range r = findSection(p, section);
  if (r.header < 0)
    return def;
  const qsizetype i = findKey(lines, r, key);
  if (i < 0)
    return def;
  const QString t = lines[i].trimmed();
  // The value is everything after the first '=', trimmed: "a = b=c" gives "b=c".
  return t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
  bool ok = false;
  // A missing key gives a null string, and non-numeric text fails toInt. Both cases return def.
  const int v = ReadString(section, key).toInt(&ok);
  return ok ? v : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
  // Any non-zero number counts as true ("2" is true), and non-numeric text falls back to def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
  const Parsed p = read();
  const QStringList& lines = p.lines;
  const Range r = findSection(p, section);
  return r.header >= 0 && findKey(lines, r, key) >= 0;
}

bool TIniFile::SectionExists(const QString& section) const
{
  return findSection(read(), section).header >= 0;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
  const Parsed p = read();
  const QStringList& lines = p.lines;
  const Range r = findSection(p, section);
  QStringList keys;
  // Testing the header in the loop condition makes a missing section give an empty list.
  for (qsizetype i = r.header + 1; r.header >= 0 && i < r.end; ++i) {
    const QString k = keyOf(lines[i].trimmed());
    if (!k.isNull())
      keys << k;
  }
  return keys;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
  const Parsed p = read();
  QStringList lines = p.lines;
  const QString line = key + QLatin1Char('=') + value;
  const Range r = findSection(p, section);
  if (r.header < 0) {
    // A blank line separates the new section, unless the file is empty or already ends with a
    // blank line.
    if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
      lines << QString();
    // A new section is appended at the end of the file, with its name spelled as given.
    lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
  } else if (const qsizetype i = findKey(lines, r, key); i >= 0) {
    // Keep the key as it is spelled in the file.
    const QString existing = lines[i].trimmed();
    lines[i] = existing.left(existing.indexOf(QLatin1Char('='))).trimmed() + QLatin1Char('=') + value;
  } else {
    // A new key goes after the section's last non-blank line, so the blank lines before the next
    // header stay in place. With header 0, "a=1" at 1, "" at 2 and end 3, the key is inserted at
    // 2.
    qsizetype at = r.end;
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
  const Parsed p = read();
  QStringList lines = p.lines;
  const Range r = findSection(p, section);
  if (r.header < 0)
    return;
  const qsizetype i = findKey(lines, r, key);
  if (i < 0)
    return;
  // Only the first line holding the key is removed.
  lines.removeAt(i);
  writeLines(lines);
}

void TIniFile::EraseSection(const QString& section)
{
  const Parsed p = read();
  QStringList lines = p.lines;
  const Range r = findSection(p, section);
  if (r.header < 0)
    return;
  // Removes the header through the range end. Lines under a later header of the same name stay.
  lines.erase(lines.begin() + r.header, lines.begin() + r.end);
  writeLines(lines);
}

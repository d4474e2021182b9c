#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// An INI file looked at on every single access: sections and keys compare
// without regard to case, keys are written as given, values are not escaped,
// booleans are "1"/"0". The parsed file is kept per process and read again
// as soon as it changed on disk, so another program's change shows at the
// next access; writing replaces the file atomically, in UTF-8. Files of older
// installations that are not UTF-8 are read as Windows-1252.
class TIniFile {
public:
  explicit TIniFile(QString path);

  const QString& path() const { return m_path; }

  QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
  int ReadInteger(const QString& section, const QString& key, int def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  bool ValueExists(const QString& section, const QString& key) const;
  bool SectionExists(const QString& section) const;
  QStringList ReadSection(const QString& section) const;  // the keys of a section

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);

  struct Range {
    qsizetype header = -1;  // line of "[section]"
    qsizetype end = -1;     // one past the section's last line
  };
  struct Parsed {
    QStringList lines;
    QHash<QString, Range> sections;  // by lower-case name
  };

private:
  Parsed read() const;
  void writeLines(const QStringList& lines);

  QString m_path;
};

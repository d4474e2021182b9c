#pragma once

#include <QString>
#include <QStringList>

// An INI file read and written at every single access: sections and keys
// compare without regard to case, keys are written as given, values are not
// escaped, booleans are "1"/"0". Nothing is cached, so another program sees a
// change at its next access; writing replaces the file atomically.
class TIniFile {
public:
  explicit TIniFile(QString path);

  const QString& path() const { return m_path; }

  QString ReadString(const QString& section, const QString& key, const QString& def = QString()) const;
  int ReadInteger(const QString& section, const QString& key, int def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QStringList ReadSection(const QString& section) const;  // the keys of a section

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);
  void DeleteKey(const QString& section, const QString& key);
  void EraseSection(const QString& section);

private:
  QStringList readLines() const;
  void writeLines(const QStringList& lines);

  QString m_path;
};

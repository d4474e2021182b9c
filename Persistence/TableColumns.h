#pragma once

#include "Persistence/DMBase.h"
#include "Persistence/Firebird/FbQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A table described once: each column with the member of the business object
// it fills, from which a data module gets its lookup, insert and update
// statements and both copies between row and object. A new column is one line.
template <class BO>
class TTableColumns {
public:
  struct Column {
    QString name;  // column and statement parameter
    std::function<void(BO&, const fb::Field&)> read;
    std::function<void(const BO&, fb::Query&)> write;
  };

  TTableColumns(QString table, QList<Column> columns) : m_table(std::move(table)), m_columns(std::move(columns)) {}

  // Text: null reads as nullText.
  static Column Text(const char* name, QString BO::*member, const QString& nullText = QString())
  {
    const QString n = QString::fromLatin1(name);
    return {n, [member, nullText](BO& bo, const fb::Field& f) { bo.*member = TDMBaseBO::OptionalText(f, nullText); },
            [member, n](const BO& bo, fb::Query& q) { q.setText(n, bo.*member); }};
  }
  // A date: null reads as an invalid date and is written for one.
  static Column Date(const char* name, QDate BO::*member)
  {
    const QString n = QString::fromLatin1(name);
    return {n, [member](BO& bo, const fb::Field& f) { bo.*member = f.asDate(); },
            [member, n](const BO& bo, fb::Query& q) { q.setDate(n, bo.*member); }};
  }
  // "T"/"F".
  static Column Bool(const char* name, bool BO::*member)
  {
    const QString n = QString::fromLatin1(name);
    return {n, [member](BO& bo, const fb::Field& f) { bo.*member = TDMBaseBO::BoolFromDb(f); },
            [member, n](const BO& bo, fb::Query& q) { q.setText(n, TDMBaseBO::BoolToDb(bo.*member)); }};
  }
  // A key that may be missing: -1 in the object, null in the table.
  static Column OptionalKey(const char* name, int BO::*member)
  {
    const QString n = QString::fromLatin1(name);
    return {n, [member](BO& bo, const fb::Field& f) { bo.*member = TDMBaseBO::OptionalKey(f); },
            [member, n](const BO& bo, fb::Query& q) { TDMBaseBO::SetOptionalKey(q, n, bo.*member); }};
  }
  // A number always written; null reads as nullValue.
  static Column Int(const char* name, int BO::*member, int nullValue)
  {
    const QString n = QString::fromLatin1(name);
    return {n, [member, nullValue](BO& bo, const fb::Field& f) { bo.*member = TDMBaseBO::OptionalKey(f, nullValue); },
            [member, n](const BO& bo, fb::Query& q) { q.setInt(n, bo.*member); }};
  }

  QStringList Names() const
  {
    QStringList names;
    for (const Column& c : m_columns)
      names << c.name;
    return names;
  }
  // "select Id, <columns> from <table> where Id = :Id;"
  QString LookupSql() const
  {
    return QStringLiteral("select Id, %1\nfrom %2\nwhere Id = :Id;").arg(Names().join(QStringLiteral(", ")), m_table);
  }
  QString InsertSql() const
  {
    QStringList params;
    for (const Column& c : m_columns)
      params << QLatin1Char(':') + c.name;
    return QStringLiteral("insert into %1 (Id, %2)\nvalues (:Id, %3);")
        .arg(m_table, Names().join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
  }
  QString UpdateSql() const
  {
    QStringList sets;
    for (const Column& c : m_columns)
      sets << QStringLiteral("%1 = :%1").arg(c.name);
    return QStringLiteral("update %1\nset %2\nwhere Id = :Id;").arg(m_table, sets.join(QStringLiteral(",\n  ")));
  }
  void Read(const fb::Query& query, BO& bo) const
  {
    for (const Column& c : m_columns)
      c.read(bo, query.field(c.name));
  }
  void Write(const BO& bo, fb::Query& query) const
  {
    for (const Column& c : m_columns)
      c.write(bo, query);
  }

private:
  QString m_table;
  QList<Column> m_columns;
};

#pragma once

#include "Persistence/Firebird/FbSqlParams.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace fb {

class Transaction;
class Query;
class Status;

namespace detail {
// Where a result column sits in the row buffer and how to read it.
struct Column {
  QString name;
  bool asciiName = false;
  QByteArray upperName;  // the ASCII name in upper case, for quick lookups by name
  unsigned type = 0;
  int subType = 0;
  int scale = 0;
  unsigned length = 0;
  unsigned offset = 0;
  unsigned nullOffset = 0;
};
}  // namespace detail

// One column of the current row. Reading a null gives 0, an empty text or an
// invalid date, as the screens expect; isNull() tells them apart.
class Field {
public:
  enum class Kind { Integer, Decimal, Floating, Text, Date, Other };
  Kind kind() const;  // how the column's values are best read
  bool isNull() const;
  int asInt() const;
  qint64 asInt64() const;
  double asDouble() const;
  QString asText() const;
  QDate asDate() const;
  QString name() const;

private:
  friend class Query;
  Field(const Query* query, const detail::Column* column) : m_query(query), m_column(column) {}
  const Query* m_query;
  const detail::Column* m_column;
};

// A statement with named parameters; a select is read row by row:
//   q.open(); while (!q.eof()) { ... q.field("Name").asText() ...; q.next(); }
class Query {
public:
  enum class ParamMode {
    Named,  // ":Name" marks a parameter
    Off,    // text goes to the engine unchanged (trigger and procedure bodies)
  };

  explicit Query(Transaction& transaction);
  Query(Transaction& transaction, const QString& sql, ParamMode mode = ParamMode::Named);
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  void setSql(const QString& sql, ParamMode mode = ParamMode::Named);
  const QString& sql() const { return m_sql; }
  void prepare();
  // The engine's statement type (isc_info_sql_stmt_*) once prepared.
  unsigned statementType() const { return m_statementType; }

  bool hasParam(const QString& name) const;
  const QStringList& paramNames() const { return m_parsed.names; }
  void setInt(const QString& name, qint64 value);
  void setDouble(const QString& name, double value);
  void setText(const QString& name, const QString& value);
  void setDate(const QString& name, const QDate& value);  // an invalid date is stored as null
  void setNull(const QString& name);
  void clearParams();

  // Runs the statement; a select is opened and positioned on its first row.
  void execute();
  void open();
  void next();
  void close();
  bool isOpen() const { return m_resultSet != nullptr || m_singletonRow; }
  bool eof() const { return m_eof; }
  qint64 rowsAffected() const { return m_rowsAffected; }

  int fieldCount() const { return int(m_columns.size()); }
  QString fieldName(int index) const;
  // Names compare without regard to case; plain string literals need no conversion.
  int fieldIndex(QAnyStringView name) const;  // -1 when unknown
  Field field(QAnyStringView name) const;
  Field field(int index) const;

private:
  friend class Field;

  struct ParamValue {
    enum class Type { Unset, Null, Int, Double, Text, Date } type = Type::Unset;
    qint64 i = 0;
    double d = 0;
    QByteArray text;
    int date = 0;
  };
  using Column = detail::Column;

  ParamValue& param(const QString& name);
  void unprepare();
  void buildInput(Firebird::IMessageMetadata*& meta, QByteArray& buffer);
  void fetch();
  const Column& column(int index) const;
  bool columnIsNull(const Column& c) const;
  QString readText(const Column& c) const;
  qint64 readScaledInt(const Column& c, int* scale) const;
  [[noreturn]] void conversionError(const Column& c, const QString& target) const;

  Transaction& m_transaction;
  std::unique_ptr<Status> m_status;
  QString m_sql;
  ParamMode m_mode = ParamMode::Named;
  ParsedSql m_parsed;
  QVector<ParamValue> m_values;  // by index into m_parsed.names

  Firebird::IStatement* m_statement = nullptr;
  Firebird::IMessageMetadata* m_inMeta = nullptr;
  Firebird::IMessageMetadata* m_outMeta = nullptr;
  unsigned m_statementType = 0;
  QVector<Column> m_columns;
  mutable int m_lastFieldIndex = -1;
  std::vector<char> m_row;  // current output row, laid out as the output metadata says

  Firebird::IResultSet* m_resultSet = nullptr;
  bool m_singletonRow = false;
  bool m_eof = true;
  qint64 m_rowsAffected = 0;
};

// Keeps a select open for one scope: opens the query on construction and
// closes it on any way out, so that the statement can run again.
//   fb::Cursor cursor(q); while (!q.eof()) { ...; q.next(); }
class Cursor {
public:
  explicit Cursor(Query& query) : m_query(query)
  {
    try {
      m_query.open();
    } catch (...) {
      m_query.close();  // a failing first fetch leaves the result set open
      throw;
    }
  }
  ~Cursor()
  {
    try {
      m_query.close();
    } catch (...) {
      // never from a destructor; the next open closes again anyway
    }
  }
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

private:
  Query& m_query;
};

}  // namespace fb

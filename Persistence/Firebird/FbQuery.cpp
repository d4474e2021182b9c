/*
 * Runs SQL through a Firebird statement inside a Transaction and reads the result row by row. A
 * Query keeps its SQL with named placeholders and prepares the statement on the first execute. It
 * builds an input message from the values set by name, then either opens a cursor and fetches the
 * first row or executes once with an optional single output row. The current row lives in one byte
 * buffer laid out by the output metadata. A Field is the Query plus a pointer to a column of that
 * layout, so it reads whatever row is current and converts it on request. The usual order is
 * setSql, the set calls, execute, field reads, then next until the end.
 */
#include "Persistence/Firebird/FbQuery.h"

#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbStatus.h"
#include "Persistence/Firebird/FbTransaction.h"

#include <ibase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace fb {

namespace {

// Character set id given to text parameters, so the engine reads their bytes as UTF-8.
constexpr unsigned kCharsetUtf8 = 4;
// ISC_DATE counts days from 17.11.1858.
constexpr qint64 kIscDateJulianOffset = 2400001;

int toIscDate(const QDate& date)
{
  // Example: 18.11.1858 has Julian day 2400002 and becomes 1.
  return int(date.toJulianDay() - kIscDateJulianOffset);
}
QDate fromIscDate(int days)
{
  return QDate::fromJulianDay(days + kIscDateJulianOffset);
}

// Multiplies in a loop; n of zero or less gives 1, and qint64 holds the result only up to n = 18.
qint64 powerOfTen(int n)
{
  qint64 p = 1;
  while (n-- > 0)
    p *= 10;
  return p;
}

char32_t codeOf(QChar c)
{
  return c.unicode();
}
char32_t codeOf(char c)
{
  // The byte is widened through unsigned char, so bytes from 0x80 up compare as 128 to 255 instead
  // of as negative values.
  return static_cast<unsigned char>(c);
}

// Compares a name with an upper-case ASCII column name, ignoring the case of ASCII letters.
bool sameAsciiName(const QByteArray& upper, QAnyStringView name)
{
  // Sizes are compared in code units of the view. A non-ASCII unit can never equal an upper-case
  // ASCII byte, so such names simply fail. Example: "kunde_Nr" matches "KUNDE_NR".
  if (name.size() != upper.size())
    return false;
  return name.visit([&](auto view) {
    qsizetype i = 0;
    for (auto ch : view) {
      char32_t c = codeOf(ch);
      if (c >= 'a' && c <= 'z')
        c -= 'a' - 'A';
      if (c != char32_t(static_cast<unsigned char>(upper[i++])))
        return false;
    }
    return true;
  });
}

template <typename T>
T readAt(const std::vector<char>& row, unsigned offset)
{
  T value;
  std::memcpy(&value, row.data() + offset, sizeof(T));
  return value;
}

template <typename T>
void writeAt(QByteArray& buffer, unsigned offset, T value)
{
  std::memcpy(buffer.data() + offset, &value, sizeof(T));
}

}  // namespace

// ---------------------------------------------------------------------------
// Field

bool Field::isNull() const
{
  return m_query->columnIsNull(*m_column);
}

Field::Kind Field::kind() const
{
  switch (m_column->type) {
    case SQL_SHORT:
    case SQL_LONG:
    // A scaled integer column, such as NUMERIC(15,2) with scale -2, counts as Decimal.
    case SQL_INT64: return m_column->scale < 0 ? Kind::Decimal : Kind::Integer;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return Kind::Floating;
    case SQL_TEXT:
    case SQL_VARYING: return Kind::Text;
    // Blob sub-type 1 is text; other blobs are reported as Other.
    case SQL_BLOB: return m_column->subType == 1 ? Kind::Text : Kind::Other;
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: return Kind::Date;
    default: return Kind::Other;
  }
}
QString Field::name() const
{
  return m_column->name;
}

qint64 Field::asInt64() const
{
  if (isNull())
    return 0;
  const Query::Column& c = *m_column;
  switch (c.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      int scale = 0;
      const qint64 raw = m_query->readScaledInt(*m_column, &scale);
      if (scale >= 0)
        return raw * powerOfTen(scale);
      // A negative scale rounds to the nearest integer: raw 12345 with scale -2 is 123.45 and
      // yields 123. A positive scale multiplies: raw 5 with scale 2 yields 500.
      return qint64(std::llround(double(raw) / double(powerOfTen(-scale))));
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return qint64(std::llround(asDouble()));
    case SQL_BOOLEAN: return readAt<unsigned char>(m_query->m_row, c.offset) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
      bool ok = false;
      // Text and blob values are parsed after trimming; anything that is not a whole number
      // throws.
      const qint64 v = m_query->readText(*m_column).trimmed().toLongLong(&ok);
      if (!ok)
        m_query->conversionError(*m_column, QStringLiteral("eine Zahl"));
      return v;
    }
    default: m_query->conversionError(*m_column, QStringLiteral("eine Zahl"));
  }
}

int Field::asInt() const
{
  const qint64 v = asInt64();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
    m_query->conversionError(*m_column, QStringLiteral("eine 32-Bit-Zahl"));
  return int(v);
}

double Field::asDouble() const
{
  if (isNull())
    return 0;
  const Query::Column& c = *m_column;
  switch (c.type) {
    case SQL_FLOAT: return readAt<float>(m_query->m_row, c.offset);
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return readAt<double>(m_query->m_row, c.offset);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      int scale = 0;
      const qint64 raw = m_query->readScaledInt(*m_column, &scale);
      return scale >= 0 ? double(raw) * double(powerOfTen(scale)) : double(raw) / double(powerOfTen(-scale));
    }
    case SQL_TEXT:
    case SQL_VARYING: {
      bool ok = false;
      const double v = m_query->readText(*m_column).trimmed().toDouble(&ok);
      if (!ok)
        m_query->conversionError(*m_column, QStringLiteral("eine Zahl"));
      return v;
    }
    // Other types fall back to asInt64, so a boolean gives 0.0 or 1.0 and a text blob is parsed as
    // an integer.
    default: return double(asInt64());
  }
}

QString Field::asText() const
{
  if (isNull())
    return QString();
  const Query::Column& c = *m_column;
  switch (c.type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: return m_query->readText(*m_column);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      int scale = 0;
      const qint64 raw = m_query->readScaledInt(*m_column, &scale);
      if (scale >= 0)
        return QString::number(raw * powerOfTen(scale));
      // The number of decimals equals -scale, so raw 1200 with scale -2 prints as "12.00",
      // trailing zeros included.
      return QString::number(double(raw) / double(powerOfTen(-scale)), 'f', -scale);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return QString::number(asDouble());
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: return asDate().toString(QStringLiteral("dd.MM.yyyy"));
    case SQL_TYPE_TIME: {
      const unsigned t = readAt<ISC_TIME>(m_query->m_row, c.offset);  // 1/10000 s since midnight
      // Dividing by 10 turns tenths of milliseconds into milliseconds; 360000000 becomes 36000000
      // ms, shown as 10:00:00.
      return QTime::fromMSecsSinceStartOfDay(int(t / 10)).toString(QStringLiteral("HH:mm:ss"));
    }
    case SQL_BOOLEAN:
      return readAt<unsigned char>(m_query->m_row, c.offset) ? QStringLiteral("T") : QStringLiteral("F");
    default: m_query->conversionError(*m_column, QStringLiteral("ein Text"));
  }
}

QDate Field::asDate() const
{
  if (isNull())
    return QDate();
  const Query::Column& c = *m_column;
  switch (c.type) {
    case SQL_TYPE_DATE: return fromIscDate(readAt<ISC_DATE>(m_query->m_row, c.offset));
    case SQL_TIMESTAMP: return fromIscDate(readAt<ISC_DATE>(m_query->m_row, c.offset));  // date part comes first
    case SQL_TEXT:
    case SQL_VARYING: {
      const QString text = m_query->readText(*m_column).trimmed();
      // Day.month.year is tried first, then ISO yyyy-MM-dd; a text matching neither throws.
      QDate d = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
      if (!d.isValid())
        d = QDate::fromString(text, Qt::ISODate);
      if (!d.isValid())
        m_query->conversionError(*m_column, QStringLiteral("ein Datum"));
      return d;
    }
    default: m_query->conversionError(*m_column, QStringLiteral("ein Datum"));
  }
}

// ---------------------------------------------------------------------------
// Query

Query::Query(Transaction& transaction) : m_transaction(transaction), m_status(std::make_unique<Status>()) {}

Query::Query(Transaction& transaction, const QString& sql, ParamMode mode) : Query(transaction)
{
  setSql(sql, mode);
}

Query::~Query()
{
  // The cursor is closed before the statement it belongs to is released.
  close();
  unprepare();
}

void Query::setSql(const QString& sql, ParamMode mode)
{
  close();
  unprepare();
  m_sql = sql;
  m_mode = mode;
  // Named mode rewrites the text through parseNamedParams. Otherwise the text is used as is, with
  // no names or positions, so prepare accepts it only if the statement has no input parameters.
  if (mode == ParamMode::Named) {
    m_parsed = parseNamedParams(sql);
  } else {
    m_parsed = ParsedSql();
    m_parsed.sql = sql;
  }
  m_values = QVector<ParamValue>(m_parsed.names.size());
}

void Query::unprepare()
{
  if (m_inMeta) {
    m_inMeta->release();
    m_inMeta = nullptr;
  }
  if (m_outMeta) {
    m_outMeta->release();
    m_outMeta = nullptr;
  }
  if (m_statement) {
    m_statement->release();
    m_statement = nullptr;
  }
  m_columns.clear();
  m_row.clear();
  m_lastFieldIndex = -1;
}

void Query::prepare()
{
  // Preparing happens once per SQL text; setSql and the error path below clear m_statement, so the
  // next call prepares again.
  if (m_statement)
    return;
  if (m_parsed.sql.trimmed().isEmpty())
    throw Error(Error::Kind::General, QStringLiteral("Die Abfrage enthält keinen SQL-Text."));

  Status& st = *m_status;
  st.reset();
  const QByteArray text = m_parsed.sql.toUtf8();
  Firebird::IAttachment* att = m_transaction.database().handle();
  Firebird::IStatement* stmt =
      att->prepare(st.wrapper(), m_transaction.handle(), unsigned(text.size()), text.constData(), SQL_DIALECT_V6,
                   Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  st.check();
  m_statement = stmt;

  try {
    m_statementType = m_statement->getType(st.wrapper());
    st.check();
    m_inMeta = m_statement->getInputMetadata(st.wrapper());
    st.check();
    m_outMeta = m_statement->getOutputMetadata(st.wrapper());
    st.check();

    const unsigned inCount = m_inMeta->getCount(st.wrapper());
    // The engine's placeholder count must equal the number of entries in positions; a mismatch
    // throws before anything runs.
    if (inCount != unsigned(m_parsed.positions.size()))
      throw Error(Error::Kind::General, QStringLiteral("Die Abfrage erwartet %1 Parameter, benannt sind %2.")
                                            .arg(inCount)
                                            .arg(m_parsed.positions.size()));

    const unsigned outCount = m_outMeta->getCount(st.wrapper());
    m_columns.resize(int(outCount));
    for (unsigned i = 0; i < outCount; ++i) {
      Column& c = m_columns[int(i)];
      c.name = QString::fromUtf8(m_outMeta->getAlias(st.wrapper(), i));
      // Pure-ASCII names get an upper-case Latin-1 copy, so fieldIndex can compare bytes instead
      // of doing a full case-insensitive compare.
      c.asciiName = std::all_of(c.name.cbegin(), c.name.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
      if (c.asciiName)
        c.upperName = c.name.toUpper().toLatin1();
      // The low bit is the nullable flag; clearing it leaves the bare type, so SQL_VARYING | 1
      // becomes SQL_VARYING.
      c.type = m_outMeta->getType(st.wrapper(), i) & ~1u;
      c.subType = m_outMeta->getSubType(st.wrapper(), i);
      c.scale = m_outMeta->getScale(st.wrapper(), i);
      c.length = m_outMeta->getLength(st.wrapper(), i);
      c.offset = m_outMeta->getOffset(st.wrapper(), i);
      c.nullOffset = m_outMeta->getNullOffset(st.wrapper(), i);
    }
    st.check();
    // One zero-filled buffer of the output message length holds every fetched row; the column
    // offsets point into it.
    m_row.assign(m_outMeta->getMessageLength(st.wrapper()), '\0');
    st.check();
  } catch (...) {
    unprepare();
    throw;
  }
}

bool Query::hasParam(const QString& name) const
{
  return m_parsed.names.contains(name.toUpper());
}

Query::ParamValue& Query::param(const QString& name)
{
  // The lookup upper-cases the given name, so "kunde" and "KUNDE" address the same slot; unknown
  // names throw.
  const qsizetype i = m_parsed.names.indexOf(name.toUpper());
  if (i < 0)
    throw Error(Error::Kind::General, QStringLiteral("Die Abfrage hat keinen Parameter \"%1\".").arg(name));
  return m_values[i];
}

void Query::setInt(const QString& name, qint64 value)
{
  ParamValue& p = param(name);
  p.type = ParamValue::Type::Int;
  p.i = value;
}

void Query::setDouble(const QString& name, double value)
{
  ParamValue& p = param(name);
  p.type = ParamValue::Type::Double;
  p.d = value;
}

void Query::setText(const QString& name, const QString& value)
{
  ParamValue& p = param(name);
  p.type = ParamValue::Type::Text;
  p.text = value.toUtf8();
}

void Query::setDate(const QString& name, const QDate& value)
{
  // An invalid QDate, including a default-constructed one, is stored as NULL.
  if (!value.isValid()) {
    setNull(name);
    return;
  }
  ParamValue& p = param(name);
  p.type = ParamValue::Type::Date;
  p.date = toIscDate(value);
}

void Query::setNull(const QString& name)
{
  param(name).type = ParamValue::Type::Null;
}

void Query::clearParams()
{
  for (ParamValue& p : m_values)
    p = ParamValue();
}

// The engine converts every value to the parameter's declared type, so each
// value is sent in the type it was given in.
void Query::buildInput(Firebird::IMessageMetadata*& meta, QByteArray& buffer)
{
  meta = nullptr;
  if (m_parsed.positions.isEmpty())
    return;

  Status& st = *m_status;
  st.reset();
  Firebird::IMetadataBuilder* builder = m_inMeta->getBuilder(st.wrapper());
  st.check();
  QVector<const ParamValue*> values(m_parsed.positions.size());
  try {
    for (int i = 0; i < m_parsed.positions.size(); ++i) {
      // Positions that carry the same name share one value slot.
      const ParamValue& v = m_values[m_parsed.names.indexOf(m_parsed.positions[i])];
      if (v.type == ParamValue::Type::Unset)
        throw Error(Error::Kind::General,
                    QStringLiteral("Der Parameter \"%1\" hat keinen Wert.").arg(m_parsed.positions[i]));
      values[i] = &v;
      const unsigned idx = unsigned(i);
      switch (v.type) {
        case ParamValue::Type::Int:
          builder->setType(st.wrapper(), idx, SQL_INT64 | 1);
          builder->setLength(st.wrapper(), idx, sizeof(ISC_INT64));
          builder->setScale(st.wrapper(), idx, 0);
          break;
        case ParamValue::Type::Double:
          builder->setType(st.wrapper(), idx, SQL_DOUBLE | 1);
          builder->setLength(st.wrapper(), idx, sizeof(double));
          builder->setScale(st.wrapper(), idx, 0);
          break;
        case ParamValue::Type::Text:
          builder->setType(st.wrapper(), idx, SQL_VARYING | 1);
          // The declared length is the string's byte size, but at least 1; an empty string is then
          // written with length prefix 0.
          builder->setLength(st.wrapper(), idx, unsigned(qMax<qsizetype>(1, v.text.size())));
          builder->setCharSet(st.wrapper(), idx, kCharsetUtf8);
          builder->setScale(st.wrapper(), idx, 0);
          break;
        case ParamValue::Type::Date:
          builder->setType(st.wrapper(), idx, SQL_TYPE_DATE | 1);
          builder->setLength(st.wrapper(), idx, sizeof(ISC_DATE));
          builder->setScale(st.wrapper(), idx, 0);
          break;
        case ParamValue::Type::Null:
        case ParamValue::Type::Unset:
          // A NULL keeps the statement's declared type with only the nullable bit added, since no
          // data is written for it.
          builder->setType(st.wrapper(), idx, m_inMeta->getType(st.wrapper(), idx) | 1);
          break;
      }
      st.check();
    }
    meta = builder->getMetadata(st.wrapper());
    st.check();
  } catch (...) {
    builder->release();
    throw;
  }
  builder->release();

  buffer = QByteArray(int(meta->getMessageLength(st.wrapper())), '\0');
  for (int i = 0; i < values.size(); ++i) {
    const ParamValue& v = *values[i];
    const unsigned idx = unsigned(i);
    const unsigned offset = meta->getOffset(st.wrapper(), idx);
    const unsigned nullOffset = meta->getNullOffset(st.wrapper(), idx);
    writeAt<short>(buffer, nullOffset, v.type == ParamValue::Type::Null ? -1 : 0);
    switch (v.type) {
      case ParamValue::Type::Int: writeAt<ISC_INT64>(buffer, offset, v.i); break;
      case ParamValue::Type::Double: writeAt<double>(buffer, offset, v.d); break;
      case ParamValue::Type::Text:
        // VARCHAR data is a 2-byte length followed by the UTF-8 bytes, so "abc" writes 3 and then
        // a, b, c.
        writeAt<unsigned short>(buffer, offset, static_cast<unsigned short>(v.text.size()));
        std::memcpy(buffer.data() + offset + sizeof(unsigned short), v.text.constData(), size_t(v.text.size()));
        break;
      case ParamValue::Type::Date: writeAt<ISC_DATE>(buffer, offset, v.date); break;
      default: break;
    }
  }
  st.check();
}

void Query::execute()
{
  close();
  prepare();

  Firebird::IMessageMetadata* inMeta = nullptr;
  QByteArray inBuffer;
  buildInput(inMeta, inBuffer);
  // MetaGuard releases the input metadata on every exit, including the throws below.
  struct MetaGuard {
    Firebird::IMessageMetadata* m;
    ~MetaGuard()
    {
      if (m)
        m->release();
    }
  } guard{inMeta};

  Status& st = *m_status;
  st.reset();
  void* inData = inMeta ? inBuffer.data() : nullptr;
  // Selects open a cursor and fetch at once, so after execute the first row is readable, or m_eof
  // marks an empty result.
  if (m_statementType == isc_info_sql_stmt_select || m_statementType == isc_info_sql_stmt_select_for_upd) {
    m_resultSet = m_statement->openCursor(st.wrapper(), m_transaction.handle(), inMeta, inData, m_outMeta, 0);
    st.check();
    m_rowsAffected = 0;
    fetch();
  } else {
    // Other statements run once. When they have output columns, such as a RETURNING clause, the
    // single result row is written into m_row.
    const bool hasOutput = !m_columns.isEmpty();
    m_statement->execute(st.wrapper(), m_transaction.handle(), inMeta, inData, hasOutput ? m_outMeta : nullptr,
                         hasOutput ? m_row.data() : nullptr);
    st.check();
    m_singletonRow = hasOutput;
    // With output, the row counts as current until one call to next; without output the query is
    // at its end.
    m_eof = !hasOutput;
    const ISC_UINT64 affected = m_statement->getAffectedRecords(st.wrapper());
    // A failure to read the affected count is not an error here: the count becomes 0 and the
    // status is cleared.
    m_rowsAffected = st.failed() ? 0 : qint64(affected);
    st.reset();
  }
}

void Query::open()
{
  execute();
}

void Query::fetch()
{
  Status& st = *m_status;
  st.reset();
  const int result = m_resultSet->fetchNext(st.wrapper(), m_row.data());
  st.check();
  // Any result other than RESULT_OK, such as no more data, marks the end, and field reads then
  // throw.
  m_eof = result != Firebird::IStatus::RESULT_OK;
}

void Query::next()
{
  if (m_eof)
    return;
  // A singleton result has exactly one row, so the first call to next ends it.
  if (m_singletonRow) {
    m_eof = true;
    return;
  }
  if (!m_resultSet)
    throw Error(Error::Kind::General, QStringLiteral("Die Abfrage ist nicht geöffnet."));
  fetch();
}

void Query::close()
{
  m_singletonRow = false;
  m_eof = true;
  if (!m_resultSet)
    return;
  Status& st = *m_status;
  st.reset();
  Firebird::IResultSet* rs = m_resultSet;
  m_resultSet = nullptr;
  rs->close(st.wrapper());
  if (st.failed()) {
    rs->release();  // the transaction already ended the cursor
    st.reset();
  }
}

QString Query::fieldName(int index) const
{
  return column(index).name;
}

int Query::fieldIndex(QAnyStringView name) const
{
  // Callers mostly read the columns in the order of the select list, so the
  // search starts after the column found last.
  const int n = int(m_columns.size());
  for (int k = 0; k < n; ++k) {
    // Example: with 5 columns and the last hit at 2, the search visits 3, 4, 0, 1, 2. With no
    // columns the loop never runs, so no modulo by zero occurs.
    const int i = (m_lastFieldIndex + 1 + k) % n;
    const Column& c = m_columns[i];
    const bool same = c.asciiName ? sameAsciiName(c.upperName, name)
                                  : QAnyStringView::compare(c.name, name, Qt::CaseInsensitive) == 0;
    if (same) {
      m_lastFieldIndex = i;
      return i;
    }
  }
  return -1;
}

Field Query::field(QAnyStringView name) const
{
  const int i = fieldIndex(name);
  if (i < 0)
    throw Error(Error::Kind::General, QStringLiteral("Die Abfrage hat keine Spalte \"%1\".").arg(name.toString()));
  return field(i);
}

Field Query::field(int index) const
{
  const Column& c = column(index);
  // The index is checked before the row position, so a bad index reports the column error even at
  // the end.
  if (m_eof)
    throw Error(Error::Kind::General, QStringLiteral("Die Abfrage steht auf keiner Zeile."));
  return Field(this, &c);
}

const Query::Column& Query::column(int index) const
{
  if (index < 0 || index >= m_columns.size())
    throw Error(Error::Kind::General, QStringLiteral("Die Abfrage hat keine Spalte Nummer %1.").arg(index));
  return m_columns[index];
}

bool Query::columnIsNull(const Column& c) const
{
  // A column of type SQL_NULL is always NULL; otherwise the 2-byte indicator decides, and any
  // nonzero value means NULL.
  return c.type == SQL_NULL || readAt<short>(m_row, c.nullOffset) != 0;
}

qint64 Query::readScaledInt(const Column& c, int* scale) const
{
  *scale = c.scale;
  switch (c.type) {
    case SQL_SHORT: return readAt<short>(m_row, c.offset);
    case SQL_LONG: return readAt<ISC_LONG>(m_row, c.offset);
    default: return readAt<ISC_INT64>(m_row, c.offset);
  }
}

QString Query::readText(const Column& c) const
{
  if (c.type == SQL_VARYING) {
    // VARCHAR data in the row is a 2-byte byte count followed by the UTF-8 bytes.
    const auto len = readAt<unsigned short>(m_row, c.offset);
    return QString::fromUtf8(m_row.data() + c.offset + sizeof(unsigned short), len);
  }
  if (c.type == SQL_TEXT) {
    // CHAR columns come padded with blanks to their full byte width.
    const char* data = m_row.data() + c.offset;
    // c.length is the byte width, so only trailing blanks are stripped; a value made only of
    // blanks becomes empty.
    unsigned len = c.length;
    while (len > 0 && data[len - 1] == ' ')
      --len;
    return QString::fromUtf8(data, int(len));
  }

  // Text blob.
  Status& st = *m_status;
  st.reset();
  // A blob column holds only the blob id; the text is read through a separate blob handle in the
  // same transaction.
  ISC_QUAD id = readAt<ISC_QUAD>(m_row, c.offset);
  Firebird::IBlob* blob =
      m_transaction.database().handle()->openBlob(st.wrapper(), m_transaction.handle(), &id, 0, nullptr);
  st.check();
  QByteArray bytes;
  char segment[16384];
  for (;;) {
    unsigned got = 0;
    const int r = blob->getSegment(st.wrapper(), sizeof segment, segment, &got);
    // RESULT_SEGMENT means the segment did not fit the 16 KiB buffer and more follows. Both it and
    // RESULT_OK append, while no data or an error ends the loop.
    if (r == Firebird::IStatus::RESULT_OK || r == Firebird::IStatus::RESULT_SEGMENT)
      bytes.append(segment, int(got));
    else
      break;
  }
  if (st.failed()) {
    blob->release();
    st.check();
  }
  blob->close(st.wrapper());
  // A failed close is ignored once the data is read; the handle is released and the status
  // cleared.
  if (st.failed())
    blob->release();
  st.reset();
  return QString::fromUtf8(bytes);
}

void Query::conversionError(const Column& c, const QString& target) const
{
  // Always throws, so the accessors' default branches that call it need no return value after it.
  throw Error(Error::Kind::General, QStringLiteral("Der Wert der Spalte \"%1\" ist nicht %2.").arg(c.name, target));
}

}  // namespace fb

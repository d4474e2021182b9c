#include "Persistence/Firebird/FbSqlParams.h"

namespace fb {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNamePart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Copies a quoted section (string literal or quoted identifier) including its
// doubled quote escapes; returns the index after the closing quote.
qsizetype copyQuoted(const QString& in, qsizetype i, QString& out)
{
  const QChar quote = in[i];
  out += quote;
  ++i;
  while (i < in.size()) {
    out += in[i];
    if (in[i] == quote) {
      if (i + 1 < in.size() && in[i + 1] == quote) {
        out += in[i + 1];
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return i;
}

}  // namespace

ParsedSql parseNamedParams(const QString& in)
{
  ParsedSql result;
  QString& out = result.sql;
  out.reserve(in.size());

  qsizetype i = 0;
  while (i < in.size()) {
    const QChar c = in[i];
    const QChar next = i + 1 < in.size() ? in[i + 1] : QChar();

    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      i = copyQuoted(in, i, out);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      const qsizetype end = in.indexOf(QLatin1Char('\n'), i);
      const qsizetype stop = end < 0 ? in.size() : end;
      out += QStringView(in).mid(i, stop - i);
      i = stop;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const qsizetype end = in.indexOf(QLatin1String("*/"), i + 2);
      const qsizetype stop = end < 0 ? in.size() : end + 2;
      out += QStringView(in).mid(i, stop - i);
      i = stop;
    } else if (c == QLatin1Char(':') && isNameStart(next)) {
      qsizetype end = i + 1;
      while (end < in.size() && isNamePart(in[end]))
        ++end;
      const QString name = in.mid(i + 1, end - i - 1).toUpper();
      result.positions << name;
      if (!result.names.contains(name))
        result.names << name;
      out += QLatin1Char('?');
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return result;
}

}  // namespace fb

/*
 * Scans statement text for the engine. parseNamedParams rewrites ":Name" parameters to positional
 * "?" markers and records their names. sqlTokens reduces the text to upper-case words and symbols
 * for keyword checks. Both skip string literals, quoted identifiers and comments with the same
 * rules, using copyQuoted for quotes and the name-character tests.
 */
#include "Persistence/Firebird/FbSqlParams.h"

namespace fb {

namespace {

bool isNameStart(QChar c)
{
  // A name must begin with a letter or underscore, so ":1" is left alone and is not read as a
  // parameter.
  return c.isLetter() || c == QLatin1Char('_');
}
bool isNamePart(QChar c)
{
  return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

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
      // A doubled quote is an escape: both characters are copied and the section continues. The
      // quote that ends the section is copied as well.
      if (i + 1 < in.size() && in[i + 1] == quote) {
        out += in[i + 1];
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  // An unclosed quote takes the rest of the text.
  return i;
}

// The end of an alternative string literal q'<open>...<close>' starting at i
// (the "q"); the closing character pairs with brackets, else repeats the opening one.
qsizetype skipAlternativeLiteral(const QString& in, qsizetype i)
{
  // The caller has already checked in[i + 1] is the quote, so i + 2 is the opening delimiter; if
  // the text ends before it, everything is consumed.
  if (i + 2 >= in.size())
    return in.size();
  const QChar open = in[i + 2];
  QChar close = open;
  if (open == QLatin1Char('('))
    close = QLatin1Char(')');
  else if (open == QLatin1Char('['))
    close = QLatin1Char(']');
  else if (open == QLatin1Char('{'))
    close = QLatin1Char('}');
  else if (open == QLatin1Char('<'))
    close = QLatin1Char('>');
  // For q'{a'b}' the close is '}', and the scan returns the index after "}'"; the lone quote
  // inside does not end it. For q'!x!' the close is '!'.
  for (qsizetype j = i + 3; j + 1 < in.size(); ++j)
    if (in[j] == close && in[j + 1] == QLatin1Char('\''))
      return j + 2;
  return in.size();
}

}  // namespace

QStringList sqlTokens(const QString& in)
{
  QStringList tokens;
  qsizetype i = 0;
  while (i < in.size()) {
    const QChar c = in[i];
    const QChar next = i + 1 < in.size() ? in[i + 1] : QChar();
    if (c.isSpace()) {
      ++i;
    } else if ((c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'')) {
      tokens << QStringLiteral("'");
      i = skipAlternativeLiteral(in, i);
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      QString ignored;
      tokens << QString(c);
      i = copyQuoted(in, i, ignored);
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      const qsizetype end = in.indexOf(QLatin1Char('\n'), i);
      i = end < 0 ? in.size() : end;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const qsizetype end = in.indexOf(QLatin1String("*/"), i + 2);
      i = end < 0 ? in.size() : end + 2;
    } else if (isNamePart(c)) {
      qsizetype end = i;
      while (end < in.size() && isNamePart(in[end]))
        ++end;
      tokens << in.mid(i, end - i).toUpper();
      i = end;
    } else {
      tokens << QString(c);
      ++i;
    }
  }
  return tokens;
}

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
      // names keeps each name once, in order of first use, while positions has one entry per
      // marker.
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

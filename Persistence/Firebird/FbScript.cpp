/*
 * Splits isql-style scripts into statements and runs them one transaction each. splitScript walks
 * the text once, keeping the current terminator and a buffer of the statement so far. Quoted
 * sections and comments are copied or skipped whole, so a terminator inside them is not seen. Each
 * chunk that ends at a terminator goes through flush, which either records a SET TERM change or
 * stores the statement. runScript then executes the stored statements in order with parameter
 * parsing off.
 */
#include "Persistence/Firebird/FbScript.h"

#include "Persistence/Firebird/FbDatabase.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"

#include <QRegularExpression>

namespace fb {

QStringList splitScript(const QString& script)
{
  static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
  QStringList statements;
  QString terminator = QStringLiteral(";");
  QString current;

  // Empty chunks, such as two terminators in a row or trailing blanks, are dropped. A SET TERM
  // chunk changes the terminator and is not returned: in "SET TERM ^ ;" the chunk "SET TERM ^"
  // ends at ";", and the terminator becomes "^"; "SET TERM ; ^" later switches back.
  auto flush = [&](const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty())
      return;
    const QRegularExpressionMatch m = setTerm.match(s);
    if (m.hasMatch())
      terminator = m.captured(1);
    else
      statements << s;
  };

  qsizetype i = 0;
  const qsizetype n = script.size();
  while (i < n) {
    const QChar c = script[i];
    const QChar next = i + 1 < n ? script[i + 1] : QChar();
    // Copies through the closing quote. A doubled quote is an escape and keeps the section open;
    // an unclosed quote takes the rest of the script.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      qsizetype j = i + 1;
      while (j < n) {
        if (script[j] == c) {
          if (j + 1 < n && script[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      current += QStringView(script).mid(i, qMin(j + 1, n) - i);
      i = j + 1;
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      // Comments between statements are dropped, so they do not stick to the next one.
      qsizetype j = script.indexOf(QLatin1Char('\n'), i);
      if (j < 0)
        j = n;
      // The newline itself is not consumed here; the next pass appends it as an ordinary
      // character.
      if (!current.trimmed().isEmpty())
        current += QStringView(script).mid(i, j - i);
      i = j;
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
      j = j < 0 ? n : j + 2;
      if (!current.trimmed().isEmpty())
        current += QStringView(script).mid(i, j - i);
      i = j;
    } else if (QStringView(script).mid(i).startsWith(terminator)) {
      flush(current);
      current.clear();
      i += terminator.size();
    } else {
      current += c;
      ++i;
    }
  }
  // A last statement without a terminator is still kept.
  flush(current);
  return statements;
}

void runScript(Database& database, const QStringList& statements,
               const std::function<void(const QString&)>& onStatement)
{
  static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
  for (const QString& statement : statements) {
    if (commit.match(statement).hasMatch())
      continue;  // every statement is committed anyway
    if (onStatement)
      onStatement(statement);
    // Declared before q, so q is destroyed first; when execute throws, the transaction's
    // destructor then rolls back the statement's work.
    Transaction tr(database);
    tr.start();
    Query q(tr, statement, Query::ParamMode::Off);
    try {
      q.execute();
      q.close();
      tr.commit();
    } catch (const Error& e) {
      // Only fb::Error is rewrapped, with the same kind and codes and at most the first 200
      // characters of the statement. Other exceptions pass through unchanged.
      QString head = statement.left(200);
      throw Error(e.kind(), e.message() + QStringLiteral("\n\nAnweisung:\n") + head, e.codes());
    }
  }
}

}  // namespace fb

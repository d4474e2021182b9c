/*
 * Turns the user's search text into upper-case patterns with '%' wildcards for the client search
 * and the last-counsellor filter.
 */
#include "Framework/Base/KlientFilters.h"

void TEnumerateFilterForKlientenSuche::SetPattern(const QString& text)
{
  if (text.isEmpty()) {
    m_pattern = QStringLiteral("%");
    return;
  }
  m_pattern = text.toUpper();
  if (!m_pattern.startsWith(QLatin1Char('%')))
    m_pattern.prepend(QLatin1Char('%'));
  if (!m_pattern.endsWith(QLatin1Char('%')))
    m_pattern.append(QLatin1Char('%'));
}

QString TEnumerateFilterForLetzterBetreuer::prefixPattern(const QString& value)
{
  const QString upper = value.toUpper();
  // "Ma" gives "MA%", and "Ma%" stays "MA%".
  return upper.endsWith(QLatin1Char('%')) ? upper : upper + QLatin1Char('%');
}

/*
 * Carries out a study move and words the message about it. Ausfuehren first checks Moeglich and
 * then hands each entry's Id to the page's step. Meldung picks one of three wordings, chosen by
 * scope and by the number of entries.
 */
#include "UserInterface/Studienzuordnung.h"

bool TStudienBewegung::Ausfuehren(int category, const TStringList& entries,
                                  const std::function<void(int category, int study)>& step) const
{
  if (!Moeglich(category, entries))
    return false;
  // Reverse iteration, so a step that throws has already written the later entries, not the
  // earlier ones.
  for (auto it = entries.crbegin(); it != entries.crend(); ++it)
    step(category, it->Id);
  return true;
}

QString TStudienBewegung::Meldung(const TStringList& entries, const QString& category) const
{
  const bool zu = m_richtung == Richtung::Zuordnen;
  if (m_umfang == Umfang::Alle)
    return zu ? QStringLiteral("Alle %1 zugeordnet.").arg(category)
              : QStringLiteral("Alle aus %1 entfernt.").arg(category);
  // A single marked entry is named by its text. Several are counted, e.g. three gives "3 Studien
  // aus Technik entfernt.".
  if (entries.size() == 1)
    return (zu ? QStringLiteral("%1 zu %2 zugeordnet.") : QStringLiteral("%1 aus %2 entfernt."))
        .arg(entries.first().Text, category);
  return (zu ? QStringLiteral("%1 Studien zu %2 zugeordnet.") : QStringLiteral("%1 Studien aus %2 entfernt."))
      .arg(entries.size())
      .arg(category);
}

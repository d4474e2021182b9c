#pragma once

#include "Framework/Base/StringList.h"

#include <QString>
#include <functional>

// A move between the two lists of the study assignment: the studies go into
// the chosen category or out of it, all of a list or the marked ones, and
// the page says afterwards what happened. No widgets: the page hands the
// entries and the step that writes one assignment.
class TStudienBewegung {
public:
  enum class Richtung { Zuordnen, Entfernen };
  enum class Umfang { Alle, Markierte };

  TStudienBewegung(Richtung richtung, Umfang umfang) : m_richtung(richtung), m_umfang(umfang) {}

  // Nothing moves without a category or entries.
  static bool Moeglich(int category, const TStringList& entries) { return category != -1 && !entries.isEmpty(); }
  // Runs step(category, study) for each entry, the last one first; nothing
  // when it is not possible (then false). A failing step leaves as its
  // exception; the steps before it stay done.
  bool Ausfuehren(int category, const TStringList& entries,
                  const std::function<void(int category, int study)>& step) const;

  // "Alle Technik zugeordnet.", "Physik zu Technik zugeordnet.",
  // "3 Studien aus Technik entfernt." ...
  QString Meldung(const TStringList& entries, const QString& category) const;

  Richtung richtung() const { return m_richtung; }
  Umfang umfang() const { return m_umfang; }

private:
  Richtung m_richtung;
  Umfang m_umfang;
};

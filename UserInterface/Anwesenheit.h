#pragma once

#include "BusinessObjects/BOGruppe.h"

#include <QList>
#include <QSet>
#include <functional>
#include <vector>

// The attendance of one group as the matrix shows it: who was present at
// which date, what changed since it was read, and the rules of marking a
// cell, a participant's row, a date's column or everything. No widgets: the
// matrix page shows it and asks it.
class TAnwesenheit {
public:
  // No group: nothing marked, nothing changed.
  void Clear();
  // The stored marks of a newly read group; nothing changed yet.
  void TakeStored(TBOGruppeKontaktListe& stored);
  // The dates (columns) and participants (rows) as shown, by key; the row,
  // column and corner toggles start over.
  void SetShape(const QList<int>& terminIds, const QList<int>& klientIds);

  int Zeilen() const { return int(m_klientIds.size()); }
  int Spalten() const { return int(m_terminIds.size()); }
  bool Mark(int row, int column) const;
  // False when the cell lies outside the grid or is already so.
  bool SetMark(int row, int column, bool set);
  void Toggle(int row, int column);
  // A header's own mark decides the direction, whatever the cells show.
  void ToggleRow(int row);
  void ToggleColumn(int column);
  void ToggleAll();

  // Marked or unmarked since it was read or written.
  bool IsDirty() const { return m_dirty; }
  // The marks as records (new ones without a key until written).
  const TBOGruppeKontaktListe& Kontakte() const { return m_kontakte; }
  // How many are present at a date, and how often a participant was present at the shown dates.
  int AmTermin(int terminId) const;
  int VonKlient(int klientId) const;

  // Writes the changes: store deletes the stored marks taken away and saves
  // the new ones (giving them keys). When store throws, nothing is taken as
  // written and every mark stays; the exception leaves.
  void Write(const std::function<void(TBOList& loeschen, TBOGruppeKontaktListe& neu)>& store);

private:
  static qint64 paar(int terminId, int klientId) { return (qint64(terminId) << 32) | quint32(klientId); }
  bool inside(int row, int column) const;

  QList<int> m_terminIds;
  QList<int> m_klientIds;
  TBOGruppeKontaktListe m_kontakte;
  TBOGruppeKontaktListe m_geloescht;
  QSet<qint64> m_marked;
  std::vector<char> m_rowMarks;
  std::vector<char> m_columnMarks;
  bool m_allMark = false;
  bool m_dirty = false;
};

/*
 * Holds the attendance marks of a grid of dates (columns) and participants (rows). Each mark lives
 * twice: as a record in m_kontakte and as a (date, participant) key in m_marked for quick lookups.
 * SetMark keeps both in step and moves removed records into m_geloescht until Write. TakeStored
 * loads the stored records, SetShape chooses which ids are shown, and Write passes deletions and
 * new records to a callback. Marks for pairs outside the shown grid are kept.
 */
#include "UserInterface/Anwesenheit.h"

void TAnwesenheit::Clear()
{
  m_kontakte.Clear();
  m_geloescht.Clear();
  m_marked.clear();
  m_dirty = false;
  SetShape({}, {});
}

void TAnwesenheit::TakeStored(TBOGruppeKontaktListe& stored)
{
  m_kontakte.Clear();
  m_geloescht.Clear();
  m_marked.clear();
  while (!stored.IsEmpty()) {
    auto* k = static_cast<TBOGruppeKontakt*>(stored.Extract(0).release());
    // paar puts the date id in the high 32 bits and the participant id in the low ones, e.g. date
    // 3, participant 7 gives 3·2^32+7 = 12884901895.
    m_marked.insert(paar(k->GruppeTerminId, k->KlientId));
    m_kontakte.Add(k);
  }
  m_dirty = false;
}

void TAnwesenheit::SetShape(const QList<int>& terminIds, const QList<int>& klientIds)
{
  m_terminIds = terminIds;
  m_klientIds = klientIds;
  // The grid size may have changed, so every header toggle starts unmarked.
  m_rowMarks.assign(size_t(klientIds.size()), 0);
  m_columnMarks.assign(size_t(terminIds.size()), 0);
  m_allMark = false;
}

bool TAnwesenheit::inside(int row, int column) const
{
  return row >= 0 && column >= 0 && row < Zeilen() && column < Spalten();
}

bool TAnwesenheit::Mark(int row, int column) const
{
  return inside(row, column) && m_marked.contains(paar(m_terminIds[column], m_klientIds[row]));
}

bool TAnwesenheit::SetMark(int row, int column, bool set)
{
  // A refused or unchanged cell leaves m_dirty as it was.
  if (!inside(row, column) || Mark(row, column) == set)
    return false;
  const int termin = m_terminIds[column], klient = m_klientIds[row];
  if (set) {
    m_kontakte.AddKontakt(termin, klient);
    m_marked.insert(paar(termin, klient));
  } else {
    const int index = m_kontakte.IndexOf(termin, klient);
    // The record is kept rather than destroyed, so Write can delete it from the store; a key
    // without a record is only removed from the set.
    if (index >= 0)
      m_geloescht.Add(m_kontakte.Extract(index));
    m_marked.remove(paar(termin, klient));
  }
  m_dirty = true;
  return true;
}

void TAnwesenheit::Toggle(int row, int column)
{
  SetMark(row, column, !Mark(row, column));
}

void TAnwesenheit::ToggleRow(int row)
{
  if (row < 0 || row >= Zeilen())
    return;
  // E.g. with the row's mark off, every cell of the row is set, and cells already set are skipped
  // by SetMark.
  const bool mark = !m_rowMarks[size_t(row)];
  for (int c = 0; c < Spalten(); ++c)
    SetMark(row, c, mark);
  m_rowMarks[size_t(row)] = mark;
}

void TAnwesenheit::ToggleColumn(int column)
{
  if (column < 0 || column >= Spalten())
    return;
  const bool mark = !m_columnMarks[size_t(column)];
  for (int r = 0; r < Zeilen(); ++r)
    SetMark(r, column, mark);
  m_columnMarks[size_t(column)] = mark;
}

void TAnwesenheit::ToggleAll()
{
  const bool mark = !m_allMark;
  for (int r = 0; r < Zeilen(); ++r)
    for (int c = 0; c < Spalten(); ++c)
      SetMark(r, c, mark);
  m_allMark = mark;
}

int TAnwesenheit::AmTermin(int terminId) const
{
  int n = 0;
  // A terminId of -1 always counts 0.
  for (int i = 0; terminId != -1 && i < m_kontakte.Count(); ++i)
    n += m_kontakte.Kontakt(i)->GruppeTerminId == terminId;
  return n;
}

int TAnwesenheit::VonKlient(int klientId) const
{
  int n = 0;
  for (int i = 0; i < m_kontakte.Count(); ++i)
    n += m_kontakte.Kontakt(i)->KlientId == klientId && m_terminIds.contains(m_kontakte.Kontakt(i)->GruppeTerminId);
  return n;
}

void TAnwesenheit::Write(const std::function<void(TBOList& loeschen, TBOGruppeKontaktListe& neu)>& store)
{
  // Removed records that were stored go, new ones are inserted; the stored
  // ones nobody touched stay as they are.
  TBOList loeschen;
  // Removed records without a key were never stored, so nothing is deleted for them; clones go out
  // and m_geloescht stays intact until store succeeds.
  for (int i = 0; i < m_geloescht.Count(); ++i)
    if (m_geloescht.Items(i)->Id() != -1)
      loeschen.Add(m_geloescht.Items(i)->Clone());
  TBOGruppeKontaktListe neu;
  // Runs backwards so extracting does not shift indices still to visit; neu gets the new records
  // in reverse order.
  for (int i = m_kontakte.Count() - 1; i >= 0; --i)
    if (m_kontakte.Items(i)->Id() == -1)
      neu.Add(m_kontakte.Extract(i));
  try {
    store(loeschen, neu);
  } catch (...) {
    // On failure the new records return to m_kontakte; m_geloescht and m_dirty are not touched.
    while (!neu.IsEmpty())
      m_kontakte.Add(neu.Extract(0));
    throw;
  }
  // After success the records come back, now with the keys store gave them.
  while (!neu.IsEmpty())
    m_kontakte.Add(neu.Extract(0));
  m_geloescht.Clear();
  m_dirty = false;
}

/*
 * Holds a TListe's values in TZeile rows and keeps the row sums, column sums and grand total
 * current on each setValue. ToTabelle turns them into a text table. It first fills the
 * Percentagex10 fields through TPercentages, per column, per row sum or per column sum as the
 * format asks, then lays out the header row, the value rows and the sum rows.
 */
#include "Server/Auswertungen/Faecherbilanz/Liste.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

void TPercentages::Calculate(const QVector<TCellEntry*>& cells)
{
  double sum = 0;
  QVector<QPair<int, int>> sorted;  // value, position
  for (int i = 0; i < cells.size(); ++i) {
    sum += cells[i]->Value;
    sorted << qMakePair(cells[i]->Value, i);
  }
  // Equal values keep their order, so the result does not depend on the sort.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Each cell takes its rounded share of the budget left. With values 1, 1, 1, the first share of
  // 333.3 gives 333; the second share of 333.5 from the 667 left gives 334; the last gets 333,
  // totalling 1000.
  double budget = 1000;
  for (const auto& [value, position] : sorted) {
    // Halves go to the even neighbour (the default rounding mode).
    const double share = sum == 0 ? 0 : std::nearbyint(value / sum * budget);
    cells[position]->Percentagex10 = int(share);
    budget -= share;
    sum -= value;
  }
}

TZeile::TZeile(const QString& header, int colCount) : FHeader(header), FColCount(colCount), FCols(colCount) {}

int TZeile::setValue(int col, int value)
{
  // Returning the change lets TListe add it to the column sums and the grand total without
  // rescanning the rows.
  const int diff = value - FCols[col].Value;
  FCols[col].Value = value;
  FSumme.Value += diff;
  return diff;
}

TListe::TListe(int colCount, TSetOfListFormat format) : FColCount(colCount), FFormat(format), FColSums(colCount)
{
  for (int i = 0; i < colCount; ++i)
    FColHeader << QString();
}

int TListe::addRow(const QString& header)
{
  FZeilen.push_back(std::make_unique<TZeile>(header, FColCount));
  return int(FZeilen.size()) - 1;
}

int TListe::addRow(const QString& header, const QList<int>& values)
{
  const int row = addRow(header);
  for (int col = 0; col < values.size() && col < FColCount; ++col)
    setValue(row, col, values[col]);
  return row;
}

void TListe::setValue(int row, int col, int value)
{
  const int diff = FZeilen[row]->setValue(col, value);
  // The column sums and the grand total move only when the format has lfColSums, and FSumRowSums
  // only with lfRowSums; the row's own sum always moves.
  if (has(lfColSums)) {
    FColSums[col].Value += diff;
    FSumColSums.Value += diff;
  }
  if (has(lfRowSums))
    FSumRowSums.Value += diff;
}

QList<QVariantList> TListe::ToTabelle()
{
  const int zeilen = rowCount();
  if (has(lfColPercentage)) {
    for (int col = 0; col < FColCount; ++col) {
      QVector<TCellEntry*> cells;
      for (auto& z : FZeilen)
        cells << &z->FCols[col];
      TPercentages::Calculate(cells);
    }
  }
  if (has(lfRowSumPercentage)) {
    QVector<TCellEntry*> cells;
    for (auto& z : FZeilen)
      cells << &z->FSumme;
    TPercentages::Calculate(cells);
  }
  if (has(lfColSumPercentage)) {
    QVector<TCellEntry*> cells;
    for (auto& c : FColSums)
      cells << &c;
    TPercentages::Calculate(cells);
  }

  const int r0 = has(lfColHeader) ? 1 : 0;
  const int c0 = has(lfRowHeader) ? 1 : 0;
  // With the Faecherbilanz format (one column, headers, column sums, shares), r0 = c0 = 1, breite
  // = 2 and nachWerten = 3. Five rows give summenZeile 6, rows 7 and cols 3, so the table has 8
  // lists of 4 texts.
  const int breite = has(lfColPercentage) ? 2 : 1;
  const int nachWerten = c0 + FColCount * breite;
  const int summenZeile = r0 + zeilen;
  const int rows = summenZeile + (has(lfColSums) ? 1 : 0) + (has(lfColSums) && has(lfColSumPercentage) ? 1 : 0);
  const int cols = nachWerten + (has(lfRowSums) ? (has(lfRowSumPercentage) ? 2 : 1) : 0);

  // Upper bounds are the counts, as the report generators have always received it.
  QList<QVariantList> table;
  for (int r = 0; r <= rows; ++r)
    table << QVariantList(cols + 1, QString());

  const QLocale locale;
  auto prozent = [&](int x10) { return locale.toString(x10 / 10.0, 'f', 1); };
  const bool strich = has(lfZeroAsDash);

  if (has(lfColHeader)) {
    for (int col = 0; col < FColCount; ++col) {
      table[0][c0 + col * breite] = FColHeader[col];
      if (has(lfColPercentage))
        table[0][c0 + col * breite + 1] = QStringLiteral("%");
    }
    if (has(lfRowSums)) {
      table[0][nachWerten] = QStringLiteral("Summe");
      if (has(lfRowSumPercentage))
        table[0][nachWerten + 1] = QStringLiteral("%");
    }
  }

  for (int i = 0; i < zeilen; ++i) {
    const TZeile& z = *FZeilen[i];
    QVariantList& row = table[r0 + i];
    if (has(lfRowHeader))
      row[0] = z.FHeader;
    // Header-only rows show their label and leave their value cells empty.
    if (z.FOnlyHeader)
      continue;
    for (int col = 0; col < FColCount; ++col) {
      const TCellEntry& cell = z.FCols[col];
      // With lfZeroAsDash, a zero shows as a dash in both its value cell and its share cell.
      const bool null = strich && cell.Value == 0;
      row[c0 + col * breite] = null ? QStringLiteral("-") : QString::number(cell.Value);
      if (has(lfColPercentage))
        row[c0 + col * breite + 1] = null ? QStringLiteral("-   ") : prozent(cell.Percentagex10);
    }
    if (has(lfRowSums)) {
      row[nachWerten] = QString::number(z.FSumme.Value);
      if (has(lfRowSumPercentage))
        row[nachWerten + 1] = prozent(z.FSumme.Percentagex10);
    }
  }

  if (has(lfColSums)) {
    QVariantList& row = table[summenZeile];
    if (has(lfRowHeader))
      row[0] = QStringLiteral("Summe");
    for (int col = 0; col < FColCount; ++col)
      row[c0 + col * breite] = QString::number(FColSums[col].Value);
    // The grand total goes into column nachWerten even when no row-sum column is set.
    row[nachWerten] = QString::number(FSumColSums.Value);
    if (has(lfColSumPercentage)) {
      QVariantList& anteile = table[summenZeile + 1];
      if (has(lfRowHeader))
        anteile[0] = QStringLiteral("%");
      for (int col = 0; col < FColCount; ++col)
        anteile[c0 + col * breite] = prozent(FColSums[col].Percentagex10);
    }
  }
  return table;
}

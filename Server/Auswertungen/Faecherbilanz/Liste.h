#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

// A small table model for evaluations: rows of integer values with sums and
// per-cent shares that add up to exactly 100.0 %, turned into a table of texts.

struct TCellEntry {
  int Value = 0;
  int Percentagex10 = 0;  // share in tenths of a per cent, 0 to 1000
};

// Members in bit order; a format set is an OR of (1 << member).
enum TListFormat {
  lfColHeader = 0,
  lfRowHeader = 1,
  lfColSums = 2,
  lfRowSums = 3,
  lfColSumPercentage = 4,
  lfRowSumPercentage = 5,
  lfColPercentage = 6,
  lfZeroAsDash = 7,
};
using TSetOfListFormat = unsigned;

constexpr TSetOfListFormat listFormat(TListFormat member)
{
  return 1u << member;
}

// Shares of a set of cells in tenths of a per cent. Cells are taken in ascending
// order of value; each gets its rounded share of what is left, so the largest
// absorbs the rounding and a positive total gives exactly 1000.
class TPercentages {
public:
  static void Calculate(const QVector<TCellEntry*>& cells);
};

class TZeile {
public:
  TZeile(const QString& header, int colCount);

  QString FHeader;
  int FColCount;
  QVector<TCellEntry> FCols;
  TCellEntry FSumme;
  bool FOnlyHeader = false;

  // Returns the difference to the old value (the row sum is kept current).
  int setValue(int col, int value);
};

class TListe {
public:
  TListe(int colCount, TSetOfListFormat format);

  bool has(TListFormat member) const { return (FFormat & listFormat(member)) != 0; }
  int colCount() const { return FColCount; }
  int rowCount() const { return int(FZeilen.size()); }
  const TZeile& zeile(int row) const { return *FZeilen[row]; }

  void setColHeader(int col, const QString& text) { FColHeader[col] = text; }
  int addRow(const QString& header);
  void setValue(int row, int col, int value);
  // Adds a row with one value per column.
  int addRow(const QString& header, const QList<int>& values);

  // The table as rows of texts (see the format members); the result has one
  // more row and column than it uses, which stay empty.
  QList<QVariantList> ToTabelle();

private:
  int FColCount;
  TSetOfListFormat FFormat;
  std::vector<std::unique_ptr<TZeile>> FZeilen;
  QStringList FColHeader;
  QVector<TCellEntry> FColSums;
  TCellEntry FSumColSums;
  TCellEntry FSumRowSums;
};

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What every report generator writes, independent of the file format: the
// sections with their lines and tables, and the case-work result laid out as
// labelled tables.
namespace reports {

struct Table {
  QString title;             // may be empty
  QStringList header;        // column labels; the first labels the row-label column
  QList<QVariantList> rows;  // first element of each row: its label
  QString note;
  bool distribution = false;  // drawn as a bar chart as well
  int chartColumn = 1;        // the column the chart shows
};

struct Item {
  enum class Kind { Line, Table } kind = Kind::Line;
  QString line;
  Table table;
};

struct Section {
  QString title;
  QList<Item> items;
};

// The format code of AddTable for a distribution of shares.
constexpr int kFormatDistribution = 35;

// A table handed to AddTable: the first row holds the column labels.
Table tableFromRows(const QVariantList& rows, int format, const QString& note);

// The seven blocks of the case-work result as tables, two per block (single and
// group work; events). Fails with a German text when the data have another form.
QList<Table> caseWorkTables(const QVariant& data, QString* error);

// Adds the case-work result as a section "Psychologische Fallarbeit" of its own
// (or to the current section when that already is the one). False with a
// German text when the data have another form.
bool addCaseWork(QList<Section>& sections, const QVariant& data, QString* error);

// The rows a distribution chart shows: the leading rows up to the first sum,
// share or empty row, so that the total does not dwarf the parts.
int chartRowCount(const Table& table);

// A cell given as text ("523", "7,4") as the number it shows; anything else
// (dashes, words, non-text values) unchanged.
QVariant numberFromText(const QVariant& value);

// Labels the generators supply for the case-work result.
QStringList caseWorkBlockTitles();
QStringList reportCategoryNames();  // categories 0 to 5

// A number as the reports show it: integers plainly, shares with two decimals.
QString displayText(const QVariant& value);

}  // namespace reports

#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

// What every report generator writes, independent of the file format: the
// sections with their lines and tables, and the case-work result laid out as
// labelled tables.
namespace reports {

struct Table {
  QString title;       // may be empty
  QStringList header;  // column labels; the first labels the row-label column
  // Per column the label of an upper header row spanning the columns that share
  // it; a column without one has its label over both rows. Empty: one header row.
  QStringList headerGroups;
  QList<QVariantList> rows;  // first element of each row: its label
  QString note;
  bool distribution = false;  // drawn as a bar chart as well
  int chartColumn = 1;        // the column the chart shows
  QString chartTitle;         // when the column's label alone would not name the chart
  QString sheetName;          // a short name when the table gets a worksheet of its own
};

struct Item {
  enum class Kind { Line, Table, Heading, Term } kind = Kind::Line;
  QString line;  // a line, a heading, or the term a definition explains
  Table table;
  QString text = {};  // the explanation of a term
};

struct Section {
  QString title;
  QList<Item> items;
};

// Who hands a report over and what wrote it, for the title block.
struct Heading {
  QString centre;
  QString university;
  QString program;
  QDate created;
};

// "Jahresbericht 2024" when the period the host writes first covers one
// calendar year, otherwise "Auswertung <von> bis <bis>"; "Auswertung" without one.
QString reportTitle(const QList<Section>& sections);

// "Erstellt am <Datum> mit <Programm>", without the program when it is unknown.
QString createdLine(const Heading& heading);

// The format code of AddTable for a distribution of shares.
constexpr int kFormatDistribution = 35;

// A table handed to AddTable: the first row holds the column labels. A total
// repeated in an unlabelled column is dropped, and an empty total of a share
// column whose shares add up to 100 shows 100.
Table tableFromRows(const QVariantList& rows, int format, const QString& note);

// The seven blocks of the case-work result as tables, two per block (single and
// group work; events). Fails with a German text when the data have another form.
QList<Table> caseWorkTables(const QVariant& data, QString* error);

// What the terms of the case-work tables mean: term and explanation.
QList<QPair<QString, QString>> caseWorkTerms();

// Adds the case-work result as a section "Psychologische Fallarbeit" of its own
// (or to the current section when that already is the one), with the
// explanations before the tables. False with a German text when the data have
// another form.
bool addCaseWork(QList<Section>& sections, const QVariant& data, QString* error);

// The rows a distribution chart shows: the leading rows up to the first sum,
// share or empty row, so that the total does not dwarf the parts.
int chartRowCount(const Table& table);

// Whether a table holds any value other than zero (dashes count as zero).
bool hasData(const Table& table);

// Whether the chart of a distribution would show a bar longer than zero.
bool hasBars(const Table& table);

// The chart's title: its own, or the table's (or else the section's) title and the column shown.
QString chartTitle(const Table& table, const QString& sectionTitle);

// What a table without any value other than zero says instead.
QString noDataText();

// A cell given as text ("523", "7,4") as the number it shows; anything else
// (dashes, words, non-text values) unchanged.
QVariant numberFromText(const QVariant& value);

// Labels the generators supply for the case-work result.
QStringList caseWorkBlockTitles();
QStringList reportCategoryNames();  // categories 0 to 5

// A number as the reports show it: integers plainly, shares with two decimals.
QString displayText(const QVariant& value);

// A value cell in German number format: integers with thousands separators,
// numbers handed over as text with one decimal, other reals with two.
QString valueText(const QVariant& value);

}  // namespace reports

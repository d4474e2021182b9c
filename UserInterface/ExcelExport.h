#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

// One worksheet of a workbook being filled from a template. Cells are
// addressed as "B3". What the program writes keeps its kind: a text is always a
// text cell (also one that starts with "="), a number a number, a date a date
// cell shown as a date; the template's formatting of the cell stays.
class TExcelSheet {
public:
  ~TExcelSheet();
  QString Name() const;

  void SetText(const QString& cell, const QString& text);  // an empty text empties the cell
  void SetNumber(const QString& cell, double value);
  void SetDate(const QString& cell, const QDate& date);  // an invalid date empties the cell
  void Clear(const QString& cell);
  // Sets the columns (1 = A) as wide as their longest content, as a spreadsheet
  // program's auto-fit does; a column without content keeps its width.
  void AutoFitColumns(int firstColumn, int lastColumn);

  // The A1-style address of a cell: row 1, column 1 is "A1"; column 27 is "AA".
  static QString CellId(int row, int column);

private:
  friend class TExcelExport;
  struct Impl;
  explicit TExcelSheet(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> d;
};

// Fills a copy of an .xlsx template: the template file stays untouched, the
// filled workbook is saved under a new name and handed to the desktop's
// spreadsheet program. No office program is driven; the package is read and
// written with libzip, the sheets with pugixml.
class TExcelExport {
public:
  TExcelExport();
  ~TExcelExport();
  TExcelExport(const TExcelExport&) = delete;
  TExcelExport& operator=(const TExcelExport&) = delete;

  // Reads the template; an .xls workbook or any other file is refused with a German message.
  void OpenTarget(const QString& vorlage);
  // The sheet of that name (compared as a spreadsheet program does, ignoring
  // case); a template without it is refused with a German message.
  TExcelSheet& WorksheetByName(const QString& name);

  // Writes the filled workbook into folder as "<baseName>.xlsx", or with " (2)",
  // " (3)", … when that name is taken or open in a spreadsheet program: a file
  // only its owner may read. Returns the path.
  QString SaveTarget(const QString& folder, const QString& baseName);

  // The user's own folder for filled workbooks (created, private).
  static QString ExportFolder();
  // A file name made of text: without separators and characters file systems refuse.
  static QString SafeFileName(const QString& text);
  // Opens the file with the desktop's default program for it.
  static void ShowTarget(const QString& path);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

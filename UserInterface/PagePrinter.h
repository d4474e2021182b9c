#pragma once

#include <QFont>
#include <QPoint>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;

// Lays running text out on printer pages: pieces of text one after another
// on a line, a new line when a piece does not fit, horizontal rules, and a
// footer with the date and the page number on every page. It does not break
// pages by itself: the caller asks how many lines remain and starts a new one.
// Every position and distance is in device units of the printer (the fonts
// alone have sizes in points): the distances suit a printer of 300 dots per
// inch, which the callers set.
class TPagePrinter {
public:
  explicit TPagePrinter(QPrinter* printer);  // not owned
  ~TPagePrinter();
  TPagePrinter(const TPagePrinter&) = delete;
  TPagePrinter& operator=(const TPagePrinter&) = delete;

  // Begins the job on page 1; a printer that refuses raises an error.
  void StartPrint();
  // A piece of text on the current line, on the next one when it does not fit;
  // a piece wider than a whole line is printed anyway. No font: the standard one.
  void Print(const QString& text, const QFont* font = nullptr);
  bool FitsInLine(const QString& text, const QFont* font = nullptr) const;
  void NewLine();
  // A horizontal rule on a line of its own; the position is at the start of the next line.
  void Line();
  // Lines of that font still free on the page.
  int LinesAvailable(const QFont* font = nullptr) const;
  // Footer, next page.
  void NewPage();
  // Footer, end of the job.
  void PrintComplete();

  QPrinter* Printer() const { return m_printer; }
  int PageWidth() const { return m_pageWidth; }
  int PageHeight() const { return m_pageHeight; }
  int PageNumber() const { return m_pageNumber; }
  QPoint CurrentPos() const { return m_currentPos; }
  int OffsetLeftRight() const { return m_offsetLeftRight; }
  const QFont& Normal() const { return m_standardFont; }
  const QFont& Small() const { return m_smallFont; }
  const QFont& Big() const { return m_bigFont; }
private:
  void resetPosition();
  void footer();
  const QFont& fontOf(const QFont* font) const { return font ? *font : m_standardFont; }

  QPrinter* m_printer;
  std::unique_ptr<QPainter> m_painter;
  QPoint m_currentPos;
  QFont m_standardFont;
  QFont m_bigFont;
  int m_offsetLeftRight = 0;
  int m_offsetTopBottom = 0;
  int m_pageWidth = 0;
  int m_pageHeight = 0;
  int m_pageNumber = 0;
  int m_currentLineHeight = 0;
  QFont m_smallFont;
};

/*
 * Implements the page layout of TPagePrinter. The constructor fixes the fonts, the margins and the
 * usable page size from the printer's paint rectangle. StartPrint opens a QPainter on the printer.
 * Print, NewLine and Line then move a pen position down the page and keep track of the tallest
 * text on the current line. NewPage and PrintComplete both draw the footer first, so each page
 * ends with a rule, the date and its number. Print raises an error before StartPrint. Line,
 * NewPage and PrintComplete must only be called after StartPrint.
 */
#include "UserInterface/PagePrinter.h"

#include "Framework/Base/Exceptions.h"

#include <QDate>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

namespace {
// Point size of the standard font. The big font is twice this and the small one is int(0.8 × 12) =
// int(9.6) = 9 points. The same number also serves as the height every fresh line starts from.
constexpr int kStandardSize = 12;
}

TPagePrinter::TPagePrinter(QPrinter* printer) : m_printer(printer)
{
  // A null printer is refused at once, since every measurement below reads from it.
  if (!printer)
    throw EUserInterfaceException(QStringLiteral("Kein Drucker"));
  m_standardFont.setPointSize(kStandardSize);
  m_bigFont.setPointSize(2 * kStandardSize);
  m_smallFont.setPointSize(int(0.8 * kStandardSize));
  m_offsetLeftRight = 60;
  m_offsetTopBottom = 6;
  // The paintable rectangle in device pixels at the printer's resolution. The width loses both
  // side offsets, e.g. 2400 − 2 × 60 = 2280. The height loses three top/bottom offsets.
  const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
  m_pageWidth = page.width() - 2 * m_offsetLeftRight;
  m_pageHeight = page.height() - 3 * m_offsetTopBottom;
}

TPagePrinter::~TPagePrinter()
{
  // A job given up halfway is ended, so the printer is free again.
  if (m_painter && m_painter->isActive())
    m_painter->end();
}

void TPagePrinter::resetPosition()
{
  // Back to the top-left margin with the line height reset, as at the start of every page.
  m_currentPos = QPoint(m_offsetLeftRight, m_offsetTopBottom);
  m_currentLineHeight = kStandardSize;
}

void TPagePrinter::StartPrint()
{
  m_painter = std::make_unique<QPainter>();
  // When begin fails, the painter stays inactive, so a later Print refuses to draw instead of
  // painting into nothing.
  if (!m_painter->begin(m_printer))
    throw EUserInterfaceException(QStringLiteral("Der Drucker hat den Druckauftrag nicht angenommen."));
  m_painter->setFont(m_standardFont);
  m_painter->setPen(QPen(Qt::black, 2));
  m_pageNumber = 1;
  resetPosition();
}

bool TPagePrinter::FitsInLine(const QString& text, const QFont* font) const
{
  // Measured against the printer as paint device, so widths are in its device units. The test is
  // strict, so a piece ending exactly at m_pageWidth goes to the next line.
  return m_currentPos.x() + QFontMetrics(fontOf(font), m_printer).horizontalAdvance(text) < m_pageWidth;
}

void TPagePrinter::Print(const QString& text, const QFont* font)
{
  if (!m_painter || !m_painter->isActive())
    throw EUserInterfaceException(QStringLiteral("Der Druck wurde nicht begonnen."));
  // A piece wider than a whole line still moves to a fresh line and is drawn there past the edge;
  // nothing is split.
  if (!FitsInLine(text, font))
    NewLine();
  m_painter->setFont(fontOf(font));
  const QFontMetrics metrics(fontOf(font), m_printer);
  // drawText places text by its baseline, so adding the ascent puts the top of the text at the
  // current y.
  m_painter->drawText(QPoint(m_currentPos.x(), m_currentPos.y() + metrics.ascent()), text);
  m_currentPos.rx() += metrics.horizontalAdvance(text);
  // The line keeps the height of its tallest piece, so NewLine moves down far enough after a big
  // heading.
  m_currentLineHeight = qMax(m_currentLineHeight, metrics.height());
}

void TPagePrinter::NewLine()
{
  // Moves down by the finished line's height, e.g. 12 after nothing was printed, or the big font's
  // height after a heading.
  m_currentPos = QPoint(m_offsetLeftRight, m_currentPos.y() + m_currentLineHeight);
  m_currentLineHeight = kStandardSize;
}

void TPagePrinter::Line()
{
  // The first NewLine ends the current text and the second leaves room below, so the rule stands
  // on a line of its own.
  NewLine();
  const int y = m_currentPos.y() + 1;
  m_painter->drawLine(m_currentPos.x(), y, m_pageWidth, y);
  NewLine();
}

int TPagePrinter::LinesAvailable(const QFont* font) const
{
  const int height = QFontMetrics(fontOf(font), m_printer).height();
  // Free height divided by one line of that font, with one line kept in reserve. For example,
  // (3000 − 400) / 50 − 1 = 51.
  return (m_pageHeight - m_currentPos.y()) / height - 1;
}

// Rule, date and page number at the bottom, in the font last used.
void TPagePrinter::footer()
{
  // The footer is measured in whatever font the painter was last given.
  const QFontMetrics metrics(m_painter->font(), m_printer);
  const QString number = QString::number(m_pageNumber);
  const int tw = metrics.horizontalAdvance(number);
  const int th = metrics.height();
  const int l = m_offsetLeftRight;
  const int w = m_pageWidth;
  const int h = m_pageHeight;
  // The rule lies 10 units above the footer text, and the text starts th + 5 above the page
  // height.
  m_painter->drawLine(l, h - th - 10, l + w, h - th - 10);
  const int top = h - th - 5 + metrics.ascent();
  m_painter->drawText(QPoint(l, top), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
  m_painter->drawText(QPoint(w - l - tw - 10, top), number);
}

void TPagePrinter::NewPage()
{
  // The footer is drawn before the page is left, so it shows the number of the page it closes.
  footer();
  ++m_pageNumber;
  if (!m_printer->newPage())
    throw EUserInterfaceException(QStringLiteral("Der Drucker konnte keine neue Seite beginnen."));
  resetPosition();
}

void TPagePrinter::PrintComplete()
{
  // The last page gets its footer before end() hands the job to the printer.
  footer();
  if (!m_painter->end())
    throw EUserInterfaceException(QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden."));
}

/*
 * Helpers for edit fields. TDateChecker completes typed dates against a fixed today and colours
 * date fields, and SetupDateEdit wires it to a line edit's signals. Column limits count characters
 * and refuse over-long input, a focus-out filter corrects the case of combo-box text, and table
 * helpers turn a model or row list into quoted text and HTML for the clipboard. TDateChecker keeps
 * the parse flag of its last call and TAutoCompleteHelper the boxes it registered.
 */
#include "Framework/Screens/EditingHelpers.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Base/Filters.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTextCursor>
#include <QToolTip>
#include <QValidator>
#include <stdexcept>

// ---------------------------------------------------------------------------
// TDateChecker

TDateChecker::TDateChecker(const QDate& today)
    : DateTooOld(QDate(today.year(), 1, 1)), DistantFuture(today), m_date(today)
{}

namespace {

bool isLeap(int year)
{
  return QDate::isLeapYear(year);
}

// The date of day/month/year; invalid (0) for the short-month days, the
// conversion error for numbers no calendar has.
QDate buildDate(int day, int month, int year)
{
  // The short-month days give an invalid date rather than an error and are checked before the
  // range test, so "31.4." yields an invalid date while "32.4." throws.
  if ((day == 31 && (month == 2 || month == 4 || month == 6 || month == 9 || month == 11)) ||
      (day == 30 && month == 2) || (day == 29 && month == 2 && !isLeap(year)))
    return QDate();
  if (day < 1 || day > 31 || month < 1 || month > 12)
    throw std::runtime_error(
        QStringLiteral("\"%1.%2.%3\" ist kein gültiges Datum.").arg(day).arg(month).arg(year).toStdString());
  return QDate(year, month, day);
}

}  // namespace

QDate TDateChecker::MakeDateComplete(const QString& input)
{
  // m_parseError is set only for malformed text; a well-formed but impossible date like "31.4."
  // comes back invalid with the flag clear.
  m_parseError = false;
  QString text = input.trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  // parts starts with one empty part and each full stop opens the next, so "1.3." gives "1", "3"
  // and an empty year; a third full stop fails.
  QStringList parts{QString()};
  for (QChar ch : text) {
    if (ch == QLatin1Char('.')) {
      if (parts.size() == 3) {
        m_parseError = true;
        return QDate();
      }
      parts << QString();
    } else if (ch.isDigit() && ch.unicode() < 128) {
      parts.last() += ch;
    } else {
      m_parseError = true;
      return QDate();
    }
  }
  const QString dayPart = parts.value(0), monthPart = parts.value(1), yearPart = parts.value(2);
  // A day is required, and a year needs a month, so "1..24" fails.
  if (text.isEmpty() || dayPart.isEmpty() || (!yearPart.isEmpty() && monthPart.isEmpty())) {
    m_parseError = true;
    return QDate();
  }
  const int day = dayPart.toInt();
  const int month = monthPart.isEmpty() ? m_date.month() : monthPart.toInt();
  int year = yearPart.isEmpty() ? m_date.year() : yearPart.toInt();
  // Two-digit years below this year's last two digits plus 30 go to the 2000s, the others to the
  // 1900s; in 2024 the limit is 54, so "50" becomes 2050 and "60" becomes 1960.
  if (!yearPart.isEmpty() && year < 100)
    year += year < (m_date.year() % 2000) + 30 ? 2000 : 1900;

  QDate result = buildDate(day, month, year);
  // A completed date after today moves back by the part the user left out: with today 10 May 2024,
  // "15" becomes 15 April and "1.12" becomes 1 December 2023. A rolled-back day the month lacks,
  // such as "31" moved into April, gives an invalid date.
  if (result.isValid() && result > m_date) {
    if (monthPart.isEmpty()) {
      const int m = month == 1 ? 12 : month - 1;
      result = buildDate(day, m, month == 1 ? year - 1 : year);
    } else if (yearPart.isEmpty()) {
      result = buildDate(day, month, year - 1);
    }
  }
  return result;
}

void TDateChecker::CheckEdit(QLineEdit* edit)
{
  QPalette palette = edit->palette();
  const QColor normal = QApplication::palette().color(QPalette::Base);
  // An empty field is no error; it just gets the normal colour back.
  if (edit->text().trimmed().isEmpty()) {
    palette.setColor(QPalette::Base, normal);
    edit->setPalette(palette);
    return;
  }
  // buildDate may throw here; CheckEdit lets that reach its caller, which SetupDateEdit catches.
  const QDate d = MakeDateComplete(edit->text());
  QColor colour = normal;
  if (!d.isValid()) {
    colour = QColor(Qt::red);
  } else {
    edit->setText(d.toString(QStringLiteral("dd.MM.yyyy")));
    // With the constructor's defaults, a date after today is yellow and one before 1 January of
    // this year is silver.
    if (d > DistantFuture)
      colour = QColor(Qt::yellow);
    else if (d < DateTooOld)
      colour = QColor(0xC0, 0xC0, 0xC0);
  }
  palette.setColor(QPalette::Base, colour);
  edit->setPalette(palette);
}

// ---------------------------------------------------------------------------
// TAutoCompleteHelper

namespace {

class SpellingFilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::FocusOut) {
      // The filter is also installed on the line edit of an editable box, and that edit's parent
      // is the box itself.
      auto* box = static_cast<QComboBox*>(watched->inherits("QComboBox") ? watched : watched->parent());
      const QString text = box->currentText();
      for (int i = 0; i < box->count(); ++i) {
        // Only the first item that matches ignoring case but differs in spelling is taken; an
        // exact match leaves the text alone.
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0 && box->itemText(i) != text) {
          box->setCurrentIndex(i);
          box->setEditText(box->itemText(i));
          break;
        }
      }
    }
    // Returning false lets the focus change go on as usual.
    return false;
  }
};

}  // namespace

void TAutoCompleteHelper::RegisterComboBox(QComboBox* box)
{
  if (IsRegistered(box))
    return;
  // The filter is a child of the box and is destroyed with it; m_boxes holds QPointers, so a
  // destroyed box turns null and matches nothing.
  auto* filter = new SpellingFilter(box);
  box->installEventFilter(filter);
  if (box->lineEdit())
    box->lineEdit()->installEventFilter(filter);
  m_boxes << box;
}

bool TAutoCompleteHelper::IsRegistered(const QComboBox* box) const
{
  for (const auto& b : m_boxes)
    if (b == box)
      return true;
  return false;
}

// ---------------------------------------------------------------------------
// Clipboard and table text

void SetClipboardTextAndHtml(const QString& text, const QString& html)
{
  // The clipboard takes ownership of the mime data; an empty text or HTML argument leaves that
  // format out.
  auto* data = new QMimeData;
  if (!html.isEmpty())
    data->setHtml(html);
  if (!text.isEmpty())
    data->setText(text);
  QApplication::clipboard()->setMimeData(data);
}

QTabBar* NewActivityTabs(QWidget* parent, const char* name)
{
  auto* bar = new QTabBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setDrawBase(false);
  bar->setExpanding(false);
  bar->setUsesScrollButtons(false);
  for (const char* tab : {"Aktiv", "Inaktiv", "Alle"})
    bar->addTab(QString::fromUtf8(tab));
  return bar;
}

TActiveStatus ActiveStatusOfTab(int tab)
{
  switch (tab) {
    // The cases follow the tab order of NewActivityTabs; any other index throws.
    case 0: return TActiveStatus::asOnlyActive;
    case 1: return TActiveStatus::asOnlyInactive;
    case 2: return TActiveStatus::asAll;
  }
  throw EUserInterfaceException(QStringLiteral("Unerwarteter Filter"));
}

void ShowTabRefused(QTabBar* bar, int tab, const QString& reason)
{
  QApplication::beep();
  // The reason is HTML-escaped because the tool tip shows rich text; the tip appears at the tab's
  // top right for five seconds.
  QToolTip::showText(bar->mapToGlobal(bar->tabRect(tab).topRight()),
                     QStringLiteral("<b>Seite kann nicht gewechselt werden</b><br>%1").arg(reason.toHtmlEscaped()), bar,
                     QRect(), 5000);
}

QDate DateOrInvalid(const QLineEdit* edit, TDateChecker checker)
{
  // The checker is a copy, so the caller's parse flag stays untouched.
  try {
    return checker.MakeDateComplete(edit->text());
  } catch (const std::exception&) {
    return QDate();  // no calendar has this day
  }
}

QString QuoteCsvCell(const QString& text)
{
  QString quoted = text;
  // Quotes are doubled and the cell is wrapped in quotes, e.g. a"b becomes "a""b".
  quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TableToText(const QList<QStringList>& rows)
{
  QString out;
  for (const QStringList& row : rows) {
    QStringList cells;
    for (const QString& cell : row)
      cells << QuoteCsvCell(cell);
    out += cells.join(QLatin1Char(',')) + QLatin1Char('\n');
  }
  return out;
}

QString TableToHtml(const QList<QStringList>& rows)
{
  QString out = QStringLiteral("<body><table>\n");
  for (int r = 0; r < rows.size(); ++r) {
    out += QLatin1String("<tr>");
    for (const QString& cell : rows[r])
      out += (r == 0 ? QStringLiteral("<th>%1</th>") : QStringLiteral("<td>%1</td>")).arg(cell.toHtmlEscaped());
    out += QLatin1String("</tr>\n");
  }
  return out + QStringLiteral("</table></body>");
}

namespace {
QList<QStringList> gridRows(const QTableView* grid)
{
  QList<QStringList> rows;
  const QAbstractItemModel* model = grid->model();
  // Without a model there are no rows, not even a header, so TableToText gives an empty string.
  if (!model)
    return rows;
  QStringList header;
  for (int c = 0; c < model->columnCount(); ++c)
    header << model->headerData(c, Qt::Horizontal).toString();
  rows << header;
  for (int r = 0; r < model->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < model->columnCount(); ++c)
      row << model->index(r, c).data().toString();
    rows << row;
  }
  return rows;
}
}  // namespace

QString StringGridToText(const QTableView* grid)
{
  return TableToText(gridRows(grid));
}
QString StringGridToHtml(const QTableView* grid)
{
  return TableToHtml(gridRows(grid));
}

namespace {

// Refuses a text longer than the column; QLineEdit then keeps its text as it was.
class TColumnLengthValidator : public QValidator {
public:
  TColumnLengthValidator(int maxCharacters, QObject* parent) : QValidator(parent), m_max(maxCharacters) {}
  int Max() const { return m_max; }
  State validate(QString& input, int&) const override { return CharacterCount(input) <= m_max ? Acceptable : Invalid; }

private:
  int m_max;
};

}  // namespace

int CharacterCount(const QString& text)
{
  int count = 0;
  // A surrogate pair counts once: "a" followed by one emoji is three UTF-16 units but two
  // characters; an unpaired surrogate counts as one.
  for (qsizetype i = 0; i < text.size(); ++i, ++count)
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;
  return count;
}

int MaxCharacters(const QLineEdit* edit)
{
  // Only edits limited through LimitToColumn carry this validator; others report QLineEdit's
  // maxLength.
  if (auto* limit = dynamic_cast<const TColumnLengthValidator*>(edit->validator()))
    return limit->Max();
  return edit->maxLength();
}

void LimitToColumn(QLineEdit* edit, int maxCharacters)
{
  // QLineEdit's own limit would cut pasted text silently; the validator refuses it whole.
  edit->setMaxLength(32767);
  edit->setValidator(new TColumnLengthValidator(maxCharacters, edit));
}

namespace {

// Remembers the memo's last text within the limit and returns to it.
class TMemoLimit : public QObject {
public:
  TMemoLimit(QPlainTextEdit* memo, int maxCharacters) : QObject(memo), m_memo(memo), m_max(maxCharacters)
  {
    // The text present when the limiter is installed is the first fallback, whatever its length.
    m_accepted = memo->toPlainText();
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { check(); });
  }

private:
  void check()
  {
    const QString text = m_memo->toPlainText();
    if (CharacterCount(text) <= m_max) {
      m_accepted = text;
      return;
    }
    // The cursor returns to where it was, cut to the restored text's length; position 12 in a
    // restored text of 10 characters becomes 10.
    const int position = qMin(int(m_memo->textCursor().position()), int(m_accepted.size()));
    // Blocking signals keeps setPlainText from firing textChanged and running check again.
    const QSignalBlocker block(m_memo);
    m_memo->setPlainText(m_accepted);
    QTextCursor cursor = m_memo->textCursor();
    cursor.setPosition(position);
    m_memo->setTextCursor(cursor);
    QApplication::beep();
  }

  QPlainTextEdit* m_memo;
  int m_max;
  QString m_accepted;
};

}  // namespace

void LimitToColumn(QPlainTextEdit* memo, int maxCharacters)
{
  // The limiter is a child of the memo and lives exactly as long as it.
  new TMemoLimit(memo, maxCharacters);
}

void SetupDateEdit(QLineEdit* edit, TDateChecker* checker)
{
  LimitToColumn(edit, 10);
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    // textEdited fires only for user edits, not for the setText below or CheckEdit's rewrite, so
    // this cannot loop; swapping one character for one keeps the cursor position valid.
    if (!text.contains(QLatin1Char(',')))
      return;
    const int position = edit->cursorPosition();
    edit->setText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
    edit->setCursorPosition(position);
  });
  QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, checker] {
    try {
      // A number no calendar has, such as day 32, throws out of CheckEdit and is shown as an error
      // box over the field's window.
      checker->CheckEdit(edit);
    } catch (const std::exception& e) {
      QMessageBox::critical(edit->window(), edit->window()->windowTitle(), QString::fromUtf8(e.what()));
    }
  });
}

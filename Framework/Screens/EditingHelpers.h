#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

class QComboBox;
class QTabBar;
class QWidget;
enum class TActiveStatus;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

// Completes and checks typed dates: "1.3." is the 1 March of this year, "15" the
// 15th of this month (or of the last, when that lies ahead), two-digit years
// are completed to the nearer century. A typed comma counts as a full stop.
class TDateChecker {
public:
  explicit TDateChecker(const QDate& today = QDate::currentDate());

  // The completed date, or an invalid date when the input is no date.
  QDate MakeDateComplete(const QString& input);
  bool ParseError() const { return m_parseError; }
  // Completes the edit's text and colours it: red no date, yellow far in the
  // future, silver old, normal otherwise.
  void CheckEdit(QLineEdit* edit);

  QDate CurrentDate() const { return m_date; }
  QDate DateTooOld = QDate();
  QDate DistantFuture = QDate();

private:
  bool m_parseError = false;
  QDate m_date;
};

// The date in a date field, completed by the checker; invalid when the text
// is no date, also when its numbers name no day of any calendar.
QDate DateOrInvalid(const QLineEdit* edit, TDateChecker checker = TDateChecker());

// Corrects the spelling of combo-box text: when a registered box loses the
// focus and its text equals an item but for case, it takes the item's spelling.
class TAutoCompleteHelper {
public:
  void RegisterComboBox(QComboBox* box);
  bool IsRegistered(const QComboBox* box) const;

private:
  QList<QPointer<QComboBox>> m_boxes;
};

// Limits an edit to the characters its database column holds. The database
// counts characters (code points), not the UTF-16 units of QLineEdit's own
// limit, so an emoji neither counts twice nor is split at the limit; input
// that would exceed the limit is refused as a whole, never cut afterwards.
void LimitToColumn(QLineEdit* edit, int maxCharacters);
int CharacterCount(const QString& text);  // as the database counts them
// How many characters an edit takes: its column's limit, else QLineEdit's own.
int MaxCharacters(const QLineEdit* edit);

// The same for a memo: a change that would exceed the limit is taken back.
void LimitToColumn(QPlainTextEdit* memo, int maxCharacters);

// A date field: ten characters, a typed comma becomes a full stop, and leaving
// the field completes and colours the date with the checker (which must live
// as long as the edit). An impossible date is reported where the field is.
void SetupDateEdit(QLineEdit* edit, TDateChecker* checker);

// The tabs "Aktiv", "Inaktiv", "Alle" above a pick list, and the records the
// chosen one lets the list show.
QTabBar* NewActivityTabs(QWidget* parent, const char* name);
TActiveStatus ActiveStatusOfTab(int tab);

// Says at a tab that it cannot be chosen now, and why: a beep and a tool tip.
void ShowTabRefused(QTabBar* bar, int tab, const QString& reason);

// Puts a list on the clipboard as plain text and as HTML at once.
void SetClipboardTextAndHtml(const QString& text, const QString& html);

// Text and HTML of a table: every row, the header first. Text cells are quoted
// (a quote inside doubled), HTML cells escaped.
QString QuoteCsvCell(const QString& text);
QString TableToText(const QList<QStringList>& rows);
QString TableToHtml(const QList<QStringList>& rows);
QString StringGridToText(const QTableView* grid);
QString StringGridToHtml(const QTableView* grid);

/*
 * Turns client names into one display line and back, and counts a student's study years and
 * semesters from the study start, with each academic year beginning on 1 October.
 */
#include "BusinessObjects/BOKlientXHelper.h"

QString FormatKlientName(const QString& vorname, const QString& nachname, const QString& nummer,
                         const QString& pseudonym, bool nurNummer)
{
  QString text =
      nurNummer ? nummer : QStringLiteral("%1 %2:%3").arg(nachname.isEmpty() ? pseudonym : nachname, vorname, nummer);
  text = text.trimmed();
  // With every part empty the format yields " :", which trims to ":".
  if (text.isEmpty() || text == QLatin1String(":"))
    return QStringLiteral("Keine Angaben");
  return text;
}

TKlientName SplitKlientName(const QString& text)
{
  TKlientName name;
  QString names = text;
  // Only the first colon, and the first blank before it, split the text: "Meier Anna:42" gives
  // Nachname "Meier", Vorname "Anna", Nummer "42".
  if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon >= 0) {
    name.Nummer = text.mid(colon + 1);
    names = text.left(colon);
  }
  if (const qsizetype blank = names.indexOf(QLatin1Char(' ')); blank >= 0) {
    name.Nachname = names.left(blank);
    name.Vorname = names.mid(blank + 1);
  } else {
    name.Nachname = names;
  }
  return name;
}

int StudyYearCount(const QDate& start, const QDate& day)
{
  if (!start.isValid() || day < start)
    return 0;
  int years = day.year() - start.year() + 1;
  // Example: start 1 Oct 2022, day 15 May 2024 gives 2024 - 2022 + 1 = 3, lowered to 2 by month 5
  // against start month 10.
  if ((day.month() <= 9 && start.month() >= 10) || day.month() < 3)
    --years;
  return years;
}

int SemesterCount(const QDate& start, const QDate& day)
{
  const int year = StudyYearCount(start, day);
  if (year == 0)
    return 0;
  const auto summer = [](const QDate& d) { return d.month() >= 3 && d.month() <= 9; };
  // Same example: the terms differ, so 2 * 1 + 2 = 4.
  return 2 * (year - 1) + (summer(start) == summer(day) ? 1 : 2);
}

QDate AcademicYearStart(const QDate& day)
{
  return QDate(day.month() >= 10 ? day.year() : day.year() - 1, 10, 1);
}

QDate StudiumbeginnForSemester(int semester, const QDate& day)
{
  // Semester 3 on 5 Nov 2024: years 2, academic year 2024, so the start is 1 Oct 2023.
  const int years = (semester + 1) / 2;
  return QDate(AcademicYearStart(day).year() - years + 1, 10, 1);
}

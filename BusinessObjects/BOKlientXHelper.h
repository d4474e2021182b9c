#pragma once

// The client as one line of text, the inverse for typed text, and the study
// year and semester of a student.

#include <QDate>
#include <QString>

// "Nachname Vorname:Nummer" (the pseudonym stands in for an empty family name),
// or the number alone when clients are shown by number only; "Keine Angaben" when empty.
QString FormatKlientName(const QString& vorname, const QString& nachname, const QString& nummer,
                         const QString& pseudonym, bool nurNummer);

// A client typed into a field as "Nachname Vorname:Nummer".
struct TKlientName {
  QString Nachname;
  QString Vorname;
  QString Nummer;
};
TKlientName SplitKlientName(const QString& text);

// The study year of a student who began at start, on day (0 when start is missing or later).
int StudyYearCount(const QDate& start, const QDate& day = QDate::currentDate());
// The semester of that student on day: odd in the kind of term the study began in.
int SemesterCount(const QDate& start, const QDate& day = QDate::currentDate());

// 1 October on which the academic year of day began.
QDate AcademicYearStart(const QDate& day = QDate::currentDate());
// The study start of a student in the given semester on day: semesters 1 and 2
// began with the current academic year, 3 and 4 with the one before, ...
QDate StudiumbeginnForSemester(int semester, const QDate& day = QDate::currentDate());

#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class QWidget;
class TExcelSheet;

struct TGruppenlisteTeilnehmer {
  QString Nachname;
  QString Vorname;
  QString TelefonNummer;
  QString Nummer;
  QString Studienrichtung;
  int Semester = -1;  // -1 = unknown
};

struct TGruppenlisteTermin {
  QDate Datum;
  int Einheit = 0;
};

// The group list: registration and attendance list of one group, written into
// the sheet "Tabelle1" of a group-list template. Participants and dates come
// in the order of the attendance matrix.
class TGruppenliste {
public:
  QString GruppeArtName;
  QString Kurzbezeichnung;
  QString LaufzeitVon;
  QString LaufzeitBis;
  QString Wochentage;
  QString Uhrzeit;
  QString BetreuerName;
  QString Namenskurzzeichen;
  QList<TGruppenlisteTeilnehmer> Teilnehmer;
  QList<TGruppenlisteTermin> Termine;
  // Who attended when: (index in Teilnehmer, index in Termine).
  QList<QPair<int, int>> Anwesenheit;

  void ExportTabelle1(TExcelSheet& aSheet) const;

  // Fills the template and saves the workbook into folder; returns its path.
  QString Ausfuellen(const QString& vorlage, const QString& folder) const;
  // The export of the attendance matrix: the user picks a template of the
  // folder "Gruppenliste", the filled workbook opens in the spreadsheet program.
  // False when the user cancelled.
  bool Exportieren(QWidget* owner) const;
};

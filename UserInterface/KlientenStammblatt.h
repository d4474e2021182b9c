#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <array>

class QWidget;
class TExcelSheet;

// One contact of a client as the record sheet lists it.
struct TStammblattSitzung {
  QDate Datum;
  int Einheit = 0;
  char Art = 'E';  // 'E' single contact, 'G' group contact
  int BeratungsartId = -1;
  QString Gruppe;      // a group contact: the name of the group kind
  QString Anmerkung;   // a single contact: its note
  int ThemaCode = -1;  // position of the topic in its catalogue
};

// A topic of the client's single contacts with the number of those contacts.
struct TStammblattThema {
  QString Name;
  int Anzahl = 0;
};

// The client record sheet: what the client dialog shows of a client (its
// pages fill the fields as they stand, input not yet taken over included),
// written into the two sheets of a record-sheet template.
class TKlientenStammblatt {
public:
  // Person page
  QString Familienname;
  QString Vorname;
  QString Pseudonym;
  QString Erstgespraech;  // the date as shown
  QString Nummer;
  QString Familienstand;
  QString Geschlecht;
  QDate Geburtsdatum;  // invalid when the field holds no date
  int Alter = -1;      // whole years, -1 = unknown
  QString Staatsbuergerschaft;
  QString Strasse;
  QString PLZ;
  QString Ort;
  QString Telefon;
  QString EMail;
  QString Hauptbetreuer;
  QString InformationsQuelle;
  QString BehandlungBei;
  QString Befunde;
  QString Medikamente;
  // Studium page
  bool Werber = false;
  int Studienjahr = 0;  // 0 = unknown
  std::array<QString, 3> Studienrichtung;
  QString AlteStudienrichtungen;
  int Ziel = -1;     // position in the goal list, -1 = none
  int Wechsel = -1;  // position in the change list, -1 = none
  // Sonstiges page
  QString InternUeberwiesenAn;
  QString ExternUeberwiesenAn;
  QString Anmerkungen;
  QString Aufklaerung;
  QString Rahmenbedingungen;
  QString InterneGruppen;
  // Sitzungen page
  QList<TStammblattSitzung> Sitzungsliste;  // all contacts of the client
  QList<TStammblattThema> HauptThema;       // the topics of the single contacts, any order

  // The two topics with the most contacts, most first; equal counts keep their order.
  QList<TStammblattThema> HauptThemen() const;

  static QString CellId(int aRow, int aCol);
  // The column that gets the units of a contact of the kind of counselling,
  // -1 for kind 6; "Klientenstammblatt: Unbekannte Beratungsart" for others.
  static int MapBeratungsart2Spalte(int aBeratungsartId);
  // Whole years of 365.25 days from a day to another.
  static int GanzeJahre(const QDate& von, const QDate& bis);
  // The year of study today of a student who began at beginn in study year n (0 = unknown).
  static int StudienjahrAm(const QDate& beginn, int n, const QDate& heute);

  void ExportPersonInfo(TExcelSheet& aSheet) const;    // "Kartei-Persondaten"
  void ExportSitzungsInfo(TExcelSheet& aSheet) const;  // "Ber-Ther-dokumentation"

  // Fills the template and saves the workbook into folder; returns its path.
  QString Ausfuellen(const QString& vorlage, const QString& folder) const;
  // The export of the client dialog: the user picks a template of the folder
  // "Klientenstammdaten", the filled workbook opens in the spreadsheet program.
  // False when the user cancelled.
  bool Exportieren(QWidget* owner) const;
};

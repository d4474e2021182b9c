#pragma once

// The client in its several views: the full record with its studies, the list
// row, the short form of the contact screens, its sessions, and the small rows
// of the pick lists and checks built from clients.

#include "Framework/Base/DataObject.h"
#include "Framework/Base/Domain.h"

#include <QChar>
#include <array>
#include <functional>

// One field of study a client has chosen (table GewaehltesStudium).
class TBOGewaehltesStudium : public TBOBase {
  VELMORA_DATA_CLASS(TBOGewaehltesStudium, TBOBase, "BOKlient")

public:
  TBOGewaehltesStudium()
  {
    AddData("KlientId", &KlientId);
    AddData("StudienrichtungId", &StudienrichtungId);
    AddData("StudienrichtungsName", &StudienrichtungsName);
    AddData("IstHauptfach", &IstHauptfach);
    AddData("IstPflichtkombination", &IstPflichtkombination);
  }
  int KlientId = -1;
  int StudienrichtungId = -1;  // -1: none
  QString StudienrichtungsName;
  bool IstHauptfach = false;
  bool IstPflichtkombination = false;
};

class TBOGewaehlteStudiumListe : public TBOList {
public:
  TBOGewaehltesStudium* Studium(int index) const { return At<TBOGewaehltesStudium>(index); }
};

// The whole record of a known client (view EinzelKlient) with the studies
// chosen and those removed since it was loaded.
class TBOKlientFull : public TBOBase {
  VELMORA_DATA_CLASS(TBOKlientFull, TBOBase, "BOKlient")

public:
  // A new client starts as of today: first interview today, twenty years old,
  // studying since the start of this academic year.
  explicit TBOKlientFull(const QDate& today = QDate::currentDate());

  void AddStudium(std::unique_ptr<TBOGewaehltesStudium> studium);
  // The study moves to EntferntesStudium, to be deleted with the next save.
  void RemoveStudium(const TBOGewaehltesStudium* studium);

  bool IstAktiv = true;
  int OrtId = -1;            // -1: none
  int HauptbetreuerId = -1;  // -1: none
  int FamilienstandId = 0;   // 0: "Keine Angabe"
  QString Vorname;
  QString Nummer;
  QString Staatsbuergerschaft = QStringLiteral("Österreich");
  QString Nachname;
  QString Strasse;
  QString Anmerkung;
  QString InBehandlungBei;
  QDate AnlageDatum;  // the first interview
  QDate Geburtsdatum;
  QDate Studiumbeginn;  // invalid: none
  TSex Sex = TSex::ksFemale;
  TStudienstatus Status = TStudienstatus::ssWerber;
  QString Telefon;
  QString EMail;
  QString InterneGruppenTeilnahme;
  QString ExternUeberwiesenAn;
  QString InternUeberwiesenAn;
  QString Rahmenbedingungen;
  QString Aufklaerung;
  QString Befunde;
  QString Medikamente;
  int Wechsel = -1;  // position in the list of study changes, -1: not given
  int Ziel = -1;     // position in the list of study goals, -1: not given
  QString AlteStudien;
  QString InformationsQuelle;
  TBOGewaehlteStudiumListe GewaehltesStudium;
  TBOGewaehlteStudiumListe EntferntesStudium;
  QString Pseudonym;
  QString Passwort;  // the client's code word ("Kennwort"), shown and searched on purpose
  QString Hinweis;
};

// One row of the client list and of the searches.
class TBOKlientForList : public TBOBase {
  VELMORA_DATA_CLASS(TBOKlientForList, TBOBase, "BOKlient")

public:
  TBOKlientForList()
  {
    AddData("Vorname", &Vorname);
    AddData("Betreuer", &Betreuer);
    AddData("Nummer", &Nummer);
    AddData("Nachname", &Nachname);
    AddData("IstAktiv", &IstAktiv);
    AddData("LetzterBetreuer", &LetzterBetreuer);
    AddEnumData("Geschlecht", &Geschlecht);
    AddData("Pseudonym", &Pseudonym);
    AddData("Kennwort", &Kennwort);
    AddData("Email", &Email);
    AddData("Telefon", &Telefon);
  }
  QString Vorname;
  QString Betreuer;  // the main counsellor's name
  QString Nummer;
  QString Nachname;
  bool IstAktiv = false;
  QString LetzterBetreuer;  // the counsellor of the latest single session
  TSex Geschlecht = TSex::ksMale;
  QString Pseudonym;
  QString Kennwort;
  QString Email;
  QString Telefon;

  // The texts the list's masks look at.
  enum TTextField {
    tfNummer,
    tfVorname,
    tfNachname,
    tfPseudonym,
    tfBetreuer,
    tfLetzterBetreuer,
    tfKennwort,
    tfTelefon,
    tfEmail,
    tfCount
  };
  const QString& Text(TTextField field) const;
  // Not data: the text in case-folded form, made on first use and again whenever the text changed.
  const QString& Folded(TTextField field) const;

private:
  struct TFolded {
    QString Source;  // shares the text's buffer while the text is unchanged
    QString Folded;
  };
  mutable std::array<TFolded, tfCount> m_folded;
};

// The masks of the client list: texts, sex and activity (0 all, 1 active, 2 inactive).
struct TKlientListMasks {
  QString Nummer, Vorname, Nachname, Pseudonym, Betreuer, LetzterBetreuer, Kennwort, Telefon, Email;
  TFilterGeschlechtMask Geschlecht = TFilterGeschlechtMask::fgAll;
  int Status = 0;
};

// The client list, filtered in memory as the user types.
class TBOKlientList : public TBOList {
public:
  TBOKlientForList* Klient(int index) const { return At<TBOKlientForList>(index); }
  // Calls back every client that passes all masks, with its row counted from 1.
  // Nummer, Betreuer and Letzter Betreuer begin with their mask, the other texts
  // contain it; case does not matter and a % stands for any text.
  void Enumerate(const TKlientListMasks& masks, const std::function<void(int row, TBOKlientForList& klient)>& callback);
  // Sorted by Nachname, Vorname, Betreuer and Nummer, case and accents ignored.
  void SortByName();
};

// The client as the contact screens show and edit it.
class TBOKlientShort : public TBONamed {
  VELMORA_DATA_CLASS(TBOKlientShort, TBONamed, "BOKlient")

public:
  TBOKlientShort()
  {
    AddData("Telefon", &Telefon);
    AddData("HauptbetreuerId", &HauptbetreuerId);
    AddData("AnlageDatum", &AnlageDatum);
    AddData("Email", &Email);
    AddEnumData("StudienStatus", &StudienStatus);
    AddData("Hauptrichtung", &Hauptrichtung);
    AddData("StudiumBeginn", &StudiumBeginn);
    AddData("Geburtsdatum", &Geburtsdatum);
    AddData("Passwort", &Passwort);
    AddData("Hinweis", &Hinweis);
  }
  // Name: the client display text.
  QString Telefon;
  int HauptbetreuerId = -1;
  QDate AnlageDatum;
  QString Email;
  TStudienstatus StudienStatus = TStudienstatus::ssWerber;
  QString Hauptrichtung;  // the main subjects, joined by ", "
  QDate StudiumBeginn;
  QDate Geburtsdatum;
  QString Passwort;
  QString Hinweis;
};

// One session of a client, single ('E') or in a group ('G'); the rows carry no key of their own.
class TBOSitzung : public TBOBase {
  VELMORA_DATA_CLASS(TBOSitzung, TBOBase, "BOKlient")

public:
  TBOSitzung()
  {
    AddData("Einheit", &Einheit);
    AddData("Betreuer", &Betreuer);
    AddData("Gruppe", &Gruppe);
    AddData("Datum", &Datum);
    AddData("Art", &Art);
    AddData("BeratungsartId", &BeratungsartId);
    AddData("GruppenArtId", &GruppenArtId);
    AddData("ThemaCode", &ThemaCode);
    AddData("Anmerkung", &Anmerkung);
  }
  int Einheit = -1;
  QString Betreuer;
  QString Gruppe;  // the group kind of a group session
  QDate Datum;
  QChar Art = QLatin1Char('X');
  int BeratungsartId = -1;
  int GruppenArtId = -1;
  int ThemaCode = -1;  // PosInList of the topic
  QString Anmerkung;
};

// Sessions in the order of their dates.
class TBOSitzungList : public TBOList {
public:
  void Add(TDataObject* object) override;
  using TBOList::Add;
  TBOSitzung* Sitzung(int index) const { return At<TBOSitzung>(index); }
};

// The keys under which the pick lists of values typed before are registered.
class TBOLookupVorname : public TBOBase {
  VELMORA_DATA_CLASS(TBOLookupVorname, TBOBase, "BOKlient")
public:
  TBOLookupVorname() { AddData("Vorname", &Vorname); }
  QString Vorname;
};

class TBOLookupStaatsbuergerschaft : public TBOBase {
  VELMORA_DATA_CLASS(TBOLookupStaatsbuergerschaft, TBOBase, "BOKlient")
public:
  TBOLookupStaatsbuergerschaft() { AddData("Staatsbuergerschaft", &Staatsbuergerschaft); }
  QString Staatsbuergerschaft;
};

class TBOLookupStrasse : public TBOBase {
  VELMORA_DATA_CLASS(TBOLookupStrasse, TBOBase, "BOKlient")
public:
  TBOLookupStrasse() { AddData("Strasse", &Strasse); }
  QString Strasse;
};

class TBOLookupAnmerkung : public TBOBase {
  VELMORA_DATA_CLASS(TBOLookupAnmerkung, TBOBase, "BOKlient")
public:
  TBOLookupAnmerkung() { AddData("Anmerkung", &Anmerkung); }
  QString Anmerkung;
};

class TBOLookupMethode : public TBOBase {
  VELMORA_DATA_CLASS(TBOLookupMethode, TBOBase, "BOKlient")
public:
  TBOLookupMethode() { AddData("Methode", &Methode); }
  QString Methode;
};

// A topic of a client's single sessions with how often it occurs.
class TBOHauptThema : public TBONamed {
  VELMORA_DATA_CLASS(TBOHauptThema, TBONamed, "BOKlient")
public:
  TBOHauptThema() { AddData("Anzahl", &Anzahl); }
  int Anzahl = 0;
};

// An active client with the counsellor of the latest single session (Id: the client's).
class TBOKlientLetzterBetreuer : public TBOBase {
  VELMORA_DATA_CLASS(TBOKlientLetzterBetreuer, TBOBase, "BOKlient")
public:
  TBOKlientLetzterBetreuer()
  {
    AddData("Vorname", &Vorname);
    AddData("Nachname", &Nachname);
    AddData("Betreuername", &Betreuername);
    AddData("Nummer", &Nummer);
    AddData("LetzterKontakt", &LetzterKontakt);
  }
  QString Vorname;
  QString Nachname;
  QString Betreuername;
  QString Nummer;
  QDate LetzterKontakt;
};

// A client with the number of main subjects chosen (Id: the client's).
class TBOStudentStudienrichtungen : public TBOBase {
  VELMORA_DATA_CLASS(TBOStudentStudienrichtungen, TBOBase, "BOKlient")
public:
  TBOStudentStudienrichtungen()
  {
    AddData("Nachname", &Nachname);
    AddData("Vorname", &Vorname);
    AddData("AnzahlStudienrichtungen", &AnzahlStudienrichtungen);
    AddEnumData("Status", &Status);
  }
  QString Nachname;  // the pseudonym when the family name is empty
  QString Vorname;
  int AnzahlStudienrichtungen = 0;
  TStudienstatus Status = TStudienstatus::ssWerber;
};

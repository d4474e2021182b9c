#pragma once

// Group work: a group with its dates and participants, and the attendance of
// a participant at a date.

#include "Framework/Base/DataObject.h"

#include <QDate>

// One meeting of a group. Kind, leader and active flag are copies of the
// group's: the evaluations and the session lists read them from here.
class TBOGruppeTermin : public TBONamed {
  VELMORA_DATA_CLASS(TBOGruppeTermin, TBONamed, "BOGruppe")

public:
  explicit TBOGruppeTermin(const QDate& today = QDate::currentDate());
  int GruppeArtId = -1;
  QString GruppeArtName;
  int Einheit = 1;
  int BetreuerId = -1;
  QString BetreuerName;
  QDate Datum;
  QString Anmerkung;
  bool IstAktiv = false;
  int GruppeInformationId = -1;              // -1: none (stored as null)
  QString GruppeInformationKurzbezeichnung;  // read only
};

// Dates by day, equal days by name (case ignored), kept so after every Add.
class TBOGruppeTerminListe : public TBOList {
public:
  void Add(TDataObject* object) override;
  using TBOList::Add;
  TBOGruppeTermin* Termin(int index) const { return At<TBOGruppeTermin>(index); }
  int LookupIndexForId(int id) const;
  // After a date changed its day.
  void SortByDate();
};

// A participant of a group. Id is the client's key.
class TBOKlientGruppe : public TBOBase {
  VELMORA_DATA_CLASS(TBOKlientGruppe, TBOBase, "BOGruppe")

public:
  TBOKlientGruppe();
  QString Name;  // the client display text
  QString Vorname;
  QString Nachname;
  QString Nummer;
  QString TelefonNummer;
  QString Studienrichtung;
  int Semester = -1;   // -1: none (prospective students)
  int PosInList = -1;  // 1-based order in the group; -1 until added
};

// The participants in their order. Add gives a participant without a
// position the one after the highest.
class TBOKlientGruppeList : public TBOList {
public:
  void Add(TDataObject* object) override;
  using TBOList::Add;
  TBOKlientGruppe* Klient(int index) const { return At<TBOKlientGruppe>(index); }
  bool ExistsId(int klientId) const { return LookupIndexForId(klientId) >= 0; }
  int LookupIndexForId(int klientId) const;
  // Positions 1, 2, 3, ... in the list's order.
  void Renumber();
};

// That a participant attended a date.
class TBOGruppeKontakt : public TBOBase {
  VELMORA_DATA_CLASS(TBOGruppeKontakt, TBOBase, "BOGruppe")

public:
  TBOGruppeKontakt();
  int GruppeTerminId = -1;
  int KlientId = -1;
  QString Anmerkung;
  QString KlientName;    // read only
  QString KlientNummer;  // read only
};

class TBOGruppeKontaktListe : public TBOList {
public:
  TBOGruppeKontakt* Kontakt(int index) const { return At<TBOGruppeKontakt>(index); }
  TBOGruppeKontakt* AddKontakt(int terminId, int klientId);
  TBOGruppeKontakt* Lookup(int terminId, int klientId) const;
  int IndexOf(int terminId, int klientId) const;
};

// A group with its dates and participants. Kind, leader, active flag and key
// reach every date; a new designation renames every date.
class TBOGruppeInformation : public TBOBase {
  VELMORA_DATA_CLASS(TBOGruppeInformation, TBOBase, "BOGruppe")

public:
  TBOGruppeInformation();

  void SetId(int id) override;
  const QString& Kurzbezeichnung() const { return m_kurzbezeichnung; }
  void SetKurzbezeichnung(const QString& value);
  int GruppeArtId() const { return m_gruppeArtId; }
  void SetGruppeArtId(int id);
  int BetreuerId() const { return m_betreuerId; }
  void SetBetreuerId(int id);
  bool IstAktiv() const { return m_istAktiv; }
  void SetIstAktiv(bool value);

  QString GruppeArtName;
  QString LaufzeitVon;
  QString LaufzeitBis;
  QString BetreuerName;
  QString Wochentage;
  QString Uhrzeit;
  QString Namenskurzzeichen;
  int LaufendeNummer = 0;  // the number in the name of the last date added

  TBOGruppeTerminListe& TerminListe() { return m_termine; }
  const TBOGruppeTerminListe& TerminListe() const { return m_termine; }
  TBOKlientGruppeList& KlientListe() { return m_klienten; }
  const TBOKlientGruppeList& KlientListe() const { return m_klienten; }
  // Copies of what was removed since the last save, deleted by the next.
  const TBOGruppeTerminListe& GeloeschteTermine() const { return m_geloeschteTermine; }
  const TBOKlientGruppeList& GeloeschteKlienten() const { return m_geloeschteKlienten; }
  void ClearGeloeschte();

  // A new date named after the group with the next running number.
  TBOGruppeTermin* AddTermin(int einheit, const QDate& datum);
  void DeleteTermin(const TBOGruppeTermin* termin);
  TBOKlientGruppe* AddKlient(int klientId, const QString& name);
  void DeleteKlient(const TBOKlientGruppe* klient);
  // Moves a participant to another place in the order and numbers them anew.
  void MoveKlient(int from, int to);
  TBOGruppeTermin* LastAddedTermin() const { return m_lastAddedTermin; }
  TBOKlientGruppe* LastAddedKlient() const { return m_lastAddedKlient; }

  // Whether the participants are known: read from the database or changed.
  // Only then a save writes them; a group read from a list keeps its members.
  bool KlientListeGeladen() const { return m_klientListeGeladen; }
  void SetKlientListeGeladen(bool loaded) { m_klientListeGeladen = loaded; }

protected:
  void AssignState(const TDataObject& source) override;

private:
  QString m_kurzbezeichnung;
  int m_gruppeArtId = -1;
  int m_betreuerId = -1;
  bool m_istAktiv = false;
  TBOGruppeTerminListe m_termine;
  TBOKlientGruppeList m_klienten;
  TBOGruppeTerminListe m_geloeschteTermine;
  TBOKlientGruppeList m_geloeschteKlienten;
  TBOGruppeTermin* m_lastAddedTermin = nullptr;
  TBOKlientGruppe* m_lastAddedKlient = nullptr;
  bool m_klientListeGeladen = false;
};

// The name of a date: designation, running number and day ("Lerngruppe-3-12.03.2025").
QString GruppeTerminName(const QString& kurzbezeichnung, int nummer, const QDate& datum);

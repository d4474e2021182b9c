#pragma once

// Filters over clients: masks of the client list and of quick creation, the
// number check, the search, clients without sessions, the selection by last
// counsellor and the clients without recent sessions; and the cut-off filters
// of the deletion wizard.

#include "BusinessObjects/BOKlient.h"
#include "Framework/Base/Filters.h"

// Clients whose family name, first name and number begin with the masks (empty: all).
class TEnumerateFilterKlientMask : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterKlientMask, TEnumerateFilterBase, "KlientFilters")

public:
  TEnumerateFilterKlientMask()
  {
    AddData("Vorname", &Vorname);
    AddData("Nachname", &Nachname);
    AddData("Nummer", &Nummer);
  }
  QString Vorname;
  QString Nachname;
  QString Nummer;
};

// The client list: masks, activity and sex.
class TEnumerateFilterForKlientList : public TEnumerateFilterKlientMask {
  VELMORA_DATA_CLASS(TEnumerateFilterForKlientList, TEnumerateFilterKlientMask, "KlientFilters")

public:
  TEnumerateFilterForKlientList()
  {
    AddEnumData("Status", &Status);
    AddEnumData("Geschlecht", &Geschlecht);
  }
  TActiveStatus Status = TActiveStatus::asAll;
  TFilterGeschlechtMask Geschlecht = TFilterGeschlechtMask::fgAll;
};

// The clients of the contact page's pick list by their activity: the list's
// rows without masks and without the latest counsellor.
class TEnumerateFilterKlientAuswahl : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterKlientAuswahl, TEnumerateFilterBase, "KlientFilters")

public:
  TEnumerateFilterKlientAuswahl() { AddEnumData("Status", &Status); }
  TActiveStatus Status = TActiveStatus::asOnlyActive;
};

// Inactive clients by the masks: a returning client is reactivated, not entered twice.
class TEnumerateFilterForInactiveKlients : public TEnumerateFilterKlientMask {
  VELMORA_DATA_CLASS(TEnumerateFilterForInactiveKlients, TEnumerateFilterKlientMask, "KlientFilters")
};

// Every client with exactly this number, the newest first.
class TEnumerateForNummer : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateForNummer, TEnumerateFilterBase, "KlientFilters")

public:
  TEnumerateForNummer() { AddData("Nummer", &Nummer); }
  QString Nummer;
};

// Clients whose family name, first name or pseudonym is like the pattern.
class TEnumerateFilterForKlientenSuche : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterForKlientenSuche, TEnumerateFilterBase, "KlientFilters")

public:
  TEnumerateFilterForKlientenSuche() { AddData("Pattern", &m_pattern); }
  // Typed text becomes "%TEXT%" (upper case; a % the user typed at either end is kept); empty: "%".
  void SetPattern(const QString& text);
  const QString& Pattern() const { return m_pattern; }

private:
  QString m_pattern = QStringLiteral("%");
};

// Clients entered in a period who have no session at all.
class TEnumerateFilterForKlientenNachDatum : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterForKlientenNachDatum, TEnumerateFilterBase, "KlientFilters")

public:
  TEnumerateFilterForKlientenNachDatum()
  {
    AddData("DatumVon", &DatumVon);
    AddData("DatumBis", &DatumBis);
  }
  QDate DatumVon;
  QDate DatumBis;
};

// Active clients by name and by the counsellor they saw last.
class TEnumerateFilterForLetzterBetreuer : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterForLetzterBetreuer, TEnumerateFilterBase, "KlientFilters")

public:
  TEnumerateFilterForLetzterBetreuer()
  {
    AddData("Betreuername", &m_betreuername);
    AddData("Nachname", &m_nachname);
    AddData("Vorname", &m_vorname);
  }
  // Names match from their start: the value in upper case with "%" appended.
  void SetNachname(const QString& value) { m_nachname = prefixPattern(value); }
  void SetVorname(const QString& value) { m_vorname = prefixPattern(value); }
  // The beginning of the counsellor's name, in upper case.
  void SetBetreuername(const QString& value) { m_betreuername = value.toUpper(); }
  const QString& Nachname() const { return m_nachname; }
  const QString& Vorname() const { return m_vorname; }
  const QString& Betreuername() const { return m_betreuername; }

private:
  static QString prefixPattern(const QString& value);
  QString m_betreuername;
  QString m_nachname = QStringLiteral("%");
  QString m_vorname = QStringLiteral("%");
};

// Rows dated before a cut-off.
class TEnumerateFilterByDate : public TEnumerateFilterBase {
  VELMORA_DATA_CLASS(TEnumerateFilterByDate, TEnumerateFilterBase, "KlientFilters")

public:
  TEnumerateFilterByDate() { AddData("Date", &Date); }
  QDate Date;
};

// Clients without any session on or after the cut-off whose names begin with the prefixes.
class TEnumerateFilterKlientenByExample : public TEnumerateFilterByDate {
  VELMORA_DATA_CLASS(TEnumerateFilterKlientenByExample, TEnumerateFilterByDate, "KlientFilters")

public:
  TEnumerateFilterKlientenByExample()
  {
    AddData("PrefixVorname", &m_prefixVorname);
    AddData("PrefixNachname", &m_prefixNachname);
  }
  void SetPrefixVorname(const QString& value) { m_prefixVorname = value.trimmed(); }
  void SetPrefixNachname(const QString& value) { m_prefixNachname = value.trimmed(); }
  const QString& PrefixVorname() const { return m_prefixVorname; }
  const QString& PrefixNachname() const { return m_prefixNachname; }

private:
  QString m_prefixVorname;
  QString m_prefixNachname;
};

// Records before a cut-off whose designation begins with a prefix (empty: all).
class TEnumerateFilterBezeichnungByExample : public TEnumerateFilterByDate {
  VELMORA_DATA_CLASS(TEnumerateFilterBezeichnungByExample, TEnumerateFilterByDate, "KlientFilters")

public:
  TEnumerateFilterBezeichnungByExample() { AddData("Bezeichnung", &m_bezeichnung); }
  void SetBezeichnung(const QString& value) { m_bezeichnung = value.trimmed(); }
  const QString& Bezeichnung() const { return m_bezeichnung; }

private:
  QString m_bezeichnung;
};

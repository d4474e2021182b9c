#pragma once

// The pages "Studium", "Sonstiges" and "Sitzungen" of the client's master data.

#include "BusinessObjects/BOKlient.h"
#include "Framework/Base/StringList.h"
#include "UserInterface/DlgKlientBase.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QToolButton;
class QTreeWidget;

// Page "Studium": study status and start, the chosen fields of study, earlier
// studies, goal and changes.
class TDlgKlientInfoStudium : public TDlgKlientInfoBase {
  Q_OBJECT

public:
  explicit TDlgKlientInfoStudium(QWidget* owner = nullptr);
  bool InfoIsValid() const override;
  void UpdateKlient() override;
  void StammblattAusfuellen(TKlientenStammblatt& blatt) const override;
  void PageShown() override;

  // The client's chosen and removed studies.
  TBOGewaehlteStudiumListe& GewaehlteStudien() const;
  TBOGewaehlteStudiumListe& GeloeschteStudien() const;
  void AddStudium();
  void RemoveStudium();
  void SearchStudienrichtung();

  enum { stWerber, stUnbekannt, stStudent };  // positions in edStatus

  QComboBox* edStatus = nullptr;
  QCheckBox* cbFertig = nullptr;
  QWidget* pnBeginn = nullptr;
  QLineEdit* edStudienjahr = nullptr;
  QLineEdit* edBeginnDatum = nullptr;
  QWidget* pnStudium = nullptr;
  QComboBox* edStudienrichtung = nullptr;
  QToolButton* btnSuche = nullptr;
  QToolButton* btnStudienrichtungen = nullptr;
  QCheckBox* cbHauptfach = nullptr;
  QCheckBox* cbPflichtkombination = nullptr;
  QPushButton* btnHinzufuegen = nullptr;
  QTreeWidget* lvStudien = nullptr;
  QPushButton* btnEntfernen = nullptr;
  QPlainTextEdit* mmAlteStudien = nullptr;
  QComboBox* edZiel = nullptr;
  QComboBox* edWechsel = nullptr;

protected:
  void LoadChoiceLists() override;
  void ShowKlient() override;
  void hideEvent(QHideEvent* event) override;

private:
  void applyVisibility();
  void updateButtons();
  void showStudien();
  void resetCheckBoxes();
  bool hasMainSubject() const;
  void openCatalogue();

  TStringList m_richtungen;
  TDateChecker m_dateChecker;
};

// Page "Sonstiges": referrals, notes, earlier groups, information given and agreements.
class TDlgKlientInfoSonstiges : public TDlgKlientInfoBase {
  Q_OBJECT

public:
  explicit TDlgKlientInfoSonstiges(QWidget* owner = nullptr);
  void UpdateKlient() override;
  void StammblattAusfuellen(TKlientenStammblatt& blatt) const override;

  QLineEdit* edInternUeberwiesenAn = nullptr;
  QLineEdit* edExternUeberwiesenAn = nullptr;
  QPlainTextEdit* mmAnmerkungen = nullptr;
  QLineEdit* edInterneGruppenteilnahme = nullptr;
  QLineEdit* edAufklaerung = nullptr;
  QPlainTextEdit* mmSonstigeRahmenbedingungen = nullptr;

protected:
  void ShowKlient() override;
};

// Page "Sitzungen": every session of the client, single and in groups, read only.
class TDlgKlientInfoSitzung : public TDlgKlientInfoBase {
  Q_OBJECT

public:
  explicit TDlgKlientInfoSitzung(QWidget* owner = nullptr);
  void PageShown() override;
  void StammblattAusfuellen(TKlientenStammblatt& blatt) const override;

  // Shows the sessions of the kind of the selected tab ("Alle Kontakte",
  // "Einzelkontakte", "Gruppenkontakte"), sorted by date.
  void ApplyFilter();
  // Sorts by a column; the same column again turns the order round.
  void SortByColumn(int column);
  void CopyToClipboard() const;
  const TBOSitzungList& AlleSitzungen() const { return m_alleSitzungen; }
  // The topics of the client's single sessions with their counts.
  const TStringList& HauptThemen() const { return m_hauptThemen; }

  QTableWidget* Grid = nullptr;
  QTabBar* Filter = nullptr;

protected:
  void ShowKlient() override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void writeRows();
  void fitColumns();

  TBOSitzungList m_alleSitzungen;
  TStringList m_hauptThemen;
  std::vector<const TBOSitzung*> m_shown;
  int m_lastColumn = -1;
  bool m_ascending = true;
};

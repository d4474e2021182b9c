#pragma once

// "Klientenstammdaten": the client's whole record on four pages, and its
// first page "Person".

#include "BusinessObjects/BOKlient.h"
#include "UserInterface/DlgKlientBase.h"
#include "UserInterface/KlientenStammblatt.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QToolButton;
class TBOOrt;

// Page "Person": name, identity, address, contact, doctors and counsellor.
class TDlgKlientPerson : public TDlgKlientInfoBase {
  Q_OBJECT

public:
  explicit TDlgKlientPerson(QWidget* owner = nullptr);
  bool InfoIsValid() const override;
  void UpdateKlient() override;
  void StammblattAusfuellen(TKlientenStammblatt& blatt) const override;
  void PageShown() override;

  // The place typed: an existing one (its key), none (-1), or new (-1, both texts filled).
  int OrtIdOfInput() const;
  QString PLZText() const;
  QString OrtText() const;
  // The list position a new place gets.
  int NextOrtPosition() const;

  QLineEdit* edPseudonym = nullptr;
  QLineEdit* edNachname = nullptr;
  QComboBox* edVorname = nullptr;
  QLineEdit* edAnlageDatum = nullptr;
  QLineEdit* edNummer = nullptr;
  QComboBox* edFamilienstand = nullptr;
  QComboBox* edGeschlecht = nullptr;
  QLineEdit* edGeburtsdatum = nullptr;
  QComboBox* edStaatsbuergerschaft = nullptr;
  QLineEdit* edPasswort = nullptr;
  QComboBox* edStrasse = nullptr;
  QComboBox* edPLZ = nullptr;
  QComboBox* edOrt = nullptr;
  QToolButton* btnOrte = nullptr;
  QPlainTextEdit* edTelefon = nullptr;
  QPlainTextEdit* edEMail = nullptr;
  QLineEdit* edMedikamente = nullptr;
  QLineEdit* edBefunde = nullptr;
  QLineEdit* edInBehandlungBei = nullptr;
  QLineEdit* edInformationsQuelle = nullptr;
  QComboBox* edBetreuer = nullptr;
  QToolButton* btnBetreuer = nullptr;
  QCheckBox* cbAktiv = nullptr;
  QLineEdit* edHinweis = nullptr;
  QLabel* lblPseudonym = nullptr;
  QLabel* lblNachname = nullptr;
  QLabel* lblNummer = nullptr;

protected:
  void LoadChoiceLists() override;
  void ShowKlient() override;

private:
  void markRequired();
  void fillOrtFromPLZ();
  void fillPLZFromOrt();
  void openCatalogue(bool orte);
  void applyAddressVisibility();

  TBOList m_orte;
  TDateChecker m_geburtsdatumChecker;
  TDateChecker m_anlageDatumChecker;
  QList<QWidget*> m_addressRow;
};

// "Klientenstammdaten": pages "Person", "Studium", "Sonstiges" and "Sitzungen".
class TDlgKlientStammdaten : public TDlgKlientBase {
  Q_OBJECT

public:
  explicit TDlgKlientStammdaten(QWidget* owner = nullptr);
  ~TDlgKlientStammdaten() override;

  // Opens the record of the client (-1: a new one) on the page given
  // (0 "Person", 1 "Studium", 2 "Sonstiges", 3 "Sitzungen").
  static int Execute(QWidget* owner, int klientId, int pageIndex = 0);

  QString GetNachname() const override;
  QString GetNummer() const override;
  QString GetVorname() const override;
  int GetKlientId() const override;
  void SetNachname(const QString& value) override;
  void SetNummer(const QString& value) override;
  void SetVorname(const QString& value) override;

  // Loads the client (-1: a new one) and hands it to every page.
  void SetKlientId(int klientId);
  void SetPageIndex(int index);
  // Every page into the client, then place and client in one unit of work; stays open.
  // False when another workstation changed or deleted the client meanwhile and the
  // user chose to keep editing or to see what is stored now.
  bool Uebernehmen();
  // Buttons and their hint after a change.
  void UpdateActions();
  bool GetDataInDlgIsDirty() const override;
  QString IncompletePages() const;
  // The record sheet of the client as the pages stand, typed input not yet taken over included.
  TKlientenStammblatt Stammblatt() const;
  // "Ex&cel": the record sheet filled into a template the user picks, opened
  // in the spreadsheet program. False when the user cancelled.
  bool ExportStammblatt();

  TBOKlientFull& Klient() { return *m_klient; }
  TDlgKlientPerson* Person() const { return m_person; }
  TDlgKlientInfoBase* Page(int index) const { return m_pages.value(index); }

  QTabBar* tcPages = nullptr;
  QStackedWidget* pnDisplayArea = nullptr;
  QPushButton* btnExcel = nullptr;
  QWidget* pnOk = nullptr;
  QPushButton* btnOk = nullptr;
  QWidget* pnUebernehmen = nullptr;
  QPushButton* btnUebernehmen = nullptr;
  QPushButton* btnAbbrechen = nullptr;

protected:
  void FirstTimeFullyVisible() override;

private:
  void showPage(int index);

  std::unique_ptr<TBOKlientFull> m_klient;
  TDlgKlientPerson* m_person = nullptr;
  QList<TDlgKlientInfoBase*> m_pages;
  int m_pageIndex = 0;
};

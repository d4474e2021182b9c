#pragma once

// Creating a client while entering a session or a group: first the inactive
// clients that match the typed name are offered ("Klientenauswahl"), then a
// short dialog creates the client ("Schnellanlage eines Klienten") or the full one does.

#include "BusinessObjects/BOKlient.h"
#include "Framework/Base/StringList.h"
#include "UserInterface/DlgKlientBase.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

enum class TDlgActionChosen { dacNoResult, dacActivate, dacCreateNew, dacCancel };

// "Klientenauswahl": a returning client is reactivated instead of being entered twice.
class TDlgActivateInactiveKlients : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgActivateInactiveKlients(QWidget* owner = nullptr);

  // The client for a typed text: an inactive one that matches and is reactivated,
  // or a new one from the dialog that create makes. On success name becomes the
  // client's display text; -1 when the user cancelled.
  static int CreateNewClientAndGetId(QWidget* owner, QString& name, bool checkInactive,
                                     const TDlgKlientBase::Factory& create);
  // The inactive clients whose names and number begin with the parts of the typed text.
  static void FindInactive(const QString& name, TBOList& found);
  // Makes the client active again, leaving everything else as stored.
  static void ActivateClient(int id);

  void SetKlienten(const TBOList& klienten);
  TDlgActionChosen ActionChosen() const { return m_actionChosen; }
  int ChosenId() const { return m_chosenId; }

  QLabel* lblAnzahl = nullptr;
  QListWidget* lbKlienten = nullptr;
  QPushButton* btnAktivieren = nullptr;
  QPushButton* btnNeu = nullptr;
  QPushButton* btnAbbrechen = nullptr;

private:
  TDlgActionChosen m_actionChosen = TDlgActionChosen::dacCancel;
  int m_chosenId = -1;
};

// "Schnellanlage eines Klienten": the fields needed to count a client from the first session on.
class TDlgKlientQuickCreate : public TDlgKlientBase {
  Q_OBJECT

public:
  explicit TDlgKlientQuickCreate(QWidget* owner = nullptr);

  QString GetNachname() const override;
  QString GetNummer() const override;
  QString GetVorname() const override;
  int GetKlientId() const override;
  void SetNachname(const QString& value) override;
  void SetNummer(const QString& value) override;
  void SetVorname(const QString& value) override;

  void LoadFromDatabase() override;
  // Marks what is missing and enables OK when nothing is.
  void UpdateActions();
  // Saves client and main study in one unit of work; closes on success.
  void ActOkExecute();

  // Keys of the fixed entries of the study choice.
  static constexpr int kWerber = 0;
  static constexpr int kUnbekannt = -2;

  QLineEdit* edName = nullptr;
  QLineEdit* edVorname = nullptr;
  QLineEdit* edNummer = nullptr;
  QLineEdit* edGeburtsdatum = nullptr;
  QLineEdit* edErstgespraech = nullptr;
  QComboBox* edFamilienstand = nullptr;
  QComboBox* edGeschlecht = nullptr;
  QComboBox* edHauptbetreuer = nullptr;
  QComboBox* edStudienrichtung = nullptr;
  QToolButton* btnSuche = nullptr;
  QToolButton* btnStudienrichtungen = nullptr;
  QLineEdit* edSemester = nullptr;
  QCheckBox* cbFertig = nullptr;
  QLineEdit* edPasswort = nullptr;
  QPlainTextEdit* mmEMail = nullptr;
  QPlainTextEdit* mmTelefon = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnAbbrechen = nullptr;

private:
  void loadStudienrichtungen();
  void fillStudienrichtungen();
  void searchStudienrichtung();
  void buildKlient();
  bool dateOk(QLineEdit* edit, TDateChecker& checker) const;

  std::unique_ptr<TBOKlientFull> m_klient;
  TBOGewaehltesStudium m_studium;  // the main study
  TDateChecker m_geburtsdatumChecker;
  TDateChecker m_erstgespraechChecker;
  TStringList m_richtungen;
};

#pragma once

// The page "&Klient" of "Einzelsitzung": the client chooser, the client's
// single contacts and the editor of one contact, and the printed contact record.

#include "BusinessObjects/BOKlient.h"
#include "Framework/Screens/EditingHelpers.h"
#include "UserInterface/DlgOutreach.h"

#include <QPointer>
#include <QSet>

class QPrinter;
class QSortFilterProxyModel;
class QTabBar;
class QToolButton;
class TEditableLabelManager;
class TMySpecialEdit;

// The client chooser: a pick list of clients typed into (it offers the clients
// whose display text, number, name or code word holds the typed text), tabs
// for active, inactive or all clients, the searches, quick and full creation,
// the way into the master data, and what the counsellor needs to know of the
// chosen client; telephone, e-mail, code word and note are edited in place.
class TDlgEinzelkontaktSelector : public TDlgSelectorBase {
  Q_OBJECT

public:
  explicit TDlgEinzelkontaktSelector(QWidget* owner = nullptr);
  ~TDlgEinzelkontaktSelector() override;

  const TClassInfo& GetSelectorBOClass() const override;
  const TClassInfo& GetSelectorFilterClass() const override;
  void Initialize() override;
  void LoadFromDatabase() override;
  void FillSelectionInfo(TSelectionInfo& selection) override;
  void DoActualLookup(TSelectionInfo& selection) override;
  void AfterLookup() override;
  bool GetSelectionIsValid() const override { return Selection().SelectedId != -1; }
  void UpdateRights() override;
  void SetDisplayEnabled(bool enabled);

  // The chosen client; Id -1 while none is.
  TBOKlientShort* GetBOKlient() const { return static_cast<TBOKlientShort*>(BOSelected()); }
  // The tab of the activity status: 0 active, 1 inactive, 2 all.
  void SelectActivity(int tab);
  // The keys of the listed clients that the text finds, as the pick list offers them.
  QSet<int> Matching(const QString& text);
  void UpdateDisplayArea();
  void ClearDisplayArea();

  void Klientensuche();
  void LetzterBetreuer();
  void Anlegen(bool vollanlage);
  void Stammdaten(int page);
  void EditPasswort();
  void EditHinweis();
  // Makes the counsellor the chosen client's main counsellor.
  void SetHauptbetreuer(int betreuerId);

  QTabBar* tcAktivitaet = nullptr;
  QToolButton* btnLetzterBetreuer = nullptr;
  QToolButton* btnSchnellanlage = nullptr;
  QToolButton* btnVollanlage = nullptr;
  QLabel* lblStammdaten = nullptr;
  QList<QToolButton*> btnSeiten;  // Person, Studium, Sonstiges, Sitzungen
  QAction* ActLetzterBetreuer = nullptr;
  QAction* ActSchnellanlage = nullptr;
  QAction* ActVollanlage = nullptr;
  QList<QAction*> ActSeiten;
  QLabel* lblTelefonCaption = nullptr;
  QWidget* pnTelefon = nullptr;
  QLabel* lblTelefon = nullptr;
  QLabel* lblEmailCaption = nullptr;
  QWidget* pnEmail = nullptr;
  QLabel* lblEmail = nullptr;
  QToolButton* btnTelefonNeu = nullptr;
  QToolButton* btnEmailNeu = nullptr;
  QLabel* lblSemester = nullptr;
  QLabel* lblHauptrichtung = nullptr;
  QLabel* lblGeburtsdatumCaption = nullptr;
  QLabel* lblGeburtsdatum = nullptr;
  QLabel* lblKennwortCaption = nullptr;
  QLabel* lblKennwort = nullptr;
  QToolButton* btnKennwort = nullptr;
  QLabel* lblHinweisCaption = nullptr;
  QLabel* lblHinweis = nullptr;
  QToolButton* btnHinweis = nullptr;
  TEditableLabelManager* TelefonManager = nullptr;
  TEditableLabelManager* EmailManager = nullptr;
  QPointer<TMySpecialEdit> PasswortEdit;
  QPointer<TMySpecialEdit> HinweisEdit;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The constructor in its parts.
  void buildChooser();
  void buildButtons();
  void buildInfo();
  void layOut();
  void wire();
  void activityChanged(int tab);
  void textEdited(const QString& text);
  // Lists the client when the pick list does not hold it yet, and selects it.
  void choose(int id, const QString& name, bool isNew);
  // Saves the chosen client's short view after a change in place; the display shows what is stored.
  void saveKlient(const std::function<void(TBOKlientShort&)>& change);
  TMySpecialEdit* openEditor(QLabel* label, QToolButton* button, const QString& text,
                             const std::function<void(TBOKlientShort&, const QString&)>& store);
  void updateActions();
  bool mayEditKlienten() const;

  TBOKlientList m_klienten;
  QSortFilterProxyModel* m_offered = nullptr;
  QSet<int> m_matching;
  int m_activity = 0;
  int FLastSelStart = 0;
  int FLastSelLength = 0;
  bool m_displayEnabled = true;
};

// The editor of one contact: date, units, counsellor (with the button that
// makes it the client's main counsellor), topic, kind of counselling and of
// appointment in a row; methods and note below, with what was typed before.
class TDlgEinzelkontaktDetail : public TDlgFeldDetail {
  Q_OBJECT

public:
  explicit TDlgEinzelkontaktDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  QString Problem() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;

  // The owner makes the counsellor the client's main counsellor.
  std::function<void(int newBetreuerId)> OnHauptbetreuer;

  QLineEdit* edDatum = nullptr;
  QLineEdit* edEinheit = nullptr;
  QComboBox* cbBetreuer = nullptr;
  QToolButton* btnHauptbetreuer = nullptr;
  QAction* ActHauptbetreuer = nullptr;
  QComboBox* cbThema = nullptr;
  QComboBox* cbBeratungsart = nullptr;
  QComboBox* cbTermin = nullptr;
  QLabel* lblMethode = nullptr;
  QComboBox* cbMethode = nullptr;
  QLabel* lblAnmerkung = nullptr;
  QComboBox* cbAnmerkung = nullptr;

protected:
  void AfterChange() override;

private:
  TDateChecker m_dateChecker;
  TAutoCompleteHelper m_autoComplete;
};

// The contacts of the chosen client, newest first, with the editor below.
class TDlgEinzelkontakt : public TDlgColumnSortableBase {
  Q_OBJECT

public:
  explicit TDlgEinzelkontakt(QWidget* owner = nullptr);
  void Initialize() override;
  const TClassInfo* GetBOClass() const override;
  const TClassInfo& GetEnumerateFilterClass() const override;
  void SetupGridColumns() override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  std::unique_ptr<TDlgSelectorBase> CreateSelector() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  void SetInputStatus(InputStatus status) override;
  void SaveToDatabase(TBOBase& bo) override;
  void SelectorChanged(const TSelectionInfo& selection) override;
  void UpdateRights() override;

  TDlgEinzelkontaktSelector* KlientSelector() const;
  TDlgEinzelkontaktDetail* KontaktDetail() const;
  // Prints the chosen client's contact record on the printer (set up by the caller).
  void PrintKlient(QPrinter& printer);
  // The print dialog, then the record on the printer chosen there.
  void Drucken();
  void Druckvorschau();
  // The date the last contact taken over in this page had (invalid: none yet).
  QDate LastUsedDate() const { return FLastUsedDate; }

  QToolButton* btnDrucken = nullptr;
  QToolButton* btnVorschau = nullptr;
  QAction* ActDrucken = nullptr;
  QAction* ActVorschau = nullptr;

private:
  void updatePrintActions();
  // A4 at the resolution the page printer is laid out for.
  static void preparePrinter(QPrinter& printer);

  QDate FLastUsedDate;
};

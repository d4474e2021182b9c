#pragma once

// The page "&18plus": study-checker sessions at schools, chosen by a period
// and by counsellors, themes, schools and kinds of counselling.

#include "UserInterface/DlgOutreach.h"

class QListWidget;
class QPushButton;
class QToolButton;
class TDateChecker;
class TFilterStudienchecker;

// The period and four check lists; the pick list of the base stays hidden.
class TDlgStudienCheckerSelector : public TDlgSelectorBase {
  Q_OBJECT
public:
  explicit TDlgStudienCheckerSelector(QWidget* owner = nullptr);
  ~TDlgStudienCheckerSelector() override;
  void LoadFromDatabase() override;
  void FillSelectionInfo(TSelectionInfo& selection) override;
  void DoActualLookup(TSelectionInfo&) override {}
  bool GetSelectionIsValid() const override;
  void SetFocusToFirstControl() override;
  void InformAboutNewBO(const TBOBase& bo) override;
  // The filter of the last selection.
  const TFilterStudienchecker& Filter() const { return *m_filter; }
  // "Aktuell" (true) and "Vorjahr": the whole current or previous year.
  void SelectYear(bool current, const QDate& today = QDate::currentDate());

  QLabel* lblVon = nullptr;
  QLineEdit* edVon = nullptr;
  QLabel* lblBis = nullptr;
  QLineEdit* edBis = nullptr;
  QPushButton* btnAktuell = nullptr;
  QPushButton* btnVorjahr = nullptr;
  QListWidget* lbBetreuer = nullptr;
  QListWidget* lbThemen = nullptr;
  QListWidget* lbSchulen = nullptr;
  QListWidget* lbBeratungsarten = nullptr;

private:
  QListWidget* addList(const char* name, const QString& caption, const QString& what);
  std::unique_ptr<TFilterStudienchecker> m_filter;
  std::shared_ptr<TDateChecker> m_checkVon;
  std::shared_ptr<TDateChecker> m_checkBis;
  QList<QListWidget*> m_lists;
  QList<QLabel*> m_captions;
  QList<QPair<QToolButton*, QToolButton*>> m_buttons;  // "Alle", "Keine"
};

// One session: date, units, age, head counts, counsellor, school, theme, kind.
class TDlgStudienCheckerDetail : public TDlgKopfzahlDetail {
  Q_OBJECT
public:
  explicit TDlgStudienCheckerDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  QString Problem() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;
  // Adds a school the list does not name yet.
  void AddSchule(const QString& schule);

  QLineEdit* edDatum = nullptr;
  QLineEdit* edEinheit = nullptr;
  QComboBox* edBetreuer = nullptr;
  QComboBox* edSchule = nullptr;
  QComboBox* edThema = nullptr;

private:
  std::shared_ptr<TDateChecker> m_dateChecker;
};

class TDlgStudienChecker : public TDlgKopfzahlListe {
  Q_OBJECT
public:
  explicit TDlgStudienChecker(QWidget* owner = nullptr);
  const TClassInfo* GetBOClass() const override;
  const TClassInfo& GetEnumerateFilterClass() const override;
  void SetupGridColumns() override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  std::unique_ptr<TDlgSelectorBase> CreateSelector() override;
  void SelectorChanged(const TSelectionInfo& selection) override;
  void SaveToDatabase(TBOBase& bo) override;
  void SetInputStatus(InputStatus status) override;
  QList<QStringList> ExportRows() const override;

private:
  // What the last accepted entry had: a new entry starts with it.
  QDate m_lastDatum;
  int m_lastThemaId = -1;
  int m_lastBeratungsartId = -1;
};

#pragma once

// The main window's page "&Gruppensitzung": the attendance matrix of the
// groups, their dates by leader and an overview of who came when.

#include "UserInterface/DlgMultiSitzung.h"
#include "UserInterface/DlgOutreach.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTimer;
class QTreeWidget;
class TDateChecker;

// The group pages under one tab row; the tab stays while the shown page holds
// unsaved input.
class TDlgGruppensitzung : public TDlgMultiSitzung {
  Q_OBJECT

public:
  explicit TDlgGruppensitzung(QWidget* owner = nullptr);
  // Each page loads itself when it is shown.
  void LoadFromDatabase() override {}

protected:
  void RegisterPages(TPageController& pages) override;
};

// The leader and the period of the dates listed.
class TDlgGruppenleiterSelector : public TDlgSelectorBase {
  Q_OBJECT

public:
  explicit TDlgGruppenleiterSelector(QWidget* owner = nullptr);
  ~TDlgGruppenleiterSelector() override;
  const TClassInfo& GetSelectorBOClass() const override;
  const TClassInfo& GetSelectorFilterClass() const override;
  void LoadFromDatabase() override;
  bool GetSelectionIsValid() const override { return Selection().SelectedId != -1; }
  // The period; a text that is no date finds nothing at that end.
  QDate Von() const;
  QDate Bis() const;

  QLabel* lblVon = nullptr;
  QLineEdit* edVon = nullptr;
  QLabel* lblBis = nullptr;
  QLineEdit* edBis = nullptr;

private:
  std::shared_ptr<TDateChecker> m_checkVon;
  std::shared_ptr<TDateChecker> m_checkBis;
};

// A group date as the leader view corrects it: day, kind and leader.
class TDlgAnsichtGruppenTermineDetail : public TDlgKopfzahlDetail {
  Q_OBJECT

public:
  explicit TDlgAnsichtGruppenTermineDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  QString Problem() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;

  QLineEdit* edDatum = nullptr;
  QComboBox* edGruppeArt = nullptr;
  QComboBox* edBetreuer = nullptr;

private:
  std::shared_ptr<TDateChecker> m_dateChecker;
};

// "Ansicht Gruppentermine nach Gruppenleiter": the dates a leader held in a
// period, of every group. Dates are made in the matrix, not here.
class TDlgAnsichtGruppenleiter : public TDlgKopfzahlListe {
  Q_OBJECT

public:
  explicit TDlgAnsichtGruppenleiter(QWidget* owner = nullptr);
  const TClassInfo* GetBOClass() const override;
  const TClassInfo& GetEnumerateFilterClass() const override;
  void SetupGridColumns() override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  std::unique_ptr<TDlgSelectorBase> CreateSelector() override;
  bool GetNewAllowed() const override { return false; }
  void SetInputStatus(InputStatus status) override;
  void AdjustFilter(TEnumerateFilterBase& filter) override;
  void LoadFromDatabase() override;
  bool ConfirmDelete(const TBOBase& bo) override;
  // Datum, Gruppeart, Betreuer and the topic of the group kind.
  QList<QStringList> ExportRows() const override;

private:
  QHash<int, QString> m_themen;  // topic name by group kind
};

// "Gruppenübersicht": the groups of a kind with their dates in a period and
// who attended each.
class TDlgGruppenUebersicht : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgGruppenUebersicht(QWidget* owner = nullptr);
  ~TDlgGruppenUebersicht() override;
  void LoadFromDatabase() override;
  void RefreshData() override { LoadFromDatabase(); }
  // Fills the tree for the chosen kind and period.
  void Rebuild();
  // "Laufendes Jahr" (true) and "Vorjahr".
  void SelectYear(bool current, const QDate& today = QDate::currentDate());

  QComboBox* edGruppeArt = nullptr;
  QLineEdit* edVon = nullptr;
  QLineEdit* edBis = nullptr;
  QPushButton* btnLaufendesJahr = nullptr;
  QPushButton* btnVorjahr = nullptr;
  QTreeWidget* edData = nullptr;
  QTimer* Timer = nullptr;

private:
  std::shared_ptr<TDateChecker> m_checkVon;
  std::shared_ptr<TDateChecker> m_checkBis;
};

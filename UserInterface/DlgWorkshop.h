#pragma once

// The page "&Workshops": the head-count entries of one workshop.

#include "UserInterface/DlgKataloge.h"
#include "UserInterface/DlgOutreach.h"

class TDateChecker;

// A workshop in its own dialog: name, date, counsellor, theme, active.
class TDlgWorkshopTerminDetail : public TDlgNamedDetailWithExtra {
  Q_OBJECT
public:
  explicit TDlgWorkshopTerminDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;

  QLineEdit* edDatum = nullptr;
  QComboBox* edBetreuer = nullptr;
  QComboBox* edThema = nullptr;
  QCheckBox* edAktiv = nullptr;

private:
  std::shared_ptr<TDateChecker> m_dateChecker;
};

// The workshops to choose from, with date, counsellor and theme of the chosen one.
class TDlgWorkshopKontaktSelector : public TDlgTerminSelector {
  Q_OBJECT
public:
  explicit TDlgWorkshopKontaktSelector(QWidget* owner = nullptr);
  const TClassInfo& GetSelectorBOClass() const override;

protected:
  std::unique_ptr<TBONamed> CreateTermin() override;
  int ExecuteDetail(TBONamed& termin) override;
  QStringList InfoTexts(const TBOBase& termin) const override;
};

// One entry: head counts, age, units, study status, kind of counselling; the
// kind can be kept as the user's default for new entries.
class TDlgWorkshopKontaktDetail : public TDlgKopfzahlDetail {
  Q_OBJECT
public:
  explicit TDlgWorkshopKontaktDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  QString Problem() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;

  QLineEdit* edEinheit = nullptr;
  QComboBox* edStudienstatus = nullptr;
  QToolButton* btnMakeDefault = nullptr;
  QAction* ActMakeDefault = nullptr;

protected:
  void AfterChange() override;
};

class TDlgWorkshopKontakt : public TDlgKopfzahlListe {
  Q_OBJECT
public:
  explicit TDlgWorkshopKontakt(QWidget* owner = nullptr);
  const TClassInfo* GetBOClass() const override;
  const TClassInfo& GetEnumerateFilterClass() const override;
  void SetupGridColumns() override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  std::unique_ptr<TDlgSelectorBase> CreateSelector() override;
  QList<QStringList> ExportRows() const override;
};

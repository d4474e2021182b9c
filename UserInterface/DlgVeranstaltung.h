#pragma once

// The page "&Veranstaltung": the head-count entries of one event date.

#include "UserInterface/DlgKataloge.h"
#include "UserInterface/DlgOutreach.h"

class TDateChecker;

// An event date in its own dialog: designation, date, counsellor, units,
// active, remark.
class TDlgVeranstaltungTerminDetail : public TDlgNamedDetailWithExtra {
  Q_OBJECT
public:
  explicit TDlgVeranstaltungTerminDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;
  // Why the input cannot be taken, empty when it can.
  QString Problem() const;

  QLineEdit* edDatum = nullptr;
  QComboBox* edBetreuer = nullptr;
  QLineEdit* edEinheit = nullptr;
  QCheckBox* edAktiv = nullptr;
  QLineEdit* edAnmerkung = nullptr;
  QLabel* lblHinweis = nullptr;

private:
  void changed();
  std::shared_ptr<TDateChecker> m_dateChecker;
};

// The event dates to choose from, with date, counsellor and remark of the chosen one.
class TDlgVeranstaltungKontaktSelector : public TDlgTerminSelector {
  Q_OBJECT
public:
  explicit TDlgVeranstaltungKontaktSelector(QWidget* owner = nullptr);
  const TClassInfo& GetSelectorBOClass() const override;

protected:
  std::unique_ptr<TBONamed> CreateTermin() override;
  int ExecuteDetail(TBONamed& termin) override;
  QStringList InfoTexts(const TBOBase& termin) const override;
};

// One entry: head counts, age, kind of counselling, theme, study status, remark.
class TDlgVeranstaltungKontaktDetail : public TDlgKopfzahlDetail {
  Q_OBJECT
public:
  explicit TDlgVeranstaltungKontaktDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  QString Problem() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;

  QComboBox* edThema = nullptr;
  QComboBox* edStudienstatus = nullptr;
  QLineEdit* edAnmerkung = nullptr;
};

class TDlgVeranstaltungKontakt : public TDlgKopfzahlListe {
  Q_OBJECT
public:
  explicit TDlgVeranstaltungKontakt(QWidget* owner = nullptr);
  const TClassInfo* GetBOClass() const override;
  const TClassInfo& GetEnumerateFilterClass() const override;
  void SetupGridColumns() override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  std::unique_ptr<TDlgSelectorBase> CreateSelector() override;
  QList<QStringList> ExportRows() const override;
};

/*
 * Declares the counsellor catalogue: a detail that adds a kind and an active flag to the named
 * catalogue detail, and the catalogue list that shows both as columns and creates that detail.
 */
#pragma once

#include "UserInterface/DlgKataloge.h"

// "Stammdaten Betreuer": counsellors with their kind and whether they are active.
class TDlgBetreuerDetail : public TDlgNamedDetailWithExtra {
  Q_OBJECT
public:
  explicit TDlgBetreuerDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;
  QComboBox* edBetreuerArt = nullptr;
  QCheckBox* edIstAktiv = nullptr;
};

class TDlgBetreuer : public TDlgKatalog {
  Q_OBJECT
public:
  explicit TDlgBetreuer(QWidget* owner = nullptr);
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
};

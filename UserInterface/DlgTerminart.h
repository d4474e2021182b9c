#pragma once

#include "Framework/Screens/DlgGridBase.h"

class QCheckBox;

// "Stammdaten Terminarten": the kinds of appointment; one of them is the default.
class TDlgTerminart : public TDlgStammdaten {
  Q_OBJECT

public:
  explicit TDlgTerminart(QWidget* owner = nullptr);
  const TClassInfo* GetBOClass() const override;
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;

protected:
  // Setting the default clears it on the other rows in the database; show that.
  void afterListChanged() override;
};

class TDlgTerminartDetail : public TDlgNamedDetail {
  Q_OBJECT

public:
  explicit TDlgTerminartDetail(QWidget* owner = nullptr);
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;

  QCheckBox* edStandard = nullptr;
};

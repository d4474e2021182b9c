/*
 * Shows the master data for appointment kinds, adding a "Standard" column and a detail form with a
 * check box for it. New kinds go to the end of the list order. After a change, the whole list is
 * reloaded and the row that was current before is selected again.
 */
#include "UserInterface/DlgTerminart.h"

#include "BusinessObjects/BOKataloge.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QLineEdit>

TDlgTerminart::TDlgTerminart(QWidget* owner) : TDlgStammdaten(owner)
{
  setObjectName(QStringLiteral("DlgTerminart"));
  setWindowTitle(QStringLiteral("Stammdaten Terminarten"));
}

const TClassInfo* TDlgTerminart::GetBOClass() const
{
  return &TBOTerminart::StaticClass();
}

void TDlgTerminart::SetupGridColumns()
{
  TDlgStammdaten::SetupGridColumns();
  TGridColumnInfo standard;
  standard.Caption = QStringLiteral("Standard");
  standard.Alignment = Qt::AlignHCenter;
  GridInfo() << standard;
}

QString TDlgTerminart::GetCellText(const TBOBase& bo, int column) const
{
  // Column 1 is read as the Standard column added in SetupGridColumns and shows "Ja" or "Nein".
  if (column == 1)
    return static_cast<const TBOTerminart&>(bo).IsStandard ? QStringLiteral("Ja") : QStringLiteral("Nein");
  return TDlgStammdaten::GetCellText(bo, column);
}

std::unique_ptr<TBOBase> TDlgTerminart::CreateNewItem(int)
{
  auto t = std::make_unique<TBOTerminart>();
  // Example: with a largest PosInList of 4, the new kind gets 5.
  t->PosInList = LargestPosInList() + 1;
  return t;
}

std::unique_ptr<TDlgDetailBase> TDlgTerminart::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgTerminartDetail>(this);
  detail->SetInternalBO(std::make_unique<TBOTerminart>());
  return detail;
}

void TDlgTerminart::afterListChanged()
{
  // The id is taken before the reload because reloading replaces the rows; with no current row it
  // is -1.
  const TBOBase* current = CurrentBO();
  const int id = current ? current->Id() : -1;
  Guarded([this] { TDatabaseLayer::Current()->Execute([this] { ReloadList(); }); });
  SelectRowById(id);
}

TDlgTerminartDetail::TDlgTerminartDetail(QWidget* owner) : TDlgNamedDetail(owner)
{
  edStandard = new QCheckBox(QStringLiteral("Standard"), pnName);
  edStandard->setObjectName(QStringLiteral("edStandard"));
  TPositionManager& pm = PositionManager();
  // The base rules for both panels are removed and set again here, so that the check box can sit
  // on the name panel's right edge.
  pm.RemoveRules(pnName);
  pm.RemoveRules(pnBase);
  // The panels take their width before the check box is placed against their right edge.
  pm.AddRule<TPRSnapTo>(pnBase, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(pnBase, TExtendTo::xHorizontalTotal, nullptr, 0);
  pm.AddRule<TPRSnapTo>(pnName, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(pnName, TExtendTo::xHorizontalTotal, nullptr, 0);
  pm.AddRule<TPRResizeCheckBox>(edStandard);
  pm.AddRule<TPRSnapTo>(edStandard, TSnapTo::stRight, 4);
  pm.AddRule<TPRAlignment>(edStandard, TAlignment::isBottomAlignedwith, edName);
  // The name edit stretches up to 12 before the check box.
  pm.AddRule<TPRExtent>(edName, TExtendTo::xHorizontal, edStandard, 12);
  pm.AddRule<TPRSurround>(pnName, sdVertical, 2);
  pm.AddRule<TPRSurroundSubPanels>(pnBase, sdVertical, 2);
}

void TDlgTerminartDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  edStandard->setChecked(static_cast<const TBOTerminart&>(bo).IsStandard);
}

void TDlgTerminartDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  static_cast<TBOTerminart&>(bo).IsStandard = edStandard->isChecked();
}

void TDlgTerminartDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edStandard->setChecked(false);
}

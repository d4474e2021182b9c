/*
 * A modal dialog frames an exchangeable detail panel above Accept and Cancel buttons. Execute
 * builds the detail through the factory, and SetDetail embeds it and lays it out. The detail is
 * then loaded, given bo and its saved panel settings, and shown. AcceptInto reads bo back only on
 * acceptance. The detail's OnNotification keeps Accept enabled exactly while GetValid holds, and
 * the destructor saves the panel settings.
 */
#include "Framework/DlgDetailContainer.h"

#include "Framework/DlgGridBase.h"
#include "Framework/Exceptions.h"
#include "Framework/GlobalState.h"

#include <QPushButton>
#include <QStyle>

TDlgDetailContainer::TDlgDetailContainer(QWidget* owner) : TDlgBase(owner)
{
  setModal(true);
  pnDlg = new QWidget(this);
  pnDlg->setObjectName(QStringLiteral("pnDlg"));
  pnButtons = new QWidget(this);
  pnButtons->setObjectName(QStringLiteral("pnButtons"));
  btnAccept =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Ü&bernehmen"), pnButtons);
  btnAccept->setObjectName(QStringLiteral("btnAccept"));
  btnAccept->setToolTip(QStringLiteral("Änderungen übernehmen"));
  btnAccept->setDefault(true);
  btnCancel =
      new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Verwerfen"), pnButtons);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setToolTip(QStringLiteral("Änderungen verwerfen"));
  // Validity is checked again at click time, so accept() never runs for an invalid detail.
  connect(btnAccept, &QPushButton::clicked, this, [this] {
    if (m_detail && m_detail->GetValid())
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDlgDetailContainer::~TDlgDetailContainer()
{
  // Only a container that received a detail has panel settings to save.
  if (m_detail)
    Guarded([this] { GlobalState().SavePanelSettings(m_detail->pnBase); });
}

void TDlgDetailContainer::SetDetail(TDlgDetailBase* detail)
{
  m_detail = detail;
  detail->embedInto(pnDlg);
  detail->Initialize();
  detail->OnNotification = [this] { updateAccept(); };
  detail->SetDisplayEnabled(true);
  // Grows the height by the difference between what the detail needs and pnDlg's current height,
  // and keeps the width at least 420: a dialog 300 high, with pnDlg at 250 and a need of 400,
  // becomes 450 high.
  resize(qMax(width(), 420), height() - pnDlg->height() + detail->NeededDisplaySize());

  TPositionManager& pm = PositionManager();
  // Cleared first so the rules describe only this detail. They all take effect together at
  // ApplyPositionRules.
  pm.Clear();
  pm.AddRule(new TPRResizeBitBtn(btnAccept, 5));
  pm.AddRule(new TPRResizeBitBtn(btnCancel, 5));
  pm.AddRule(new TPRSnapTo(pnDlg, TSnapTo::stLeft, 0));
  pm.AddRule(new TPRExtent(pnDlg, TExtendTo::xHorizontalTotal, nullptr, 0));
  pm.AddRule(new TPRSnapTo(pnButtons, TSnapTo::stLeft, 0));
  pm.AddRule(new TPRExtent(pnButtons, TExtendTo::xHorizontalTotal, nullptr, 0));
  pm.AddRule(new TPRSnapTo(btnCancel, TSnapTo::stRight, 2));
  pm.AddRule(new TPRPosition(btnAccept, TPosition::isLeftOf, btnCancel, 5));
  pm.AddRule(new TPRSnapTo(btnAccept, TSnapTo::stTop, 2));
  pm.AddRule(new TPRAlignment(btnCancel, TAlignment::isTopAlignedWith, btnAccept));
  pm.AddRule(new TPRSurround(pnButtons, sdVertical, 2));
  pm.AddRule(new TPREmbeddedDlg(pnDlg, detail, TSnapTo::stTop));
  pm.AddRule(new TPRPosition(pnButtons, TPosition::isBelowOf, pnDlg, 0));
  pm.AddRule(new TPRResizeDlgMinVertical(this, {pnDlg, pnButtons}));
  pm.ApplyPositionRules();
  // Sets the button's first state, before any notification arrives.
  updateAccept();
}

void TDlgDetailContainer::updateAccept()
{
  btnAccept->setEnabled(m_detail && m_detail->GetValid());
}

void TDlgDetailContainer::AcceptInto(TBOBase& bo)
{
  m_detail->ReadBO(bo);
}

int TDlgDetailContainer::Execute(QWidget* owner, const DetailFactory& detailFactory, const QString& name,
                                 const QString& caption, TBOBase& bo)
{
  auto container = Create<TDlgDetailContainer>(owner);
  container->setObjectName(name);
  container->setWindowTitle(caption);
  TDlgDetailBase* detail = detailFactory(container.get());
  container->SetDetail(detail);
  // Runs after SetDetail, so the detail is already initialized and embedded when it loads and
  // receives bo.
  detail->LoadFromDatabase();
  detail->WriteBO(bo);
  container->GlobalState().LoadPanelSettings(detail->pnBase);
  detail->GotoFirstControl();
  const int result = container->exec();
  // AcceptInto runs only for Accepted, so a discarded dialog leaves bo untouched by ReadBO.
  if (result == QDialog::Accepted)
    container->AcceptInto(bo);
  return result;
}

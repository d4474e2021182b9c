/*
 * Shows a single detail editor as a modal dialog, with an accept button and a cancel button
 * underneath. Execute is the usual entry point. It builds the container and has the factory create
 * the detail with the container as owner. It then fills the detail from the database and from the
 * business object, runs the dialog, and copies the edited values back only when the dialog is
 * accepted. SetDetail must run before any other member touches m_detail: it embeds the detail,
 * links the detail's change notifications to the accept button's enabled state, and builds the
 * layout rules.
 */
#include "Framework/Screens/DlgDetailContainer.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/DlgGridBase.h"
#include "Framework/Screens/GlobalState.h"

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
  // Validity is checked again at click time, so the dialog closes as accepted only while a detail
  // exists and reports itself valid.
  connect(btnAccept, &QPushButton::clicked, this, [this] {
    if (m_detail && m_detail->GetValid())
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TDlgDetailContainer::~TDlgDetailContainer()
{
  // A container that never received a detail saves no panel settings.
  if (m_detail)
    Guarded([this] { GlobalState().SavePanelSettings(m_detail->pnBase); });
}

void TDlgDetailContainer::SetDetail(std::unique_ptr<TDlgDetailBase> detail)
{
  // The detail is embedded while the unique_ptr still holds it; after the release, m_detail is a
  // plain pointer.
  detail->embedInto(pnDlg);
  m_detail = detail.release();  // pnDlg owns it from here
  m_detail->Initialize();
  // Every change the detail reports re-evaluates whether accepting is allowed.
  m_detail->OnNotification = [this] { updateAccept(); };
  m_detail->SetDisplayEnabled(true);
  // Keeps the height used outside pnDlg and swaps pnDlg's height for what the detail needs, with a
  // width of at least 420. Example: height 300, pnDlg 200 and a needed 250 give 300 - 200 + 250 =
  // 350.
  resize(qMax(width(), 420), height() - pnDlg->height() + m_detail->NeededDisplaySize());

  TPositionManager& pm = PositionManager();
  // Old rules are cleared so that a second SetDetail does not stack a new layout on top of the
  // previous one.
  pm.Clear();
  pm.AddRule<TPRResizeBitBtn>(btnAccept, 5);
  pm.AddRule<TPRResizeBitBtn>(btnCancel, 5);
  pm.AddRule<TPRSnapTo>(pnDlg, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(pnDlg, TExtendTo::xHorizontalTotal, nullptr, 0);
  pm.AddRule<TPRSnapTo>(pnButtons, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(pnButtons, TExtendTo::xHorizontalTotal, nullptr, 0);
  pm.AddRule<TPRSnapTo>(btnCancel, TSnapTo::stRight, 2);
  pm.AddRule<TPRPosition>(btnAccept, TPosition::isLeftOf, btnCancel, 5);
  pm.AddRule<TPRSnapTo>(btnAccept, TSnapTo::stTop, 2);
  pm.AddRule<TPRAlignment>(btnCancel, TAlignment::isTopAlignedWith, btnAccept);
  pm.AddRule<TPRSurround>(pnButtons, sdVertical, 2);
  pm.AddRule<TPREmbeddedDlg>(pnDlg, m_detail, TSnapTo::stTop);
  pm.AddRule<TPRPosition>(pnButtons, TPosition::isBelowOf, pnDlg, 0);
  // The dialog's minimum height follows the detail panel plus the button row.
  pm.AddRule<TPRResizeDlgMinVertical>(this, QList<QWidget*>{pnDlg, pnButtons});
  pm.ApplyPositionRules();
  // Sets the accept button's starting state, since no notification has arrived yet.
  updateAccept();
}

void TDlgDetailContainer::updateAccept()
{
  btnAccept->setEnabled(m_detail && m_detail->GetValid());
}

void TDlgDetailContainer::AcceptInto(TBOBase& bo)
{
  // Requires SetDetail to have run.
  m_detail->ReadBO(bo);
}

int TDlgDetailContainer::Execute(QWidget* owner, const DetailFactory& detailFactory, const QString& name,
                                 const QString& caption, TBOBase& bo)
{
  auto container = Create<TDlgDetailContainer>(owner);
  container->setObjectName(name);
  container->setWindowTitle(caption);
  container->SetDetail(detailFactory(container.get()));
  TDlgDetailBase* detail = container->Detail();
  // Pick lists load first, then the object's values are written over them, and only then are the
  // saved panel settings restored.
  detail->LoadFromDatabase();
  detail->WriteBO(bo);
  container->GlobalState().LoadPanelSettings(detail->pnBase);
  detail->GotoFirstControl();
  const int result = container->exec();
  // On cancel the caller's object is left as WriteBO found it.
  if (result == QDialog::Accepted)
    container->AcceptInto(bo);
  return result;
}

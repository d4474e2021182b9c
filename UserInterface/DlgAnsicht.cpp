/*
 * Adds a date range to the pick list of the selector screens and lists a view's records through
 * it. TDlgAnsichtSelector places two date fields below the base's pick list and parses both into
 * m_ansicht whenever either changes. FillSelectionInfo copies the picked id into m_ansicht, so
 * AnsichtSelection holds the entry and the range together. TDlgAnsichtBase creates that selector,
 * turns the range off outside browsing, and builds the list from a filter made by the concrete
 * view with the entry and range.
 */
#include "UserInterface/DlgAnsicht.h"

#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

// ===========================================================================
// TDlgAnsichtSelector

TDlgAnsichtSelector::TDlgAnsichtSelector(QWidget* owner, const TClassInfo& boClass, const TClassInfo& filterClass,
                                         const QString& label)
    : TDlgSelectorBase(owner), m_boClass(boClass), m_filterClass(filterClass)
{
  lblSelector->setText(label);
  lblVon = new QLabel(QStringLiteral("&Von"), this);
  lblVon->setObjectName(QStringLiteral("lblVon"));
  edVon = new QLineEdit(this);
  edVon->setObjectName(QStringLiteral("edVon"));
  lblVon->setBuddy(edVon);
  lblBis = new QLabel(QStringLiteral("B&is"), this);
  lblBis->setObjectName(QStringLiteral("lblBis"));
  edBis = new QLineEdit(this);
  edBis->setObjectName(QStringLiteral("edBis"));
  lblBis->setBuddy(edBis);
  SetupDateEdit(edVon, &m_vonDateChecker);
  SetupDateEdit(edBis, &m_bisDateChecker);

  // The range starts as the global report period, before any text is shown.
  TGlobalState::GetReportPeriod(true, m_ansicht.Von, m_ansicht.Bis);
  edVon->setText(m_ansicht.Von.toString(QStringLiteral("dd.MM.yyyy")));
  edBis->setText(m_ansicht.Bis.toString(QStringLiteral("dd.MM.yyyy")));
  // Both fields share one handler that reparses both dates.
  for (QLineEdit* edit : {edVon, edBis})
    connect(edit, &QLineEdit::textChanged, this, [this] { rangeChanged(); });

  // The pick list as the base places it, the range in a row below it.
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeButton>(lblVon, 0);
  pm.AddRule<TPRResizeButton>(lblBis, 0);
  // The sample text sets the field width to fit a full date with room to spare.
  pm.AddRule<TPRResizeEdit>(edVon, QStringLiteral("00.00.00000"));
  pm.AddRule<TPRResizeEdit>(edBis, QStringLiteral("00.00.00000"));
  pm.AddRule<TPRSnapTo>(lblVon, TSnapTo::stLeft, 5);
  pm.AddRule<TPRPosition>(edVon, TPosition::isBelowOf, edSelector, 5);
  pm.AddRule<TPRAlignment>(edVon, TAlignment::isLeftAlignedWith, edSelector);
  pm.AddRule<TPRAlignment>(lblVon, TAlignment::isTopAlignedWith, edVon);
  pm.AddRule<TPRPosition>(lblBis, TPosition::isRightOf, edVon, 12);
  pm.AddRule<TPRAlignment>(lblBis, TAlignment::isTopAlignedWith, edVon);
  pm.AddRule<TPRPosition>(edBis, TPosition::isRightOf, lblBis, 8);
  pm.AddRule<TPRAlignment>(edBis, TAlignment::isTopAlignedWith, edVon);
}

void TDlgAnsichtSelector::rangeChanged()
{
  // A date is taken as typed; leaving the field completes it, which changes it once more.
  auto date = [](const QLineEdit* edit) {
    const QDate d = QDate::fromString(edit->text().trimmed(), QStringLiteral("dd.MM.yyyy"));
    // Text that does not parse as a full dd.MM.yyyy date, e.g. "12.03", yields DayZero instead of
    // an invalid date.
    return d.isValid() ? d : DayZero();
  };
  m_ansicht.Von = date(edVon);
  m_ansicht.Bis = date(edBis);
  // Calling start on a running QTimer starts its interval over, so quick typing restarts it each
  // time.
  SelectionTimer->start();
}

void TDlgAnsichtSelector::FillSelectionInfo(TSelectionInfo& selection)
{
  TDlgSelectorBase::FillSelectionInfo(selection);
  // Keeps m_ansicht's entry equal to the base selection.
  m_ansicht.SelectedId = selection.SelectedId;
  m_ansicht.IsNew = selection.IsNew;
}

void TDlgAnsichtSelector::SetDisplayEnabled(bool enabled)
{
  TDlgSelectorBase::SetDisplayEnabled(enabled);
  edVon->setEnabled(enabled);
  edBis->setEnabled(enabled);
}

// ===========================================================================
// TDlgAnsichtBase

std::unique_ptr<TDlgSelectorBase> TDlgAnsichtBase::CreateSelector()
{
  return std::make_unique<TDlgAnsichtSelector>(this, GetSelectorBOClass(), GetSelectorFilterClass(),
                                               GetSelectorLabel());
}

void TDlgAnsichtBase::SetInputStatus(InputStatus status)
{
  TDlgColumnSortableBase::SetInputStatus(status);
  // Hidden while browsing, as views never create records.
  if (status == isBrowsing)
    btnLeft->hide();  // a view creates nothing
  // qobject_cast yields null for any other selector; the range can only be changed while browsing,
  // so it cannot move under a record being edited.
  if (auto* selector = qobject_cast<TDlgAnsichtSelector*>(DlgSelector()))
    selector->SetDisplayEnabled(status == isBrowsing);
}

void TDlgAnsichtBase::EnumerateList()
{
  // With the skip flag set or no record class, m_list is left as it was.
  if (m_skipEnumeration || !GetBOClass())
    return;
  const TAnsichtSelectionInfo& selection = AnsichtSelector()->AnsichtSelection();
  std::unique_ptr<TEnumerateFilterAnsichtBase> filter = CreateAnsichtFilter();
  // A bare object of the pick-list class carrying only the selected id stands for the entry in the
  // filter.
  std::unique_ptr<TBOBase> selected = GetSelectorBOClass().CreateAs<TBOBase>();
  selected->SetId(AnsichtSelector()->Selection().SelectedId);
  // asAll lets inactive records through too.
  filter->CreateInit(selected.get(), TActiveStatus::asAll, selection.Von, selection.Bis);
  // AdjustFilter gets the filter last, after the entry and range are set.
  AdjustFilter(*filter);
  // Results go into m_list, filtered for the current user.
  TDatabaseLayer::Current()->EnumerateFiltered(*GetBOClass(), filter.get(), m_list,
                                               &TGlobalState::Current()->AktuellerAnwender());
}

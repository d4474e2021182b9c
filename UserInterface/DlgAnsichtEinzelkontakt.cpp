/*
 * Provides the three views of single contacts by kind of counselling, counsellor or topic, plus
 * the detail form for editing one contact from them. The base view fixes the record class, five
 * sortable grid columns, their cell texts and the detail form; each concrete view only supplies
 * its pick-list class, label, title and filter. The detail form loads its four boxes in one
 * database call, checks the fields in order, and copies them between form and record.
 * KeepOwnBetreuer narrows a counsellor box to the current user's own counsellor when that user is
 * restricted.
 */
#include "UserInterface/DlgAnsichtEinzelkontakt.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOEinzelkontakt.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOKlient.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKlientListe.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

// One format for the grid's date column and the detail's date field.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Names ignoring case; equal names keep their order.
bool lessText(const QString& a, const QString& b)
{
  return a.compare(b, Qt::CaseInsensitive) < 0;
}

const TBOEinzelkontakt& kontakt(const TBOBase* bo)
{
  // Precondition: bo is a TBOEinzelkontakt, which holds for this grid because GetBOClass names
  // that class.
  return *static_cast<const TBOEinzelkontakt*>(bo);
}

}  // namespace

void KeepOwnBetreuer(QComboBox* box)
{
  const TBOAnwender& user = TGlobalState::Current()->AktuellerAnwender();
  // Users without restriction keep every counsellor.
  if (!user.IstEingeschraenkt)
    return;
  // Blocks signals so removing items does not report each index change.
  const QSignalBlocker block(box);
  // The selection is remembered by id and selected again after the removals.
  const int selected = TDlgBase::GetSelectedId(box);
  // Runs backwards so removals do not shift items still to check; e.g. with own counsellor 4 and
  // items 2, 4, 7, only 4 remains.
  for (int i = box->count() - 1; i >= 0; --i)
    if (box->itemData(i).toInt() != user.BetreuerId)
      box->removeItem(i);
  TDlgBase::SelectInComboBox(box, selected);
}

// ===========================================================================
// TDlgAnsichtEinzelkontaktDetail

TDlgAnsichtEinzelkontaktDetail::TDlgAnsichtEinzelkontaktDetail(QWidget* owner) : TDlgFeldDetail(owner)
{
  setObjectName(QStringLiteral("DlgAnsichtEinzelkontaktDetail"));
  cbKlient = AddCombo(QStringLiteral("&Klient"), "cbKlient", 14);
  // The filter catches F3 in the client box, see eventFilter.
  cbKlient->installEventFilter(this);
  cbKlient->setToolTip(QStringLiteral("F3: Klientensuche"));
  edDatum = new QLineEdit(pnFelder);
  edDatum->setObjectName(QStringLiteral("edDatum"));
  SetupDateEdit(edDatum, &m_dateChecker);
  // Each edit of the date text reports a change.
  connect(edDatum, &QLineEdit::textChanged, this, [this] { changed(); });
  PositionManager().AddRule<TPRResizeEdit>(edDatum, QStringLiteral("00.00.00000"));
  AddFeld(QStringLiteral("&Datum"), edDatum);
  cbBeratungsart = AddCombo(QStringLiteral("&Beratungsart"), "cbBeratungsart", 10);
  cbThema = AddCombo(QStringLiteral("&Thema"), "cbThema", 10);
  cbBetreuer = AddCombo(QStringLiteral("Be&treuer"), "cbBetreuer", 10);
  ActKlientensuche = new QAction(QStringLiteral("Klientensuche"), this);
  ActKlientensuche->setObjectName(QStringLiteral("ActKlientensuche"));
  ActKlientensuche->setToolTip(QStringLiteral("Klienten suchen (F3 in „Klient“)"));
  // The search runs through Guarded, as it does for F3.
  connect(ActKlientensuche, &QAction::triggered, this, [this] { Guarded([this] { Klientensuche(); }); });
  addAction(ActKlientensuche);
  FinishLayout();
  PositionManager().AddRule<TPRComboAtLeastItems>(cbBetreuer, 10, 20);
}

void TDlgAnsichtEinzelkontaktDetail::LoadFromDatabase()
{
  // All four boxes are filled within one Execute call.
  TDatabaseLayer::Current()->Execute([this] {
    LoadComboBox(TBOKlientShort::StaticClass(), cbKlient);
    LoadComboBox(TBOBeratungsart::StaticClass(), cbBeratungsart);
    LoadComboBox(TBOThema::StaticClass(), cbThema);
    TEnumerateFilterOnlyActiveFilter active;
    // Only active counsellors are offered.
    LoadComboBox(TBOBetreuer::StaticClass(), cbBetreuer, &active);
  });
  // Narrowing comes after loading, as loading fills the box afresh.
  KeepOwnBetreuer(cbBetreuer);
  // Clients are sorted by their shown text once loaded.
  cbKlient->model()->sort(0);
}

QString TDlgAnsichtEinzelkontaktDetail::Problem() const
{
  // Fields are checked in form order and the first message wins; an empty string means no problem.
  if (GetSelectedId(cbKlient) == -1)
    return QStringLiteral("Bitte einen Klienten wählen (F3: Klientensuche).");
  const QDate datum = DateOrInvalid(edDatum);
  // DayZero counts as no date, since the date edit uses it for an empty field.
  if (!datum.isValid() || datum == TDlgAnsichtSelector::DayZero())
    return QStringLiteral("Bitte bei „Datum“ ein Datum eintragen.");
  if (GetSelectedId(cbBeratungsart) == -1)
    return QStringLiteral("Bitte eine Beratungsart wählen.");
  if (GetSelectedId(cbThema) == -1)
    return QStringLiteral("Bitte ein Thema wählen.");
  if (GetSelectedId(cbBetreuer) == -1)
    return QStringLiteral("Bitte einen Betreuer wählen.");
  return QString();
}

void TDlgAnsichtEinzelkontaktDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  const auto& k = static_cast<const TBOEinzelkontakt&>(bo);
  SelectInComboBox(cbKlient, k.KlientId);
  SelectInComboBox(cbBetreuer, k.BetreuerId);
  SelectInComboBox(cbThema, k.ThemaId);
  SelectInComboBox(cbBeratungsart, k.BeratungsartId);
  edDatum->setText(k.Datum.toString(kDateFormat));
  // Reported after all fields are set from the record.
  changed();
}

void TDlgAnsichtEinzelkontaktDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  auto& k = static_cast<TBOEinzelkontakt&>(bo);
  k.KlientId = GetSelectedId(cbKlient);
  k.BetreuerId = GetSelectedId(cbBetreuer);
  k.ThemaId = GetSelectedId(cbThema);
  k.BeratungsartId = GetSelectedId(cbBeratungsart);
  // A partly typed date is completed by the checker before it is stored.
  k.Datum = m_dateChecker.MakeDateComplete(edDatum->text());
}

QWidget* TDlgAnsichtEinzelkontaktDetail::GetFirstControl() const
{
  return cbKlient;
}

void TDlgAnsichtEinzelkontaktDetail::ClearDisplayArea()
{
  for (QComboBox* box : {cbKlient, cbBeratungsart, cbThema, cbBetreuer})
    box->setCurrentIndex(-1);
  edDatum->clear();
}

void TDlgAnsichtEinzelkontaktDetail::Klientensuche()
{
  // Outside editing the box is disabled and the search does nothing.
  if (!cbKlient->isEnabled())
    return;
  TDlgKlientenSuche::Execute(this, cbKlient);
  cbKlient->setFocus();
}

bool TDlgAnsichtEinzelkontaktDetail::eventFilter(QObject* watched, QEvent* event)
{
  // F3 in the client box is consumed here and never reaches the box; other events go to the base
  // filter.
  if (watched == cbKlient && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
    Guarded([this] { Klientensuche(); });
    return true;
  }
  return TDlgFeldDetail::eventFilter(watched, event);
}

// ===========================================================================
// TDlgAnsichtEinzelkontaktBase

TDlgAnsichtEinzelkontaktBase::TDlgAnsichtEinzelkontaktBase(QWidget* owner) : TDlgAnsichtBase(owner) {}

const TClassInfo* TDlgAnsichtEinzelkontaktBase::GetBOClass() const
{
  return &TBOEinzelkontakt::StaticClass();
}

void TDlgAnsichtEinzelkontaktBase::SetupGridColumns()
{
  // Adds a column sorted case-insensitively on one text member of the record, chosen by member
  // pointer.
  auto text = [this](const QString& caption, QString TBOEinzelkontakt::*field) {
    m_gridInfo << TGridColumnInfo::Sorted(caption, [field](const TBOBase* a, const TBOBase* b) {
      return lessText(kontakt(a).*field, kontakt(b).*field);
    });
  };
  text(QStringLiteral("Klient"), &TBOEinzelkontakt::KlientName);
  // Here "ascending" shows the newest contact first.
  m_gridInfo << TGridColumnInfo::Sorted(
      QStringLiteral("Datum"), [](const TBOBase* a, const TBOBase* b) { return kontakt(a).Datum > kontakt(b).Datum; });
  // Columns are added in the order GetCellText numbers them.
  text(QStringLiteral("Beratungsart"), &TBOEinzelkontakt::BeratungsartName);
  text(QStringLiteral("Thema"), &TBOEinzelkontakt::ThemaName);
  text(QStringLiteral("Betreuer"), &TBOEinzelkontakt::BetreuerName);
}

std::unique_ptr<TBOBase> TDlgAnsichtEinzelkontaktBase::CreateNewItem(int)
{
  return std::make_unique<TBOEinzelkontakt>();
}

std::unique_ptr<TDlgDetailBase> TDlgAnsichtEinzelkontaktBase::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgAnsichtEinzelkontaktDetail>(this);
  // The detail form edits its own record object.
  detail->SetInternalBO(std::make_unique<TBOEinzelkontakt>());
  return detail;
}

QString TDlgAnsichtEinzelkontaktBase::GetCellText(const TBOBase& bo, int column) const
{
  const auto& k = static_cast<const TBOEinzelkontakt&>(bo);
  // Indexes follow the column order of SetupGridColumns; any other index gives an empty string.
  switch (column) {
    case 0: return k.KlientName;
    case 1: return k.Datum.toString(kDateFormat);
    case 2: return k.BeratungsartName;
    case 3: return k.ThemaName;
    case 4: return k.BetreuerName;
  }
  return QString();
}

void TDlgAnsichtEinzelkontaktBase::SetInputStatus(InputStatus status)
{
  TDlgAnsichtBase::SetInputStatus(status);
  // Fields can be edited only while editing or new; GetNewAllowed keeps new records out of views.
  if (auto* detail = qobject_cast<TDlgFeldDetail*>(DlgDetail()))
    detail->SetEditing(status == isEditing || status == isNew);
}

// ===========================================================================
// The three views

TDlgAnsichtEinzelkontaktBeratungsart::TDlgAnsichtEinzelkontaktBeratungsart(QWidget* owner)
    : TDlgAnsichtEinzelkontaktBase(owner)
{
  setObjectName(QStringLiteral("DlgAnsichtEinzelkontaktBeratungsart"));
  setWindowTitle(QStringLiteral("Ansicht Einzelsitzungen nach Beratungsart"));
}

const TClassInfo& TDlgAnsichtEinzelkontaktBeratungsart::GetSelectorBOClass() const
{
  // This view picks a kind of counselling.
  return TBOBeratungsart::StaticClass();
}

std::unique_ptr<TEnumerateFilterAnsichtBase> TDlgAnsichtEinzelkontaktBeratungsart::CreateAnsichtFilter() const
{
  return std::make_unique<TEnumerateFilterAnsichtBeratungsart>();
}

TDlgAnsichtEinzelkontaktBetreuer::TDlgAnsichtEinzelkontaktBetreuer(QWidget* owner) : TDlgAnsichtEinzelkontaktBase(owner)
{
  setObjectName(QStringLiteral("DlgAnsichtEinzelkontaktBetreuer"));
  setWindowTitle(QStringLiteral("Ansicht Einzelsitzungen nach Betreuer"));
}

const TClassInfo& TDlgAnsichtEinzelkontaktBetreuer::GetSelectorBOClass() const
{
  return TBOBetreuer::StaticClass();
}

const TClassInfo& TDlgAnsichtEinzelkontaktBetreuer::GetSelectorFilterClass() const
{
  // Unlike the other two views, the counsellor pick list is limited to active counsellors.
  return TEnumerateFilterOnlyActiveFilter::StaticClass();
}

std::unique_ptr<TEnumerateFilterAnsichtBase> TDlgAnsichtEinzelkontaktBetreuer::CreateAnsichtFilter() const
{
  return std::make_unique<TEnumerateFilterAnsichtBetreuer>();
}

TDlgAnsichtEinzelkontaktThema::TDlgAnsichtEinzelkontaktThema(QWidget* owner) : TDlgAnsichtEinzelkontaktBase(owner)
{
  setObjectName(QStringLiteral("DlgAnsichtEinzelkontaktThema"));
  setWindowTitle(QStringLiteral("Ansicht Einzelsitzungen nach Thema"));
}

const TClassInfo& TDlgAnsichtEinzelkontaktThema::GetSelectorBOClass() const
{
  // This view picks a topic.
  return TBOThema::StaticClass();
}

std::unique_ptr<TEnumerateFilterAnsichtBase> TDlgAnsichtEinzelkontaktThema::CreateAnsichtFilter() const
{
  return std::make_unique<TEnumerateFilterAnsichtThema>();
}

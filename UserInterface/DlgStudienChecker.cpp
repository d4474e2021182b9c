/*
 * Builds the "18plus" page from three parts: a selector with a date period and four check lists, a
 * detail form for one session, and the list page that joins them. The selector turns its fields
 * into a TFilterStudienchecker inside FillSelectionInfo. The page copies that filter into its own
 * enumerate filter in SelectorChanged, before the base class runs. Every edit in the selector
 * restarts the inherited SelectionTimer instead of filtering at once. After a save, the page
 * remembers the date, theme and kind for the next new entry and hands the school to the detail
 * combo, while the selector learns of new schools through InformAboutNewBO.
 */
#include "UserInterface/DlgStudienChecker.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOStudienChecker.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/Filters.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

// Caption of the extra school entry for rows without a school. FillSelectionInfo matches it by
// text and sends an empty string, so a real school spelled the same way would be sent as empty
// too.
const QString kKeineAngabe = QStringLiteral("(Keine Angabe)");

// Replaces the list contents with one checked entry per item and keeps the item's Id in
// Qt::UserRole. Each setCheckState emits itemChanged, which is why callers block the list's
// signals around this call.
void fill(QListWidget* list, const TStringList& items)
{
  list->clear();
  for (const TStringItem& item : items) {
    auto* entry = new QListWidgetItem(item.Text, list);
    entry->setData(Qt::UserRole, item.Id);
    entry->setCheckState(Qt::Checked);
  }
}

// Collects the UserRole ids of the checked entries in list order; an empty list, or one with
// nothing checked, gives an empty result.
QList<int> checkedKeys(const QListWidget* list)
{
  QList<int> keys;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked)
      keys << list->item(i)->data(Qt::UserRole).toInt();
  return keys;
}

}  // namespace

// ===========================================================================
// TDlgStudienCheckerSelector

TDlgStudienCheckerSelector::TDlgStudienCheckerSelector(QWidget* owner)
    : TDlgSelectorBase(owner), m_filter(std::make_unique<TFilterStudienchecker>()),
      m_checkVon(std::make_shared<TDateChecker>()), m_checkBis(std::make_shared<TDateChecker>())
{
  setObjectName(QStringLiteral("DlgStudienCheckerSelector"));
  // The base's single pick field plays no part on this page, so it is hidden and disabled and
  // takes neither input nor focus.
  lblSelector->hide();
  edSelector->hide();
  edSelector->setEnabled(false);
  // Both date checkers get identical settings, so Von and Bis are checked alike.
  for (const auto& checker : {m_checkVon, m_checkBis}) {
    checker->DateTooOld = QDate();
    checker->DistantFuture = QDate(3000, 1, 1);
  }
  // Builds a caption and a date edit with its checker, linked as buddies so the caption's &
  // shortcut focuses the edit. Each keystroke restarts SelectionTimer, which postpones its timeout
  // until typing pauses.
  auto dateField = [this](const QString& caption, const char* name, std::shared_ptr<TDateChecker> checker) {
    auto* label = new QLabel(caption, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    label->setBuddy(edit);
    UseDateChecker(edit, std::move(checker));
    connect(edit, &QLineEdit::textChanged, SelectionTimer, qOverload<>(&QTimer::start));
    return std::pair{label, edit};
  };
  std::tie(lblVon, edVon) = dateField(QStringLiteral("&Von"), "edVon", m_checkVon);
  std::tie(lblBis, edBis) = dateField(QStringLiteral("&Bis"), "edBis", m_checkBis);
  btnAktuell = new QPushButton(QStringLiteral("Aktuell"), this);
  btnAktuell->setObjectName(QStringLiteral("btnAktuell"));
  btnAktuell->setToolTip(QStringLiteral("Aktuelle Periode auswählen"));
  btnVorjahr = new QPushButton(QStringLiteral("Vorjahr"), this);
  btnVorjahr->setObjectName(QStringLiteral("btnVorjahr"));
  btnVorjahr->setToolTip(QStringLiteral("Letzte Periode auswählen"));
  // Both buttons only write the period text; the textChanged links above then restart the timer.
  connect(btnAktuell, &QPushButton::clicked, this, [this] { SelectYear(true); });
  connect(btnVorjahr, &QPushButton::clicked, this, [this] { SelectYear(false); });
  // The order of these calls fixes the order of m_lists, m_captions and m_buttons, and with it the
  // left-to-right order of the lists in the layout loop below.
  lbBetreuer = addList("lbBetreuer", QStringLiteral("Betreuer"), QStringLiteral("Betreuer"));
  lbThemen = addList("lbThemen", QStringLiteral("Themen"), QStringLiteral("Themen"));
  lbSchulen = addList("lbSchulen", QStringLiteral("Schulen"), QStringLiteral("Schulen"));
  lbBeratungsarten = addList("lbBeratungsarten", QStringLiteral("Beratungsarten"), QStringLiteral("Beratungsarten"));

  // The period in the first row, the four lists in the next, each with its
  // caption above and its two buttons below; Tab reads row by row.
  TPositionManager& pm = PositionManager();
  pm.Clear();
  // left holds the widget the next one is placed to the right of; while it is null, the widget
  // snaps to the left edge instead.
  QWidget* left = nullptr;
  for (auto [label, edit] : {std::pair{lblVon, edVon}, std::pair{lblBis, edBis}}) {
    pm.AddRule<TPRResizeButton>(label, 0);
    pm.AddRule<TPRResizeComboBoxWidth>(edit, 8);
    if (left)
      pm.AddRule<TPRPosition>(label, TPosition::isRightOf, left, 10);
    else
      pm.AddRule<TPRSnapTo>(label, TSnapTo::stLeft, 5);
    pm.AddRule<TPRSnapTo>(edit, TSnapTo::stTop, 5);
    pm.AddRule<TPRPosition>(edit, TPosition::isRightOf, label, 5);
    pm.AddRule<TPRAlignment>(label, TAlignment::isTopAlignedWith, edit);
    left = edit;
  }
  for (QPushButton* b : {btnAktuell, btnVorjahr}) {
    pm.AddRule<TPRResizeButton>(b, 5);
    // The first button keeps a wider gap of 19 from edBis; the second sits 6 to the right of the
    // first.
    pm.AddRule<TPRPosition>(b, TPosition::isRightOf, left, b == btnAktuell ? 19 : 6);
    pm.AddRule<TPRAlignment>(b, TAlignment::isTopAlignedWith, edVon);
    left = b;
  }
  left = nullptr;
  // The three member lists share one index: entry i of m_captions and of m_buttons belongs to
  // m_lists[i], because addList appends to all three together.
  for (int i = 0; i < m_lists.size(); ++i) {
    QListWidget* list = m_lists[i];
    pm.AddRule<TPRResizeButton>(m_captions[i], 0);
    // Every caption is placed relative to edVon, so all four captions share one row under the
    // period.
    pm.AddRule<TPRPosition>(m_captions[i], TPosition::isBelowOf, edVon, 8);
    pm.AddRule<TPRResizeListbox>(list, 7, 10, 20);
    if (left)
      pm.AddRule<TPRPosition>(list, TPosition::isRightOf, left, 10);
    else
      pm.AddRule<TPRSnapTo>(list, TSnapTo::stLeft, 5);
    pm.AddRule<TPRPosition>(list, TPosition::isBelowOf, m_captions[i], 3);
    pm.AddRule<TPRAlignment>(m_captions[i], TAlignment::isLeftAlignedWith, list);
    auto [alle, keine] = m_buttons[i];
    pm.AddRule<TPRResizeButton>(alle, 4);
    pm.AddRule<TPRResizeButton>(keine, 4);
    pm.AddRule<TPRPosition>(alle, TPosition::isBelowOf, list, 5);
    pm.AddRule<TPRAlignment>(alle, TAlignment::isLeftAlignedWith, list);
    pm.AddRule<TPRPosition>(keine, TPosition::isRightOf, alle, 5);
    pm.AddRule<TPRAlignment>(keine, TAlignment::isTopAlignedWith, alle);
    left = list;
  }
  // The page opens on the whole current year, and setting the text also starts the selection timer
  // through textChanged.
  SelectYear(true);
}

TDlgStudienCheckerSelector::~TDlgStudienCheckerSelector() = default;

// Creates one captioned check list with its "Alle" and "Keine" buttons and appends all three to
// the parallel member lists; what is only used in the button tooltips.
QListWidget* TDlgStudienCheckerSelector::addList(const char* name, const QString& caption, const QString& what)
{
  auto* label = new QLabel(caption, this);
  auto* list = new QListWidget(this);
  list->setObjectName(QString::fromLatin1(name));
  // A long school or topic wraps in its list instead of widening the page.
  list->setWordWrap(true);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->setTextElideMode(Qt::ElideNone);
  label->setBuddy(list);
  connect(list, &QListWidget::itemChanged, SelectionTimer, qOverload<>(&QTimer::start));
  // Tool buttons: two of them fit below a list.
  auto* alle = new QToolButton(this);
  alle->setText(QStringLiteral("Alle"));
  alle->setToolTip(QStringLiteral("Alle %1 auswählen").arg(what));
  auto* keine = new QToolButton(this);
  keine->setText(QStringLiteral("Keine"));
  keine->setToolTip(QStringLiteral("Alle %1 abwählen").arg(what));
  // One loop wires both buttons, which differ only in the check state they set on every entry.
  for (auto [button, state] : {std::pair{alle, Qt::Checked}, std::pair{keine, Qt::Unchecked}})
    connect(button, &QToolButton::clicked, this, [this, list, state] {
      for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
      // setCheckState restarts the timer through itemChanged, but an empty list emits nothing, so
      // the timer is also started here.
      SelectionTimer->start();
    });
  m_lists << list;
  m_captions << label;
  m_buttons << qMakePair(alle, keine);
  return list;
}

// Example: with today in year Y and current false, the period reads 01.01.(Y-1) to 31.12.(Y-1).
// With current true it reads 01.01.Y to 31.12.Y.
void TDlgStudienCheckerSelector::SelectYear(bool current, const QDate& today)
{
  const int year = current ? today.year() : today.year() - 1;
  edVon->setText(QDate(year, 1, 1).toString(QStringLiteral("dd.MM.yyyy")));
  edBis->setText(QDate(year, 12, 31).toString(QStringLiteral("dd.MM.yyyy")));
}

// All four catalogues are read inside one Execute call. Only counsellors are limited to active
// entries; schools, themes and kinds are read without a filter.
void TDlgStudienCheckerSelector::LoadFromDatabase()
{
  TStringList betreuer, themen, schulen, arten;
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  layer.Execute([&] {
    const TBOAnwender* user = &GlobalState().AktuellerAnwender();
    TEnumerateFilterOnlyActiveFilter active;
    TEnumerateFilterNoFilter all;
    layer.EnumerateToStrings(TBOBetreuer::StaticClass(), betreuer, &active, user);
    layer.EnumerateToStrings(TBOSchule::StaticClass(), schulen, &all, user);
    layer.EnumerateToStrings(TBOThema::StaticClass(), themen, &all, user);
    layer.EnumerateToStrings(TBOBeratungsart::StaticClass(), arten, &all, user);
  });
  // The no-school entry goes first with id -1; FillSelectionInfo matches schools by their text,
  // not by this id.
  schulen.prepend({kKeineAngabe, -1});
  for (auto [list, items] : {std::pair{lbBetreuer, &betreuer}, std::pair{lbThemen, &themen},
                             std::pair{lbSchulen, &schulen}, std::pair{lbBeratungsarten, &arten}}) {
    // Blocking the list keeps fill's many itemChanged signals from restarting the timer, and one
    // start after the loop covers all four lists. Every entry comes back checked, so entries
    // unchecked before a reload do not stay unchecked.
    const QSignalBlocker block(list);
    fill(list, *items);
  }
  // The lists now have new contents, so the position rules are applied again.
  PositionManager().ApplyPositionRules();
  SelectionTimer->start();
}

// Only the two dates decide validity; a selection with nothing checked in the lists still counts
// as valid.
bool TDlgStudienCheckerSelector::GetSelectionIsValid() const
{
  return DateOrInvalid(edVon).isValid() && DateOrInvalid(edBis).isValid();
}

void TDlgStudienCheckerSelector::FillSelectionInfo(TSelectionInfo& selection)
{
  // No single record is picked on this page, so SelectedId stays -1.
  selection.SelectedId = -1;
  const QDate von = DateOrInvalid(edVon, *m_checkVon);
  const QDate bis = DateOrInvalid(edBis, *m_checkBis);
  // A period that does not parse finds nothing.
  m_filter->DatumVon = von.isValid() ? von : QDate(3000, 1, 1);
  // Example: if only Bis fails to parse, DatumBis becomes 01.01.1900, which lies before any Von
  // from 1900 on, so no date falls between the two.
  m_filter->DatumBis = bis.isValid() ? bis : QDate(1900, 1, 1);
  // A list with nothing checked gives an empty key list.
  m_filter->Betreuer = checkedKeys(lbBetreuer);
  m_filter->Thema = checkedKeys(lbThemen);
  m_filter->Beratungsarten = checkedKeys(lbBeratungsarten);
  // Schools enter the filter as names, not ids. "(Keine Angabe)" becomes an empty string, and
  // entries that InformAboutNewBO added with id -1 are still matched by their text.
  m_filter->Schule.clear();
  for (int i = 0; i < lbSchulen->count(); ++i)
    if (lbSchulen->item(i)->checkState() == Qt::Checked)
      m_filter->Schule << (lbSchulen->item(i)->text() == kKeineAngabe ? QString() : lbSchulen->item(i)->text());
}

void TDlgStudienCheckerSelector::SetFocusToFirstControl()
{
  edVon->setFocus();
}

void TDlgStudienCheckerSelector::InformAboutNewBO(const TBOBase& bo)
{
  const QString schule = static_cast<const TBOStudienChecker&>(bo).SchuleForFilter();
  // Qt::MatchFixedString compares without regard to case, so a school that differs only in case is
  // not added a second time.
  if (lbSchulen->findItems(schule, Qt::MatchFixedString).isEmpty()) {
    const QSignalBlocker block(lbSchulen);
    // The new school is added unchecked with id -1, so the filter leaves it out until the user
    // checks it. The blocker keeps this insertion from restarting the timer.
    auto* entry = new QListWidgetItem(schule, lbSchulen);
    entry->setData(Qt::UserRole, -1);
    entry->setCheckState(Qt::Unchecked);
    PositionManager().ApplyPositionRules();
  }
  // Cancels any pending timeout, so this call never starts a new selection run by itself.
  SelectionTimer->stop();
}

// ===========================================================================
// TDlgStudienCheckerDetail

TDlgStudienCheckerDetail::TDlgStudienCheckerDetail(QWidget* owner)
    : TDlgKopfzahlDetail(owner), m_dateChecker(std::make_shared<TDateChecker>())
{
  // The date is built with the number-field helper, but it is aligned left and checked as a date.
  edDatum = AddZahl(QStringLiteral("&Datum"), "edDatum", 8);
  edDatum->setAlignment(Qt::AlignLeft);
  UseDateChecker(edDatum, m_dateChecker);
  edEinheit = AddZahl(QStringLiteral("&Einheit"), "edEinheit", 2);
  edAlter = AddZahl(QStringLiteral("&Alter"), "edAlter", 2);
  // The shortcut letters avoid ones already taken: "An&z D" uses z because &D belongs to "&Datum".
  AddKopfzahlen(
      {QStringLiteral("Anz &M"), QStringLiteral("Anz &W"), QStringLiteral("An&z D"), QStringLiteral("Anz &N")});
  NextRow();
  edBetreuer = AddCombo(QStringLiteral("&Betreuer"), "edBetreuer", 10);
  // The school combo has a line edit, which LimitToColumn uses, so a school that the catalogue
  // does not list can be typed in.
  edSchule = AddCombo(QStringLiteral("&Schule"), "edSchule", 10, true);
  LimitToColumn(edSchule->lineEdit(), 255);
  edThema = AddCombo(QStringLiteral("&Thema"), "edThema", 10);
  edBeratungsart = AddCombo(QStringLiteral("Beratungs&art"), "edBeratungsart", 10);
  FinishLayout();
}

void TDlgStudienCheckerDetail::LoadFromDatabase()
{
  // The typed school is saved first because LoadComboBox refills the combo. After sorting, no item
  // is selected and the saved text is put back unchanged.
  const QString schule = edSchule->currentText();
  TDatabaseLayer::Current()->Execute([this] {
    TEnumerateFilterOnlyActiveFilter active;
    LoadComboBox(TBOBetreuer::StaticClass(), edBetreuer, &active);
    LoadComboBox(TBOSchule::StaticClass(), edSchule);
    LoadComboBox(TBOThema::StaticClass(), edThema);
    LoadComboBox(TBOBeratungsart::StaticClass(), edBeratungsart);
  });
  edSchule->model()->sort(0);
  edSchule->setCurrentIndex(-1);
  edSchule->setEditText(schule);
}

void TDlgStudienCheckerDetail::AddSchule(const QString& schule)
{
  // Nothing happens for an empty name or for a name the combo already has, compared without regard
  // to case.
  if (schule.isEmpty() || edSchule->findText(schule, Qt::MatchFixedString) >= 0)
    return;
  // The typed text is saved, with signals blocked, because adding and sorting can change the
  // combo's current text; setEditText then restores it. Example: while "abc" is typed, adding
  // "Xyz" still leaves "abc" in the edit.
  const QString text = edSchule->currentText();
  const QSignalBlocker block(edSchule);
  edSchule->addItem(schule, -1);
  edSchule->model()->sort(0);
  edSchule->setEditText(text);
}

QString TDlgStudienCheckerDetail::Problem() const
{
  // The checks run in this order, and only the first problem is reported. The school is not
  // checked, so it may stay empty.
  if (!DateOrInvalid(edDatum).isValid())
    return QStringLiteral("Bitte ein gültiges Datum eintragen.");
  // Einheit is passed 1 here, where the other number fields get 0.
  if (const QString problem = KopfzahlProblem(
          {Feld(edEinheit, 1), Feld(edAlter, 0), Feld(edAnzM, 0), Feld(edAnzW, 0), Feld(edAnzD, 0), Feld(edAnzN, 0)});
      !problem.isEmpty())
    return problem;
  if (GetSelectedId(edBetreuer) == -1)
    return QStringLiteral("Bitte einen Betreuer wählen.");
  if (GetSelectedId(edThema) == -1)
    return QStringLiteral("Bitte ein Thema wählen.");
  if (GetSelectedId(edBeratungsart) == -1)
    return QStringLiteral("Bitte eine Beratungsart wählen.");
  return QString();
}

void TDlgStudienCheckerDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  const auto& c = static_cast<const TBOStudienChecker&>(bo);
  edDatum->setText(c.Datum.toString(QStringLiteral("dd.MM.yyyy")));
  ShowKopfzahlen(c);
  edEinheit->setText(QString::number(c.Einheit));
  SelectInComboBox(edBetreuer, c.BetreuerId);
  SelectInComboBox(edThema, c.ThemaId);
  // Clearing the index first keeps any catalogue item from being selected, and the stored school
  // text is then shown as it was saved, even when the catalogue does not list it.
  edSchule->setCurrentIndex(-1);
  edSchule->setEditText(c.Schule);
}

void TDlgStudienCheckerDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  auto& c = static_cast<TBOStudienChecker&>(bo);
  // The typed text becomes a date through the same checker the edit was given in the constructor.
  c.Datum = m_dateChecker->MakeDateComplete(edDatum->text());
  ReadKopfzahlen(c);
  c.Einheit = ZahlAusFeld(edEinheit);
  c.BetreuerId = GetSelectedId(edBetreuer);
  c.BetreuerName = edBetreuer->currentText();
  c.ThemaId = GetSelectedId(edThema);
  c.ThemaName = edThema->currentText();
  // A school the list knows keeps the list's spelling.
  c.Schule = edSchule->currentText().trimmed();
  // Example: " school a " with "School A" in the list is trimmed, matched without regard to case
  // and stored as "School A". Text that the list does not hold is stored trimmed, as typed.
  if (const int known = edSchule->findText(c.Schule, Qt::MatchFixedString); known >= 0)
    c.Schule = edSchule->itemText(known);
}

QWidget* TDlgStudienCheckerDetail::GetFirstControl() const
{
  return edDatum;
}

void TDlgStudienCheckerDetail::ClearDisplayArea()
{
  ClearKopfzahlen();
  edDatum->clear();
  edEinheit->clear();
  edSchule->setCurrentIndex(-1);
  // The school combo has a line edit, so its text is cleared as well as its index.
  edSchule->clearEditText();
  edBetreuer->setCurrentIndex(-1);
  edThema->setCurrentIndex(-1);
}

// ===========================================================================
// TDlgStudienChecker

TDlgStudienChecker::TDlgStudienChecker(QWidget* owner) : TDlgKopfzahlListe(owner)
{
  setObjectName(QStringLiteral("DlgStudienChecker"));
  setWindowTitle(QStringLiteral("18plus"));
}

const TClassInfo* TDlgStudienChecker::GetBOClass() const
{
  return &TBOStudienChecker::StaticClass();
}

const TClassInfo& TDlgStudienChecker::GetEnumerateFilterClass() const
{
  return TFilterStudienchecker::StaticClass();
}

void TDlgStudienChecker::SetupGridColumns()
{
  using K = TBOStudienChecker;
  // ExportRows relies on this column order: index 3 is "Anz M", and the total is inserted before
  // it.
  AddColumn(QStringLiteral("Datum"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.Datum; }));
  AddColumn(QStringLiteral("Einheit"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.Einheit; }));
  AddColumn(QStringLiteral("Alter"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.Alter; }));
  AddColumn(QStringLiteral("Anz M"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlMaennlich; }));
  AddColumn(QStringLiteral("Anz W"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlWeiblich; }));
  AddColumn(QStringLiteral("Anz D"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlDivers; }));
  AddColumn(QStringLiteral("Anz N"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlKeineAngabe; }));
  AddColumn(QStringLiteral("Betreuer"), Qt::AlignLeft, Of<K>([](const K& k) { return k.BetreuerName; }));
  AddColumn(QStringLiteral("Schule"), Qt::AlignLeft, Of<K>([](const K& k) { return k.Schule; }));
  AddColumn(QStringLiteral("Thema"), Qt::AlignLeft, Of<K>([](const K& k) { return k.ThemaName; }));
  AddColumn(QStringLiteral("Beratungsart"), Qt::AlignLeft, Of<K>([](const K& k) { return k.BeratungsartName; }));
  // The grid starts sorted on column 0, the date.
  m_sortStatus = {0, true};
}

// The parent id is ignored. A new entry takes its date, theme and kind from the last save, using
// today's date before any save, and its units from GlobalState.
std::unique_ptr<TBOBase> TDlgStudienChecker::CreateNewItem(int)
{
  auto entry = std::make_unique<TBOStudienChecker>();
  entry->Datum = m_lastDatum.isValid() ? m_lastDatum : QDate::currentDate();
  entry->ThemaId = m_lastThemaId;
  entry->BeratungsartId = m_lastBeratungsartId;
  entry->Einheit = GlobalState().EinheitStudienchecker();
  return entry;
}

std::unique_ptr<TDlgDetailBase> TDlgStudienChecker::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgStudienCheckerDetail>(this);
  detail->SetInternalBO(std::make_unique<TBOStudienChecker>());
  return detail;
}

std::unique_ptr<TDlgSelectorBase> TDlgStudienChecker::CreateSelector()
{
  return std::make_unique<TDlgStudienCheckerSelector>(this);
}

void TDlgStudienChecker::SelectorChanged(const TSelectionInfo& selection)
{
  // The selector's filter is copied before the base call, so the base works with the values just
  // chosen. Both casts rely on the filter and selector being the types named in
  // GetEnumerateFilterClass and CreateSelector.
  static_cast<TFilterStudienchecker&>(*EnumerateFilter())
      .SetFrom(static_cast<TDlgStudienCheckerSelector*>(DlgSelector())->Filter());
  TDlgKopfzahlListe::SelectorChanged(selection);
}

void TDlgStudienChecker::SaveToDatabase(TBOBase& bo)
{
  const auto& entry = static_cast<const TBOStudienChecker&>(bo);
  // These values are recorded here so that CreateNewItem can prefill the next entry, and AddSchule
  // puts a newly typed school into the detail combo.
  m_lastDatum = entry.Datum;
  m_lastThemaId = entry.ThemaId;
  m_lastBeratungsartId = entry.BeratungsartId;
  static_cast<TDlgStudienCheckerDetail*>(DlgDetail())->AddSchule(entry.Schule);
  TDlgKopfzahlListe::SaveToDatabase(bo);
}

void TDlgStudienChecker::SetInputStatus(InputStatus status)
{
  TDlgKopfzahlListe::SetInputStatus(status);
  // The choice stays as it is while an entry is typed.
  DlgSelector()->setEnabled(status == isBrowsing);
}

QList<QStringList> TDlgStudienChecker::ExportRows() const
{
  using K = TBOStudienChecker;
  QStringList captions;
  QList<TValue> values;
  // A total column is inserted before grid column 3, so the export has one column more than the
  // grid. Example: 11 grid columns export as Datum, Einheit, Alter, Anzahl Gesamt, Anz M and so
  // on, 12 in all.
  for (int c = 0; c < GridInfo().size(); ++c) {
    if (c == 3) {
      captions << QStringLiteral("Anzahl Gesamt");
      values << Of<K>([](const K& k) { return k.Gesamt(); });
    }
    captions << GridInfo()[c].Caption;
    // The other cells reuse GetCellText, so they match the grid's text. c is captured by value, so
    // each function keeps its own column.
    values << [this, c](const TBOBase& bo) { return QVariant(GetCellText(bo, c)); };
  }
  return Export(captions, values);
}

/*
 * Provides the parts of a list-maintenance screen and the screen that joins them. A selector picks
 * a parent record, a detail edits one business object, a table model presents the screen's list,
 * and a grid screen ties these together; a row-orderable variant and a name-only catalogue screen
 * build on it. Changes in the selector's combo box go through a single-shot timer and a posted
 * event to SelectorChanged, which reloads the list through loadList. Grid clicks copy the current
 * row into the detail, and the New/Edit/Accept/Cancel/Delete actions switch the input status,
 * which reassigns three shared buttons. Initialize must run before the screen is shown: it creates
 * filter, columns, detail, selector and layout rules, and sets m_initialized, which UpdateActions
 * checks.
 */
#include "Framework/Screens/DlgGridBase.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/DlgSearchReplace.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace {

// Every database call in this file goes through layer(), which is TDatabaseLayer::Required called
// by pointer.
constexpr auto layer = &TDatabaseLayer::Required;

// The user passed to every enumeration in this file, for the selector list and for the grid list.
const TBOAnwender& currentUser()
{
  return TGlobalState::Current()->AktuellerAnwender();
}

QWidget* newPanel(QWidget* parent, const char* name)
{
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  return panel;
}

// Panels fill the width of their parent, as a panel aligned to the top or bottom does.
void fillWidth(TPositionManager& pm, QWidget* panel)
{
  pm.AddRule<TPRSnapTo>(panel, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(panel, TExtendTo::xHorizontalTotal, nullptr, 0);
}

}  // namespace

// ===========================================================================
// Selector

TDlgSelectorBase::TDlgSelectorBase(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgSelector"));
  lblSelector = new QLabel(QStringLiteral("Auswahl"), this);
  lblSelector->setObjectName(QStringLiteral("lblSelector"));
  edSelector = new QComboBox(this);
  edSelector->setObjectName(QStringLiteral("edSelector"));
  lblSelector->setBuddy(edSelector);
  SelectionTimer = new QTimer(this);
  SelectionTimer->setObjectName(QStringLiteral("SelectionTimer"));
  // Each index or text change restarts the 100 ms single-shot timer. Typing three characters
  // quickly therefore yields one selectorHasChanged, 100 ms after the last key.
  SelectionTimer->setInterval(100);
  SelectionTimer->setSingleShot(true);
  connect(SelectionTimer, &QTimer::timeout, this, [this] { selectorHasChanged(); });
  connect(edSelector, &QComboBox::currentIndexChanged, this, [this] { SelectionTimer->start(); });
  connect(edSelector, &QComboBox::editTextChanged, this, [this] { SelectionTimer->start(); });

  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeButton>(lblSelector, 0);
  pm.AddRule<TPRSnapTo>(lblSelector, TSnapTo::stLeft, 5);
  pm.AddRule<TPRSnapTo>(edSelector, TSnapTo::stTop, 5);
  // Label at the left, combo box 8 pixels to its right, stretching to 5 pixels from the right
  // edge.
  pm.AddRule<TPRPosition>(edSelector, TPosition::isRightOf, lblSelector, 8);
  pm.AddRule<TPRExtent>(edSelector, TExtendTo::xHorizontalTotal, nullptr, 5);
  pm.AddRule<TPRAlignment>(lblSelector, TAlignment::isTopAlignedWith, edSelector);
}

TDlgSelectorBase::~TDlgSelectorBase() = default;

void TDlgSelectorBase::Initialize()
{
  // Creates the selected object and the filter from their class info. DoActualLookup does nothing
  // while m_boSelected is still empty.
  m_boSelected = GetSelectorBOClass().CreateAs<TBOBase>();
  m_selectorFilter = GetSelectorFilterClass().CreateAs<TEnumerateFilterBase>();
  PositionManager().ApplyPositionRules();
}

void TDlgSelectorBase::LoadFromDatabase()
{
  // With TBONone as the selector class there is nothing to enumerate, but the timer below still
  // starts so that one selection pass runs.
  if (&GetSelectorBOClass() != &TBONone::StaticClass()) {
    // The id selected before the refill, or -1 when no item was chosen.
    const int selected = edSelector->currentIndex() >= 0 ? edSelector->currentData().toInt() : -1;
    TStringList items;
    layer().Execute(
        [&] { layer().EnumerateToStrings(GetSelectorBOClass(), items, m_selectorFilter.get(), &currentUser()); });
    // The blocker keeps clear, addItem and setCurrentIndex from restarting the timer many times;
    // the single start at the end gives one pass.
    const QSignalBlocker block(edSelector);
    edSelector->clear();
    for (const TStringItem& item : items)
      edSelector->addItem(item.Text, item.Id);
    // Sorts the items by their text; each id stays attached to its item.
    edSelector->model()->sort(0);
    // findData returns -1 when the earlier id is no longer listed, which leaves no item selected.
    edSelector->setCurrentIndex(edSelector->findData(selected));
  }
  SelectionTimer->start();
}

void TDlgSelectorBase::SelectId(int id)
{
  // Signals are blocked and selectorHasChanged is called directly, so the selection is posted at
  // once instead of waiting 100 ms.
  const QSignalBlocker block(edSelector);
  edSelector->setCurrentIndex(edSelector->findData(id));
  selectorHasChanged();
}

// Stops the timer and posts one notification; only the last of several quick
// changes reaches the grid.
void TDlgSelectorBase::selectorHasChanged()
{
  // m_pendingCalls counts posted events that have not yet been handled. Two changes posted before
  // the event loop runs raise it to 2: the first event brings it to 1 and is dropped, the second
  // brings it to 0 and runs SelectionChanged.
  SelectionTimer->stop();
  ++m_pendingCalls;
  postNotification(SelectorChangedEvent());
}

int TDlgSelectorBase::SelectorChangedEvent()
{
  // Registered once, with User+20 as the requested type; every later call returns the same number.
  static const int type = QEvent::registerEventType(QEvent::User + 20);
  return type;
}

void TDlgSelectorBase::customEvent(QEvent* event)
{
  if (event->type() == SelectorChangedEvent()) {
    // When Guarded reports that SelectionChanged failed, OnSelectionFailed lets the owner mark its
    // list as failed.
    if (--m_pendingCalls == 0 && !Guarded([this] { SelectionChanged(); }) && OnSelectionFailed)
      OnSelectionFailed();
    return;
  }
  TDlgBase::customEvent(event);
}

void TDlgSelectorBase::SelectionChanged()
{
  // Order matters: the id is read before the lookup uses it, and owners are notified only after
  // the object is loaded.
  PrepareSelector();
  FillSelectionInfo(m_selection);
  LookupSelectedItem();
  ++SelectionChangedCalls;
  if (OnSelectionChanged)
    OnSelectionChanged(m_selection);
  // IsNew is cleared after the callback, so only the first notification after it was set sees it.
  m_selection.IsNew = false;
}

void TDlgSelectorBase::FillSelectionInfo(TSelectionInfo& selection)
{
  // -1 stands for no selected item.
  selection.SelectedId = edSelector->currentIndex() >= 0 ? edSelector->currentData().toInt() : -1;
}

void TDlgSelectorBase::LookupSelectedItem()
{
  // Both checks name the screen and its class in the message, so the failing screen can be
  // identified.
  if (!TGlobalState::Current())
    throw EUserInterfaceException(QStringLiteral("Kein Globalstate in %1:%2.LookupSelectedItem")
                                      .arg(objectName(), QString::fromLatin1(metaObject()->className())));
  if (!TDatabaseLayer::Current())
    throw EUserInterfaceException(QStringLiteral("Kein DBLayer in %1:%2.LookupSelectedItem")
                                      .arg(objectName(), QString::fromLatin1(metaObject()->className())));
  layer().Execute([this] { DoActualLookup(m_selection); });
  // The lookup can change what is shown, so the layout is applied again afterwards.
  AfterLookup();
  PositionManager().ApplyPositionRules();
}

void TDlgSelectorBase::DoActualLookup(TSelectionInfo& selection)
{
  if (!m_boSelected || &m_boSelected->ClassInfo() == &TBONone::StaticClass())
    return;
  // The object is loaded by the selected id; with no selection this is -1.
  m_boSelected->SetId(selection.SelectedId);
  layer().Load(*m_boSelected);
}

void TDlgSelectorBase::SetFocusToFirstControl()
{
  edSelector->setFocus();
}

void TDlgSelectorBase::SetDisplayEnabled(bool enabled)
{
  edSelector->setEnabled(enabled);
}

TDlgNoSelector::TDlgNoSelector(QWidget* owner) : TDlgSelectorBase(owner)
{
  // The label and combo box stay in place but are hidden, so currentIndex stays -1 and every
  // selection carries SelectedId -1.
  lblSelector->hide();
  edSelector->hide();
}

void TDlgNoSelector::LoadFromDatabase()
{
  // Skips enumeration and only starts the timer, so one selection pass still reaches the owner.
  SelectionTimer->start();
}

// ===========================================================================
// Detail

TDlgDetailBase::TDlgDetailBase(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgDetail"));
  pnBase = newPanel(this, "pnBase");
  // pnBase always spans the detail's full width; subclasses put their panels inside it.
  fillWidth(PositionManager(), pnBase);
}

void TDlgDetailBase::WriteBO(const TBOBase& bo)
{
  // Requires an internal object set through SetInternalBO. The given object is copied into m_bo,
  // so the caller's object is untouched until ReadBO.
  if (!m_bo)
    throw EUserInterfaceException(QStringLiteral("Kein FBO"));
  m_bo->Assign(bo);
  FromBOToDisplayArea(*m_bo);
}

void TDlgDetailBase::ReadBO(TBOBase& bo)
{
  // The caller's object must be of the same class as the internal one. The display is written into
  // m_bo first and then copied out.
  if (!m_bo || &m_bo->ClassInfo() != &bo.ClassInfo())
    throw EUserInterfaceException(QStringLiteral("Kein BO oder falsches BO."));
  FromDisplayAreaToBO(*m_bo);
  bo.Assign(*m_bo);
}

void TDlgDetailBase::GotoFirstControl()
{
  QWidget* first = GetFirstControl();
  if (!first)
    throw EUserInterfaceException(QStringLiteral("Kein FirstControl"));
  first->setFocus();
  // A line edit gets its text selected, so typing replaces it; a combo box opens its list.
  if (auto* edit = qobject_cast<QLineEdit*>(first))
    edit->selectAll();
  else if (auto* combo = qobject_cast<QComboBox*>(first))
    combo->showPopup();
}

void TDlgDetailBase::SetDisplayEnabled(bool enabled)
{
  // findChildren walks all descendants, not only direct children.
  for (QWidget* w : pnBase->findChildren<QWidget*>()) {
    if (auto* edit = qobject_cast<QLineEdit*>(w))
      edit->setReadOnly(!enabled);  // keeps the window colour and stays readable
    else if (!w->inherits("QLabel") && w->metaObject() != &QWidget::staticMetaObject)
      w->setEnabled(enabled);
  }
}

TDlgNamedDetail::TDlgNamedDetail(QWidget* owner) : TDlgDetailBase(owner)
{
  pnName = newPanel(pnBase, "pnName");
  CaptionName = new QLabel(QStringLiteral("&Name"), pnName);
  CaptionName->setObjectName(QStringLiteral("CaptionName"));
  edName = new QLineEdit(pnName);
  edName->setObjectName(QStringLiteral("edName"));
  // The edit is limited to 255 characters of its column.
  LimitToColumn(edName, 255);
  CaptionName->setBuddy(edName);
  // Each keystroke calls notifyChanged.
  connect(edName, &QLineEdit::textChanged, this, [this] { notifyChanged(); });

  TPositionManager& pm = PositionManager();
  // Caption at the top of pnName with the edit 2 pixels below it across the full width, and pnName
  // wrapped around both.
  fillWidth(pm, pnName);
  pm.AddRule<TPRResizeButton>(CaptionName, 0);
  pm.AddRule<TPRSnapTo>(CaptionName, TSnapTo::stLeft, 2);
  pm.AddRule<TPRResizeEdit>(edName, QString());
  pm.AddRule<TPRSnapTo>(edName, TSnapTo::stLeft, 2);
  pm.AddRule<TPRSnapTo>(CaptionName, TSnapTo::stTop, 2);
  pm.AddRule<TPRPosition>(edName, TPosition::isBelowOf, CaptionName, 2);
  pm.AddRule<TPRExtent>(edName, TExtendTo::xHorizontalTotal, nullptr, 2);
  pm.AddRule<TPRSurround>(pnName, sdVertical, 2);
  pm.AddRule<TPRSurroundSubPanels>(pnBase, sdVertical, 2);
}

bool TDlgNamedDetail::GetValid() const
{
  // Whitespace does not count: "  " is invalid, " a" is valid.
  return !edName->text().trimmed().isEmpty();
}

void TDlgNamedDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  // The object must be a TBONamed; the cast does not check.
  edName->setText(static_cast<const TBONamed&>(bo).Name);
  // Without this the cursor would sit at the end of the text and hide the start of a long name.
  edName->setCursorPosition(0);  // a name longer than the field shows its beginning
}

void TDlgNamedDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  static_cast<TBONamed&>(bo).Name = edName->text();
}

QWidget* TDlgNamedDetail::GetFirstControl() const
{
  return edName;
}

void TDlgNamedDetail::ClearDisplayArea()
{
  edName->clear();
}

// ===========================================================================
// Grid model

int TGridModel::rowCount(const QModelIndex& parent) const
{
  // Even with an empty list the view gets one row, which data fills with nothing.
  return parent.isValid() ? 0 : qMax(1, m_screen->BOList().Count());  // an empty list shows one empty row
}

int TGridModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(m_screen->GridInfo().size());
}

QVariant TGridModel::data(const QModelIndex& index, int role) const
{
  const TGridColumnInfo& column = m_screen->GridInfo().at(index.column());
  // The alignment is answered for every cell, including the placeholder row, and is always centred
  // vertically.
  if (role == Qt::TextAlignmentRole)
    return (column.Alignment | Qt::AlignVCenter).toInt();
  // Rows beyond the list, meaning the placeholder row of an empty list, have no text.
  if (role != Qt::DisplayRole || index.row() >= m_screen->BOList().Count())
    return {};
  return m_screen->GetCellText(*m_screen->BOList().Items(index.row()), index.column());
}

QVariant TGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (orientation != Qt::Horizontal || section >= m_screen->GridInfo().size())
    return {};
  const TGridColumnInfo& column = m_screen->GridInfo().at(section);
  if (role == Qt::DisplayRole) {
    const TSortStatus& sort = m_screen->SortStatus();
    // The sorted column's caption gets an arrow for the direction.
    if (sort.SortedColumn == section)
      return column.Caption + (sort.Ascending ? QStringLiteral(" ▲") : QStringLiteral(" ▼"));
    return column.Caption;
  }
  if (role == Qt::TextAlignmentRole)
    return column.Alignment.toInt();
  return {};
}

// ===========================================================================
// Grid screen

TDlgGridBase::TDlgGridBase(QWidget* owner) : TDlgBase(owner)
{
  // Stacked from top to bottom: selector, grid, display area, buttons.
  pnSelector = newPanel(this, "pnSelector");
  pnGrid = newPanel(this, "pnGrid");
  pnDisplayArea = newPanel(this, "pnDisplayArea");
  pnButtons = newPanel(this, "pnButtons");
  lblDataRowcount = new QLabel(pnGrid);
  lblDataRowcount->setObjectName(QStringLiteral("lblDataRowcount"));
  Grid = new QTableView(pnGrid);
  Grid->setObjectName(QStringLiteral("Grid"));
  // One whole row at a time and no in-place editing; all changes go through the detail.
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setSectionsClickable(true);
  Grid->horizontalHeader()->setHighlightSections(false);
  Grid->setAlternatingRowColors(true);
  // The screen owns the model; the view only refers to it.
  m_model = std::make_unique<TGridModel>(this);
  Grid->setModel(m_model.get());

  auto action = [this](const char* name, const QString& text, const QString& hint, QStyle::StandardPixmap icon) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setIcon(style()->standardIcon(icon));
    addAction(a);
    return a;
  };
  ActNew =
      action("ActNew", QStringLiteral("Hinzufügen"), QStringLiteral("Neuen Eintrag erstellen"), QStyle::SP_FileIcon);
  ActEdit = action("ActEdit", QStringLiteral("Ändern"), QStringLiteral("Eintrag bearbeiten"),
                   QStyle::SP_FileDialogDetailedView);
  ActDelete = action("ActDelete", QStringLiteral("Löschen"), QStringLiteral("Eintrag löschen"), QStyle::SP_TrashIcon);
  ActAccept = action("ActAccept", QStringLiteral("Übernehmen"), QStringLiteral("Änderungen übernehmen"),
                     QStyle::SP_DialogApplyButton);
  ActCancel = action("ActCancel", QStringLiteral("Verwerfen"), QStringLiteral("Änderungen verwerfen"),
                     QStyle::SP_DialogCancelButton);
  ActSelect = action("ActSelect", QStringLiteral("Auswählen"), QString(), QStyle::SP_ArrowRight);
  // An invisible action with no text.
  ActNone = action("ActNone", QString(), QString(), QStyle::SP_CustomBase);
  ActNone->setVisible(false);
  // Every action handler runs inside Guarded.
  connect(ActNew, &QAction::triggered, this, [this] { Guarded([this] { doNew(); }); });
  connect(ActEdit, &QAction::triggered, this, [this] { Guarded([this] { doEdit(); }); });
  connect(ActDelete, &QAction::triggered, this, [this] { Guarded([this] { doDelete(); }); });
  connect(ActAccept, &QAction::triggered, this, [this] { Guarded([this] { doAccept(); }); });
  connect(ActCancel, &QAction::triggered, this, [this] { Guarded([this] { doCancel(); }); });
  connect(ActSelect, &QAction::triggered, this, [this] { Guarded([this] { doSelect(); }); });

  // Three generic buttons whose meaning is set by SetInputStatus.
  for (auto* b : {&btnLeft, &btnMiddle, &btnRight}) {
    *b = new QPushButton(pnButtons);
    (*b)->setIconSize(QSize(16, 16));
  }
  btnLeft->setObjectName(QStringLiteral("btnLeft"));
  btnMiddle->setObjectName(QStringLiteral("btnMiddle"));
  btnRight->setObjectName(QStringLiteral("btnRight"));
  // A button triggers whatever action the current state gave it.
  for (QPushButton* b : {btnLeft, btnMiddle, btnRight})
    connect(b, &QPushButton::clicked, this, [b] {
      // A button with no action in its property does nothing when clicked.
      if (auto* a = b->property("velmoraAction").value<QAction*>(); a && a->isEnabled())
        a->trigger();
    });

  // The grid is disabled outside browsing, so a click here only copies the clicked row into the
  // detail.
  connect(Grid, &QTableView::clicked, this, [this] { Guarded([this] { doSelect(); }); });
  connect(Grid, &QTableView::doubleClicked, this, [this] {
    if (ActEdit->isEnabled())
      ActEdit->trigger();
  });
  // Clicking a header sorts by that column.
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { SortByColumn(c); });
}

TDlgGridBase::~TDlgGridBase()
{
  // The members take the parts down; meanwhile the view holds no model and notifications are ignored.
  m_initialized = false;
  Grid->setModel(nullptr);
}

std::unique_ptr<TDlgSelectorBase> TDlgGridBase::CreateSelector()
{
  // Default: a selector that shows nothing and always passes -1 as the selected id.
  return std::make_unique<TDlgNoSelector>(this);
}

void TDlgGridBase::Initialize()
{
  // The filter and the columns come from the subclass; the model is reset so the view picks up the
  // new column count.
  m_filter = GetEnumerateFilterClass().CreateAs<TEnumerateFilterBase>();
  SetupGridColumns();
  m_model->Reset();
  for (int i = 0; i < m_gridInfo.size(); ++i)
    if (m_gridInfo[i].Width != 0)
      Grid->setColumnWidth(i, m_gridInfo[i].Width);
  Grid->horizontalHeader()->setStretchLastSection(true);

  // The detail's change notifications re-evaluate the actions, for example Accept after the name
  // field is emptied.
  m_detail = CreateDetailDialog();
  m_detail->embedInto(pnDisplayArea);
  m_detail->Initialize();
  m_detail->SetNotifyWhenFullyVisible(this);
  m_detail->OnNotification = [this] { UpdateActions(); };

  m_selector = CreateSelector();
  if (!m_selector)
    throw EUserInterfaceException(QStringLiteral("Kein DlgSelectorClass definiert!"));
  m_selector->embedInto(pnSelector);
  m_selector->Initialize();
  m_selector->SetNotifyWhenFullyVisible(this);
  // Selection changes reload the list; failures mark it as failed.
  m_selector->OnSelectionChanged = [this](const TSelectionInfo& s) { Guarded([&] { SelectorChanged(s); }); };
  m_selector->OnSelectionFailed = [this] { listLoadFailed(); };
  // A TDlgNoSelector's panel is hidden, leaving its space to the grid.
  pnSelector->setVisible(!qobject_cast<TDlgNoSelector*>(m_selector.get()));
  // A selector-based filter receives the selector's object; SelectorChanged later sets that
  // object's id.
  if (auto* selectorFilter = dynamic_cast<TEnumerateFilterSelector*>(m_filter.get()))
    selectorFilter->SetSelector(m_selector->BOSelected());

  TPositionManager& pm = PositionManager();
  // Layout: buttons at the bottom, display area above them, selector at the top, grid filling the
  // space between.
  for (QWidget* panel : {pnSelector, pnGrid, pnDisplayArea, pnButtons})
    fillWidth(pm, panel);
  for (QPushButton* b : {btnLeft, btnMiddle, btnRight})
    pm.AddRule<TPRResizeBitBtn>(b, 5);
  pm.AddRule<TPRResizeGrid>(Grid);
  pm.AddRule<TPRSnapTo>(btnRight, TSnapTo::stRight, 2);
  pm.AddRule<TPRPosition>(btnMiddle, TPosition::isLeftOf, btnRight, 4);
  pm.AddRule<TPRPosition>(btnLeft, TPosition::isLeftOf, btnMiddle, 4);
  for (QPushButton* b : {btnRight, btnMiddle, btnLeft})
    pm.AddRule<TPRSnapTo>(b, TSnapTo::stTop, 2);
  pm.AddRule<TPRSurround>(pnButtons, sdVertical, 2);
  pm.AddRule<TPRSnapTo>(pnButtons, TSnapTo::stBottom, 0);
  pm.AddRule<TPRPosition>(pnDisplayArea, TPosition::isAboveOf, pnButtons, 0);
  pm.AddRule<TPREmbeddedDlg>(pnDisplayArea, m_detail.get(), TSnapTo::stBottom);
  pm.AddRule<TPREmbeddedDlg>(pnSelector, m_selector.get(), TSnapTo::stTop);
  pm.AddRule<TPRPosition>(pnGrid, TPosition::isBelowOf, pnSelector, 0);
  pm.AddRule<TPRExtent>(pnGrid, TExtendTo::xVertical, pnDisplayArea, 0);
  pm.AddRule<TPRSnapTo>(lblDataRowcount, TSnapTo::stTop, 3);
  pm.AddRule<TPRSnapTo>(lblDataRowcount, TSnapTo::stLeft, 3);
  pm.AddRule<TPRResizeButton>(lblDataRowcount, 0);
  pm.AddRule<TPRPosition>(Grid, TPosition::isBelowOf, lblDataRowcount, 5);
  pm.AddRule<TPRSnapTo>(Grid, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(Grid, TExtendTo::xVerticalTotal, nullptr, 0);
  pm.AddRule<TPRExtent>(Grid, TExtendTo::xHorizontalTotal, nullptr, 0);
  pm.AddSubForm(m_selector.get());
  pm.AddSubForm(m_detail.get());
  pm.AddSubForm(pnButtons);

  // Set before SetInputStatus and updateRowCount, because UpdateActions does nothing until then.
  m_initialized = true;
  SetInputStatus(isBrowsing);
  updateRowCount();
  // A screen smaller than 480×360 grows to at least 560×440 in each direction. For example,
  // 500×300 becomes 560×440.
  if (width() < 480 || height() < 360)
    resize(qMax(width(), 560), qMax(height(), 440));
  pm.ApplyPositionRules();
}

void TDlgGridBase::customEvent(QEvent* event)
{
  // Decided before the base handler runs; the property makes the block below run only once per
  // screen.
  const bool firstShow = event->type() == AfterShowEvent() && !property("velmoraGridShown").toBool();
  TDlgBase::customEvent(event);
  if (firstShow) {
    setProperty("velmoraGridShown", true);
    Guarded([this] {
      // The synchronizer gets the column count, the grid and the detail's base panel before its
      // first resize.
      m_synchronizer.SetColumnCount(m_model->columnCount());
      m_synchronizer.SetGrid(Grid);
      m_synchronizer.SetMasterPanel(m_detail->pnBase);
      m_synchronizer.FormHasResized();
    });
    if (!pnSelector->isVisible())
      postNotification(CountdownEvent());  // the hidden selector counts down for itself
    SetInputStatus(isBrowsing);
    updateRowCount();
    Guarded([this] { doSelect(); });
    // Saved column settings are applied after the first selection.
    Guarded([this] { GlobalState().LoadGridSetting(Grid); });
    PositionManager().ApplyPositionRules();
  }
}

void TDlgGridBase::hideEvent(QHideEvent* event)
{
  // Only screens with an object name save their grid settings.
  if (!objectName().isEmpty())
    Guarded([this] { GlobalState().SaveGridSetting(Grid); });
  TDlgBase::hideEvent(event);
}

void TDlgGridBase::resizeEvent(QResizeEvent* event)
{
  TDlgBase::resizeEvent(event);
  // Resizes before the first show are skipped, because the synchronizer is set up only then.
  if (property("velmoraGridShown").toBool())
    m_synchronizer.FormHasResized();
}

void TDlgGridBase::keyPressEvent(QKeyEvent* event)
{
  // Copy with the grid focused copies the whole list, header included, not just the selected row.
  if (event->matches(QKeySequence::Copy) && Grid->hasFocus()) {
    CopyToClipboard();
    return;
  }
  // Space edits the current row when editing is allowed.
  if (event->key() == Qt::Key_Space && Grid->hasFocus() && ActEdit->isEnabled()) {
    ActEdit->trigger();
    return;
  }
  TDlgBase::keyPressEvent(event);
}

void TDlgGridBase::LoadFromDatabase()
{
  // Both loads run after the detail has been cleared. A failure marks the list as failed and is
  // rethrown.
  m_detail->ClearDisplayArea();
  try {
    m_detail->LoadFromDatabase();
    m_selector->LoadFromDatabase();
  } catch (...) {
    listLoadFailed();  // the list would not follow
    throw;
  }
}

void TDlgGridBase::RefreshData()
{
  m_detail->RefreshData();
  // Refreshes the detail's data, loads again, then shows the current row.
  LoadFromDatabase();
  doSelect();
}

void TDlgGridBase::AfterReconnect()
{
  // Typed values stay, and can be saved now; a list that failed to load loads again.
  if (m_listState != TListState::Loaded && !GetDataInDlgIsDirty() && m_initialized && isVisible())
    RefreshData();
}

// The list counts as loaded only after load returns. A failure sets Failed and is rethrown, so the
// label never shows a count for a list that did not load.
void TDlgGridBase::loadList(const std::function<void()>& load)
{
  try {
    layer().Execute(load);
  } catch (...) {
    listLoadFailed();
    throw;
  }
  m_listState = TListState::Loaded;
  updateRowCount();
}

void TDlgGridBase::listLoadFailed()
{
  m_listState = TListState::Failed;
  // The list and model are emptied so no rows from an earlier load stay visible.
  m_list.Clear();
  m_model->Reset();
  updateRowCount();
}

int TDlgGridBase::GetSelectedParentId() const
{
  return m_selector->Selection().SelectedId;
}

bool TDlgGridBase::GetNewAllowed() const
{
  // New needs browsing, a loaded list and a valid selection in the selector.
  return m_inputStatus == isBrowsing && m_listState == TListState::Loaded && m_selector &&
         m_selector->GetSelectionIsValid();
}

void TDlgGridBase::SelectorChanged(const TSelectionInfo& selection)
{
  m_detail->ClearDisplayArea();
  // The selector's id is passed into the filter inside the guarded load, so the list matches the
  // new parent.
  loadList([&] {
    if (auto* f = dynamic_cast<TEnumerateFilterSelector*>(m_filter.get()); f && f->Selector())
      f->Selector()->SetId(selection.SelectedId);
    ReloadList();
  });
  doSelect();
  // A selection flagged as new goes straight into entering a new record, if that is allowed.
  if (selection.IsNew && ActNew->isEnabled())
    doNew();
}

void TDlgGridBase::EnumerateList()
{
  // Enumeration is skipped when m_skipEnumeration is set or no business object class is given.
  if (m_skipEnumeration || !GetBOClass())
    return;
  AdjustFilter(*m_filter);
  layer().EnumerateFiltered(*GetBOClass(), m_filter.get(), m_list, &currentUser());
}

void TDlgGridBase::ReloadList()
{
  EnumerateList();
  SortList();
  m_model->Reset();
  fitColumnsToContents();
  updateRowCount();
  // After a reload, the first row is selected if none is current.
  if (m_list.Count() > 0 && CurrentRow() < 0)
    selectRow(0);
  relayout();
}

// A column widens to show its caption and cells whole, up to 40 characters
// of text; the last one takes the rest of the grid.
void TDlgGridBase::fitColumnsToContents()
{
  const QHeaderView* header = Grid->horizontalHeader();
  // Example: with an average character width of 7 the limit is 280. A column whose cells need 400
  // and whose Width is 240 gets min(400, max(280, 240)) = 280, or the header hint if that is
  // larger. Columns only grow here; the loop leaves out the last column.
  const int limit = 40 * Grid->fontMetrics().averageCharWidth();
  for (int i = 0; i + 1 < m_gridInfo.size(); ++i) {
    const int cells =
        qMin(static_cast<QAbstractItemView*>(Grid)->sizeHintForColumn(i), qMax(limit, m_gridInfo[i].Width));
    const int needed = qMax(cells, header->sectionSizeHint(i));
    if (Grid->columnWidth(i) < needed)
      Grid->setColumnWidth(i, needed);
  }
}

void TDlgGridBase::changeEvent(QEvent* event)
{
  TDlgBase::changeEvent(event);
  // A new font changes text widths, so the columns are fitted again once the screen is
  // initialized.
  if (event->type() == QEvent::FontChange && m_initialized)
    fitColumnsToContents();
}

void TDlgGridBase::updateRowCount()
{
  switch (m_listState) {
    case TListState::NotLoaded: lblDataRowcount->setText(QStringLiteral("Die Liste wird geladen …")); break;
    case TListState::Loaded:
      lblDataRowcount->setText(QStringLiteral("Anzahl Datensätze: %1").arg(m_list.Count()));
      break;
    // An empty list here is no answer of the database.
    case TListState::Failed: lblDataRowcount->setText(QStringLiteral("Die Liste konnte nicht geladen werden.")); break;
  }
  // Only the label is re-laid out, since its text length changed.
  PositionManager().ApplyPositionRulesSubset({lblDataRowcount});
  UpdateActions();
}

void TDlgGridBase::SortList()
{
  // A SortedColumn of -1 or out of range leaves the list in its loaded order, as does an empty
  // comparator.
  if (m_sortStatus.SortedColumn < 0 || m_sortStatus.SortedColumn >= m_gridInfo.size())
    return;
  const TGridColumnInfo& c = m_gridInfo[m_sortStatus.SortedColumn];
  const TBOCompare& less = m_sortStatus.Ascending ? c.Ascending : c.Descending;
  if (less)
    m_list.Sort([&](const TDataObject* a, const TDataObject* b) {
      return less(static_cast<const TBOBase*>(a), static_cast<const TBOBase*>(b));
    });
}

void TDlgGridBase::SortByColumn(int column)
{
  // Sorting is possible only while browsing and only on sortable columns.
  if (column < 0 || column >= m_gridInfo.size() || !m_gridInfo[column].Sortable || m_inputStatus != isBrowsing)
    return;
  TBOBase* current = CurrentBO();
  const int id = current ? current->Id() : -1;
  // Clicking the same column twice switches ascending to descending; another column starts
  // ascending.
  if (m_sortStatus.SortedColumn == column)
    m_sortStatus.Ascending = !m_sortStatus.Ascending;
  else
    m_sortStatus = {column, true};
  SortList();
  m_model->Reset();
  // The row that was current stays selected by its id, wherever it moved.
  SelectRowById(id);
}

int TDlgGridBase::CurrentRow() const
{
  const QModelIndexList rows = Grid->selectionModel() ? Grid->selectionModel()->selectedRows() : QModelIndexList();
  // The selected row is used first, then the current index. Any row outside the list, such as the
  // placeholder row of an empty list, gives -1.
  const int row = rows.isEmpty() ? Grid->currentIndex().row() : rows.first().row();
  return row >= 0 && row < m_list.Count() ? row : -1;
}

TBOBase* TDlgGridBase::CurrentBO() const
{
  const int row = CurrentRow();
  return row >= 0 ? m_list.Items(row) : nullptr;
}

void TDlgGridBase::selectRow(int row)
{
  if (row >= 0 && row < m_list.Count())
    Grid->selectRow(row);
  else
    Grid->clearSelection();
  UpdateActions();
}

void TDlgGridBase::SelectRowById(int id)
{
  // An id that is not in the list leaves the selection as it was.
  for (int i = 0; i < m_list.Count(); ++i)
    if (m_list.Items(i)->Id() == id) {
      selectRow(i);
      return;
    }
}

void TDlgGridBase::SetInputStatus(InputStatus status)
{
  auto assign = [](QPushButton* button, QAction* action) {
    // The action is stored on the button for its click handler. A button without an action is
    // hidden.
    button->setProperty("velmoraAction", QVariant::fromValue(action));
    button->setVisible(action != nullptr);
    if (action) {
      button->setText(action->text());
      button->setIcon(action->icon());
      button->setToolTip(action->toolTip());
    }
  };
  // Browsing offers New, Edit and Delete; editing and new entry offer only Accept and Cancel;
  // disabled offers nothing.
  switch (status) {
    case isDisabled:
      assign(btnLeft, nullptr);
      assign(btnMiddle, nullptr);
      assign(btnRight, nullptr);
      break;
    case isBrowsing:
      assign(btnLeft, ActNew);
      assign(btnMiddle, ActEdit);
      assign(btnRight, ActDelete);
      btnLeft->setDefault(true);
      break;
    case isEditing:
    case isNew:
      assign(btnLeft, nullptr);
      assign(btnMiddle, ActAccept);
      assign(btnRight, ActCancel);
      btnMiddle->setDefault(true);
      break;
    default: throw EUserInterfaceException(QStringLiteral("Unbekannter InputStatus"));
  }
  m_inputStatus = status;
  const bool browsing = status == isBrowsing;
  // The grid and selector work only while browsing, the detail only while editing or entering, so
  // the current row cannot change during an edit.
  Grid->setEnabled(browsing);
  m_selector->SetDisplayEnabled(browsing);
  m_detail->SetDisplayEnabled(status == isEditing || status == isNew);
  UpdateActions();
  if (browsing && isVisible()) {
    if (m_selector->WantFocus())
      m_selector->SetFocusToFirstControl();
    else
      Grid->setFocus();
  }
  PositionManager().ApplyPositionRules();
}

void TDlgGridBase::UpdateActions()
{
  // Does nothing before Initialize has completed.
  if (!m_initialized || !m_detail)
    return;
  const bool browsing = m_inputStatus == isBrowsing;
  const bool hasRows = m_list.Count() > 0;
  const bool editing = m_inputStatus == isEditing || m_inputStatus == isNew;
  ActNew->setEnabled(GetNewAllowed());
  // Edit and Delete need a current object, not just a non-empty list.
  ActEdit->setEnabled(browsing && hasRows && CurrentBO());
  ActDelete->setEnabled(browsing && hasRows && CurrentBO());
  ActSelect->setEnabled(browsing && hasRows);
  ActCancel->setEnabled(editing);
  ActAccept->setEnabled(editing && m_detail->GetValid());
  // Each visible button mirrors the enabled state of its action.
  for (QPushButton* b : {btnLeft, btnMiddle, btnRight})
    if (auto* a = b->property("velmoraAction").value<QAction*>())
      b->setEnabled(a->isEnabled());
}

void TDlgGridBase::SaveToDatabase(TBOBase& bo)
{
  // The selector is told about the object before the save.
  m_selector->InformAboutNewBO(bo);
  layer().Execute([&] { layer().Save(bo); });
}

void TDlgGridBase::ShowInfo(const QString& text)
{
  QMessageBox::information(this, windowTitle(), text);
}

// --- browse actions -------------------------------------------------------------

void TDlgGridBase::doSelect()
{
  // Selecting while editing cancels the edit first.
  if (m_inputStatus == isEditing || m_inputStatus == isNew)
    doCancel();
  if (TBOBase* bo = CurrentBO())
    m_detail->WriteBO(*bo);
  UpdateActions();
}

void TDlgGridBase::doEdit()
{
  TBOBase* bo = CurrentBO();
  if (!bo)
    throw EUserInterfaceException(QStringLiteral("Kein BO in Liste"));
  // The status is set first, so the detail is enabled before the values arrive.
  SetInputStatus(isEditing);
  m_detail->WriteBO(*bo);
  m_detail->GotoFirstControl();
}

void TDlgGridBase::doNew()
{
  if (!GetNewAllowed())
    return;
  SetInputStatus(isNew);
  const std::unique_ptr<TBOBase> fresh = CreateNewItem(GetSelectedParentId());
  m_detail->WriteBO(*fresh);
  m_detail->GotoFirstControl();
  UpdateActions();
}

void TDlgGridBase::doCancel()
{
  // A cancelled new entry is cleared; then the current row is shown again.
  const bool wasNew = m_inputStatus == isNew;
  SetInputStatus(isBrowsing);
  if (wasNew)
    m_detail->ClearDisplayArea();
  if (TBOBase* bo = CurrentBO())
    m_detail->WriteBO(*bo);
}

void TDlgGridBase::doAccept()
{
  // Cleared at the start, so a flag from an earlier save cannot carry over.
  m_pendingDelete = false;
  const bool wasNew = m_inputStatus == isNew;
  TBOBase* saved = nullptr;
  try {
    if (m_inputStatus == isEditing) {
      TBOBase* bo = CurrentBO();
      if (!bo)
        throw EUserInterfaceException(QStringLiteral("Kein BO in Liste"));
      // Changes go into a clone. The list's object is updated only after the save succeeds.
      const std::unique_ptr<TBOBase> edited = bo->CloneAs<TBOBase>();
      m_detail->ReadBO(*edited);
      try {
        SaveToDatabase(*edited);
      } catch (const EConcurrentChange& e) {
        // Another workstation got there first: nothing is overwritten or stored again unasked.
        switch (AskAfterConflict(e, GetResaveVanished())) {
          // The detail stays in edit mode with the typed values.
          case TConflictAnswer::KeepEditing: m_detail->GetFirstControl()->setFocus(); return;
          // Discards the edit and shows the stored state of the same id.
          case TConflictAnswer::Reload: reloadAfterConflict(bo->Id()); return;
          case TConflictAnswer::SaveAsNew:
            // The id is reset to -1 before the object is saved once more.
            edited->SetId(-1);
            SaveToDatabase(*edited);
            break;
        }
      }
      if (edited->Id() == -1) {  // the row vanished meanwhile
        if (GetResaveVanished()) {
          SaveToDatabase(*edited);
          if (edited->Id() == -1)
            throw EUserInterfaceException(QStringLiteral("Datensatz konnte nicht gespeichert werden!"));
        } else {
          // The vanished row is removed by doDelete after the list has been refreshed.
          m_pendingDelete = true;
        }
      }
      bo->Assign(*edited);
      saved = bo;
    } else if (m_inputStatus == isNew) {
      // The new object joins the list only once it is stored, so a failed
      // save leaves no phantom row and the typed values stay in the detail.
      std::unique_ptr<TBOBase> fresh = CreateNewItem(GetSelectedParentId());
      m_detail->ReadBO(*fresh);
      SaveToDatabase(*fresh);
      saved = fresh.get();
      m_list.Add(std::move(fresh));
    }
  } catch (const std::exception& e) {
    // Without a connection the pick lists would fail once more.
    if (!dynamic_cast<const EConnectionLost*>(&e))
      Guarded([this] { m_detail->RefreshData(); });
    // Focus returns to the detail, the status stays editing, and the exception goes on to the
    // caller.
    m_detail->GetFirstControl()->setFocus();
    throw;
  }
  SortList();
  m_model->Reset();
  updateRowCount();
  // The saved row is selected again by its id after sorting, because its position can change.
  if (saved)
    SelectRowById(saved->Id());
  SetInputStatus(isBrowsing);
  if (saved)
    m_detail->WriteBO(*saved);
  afterListChanged();
  // The pending delete skips the confirmation dialog, because doDelete checks m_pendingDelete.
  if (m_pendingDelete) {
    doDelete();
    m_pendingDelete = false;
  } else if (wasNew) {
    doNew();  // several entries can be typed in a row
  }
}

void TDlgGridBase::reloadAfterConflict(int id)
{
  // Leaves edit mode, then reloads the list and shows the record by its id if it still exists.
  SetInputStatus(isBrowsing);
  m_detail->ClearDisplayArea();
  loadList([this] { ReloadList(); });
  SelectRowById(id);
  if (TBOBase* bo = CurrentBO())
    m_detail->WriteBO(*bo);
  afterListChanged();
}

void TDlgGridBase::doDelete()
{
  TBOBase* bo = CurrentBO();
  if (!bo)
    return;
  // A delete queued by doAccept is not confirmed again.
  if (!m_pendingDelete && !ConfirmDelete(*bo))
    return;
  // The row is taken before the delete. The next selection stays at that position, or moves to the
  // new last row: deleting row 2 of 3 selects row 1.
  const int row = CurrentRow();
  layer().Execute([&] { layer().Delete(*bo); });
  m_list.Delete(row);
  m_model->Reset();
  updateRowCount();
  if (m_list.Count() == 0) {
    m_detail->ClearDisplayArea();
  } else {
    selectRow(qMin(row, m_list.Count() - 1));
    m_detail->WriteBO(*CurrentBO());
  }
  afterListChanged();
}

// --- clipboard ------------------------------------------------------------------

QList<QStringList> TDlgGridBase::ExportRows() const
{
  // One header row plus one row per object; the placeholder row of an empty list is not exported.
  QList<QStringList> rows;
  QStringList header;
  for (const TGridColumnInfo& c : m_gridInfo)
    header << c.Caption;
  rows << header;
  for (int r = 0; r < m_list.Count(); ++r) {
    QStringList row;
    for (int c = 0; c < m_gridInfo.size(); ++c)
      row << GetCellText(*m_list.Items(r), c);
    rows << row;
  }
  return rows;
}

QString TDlgGridBase::GetListAsText() const
{
  return TableToText(ExportRows());
}

QString TDlgGridBase::GetListAsHtml() const
{
  return TableToHtml(ExportRows());
}

void TDlgGridBase::CopyToClipboard() const
{
  SetClipboardTextAndHtml(GetListAsText(), GetListAsHtml());
}

// ===========================================================================
// Row-sortable and catalogue screens

TDlgRowSortableBase::TDlgRowSortableBase(QWidget* owner) : TDlgGridBase(owner)
{
  // The move buttons sit inside the grid panel, to the right of the grid.
  pnSortButtons = newPanel(pnGrid, "pnSortButtons");
  btnMoveUp = new QPushButton(pnSortButtons);
  btnMoveUp->setObjectName(QStringLiteral("btnMoveUp"));
  btnMoveDown = new QPushButton(pnSortButtons);
  btnMoveDown->setObjectName(QStringLiteral("btnMoveDown"));
  ActMoveUp = new QAction(style()->standardIcon(QStyle::SP_ArrowUp), QString(), this);
  ActMoveUp->setObjectName(QStringLiteral("ActMoveUp"));
  ActMoveUp->setToolTip(QStringLiteral("Ausgewählte Zeile um eine Zeile nach oben verschieben"));
  ActMoveDown = new QAction(style()->standardIcon(QStyle::SP_ArrowDown), QString(), this);
  ActMoveDown->setObjectName(QStringLiteral("ActMoveDown"));
  ActMoveDown->setToolTip(QStringLiteral("Ausgewählte Zeile um eine Zeile nach unten verschieben"));
  btnMoveUp->setAccessibleName(QStringLiteral("Nach oben verschieben"));
  btnMoveDown->setAccessibleName(QStringLiteral("Nach unten verschieben"));
  // Each button takes its icon and tooltip from its action and triggers it when clicked.
  for (auto [button, action] : {std::pair{btnMoveUp, ActMoveUp}, std::pair{btnMoveDown, ActMoveDown}}) {
    button->setIcon(action->icon());
    button->setToolTip(action->toolTip());
    button->setFixedSize(28, 28);
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
  }
  // On row 0 the target row is -1, so SwapPos does nothing.
  connect(ActMoveUp, &QAction::triggered, this,
          [this] { Guarded([this] { SwapPos(CurrentRow(), CurrentRow() - 1); }); });
  connect(ActMoveDown, &QAction::triggered, this,
          [this] { Guarded([this] { SwapPos(CurrentRow(), CurrentRow() + 1); }); });
}

void TDlgRowSortableBase::Initialize()
{
  TDlgGridBase::Initialize();
  // The sort buttons stand right of the grid; the later width rule wins over the base's.
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRSnapTo>(btnMoveUp, TSnapTo::stTop, 0);
  pm.AddRule<TPRPosition>(btnMoveDown, TPosition::isBelowOf, btnMoveUp, 4);
  pm.AddRule<TPRSurround>(pnSortButtons, sdHorizontal | sdVertical, 4);
  pm.AddRule<TPRSnapTo>(pnSortButtons, TSnapTo::stRight, 0);
  pm.AddRule<TPRAlignment>(pnSortButtons, TAlignment::isTopAlignedWith, Grid);
  pm.AddRule<TPRExtent>(Grid, TExtendTo::xHorizontal, pnSortButtons, 4);
  pm.ApplyPositionRules();
  // Changes of the current row re-evaluate the actions.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { UpdateActions(); });
  auto update = [this] {
    const int row = CurrentRow();
    const bool browsing = m_inputStatus == isBrowsing;
    ActMoveUp->setEnabled(browsing && row > 0);
    // With 3 rows, row 0 can only move down, row 2 only up, and row 1 either way. With no row
    // selected, both buttons are off.
    ActMoveDown->setEnabled(browsing && row >= 0 && row < m_list.Count() - 1);
    btnMoveUp->setEnabled(ActMoveUp->isEnabled());
    btnMoveDown->setEnabled(ActMoveDown->isEnabled());
  };
  connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, update);
  // ActEdit changes whenever UpdateActions runs, which includes status changes, so the move
  // buttons follow along.
  connect(ActEdit, &QAction::changed, this, update);
  update();  // the list is empty until it loads (or fails to)
}

void TDlgRowSortableBase::SortList()
{
  TDlgGridBase::SortList();
  // The position order is applied last, so it decides the displayed order.
  m_list.Sort([](const TDataObject* a, const TDataObject* b) {
    return static_cast<const TBONamed*>(a)->PosInList < static_cast<const TBONamed*>(b)->PosInList;
  });
}

int TDlgRowSortableBase::LargestPosInList() const
{
  // Gives 0 for an empty list.
  int largest = 0;
  for (int i = 0; i < m_list.Count(); ++i)
    largest = qMax(largest, m_list.At<TBONamed>(i)->PosInList);
  return largest;
}

void TDlgRowSortableBase::SwapPos(int row1, int row2)
{
  if (row1 < 0 || row2 < 0 || row1 >= m_list.Count() || row2 >= m_list.Count())
    return;
  auto* bo1 = m_list.At<TBONamed>(row1);
  auto* bo2 = m_list.At<TBONamed>(row2);
  // Both objects are reloaded from the database before their positions are swapped. Either one
  // that no longer exists there (id -1) stops the swap, and both saves run in the same Execute
  // call.
  layer().Execute([&] {
    layer().Load(*bo1);
    if (bo1->Id() == -1)
      throw EUserInterfaceException(QStringLiteral("BO1 nicht gespeichert"));
    layer().Load(*bo2);
    if (bo2->Id() == -1)
      throw EUserInterfaceException(QStringLiteral("BO2 nicht gespeichert"));
    std::swap(bo1->PosInList, bo2->PosInList);
    layer().Save(*bo1);
    layer().Save(*bo2);
  });
  // Example: positions 1 and 2, and row 0 moves down. bo1 gets position 2, is sorted into row 1
  // and stays selected there through its id.
  const int id = bo1->Id();
  SortList();
  m_model->Reset();
  SelectRowById(id);
}

TDlgStammdaten::TDlgStammdaten(QWidget* owner) : TDlgRowSortableBase(owner)
{
  pnClose = newPanel(this, "pnClose");
  btnClose = new QPushButton(QStringLiteral("&Schließen"), pnClose);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  btnClose->setToolTip(QStringLiteral("Fenster schließen"));
  ActClose = new QAction(QStringLiteral("Schließen"), this);
  ActClose->setObjectName(QStringLiteral("ActClose"));
  ActClose->setToolTip(QStringLiteral("Fenster schließen"));
  connect(btnClose, &QPushButton::clicked, ActClose, &QAction::trigger);
  connect(ActClose, &QAction::triggered, this, [this] {
    // Closing works only while browsing.
    if (m_inputStatus == isBrowsing)
      reject();
  });
  btnSearchReplace = new QPushButton(pnSortButtons);
  btnSearchReplace->setObjectName(QStringLiteral("btnSearchReplace"));
  btnSearchReplace->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  btnSearchReplace->setFixedSize(28, 28);
  btnSearchReplace->setToolTip(QStringLiteral("Ausgewählten Eintrag ersetzen"));
  btnSearchReplace->setAccessibleName(QStringLiteral("Eintrag ersetzen"));
  ActSearchReplace = new QAction(QStringLiteral("Ersetzen"), this);
  ActSearchReplace->setObjectName(QStringLiteral("ActSearchReplace"));
  ActSearchReplace->setToolTip(QStringLiteral("Ausgewählten Eintrag ersetzen"));
  connect(btnSearchReplace, &QPushButton::clicked, ActSearchReplace, &QAction::trigger);
  connect(ActSearchReplace, &QAction::triggered, this, [this] {
    Guarded([this] {
      TBOBase* bo = CurrentBO();
      // Passes the current object's id, or -1 when there is none, and reloads everything
      // afterwards.
      TDlgSearchReplace::Execute(this, *GetBOClass(), bo ? bo->Id() : -1);
      RefreshData();
    });
  });
}

void TDlgStammdaten::Initialize()
{
  TDlgRowSortableBase::Initialize();
  // The replace button is shown only when a business object class exists and the database layer
  // supports search-and-replace for it.
  btnSearchReplace->setVisible(GetBOClass() && layer().IsSearchAndReplaceAvailableFor(*GetBOClass()));
  TPositionManager& pm = PositionManager();
  // The close panel takes the bottom edge. The button, display and selector rules are added again
  // so that they build on the new bottom instead of the window edge.
  fillWidth(pm, pnClose);
  pm.AddRule<TPRSnapTo>(btnSearchReplace, TSnapTo::stLeft, 0);
  pm.AddRule<TPRPosition>(btnSearchReplace, TPosition::isBelowOf, btnMoveDown, 12);
  pm.AddRule<TPRSurround>(pnSortButtons, sdHorizontal | sdVertical, 4);
  pm.AddRule<TPRResizeBitBtn>(btnClose, 4);
  pm.AddRule<TPRSnapTo>(btnClose, TSnapTo::stTop, 2);
  pm.AddRule<TPRSurround>(pnClose, sdVertical, 2);
  pm.AddRule<TPRCenter>(btnClose, CenterHorizontal);
  pm.AddRule<TPRSnapTo>(pnClose, TSnapTo::stBottom, 0);
  pm.AddRule<TPRPosition>(pnButtons, TPosition::isAboveOf, pnClose, 0);
  pm.AddRule<TPRPosition>(pnDisplayArea, TPosition::isAboveOf, pnButtons, 0);
  pm.AddRule<TPREmbeddedDlg>(pnDisplayArea, DlgDetail(), TSnapTo::stBottom);
  pm.AddRule<TPREmbeddedDlg>(pnSelector, DlgSelector(), TSnapTo::stTop);
  pm.AddRule<TPRExtent>(pnGrid, TExtendTo::xVertical, pnDisplayArea, 0);
  pm.AddRule<TPRExtent>(Grid, TExtendTo::xVerticalTotal, nullptr, 0);
  pm.ApplyPositionRules();
  // Runs the status again so the close button matches the current status.
  SetInputStatus(m_inputStatus);
}

void TDlgStammdaten::SetupGridColumns()
{
  TGridColumnInfo name;
  name.Caption = QStringLiteral("Name");
  name.Alignment = Qt::AlignHCenter;
  // A single Name column, 240 pixels wide to start.
  name.Width = 240;
  m_gridInfo << name;
}

QString TDlgStammdaten::GetCellText(const TBOBase& bo, int column) const
{
  // Only column 0 has text.
  return column == 0 ? static_cast<const TBONamed&>(bo).Name : QString();
}

std::unique_ptr<TDlgDetailBase> TDlgStammdaten::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgNamedDetail>(this);
  // WriteBO needs an internal object, so the detail gets a fresh one.
  detail->SetInternalBO(CreateNewItem(-1));
  return detail;
}

void TDlgStammdaten::SetInputStatus(InputStatus status)
{
  TDlgRowSortableBase::SetInputStatus(status);
  if (btnClose) {
    // Close is enabled only while browsing, matching the check in ActClose's handler.
    btnClose->setEnabled(status == isBrowsing);
    ActClose->setEnabled(status == isBrowsing);
  }
}

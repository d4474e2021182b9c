/*
 * A screen that assigns fields of study to categories on three pages: study-field groups,
 * faculties, and alternative groupings whose categories the user creates, renames, orders and
 * deletes. It shows three lists, not assigned, assigned and categories, and every change goes to
 * the database first and then the lists are refilled from it. The selected category decides what
 * ReloadLists loads. On the alternative page, the grouping chosen in an editable combo decides
 * which categories are shown, and that choice is applied after a short pause in typing. applyPage
 * switches the category class, filter and association info for the current page, so the reload
 * calls depend on it. Buttons, double clicks and drag and drop all run their work inside Guarded
 * and then call UpdateActions. Three small dialogs edit a grouping's name and active flag, edit a
 * category's name, and pick a template and name for copying a grouping.
 */
#include "UserInterface/DlgZuordnungStudienrichtung.h"
#include "UserInterface/Studienzuordnung.h"

#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKataloge.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Every database call of the screen goes through here; without a current layer it throws a
// framework error with a message.
TDatabaseLayer& layer()
{
  TDatabaseLayer* l = TDatabaseLayer::Current();
  if (!l)
    throw EFrameworkException(QStringLiteral("Kein DBLayer in TDlgZuordnungStudienrichtung"));
  return *l;
}

void sortByText(TStringList& items)
{
  // The order follows localeAwareCompare on the texts; std::sort is not stable, so entries with
  // equal text may come out in either order.
  std::sort(items.begin(), items.end(),
            [](const TStringItem& a, const TStringItem& b) { return QString::localeAwareCompare(a.Text, b.Text) < 0; });
}

int idOf(const QListWidgetItem* item)
{
  // fill and fillZuordnungen store the database id under Qt::UserRole; this reads it back.
  return item->data(Qt::UserRole).toInt();
}

// Refills a list and scrolls back to the entry that was shown first, or to the
// end when the list became shorter.
void fill(QListWidget* list, const TStringList& items)
{
  // The item at the top-left corner of the viewport is the first one visible, so its row is
  // remembered. For example, if row 7 was at the top and the refilled list has only 5 entries, the
  // list scrolls to its end instead.
  const QListWidgetItem* top = list->itemAt(QPoint(1, 1));
  const int topRow = top ? list->row(top) : 0;
  // Blocked signals keep clear and refill from firing itemSelectionChanged; for the category list
  // that signal would reload the other two lists.
  const QSignalBlocker block(list);
  list->clear();
  for (const TStringItem& entry : items) {
    auto* item = new QListWidgetItem(entry.Text, list);
    item->setData(Qt::UserRole, entry.Id);
  }
  if (topRow < list->count())
    list->scrollToItem(list->item(topRow), QAbstractItemView::PositionAtTop);
  else
    list->scrollToBottom();
}

// Turns a hand-picked set of items into text and id pairs; moveToCategory uses it for the current
// item when nothing is selected.
TStringList entriesOf(const QList<QListWidgetItem*>& items)
{
  TStringList entries;
  for (const QListWidgetItem* item : items)
    entries.AddObject(item->text(), idOf(item));
  return entries;
}

TStringList allOf(const QListWidget* list)
{
  TStringList entries;
  for (int i = 0; i < list->count(); ++i)
    entries.AddObject(list->item(i)->text(), idOf(list->item(i)));
  return entries;
}

// Walks the rows from the top, so the entries come in list order and not in the order they were
// selected.
TStringList selectedOf(const QListWidget* list)
{
  TStringList entries;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected())
      entries.AddObject(list->item(i)->text(), idOf(list->item(i)));
  return entries;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& text)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);  // Enter in the grouping combo must not close the window
  return b;
}

// A push button that runs an action and follows its enabling.
void bind(QPushButton* button, QAction* action)
{
  // The tooltip is copied once; the enabled state then follows the action through enabledChanged.
  button->setToolTip(action->toolTip());
  button->setEnabled(action->isEnabled());
  QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
  QObject::connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
}

QToolButton* newToolButton(QWidget* parent, const char* name, QAction* action)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setDefaultAction(action);
  // The accessible name is taken from the action text at creation time; applyPage sets the lookup
  // button's name again when that text changes.
  b->setAccessibleName(action->text());
  return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// the screen

TDlgZuordnungStudienrichtung::TDlgZuordnungStudienrichtung(QWidget* owner) : TDlgBase(owner)
{
  // The order matters: the actions must exist before buildWindow binds buttons to them, wire needs
  // the widgets, applyPage sets the page state that loadWidths uses as its storage section, and
  // UpdateActions comes last.
  setObjectName(QStringLiteral("DlgZuordnungStudienrichtung"));
  setWindowTitle(QStringLiteral("Zuordnung"));
  buildActions();
  buildWindow();
  wire();
  applyPage();
  loadWidths();
  UpdateActions();
}

void TDlgZuordnungStudienrichtung::buildActions()
{
  QStyle* s = style();

  // Each action is parented to the dialog and added to it by newAction, so its shortcut works
  // while the dialog has focus.
  ActAssignAll = newAction(QStringLiteral("ActAssignAll"), QStringLiteral("Alle zuordnen"));
  ActAssign = newAction(QStringLiteral("ActAssign"), QStringLiteral("Ausgewählte zuordnen"));
  ActRemove = newAction(QStringLiteral("ActRemove"), QStringLiteral("Ausgewählte entfernen"));
  ActRemoveAll = newAction(QStringLiteral("ActRemoveAll"), QStringLiteral("Alle entfernen"));
  ActCategoryUp =
      newAction(QStringLiteral("ActCategoryUp"), QStringLiteral("Die ausgewählte Kategorie nach oben verschieben"));
  ActCategoryDown =
      newAction(QStringLiteral("ActCategoryDown"), QStringLiteral("Die ausgewählte Kategorie nach unten verschieben"));
  ActAddCategory = newAction(QStringLiteral("ActAddCategory"), QStringLiteral("Eine neue Kategorie hinzufügen"),
                             QKeySequence(Qt::CTRL | Qt::Key_C));
  ActRenameCategory =
      newAction(QStringLiteral("ActRenameCategory"), QStringLiteral("Die ausgewählte Kategorie umbenennen"),
                QKeySequence(Qt::CTRL | Qt::Key_E));
  ActDeleteCategory =
      newAction(QStringLiteral("ActDeleteCategory"), QStringLiteral("Die ausgewählte Kategorie entfernen"));
  ActAddZuordnung = newAction(QStringLiteral("ActAddZuordnung"), QStringLiteral("Eine neue Zuordnung anlegen"),
                              QKeySequence(Qt::CTRL | Qt::Key_A));
  ActCopyZuordnung = newAction(QStringLiteral("ActCopyZuordnung"), QStringLiteral("Zuordnung kopieren"));
  ActEditZuordnung = newAction(QStringLiteral("ActEditZuordnung"), QStringLiteral("Eine Zuordnung ändern"),
                               QKeySequence(Qt::CTRL | Qt::Key_B));
  ActDeleteZuordnung = newAction(QStringLiteral("ActDeleteZuordnung"), QStringLiteral("Eine Zuordnung entfernen"));
  ActLookup = newAction(QStringLiteral("ActLookup"), QStringLiteral("Studienrichtungsgruppen anzeigen und bearbeiten"));
  // Standard style icons stand in for the arrow and lookup buttons, which show only their action's
  // icon.
  ActAssignAll->setIcon(s->standardIcon(QStyle::SP_MediaSeekForward));
  ActAssign->setIcon(s->standardIcon(QStyle::SP_ArrowRight));
  ActRemove->setIcon(s->standardIcon(QStyle::SP_ArrowLeft));
  ActRemoveAll->setIcon(s->standardIcon(QStyle::SP_MediaSeekBackward));
  ActCategoryUp->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
  ActCategoryDown->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
  ActLookup->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
}

void TDlgZuordnungStudienrichtung::buildWindow()
{
  tabPages = new QTabBar(this);
  tabPages->setObjectName(QStringLiteral("tabPages"));
  // The tab index is used directly as the page number by SelectPage, so this tab order must match
  // pgGruppen, pgFakultaeten and pgAlternativen.
  tabPages->setExpanding(false);
  tabPages->addTab(QStringLiteral("Studienrichtungen zu Studienrichtungs&gruppen"));
  tabPages->addTab(QStringLiteral("Studienrichtungen zu Fa&kultäten"));
  tabPages->addTab(QStringLiteral("&Alternative Zuordnung"));

  // The grouping bar of the alternative groupings.
  pnZuordnung = new QWidget(this);
  pnZuordnung->setObjectName(QStringLiteral("pnZuordnung"));
  tabFilter = new QTabBar(pnZuordnung);
  tabFilter->setObjectName(QStringLiteral("tabFilter"));
  tabFilter->setExpanding(false);
  // SetFilter maps the tab index to a filter, so this order must match ftAlle, ftAktiv and
  // ftInaktiv.
  tabFilter->addTab(QStringLiteral("Alle"));
  tabFilter->addTab(QStringLiteral("Aktiv"));
  tabFilter->addTab(QStringLiteral("Inaktiv"));
  edZuordnung = new QComboBox(pnZuordnung);
  edZuordnung->setObjectName(QStringLiteral("edZuordnung"));
  edZuordnung->setEditable(true);
  // With NoInsert, typed text never becomes an item; AddZuordnung offers it as the name of a new
  // grouping instead.
  edZuordnung->setInsertPolicy(QComboBox::NoInsert);
  edZuordnung->setAccessibleName(QStringLiteral("Zuordnung"));
  edZuordnung->lineEdit()->setPlaceholderText(QStringLiteral("Zuordnung wählen"));
  LimitToColumn(edZuordnung->lineEdit(), 255);  // a typed name becomes the name of a new grouping
  btnAddZuordnung = newButton(pnZuordnung, "btnAddZuordnung", QStringLiteral("Neu..."));
  btnCopyZuordnung = newButton(pnZuordnung, "btnCopyZuordnung", QStringLiteral("Kopieren..."));
  btnEditZuordnung = newButton(pnZuordnung, "btnEditZuordnung", QStringLiteral("Ändern..."));
  btnDeleteZuordnung = newButton(pnZuordnung, "btnDeleteZuordnung", QStringLiteral("Löschen"));
  bind(btnAddZuordnung, ActAddZuordnung);
  bind(btnCopyZuordnung, ActCopyZuordnung);
  bind(btnEditZuordnung, ActEditZuordnung);
  bind(btnDeleteZuordnung, ActDeleteZuordnung);
  auto* barRow = new QHBoxLayout;
  barRow->addWidget(edZuordnung, 1);
  for (QPushButton* b : {btnAddZuordnung, btnCopyZuordnung, btnEditZuordnung, btnDeleteZuordnung})
    barRow->addWidget(b);
  auto* bar = new QVBoxLayout(pnZuordnung);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->addWidget(tabFilter, 0, Qt::AlignLeft);
  bar->addLayout(barRow);

  // The display area: not assigned | buttons, assigned | categories.
  pnDisplay = new QSplitter(Qt::Horizontal, this);
  pnDisplay->setObjectName(QStringLiteral("pnDisplay"));
  pnDisplay->setChildrenCollapsible(false);
  auto newList = [](QWidget* parent, const char* name) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    return list;
  };
  auto newLabel = [](QWidget* parent, const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
  };

  auto* pnNichtZugeordnet = new QWidget(pnDisplay);
  pnNichtZugeordnet->setObjectName(QStringLiteral("pnNichtZugeordnet"));
  lbNichtZugeordnet = newList(pnNichtZugeordnet, "lbNichtZugeordnet");
  lblNichtZugeordnet = newLabel(pnNichtZugeordnet, QStringLiteral("&Nicht zugeordnet"), lbNichtZugeordnet);
  auto* left = new QVBoxLayout(pnNichtZugeordnet);
  left->setContentsMargins(0, 0, 2, 0);
  left->addWidget(lblNichtZugeordnet);
  left->addWidget(lbNichtZugeordnet, 1);

  auto* pnZugeordnet = new QWidget(pnDisplay);
  pnZugeordnet->setObjectName(QStringLiteral("pnZugeordnet"));
  auto* pnPfeile = new QWidget(pnZugeordnet);
  pnPfeile->setObjectName(QStringLiteral("pnPfeile"));
  // The column of arrow buttons keeps a fixed width, so only the lists take up space when the
  // splitter is dragged.
  pnPfeile->setFixedWidth(45);
  auto* arrows = new QVBoxLayout(pnPfeile);
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->addStretch(1);
  arrows->addWidget(newToolButton(pnPfeile, "btnAssignAll", ActAssignAll), 0, Qt::AlignHCenter);
  arrows->addWidget(newToolButton(pnPfeile, "btnAssign", ActAssign), 0, Qt::AlignHCenter);
  arrows->addWidget(newToolButton(pnPfeile, "btnRemove", ActRemove), 0, Qt::AlignHCenter);
  arrows->addWidget(newToolButton(pnPfeile, "btnRemoveAll", ActRemoveAll), 0, Qt::AlignHCenter);
  arrows->addStretch(1);
  lbZugeordnet = newList(pnZugeordnet, "lbZugeordnet");
  lblZugeordnet = newLabel(pnZugeordnet, QStringLiteral("&Zugeordnet"), lbZugeordnet);
  auto* assignedColumn = new QVBoxLayout;
  assignedColumn->addWidget(lblZugeordnet);
  assignedColumn->addWidget(lbZugeordnet, 1);
  auto* middle = new QHBoxLayout(pnZugeordnet);
  middle->setContentsMargins(2, 0, 2, 0);
  middle->addWidget(pnPfeile);
  middle->addLayout(assignedColumn, 1);

  auto* pnKategorien = new QWidget(pnDisplay);
  pnKategorien->setObjectName(QStringLiteral("pnKategorien"));
  lbKategorien = newList(pnKategorien, "lbKategorien");
  // The label gets its text and accelerator from applyPage, which sets them per page.
  lblKategorien = newLabel(pnKategorien, QString(), lbKategorien);
  lblKategorien->setObjectName(QStringLiteral("lblKategorien"));
  pnKategorieButtons = new QWidget(pnKategorien);
  pnKategorieButtons->setObjectName(QStringLiteral("pnKategorieButtons"));
  auto* categoryUp = newToolButton(pnKategorieButtons, "btnCategoryUp", ActCategoryUp);
  auto* categoryDown = newToolButton(pnKategorieButtons, "btnCategoryDown", ActCategoryDown);
  auto* addCategory = newButton(pnKategorieButtons, "btnAddCategory", QStringLiteral("Neu..."));
  auto* renameCategory = newButton(pnKategorieButtons, "btnRenameCategory", QStringLiteral("Umbenennen..."));
  auto* deleteCategory = newButton(pnKategorieButtons, "btnDeleteCategory", QStringLiteral("Löschen"));
  bind(addCategory, ActAddCategory);
  bind(renameCategory, ActRenameCategory);
  bind(deleteCategory, ActDeleteCategory);
  auto* categoryButtons = new QVBoxLayout(pnKategorieButtons);
  categoryButtons->setContentsMargins(0, 0, 0, 0);
  auto* upDown = new QHBoxLayout;
  upDown->addWidget(categoryUp);
  upDown->addWidget(categoryDown);
  upDown->addStretch(1);
  categoryButtons->addLayout(upDown);
  for (QPushButton* b : {addCategory, renameCategory, deleteCategory})
    categoryButtons->addWidget(b);
  categoryButtons->addStretch(1);
  // The buttons start level with the list.
  auto* right = new QGridLayout(pnKategorien);
  right->setContentsMargins(2, 0, 0, 0);
  // The label sits in row 0 and the list and button panel share row 1; column 0 and row 1 take all
  // the stretch.
  right->addWidget(lblKategorien, 0, 0);
  right->addWidget(lbKategorien, 1, 0);
  right->addWidget(pnKategorieButtons, 1, 1);
  right->setColumnStretch(0, 1);
  right->setRowStretch(1, 1);

  for (QWidget* panel : {pnNichtZugeordnet, pnZugeordnet, pnKategorien})
    pnDisplay->addWidget(panel);
  // All three panels grow equally when the window is resized.
  for (int i = 0; i < 3; ++i)
    pnDisplay->setStretchFactor(i, 1);

  lblMeldung = new QLabel(this);
  lblMeldung->setObjectName(QStringLiteral("lblMeldung"));
  lblMeldung->setWordWrap(true);
  btnSchliessen = newButton(this, "btnSchliessen", QStringLiteral("&Schließen"));
  btnNachschlagen = newToolButton(this, "btnNachschlagen", ActLookup);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(btnNachschlagen);
  bottom->addStretch(1);
  bottom->addWidget(btnSchliessen);
  bottom->addStretch(1);
  // A spacing as wide as the lookup button balances that button on the left, so the close button
  // stays centred between the two stretches.
  bottom->addSpacing(btnNachschlagen->sizeHint().width());

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabPages);
  layout->addWidget(pnZuordnung);
  layout->addWidget(pnDisplay, 1);
  layout->addWidget(lblMeldung);
  layout->addLayout(bottom);
  resize(820, 500);

  // Until the splitter is laid out, equal thirds.
  for (QWidget* panel : {pnNichtZugeordnet, pnZugeordnet, pnKategorien})
    panel->resize(260, panel->height());
}

void TDlgZuordnungStudienrichtung::wire()
{
  // Plain clicks select; a drag of an entry carries every selected entry.
  for (QListWidget* list : {lbNichtZugeordnet, lbZugeordnet})
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Only one category can be selected, because a single category decides the contents of the other
  // two lists.
  lbKategorien->setSelectionMode(QAbstractItemView::SingleSelection);
  for (QListWidget* list : {lbNichtZugeordnet, lbZugeordnet, lbKategorien}) {
    // Dropping is handled by eventFilter, which never lets the list views move items themselves.
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    // Drag events arrive at the viewport, not at the list widget, so the filter is installed
    // there.
    list->viewport()->installEventFilter(this);
    if (list != lbKategorien)
      connect(list, &QListWidget::itemSelectionChanged, this, [this] { UpdateActions(); });
  }
  // Choosing another category reloads both field lists for it; ReloadCategories blocks this signal
  // when it sets the selection itself.
  connect(lbKategorien, &QListWidget::itemSelectionChanged, this, [this] {
    Guarded([this] { ReloadLists(); });
    UpdateActions();
  });
  // A double click moves every selected entry, not only the clicked one.
  connect(lbNichtZugeordnet, &QListWidget::itemDoubleClicked, this, [this] {
    Guarded([this] { AssignSelected(); });
    UpdateActions();
  });
  connect(lbZugeordnet, &QListWidget::itemDoubleClicked, this, [this] {
    Guarded([this] { RemoveSelected(); });
    UpdateActions();
  });

  // Each action runs its method inside Guarded, and UpdateActions runs afterwards even when the
  // method failed.
  auto run = [this](QAction* action, void (TDlgZuordnungStudienrichtung::*method)()) {
    connect(action, &QAction::triggered, this, [this, method] {
      Guarded([this, method] { (this->*method)(); });
      UpdateActions();
    });
  };
  run(ActAssignAll, &TDlgZuordnungStudienrichtung::AssignAll);
  run(ActAssign, &TDlgZuordnungStudienrichtung::AssignSelected);
  run(ActRemove, &TDlgZuordnungStudienrichtung::RemoveSelected);
  run(ActRemoveAll, &TDlgZuordnungStudienrichtung::RemoveAll);
  run(ActAddCategory, &TDlgZuordnungStudienrichtung::AddCategory);
  run(ActRenameCategory, &TDlgZuordnungStudienrichtung::RenameCategory);
  run(ActDeleteCategory, &TDlgZuordnungStudienrichtung::DeleteCategory);
  run(ActAddZuordnung, &TDlgZuordnungStudienrichtung::AddZuordnung);
  run(ActCopyZuordnung, &TDlgZuordnungStudienrichtung::CopyZuordnung);
  run(ActEditZuordnung, &TDlgZuordnungStudienrichtung::EditZuordnung);
  run(ActDeleteZuordnung, &TDlgZuordnungStudienrichtung::DeleteZuordnung);
  run(ActLookup, &TDlgZuordnungStudienrichtung::Lookup);
  connect(ActCategoryUp, &QAction::triggered, this, [this] {
    Guarded([this] { MoveCategory(-1); });
    UpdateActions();
  });
  connect(ActCategoryDown, &QAction::triggered, this, [this] {
    Guarded([this] { MoveCategory(1); });
    UpdateActions();
  });
  connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
  // SelectPage also sets the tab index, but only under a signal blocker, so this handler is not
  // called a second time.
  connect(tabPages, &QTabBar::currentChanged, this, [this](int page) {
    Guarded([this, page] { SelectPage(page); });
    UpdateActions();
  });
  connect(tabFilter, &QTabBar::currentChanged, this, [this](int tab) {
    Guarded([this, tab] { SetFilter(tab); });
    UpdateActions();
  });

  // Typing or choosing a grouping takes effect once the user pauses.
  m_zuordnungTimer.setSingleShot(true);
  // Each keystroke or index change restarts the single-shot timer, so ApplyZuordnungSelection runs
  // once, 300 ms after the last change.
  m_zuordnungTimer.setInterval(300);
  connect(&m_zuordnungTimer, &QTimer::timeout, this, [this] {
    Guarded([this] { ApplyZuordnungSelection(); });
    UpdateActions();
  });
  // UpdateActions also runs right away, so the grouping buttons follow the typed text before the
  // timer fires; SelectedZuordnungId reads the current text.
  auto restart = [this] {
    m_zuordnungTimer.start();
    UpdateActions();
  };
  connect(edZuordnung, &QComboBox::currentIndexChanged, this, restart);
  connect(edZuordnung, &QComboBox::editTextChanged, this, restart);
}

TDlgZuordnungStudienrichtung::~TDlgZuordnungStudienrichtung()
{
  try {
    // Stores the splitter widths of the page that is showing when the dialog is destroyed.
    saveWidths();
  } catch (...) {
    // the widths are a convenience; closing must not fail over them
  }
}

QAction* TDlgZuordnungStudienrichtung::newAction(const QString& name, const QString& text, const QKeySequence& shortcut)
{
  auto* action = new QAction(text, this);
  action->setObjectName(name);
  action->setToolTip(text);
  if (!shortcut.isEmpty())
    action->setShortcut(shortcut);
  addAction(action);
  return action;
}

void TDlgZuordnungStudienrichtung::LoadFromDatabase()
{
  // On the alternative page, reloading the groupings reloads the categories and lists through
  // ApplyZuordnungSelection. Elsewhere the categories come first, because ReloadLists reads the
  // selected category.
  if (m_page == pgAlternativen) {
    ReloadZuordnungen(SelectedZuordnungId());
    return;
  }
  ReloadCategories(SelectedCategoryId());
  ReloadLists();
}

// --- pages ------------------------------------------------------------------

void TDlgZuordnungStudienrichtung::SelectPage(int page)
{
  // Any number outside the range from pgGruppen to pgAlternativen is rejected before any state
  // changes.
  if (page < pgGruppen || page > pgAlternativen)
    throw EUserInterfaceException(QStringLiteral("Unerwartete Seite"));
  // The widths are saved under the old page's section before m_page changes, and loaded for the
  // new page after applyPage.
  saveWidths();
  m_page = page;
  {
    const QSignalBlocker block(tabPages);
    tabPages->setCurrentIndex(page);
  }
  applyPage();
  loadWidths();
  // Both field lists are cleared, so entries of the previous page do not stay visible if the
  // reload below fails.
  lbNichtZugeordnet->clear();
  lbZugeordnet->clear();
  if (page == pgAlternativen) {
    {
      // Entering the alternative page always resets its filter to all groupings, both on the tab
      // and in the filter object.
      const QSignalBlocker block(tabFilter);
      tabFilter->setCurrentIndex(ftAlle);
    }
    m_zuordnungFilter.ActiveStatus = TActiveStatus::asAll;
    ReloadZuordnungen();
    edZuordnung->setFocus();
  } else {
    // Categories before lists, because ReloadLists uses the category that ReloadCategories
    // selects.
    ReloadCategories();
    ReloadLists();
  }
}

// What belongs to the page: categories, selector, which bars show.
void TDlgZuordnungStudienrichtung::applyPage()
{
  const bool alternativen = m_page == pgAlternativen;
  switch (m_page) {
    case pgGruppen:
      lblKategorien->setText(QStringLiteral("S&tudienrichtungsgruppen"));
      // The category class of the page is used by ReloadCategories and by every assign and
      // unassign call.
      m_boCategories = &TBOStudienrichtungsgruppe::StaticClass();
      ActLookup->setText(QStringLiteral("Studienrichtungsgruppen anzeigen und bearbeiten"));
      break;
    case pgFakultaeten:
      lblKategorien->setText(QStringLiteral("&Fakultäten"));
      m_boCategories = &TBOFakultaet::StaticClass();
      ActLookup->setText(QStringLiteral("Fakultäten anzeigen und bearbeiten"));
      break;
    default:
      lblKategorien->setText(QStringLiteral("&Kategorien"));
      m_boCategories = &TBOAlternativeKategorie::StaticClass();
      break;
  }
  ActLookup->setToolTip(ActLookup->text());
  btnNachschlagen->setAccessibleName(ActLookup->text());
  // On the alternative page only categories of the grouping applied in ApplyZuordnungSelection are
  // enumerated; the other pages use no filter.
  m_filterForCategories = alternativen ? static_cast<const TEnumerateFilterBase*>(&m_alternativenFilter) : &m_noFilter;
  // The alternative page's association info also carries the grouping id; the other pages share
  // one plain info object.
  m_assocInfo = alternativen ? static_cast<TAssocInfoBase*>(&m_aiZuordnung) : &m_aiSonst;
  // A timeout still pending from typing on the alternative page is dropped when another page is
  // shown.
  if (!alternativen)
    m_zuordnungTimer.stop();
  pnZuordnung->setVisible(alternativen);
  pnKategorieButtons->setVisible(alternativen);
  lbKategorien->setDragEnabled(alternativen);  // only categories have an order of their own
  lblMeldung->clear();
}

QString TDlgZuordnungStudienrichtung::widthSection(int page) const
{
  // One storage section per page, for example page 2 gives Studienrichtungszuordnung_2.
  return QStringLiteral("Studienrichtungszuordnung_%1").arg(page);
}

void TDlgZuordnungStudienrichtung::loadWidths()
{
  // The stored widths are applied to the panels first, then copied into the splitter's sizes,
  // because the splitter decides the final layout.
  GlobalState().LoadDragDropPanels(widthSection(m_page), pnDisplay);
  QList<int> widths;
  for (int i = 0; i < pnDisplay->count(); ++i)
    widths << pnDisplay->widget(i)->width();
  pnDisplay->setSizes(widths);
}

void TDlgZuordnungStudienrichtung::saveWidths() const
{
  GlobalState().SaveDragDropPanels(widthSection(m_page), pnDisplay);
}

// --- the lists ----------------------------------------------------------------

int TDlgZuordnungStudienrichtung::SelectedCategoryId() const
{
  const QList<QListWidgetItem*> selected = lbKategorien->selectedItems();
  // The first selected category, or -1 when none is selected.
  return selected.isEmpty() ? -1 : idOf(selected.first());
}

QString TDlgZuordnungStudienrichtung::selectedCategoryName() const
{
  const QList<QListWidgetItem*> selected = lbKategorien->selectedItems();
  return selected.isEmpty() ? QString() : selected.first()->text();
}

void TDlgZuordnungStudienrichtung::ReloadCategories(int selectId)
{
  TStringList items;
  TDatabaseLayer& l = layer();
  l.Execute(
      [&] { l.EnumerateToStrings(*m_boCategories, items, m_filterForCategories, &GlobalState().AktuellerAnwender()); });
  // On the alternative page the database order is kept, which is the order SaveOrder numbers.
  if (m_page != pgAlternativen)
    sortByText(items);  // categories keep their own order
  {
    // Blocking keeps setCurrentRow from reloading the lists; callers reload them themselves
    // afterwards.
    const QSignalBlocker block(lbKategorien);
    fill(lbKategorien, items);
    // The old category is selected again only if its id is still in the list; otherwise nothing is
    // selected and SelectedCategoryId gives -1.
    if (const int row = items.IndexOfId(selectId); selectId != -1 && row >= 0)
      lbKategorien->setCurrentRow(row);
  }
  UpdateActions();
}

void TDlgZuordnungStudienrichtung::ReloadLists()
{
  TDatabaseLayer& l = layer();
  // The shared association info is pointed at the selected category, which is -1 when none is
  // selected.
  m_assocInfo->KategorieId = SelectedCategoryId();
  TStringList assigned;
  l.EnumerateAssigned(m_boCategories, *m_assocInfo, assigned);
  sortByText(assigned);
  fill(lbZugeordnet, assigned);
  TStringList unassigned;
  // Without a grouping nothing can be assigned.
  if (m_page != pgAlternativen || m_aiZuordnung.ZuordnungId != -1)
    l.EnumerateUnassigned(m_boCategories, *m_assocInfo, unassigned);
  sortByText(unassigned);
  fill(lbNichtZugeordnet, unassigned);
  UpdateActions();
}

void TDlgZuordnungStudienrichtung::associate(int categoryId, int studienrichtungId)
{
  // associate and unassociate repoint the shared association info; ReloadLists sets it back to the
  // selected category.
  m_assocInfo->KategorieId = categoryId;
  layer().Associate(m_boCategories, *m_assocInfo, studienrichtungId);
}

void TDlgZuordnungStudienrichtung::unassociate(int categoryId, int studienrichtungId)
{
  m_assocInfo->KategorieId = categoryId;
  layer().Unassociate(m_boCategories, *m_assocInfo, studienrichtungId);
}

// Every call commits by itself: after a failure the calls before it stay done.
void TDlgZuordnungStudienrichtung::changeAssignments(const std::function<void()>& batch)
{
  try {
    batch();
  } catch (...) {
    try {
      // After a failure the lists are reloaded to show what was already committed. An error from
      // that reload is dropped, and the batch's own error is rethrown.
      ReloadLists();
    } catch (...) {
      // the batch's error is the one to show
    }
    throw;
  }
  ReloadLists();
}

// The four moves between the lists: all or the marked ones, into the category or out of it.
void TDlgZuordnungStudienrichtung::move(const TStudienBewegung& bewegung)
{
  // The direction picks the source list: assigning reads the not-assigned list, removing reads the
  // assigned one.
  const bool zu = bewegung.richtung() == TStudienBewegung::Richtung::Zuordnen;
  QListWidget* from = zu ? lbNichtZugeordnet : lbZugeordnet;
  const TStringList entries = bewegung.umfang() == TStudienBewegung::Umfang::Alle ? allOf(from) : selectedOf(from);
  const int category = SelectedCategoryId();
  // When TStudienBewegung::Moeglich refuses the category and entries, nothing happens and no
  // message is shown.
  if (!TStudienBewegung::Moeglich(category, entries))
    return;
  const QString name = selectedCategoryName();
  changeAssignments([&] {
    bewegung.Ausfuehren(category, entries, [&](int c, int study) { zu ? associate(c, study) : unassociate(c, study); });
  });
  // The message is shown only after the whole batch succeeded; a failure leaves the function
  // through the rethrow before this line.
  lblMeldung->setText(bewegung.Meldung(entries, name));
}

void TDlgZuordnungStudienrichtung::AssignAll()
{
  move({TStudienBewegung::Richtung::Zuordnen, TStudienBewegung::Umfang::Alle});
}

void TDlgZuordnungStudienrichtung::AssignSelected()
{
  move({TStudienBewegung::Richtung::Zuordnen, TStudienBewegung::Umfang::Markierte});
}

void TDlgZuordnungStudienrichtung::RemoveSelected()
{
  move({TStudienBewegung::Richtung::Entfernen, TStudienBewegung::Umfang::Markierte});
}

void TDlgZuordnungStudienrichtung::RemoveAll()
{
  move({TStudienBewegung::Richtung::Entfernen, TStudienBewegung::Umfang::Alle});
}

// --- drag and drop ------------------------------------------------------------

QListWidget* TDlgZuordnungStudienrichtung::listAt(const QObject* viewport) const
{
  for (QListWidget* list : {lbNichtZugeordnet, lbZugeordnet, lbKategorien})
    if (list->viewport() == viewport)
      return list;
  return nullptr;
}

bool TDlgZuordnungStudienrichtung::eventFilter(QObject* watched, QEvent* event)
{
  // Only drag enter, move and drop events on one of the three viewports are handled here;
  // everything else goes to the base filter.
  QListWidget* target = listAt(watched);
  const QEvent::Type type = event->type();
  if (!target || (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop))
    return TDlgBase::eventFilter(watched, event);
  // All three event types handled here are QDropEvent objects, so the cast holds.
  auto* drag = static_cast<QDropEvent*>(event);
  // The source is null for drags that do not come from a list widget of this application.
  auto* source = qobject_cast<QListWidget*>(drag->source());
  // The position is in viewport coordinates, the same ones itemAt expects.
  const QPoint position = drag->position().toPoint();
  if (type == QEvent::DragEnter) {
    // The position decides on the moves that follow.
    if (listAt(source ? source->viewport() : nullptr))
      drag->acceptProposedAction();
    else
      drag->ignore();
  } else if (type == QEvent::DragMove) {
    // This check follows the pointer, so for example the category list accepts fields only while
    // they are over a category entry.
    if (AcceptsDrop(source, target, position)) {
      drag->setDropAction(Qt::MoveAction);
      drag->accept();
    } else {
      drag->ignore();
    }
  } else {
    // The lists are refilled from the database; the view must not remove anything itself.
    drag->setDropAction(Qt::IgnoreAction);
    // The drop is accepted with IgnoreAction, so the source view removes nothing; Drop changes the
    // database and the lists are refilled from it.
    drag->accept();
    Guarded([&] { Drop(source, target, position); });
    UpdateActions();
  }
  // Returning true consumes the event, so the list's own drag handling never runs on these three
  // events.
  return true;
}

bool TDlgZuordnungStudienrichtung::AcceptsDrop(const QListWidget* source, const QListWidget* target,
                                               const QPoint& position) const
{
  // Entries of the two field lists can be dragged; categories can only be dragged within their own
  // list.
  const bool fromFields = source && (source == lbNichtZugeordnet || source == lbZugeordnet);
  if (target == lbKategorien) {
    // Categories can be reordered only on the alternative page, where they have an order of their
    // own, and only with a current item.
    if (source == lbKategorien)
      return m_page == pgAlternativen && lbKategorien->currentItem();
    return fromFields && lbKategorien->itemAt(position);
  }
  if (!fromFields || source == target)
    return false;
  // A drop onto the assigned list needs a selected category; a drop back onto the not-assigned
  // list is always allowed.
  return target == lbNichtZugeordnet || SelectedCategoryId() != -1;
}

void TDlgZuordnungStudienrichtung::Drop(QListWidget* source, QListWidget* target, const QPoint& position)
{
  // The same check as during the drag move runs again, so a drop is never handled unless its
  // position was accepted.
  if (!AcceptsDrop(source, target, position))
    return;
  if (target == lbKategorien && source == lbKategorien) {
    // A drop below the entries moves the category to the end.
    const int from = lbKategorien->currentRow();
    const QListWidgetItem* at = lbKategorien->itemAt(position);
    // For example, with four categories, dragging row 1 below the last entry gives to = 3 and
    // MoveCategory(2).
    const int to = at ? lbKategorien->row(at) : lbKategorien->count() - 1;
    if (from == to)
      return;
    MoveCategory(to - from);
  } else if (target == lbKategorien) {
    // AcceptsDrop has already made sure that an item lies under the position.
    moveToCategory(source, lbKategorien->itemAt(position));
  } else if (target == lbZugeordnet) {
    // A drop on the assigned list comes from the not-assigned list, whose selected entries are the
    // ones being dragged.
    AssignSelected();
  } else {
    RemoveSelected();
  }
}

// Every dragged entry joins the category it was dropped on; those dragged out
// of "Zugeordnet" leave the current category on the way.
void TDlgZuordnungStudienrichtung::moveToCategory(QListWidget* source, QListWidgetItem* target)
{
  // When nothing is selected, the current item is taken as the dragged entry.
  TStringList entries = selectedOf(source);
  if (entries.isEmpty() && source->currentItem())
    entries = entriesOf({source->currentItem()});
  const int targetId = idOf(target);
  const QString targetName = target->text();
  const bool fromAssigned = source == lbZugeordnet;
  const int current = SelectedCategoryId();
  // Dropping assigned entries onto the category they already belong to changes nothing.
  if (entries.isEmpty() || (fromAssigned && targetId == current))
    return;
  changeAssignments([&] {
    for (const TStringItem& entry : entries) {
      // Entries leave the current category before joining the target, so a failure between the two
      // calls leaves the entry unassigned.
      if (fromAssigned)
        unassociate(current, entry.Id);
      associate(targetId, entry.Id);
    }
  });
  // The message is built as if the marked entries were assigned, naming the target category.
  lblMeldung->setText(TStudienBewegung(TStudienBewegung::Richtung::Zuordnen, TStudienBewegung::Umfang::Markierte)
                          .Meldung(entries, targetName));
}

// --- categories of a grouping ---------------------------------------------------------

void TDlgZuordnungStudienrichtung::AddCategory()
{
  // Categories belong to a grouping, so a grouping must be applied first.
  if (m_aiZuordnung.ZuordnungId == -1)
    throw EUserInterfaceException(QStringLiteral("Falsche ZuordnungId"));
  TBOAlternativeKategorie kategorie;
  kategorie.ZuordnungId = m_aiZuordnung.ZuordnungId;
  // 2147483647 is the largest int, so the new category sorts last until SaveOrder renumbers every
  // category.
  kategorie.PosInList = 2147483647;  // last, until the order is saved
  if (TDlgKategorie::Edit(this, kategorie) != QDialog::Accepted)
    return;
  TDatabaseLayer& l = layer();
  l.Execute([&] { l.Save(kategorie); });
  // ReloadCategories selects the new category, and SaveOrder then replaces the placeholder
  // position with its row number.
  ReloadCategories(kategorie.Id());
  SaveOrder();
  ReloadLists();
}

void TDlgZuordnungStudienrichtung::RenameCategory()
{
  const int id = SelectedCategoryId();
  if (m_aiZuordnung.ZuordnungId == -1 || id == -1)
    throw EUserInterfaceException(QStringLiteral("False Id bei EditCategory"));
  TBOAlternativeKategorie kategorie;
  kategorie.SetId(id);
  TDatabaseLayer& l = layer();
  l.Execute([&] { l.Load(kategorie); });
  // Loading an id that no longer exists leaves the id at -1, which is taken here as a category
  // deleted in the meantime.
  if (kategorie.Id() == -1) {
    ReloadCategories();
    ReloadLists();
    // The lists are refreshed before the error is raised, so the screen no longer shows the
    // deleted category.
    throw EUserInterfaceException(QStringLiteral("Die Kategorie wurde inzwischen gelöscht."));
  }
  if (TDlgKategorie::Edit(this, kategorie) != QDialog::Accepted)
    return;
  l.Execute([&] { l.Save(kategorie); });
  ReloadCategories(id);
  ReloadLists();
}

void TDlgZuordnungStudienrichtung::DeleteCategory()
{
  const int id = SelectedCategoryId();
  if (m_aiZuordnung.ZuordnungId == -1 || id == -1)
    throw EUserInterfaceException(QStringLiteral("Falsche ID bei DeleteCategory"));
  TBOAlternativeKategorie kategorie;
  kategorie.SetId(id);
  // The name comes from the list, for the confirmation question only.
  kategorie.Name = selectedCategoryName();
  if (!confirmDelete(kategorie, kategorie.Name))
    return;
  TDatabaseLayer& l = layer();
  l.Execute([&] { l.Delete(kategorie); });
  ReloadCategories();
  ReloadLists();
}

void TDlgZuordnungStudienrichtung::MoveCategory(int by)
{
  const int from = lbKategorien->currentRow();
  const int to = from + by;
  // Moves that would leave the list, or that do not move at all, are dropped. For example, row 0
  // with by = -1 gives to = -1.
  if (from < 0 || to < 0 || to >= lbKategorien->count() || by == 0)
    return;
  {
    // Blocking the signals stops the item's take and insert from reloading the field lists.
    const QSignalBlocker block(lbKategorien);  // the same category stays selected
    QListWidgetItem* item = lbKategorien->takeItem(from);
    lbKategorien->insertItem(to, item);
    lbKategorien->setCurrentItem(item);
  }
  SaveOrder();
}

// The categories are numbered 1 … n in the order shown.
void TDlgZuordnungStudienrichtung::SaveOrder()
{
  TDatabaseLayer& l = layer();
  l.Execute([&] {
    // Every category shown is loaded and saved again with its new position, all in one Execute
    // call.
    for (int i = 0; i < lbKategorien->count(); ++i) {
      TBOAlternativeKategorie kategorie;
      kategorie.SetId(idOf(lbKategorien->item(i)));
      l.Load(kategorie);
      if (kategorie.Id() == -1)
        continue;  // deleted meanwhile
      // Positions start at 1: the top row gets 1 and the nth row gets n.
      kategorie.PosInList = i + 1;
      l.Save(kategorie);
    }
  });
}

bool TDlgZuordnungStudienrichtung::confirmDelete(const TBOBase& bo, const QString& name)
{
  TDatabaseLayer& l = layer();
  QStringList lines;
  // Only lines whose first word is something other than 0 are listed; a line starting with 0 is
  // left out of the question.
  l.Execute([&] { l.CheckDependency(bo, lines); });
  QStringList lost;
  for (const QString& line : lines)
    if (line.section(QLatin1Char(' '), 0, 0) != QLatin1String("0"))
      lost << line;
  QString text = QStringLiteral("Soll %1 wirklich gelöscht werden?").arg(name);
  if (!lost.isEmpty())
    text += QStringLiteral("\n\nDamit werden auch gelöscht:\n") + lost.join(QLatin1Char('\n'));
  // No is the default button, so pressing Enter does not delete.
  return QMessageBox::question(this, windowTitle(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

// --- groupings ------------------------------------------------------------------

// The entry whose text the combo shows; typed text that names no grouping selects none.
int TDlgZuordnungStudienrichtung::SelectedZuordnungId() const
{
  // When the current index still shows the typed text it is used directly; otherwise the text is
  // looked up exactly. So a fully typed name of an existing grouping selects that grouping, and a
  // partial name selects none.
  const QString text = edZuordnung->currentText();
  int index = edZuordnung->currentIndex();
  if (index < 0 || edZuordnung->itemText(index) != text)
    index = edZuordnung->findText(text, Qt::MatchExactly);
  return index < 0 ? -1 : edZuordnung->itemData(index).toInt();
}

void TDlgZuordnungStudienrichtung::SetFilter(int tab)
{
  // Every tab index outside the three filter tabs raises an error before anything is cleared.
  switch (tab) {
    case ftAlle: m_zuordnungFilter.ActiveStatus = TActiveStatus::asAll; break;
    case ftAktiv: m_zuordnungFilter.ActiveStatus = TActiveStatus::asOnlyActive; break;
    case ftInaktiv: m_zuordnungFilter.ActiveStatus = TActiveStatus::asOnlyInactive; break;
    default: throw EUserInterfaceException(QStringLiteral("Unerwarteter Filter"));
  }
  {
    const QSignalBlocker block(tabFilter);
    tabFilter->setCurrentIndex(tab);
  }
  // All three lists are cleared first; reloading the groupings applies the selection and fills the
  // lists again.
  lbNichtZugeordnet->clear();
  lbZugeordnet->clear();
  lbKategorien->clear();
  ReloadZuordnungen();
}

void TDlgZuordnungStudienrichtung::fillZuordnungen(const TStringList& items, int selectId)
{
  TStringList sorted = items;
  sortByText(sorted);
  // Blocked signals keep the refill from restarting the timer; the caller applies the selection
  // itself.
  const QSignalBlocker block(edZuordnung);
  edZuordnung->clear();
  for (const TStringItem& item : sorted)
    edZuordnung->addItem(item.Text, item.Id);
  SelectInComboBox(edZuordnung, selectId);
}

void TDlgZuordnungStudienrichtung::addToZuordnungen(int id, const QString& name)
{
  {
    const QSignalBlocker block(edZuordnung);
    // An entry with the same id, such as a grouping that was just renamed, is removed first, so
    // the grouping appears only once.
    if (const int existing = edZuordnung->findData(id); existing >= 0)
      edZuordnung->removeItem(existing);
    int at = 0;
    // The new entry goes after every entry whose text sorts before or equal to it; for example, in
    // A, C the name B lands at index 1.
    while (at < edZuordnung->count() && QString::localeAwareCompare(edZuordnung->itemText(at), name) <= 0)
      ++at;
    edZuordnung->insertItem(at, name, id);
    edZuordnung->setCurrentIndex(at);
  }
  // Called directly, because the blocked signals did not restart the timer.
  ApplyZuordnungSelection();
}

void TDlgZuordnungStudienrichtung::ReloadZuordnungen(int selectId)
{
  TStringList items;
  TDatabaseLayer& l = layer();
  l.Execute([&] {
    l.EnumerateToStrings(TBOAlternativeZuordnung::StaticClass(), items, &m_zuordnungFilter,
                         &GlobalState().AktuellerAnwender());
  });
  fillZuordnungen(items, selectId);
  // Applying the selection also reloads the categories and the lists when the alternative page is
  // showing.
  ApplyZuordnungSelection();
}

void TDlgZuordnungStudienrichtung::ApplyZuordnungSelection()
{
  // Stopping the timer means a pending timeout does not apply the same selection a second time.
  m_zuordnungTimer.stop();
  const int id = SelectedZuordnungId();
  // Text that names an existing grouping becomes that grouping's current index, without firing the
  // change signals again.
  if (id != -1 && GetSelectedId(edZuordnung) != id) {
    const QSignalBlocker block(edZuordnung);
    edZuordnung->setCurrentIndex(edZuordnung->findData(id));
  }
  // The same grouping again (a reload) keeps its category.
  const int keep = id == m_aiZuordnung.ZuordnungId ? SelectedCategoryId() : -1;
  m_aiZuordnung.ZuordnungId = id;
  // The grouping id goes into both the association info and the category filter before
  // ReloadCategories reads them.
  m_alternativenFilter.ZuordnungsId = id;
  // On the other pages the ids are only stored, and nothing is reloaded.
  if (m_page != pgAlternativen)
    return;
  ReloadCategories(keep);
  ReloadLists();
}

void TDlgZuordnungStudienrichtung::AddZuordnung()
{
  TBOAlternativeZuordnung zuordnung;
  zuordnung.IstAktiv = true;
  // Text typed into the combo that names no grouping is offered as the new name.
  if (SelectedZuordnungId() == -1)
    zuordnung.Name = edZuordnung->currentText().trimmed();
  if (TDlgAlternativeZuordnung::Edit(this, zuordnung) != QDialog::Accepted)
    return;
  TDatabaseLayer& l = layer();
  l.Execute([&] { l.Save(zuordnung); });
  // The new grouping is inserted at its sorted place and selected, which shows its (empty) list of
  // categories.
  addToZuordnungen(zuordnung.Id(), zuordnung.Name);
}

// The dialog shows the stored values, so that an inactive grouping stays inactive.
void TDlgZuordnungStudienrichtung::EditZuordnung()
{
  const int id = SelectedZuordnungId();
  if (id == -1)
    throw EUserInterfaceException(QStringLiteral("Falsche ID bei EditZuordnung"));
  TBOAlternativeZuordnung zuordnung;
  zuordnung.SetId(id);
  TDatabaseLayer& l = layer();
  l.Execute([&] { l.Load(zuordnung); });
  if (zuordnung.Id() == -1) {
    // The combo is refreshed before the error is raised, so the deleted grouping disappears from
    // it.
    ReloadZuordnungen();
    throw EUserInterfaceException(QStringLiteral("Die Zuordnung wurde inzwischen gelöscht."));
  }
  if (TDlgAlternativeZuordnung::Edit(this, zuordnung) != QDialog::Accepted)
    return;
  l.Execute([&] { l.Save(zuordnung); });
  // The entry is removed and inserted again under the new name, so the list stays sorted.
  addToZuordnungen(id, zuordnung.Name);
}

void TDlgZuordnungStudienrichtung::DeleteZuordnung()
{
  const int id = SelectedZuordnungId();
  if (id == -1)
    throw EUserInterfaceException(QStringLiteral("Falsche ID bei DeleteZuordnung"));
  TBOAlternativeZuordnung zuordnung;
  zuordnung.SetId(id);
  zuordnung.Name = edZuordnung->currentText();
  if (!confirmDelete(zuordnung, zuordnung.Name))
    return;
  TDatabaseLayer& l = layer();
  l.Execute([&] { l.Delete(zuordnung); });
  // The field lists are cleared first; reloading then selects whatever grouping remains.
  lbNichtZugeordnet->clear();
  lbZugeordnet->clear();
  ReloadZuordnungen();
}

// A new grouping with the categories of the template and their fields of study.
// The grouping and its categories are saved in one transaction; the fields
// follow one by one, so a failure there leaves the links made so far.
void TDlgZuordnungStudienrichtung::CopyZuordnung()
{
  TDatabaseLayer& l = layer();
  const TBOAnwender* user = &GlobalState().AktuellerAnwender();
  TStringList all;
  TEnumerateToStringsFilter everyGrouping;
  // All groupings, active or not, can serve as templates, whatever the filter tab shows.
  everyGrouping.ActiveStatus = TActiveStatus::asAll;
  l.Execute([&] { l.EnumerateToStrings(TBOAlternativeZuordnung::StaticClass(), all, &everyGrouping, user); });
  QString name;
  int sourceId = -1;
  // Choose supplies the new name and either a grouping id or the group template's id.
  if (TDlgCopyZuordnung::Choose(this, all, name, sourceId) != QDialog::Accepted)
    return;

  TBOAlternativeZuordnung zuordnung;
  zuordnung.Name = name.trimmed();
  zuordnung.IstAktiv = true;
  QList<TAltNeu> pairs;
  l.Execute([&] {
    // pairs is emptied at the start of the lambda, so it holds only the pairs from the run that
    // ran to its end.
    pairs.clear();
    l.Save(zuordnung);
    // An id that is still -1 after saving means the grouping was not stored, and the whole
    // transaction is abandoned.
    if (zuordnung.Id() == -1)
      throw EUserInterfaceException(QStringLiteral("Konnte neue Zuordnung nicht speichern."));
    TBOList sources;
    // The group template copies the study-field groups themselves; any other id copies the
    // categories of that grouping.
    const bool fromGroups = sourceId == TDlgCopyZuordnung::kGruppenVorlage;
    TEnumerateFilterNoFilter noFilter;
    TEnumerateFilterAlternativeKategorie ofTemplate(sourceId);
    l.EnumerateFiltered(fromGroups ? TBOStudienrichtungsgruppe::StaticClass() : TBOAlternativeKategorie::StaticClass(),
                        fromGroups ? static_cast<const TEnumerateFilterBase*>(&noFilter) : &ofTemplate, sources, user);
    for (int i = 0; i < sources.Count(); ++i) {
      const auto* source = sources.At<TBONamed>(i);
      TBOAlternativeKategorie kategorie;
      kategorie.Name = source->Name;
      // Names and positions are copied, so the new categories keep the template's order.
      kategorie.PosInList = source->PosInList;
      kategorie.ZuordnungId = zuordnung.Id();
      l.Save(kategorie);
      // Each pair links a template category to its copy, so its fields can be assigned to the copy
      // below.
      pairs.append({source->Id(), kategorie.Id()});
    }
  });

  TAssocInfoZuordnung target;
  target.ZuordnungId = zuordnung.Id();
  for (const TAltNeu& pair : pairs) {
    TStringList fields;
    // A source id of 0 or less reads the fields of a study-field group; otherwise it reads those
    // of a category within the template grouping.
    if (sourceId <= 0) {
      TAssocInfoBase group;
      group.KategorieId = pair.KategorieAltId;
      l.EnumerateAssigned(&TBOStudienrichtungsgruppe::StaticClass(), group, fields);
    } else {
      TAssocInfoZuordnung kategorie;
      kategorie.KategorieId = pair.KategorieAltId;
      kategorie.ZuordnungId = sourceId;
      l.EnumerateAssigned(&TBOAlternativeKategorie::StaticClass(), kategorie, fields);
    }
    target.KategorieId = pair.KategorieNeuId;
    for (const TStringItem& field : fields)
      l.Associate(&TBOAlternativeKategorie::StaticClass(), target, field.Id);
  }
  // The copy is inserted into the combo and selected, which shows its categories.
  addToZuordnungen(zuordnung.Id(), zuordnung.Name);
}

void TDlgZuordnungStudienrichtung::Lookup()
{
  // Only the groups and faculties pages have a lookup dialog; on the alternative page nothing is
  // opened or reloaded.
  if (m_page == pgGruppen)
    TDlgBase::Execute<TDlgStudienrichtungsgruppen>(this);
  else if (m_page == pgFakultaeten)
    TDlgBase::Execute<TDlgFakultaet>(this);
  else
    return;
  // The lookup dialog may have changed the categories, so both the categories and the lists are
  // loaded again.
  ReloadCategories(SelectedCategoryId());
  ReloadLists();
}

void TDlgZuordnungStudienrichtung::UpdateActions()
{
  const bool alternativen = m_page == pgAlternativen;
  // The category flag covers all pages, because the moves need a selected category everywhere.
  const bool category = SelectedCategoryId() != -1;
  const bool grouping = alternativen && SelectedZuordnungId() != -1;
  const bool shown = alternativen && m_aiZuordnung.ZuordnungId != -1;  // the grouping whose categories are listed
  const int row = lbKategorien->currentRow();
  // Moving all needs at least one entry, and moving the marked entries needs a selection; both
  // need a category.
  ActAssignAll->setEnabled(lbNichtZugeordnet->count() > 0 && category);
  ActAssign->setEnabled(!lbNichtZugeordnet->selectedItems().isEmpty() && category);
  ActRemoveAll->setEnabled(lbZugeordnet->count() > 0 && category);
  ActRemove->setEnabled(!lbZugeordnet->selectedItems().isEmpty() && category);
  ActEditZuordnung->setEnabled(grouping);
  ActDeleteZuordnung->setEnabled(grouping);
  ActAddCategory->setEnabled(shown);
  ActRenameCategory->setEnabled(shown && category);
  ActDeleteCategory->setEnabled(shown && category);
  // Up is disabled on the first row and down on the last, matching the bounds check in
  // MoveCategory.
  ActCategoryUp->setEnabled(shown && category && row > 0);
  ActCategoryDown->setEnabled(shown && category && row >= 0 && row < lbKategorien->count() - 1);
  // The shortcuts of the groupings act only where their bar is shown.
  ActAddZuordnung->setEnabled(alternativen);
  ActCopyZuordnung->setEnabled(alternativen);
  // The required right follows the page; on the alternative page lookup is disabled whatever right
  // is chosen here.
  const velmora::Right lookupRight =
      m_page == pgGruppen ? velmora::Right::Studienrichtungsgruppen : velmora::Right::Fakultaeten;
  const TGlobalState* gs = TGlobalState::Current();
  // Without a current global state, lookup stays disabled.
  const bool lookup = !alternativen && gs && gs->Berechtigungen().HasRight(lookupRight);
  ActLookup->setEnabled(lookup);
  // Without the right, the button is hidden rather than greyed out.
  btnNachschlagen->setVisible(lookup);
}

// ---------------------------------------------------------------------------
// Alternative Zuordnung

TDlgAlternativeZuordnung::TDlgAlternativeZuordnung(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgAlternativeZuordnung"));
  setWindowTitle(QStringLiteral("Alternative Zuordnung"));
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  LimitToColumn(edName, 255);
  auto* lblName = new QLabel(QStringLiteral("&Name der Zuordnung"), this);
  lblName->setBuddy(edName);
  cbIstAktiv = new QCheckBox(QStringLiteral("Ist &Aktiv"), this);
  cbIstAktiv->setObjectName(QStringLiteral("cbIstAktiv"));
  btnOk = new QPushButton(QStringLiteral("Ü&bernehmen"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Verwerfen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edName, 1, 0);
  grid->addWidget(cbIstAktiv, 1, 1);
  grid->addLayout(buttons, 2, 0, 1, 2);
  grid->setColumnStretch(0, 1);
  // At least 440 pixels wide, or wider if the layout needs it.
  resize(qMax(440, sizeHint().width()), sizeHint().height());
  connect(edName, &QLineEdit::textChanged, this,
          [this](const QString& text) { btnOk->setEnabled(!text.trimmed().isEmpty()); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  btnOk->setEnabled(false);
}

int TDlgAlternativeZuordnung::Edit(QWidget* owner, TBOAlternativeZuordnung& bo)
{
  auto dlg = Create<TDlgAlternativeZuordnung>(owner);
  // setText fires textChanged, so an existing non-blank name enables the Take button at once.
  dlg->edName->setText(bo.Name);
  dlg->cbIstAktiv->setChecked(bo.IstAktiv);
  const int result = dlg->exec();
  if (result == QDialog::Accepted) {
    // The name is stored trimmed, and only when the dialog was accepted.
    bo.Name = dlg->edName->text().trimmed();
    bo.IstAktiv = dlg->cbIstAktiv->isChecked();
  }
  return result;
}

// ---------------------------------------------------------------------------
// Kategorie

TDlgKategorie::TDlgKategorie(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgKategorie"));
  setWindowTitle(QStringLiteral("Kategorie"));
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  LimitToColumn(edName, 255);
  auto* lblName = new QLabel(QStringLiteral("&Bezeichnung der Kategorie"), this);
  lblName->setBuddy(edName);
  btnOk = new QPushButton(QStringLiteral("Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblName);
  layout->addWidget(edName);
  layout->addLayout(buttons);
  resize(qMax(360, sizeHint().width()), sizeHint().height());
  connect(edName, &QLineEdit::textChanged, this,
          [this](const QString& text) { btnOk->setEnabled(!text.trimmed().isEmpty()); });
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  btnOk->setEnabled(false);
}

int TDlgKategorie::Edit(QWidget* owner, TBOAlternativeKategorie& bo)
{
  auto dlg = Create<TDlgKategorie>(owner);
  // As with the grouping dialog, setting the text enables Ok for a non-blank name.
  dlg->edName->setText(bo.Name);
  const int result = dlg->exec();
  if (result == QDialog::Accepted)
    bo.Name = dlg->edName->text().trimmed();
  return result;
}

// ---------------------------------------------------------------------------
// Zuordnung kopieren

TDlgCopyZuordnung::TDlgCopyZuordnung(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgCopyZuordnung"));
  setWindowTitle(QStringLiteral("Zuordnung kopieren"));
  edVorlage = new QComboBox(this);
  edVorlage->setObjectName(QStringLiteral("edVorlage"));
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  LimitToColumn(edName, 255);
  auto* lblVorlage = new QLabel(QStringLiteral("&Vorlage"), this);
  lblVorlage->setBuddy(edVorlage);
  auto* lblName = new QLabel(QStringLiteral("&Name der neuen Zuordnung"), this);
  lblName->setBuddy(edName);
  btnKopieren = new QPushButton(QStringLiteral("&Kopieren"), this);
  btnKopieren->setObjectName(QStringLiteral("btnKopieren"));
  btnKopieren->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  auto* form = new QFormLayout;
  form->addRow(lblVorlage, edVorlage);
  form->addRow(lblName, edName);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnKopieren);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  resize(qMax(480, sizeHint().width()), sizeHint().height());
  connect(edVorlage, &QComboBox::currentIndexChanged, this, [this] { updateButton(); });
  connect(edName, &QLineEdit::textChanged, this, [this] { updateButton(); });
  connect(btnKopieren, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // At first the only template is the group template; Choose adds the real groupings through
  // SetTemplates.
  SetTemplates({});
}

void TDlgCopyZuordnung::SetTemplates(const TStringList& zuordnungen)
{
  TStringList sorted = zuordnungen;
  sortByText(sorted);
  const QSignalBlocker block(edVorlage);
  edVorlage->clear();
  // The group template always comes first and carries kGruppenVorlage as its id; the groupings
  // follow in sorted order.
  edVorlage->addItem(QStringLiteral("Studienrichtung zu Studienrichtungsgruppen"), kGruppenVorlage);
  for (const TStringItem& item : sorted)
    edVorlage->addItem(item.Text, item.Id);
  // No template is preselected, so Copy stays disabled until one is chosen.
  edVorlage->setCurrentIndex(-1);
  updateButton();
}

// A new name: not empty and like none of the templates, whatever the letter case.
void TDlgCopyZuordnung::updateButton()
{
  const QString name = edName->text().trimmed();
  bool ok = edVorlage->currentIndex() >= 0 && !name.isEmpty() && name != edVorlage->currentText().trimmed();
  // Each template text is compared with the new name ignoring case; for example, a template called
  // Beispiel blocks the name beispiel.
  for (int i = 0; ok && i < edVorlage->count(); ++i)
    ok = edVorlage->itemText(i).trimmed().compare(name, Qt::CaseInsensitive) != 0;
  btnKopieren->setEnabled(ok);
}

int TDlgCopyZuordnung::Choose(QWidget* owner, const TStringList& zuordnungen, QString& name, int& sourceId)
{
  auto dlg = Create<TDlgCopyZuordnung>(owner);
  dlg->SetTemplates(zuordnungen);
  const int result = dlg->exec();
  if (result == QDialog::Accepted) {
    // The name is returned untrimmed; CopyZuordnung trims it before saving.
    name = dlg->edName->text();
    sourceId = GetSelectedId(dlg->edVorlage);
  }
  return result;
}

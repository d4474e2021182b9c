// Every screen of the program, offscreen over a real embedded database with an
// administrator logged in, at the standard font and two and four steps larger:
// no two visible controls overlap, none lies outside its parent, every caption
// fits its control, grid headers fit their columns, and Tab follows the reading
// order. A new screen joins the list in screens().
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOVeranstaltung.h"
#include "BusinessObjects/BOWorkshop.h"
#include "Framework/App/DlgAnwender.h"
#include "Framework/App/DlgDBConfig.h"
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/App/DlgOptions.h"
#include "Framework/App/DlgPerformanceMonitor.h"
#include "Framework/Screens/DlgDetailContainer.h"
#include "Framework/Screens/DlgSearchFilter.h"
#include "Framework/Screens/DlgSearchReplace.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Server/Host/ComponentRegistry.h"
#include "UserInterface/DlgAnsichtEinzelkontakt.h"
#include "UserInterface/DlgAuswertungAction.h"
#include "UserInterface/DlgAuswertungAuswertungen.h"
#include "UserInterface/DlgAuswertungReport.h"
#include "UserInterface/DlgAuswertungen.h"
#include "UserInterface/DlgAutoBackup.h"
#include "UserInterface/DlgBackupRestore.h"
#include "UserInterface/DlgBetreuer.h"
#include "UserInterface/DlgEinzelSitzung.h"
#include "UserInterface/DlgEinzelkontakt.h"
#include "UserInterface/DlgGruppeMatrix.h"
#include "UserInterface/DlgGruppensitzung.h"
#include "UserInterface/DlgKataloge.h"
#include "UserInterface/DlgKlientInfo.h"
#include "UserInterface/DlgKlientLetzterBetreuer.h"
#include "UserInterface/DlgKlientListe.h"
#include "UserInterface/DlgKlientQuickCreate.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "UserInterface/DlgKontrolle.h"
#include "UserInterface/DlgLoeschassistent.h"
#include "UserInterface/DlgModulRegistrierung.h"
#include "UserInterface/DlgSelectExportVorlage.h"
#include "UserInterface/DlgStudienChecker.h"
#include "UserInterface/DlgTerminart.h"
#include "UserInterface/DlgVeranstaltung.h"
#include "UserInterface/DlgWorkshop.h"
#include "UserInterface/DlgZuordnungStudienrichtung.h"
#include "support/GuiHelpers.h"
#include "support/ProgramDatabase.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <optional>

namespace {

// One screen of the program: how to create it over the owner. Without a
// factory the row is the main window itself with each of its pages.
struct TScreen {
  // Serves as the data row's name, so it appears in failure messages and in screenshot file names;
  // everyScreen_data builds rows such as "thema 12pt" from it.
  QString Name;
  // Builds the screen with the given owner as its parent. An empty function marks the main window
  // itself, which everyScreen checks page by page instead of creating anything.
  std::function<std::unique_ptr<TDlgBase>(QWidget* owner)> Create;
};

// Returns a caption the way Qt shows it once mnemonics are removed. "&Kontrolle" becomes
// "Kontrolle", and "A && B" becomes "A & B".
QString shownText(QString text)
{
  // Each doubled ampersand is first parked as \x01, so the next step, which drops every single
  // '&', leaves it alone. The last step turns it back into one '&'.
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Gives a readable name for one widget in fault lines. The object name wins if it is set;
// otherwise the class name is used, followed by the shown caption of a label, button or group box
// in quotes, e.g. QLabel "Name:".
QString nameOf(const QWidget* w)
{
  if (!w->objectName().isEmpty())
    return w->objectName();
  QString text;
  if (auto* l = qobject_cast<const QLabel*>(w))
    text = l->text();
  else if (auto* b = qobject_cast<const QAbstractButton*>(w))
    text = b->text();
  else if (auto* g = qobject_cast<const QGroupBox*>(w))
    text = g->title();
  // The class name always appears, so an unnamed widget without a caption still reads as its
  // class, e.g. QFrame.
  const QString cls = QString::fromLatin1(w->metaObject()->className());
  return text.isEmpty() ? cls : QStringLiteral("%1 \"%2\"").arg(cls, shownText(text));
}

// Builds a slash-joined path from the top down, e.g. "tcPages/QWidget/edName", so a fault can be
// found in the screen. For a window itself the path is empty.
QString pathOf(const QWidget* w)
{
  QStringList parts;
  // Walking stops at the first window, so the path is relative to the screen being checked and
  // never includes the owner it was opened over.
  for (; w && !w->isWindow(); w = w->parentWidget())
    parts.prepend(nameOf(w));
  return parts.join(QLatin1Char('/'));
}

// Containers whose children are laid out by the program, not by Qt inside a complex control.
bool isContainer(const QWidget* w)
{
  // The meta objects are compared exactly, so only a plain QWidget or QFrame counts, not their
  // subclasses. Dialogs, group boxes, splitters, stacked widgets and tab widgets are matched by
  // qobject_cast and do count. Every other widget is treated as a control whose inside is not
  // inspected.
  const QMetaObject* mo = w->metaObject();
  return mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject || qobject_cast<const QDialog*>(w) ||
         qobject_cast<const QGroupBox*>(w) || qobject_cast<const QSplitter*>(w) ||
         qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QTabWidget*>(w);
}

// Lists the children that are laid out inside a container and seen by the user. Hidden widgets and
// separate windows such as popups are left out.
QList<QWidget*> shownChildren(const QWidget* parent)
{
  QList<QWidget*> children;
  // Only direct children are returned; inspect recurses level by level, so each sibling group is
  // compared only among itself.
  for (QWidget* c : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!c->isWindow() && c->isVisible() && !qobject_cast<QSplitterHandle*>(c))
      children << c;
  return children;
}

// The area of a container its children must stay in.
QRect clientArea(const QWidget* w)
{
  // Children of a group box must stay below its title and inside its frame. The style is therefore
  // asked for the contents rectangle, with the same title and a frame line of one pixel.
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The rectangle is in the group box's own coordinates, the same frame in which its children's
    // geometry() is given.
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, g);
  }
  // Other containers allow the area inside their frame and content margins.
  return w->contentsRect();
}

// The controls Tab moves between.
bool isInputControl(const QWidget* w)
{
  // These are the controls that take part in the Tab check. A tab bar counts, so the page tabs
  // have a place in the reading order; labels and frames never do.
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTabBar*>(w);
}

// What a laid-out window shows wrongly, one line per fault.
class TLayoutInspector {
public:
  // The inspector does not own the window; the window must stay alive while Faults runs.
  explicit TLayoutInspector(QWidget* window) : m_window(window) {}

  // Clears the earlier result, so one inspector can be asked again after the window changed. It
  // walks the widget tree first and the Tab chain second; each fault is one line of the form
  // "path: text".
  QStringList Faults()
  {
    m_faults.clear();
    inspect(m_window);
    checkTabOrder();
    return m_faults;
  }

private:
  // Prefixes the text with the widget's path, so a message reads like "tcPages/edOrt: edit needs
  // 120x22, has 80x22".
  void fault(const QWidget* w, const QString& text) { m_faults << pathOf(w) + QStringLiteral(": ") + text; }

  // Formats a size as "WxH" for the messages.
  static QString size(QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

  // Runs checkFits on every widget, controls included, but only descends into containers. Each
  // pair of siblings is compared once (j > i), so an overlap is reported on the earlier child and
  // names the later one.
  void inspect(QWidget* w)
  {
    checkFits(w);
    if (!isContainer(w))
      return;
    const QList<QWidget*> children = shownChildren(w);
    const QRect area = clientArea(w);
    for (int i = 0; i < children.size(); ++i) {
      QWidget* a = children[i];
      // QRect::contains needs the whole child inside. A child reaching one pixel past the area,
      // for example to x 201 in an area ending at 200, already counts as lying outside.
      if (!area.contains(a->geometry()))
        fault(a, QStringLiteral("lies outside its parent (%1 in %2)").arg(rectText(a->geometry()), rectText(area)));
      for (int j = i + 1; j < children.size(); ++j)
        if (a->geometry().intersects(children[j]->geometry()))
          fault(a, QStringLiteral("overlaps %1 (%2 and %3)")
                       .arg(nameOf(children[j]), rectText(a->geometry()), rectText(children[j]->geometry())));
      // Recursion follows each child's own checks. For a non-container it ends in inspect right
      // after checkFits.
      inspect(a);
    }
  }

  // Formats a rectangle as "x,y WxH", e.g. "10,20 100x24".
  static QString rectText(const QRect& r)
  {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  }

  // Reports when either dimension is short. A need of 80x20 in a widget of 75x24 fails on the
  // width alone, with the message "caption needs 80x20, has 75x24".
  void needs(const QWidget* w, QSize needed, const QString& what)
  {
    if (needed.width() > w->width() || needed.height() > w->height())
      fault(w, QStringLiteral("%1 needs %2, has %3").arg(what, size(needed), size(w->size())));
  }

  // Measures with the widget's own font, so the font steps of everyScreen reach these checks. The
  // first matching type decides which check runs, and a widget of any other type passes unchecked.
  void checkFits(QWidget* w)
  {
    const QFontMetrics fm(w->font());
    if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->text().isEmpty())
        return;
      // A wrapping label is asked how high it must be at its current width. The line count in the
      // message is that height divided by the font height, and qMax keeps the division off zero.
      if (l->wordWrap()) {
        if (l->heightForWidth(l->width()) > l->height())
          fault(l, QStringLiteral("wrapped text needs %1 lines' height %2, has %3")
                       .arg(l->heightForWidth(l->width()) / qMax(1, fm.height()))
                       .arg(l->heightForWidth(l->width()))
                       .arg(l->height()));
      } else {
        // For a label without wrapping, the minimum size hint is what it needs to show its whole
        // text on one line.
        needs(l, l->minimumSizeHint(), QStringLiteral("caption"));
      }
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      // A button's size hint covers its caption plus the style's frame, indicator or icon, so a
      // check box whose text is cut fails here.
      needs(b, b->sizeHint(), QStringLiteral("caption"));
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      QStyleOptionGroupBox opt;
      opt.initFrom(g);
      opt.text = g->title();
      opt.subControls = QStyle::SC_GroupBoxLabel;
      const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
      // The title fails if its label rectangle runs past the right edge of the box, or if the
      // shown title is wider than the room the style gives it.
      if (label.right() >= g->width() || fm.horizontalAdvance(shownText(g->title())) > label.width())
        fault(g, QStringLiteral("title cut (%1 wide)").arg(g->width()));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox opt;
      opt.initFrom(c);
      opt.editable = c->isEditable();
      // Only the edit field counts, not the arrow part. Only the current text is measured; longer
      // items in the list are not checked.
      const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
      if (fm.horizontalAdvance(c->currentText()) > field.width())
        fault(c, QStringLiteral("shows \"%1\" cut (field %2 wide)").arg(c->currentText()).arg(field.width()));
      // A combo box lower than its minimum size hint shows its text clipped at the larger font
      // sizes.
      if (c->height() < c->minimumSizeHint().height())
        fault(c, QStringLiteral("too low: %1 of %2").arg(c->height()).arg(c->minimumSizeHint().height()));
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      // The inner line edit of a combo box or spin box is skipped, because its outer control is
      // measured by its own branch.
      if (qobject_cast<QComboBox*>(e->parentWidget()) || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
        return;
      // At least a standard edit, or room for as many characters as it takes.
      const int frame = e->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
      // The size hint is taken as 17 widths of 'x' plus the frame, so frame keeps only the frame.
      // Example: with a hint of 150 and 'x' 7 px wide, frame is 150 - 119 = 31; with MaxCharacters
      // 5 at an average of 6 px the edit needs min(150, 31 + 30) = 61 px.
      const int width = qMin(e->sizeHint().width(), frame + MaxCharacters(e) * fm.averageCharWidth());
      // The height needed is the edit's minimum size hint, so a squeezed edit fails on height too.
      needs(e, QSize(width, e->minimumSizeHint().height()), QStringLiteral("edit"));
    } else if (auto* t = qobject_cast<QTableView*>(w)) {
      const QHeaderView* header = t->horizontalHeader();
      // The sum of all section widths must fit the viewport, so no column lies beyond a horizontal
      // scroll.
      if (header->isVisible() && header->length() > t->viewport()->width())
        fault(t, QStringLiteral("columns %1 wide in a grid of %2").arg(header->length()).arg(t->viewport()->width()));
      // Each shown column must be as wide as its header text needs; hidden sections are skipped.
      if (header->isVisible())
        for (int i = 0; i < header->count(); ++i)
          if (!header->isSectionHidden(i) && header->sectionSizeHint(i) > header->sectionSize(i))
            fault(t, QStringLiteral("header \"%1\" needs %2, column is %3")
                         .arg(t->model()->headerData(i, Qt::Horizontal).toString())
                         .arg(header->sectionSizeHint(i))
                         .arg(header->sectionSize(i)));
      // Rows are checked only when the model has any. The first row must be at least two pixels
      // taller than a text line of the grid's font.
      if (t->model() && t->model()->rowCount() > 0 && t->rowHeight(0) < fm.height() + 2)
        fault(t, QStringLiteral("rows of %1 for a font of %2").arg(t->rowHeight(0)).arg(fm.height()));
      // The grid of a list screen shows its cells whole, up to 40 characters.
      if (auto* screen = gridScreenOf(t); screen && screen->Grid == t)
        for (int row = 0; row < qMin(20, t->model()->rowCount()); ++row)
          for (int column = 0; column < header->count(); ++column) {
            // The cell check covers only the grid that the enclosing list screen names as its
            // Grid, and only its first 20 rows. Texts longer than 40 characters may be cut; a
            // shorter text wider than its column is a fault.
            const QModelIndex cell = t->model()->index(row, column);
            if (cell.data().toString().size() <= 40 && t->sizeHintForIndex(cell).width() > t->columnWidth(column))
              fault(t, QStringLiteral("cell \"%1\" cut (column %2 wide)")
                           .arg(cell.data().toString())
                           .arg(t->columnWidth(column)));
          }
    } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
      // Each tab must lie inside the bar and be as wide as its shown text plus the icon, if any. A
      // tab pushed behind the scroll arrows therefore fails too.
      for (int i = 0; i < bar->count(); ++i) {
        // Tabs without an icon add nothing to the width needed.
        const int icon = bar->tabIcon(i).isNull() ? 0 : bar->iconSize().width();
        if (!bar->rect().contains(bar->tabRect(i)) ||
            bar->tabRect(i).width() < fm.horizontalAdvance(shownText(bar->tabText(i))) + icon)
          fault(bar, QStringLiteral("tab \"%1\" cut").arg(shownText(bar->tabText(i))));
      }
    } else if (auto* menu = qobject_cast<QMenuBar*>(w)) {
      // Each visible top-level menu must lie inside the menu bar; a menu outside it would not be
      // shown at the current width.
      for (QAction* a : menu->actions())
        if (a->isVisible() && !menu->rect().contains(menu->actionGeometry(a)))
          fault(menu, QStringLiteral("menu \"%1\" not shown").arg(shownText(a->text())));
    }
  }

  // Returns the nearest list screen among the widget and its parents, or null if none is found up
  // to the top.
  static TDlgGridBase* gridScreenOf(QWidget* w)
  {
    for (; w; w = w->parentWidget())
      if (auto* screen = qobject_cast<TDlgGridBase*>(w))
        return screen;
    return nullptr;
  }

  // The control behind an inner widget (the line edit of a combo box).
  static QWidget* controlOf(QWidget* w)
  {
    // Maps the line edit of a combo box or spin box to the box, so the Tab chain holds the control
    // a user sees.
    QWidget* p = w->parentWidget();
    return p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)) ? p : w;
  }

  // Follows the focus chain around the window once. It keeps, in chain order, the visible input
  // controls of this window that accept Tab focus.
  void checkTabOrder()
  {
    QList<QWidget*> chain;
    // The guard ends the walk after 10000 steps if the chain never comes back to the window.
    int guard = 0;
    for (QWidget* w = m_window->nextInFocusChain(); w && w != m_window && guard < 10000;
         w = w->nextInFocusChain(), ++guard) {
      // The combo box and its line edit both appear in the focus chain; mapping them to one
      // control and skipping a repeat of the last entry keeps one entry.
      QWidget* control = controlOf(w);
      // Controls of other windows, such as a combo's popup, are left out, as are disabled-for-Tab
      // and hidden ones.
      if (control->window() != m_window || !control->isVisible() || !isInputControl(control) ||
          !(control->focusPolicy() & Qt::TabFocus) || (!chain.isEmpty() && chain.last() == control))
        continue;
      chain << control;
    }
    // Read later: right of it in the same row (their heights overlap), or below it.
    auto before = [this](QWidget* x, QWidget* y) {
      // Both rectangles are mapped into window coordinates, so controls in different containers
      // can be compared.
      const QRect a(x->mapTo(m_window, QPoint()), x->size());
      const QRect b(y->mapTo(m_window, QPoint()), y->size());
      // Two controls share a row only if their heights overlap by more than 2 px. Example: a spans
      // 10 to 30 and b spans 28 to 50, so min(30, 50) - max(10, 28) = 2; this is not a shared row,
      // and b is later because its centre at 39 lies below 20.
      const bool sameRow = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) > 2;
      // Within a row, the control farther right is read later, and at equal left edges the lower
      // one is. Across rows, the lower centre decides.
      return sameRow ? b.left() > a.left() || (b.left() == a.left() && b.top() > a.top())
                     : b.center().y() > a.center().y();
    };
    // Tab runs in a circle: start at the control read first.
    std::rotate(chain.begin(), std::min_element(chain.begin(), chain.end(), before), chain.end());
    // After the rotation the chain starts at the control read first. Each control must then come
    // later than the one Tab left; the wrap from the last control back to the first is not
    // checked, and an empty chain yields no fault.
    for (int i = 1; i < chain.size(); ++i) {
      const bool inOrder = before(chain[i - 1], chain[i]);
      // The fault is reported on the control Tab arrives at and names the one it came from.
      if (!inOrder)
        fault(chain[i], QStringLiteral("Tab comes here from %1, against the reading order").arg(pathOf(chain[i - 1])));
    }
  }

  // The window inspected; it is not owned.
  QWidget* m_window;
  // The collected lines, rebuilt on each call to Faults.
  QStringList m_faults;
};

// Buttons that show only an icon or symbols ("...", "<<") say nothing to a
// screen reader: each needs an accessible name and a tool tip. Hidden ones
// count too; the inner buttons of complex controls (a table's corner, a tab
// bar's arrows) are not the screen's.
QStringList unnamedButtons(QWidget* window)
{
  // Returns one line per missing name or tool tip, in the same "path: text" form as the layout
  // faults.
  QStringList faults;
  // findChildren searches the whole tree, hidden widgets included, so a button shown only in some
  // state is checked too.
  for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
    bool inner = false;
    // A button counts as inner once any parent up to the window is neither a container, a button
    // box nor a scroll area; the buttons of the dialog's own button box stay the screen's.
    for (QWidget* p = b->parentWidget(); p && p != window && !inner; p = p->parentWidget())
      inner = !isContainer(p) && !qobject_cast<QDialogButtonBox*>(p) && !qobject_cast<QScrollArea*>(p);
    const QString text = shownText(b->text());
    // A caption with any letter or digit names the button, so it is skipped. Captions such as
    // "..." or "<<", and an empty caption next to an icon, are checked.
    if (inner || b->window() != window ||
        std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
      continue;
    // Each missing item gives its own line, so a button lacking both name and tip gives two.
    if (b->accessibleName().isEmpty())
      faults << pathOf(b) + QStringLiteral(": no accessible name");
    if (b->toolTip().isEmpty())
      faults << pathOf(b) + QStringLiteral(": no tool tip");
  }
  return faults;
}

}  // namespace

// One main window serves every test. initTestCase logs in the first administrator and fills the
// database that all screens read.
class TestLayout : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  // An empty folder taken as the module folder of the registration screen's registry.
  QTemporaryDir m_modules;
  // The main window; it is closed in cleanupTestCase before the temporary folders are removed.
  std::unique_ptr<TDlgMain> m_main;
  // A database without users, for the login that creates the first administrator.
  std::optional<test::TempDatabase> m_emptyDb;
  // The data module of the user-less database. Members are destroyed in reverse order, so the
  // layer goes first, then this module, then the database.
  std::unique_ptr<TDMMain> m_emptyDm;
  // Wired to the empty data module in initTestCase; it is current only while the
  // first-administrator login is created.
  TDatabaseLayerIBX m_emptyLayer;

  template <class T>
  static TScreen screen(const QString& name)
  {
    // The plain factory: the screen as Create makes it, with nothing chosen or typed.
    return {name, [](QWidget* owner) -> std::unique_ptr<TDlgBase> { return TDlgBase::Create<T>(owner); }};
  }

  // The client's master data on one of its pages.
  static TScreen klientenstammdaten(const QString& name, int page)
  {
    // Client 1 is the fully filled record of initTestCase. The page index chooses which of its
    // pages is shown and checked.
    return {name, [page](QWidget* owner) -> std::unique_ptr<TDlgBase> {
              auto dlg = TDlgBase::Create<TDlgKlientStammdaten>(owner);
              dlg->SetKlientId(1);
              dlg->SetPageIndex(page);
              return dlg;
            }};
  }

  // The page "Einzelsitzung" on one of its tabs, loaded: the contacts of the
  // client with a contact, or a view with its first entry over the contact's year.
  static TScreen einzelsitzung(const QString& name, int tab)
  {
    // The page is shown before it is loaded, so the checks see it after its own load and not
    // empty.
    return {name, [tab](QWidget* owner) -> std::unique_ptr<TDlgBase> {
              auto loaded = [](TDlgGridBase* grid, int calls) {
                // Waits until the selector has reported more selection changes than before. After
                // ten seconds it only warns, and the layout is checked on what is there.
                if (!QTest::qWaitFor([&] { return grid->DlgSelector()->SelectionChangedCalls > calls; }, 10000))
                  qWarning("the page did not load");
              };
              // Tab 0 is built as the contact page alone. Its first load is awaited, client 1 is
              // chosen, and the second selection change means the client's contacts are listed.
              if (tab == 0) {
                auto page = TDlgBase::Create<TDlgEinzelkontakt>(owner);
                page->show();
                loaded(page.get(), 0);
                page->KlientSelector()->SelectId(1);
                loaded(page.get(), 1);
                return page;
              }
              // The other tabs go through the page container. The active page is taken as a view,
              // its first load is awaited, and then the start date and the first selector entry
              // bring a second load.
              auto dlg = TDlgBase::Create<TDlgEinzelSitzung>(owner);
              dlg->show();
              dlg->ShowTab(tab);
              auto* view = static_cast<TDlgAnsichtEinzelkontaktBase*>(dlg->ActivePage());
              loaded(view, 0);
              const int calls = view->DlgSelector()->SelectionChangedCalls;
              // A start at 1 January 2025 takes in the contact of client 1 dated 12 March 2025.
              view->AnsichtSelector()->edVon->setText(QStringLiteral("01.01.2025"));
              view->AnsichtSelector()->edSelector->setCurrentIndex(0);
              loaded(view, calls);
              return dlg;
            }};
  }

  // A page of the evaluation wizard with an evaluation chosen and a report file
  // named; the run page after a run over the (nearly empty) database.
  TScreen auswertungen(const QString& name, TDlgAuswertungen::Page page)
  {
    // Captures this for m_folder, so the factory may only run while the test object lives.
    return {name, [this, page](QWidget* owner) -> std::unique_ptr<TDlgBase> {
              auto w = TDlgBase::Create<TDlgAuswertungen>(owner);
              // The evaluation page needs a registry of the components; it is supplied as a
              // function returning the program's registry.
              w->SetComponentRegistry([] { return TDlgMain::ProgramComponentRegistry(); });
              w->PageAuswertungen()->LoadAuswertungen();
              // The evaluation is chosen by its identifier among those loaded just before; loading
              // must come first.
              w->PageAuswertungen()->Choose(QStringLiteral("{C8BFDA99-F76F-4B42-A580-B601EDCA3298}"));
              w->PageReport()->cbBerichtOeffnen->setChecked(false);
              // The report file name points into the test's temporary folder.
              w->PageReport()->edBerichtsdatei->setText(m_folder.filePath(QStringLiteral("Jahresbericht")));
              w->PageReport()->LoadReports();
              w->LoadFromDatabase();
              // The run page shows something only after a run. The run therefore starts from the
              // sessions page and the run page is shown afterwards; every other page is shown
              // directly.
              if (page == TDlgAuswertungen::pgAction) {
                w->ShowPage(TDlgAuswertungen::pgSitzungsarten);
                w->Run();
              }
              w->ShowPage(page);
              return w;
            }};
  }

  // The attendance matrix with the group of Mittwochsgruppe, the panel open on a page (-1: closed).
  static TScreen gruppenmatrix(const QString& name, int page)
  {
    // Group 1 has the eight dates and six participants of initTestCase, so the matrix has rows and
    // columns to lay out.
    return {name, [page](QWidget* owner) -> std::unique_ptr<TDlgBase> {
              auto dlg = TDlgBase::Create<TDlgGruppeMatrix2>(owner);
              dlg->LoadFromDatabase();
              dlg->SetGruppeId(1);
              // With -1 no panel is opened and the matrix is checked alone.
              if (page >= 0)
                dlg->ShowPanel(page);
              return dlg;
            }};
  }

  // The deletion wizard on one of its pages with the clients found before the
  // end of this year, two of them chosen.
  static TScreen loeschassistent(const QString& name, TDlgLoeschassistent::Page page)
  {
    // Reaches each page by the user's steps and returns as soon as the requested page is on
    // screen. Each later page repeats the earlier steps.
    return {name, [page](QWidget* owner) -> std::unique_ptr<TDlgBase> {
              auto dlg = TDlgBase::Create<TDlgLoeschassistent>(owner);
              if (page == TDlgLoeschassistent::pgAuswaehlen)
                return dlg;
              dlg->rbKlienten->setChecked(true);
              dlg->Weiter();
              // The filter page is checked with a first name typed in its field.
              dlg->edVorname->setText(QStringLiteral("A"));
              if (page == TDlgLoeschassistent::pgFiltern)
                return dlg;
              // The first name is cleared again before the search, so it does not narrow the
              // clients found; the cutoff is 31 December of the current year.
              dlg->edVorname->clear();
              dlg->edStichtag->setText(
                  QDate(QDate::currentDate().year(), 12, 31).toString(QStringLiteral("dd.MM.yyyy")));
              dlg->Weiter();
              // Rows 0 and 2 of the list are selected and then moved with Verschieben. The run
              // page moves once more, goes on, and chooses the inactive option.
              for (int row : {0, 2})
                dlg->lbNichtBearbeiten->item(row)->setSelected(true);
              dlg->Verschieben(true, false);
              if (page == TDlgLoeschassistent::pgAusfuehren) {
                dlg->Verschieben(true, true);
                dlg->Weiter();
                dlg->rbInaktiv->setChecked(true);
              }
              return dlg;
            }};
  }

  // The page "Kontrolle" with one of its checks; the clients without sessions searched over two years.
  static TScreen kontrolle(const QString& name, int check)
  {
    // Waehlen picks the check by its index in the selector, 0 or 1 as listed in screens().
    return {name, [check](QWidget* owner) -> std::unique_ptr<TDlgBase> {
              auto dlg = TDlgBase::Create<TDlgKontrolle>(owner);
              dlg->Waehlen(check);
              // Only the clients-without-session check is filled: dates from 2024 to 2025 are set
              // and the search is run, so its list has rows to measure.
              if (auto* ohne = qobject_cast<TDlgKontrolleKlientenOhneSitzung*>(dlg->CurrentForm())) {
                ohne->edDatumVon->setText(QStringLiteral("01.01.2024"));
                ohne->edDatumBis->setText(QStringLiteral("31.12.2025"));
                ohne->Suchen();
              }
              return dlg;
            }};
  }

  // Every screen of the program. A new screen joins here.
  QList<TScreen> screens()
  {
    // everyScreen_data stores only the index into this list, and everyScreen rebuilds the list to
    // look it up, so both calls must yield the same order.
    return {
        {QStringLiteral("hauptfenster"), {}},
        screen<TDlgThema>(QStringLiteral("thema")),
        screen<TDlgFamilienstand>(QStringLiteral("familienstand")),
        screen<TDlgBetreuerArt>(QStringLiteral("betreuerart")),
        screen<TDlgStudienrichtungen>(QStringLiteral("studienrichtungen")),
        screen<TDlgStudienrichtungsgruppen>(QStringLiteral("studienrichtungsgruppen")),
        screen<TDlgOrt>(QStringLiteral("ort")),
        screen<TDlgUniversitaet>(QStringLiteral("universitaeten")),
        screen<TDlgFakultaet>(QStringLiteral("fakultaeten")),
        screen<TDlgBeratungsart>(QStringLiteral("beratungsarten")),
        screen<TDlgGruppeArt>(QStringLiteral("gruppenarten")),
        screen<TDlgTerminart>(QStringLiteral("terminarten")),
        screen<TDlgBetreuer>(QStringLiteral("betreuer")),
        screen<TDlgZuordnungStudienrichtung>(QStringLiteral("zuordnung")),
        {QStringLiteral("zuordnung-alternativ"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The alternative page with the grouping of initTestCase chosen and applied; row 1 of
           // the categories is current.
           auto dlg = TDlgBase::Create<TDlgZuordnungStudienrichtung>(owner);
           dlg->SelectPage(TDlgZuordnungStudienrichtung::pgAlternativen);
           dlg->edZuordnung->setCurrentIndex(dlg->edZuordnung->findText(QStringLiteral("Studienabschlüsse")));
           dlg->ApplyZuordnungSelection();
           dlg->lbKategorien->setCurrentRow(1);
           return dlg;
         }},
        {QStringLiteral("alternative-zuordnung"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The editor of a grouping, shown with a name and checked as active.
           auto dlg = TDlgBase::Create<TDlgAlternativeZuordnung>(owner);
           dlg->edName->setText(QStringLiteral("Studienabschlüsse"));
           dlg->cbIstAktiv->setChecked(true);
           return dlg;
         }},
        {QStringLiteral("kategorie"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The editor of one category, shown with a name typed.
           auto dlg = TDlgBase::Create<TDlgKategorie>(owner);
           dlg->edName->setText(QStringLiteral("Lehramt"));
           return dlg;
         }},
        {QStringLiteral("zuordnung-kopieren"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           auto dlg = TDlgBase::Create<TDlgCopyZuordnung>(owner);
           // One template with object id 1, the grouping inserted in initTestCase, offered and
           // chosen as the source of the copy.
           TStringList groupings;
           groupings.AddObject(QStringLiteral("Studienabschlüsse"), 1);
           dlg->SetTemplates(groupings);
           dlg->edVorlage->setCurrentIndex(0);
           dlg->edName->setText(QStringLiteral("Studienrichtungsgruppen 2025"));
           return dlg;
         }},
        screen<TDlgAnwender>(QStringLiteral("anwenderverwaltung")),
        screen<TDlgBerechtigung>(QStringLiteral("berechtigungen")),
        screen<TDlgLogIn>(QStringLiteral("anmeldung")),
        {QStringLiteral("erster-administrator"),
         [this](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // Only the creation runs over the user-less database. The previous layer is made
           // current again before the dialog is shown, so all other screens keep using the main
           // database.
           TDatabaseLayer* current = TDatabaseLayer::Current();
           TDatabaseLayer::SetCurrent(&m_emptyLayer);
           auto dlg = TDlgBase::Create<TDlgLogIn>(owner);
           TDatabaseLayer::SetCurrent(current);
           return dlg;
         }},
        screen<TDlgChangePassword>(QStringLiteral("kennwort")),
        screen<TDlgDBConfig>(QStringLiteral("datenbankkonfiguration")),
        screen<TDlgOptions>(QStringLiteral("optionen")),
        screen<TDlgPerformanceMonitor>(QStringLiteral("leistung")),
        {QStringLiteral("filter"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // A search list of two entries and a mask, so the filter shows matches.
           auto dlg = TDlgBase::Create<TDlgSearchFilter>(owner);
           TStringList list;
           list.AddObject(QStringLiteral("Psychologische Beratung"), 1);
           list.AddObject(QStringLiteral("Psychotherapie"), 2);
           dlg->SetSearchList(list);
           dlg->SetSearchMask(QStringLiteral("Psych"));
           return dlg;
         }},
        {QStringLiteral("suchen-ersetzen"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           auto dlg = TDlgBase::Create<TDlgSearchReplace>(owner);
           // The search-and-replace screen set to topics and to topic 1 of initTestCase.
           dlg->SetBOClass(TBOThema::StaticClass());
           dlg->SetSearchForId(1);
           return dlg;
         }},
        {QStringLiteral("detail"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The detail container is built by hand with a faculty detail and its own business
           // object.
           auto dlg = TDlgBase::Create<TDlgDetailContainer>(owner);
           dlg->setObjectName(QStringLiteral("DlgFakultaetDetail"));
           dlg->setWindowTitle(QStringLiteral("Fakultät"));
           auto detail = std::make_unique<TDlgFakultaetDetail>(dlg.get());
           detail->SetInternalBO(std::make_unique<TBOFakultaet>());
           dlg->SetDetail(std::move(detail));
           // The detail loads its lists before WriteBO, so the university chosen by id 1 is there
           // to be shown.
           dlg->Detail()->LoadFromDatabase();
           TBOFakultaet fakultaet;
           fakultaet.Name = QStringLiteral("Medizinische Fakultät");
           fakultaet.UniversitaetId = 1;
           // WriteBO fills the controls from the object, so the captions and fields are measured
           // with text in them.
           dlg->Detail()->WriteBO(fakultaet);
           return dlg;
         }},
        einzelsitzung(QStringLiteral("einzelsitzung-klient"), 0),
        einzelsitzung(QStringLiteral("einzelsitzung-beratungsart"), 1),
        einzelsitzung(QStringLiteral("einzelsitzung-betreuer"), 2),
        einzelsitzung(QStringLiteral("einzelsitzung-thema"), 3),
        screen<TDlgWorkshopKontakt>(QStringLiteral("workshops")),
        screen<TDlgGruppensitzung>(QStringLiteral("gruppensitzung")),
        gruppenmatrix(QStringLiteral("gruppenmatrix"), -1),
        gruppenmatrix(QStringLiteral("gruppe-information"), TDlgGruppeMatrix2::pgInformation),
        gruppenmatrix(QStringLiteral("gruppe-termine"), TDlgGruppeMatrix2::pgTermine),
        gruppenmatrix(QStringLiteral("gruppe-teilnehmer"), TDlgGruppeMatrix2::pgTeilnehmer),
        {QStringLiteral("gruppenleiter"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The selector is loaded before betreuer 1 of initTestCase is chosen, so the view shows
           // that counsellor's groups.
           auto dlg = TDlgBase::Create<TDlgAnsichtGruppenleiter>(owner);
           dlg->DlgSelector()->LoadFromDatabase();
           dlg->DlgSelector()->SelectId(1);
           return dlg;
         }},
        {QStringLiteral("gruppenuebersicht"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The overview is loaded, the group kind with data 1 chosen, the year chosen, and the
           // overview rebuilt with those settings.
           auto dlg = TDlgBase::Create<TDlgGruppenUebersicht>(owner);
           dlg->LoadFromDatabase();
           dlg->edGruppeArt->setCurrentIndex(dlg->edGruppeArt->findData(1));
           dlg->SelectYear(true);
           dlg->Rebuild();
           return dlg;
         }},
        screen<TDlgVeranstaltungKontakt>(QStringLiteral("veranstaltungen")),
        screen<TDlgStudienChecker>(QStringLiteral("18plus")),
        {QStringLiteral("workshoptermin"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // Built like the faculty detail, with a workshop date that names topic 2 and betreuer
           // 1.
           auto dlg = TDlgBase::Create<TDlgDetailContainer>(owner);
           dlg->setObjectName(QStringLiteral("DlgWorkshopTermin3"));
           dlg->setWindowTitle(QStringLiteral("Workshoptermin"));
           auto detail = std::make_unique<TDlgWorkshopTerminDetail>(dlg.get());
           detail->SetInternalBO(std::make_unique<TBOWorkshopTermin>());
           dlg->SetDetail(std::move(detail));
           dlg->Detail()->LoadFromDatabase();
           TBOWorkshopTermin termin;
           termin.Name = QStringLiteral("Prüfungsangst bewältigen");
           termin.Datum = QDate(2024, 3, 15);
           termin.BetreuerId = 1;
           termin.ThemaId = 2;
           termin.IstAktiv = true;
           dlg->Detail()->WriteBO(termin);
           return dlg;
         }},
        {QStringLiteral("veranstaltungstermin"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // Built like the faculty detail, with an event date, its units and a remark.
           auto dlg = TDlgBase::Create<TDlgDetailContainer>(owner);
           dlg->setObjectName(QStringLiteral("DlgVeranstaltungsTermin3"));
           dlg->setWindowTitle(QStringLiteral("Veranstaltungstermin"));
           auto detail = std::make_unique<TDlgVeranstaltungTerminDetail>(dlg.get());
           detail->SetInternalBO(std::make_unique<TBOVeranstaltungTermin>());
           dlg->SetDetail(std::move(detail));
           dlg->Detail()->LoadFromDatabase();
           TBOVeranstaltungTermin termin;
           termin.Name = QStringLiteral("Infostand Studienmesse");
           termin.BetreuerId = 1;
           termin.Einheit = 2;
           termin.IstAktiv = true;
           termin.Anmerkung = QStringLiteral("Halle B, Stand 12");
           dlg->Detail()->WriteBO(termin);
           return dlg;
         }},
        klientenstammdaten(QStringLiteral("klientenstammdaten-person"), 0),
        klientenstammdaten(QStringLiteral("klientenstammdaten-studium"), 1),
        klientenstammdaten(QStringLiteral("klientenstammdaten-sonstiges"), 2),
        klientenstammdaten(QStringLiteral("klientenstammdaten-sitzungen"), 3),
        screen<TDlgKlientQuickCreate>(QStringLiteral("klienten-schnellanlage")),
        {QStringLiteral("inaktive-klienten"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // FindInactive fills found for the given name, and the dialog is shown with that list;
           // client 2 of initTestCase is inserted as inactive.
           auto dlg = TDlgBase::Create<TDlgActivateInactiveKlients>(owner);
           TBOList found;
           TDlgActivateInactiveKlients::FindInactive(QStringLiteral("Öz"), found);
           dlg->SetKlienten(found);
           return dlg;
         }},
        screen<TDlgKlientListe>(QStringLiteral("klientenliste")),
        {QStringLiteral("klientensuche"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The search runs before the screen is checked, so its result list is filled.
           auto dlg = TDlgBase::Create<TDlgKlientenSuche>(owner);
           dlg->edPattern->setText(QStringLiteral("öz"));
           dlg->Search();
           return dlg;
         }},
        {QStringLiteral("klientenauswahl-letzter-betreuer"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // Refresh runs with the family name typed, so the list is filled when it is measured.
           auto dlg = TDlgBase::Create<TDlgKlientLetzterBetreuer>(owner);
           dlg->edNachname->setText(QStringLiteral("Öz"));
           dlg->Refresh();
           return dlg;
         }},
        {QStringLiteral("automatische-sicherung"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // Messages are added first and Refresh then shows them. A long line with a path is
           // among them, so the message area is measured with real content.
           auto dlg = TDlgBase::Create<TDlgAutoBackup>(owner);
           dlg->Messages() << QStringLiteral("Sicherung nach /var/lib/velmora/Sicherung 2024-05-01.fbk gestartet")
                           << QStringLiteral("Sicherung beendet");
           dlg->Refresh();
           return dlg;
         }},
        {QStringLiteral("sicherung"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The backup mode with a backup file named and a log of several lines up to the final
           // success message.
           auto dlg = TDlgBase::Create<TDlgBackupRestore>(owner, TDlgBackupRestore::Mode::Backup);
           const QString file = QStringLiteral("/home/beratung/Sicherungen/Velmora vom 1. Mai 2024.gbk");
           dlg->edBackupFile->setText(file);
           dlg->Messages() << QStringLiteral("gbak:readied database velmora.fdb for backup")
                           << QStringLiteral("gbak:creating file ") + file
                           << QStringLiteral("gbak:writing table EINZELKONTAKT")
                           << QStringLiteral("gbak:   20000 records written")
                           << QStringLiteral("gbak:closing file, committing, and finishing. 4915200 bytes written")
                           << QStringLiteral("Fertig")
                           << QStringLiteral("Die Sicherung wurde erfolgreich gespeichert: ") + file;
           dlg->Refresh();
           return dlg;
         }},
        {QStringLiteral("wiederherstellung"),
         [](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The restore mode with a log that ends in a failure message.
           auto dlg = TDlgBase::Create<TDlgBackupRestore>(owner, TDlgBackupRestore::Mode::Restore);
           const QString file = QStringLiteral("/home/beratung/Sicherungen/Velmora vom 1. Mai 2024.gbk");
           dlg->edBackupFile->setText(file);
           dlg->Messages() << QStringLiteral(
                                  "Probe: die Sicherung wird nach /var/lib/velmora6/velmora.fdb.wiederherstellung "
                                  "wiederhergestellt.")
                           << QStringLiteral("gbak:opened file ") + file
                           << QStringLiteral("gbak:restoring table EINZELKONTAKT")
                           << QStringLiteral("Die Wiederherstellung aus ") + file +
                                  QStringLiteral(" ist fehlgeschlagen.");
           dlg->Refresh();
           return dlg;
         }},
        auswertungen(QStringLiteral("auswertungen-auswahl"), TDlgAuswertungen::pgAuswertungen),
        auswertungen(QStringLiteral("auswertungen-bericht"), TDlgAuswertungen::pgReport),
        auswertungen(QStringLiteral("auswertungen-betreuer"), TDlgAuswertungen::pgBetreuer),
        auswertungen(QStringLiteral("auswertungen-sitzungsarten"), TDlgAuswertungen::pgSitzungsarten),
        auswertungen(QStringLiteral("auswertungen-lauf"), TDlgAuswertungen::pgAction),
        loeschassistent(QStringLiteral("loeschassistent-auswahl"), TDlgLoeschassistent::pgAuswaehlen),
        loeschassistent(QStringLiteral("loeschassistent-filter"), TDlgLoeschassistent::pgFiltern),
        loeschassistent(QStringLiteral("loeschassistent-entscheiden"), TDlgLoeschassistent::pgEntscheiden),
        loeschassistent(QStringLiteral("loeschassistent-ausfuehren"), TDlgLoeschassistent::pgAusfuehren),
        kontrolle(QStringLiteral("kontrolle-hauptrichtungen"), 0),
        kontrolle(QStringLiteral("kontrolle-ohne-sitzung"), 1),
        {QStringLiteral("module-registrieren"),
         [this](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // The registry is built over the empty module folder and a registry file in the
           // temporary folder. Initialize runs before the dialog is shown.
           TComponentRegistry registry(m_modules.path(), m_folder.filePath(QStringLiteral("komponenten.reg")));
           auto dlg = std::make_unique<TDlgModulRegistrierung>(registry, TDlgModulRegistrierung::Mode::Register, owner);
           dlg->Initialize();
           return dlg;
         }},
        {QStringLiteral("excel-export"),
         [this](QWidget* owner) -> std::unique_ptr<TDlgBase> {
           // Creates three empty template files, so the chooser lists entries of both file kinds.
           // qFatal ends the whole run if one cannot be written.
           const QString folder = m_folder.filePath(QStringLiteral("Exportvorlagen"));
           QDir().mkpath(folder);
           for (const char* name :
                {"Klientenstammblatt.xlsx", "Klientenstammblatt mit Studienverlauf.xlsx", "Alt.xls"}) {
             QFile file(folder + QLatin1Char('/') + QLatin1String(name));
             if (!file.open(QIODevice::WriteOnly))
               qFatal("cannot write %s", name);
           }
           // The chooser takes its templates from the folder just filled.
           auto dlg = TDlgBase::Create<TDlgSelectExportVorlage>(owner);
           dlg->SetSourceFolder(folder);
           return dlg;
         }},
    };
  }

  // Lets the posted notifications of a shown window run; a grid screen also loads its list.
  static void settle(TDlgBase* w)
  {
    // A list screen is ready only after its first selection change. A failed QVERIFY returns from
    // settle alone, so callers look at currentTestFailed where it matters.
    if (auto* grid = qobject_cast<TDlgGridBase*>(w))
      QVERIFY(QTest::qWaitFor([&] { return grid->DlgSelector()->SelectionChangedCalls > 0; }, 10000));
    // Five rounds let notifications that post further notifications run through before anything is
    // measured.
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();
  }

  // Collects every fault of the window and fails once, listing them all, each on its own indented
  // line.
  static void verifyLayout(QWidget* window, const QString& what)
  {
    // A fresh inspector for each call, so faults of an earlier state are never carried over.
    const QStringList faults = TLayoutInspector(window).Faults();
    if (!faults.isEmpty())
      QFAIL(qPrintable(what + QStringLiteral(":\n  ") + faults.join(QStringLiteral("\n  "))));
  }

  // Checks the window as it is and, for a grid screen, while a new entry is typed.
  static void verifyScreen(TDlgBase* w, const QString& what)
  {
    // QFAIL in verifyLayout returns only from that helper, so the failed state is checked here
    // before going on.
    verifyLayout(w, what);
    if (QTest::currentTestFailed())
      return;
    if (const QStringList unnamed = unnamedButtons(w); !unnamed.isEmpty())
      QFAIL(qPrintable(what + QStringLiteral(":\n  ") + unnamed.join(QStringLiteral("\n  "))));
    // When a list screen allows a new entry, its detail is checked once more while it is being
    // edited. The entry is cancelled afterwards, so nothing is stored and the next row starts from
    // the same data.
    if (auto* grid = qobject_cast<TDlgGridBase*>(w); grid && grid->ActNew->isEnabled()) {
      grid->ActNew->trigger();
      settle(w);
      verifyLayout(w, what + QStringLiteral(" (neuer Eintrag)"));
      grid->ActCancel->trigger();
    }
  }

private slots:
  void initTestCase()
  {
    // The test drives every login itself instead of letting the main window ask on its first show.
    TDlgMain::LoginOnFirstShow = false;
    // The delivered plug-ins, so that the evaluation page lists them.
    TDlgMain::ModuleFolder = QStringLiteral(ZAL3_MODULE_DIR);
    // The main window works in the temporary folder.
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    // The new database has no users, so the login asks for the password twice and creates the
    // first administrator. The handler is registered before LogIn opens the modal dialog.
    test::whenModal<TDlgLogIn>([](TDlgLogIn* dlg) {
      dlg->edUsername->setText(QStringLiteral("chefin"));
      dlg->edPassword->setText(QStringLiteral("Geheim-1"));
      dlg->edPasswordRepeat->setText(QStringLiteral("Geheim-1"));
      dlg->btnLogIn->click();
    });
    // Returns once the modal login is closed, so the user can be checked right after.
    m_main->LogIn();
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QStringLiteral("chefin"));

    // Catalogue rows for the screens to show. The long names with non-ASCII letters are what the
    // caption and cell widths are measured against.
    test::execSql("insert into Thema (Id, Name, PosInList) values (1, 'Prüfungsangst', 1)");
    test::execSql("insert into Thema (Id, Name, PosInList) values (2, 'Studienwahl und Studienwechsel', 2)");
    test::execSql("insert into Familienstand (Id, Name, PosInList) values (1, 'verheiratet', 1)");
    test::execSql("insert into Ort (Id, Name, PosInList, PLZ) values (1, 'Klagenfurt am Wörthersee', 1, '9020')");
    test::execSql("insert into Universitaet (Id, Name, PosInList, IstZusammengefasst) values "
                  "(1, 'Medizinische Universität', 1, 'F')");
    test::execSql("insert into Fakultaet (Id, Name, PosInList, UniversitaetId) values "
                  "(1, 'Medizinische Fakultät', 1, 1)");
    // Study 1 is placed in study group 1.
    test::execSql("insert into Studienrichtung (Id, Name, PosInList) values (1, 'Humanmedizin', 1)");
    test::execSql("insert into Studienrichtungsgruppe (Id, Name, PosInList) values (1, 'Naturwissenschaften', 1)");
    // Study 2 is linked to the category with id 2 of the alternative grouping.
    test::execSql("insert into Studienrichtung (Id, Name, PosInList) values (2, 'Lehramt Mathematik und Physik', 2)");
    test::execSql(
        "insert into ZStudienrichtungStudiengruppe (StudienrichtungId, StudienrichtungsgruppeId) values (1, 1)");
    // The alternative grouping with two categories, which the grouping screens choose by its name.
    test::execSql("insert into AlternativeZuordnung (Id, Name, IstAktiv) values (1, 'Studienabschlüsse', 'T')");
    test::execSql(
        "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (1, 'Bachelor', 1, 1)");
    test::execSql(
        "insert into AlternativeKategorie (Id, Name, PosInList, AlternativeZuordnungId) values (2, 'Lehramt', 2, 1)");
    test::execSql("insert into ZStudienrichtungAlternative (StudienrichtungId, AlternativeKategorieId) values (2, 2)");
    // Counselling kind 1, used by the group kinds, contacts and outreach rows below.
    test::execSql(
        "insert into Beratungsart (Id, Name, PosInList, BeratungsartBerichtId, VBeratungsartBerichtId) values "
        "(1, 'Einzelberatung', 1, 5, 4)");
    // Group kind 1, linked to topic 1 and counselling kind 1, used by all group rows below.
    test::execSql("insert into GruppeArt (Id, Name, PosInList, ThemaId, BeratungsartId) values "
                  "(1, 'Lerngruppe', 1, 1, 1)");
    // The counsellor with id 1, used by every contact, date and client below.
    test::execSql("insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values "
                  "(1, 'Dr. Katharina Berger', 1, 1, 'T')");
    test::execSql(
        "insert into TerminArt (Id, Name, PosInList, Standard) values (6, 'Erstgespräch im Beratungszentrum', 6, 'F')");
    // Outreach: one workshop, event date and study-checker session with their entries. Their head-count
    // rows draw client ids from the generator; the clients below are inserted with fixed ids.
    test::execSql("alter sequence GEN_KLIENTID restart with 100");
    // One workshop date with one head-count entry, so the workshop screen has a row to show.
    test::execSql("insert into WorkshopTermin (Id, Name, PosInList, Datum, IstAktiv, BetreuerId, ThemaId) values "
                  "(1, 'Prüfungsangst bewältigen', 1, '2024-03-15', 'T', 1, 1)");
    test::execSql(
        "insert into WorkshopKontakt (Id, WorkshopTerminId, Einheit, KlientAlter, AnzahlMaennlich, AnzahlWeiblich, "
        "AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, Status) values (1, 1, 2, 22, 3, 12, 1, 0, 1, 'W')");
    // One event date with one head-count entry, so the event screen has a row to show.
    test::execSql(
        "insert into VeranstaltungTermin (Id, Name, PosInList, Datum, Einheit, BetreuerId, Anmerkung, IstAktiv) "
        "values (1, 'Infostand Studienmesse', 1, '2024-10-01', 2, 1, 'Halle B, Stand 12', 'T')");
    test::execSql("insert into VeranstaltungKontakt (Id, VeranstaltungTerminId, AnzahlMaennlich, AnzahlWeiblich, "
                  "AnzahlDivers, AnzahlKeineAngabe, KlientAlter, Anmerkung, BeratungsartId, ThemaId, Status) values "
                  "(1, 1, 14, 21, 0, 3, 19, 'viele Fragen zur Zulassung', 1, 2, 'W')");
    // The study-checker session is dated today.
    test::execSql(
        QStringLiteral("insert into StudienChecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich, "
                       "AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId) values "
                       "(1, '%1', 'Bundesrealgymnasium Klagenfurt', 2, 17, 11, 13, 1, 0, 1, 1, 2)")
            .arg(QDate::currentDate().toString(Qt::ISODate)));
    // Client 1 has every field of the record filled. The client pages, the contact page
    // (SelectId(1)) and the group matrix all show this client.
    test::execSql("insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, StudiumBeginn, "
                  "DefaultBetreuerId, FamilienstandId, Nummer, Nachname, Vorname, Strasse, OrtId, Staatsbuergerschaft, "
                  "Telefonnummer, EMail, Ziel, Wechsel, Pseudonym, Passwort, Hinweis) values (1, 'w', '2003-02-28', "
                  "'2025-02-03', 'S', 'T', '2023-10-01', 1, 1, '2025/4711', 'Öztürk-Schönberger', 'Ayşe Maria', "
                  "'Universitätsstraße 65', 1, 'Österreich', '0664 1234567', 'ayse@example.org', 1, 1, 'Lila', "
                  "'Sonnenblume', 'nur vormittags')");
    // Client 2 is inactive, so the screen for inactive clients has a match.
    test::execSql(
        "insert into EinzelKlient (Id, Sex, Geburtsdatum, AnlageDatum, Status, IstAktiv, Nummer, Nachname, Vorname, "
        "Passwort) values (2, 'm', '2001-05-04', '2024-10-01', 'W', 'F', '17', 'Özdemir', 'Mehmet', '')");
    test::execSql(
        "insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, IstPflichtkombination) "
        "values (1, 1, 1, 'T', 'F')");
    // The single contact of client 1, in March 2025, inside the period the views start from.
    test::execSql(
        "insert into Einzelkontakt (Id, KlientId, BetreuerId, ThemaId, BeratungsartId, Einheit, Datum, Anmerkung, "
        "TerminartId) values (1, 1, 1, 1, 1, 2, '2025-03-12', 'Erstgespräch', 1)");
    // A group date with client 1 as participant.
    test::execSql("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv) "
                  "values (1, 'Termin', 1, 1, 3, 1, '2025-04-02', 'T')");
    test::execSql("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (1, 1, 1)");
    // A group with eight dates of this year and six participants, some of whom came.
    test::execSql(
        "insert into GruppeInformation (Id, Kurzbezeichnung, GruppeArtId, BetreuerId, LaufzeitVon, LaufzeitBis, "
        "Wochentage, Uhrzeit, Namenskurzzeichen, IstAktiv, LaufendeNummer) values (1, 'Mittwochsgruppe "
        "Prüfungsangst', 1, 1, 'Oktober', 'Dezember', 'Mittwoch', '18:00 bis 19:30', 'KB', 'T', 8)");
    // Eight dates of group 1, one week apart from 8 October of the current year, with ids 101 to
    // 108. Date 8 counts 12 units and the others 2.
    for (int i = 1; i <= 8; ++i)
      test::execSql(
          QStringLiteral("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, "
                         "IstAktiv, GruppeInformationId) values (%1, 'Mittwochsgruppe Prüfungsangst-%2', 0, 1, %3, 1, "
                         "'%4', 'T', 1)")
              .arg(100 + i)
              .arg(i)
              .arg(i == 8 ? 12 : 2)
              .arg(QDate(QDate::currentDate().year(), 10, 1).addDays(7 * i).toString(Qt::ISODate)));
    // Participant 0 is client 1. The other five are new clients with ids 1001 to 1005, placed in
    // the group at positions 1 to 6.
    const QStringList teilnehmer{"Öztürk-Schönberger", "Huber", "Müller-Lüdenscheidt", "Nguyen", "Kovačević", "Bauer"};
    for (int k = 0; k < teilnehmer.size(); ++k) {
      if (k > 0)
        test::execSql(
            QStringLiteral("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname, Passwort) "
                           "values (%1, 'w', 'W', 'T', '2025/%1', '%2', 'Anna', '')")
                .arg(1000 + k)
                .arg(teilnehmer[k]));
      test::execSql(
          QStringLiteral("insert into GruppeKlient (KlientId, GruppeInformationId, PosInList) values (%1, 1, %2)")
              .arg(k > 0 ? 1000 + k : 1)
              .arg(k + 1));
      // A participant is present unless (i + k) is divisible by 3. For example, participant 0
      // misses dates 3 and 6, and participant 1 misses dates 2, 5 and 8. The contact ids 100 + 10k
      // + i stay distinct because i is below 10, e.g. 151 to 158 for k = 5.
      for (int i = 1; i <= 8; ++i)
        if ((i + k) % 3 != 0)
          test::execSql(QStringLiteral("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (%1, %2, %3)")
                            .arg(100 + 10 * k + i)
                            .arg(100 + i)
                            .arg(k > 0 ? 1000 + k : 1));
    }

    // The user-less database is created only after the main setup. It gets its own data module,
    // connected and registered with the spare layer.
    m_emptyDb.emplace();
    m_emptyDm = std::make_unique<TDMMain>();
    m_emptyDm->SetDBPath(m_emptyDb->path());
    m_emptyDm->Connect();
    m_emptyLayer.SetDMMain(m_emptyDm.get());
    RegisterDataModules(m_emptyLayer);
  }

  void cleanupTestCase()
  {
    // Closes without asking about unsaved data, so the teardown never blocks on a dialog.
    m_main->CloseWithoutQuestions();
    m_main.reset();
    // ModuleFolder is static, so it is cleared to keep it from reaching other tests in the same
    // process.
    TDlgMain::ModuleFolder.clear();
  }

  // Menus, drop-down lists and message boxes are windows of their own; they follow the size too.
  void fontReachesMenusPopupsAndMessageBoxes()
  {
    // Starts from the standard size of 8; two steps bring it to the 12 pt checked below.
    m_main->ResetFontSize();
    m_main->ActIncreaseFontSizeNeu()->trigger();
    m_main->ActIncreaseFontSizeNeu()->trigger();
    // Only the drop-down menus of the main menu bar are checked; plain actions have no menu.
    for (QAction* a : m_main->MainMenu()->actions())
      if (a->menu())
        QCOMPARE(a->menu()->font().pointSize(), 12);
    auto screen = TDlgBase::Create<TDlgFakultaet>(m_main.get());
    screen->show();
    settle(screen.get());
    auto* box = static_cast<TDlgFakultaetDetail*>(screen->DlgDetail())->edUniversitaet;
    // The popup list is a window of its own, so both the view and its window must carry the larger
    // font.
    box->showPopup();
    QCOMPARE(box->view()->font().pointSize(), 12);
    QCOMPARE(box->view()->window()->font().pointSize(), 12);
    box->hidePopup();
    int shown = 0;
    // The question is answered No, so the faculty row is not deleted. Item 0 is the faculty
    // inserted in initTestCase.
    test::whenModal<QMessageBox>([&](QMessageBox* m) {
      shown = m->font().pointSize();
      m->button(QMessageBox::No)->click();
    });
    screen->ConfirmDelete(*screen->BOList().Items(0));
    QCOMPARE(shown, 12);
    // Resets the size so the next test starts from 8 pt.
    m_main->ResetFontSize();
  }

  // The login opens centred over the main window, wherever that stands.
  void loginCentredOverMainWindow()
  {
    // Moves the main window to a known place, so the centre check does not depend on where it
    // opened.
    m_main->setGeometry(240, 160, 900, 640);
    QPoint centre;
    test::whenModal<TDlgLogIn>([&](TDlgLogIn* dlg) {
      settle(dlg);
      centre = dlg->frameGeometry().center();
      dlg->reject();
    });
    // The logout comes first, so LogIn opens the dialog again; the dialog is rejected after its
    // centre is taken.
    m_main->Action("ActLogOut")->trigger();
    m_main->LogIn();
    // A deviation of up to 4 px in x and y together is allowed.
    QVERIFY2((centre - m_main->frameGeometry().center()).manhattanLength() <= 4,
             qPrintable(QStringLiteral("login centred at %1,%2, main window at %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(m_main->frameGeometry().center().x())
                            .arg(m_main->frameGeometry().center().y())));
    // Logs in again, so the remaining tests run with the administrator.
    test::whenModal<TDlgLogIn>([](TDlgLogIn* dlg) {
      dlg->edUsername->setText(QStringLiteral("chefin"));
      dlg->edPassword->setText(QStringLiteral("Geheim-1"));
      dlg->btnLogIn->click();
    });
    m_main->LogIn();
    QCOMPARE(TGlobalState::Current()->AktuellerAnwender().Name, QStringLiteral("chefin"));
  }

  void everyScreen_data()
  {
    // Each screen gives three rows, one per font size, and each row carries the index into
    // screens() and the size.
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("fontSize");
    const QList<TScreen> all = screens();
    for (int i = 0; i < all.size(); ++i)
      for (int size : {8, 10, 12})  // standard, two and four steps larger
        QTest::addRow("%s %dpt", qPrintable(all[i].Name), size) << i << size;
  }

  void everyScreen()
  {
    QFETCH(int, screen);
    QFETCH(int, fontSize);
    // screens() is rebuilt here, so every row gets fresh factories and the same index finds the
    // same entry.
    const TScreen entry = screens().at(screen);
    TGlobalState& gs = *TGlobalState::Current();
    // Every row starts from the standard size, whatever the previous row left. The global state
    // must then report 8.
    m_main->ResetFontSize();
    QCOMPARE(gs.FontSize(), 8);
    // As the user does: four steps larger chosen in the main window before the
    // screen opens, two steps with "Größer" in the open screen.
    if (fontSize == 12)
      while (m_main->CurrentFontSize() < fontSize)
        m_main->ActIncreaseFontSizeNeu()->trigger();

    // own holds a screen made here and closes it when the row ends. The main window is never owned
    // here.
    std::unique_ptr<TDlgBase> own;
    TDlgBase* window = m_main.get();
    if (entry.Create) {
      own = entry.Create(m_main.get());
      window = own.get();
      window->show();
    }
    settle(window);
    // For 10 pt the open screen's own action grows the font. For 12 pt the main window already
    // reached that size before the screen opened, so the loop does nothing.
    while (window->CurrentFontSize() < fontSize)
      window->ActIncreaseFontSizeNeu()->trigger();
    // The screen and the global state must agree on the size reached.
    QCOMPARE(window->CurrentFontSize(), fontSize);
    QCOMPARE(gs.FontSize(), fontSize);
    settle(window);

    const QString what = QStringLiteral("%1 at %2 pt").arg(entry.Name).arg(fontSize);
    if (entry.Create) {
      // Screenshots are taken at 8 and 12 pt only.
      if (fontSize != 10)
        test::screenshot(window, QStringLiteral("%1-%2pt").arg(entry.Name).arg(fontSize));
      verifyScreen(window, what);
      if (QTest::currentTestFailed())
        return;
      // Made as small as it goes by hand, a window laid out by rules still holds its controls.
      if (!window->layout()) {
        // resize is held at the window's minimum size, so this checks the controls at the smallest
        // size the window allows.
        window->resize(1, 1);
        settle(window);
        verifyLayout(window, what + QStringLiteral(" (verkleinert)"));
      }
      return;
    }
    // For the main window each page tab is shown in turn and checked, and the page name is added
    // to the message and to the screenshot name.
    QTabBar* pages = m_main->PageSelector();
    for (int i = 0; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      settle(window);
      const QString page = shownText(pages->tabText(i));
      if (fontSize != 10)
        test::screenshot(window, QStringLiteral("%1-%2-%3pt").arg(entry.Name, page).arg(fontSize));
      verifyScreen(window, what + QStringLiteral(", page ") + page);
    }
  }
};

QTEST_MAIN(TestLayout)
#include "tst_Layout.moc"

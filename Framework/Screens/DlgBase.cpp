/*
 * Base window that ties together showing, loading, fonts, rights and error display. On show it
 * posts itself an AfterShow and a Countdown event; the countdown reaches zero once it and its
 * embedded windows are shown, and only then is LoadFromDatabase run, or the count is passed on to
 * the embedding window. Font changes are pushed to the application, tool tips, nested TDlgBase
 * windows and the global state, after which the position rules run again and the window grows to
 * fit. Rights are read from a property on each child, and actions that throw go through Guarded,
 * which shows the error or offers to reconnect.
 */
#include "Framework/Screens/DlgBase.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolTip>
#include <algorithm>

namespace {
// Property under which a right code is stored on any QObject.
const char* const kRightCodeProperty = "velmoraRightCode";
}

int TDlgBase::AfterShowEvent()
{
  // The number is a hint: if it is taken Qt hands out another free id, so the returned value must
  // be compared, never User + 1 itself; the static local registers once per process.
  static const int type = QEvent::registerEventType(QEvent::User + 1);
  return type;
}
int TDlgBase::FirstFullyVisibleEvent()
{
  static const int type = QEvent::registerEventType(QEvent::User + 2);
  return type;
}
int TDlgBase::PageShownEvent()
{
  static const int type = QEvent::registerEventType(QEvent::User + 5);
  return type;
}
int TDlgBase::CountdownEvent()
{
  static const int type = QEvent::registerEventType(QEvent::User + 7);
  return type;
}

TDlgBase::TDlgBase(QWidget* owner) : QDialog(owner)
{
  if (!TGlobalState::Current())
    throw EFrameworkException(QStringLiteral("Kein Globalstate in %1:%2.Create")
                                  .arg(objectName(), QString::fromLatin1(metaObject()->className())));

  m_defaultFontSize = m_currentFontSize = 8;
  QFont f = font();
  f.setPointSize(m_defaultFontSize);
  setFont(f);

  m_actIncrease = new QAction(QStringLiteral("Größer"), this);
  m_actIncrease->setObjectName(QStringLiteral("ActIncreaseFontSizeNeu"));
  m_actIncrease->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  m_actDecrease = new QAction(QStringLiteral("Kleiner"), this);
  m_actDecrease->setObjectName(QStringLiteral("ActDecreaseFontSizeNeu"));
  m_actDecrease->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  m_actReset = new QAction(QStringLiteral("Standard"), this);
  m_actReset->setObjectName(QStringLiteral("ActResetFontSizeNeu"));
  m_actReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  // With this context the shortcuts fire only while focus is inside this window or its children,
  // so several open windows do not compete for the keys.
  for (QAction* a : {m_actIncrease, m_actDecrease, m_actReset})
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addActions({m_actIncrease, m_actDecrease, m_actReset});
  // Each slot runs inside Guarded so that an exception is shown in a box instead of leaving
  // through Qt's event loop.
  connect(m_actIncrease, &QAction::triggered, this, [this] { Guarded([this] { IncreaseFontSize(); }); });
  connect(m_actDecrease, &QAction::triggered, this, [this] { Guarded([this] { DecreaseFontSize(); }); });
  connect(m_actReset, &QAction::triggered, this, [this] { Guarded([this] { ResetFontSize(); }); });

  // A window that already has the size changes nothing.
  TGlobalState::Current()->FontSizeHasChanged().RegisterCallback(this, 1, [this](int, QObject*) {
    // The global state is fetched again because the callback can fire long after construction.
    if (TGlobalState* gs = TGlobalState::Current(); gs && gs->FontSize() != m_currentFontSize)
      SetFontSize(gs->FontSize());
  });
  // Ids 1 and 2 are the keys used again to unregister in the destructor.
  TGlobalState::Current()->HasReconnected().RegisterCallback(
      this, 2, [this](int, QObject*) { Guarded([this] { AfterReconnect(); }); });
}

TDlgBase::~TDlgBase()
{
  if (TGlobalState* gs = TGlobalState::Current()) {
    gs->FontSizeHasChanged().UnregisterCallback(this, 1);
    gs->HasReconnected().UnregisterCallback(this, 2);
  }
}

void TDlgBase::AfterReconnect()
{
  // Reloads only after a failed load and only while nothing typed is pending.
  if (!m_loadFailed || GetDataInDlgIsDirty())
    return;
  // The flag is cleared first so a successful load leaves it false; on failure it is set again and
  // the exception goes on to the caller.
  m_loadFailed = false;
  try {
    LoadFromDatabase();
  } catch (...) {
    m_loadFailed = true;
    throw;
  }
  relayout();
}

TGlobalState& TDlgBase::GlobalState() const
{
  TGlobalState* gs = TGlobalState::Current();
  if (!gs)
    throw EFrameworkException(QStringLiteral("Kein Globalstate vorhanden"));
  return *gs;
}

void TDlgBase::embedInto(QWidget* parent)
{
  m_embedded = true;
  // Qt::Widget turns the dialog into a frameless child widget.
  setParent(parent, Qt::Widget);
  if (parent) {
    setGeometry(parent->rect());
    parent->installEventFilter(this);  // an embedded window fills its parent
  }
}

bool TDlgBase::eventFilter(QObject* watched, QEvent* event)
{
  // Only resize events of the own parent are handled, keeping the embedded window at the parent's
  // full rect.
  if (m_embedded && watched == parentWidget() && event->type() == QEvent::Resize)
    setGeometry(parentWidget()->rect());
  return QDialog::eventFilter(watched, event);
}

void TDlgBase::resizeEvent(QResizeEvent* event)
{
  QDialog::resizeEvent(event);
  // The rules run on every resize, before the window decides whether it must grow.
  m_positionManager.ApplyPositionRules();
  // Made too small by hand, a window laid out by rules takes the size it needs.
  if (isWindow() && isVisible() && !layout())
    growToFit(false);
  // Drop-down lists fit below their box on the screen, at least 8 entries.
  if (const QScreen* s = screen())
    for (QComboBox* box : findChildren<QComboBox*>()) {
      // At least 1 so the division below cannot be by zero. With 400 pixels below the box and
      // items 20 high, 20 entries are shown; with 100 pixels, 5 would fit, but at least 8 are
      // used.
      const int itemHeight = qMax(1, box->fontMetrics().height() + 4);
      const int below = s->availableGeometry().bottom() - box->mapToGlobal(QPoint(0, box->height())).y() - 10;
      box->setMaxVisibleItems(qMax(8, below / itemHeight));
    }
}

void TDlgBase::SetRightCode(QObject* component, velmora::Right code)
{
  // The code is stored as an int and read back by casting the int to velmora::Right.
  component->setProperty(kRightCodeProperty, velmora::Code(code));
}

velmora::Right TDlgBase::RightCode(const QObject* component)
{
  return velmora::Right(component->property(kRightCodeProperty).toInt());
}

void TDlgBase::UpdateRights()
{
  const TBOBerechtigungList& rights = GlobalState().Berechtigungen();
  QList<TDlgBase*> children;
  // findChildren is recursive; nested TDlgBase windows are set aside and update their own children
  // through their own UpdateRights, which subclasses may override.
  for (QObject* o : findChildren<QObject*>()) {
    if (auto* child = qobject_cast<TDlgBase*>(o)) {
      children << child;
      continue;
    }
    const velmora::Right code = RightCode(o);
    if (code == velmora::Right::KeinRecht)
      continue;
    const bool allowed = rights.HasRight(code);
    // Without the right an action is disabled, while a widget is hidden.
    if (auto* action = qobject_cast<QAction*>(o))
      action->setEnabled(allowed);
    else if (auto* widget = qobject_cast<QWidget*>(o))
      widget->setVisible(allowed);
  }
  // A nested window is updated only when this window is its parent or it has a parent widget.
  for (TDlgBase* child : children)
    if (child->parent() == this || child->parentWidget())
      child->UpdateRights();
}

void TDlgBase::SetFontSize(int size)
{
  // Sizes below 2 are ignored, so stepping down from 8 stops at 2: 8, 6, 4, 2, and 0 is refused.
  if (size < 2)
    return;
  // Menus, drop-down lists, message boxes and tool tips are windows of their
  // own and take the application's font.
  if (QApplication::font().pointSize() != size) {
    // The application font is set only when it differs, since setting it sends a font change to
    // every widget.
    QFont app = QApplication::font();
    app.setPointSize(size);
    QApplication::setFont(app);
  }
  QFont tip = QToolTip::font();
  tip.setPointSize(size);
  QToolTip::setFont(tip);
  // The own size is applied before the global state is told, so if that raises FontSizeHasChanged,
  // this window's callback finds m_currentFontSize already equal and does nothing.
  applyFontSize(size);
  fitWindow();
  if (TGlobalState* gs = TGlobalState::Current())
    gs->SetFontSize(size);
}

void TDlgBase::applyFontSize(int size)
{
  m_currentFontSize = size;
  QFont f = font();
  f.setPointSize(size);
  setFont(f);  // children follow unless they set a font of their own
  // Menus are windows of their own and do not inherit it.
  for (QMenu* menu : findChildren<QMenu*>())
    menu->setFont(f);
  // Grandchildren appear both here and in each child's own list; the size check lets each window
  // be resized only once.
  for (TDlgBase* child : findChildren<TDlgBase*>())
    if (child->m_currentFontSize != size)
      child->applyFontSize(size);
  // The second pass settles rules that depend on each other.
  m_positionManager.ApplyPositionRules();
  m_positionManager.ApplyPositionRules();
}

// The window around this one (itself when it is one) grows until everything
// in it fits, its tables show their column captions, and Tab follows the layout.
void TDlgBase::fitWindow()
{
  // Works on the top-level window; when it is not a TDlgBase nothing is done.
  QWidget* w = window();
  auto* dlg = qobject_cast<TDlgBase*>(w);
  if (!dlg)
    return;
  for (QTableView* table : w->findChildren<QTableView*>())
    FitColumnsToCaptions(table);
  // A layout is activated first so that sizeHint is current; the window only grows, never shrinks.
  if (QLayout* l = w->layout()) {
    l->activate();
    w->resize(w->size().expandedTo(w->sizeHint()));
  }
  // An invisible window is left at its size, and growToFit will run after it is shown.
  if (w->isVisible())
    dlg->growToFit(true);
  SetTabOrderFromLayout(w);
}

// A window laid out by rules keeps the size it had to grow to as its least, so
// that it cannot be made too small by hand either; after a change of the font
// it learns that size anew.
void TDlgBase::growToFit(bool relearn)
{
  // GrowFormToFit resizes the window, which reaches resizeEvent and growToFit again; the flag
  // stops that re-entry.
  if (m_fitting)
    return;
  m_fitting = true;
  const bool byRules = !layout();
  // After a font change the old minimum is dropped, so the size needed now is learned from
  // scratch.
  if (byRules && relearn)
    setMinimumSize(0, 0);
  const QSize before = size();
  m_positionManager.GrowFormToFit();
  // The minimum is raised only on the axes that grew: 400 by 300 growing to 450 by 300 sets the
  // minimum width to 450 and keeps the minimum height.
  if (byRules && size() != before)
    setMinimumSize(size().width() > before.width() ? width() : minimumWidth(),
                   size().height() > before.height() ? height() : minimumHeight());
  m_fitting = false;
}

int TDlgBase::NeededDisplaySize() const
{
  int bottom = 0;
  for (const QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Hidden children and separate windows do not count, so a window with no visible children
    // needs 10.
    if (child->isWindow() || child->inherits("QSplitter") || child->isHidden())
      continue;
    bottom = qMax(bottom, child->y() + child->height());
  }
  return bottom + 10;
}

void TDlgBase::postNotification(int type)
{
  // The event is queued and runs after the current one; Qt takes ownership of it.
  QCoreApplication::postEvent(this, new QEvent(QEvent::Type(type)));
}

void TDlgBase::showEvent(QShowEvent* event)
{
  QDialog::showEvent(event);
  // Called only for its exception, so a missing global state fails at showing.
  GlobalState();
  // Counts this window plus each embedded one; with two embedded windows, three Countdown events
  // must arrive. Every show resets the count, so each show loads anew.
  m_waitForWindowsToShow = GetEmbeddedWindowCount() + 1;
  postNotification(AfterShowEvent());
  postNotification(CountdownEvent());
}

void TDlgBase::hideEvent(QHideEvent* event)
{
  // Only named top-level windows save their position, and only on hides made by the program, not
  // ones from the window system.
  if (isWindow() && !event->spontaneous() && !objectName().isEmpty())
    Guarded([this] { GlobalState().SaveWindowPos(this); });
  QDialog::hideEvent(event);
}

void TDlgBase::customEvent(QEvent* event)
{
  const int type = event->type();
  if (type == AfterShowEvent()) {
    if (isWindow() && !objectName().isEmpty())
      Guarded([this] { GlobalState().LoadWindowPos(this); });
    fitWindow();
    // FirstFullyVisible is posted, not called, so it runs after the events that fitWindow
    // triggered.
    if (!m_afterShowCalled) {
      m_afterShowCalled = true;
      postNotification(FirstFullyVisibleEvent());
    }
  } else if (type == FirstFullyVisibleEvent()) {
    if (!m_firstTimeFullyVisibleCalled) {
      m_firstTimeFullyVisibleCalled = true;
      Guarded([this] {
        FirstTimeFullyVisible();
        // The font size is applied after FirstTimeFullyVisible so that content created there is
        // laid out with it.
        SetFontSize(GlobalState().FontSize());
      });
    }
  } else if (type == CountdownEvent()) {
    countDown();
  } else if (type == PageShownEvent()) {
    Guarded([this] { PageShown(); });
  } else {
    QDialog::customEvent(event);
  }
}

void TDlgBase::countDown()
{
  // Any count other than zero means some windows are still not shown.
  if (--m_waitForWindowsToShow != 0)
    return;
  if (m_notifyWhenFullyVisible) {
    // An embedded window hands its completion to the embedding window instead of loading itself.
    m_notifyWhenFullyVisible->postNotification(CountdownEvent());
    return;
  }
  // Guarded returns false when loading threw; AfterReconnect reads the flag.
  m_loadFailed = !Guarded([this] { LoadFromDatabase(); });
  relayout();  // what was loaded (pick lists, texts) may need more room
}

void TDlgBase::relayout()
{
  for (TDlgBase* child : findChildren<TDlgBase*>())
    child->m_positionManager.ApplyPositionRules();
  m_positionManager.ApplyPositionRules();
  m_positionManager.ApplyPositionRules();
  fitWindow();
}

void TDlgBase::keyPressEvent(QKeyEvent* event)
{
  // Escape closes a dialog, never an embedded page or the main window.
  if (event->key() == Qt::Key_Escape && (m_embedded || !isModal())) {
    // Ignoring passes Escape on to the parent, so QDialog does not reject.
    event->ignore();
    return;
  }
  // Returning without the base call keeps the dialog open when the user declines.
  if (event->key() == Qt::Key_Escape && !mayDiscardInput())
    return;
  QDialog::keyPressEvent(event);
}

void TDlgBase::closeEvent(QCloseEvent* event)
{
  // A hidden window closes without asking.
  if (isVisible() && !mayDiscardInput()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// Escape and the window's close button would throw typed values away
// unnoticed; the user decides. Closing from the program (reject) does not ask.
bool TDlgBase::mayDiscardInput()
{
  // Embedded windows never ask, and neither does a window with nothing typed.
  if (m_embedded || !GetDataInDlgIsDirty())
    return true;
  return QMessageBox::question(this, windowTitle(), QStringLiteral("Änderungen verwerfen?"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TDlgBase::AddToComboBox(QComboBox* box, int id, const QString& name)
{
  const int existing = box->findData(id);
  // An entry with the same id is replaced when it has the same text or when the new name is not in
  // the box yet. With (5, "Anna") present, adding (5, "Anne") leaves one entry; if "Anne" already
  // exists under id 7, the id-5 entry stays and a second is added.
  if (existing >= 0 && (box->itemText(existing) == name || box->findText(name) < 0))
    box->removeItem(existing);
  box->addItem(name, id);
  // Sorting reorders the entries, so indexes taken before the call no longer hold.
  box->model()->sort(0);
}

void TDlgBase::SelectInComboBox(QComboBox* box, int id)
{
  const int index = box->findData(id);
  // An id not in the box gives index -1, which clears the selection.
  box->setCurrentIndex(index);
  if (index < 0 && box->isEditable())
    box->setEditText(QString());
}

int TDlgBase::GetSelectedId(const QComboBox* box, int def)
{
  // Returns def when nothing is selected.
  return box->currentIndex() >= 0 ? box->currentData().toInt() : def;
}

void TDlgBase::LoadComboBox(const TClassInfo& boClass, QComboBox* box, const TEnumerateFilterBase* filter)
{
  TDatabaseLayer* layer = TDatabaseLayer::Current();
  if (!layer)
    throw EFrameworkException(
        QStringLiteral("Kein DBLayer in %1:%2").arg(objectName(), QString::fromLatin1(metaObject()->className())));
  // The selected key is read before clearing so it can be reselected; the signal blocker also
  // covers that reselection, so no change signal is emitted.
  const int selected = GetSelectedId(box);
  TEnumerateFilterNoFilter noFilter;
  TStringList items;
  layer->EnumerateToStrings(boClass, items, filter ? filter : &noFilter, &GlobalState().AktuellerAnwender());
  const QSignalBlocker block(box);
  box->clear();
  for (const TStringItem& item : items)
    box->addItem(item.Text, item.Id);
  SelectInComboBox(box, selected);
}

void TDlgBase::SetupSexComboBox(QComboBox* box)
{
  box->clear();
  box->addItems({QStringLiteral("weiblich"), QStringLiteral("männlich"), QStringLiteral("divers"),
                 QStringLiteral("keine Angabe")});
}

void TDlgBase::SelectInSexComboBox(QComboBox* box, TSex sex)
{
  switch (sex) {
    // The indexes must match the order set up in SetupSexComboBox.
    case TSex::ksMale: box->setCurrentIndex(1); break;
    case TSex::ksFemale: box->setCurrentIndex(0); break;
    case TSex::ksDivers: box->setCurrentIndex(2); break;
    case TSex::ksNotNamed: box->setCurrentIndex(3); break;
  }
}

TSex TDlgBase::GetSexFromSexComboBox(const QComboBox* box)
{
  // Index -1 or any index beyond 2 reads as not named.
  switch (box->currentIndex()) {
    case 0: return TSex::ksFemale;
    case 1: return TSex::ksMale;
    case 2: return TSex::ksDivers;
    default: return TSex::ksNotNamed;
  }
}

TDatabaseLayer& TDlgBase::requireLayer() const
{
  TDatabaseLayer* layer = TDatabaseLayer::Current();
  if (!layer)
    throw EFrameworkException(
        QStringLiteral("Kein DBLayer in %1:%2").arg(objectName(), QString::fromLatin1(metaObject()->className())));
  return *layer;
}

QString TDlgBase::BuildConfirmationText(const TBOBase& bo)
{
  TDatabaseLayer& layer = requireLayer();
  QStringList lines;
  layer.Execute([&] { layer.CheckDependency(bo, lines); });
  QString text;
  // Dependants exist when any line's first space-separated word is not "0": "2 x" counts, "0 x"
  // does not; then every line is listed, zero lines included.
  const bool dependants = std::any_of(lines.begin(), lines.end(), [](const QString& l) {
    return l.section(QLatin1Char(' '), 0, 0) != QLatin1String("0");
  });
  if (dependants) {
    text = QStringLiteral("Von diesem Datensatz hängen weitere Datensätze ab.\r\n");
    for (const QString& l : lines)
      text += l + QStringLiteral("\r\n");
  }
  return text + QStringLiteral("Soll dieser Datensatz wirklich gelöscht werden?");
}

QString TDlgBase::DeleteRefusal(const TBOBase& bo)
{
  TDatabaseLayer& layer = requireLayer();
  QString refusal;
  layer.Execute([&] { refusal = layer.DeleteRefusal(bo); });
  return refusal;
}

bool TDlgBase::ConfirmDelete(const TBOBase& bo)
{
  // When there is a refusal, no question is asked and the answer is false.
  if (const QString refusal = DeleteRefusal(bo); !refusal.isEmpty()) {
    QMessageBox::warning(this, windowTitle(), refusal);
    return false;
  }
  return QMessageBox::question(this, windowTitle(), BuildConfirmationText(bo), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void TDlgBase::ShowError(const std::exception& e)
{
  // The check goes by dynamic type, so subclasses of EConnectionLost also get the reconnect offer.
  if (dynamic_cast<const EConnectionLost*>(&e)) {
    offerReconnect(e);
    return;
  }
  // The box is tied to the window only while it is visible.
  QMessageBox::critical(isVisible() ? this : nullptr,
                        windowTitle().isEmpty() ? QStringLiteral("Velmora") : windowTitle(), exceptionText(e));
}

// The same as "Neu Verbinden" in the menu "Datenbank"; the window keeps what was typed.
void TDlgBase::offerReconnect(const std::exception& e)
{
  QMessageBox box(QMessageBox::Warning, windowTitle().isEmpty() ? QStringLiteral("Velmora") : windowTitle(),
                  exceptionText(e) +
                      QStringLiteral("\n\nSobald der Datenbankserver wieder erreichbar ist, stellt „Neu verbinden“ "
                                     "die Verbindung wieder her (wie „Datenbank“ → „Neu Verbinden“). Ihre Eingaben "
                                     "bleiben erhalten."),
                  QMessageBox::Retry | QMessageBox::Cancel, isVisible() ? this : nullptr);
  box.button(QMessageBox::Retry)->setText(QStringLiteral("Neu verbinden"));
  box.button(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  box.setDefaultButton(QMessageBox::Retry);
  // Only "Neu verbinden" reconnects; a failing reconnect goes through Guarded and shows its own
  // error box.
  if (box.exec() == QMessageBox::Retry)
    Guarded([this] { GlobalState().Reconnect(); });
}

TDlgBase::TConflictAnswer TDlgBase::AskAfterConflict(const EConcurrentChange& e, bool offerSaveAsNew)
{
  // Saving as new is offered only when allowed and the conflict is a deletion.
  const bool asNew = offerSaveAsNew && dynamic_cast<const ERecordDeleted*>(&e);
  QString text = e.message() + QStringLiteral("\n\n");
  if (asNew)
    text += QStringLiteral("„Als neuen Datensatz speichern“ legt ihn mit Ihren Eingaben wieder an. ");
  text += QStringLiteral("„Neu laden“ zeigt, was jetzt gespeichert ist; Ihre Eingaben werden dabei verworfen. "
                         "Mit „Abbrechen“ bleiben Ihre Eingaben stehen.");
  QMessageBox box(QMessageBox::Warning, windowTitle().isEmpty() ? QStringLiteral("Velmora") : windowTitle(), text,
                  QMessageBox::NoButton, isVisible() ? this : nullptr);
  if (asNew)
    box.addButton(QMessageBox::Save)->setText(QStringLiteral("Als neuen Datensatz speichern"));
  box.addButton(QMessageBox::Discard)->setText(QStringLiteral("Neu laden"));
  box.addButton(QMessageBox::Cancel)->setText(QStringLiteral("Abbrechen"));
  box.setDefaultButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save: return TConflictAnswer::SaveAsNew;
    case QMessageBox::Discard: return TConflictAnswer::Reload;
    // Any other result, including closing the box, keeps the typed values.
    default: return TConflictAnswer::KeepEditing;
  }
}

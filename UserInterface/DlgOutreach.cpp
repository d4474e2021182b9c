/*
 * Shared helpers and dialog bases for the head-count screens. Free functions check and read
 * whole-number fields, add date completion to line edits, size combo boxes to their items and map
 * the two study statuses to fixed combo indices. TElidedLabel cuts long text with an ellipsis.
 * TDlgKopfzahlListe is a sortable grid whose columns come from value functions and which passes
 * its input status on to its selector and its detail. TDlgTerminSelector is a pick list of dated
 * entries with activity tabs and new, edit and delete actions. TDlgFeldDetail lays captioned
 * fields out in rows and shows the first input problem in a red hint, and TDlgKopfzahlDetail adds
 * four count fields to it.
 */
#include "UserInterface/DlgOutreach.h"

#include "BusinessObjects/BOKopfzahl.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Persistence/DatabaseLayer.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

namespace {

// Sizes a control as its style asks for its content (the tabs of a tab bar).
class TPRResizeToHint : public TPRResizeBase {
public:
  using TPRResizeBase::TPRResizeBase;
  void DoAlign() override { c()->resize(c()->sizeHint()); }
};

// Makes a panel as high as its lowest child reaches, field panels in several rows included.
class TPRSurroundRows : public TPRBase {
public:
  TPRSurroundRows(QWidget* panel, int offset) : TPRBase(panel, offset) {}
  void DoAlign() override
  {
    // Only visible direct children count, and bottom is one past the last pixel row. Example: a
    // child at y 40 and 21 high has geometry().bottom() 60, giving 61; with offset 2 the panel
    // becomes 63 high. With no visible child the height is just the offset.
    int bottom = 0;
    for (const QWidget* child : c()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (!child->isHidden())
        bottom = qMax(bottom, child->geometry().bottom() + 1);
    c()->resize(c()->width(), bottom + m_offset);
  }
};

// Leading and trailing spaces are accepted. On failure, value gets toInt's 0 and the function
// returns false.
bool readInt(const QLineEdit* edit, int& value)
{
  bool ok = false;
  value = edit->text().trimmed().toInt(&ok);
  return ok;
}

// Completes the date when the field is left.
class DateFieldFilter : public QObject {
public:
  // The filter is a child of the edit, so it goes with the edit. The checker is shared, so several
  // fields can use one.
  DateFieldFilter(QLineEdit* edit, std::shared_ptr<TDateChecker> checker)
      : QObject(edit), m_edit(edit), m_checker(std::move(checker))
  {}
  bool eventFilter(QObject*, QEvent* event) override
  {
    // Read-only fields are left alone. Returning false lets the focus event still reach the edit.
    if (event->type() == QEvent::FocusOut && !m_edit->isReadOnly())
      m_checker->CheckEdit(m_edit);
    return false;
  }

private:
  QLineEdit* m_edit;
  std::shared_ptr<TDateChecker> m_checker;
};

}  // namespace

// Checks the fields in order and returns the message of the first failure, or an empty string when
// all pass. Each field is tested for empty, not an integer, negative and then below Min. Examples:
// " 3 " with Min 5 gives the minimum message, while "-1" gives the negative message even when Min
// is -5.
QString ZahlFeldProblem(const QList<TZahlFeld>& felder)
{
  for (const TZahlFeld& f : felder) {
    int value = 0;
    if (!readInt(f.Edit, value))
      return f.Edit->text().trimmed().isEmpty()
                 ? QStringLiteral("Bitte bei „%1“ eine Zahl eintragen.").arg(f.Name)
                 : QStringLiteral("„%1“ ist keine ganze Zahl: %2").arg(f.Name, f.Edit->text().trimmed());
    if (value < 0)
      return QStringLiteral("„%1“ darf nicht negativ sein.").arg(f.Name);
    if (value < f.Min)
      return QStringLiteral("„%1“ muss mindestens %2 sein.").arg(f.Name).arg(f.Min);
  }
  return QString();
}

// Text that is not an integer reads as 0, the same as a typed 0.
int ZahlAusFeld(const QLineEdit* edit)
{
  int value = 0;
  readInt(edit, value);
  return value;
}

// Ten characters fit a full date such as 01.02.2024. A typed comma turns into a dot at once, and
// the checker completes the date when the field loses focus.
void UseDateChecker(QLineEdit* edit, std::shared_ptr<TDateChecker> checker)
{
  edit->setMaxLength(10);
  // textEdited fires only for user edits, not for setText, so the replacement below does not
  // trigger this handler again. The cursor keeps its place because the length does not change.
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    if (text.contains(QLatin1Char(','))) {
      const int pos = edit->cursorPosition();
      edit->setText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
      edit->setCursorPosition(pos);
    }
  });
  edit->installEventFilter(new DateFieldFilter(edit, std::move(checker)));
}

// The width is the widest item text plus a scroll bar, bounded by m_minEms and m_maxEms widths of
// "M"; the style then adds the frame and the arrow. Example: em 10, bounds 8 and 16, widest item
// 200 and scroll bar 17 give 217, which is clamped to 160. The height stays at the combo's
// sizeHint height.
void TPRResizeComboToItems::DoAlign()
{
  auto* combo = qobject_cast<QComboBox*>(c());
  if (!combo)
    return;
  int widest = 0;
  for (int i = 0; i < combo->count(); ++i)
    widest = qMax(widest, textExtent(c(), combo->itemText(i)).width());
  const int em = textExtent(c(), QStringLiteral("M")).width();
  const int scrollBar = c()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c());
  const int w = qBound(m_minEms * em, widest + scrollBar, m_maxEms * em);
  // The option carries the combo's state and whether it is editable, so sizeFromContents adds the
  // matching frame.
  const QStyleOptionComboBox opt = [&] {
    QStyleOptionComboBox o;
    o.initFrom(combo);
    o.editable = combo->isEditable();
    return o;
  }();
  c()->resize(combo->style()
                  ->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(w, combo->fontMetrics().height()), combo)
                  .width(),
              combo->sizeHint().height());
}

// The fitted width never drops below what the earlier rules gave the combo. If the combo then
// reaches past its parent panel's right edge, the panel is widened to hold it.
void TPRComboAtLeastItems::DoAlign()
{
  const int stretched = c()->width();
  TPRResizeComboToItems::DoAlign();
  if (c()->width() < stretched)
    c()->resize(stretched, c()->height());
  QWidget* panel = c()->parentWidget();
  if (panel && IsPanel(panel) && panel->width() < c()->x() + c()->width())
    panel->resize(c()->x() + c()->width(), panel->height());
}

// Dark red and elided when narrow. Plain text format keeps typed values quoted in a message from
// being read as markup.
QLabel* NewHinweisLabel(QWidget* parent)
{
  auto* label = new TElidedLabel(parent);
  label->setObjectName(QStringLiteral("lblHinweis"));
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
  label->setPalette(palette);
  return label;
}

// The item order is fixed: index 0 is Werber and index 1 is unknown student. Both
// SelectStudienstatus and StudienstatusFromComboBox rely on it.
void SetupStudienstatusComboBox(QComboBox* box)
{
  box->clear();
  box->addItem(StudienstatusText(TStudienstatus::ssWerber));
  box->addItem(StudienstatusText(TStudienstatus::ssUnbekannterStudent));
}

// Any status other than these two throws, naming where and FromBOToDisplayArea.
void SelectStudienstatus(QComboBox* box, TStudienstatus status, const QString& where)
{
  if (status == TStudienstatus::ssWerber)
    box->setCurrentIndex(0);
  else if (status == TStudienstatus::ssUnbekannterStudent)
    box->setCurrentIndex(1);
  else
    throw EUserInterfaceException(QStringLiteral("Unerwarteter Studienstatus (%1) in %2.FromBOToDisplayArea")
                                      .arg(static_cast<int>(status))
                                      .arg(where));
}

// An index of -1 (no selection) or any index beyond 1 throws, with indexText at the start of the
// message.
TStudienstatus StudienstatusFromComboBox(const QComboBox* box, const QString& where, const QString& indexText)
{
  switch (box->currentIndex()) {
    case 0: return TStudienstatus::ssWerber;
    case 1: return TStudienstatus::ssUnbekannterStudent;
    default:
      throw EUserInterfaceException(
          QStringLiteral("%1 (%2) in %3.FromDisplayAreaToBO").arg(indexText).arg(box->currentIndex()).arg(where));
  }
}

// ===========================================================================
// TElidedLabel

void TElidedLabel::SetFullText(const QString& text)
{
  // The tool tip keeps the full text, since paintEvent may cut it short.
  setText(text);
  setToolTip(text);
}

// Lets a layout shrink the label down to a single ellipsis.
QSize TElidedLabel::minimumSizeHint() const
{
  const QFontMetrics fm(font());
  return {fm.horizontalAdvance(QStringLiteral("…")), fm.height()};
}

// Draws the text itself, cut at the right to the content width, and keeps the label's alignment,
// palette, enabled state and foreground role.
void TElidedLabel::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  const QRect area = contentsRect();
  style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(),
                        fontMetrics().elidedText(text(), Qt::ElideRight, area.width()), foregroundRole());
}

// ===========================================================================
// TDlgKopfzahlListe

TDlgKopfzahlListe::TDlgKopfzahlListe(QWidget* owner) : TDlgColumnSortableBase(owner) {}

// Many columns: every one as wide as caption and cells need, the last one too,
// so that the window grows to the whole list instead of squeezing the last column.
void TDlgKopfzahlListe::Initialize()
{
  TDlgColumnSortableBase::Initialize();
  Grid->horizontalHeader()->setStretchLastSection(false);
}

void TDlgKopfzahlListe::ReloadList()
{
  TDlgColumnSortableBase::ReloadList();
  // Each reload can change the cell contents, so the last column is fitted again.
  fitLastColumn();
}

void TDlgKopfzahlListe::changeEvent(QEvent* event)
{
  TDlgColumnSortableBase::changeEvent(event);
  // Without columns, last in fitLastColumn would be -1.
  if (event->type() == QEvent::FontChange && !GridInfo().isEmpty())
    fitLastColumn();
}

// The last column is as wide as its cells need, capped at 40 average characters, but never
// narrower than its header. Example: an average character width of 7 gives a cap of 280; cells
// wanting 400 and a header wanting 90 give 280.
void TDlgKopfzahlListe::fitLastColumn()
{
  const int last = int(GridInfo().size()) - 1;
  const int limit = 40 * Grid->fontMetrics().averageCharWidth();
  // QTableView declares sizeHintForColumn protected, so the call goes through the public
  // declaration in QAbstractItemView; the table's override still runs.
  const int cells = qMin(static_cast<QAbstractItemView*>(Grid)->sizeHintForColumn(last), limit);
  Grid->setColumnWidth(last, qMax(cells, Grid->horizontalHeader()->sectionSizeHint(last)));
}

// Dates appear as dd.MM.yyyy, and every other value uses QVariant's text.
QString TDlgKopfzahlListe::Text(const QVariant& value)
{
  if (value.typeId() == QMetaType::QDate)
    return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
  return value.toString();
}

// Adds a column to GridInfo and its value function to m_values at the same index, which
// GetCellText relies on. The column starts 30 wide.
void TDlgKopfzahlListe::AddColumn(const QString& caption, Qt::Alignment alignment, TValue value)
{
  // Narrow at first: widened to caption and cells when the list loads.
  TGridColumnInfo c = TGridColumnInfo::Sorted(
      caption,
      [value](const TBOBase* a, const TBOBase* b) {
        const QVariant x = value(*a), y = value(*b);
        // The type is taken from the left value only. Text sorts case-insensitively, so "abc"
        // comes before "Bcd"; other values use QVariant::compare, and values that cannot be
        // compared never count as less.
        if (x.typeId() == QMetaType::QString)
          return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
        return QVariant::compare(x, y) == QPartialOrdering::Less;
      },
      30);
  c.Alignment = alignment;
  GridInfo() << c;
  m_values << value;
}

QString TDlgKopfzahlListe::GetCellText(const TBOBase& bo, int column) const
{
  // A column without a value function throws instead of reading past m_values.
  if (column < 0 || column >= m_values.size())
    throw EUserInterfaceException(QStringLiteral("Unerwartete Spalte"));
  return Text(m_values[column](bo));
}

// The first row holds the captions, followed by one row per item in m_list. The values passed in
// need not match the grid's columns.
QList<QStringList> TDlgKopfzahlListe::Export(const QStringList& captions, const QList<TValue>& values) const
{
  QList<QStringList> rows{captions};
  for (int r = 0; r < m_list.Count(); ++r) {
    QStringList row;
    for (const TValue& v : values)
      row << Text(v(*m_list.Items(r)));
    rows << row;
  }
  return rows;
}

void TDlgKopfzahlListe::SetInputStatus(InputStatus status)
{
  TDlgColumnSortableBase::SetInputStatus(status);
  // While editing or adding, the selector is marked dirty so its activity tabs refuse to switch,
  // and its display is enabled only while browsing. The casts give null for other selector or
  // detail types, which are then left alone.
  const bool editing = status == isEditing || status == isNew;
  if (auto* selector = qobject_cast<TDlgTerminSelector*>(DlgSelector())) {
    selector->SetDirty(editing, GetDirtyReasonString());
    selector->SetDisplayEnabled(status == isBrowsing);
  }
  if (auto* detail = qobject_cast<TDlgKopfzahlDetail*>(DlgDetail()))
    detail->SetEditing(editing);
}

// ===========================================================================
// TDlgTerminSelector

TDlgTerminSelector::TDlgTerminSelector(QWidget* owner) : TDlgSelectorBase(owner)
{
  // Editable without inserting, so typed text never adds an item; SelectedIndex treats typed text
  // as a selection only when it equals the item's text.
  edSelector->setEditable(true);
  edSelector->setInsertPolicy(QComboBox::NoInsert);
  tcAktivitaet = NewActivityTabs(this, "tcAktivitaet");
  connect(tcAktivitaet, &QTabBar::currentChanged, this, [this](int tab) { Guarded([&] { activityChanged(tab); }); });

  // Each button shows an action added to the dialog. With WidgetWithChildrenShortcut, Ctrl+A (new)
  // and Ctrl+B (edit) work anywhere inside the dialog; delete has no shortcut.
  auto button = [this](const char* name, const char* action, QStyle::StandardPixmap icon, const QKeySequence& key) {
    auto* a = new QAction(style()->standardIcon(icon), QString(), this);
    a->setObjectName(QString::fromLatin1(action));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(a);
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(a);
    b->setAutoRaise(false);
    return std::pair{b, a};
  };
  std::tie(btnNeu, ActNeu) = button("btnNeu", "ActNeu", QStyle::SP_FileIcon, QKeySequence(Qt::CTRL | Qt::Key_A));
  std::tie(btnBearbeiten, ActBearbeiten) =
      button("btnBearbeiten", "ActBearbeiten", QStyle::SP_FileDialogDetailedView, QKeySequence(Qt::CTRL | Qt::Key_B));
  std::tie(btnEntfernen, ActEntfernen) = button("btnEntfernen", "ActEntfernen", QStyle::SP_TrashIcon, QKeySequence());
  connect(ActNeu, &QAction::triggered, this, [this] { Guarded([this] { NewTermin(); }); });
  connect(ActBearbeiten, &QAction::triggered, this, [this] { Guarded([this] { EditTermin(); }); });
  connect(ActEntfernen, &QAction::triggered, this, [this] { Guarded([this] { DeleteTermin(); }); });
  // Three caption and value label pairs for the lines about the date; the values elide and get
  // their texts in AfterLookup.
  for (int i = 0; i < 3; ++i) {
    auto* caption = new QLabel(this);
    caption->setObjectName(QStringLiteral("lblCaption%1").arg(i + 1));
    auto* value = new TElidedLabel(this);
    value->setTextFormat(Qt::PlainText);
    value->setObjectName(QStringLiteral("lblValue%1").arg(i + 1));
    lblCaption << caption;
    lblValue << value;
  }
  // Both signals refresh the actions: once typed text no longer matches an item, edit and delete
  // are disabled.
  connect(edSelector, &QComboBox::currentIndexChanged, this, [this] { SetDisplayEnabled(edSelector->isEnabled()); });
  connect(edSelector, &QComboBox::editTextChanged, this, [this] { SetDisplayEnabled(edSelector->isEnabled()); });

  // The tabs above the right end of the pick list, the buttons right of it,
  // the lines about the date below it.
  TPositionManager& pm = PositionManager();
  // Drops the base class's rules before adding this layout.
  pm.Clear();
  pm.AddRule<TPRResizeToHint>(tcAktivitaet);
  pm.AddRule<TPRSnapTo>(tcAktivitaet, TSnapTo::stTop, 2);
  pm.AddRule<TPRResizeButton>(lblSelector, 0);
  pm.AddRule<TPRSnapTo>(lblSelector, TSnapTo::stLeft, 5);
  pm.AddRule<TPRSnapTo>(btnEntfernen, TSnapTo::stRight, 5);
  pm.AddRule<TPRPosition>(btnBearbeiten, TPosition::isLeftOf, btnEntfernen, 5);
  pm.AddRule<TPRPosition>(btnNeu, TPosition::isLeftOf, btnBearbeiten, 5);
  pm.AddRule<TPRResizeComboBox>(edSelector);
  pm.AddRule<TPRSnapTo>(edSelector, TSnapTo::stLeft, 5);
  pm.AddRule<TPRPosition>(edSelector, TPosition::isBelowOf, tcAktivitaet, 1);
  pm.AddRule<TPRExtent>(edSelector, TExtendTo::xHorizontal, btnNeu, 8);
  pm.AddRule<TPRAlignment>(tcAktivitaet, TAlignment::isRightAlignedWith, edSelector);
  pm.AddRule<TPRPosition>(lblSelector, TPosition::isAboveOf, edSelector, 2);
  for (QToolButton* b : {btnNeu, btnBearbeiten, btnEntfernen})
    pm.AddRule<TPRAlignment>(b, TAlignment::isTopAlignedWith, edSelector);
}

// The date lines' layout depends on texte.LastLineBelow, so their rules are added here rather than
// in the constructor.
void TDlgTerminSelector::SetTexte(const TTexte& texte)
{
  m_texte = texte;
  lblSelector->setText(texte.Label);
  tcAktivitaet->setToolTip(texte.TabHint);
  for (auto [action, text] : {std::pair{ActNeu, texte.Neu}, std::pair{ActBearbeiten, texte.Bearbeiten},
                              std::pair{ActEntfernen, texte.Entfernen}}) {
    action->setText(text);
    action->setToolTip(text);
  }
  for (QToolButton* b : {btnNeu, btnBearbeiten, btnEntfernen}) {
    b->setAccessibleName(b->defaultAction()->text());
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->resize(b->sizeHint());  // an icon: the font does not change its size
  }
  // A caption missing from texte.Captions leaves its label empty.
  for (int i = 0; i < lblCaption.size(); ++i)
    lblCaption[i]->setText(texte.Captions.value(i));
  // The lines about the date below the pick list, a value 5 right of its
  // caption, the next caption 10 right of the value; the last value takes the
  // rest of the width.
  TPositionManager& pm = PositionManager();
  QWidget* previous = nullptr;
  for (int i = 0; i < 3; ++i) {
    // With LastLineBelow, the third line starts a new row under the first caption.
    const bool below = texte.LastLineBelow && i == 2;
    pm.AddRule<TPRResizeButton>(lblCaption[i], 0);
    pm.AddRule<TPRResizeButton>(lblValue[i], 0);
    if (previous && !below) {
      pm.AddRule<TPRPosition>(lblCaption[i], TPosition::isRightOf, previous, 10);
      pm.AddRule<TPRAlignment>(lblCaption[i], TAlignment::isTopAlignedWith, lblCaption[0]);
    } else {
      pm.AddRule<TPRSnapTo>(lblCaption[i], TSnapTo::stLeft, 5);
      // Example with LastLineBelow: caption 0 goes below the pick list, caption 1 goes 10 right of
      // value 0, and caption 2 goes back to the left edge below caption 0. Without it, all three
      // pairs share one row.
      pm.AddRule<TPRPosition>(lblCaption[i], TPosition::isBelowOf,
                              previous ? static_cast<QWidget*>(lblCaption[0]) : edSelector, 5);
    }
    pm.AddRule<TPRPosition>(lblValue[i], TPosition::isRightOf, lblCaption[i], 5);
    pm.AddRule<TPRAlignment>(lblValue[i], TAlignment::isTopAlignedWith, lblCaption[i]);
    // The value that ends each row stretches to the right edge.
    if (i == 2 || (texte.LastLineBelow && i == 1))
      pm.AddRule<TPRExtent>(lblValue[i], TExtendTo::xHorizontalTotal, nullptr, 5);
    previous = lblValue[i];
  }
}

void TDlgTerminSelector::Initialize()
{
  TDlgSelectorBase::Initialize();
  SetDisplayEnabled(true);
}

// Returns -1 when the edit text differs from the current item's text. Example: the combo keeps
// index 2 ("Maifest"), but after the user typed "Mai" nothing counts as selected.
int TDlgTerminSelector::SelectedIndex() const
{
  const int index = edSelector->currentIndex();
  return index >= 0 && edSelector->itemText(index) == edSelector->currentText() ? index : -1;
}

void TDlgTerminSelector::FillSelectionInfo(TSelectionInfo& selection)
{
  const int index = SelectedIndex();
  // The item data holds the record id; no match gives -1.
  selection.SelectedId = index >= 0 ? edSelector->itemData(index).toInt() : -1;
}

void TDlgTerminSelector::AfterLookup()
{
  const TBOBase* termin = BOSelected();
  // Texts appear only for a stored entry (id not -1) that is selected; otherwise every value line
  // is blanked.
  const QStringList texts =
      termin && termin->Id() != -1 && Selection().SelectedId != -1 ? InfoTexts(*termin) : QStringList();
  for (int i = 0; i < lblValue.size(); ++i)
    lblValue[i]->SetFullText(texts.value(i));
  SetDisplayEnabled(edSelector->isEnabled());
}

void TDlgTerminSelector::SetDirty(bool dirty, const QString& reason)
{
  m_dirty = dirty;
  m_dirtyReason = reason;
}

void TDlgTerminSelector::SetDisplayEnabled(bool enabled)
{
  TDlgSelectorBase::SetDisplayEnabled(enabled);
  // New needs only an enabled display; edit and delete also need a matching item and a selected
  // id.
  const bool selected = SelectedIndex() >= 0 && Selection().SelectedId != -1;
  ActNeu->setEnabled(enabled);
  ActBearbeiten->setEnabled(enabled && selected);
  ActEntfernen->setEnabled(enabled && selected);
}

void TDlgTerminSelector::SelectActivity(int tab)
{
  tcAktivitaet->setCurrentIndex(tab);
}

// While the list's record is being edited, the old tab is restored with the signal blocked so this
// handler does not run again. Otherwise the tab sets the filter's active status, is remembered and
// the list reloads.
void TDlgTerminSelector::activityChanged(int tab)
{
  if (m_dirty) {
    const QSignalBlocker block(tcAktivitaet);
    tcAktivitaet->setCurrentIndex(m_activity);
    ShowTabRefused(tcAktivitaet, tab, m_dirtyReason);
    return;
  }
  static_cast<TEnumerateToStringsFilter*>(SelectorFilter())->ActiveStatus = ActiveStatusOfTab(tab);
  m_activity = tab;
  LoadFromDatabase();
}

void TDlgTerminSelector::NewTermin()
{
  if (!ActNeu->isEnabled())
    return;
  // Nothing is saved unless the detail dialog is accepted.
  std::unique_ptr<TBONamed> termin = CreateTermin();
  if (ExecuteDetail(*termin) != QDialog::Accepted)
    return;
  TDatabaseLayer::Current()->Execute([&] { TDatabaseLayer::Current()->Save(*termin); });
  {
    const QSignalBlocker block(edSelector);
    edSelector->addItem(termin->Name, termin->Id());
    // The new item is sorted in by text with signals blocked, so the index moves do not refresh
    // anything; then it is selected by id and marked new.
    edSelector->model()->sort(0);
  }
  Selection().IsNew = true;
  SelectId(termin->Id());
}

void TDlgTerminSelector::EditTermin()
{
  if (!ActBearbeiten->isEnabled() || !BOSelected())
    return;
  const int id = Selection().SelectedId;
  // The dialog edits a clone, so cancelling leaves the selected object unchanged. The name comes
  // from the edit text, so a name typed into the pick list goes in too. The list reloads either
  // way and reselects the same id.
  auto termin = BOSelected()->CloneAs<TBONamed>();
  termin->Name = edSelector->currentText();
  if (ExecuteDetail(*termin) == QDialog::Accepted)
    TDatabaseLayer::Current()->Execute([&] { TDatabaseLayer::Current()->Save(*termin); });
  LoadFromDatabase();
  SelectId(id);
}

void TDlgTerminSelector::DeleteTermin()
{
  if (!ActEntfernen->isEnabled() || !BOSelected())
    return;
  QStringList lines;
  // CheckDependency fills lines with what depends on the entry; a first line starting with "0 "
  // counts as nothing.
  TDatabaseLayer::Current()->Execute([&] { TDatabaseLayer::Current()->CheckDependency(*BOSelected(), lines); });
  QString question = m_texte.Frage;
  // The database deletes the entries with the date.
  if (!lines.isEmpty() && !lines.first().startsWith(QLatin1String("0 ")))
    question = QStringLiteral("Mit ihm werden gelöscht: %1.\n\n%2").arg(lines.join(QStringLiteral(", ")), question);
  // No is the default answer, so pressing Enter does not delete.
  if (QMessageBox::question(this, window()->windowTitle(), question, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No) != QMessageBox::Yes)
    return;
  TDatabaseLayer::Current()->Execute([&] { TDatabaseLayer::Current()->Delete(*BOSelected()); });
  LoadFromDatabase();
}

// ===========================================================================
// TDlgFeldDetail

TDlgFeldDetail::TDlgFeldDetail(QWidget* owner) : TDlgDetailBase(owner)
{
  // The field panel and the hint label both sit on pnBase; FinishLayout places them.
  pnFelder = new QWidget(pnBase);
  pnFelder->setObjectName(QStringLiteral("pnFelder"));
  lblHinweis = NewHinweisLabel(pnBase);
}

// Moves the control into a new panel named after it, with its first two characters replaced by
// "pn" (edAnzM becomes pnAnzM), and puts the caption 2 above it. The caption without '&' is kept
// for the messages built through Feld.
QWidget* TDlgFeldDetail::AddFeld(const QString& caption, QWidget* control)
{
  auto* panel = new QWidget(pnFelder);
  QString name = control->objectName();
  panel->setObjectName(QStringLiteral("pn") + name.mid(2));
  auto* label = new QLabel(caption, panel);
  label->setBuddy(control);
  m_namen.insert(control, QString(caption).remove(QLatin1Char('&')));
  control->setParent(panel);
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeButton>(label, 0);
  pm.AddRule<TPRSnapTo>(label, TSnapTo::stLeft, 0);
  pm.AddRule<TPRSnapTo>(label, TSnapTo::stTop, 0);
  pm.AddRule<TPRSnapTo>(control, TSnapTo::stLeft, 0);
  pm.AddRule<TPRPosition>(control, TPosition::isBelowOf, label, 2);
  m_felder << panel;
  return panel;
}

// A right-aligned field of at most chars characters, sized for at least 3. Every text change runs
// the check again.
QLineEdit* TDlgFeldDetail::AddZahl(const QString& caption, const char* name, int chars)
{
  auto* edit = new QLineEdit(pnFelder);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMaxLength(chars);
  edit->setAlignment(Qt::AlignRight);
  connect(edit, &QLineEdit::textChanged, this, [this] { changed(); });
  PositionManager().AddRule<TPRResizeComboBoxWidth>(edit, qMax(chars, 3));
  AddFeld(caption, edit);
  return edit;
}

// The width lies between emWidth and twice that many widths of "M".
QComboBox* TDlgFeldDetail::AddCombo(const QString& caption, const char* name, int emWidth, bool editable)
{
  auto* box = new QComboBox(pnFelder);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(editable);
  if (editable)
    box->setInsertPolicy(QComboBox::NoInsert);
  connect(box, &QComboBox::currentIndexChanged, this, [this] { changed(); });
  if (editable)
    connect(box, &QComboBox::editTextChanged, this, [this] { changed(); });
  PositionManager().AddRule<TPRResizeComboToItems>(box, emWidth, 2 * emWidth);
  AddFeld(caption, box);
  return box;
}

// Call this after every field has been added. m_rowStarts holds the indices that begin a new row,
// and each row goes 4 below the first field of the row above. Example: with a row start at 3,
// fields 0 to 2 share the top row, and fields 3 and 4 go below field 0.
void TDlgFeldDetail::FinishLayout(QWidget* buttonOfLast, const QList<QPair<QLabel*, QWidget*>>& below)
{
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRSnapTo>(pnFelder, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(pnFelder, TExtendTo::xHorizontalTotal, nullptr, 0);
  pm.AddRule<TPRSnapTo>(pnFelder, TSnapTo::stTop, 0);
  QWidget* previous = nullptr;
  QWidget* rowAbove = nullptr;  // the first field of the row above
  QWidget* rowStart = nullptr;
  for (int i = 0; i < m_felder.size(); ++i) {
    QWidget* panel = m_felder[i];
    const bool last = panel == m_felder.last();
    if (m_rowStarts.contains(i)) {
      rowAbove = rowStart;
      previous = nullptr;
    }
    if (previous) {
      pm.AddRule<TPRPosition>(panel, TPosition::isRightOf, previous, 8);
    } else {
      pm.AddRule<TPRSnapTo>(panel, TSnapTo::stLeft, 2);
      rowStart = panel;
    }
    if (rowAbove)
      pm.AddRule<TPRPosition>(panel, TPosition::isBelowOf, rowAbove, 4);
    else
      pm.AddRule<TPRSnapTo>(panel, TSnapTo::stTop, 0);
    // The last panel is fitted only vertically, because it is stretched to the right edge below.
    pm.AddRule<TPRSurround>(panel, last ? TSurroundDirections(sdVertical) : sdHorizontal | sdVertical, 1);
    previous = panel;
  }
  // The last field takes what is left of the row.
  QWidget* lastPanel = m_felder.last();
  // Taken before the button is moved in, so it is the field's control and not the button.
  QWidget* lastControl = lastPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).last();
  pm.AddRule<TPRExtent>(lastPanel, TExtendTo::xHorizontalTotal, nullptr, 2);
  // The button sits at the panel's right edge, and the control stretches up to 5 left of it.
  if (buttonOfLast) {
    buttonOfLast->setParent(lastPanel);
    buttonOfLast->resize(buttonOfLast->sizeHint());
    pm.AddRule<TPRSnapTo>(buttonOfLast, TSnapTo::stRight, 1);
    pm.AddRule<TPRAlignment>(buttonOfLast, TAlignment::isTopAlignedWith, lastControl);
    pm.AddRule<TPRExtent>(lastControl, TExtendTo::xHorizontal, buttonOfLast, 5);
  } else {
    pm.AddRule<TPRExtent>(lastControl, TExtendTo::xHorizontalTotal, nullptr, 1);
  }
  pm.AddRule<TPRSurround>(lastPanel, sdVertical, 1);
  // pnFelder becomes as high as its lowest field, plus 2.
  pm.AddRule<TPRSurroundRows>(pnFelder, 2);
  QWidget* above = pnFelder;
  // Each pair spans the full width below the fields, caption above control.
  for (const auto& [label, control] : below) {
    label->setParent(pnBase);
    control->setParent(pnBase);
    label->setBuddy(control);
    pm.AddRule<TPRResizeButton>(label, 0);
    pm.AddRule<TPRSnapTo>(label, TSnapTo::stLeft, 4);
    pm.AddRule<TPRPosition>(label, TPosition::isBelowOf, above, 2);
    pm.AddRule<TPRSnapTo>(control, TSnapTo::stLeft, 4);
    pm.AddRule<TPRPosition>(control, TPosition::isBelowOf, label, 2);
    pm.AddRule<TPRExtent>(control, TExtendTo::xHorizontalTotal, nullptr, 4);
    above = control;
  }
  // The hint goes below the last of these, or below the fields when there are none.
  pm.AddRule<TPRResizeButton>(lblHinweis, 0);
  pm.AddRule<TPRSnapTo>(lblHinweis, TSnapTo::stLeft, 4);
  pm.AddRule<TPRPosition>(lblHinweis, TPosition::isBelowOf, above, 3);
  pm.AddRule<TPRExtent>(lblHinweis, TExtendTo::xHorizontalTotal, nullptr, 4);
  pm.AddRule<TPRSurroundSubPanels>(pnBase, sdVertical, 2);
}

void TDlgFeldDetail::SetEditing(bool editing)
{
  // The hint shows problems only while editing, so switching mode checks again at once.
  m_editing = editing;
  changed();
}

void TDlgFeldDetail::changed()
{
  // The label changes only when the text does, then the change is passed on through AfterChange
  // and notifyChanged.
  const QString text = m_editing ? Problem() : QString();
  if (text != lblHinweis->text()) {
    lblHinweis->setText(text);
    lblHinweis->setToolTip(text);
  }
  AfterChange();
  notifyChanged();
}

// ===========================================================================
// TDlgKopfzahlDetail

QString TDlgKopfzahlDetail::KopfzahlProblem(const QList<TZahlFeld>& zahlen) const
{
  // The first failing field wins. After that, at least one of the four counts must be above 0; the
  // age field is not among them. Example: all four at "0" gives the last message.
  if (const QString problem = ZahlFeldProblem(zahlen); !problem.isEmpty())
    return problem;
  for (const QLineEdit* anzahl : {edAnzM, edAnzW, edAnzD, edAnzN})
    if (ZahlAusFeld(anzahl) > 0)
      return QString();
  return QStringLiteral("Mindestens eine Anzahl muss größer als 0 sein.");
}

void TDlgKopfzahlDetail::AddKopfzahlen(const QStringList& captions)
{
  // A missing caption becomes empty. Each count takes up to 4 digits.
  edAnzM = AddZahl(captions.value(0), "edAnzM", 4);
  edAnzW = AddZahl(captions.value(1), "edAnzW", 4);
  edAnzD = AddZahl(captions.value(2), "edAnzD", 4);
  edAnzN = AddZahl(captions.value(3), "edAnzN", 4);
}

TZahlFeld TDlgFeldDetail::Feld(const QLineEdit* edit, int min) const
{
  // The name is the caption stored by AddFeld; an edit that was not added gets an empty name.
  return {m_namen.value(edit), edit, min};
}

void TDlgKopfzahlDetail::ShowKopfzahlen(const TBOKopfzahlKontakt& kontakt)
{
  edAnzM->setText(QString::number(kontakt.AnzahlMaennlich));
  edAnzW->setText(QString::number(kontakt.AnzahlWeiblich));
  edAnzD->setText(QString::number(kontakt.AnzahlDivers));
  edAnzN->setText(QString::number(kontakt.AnzahlKeineAngabe));
  edAlter->setText(QString::number(kontakt.Alter));
  SelectInComboBox(edBeratungsart, kontakt.BeratungsartId);
}

void TDlgKopfzahlDetail::ReadKopfzahlen(TBOKopfzahlKontakt& kontakt) const
{
  // Text that is not a number is stored as 0.
  kontakt.AnzahlMaennlich = ZahlAusFeld(edAnzM);
  kontakt.AnzahlWeiblich = ZahlAusFeld(edAnzW);
  kontakt.AnzahlDivers = ZahlAusFeld(edAnzD);
  kontakt.AnzahlKeineAngabe = ZahlAusFeld(edAnzN);
  kontakt.Alter = ZahlAusFeld(edAlter);
  kontakt.BeratungsartId = GetSelectedId(edBeratungsart);
  kontakt.BeratungsartName = edBeratungsart->currentText();
}

void TDlgKopfzahlDetail::ClearKopfzahlen()
{
  for (QLineEdit* e : {edAnzM, edAnzW, edAnzD, edAnzN, edAlter})
    e->clear();
  // Index -1 leaves no type of counselling selected.
  edBeratungsart->setCurrentIndex(-1);
}

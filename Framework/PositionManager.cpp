/*
 * Holds layout rules, each tied to one control, that on Align move, resize or re-font that control
 * against a reference widget, its parent or its own content. TPositionManager keeps the rules in
 * the order they were added and runs them in that order. Later rules therefore read geometry that
 * earlier rules have just set, so the order of AddRule calls decides the result. The helpers in
 * the anonymous namespace measure captions with the control's font metrics and decide which
 * children count as panels or splitters when extents are summed.
 */
#include "Framework/PositionManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <stdexcept>

namespace {

// Mnemonic markers ("&Name") are not drawn.
QString shownText(QString text)
{
  // "&&" is parked on a placeholder so that removing single ampersands does not eat it; "Save &&
  // E&xit" becomes "Save \x01 E&xit", then "Save \x01 Exit", then "Save & Exit".
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Widgets other than buttons, group boxes and labels yield an empty caption, so rules that measure
// it get width 0.
QString captionOf(const QWidget* w)
{
  if (auto* b = qobject_cast<const QAbstractButton*>(w))
    return shownText(b->text());
  if (auto* g = qobject_cast<const QGroupBox*>(w))
    return shownText(g->title());
  if (auto* l = qobject_cast<const QLabel*>(w))
    return shownText(l->text());
  return QString();
}

// Splitters and their handles are left out of every extent computed here.
bool isSplitter(const QWidget* w)
{
  return qobject_cast<const QSplitter*>(w) || qobject_cast<const QSplitterHandle*>(w);
}

QList<QWidget*> directChildren(const QWidget* w)
{
  return w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The width of the check or radio indicator in the control's current style.
int checkMarkWidth(const QWidget* w)
{
  return w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
}

// Gives the lowest bottom edge among a panel's children, recursing into nested panels, whose
// contribution is their own children's extent in the nested panel's coordinates; separate windows
// and splitters count 0, and an empty panel gives 0.
int subPanelExtent(const QWidget* panel)
{
  int extent = 0;
  for (const QWidget* child : directChildren(panel)) {
    if (child->isWindow())
      continue;
    // For plain children bottom()+1 is used because QRect::bottom() is top + height - 1.
    int contribution = 0;
    if (isSplitter(child))
      contribution = 0;
    else if (IsPanel(child))
      contribution = subPanelExtent(child);
    else
      contribution = child->geometry().bottom() + 1;
    extent = qMax(extent, contribution);
  }
  return extent;
}

}  // namespace

// The meta-object must equal exactly that of QWidget or QFrame, so subclasses of them are not
// panels unless they carry a true "velmoraPanel" property.
bool IsPanel(const QWidget* w)
{
  return w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject ||
         w->property("velmoraPanel").toBool();
}

// ---------------------------------------------------------------------------

void TPRBase::Align()
{
  // A rule whose control is null does nothing.
  if (m_control)
    DoAlign();
}

// The width is the text's horizontal advance in the control's font; the height is the font's line
// height whatever the text, so an empty string gives width 0 and the full height.
QSize TPRBase::textExtent(const QWidget* control, const QString& text)
{
  const QFontMetrics fm(control->font());
  return {fm.horizontalAdvance(text), fm.height()};
}

// A widget without a parent gets 0, which puts right or bottom snaps at negative coordinates.
int TPRBase::parentClientWidth(const QWidget* w)
{
  return w->parentWidget() ? w->parentWidget()->contentsRect().width() : 0;
}

int TPRBase::parentClientHeight(const QWidget* w)
{
  return w->parentWidget() ? w->parentWidget()->contentsRect().height() : 0;
}

// Moves c along one axis only, leaving a gap of m_offset to r. With r at x 100, width 80 and
// offset 8, isRightOf puts c's left at 188; isLeftOf with c 50 wide puts it at 100 - 50 - 8 = 42.
// Any other value throws.
void TPRPosition::DoAlign()
{
  QRect g = c()->geometry();
  const QRect rg = r()->geometry();
  switch (m_position) {
    case TPosition::isLeftOf: g.moveLeft(rg.x() - g.width() - m_offset); break;
    case TPosition::isRightOf: g.moveLeft(rg.x() + rg.width() + m_offset); break;
    case TPosition::isAboveOf: g.moveTop(rg.y() - m_offset - g.height()); break;
    case TPosition::isBelowOf: g.moveTop(rg.y() + rg.height() + m_offset); break;
    default: throw std::runtime_error("Unerwarteter Wert für Position");
  }
  c()->setGeometry(g);
}

// Matches one edge of c to the same edge of r without changing c's size; with r at x 100, width 80
// and c 50 wide, right alignment gives a left edge of 130.
void TPRAlignment::DoAlign()
{
  QRect g = c()->geometry();
  const QRect rg = r()->geometry();
  switch (m_alignment) {
    case TAlignment::isRightAlignedWith: g.moveLeft(rg.x() + rg.width() - g.width()); break;
    case TAlignment::isTopAlignedWith: g.moveTop(rg.y()); break;
    case TAlignment::isLeftAlignedWith: g.moveLeft(rg.x()); break;
    case TAlignment::isBottomAlignedwith: g.moveTop(rg.y() + rg.height() - g.height()); break;
    default: throw std::runtime_error("Unerwarteter Wert für Aligment");
  }
  c()->setGeometry(g);
}

void TPRExtent::DoAlign()
{
  // A framed window measures by its client area, a panel or an embedded window by its outer size.
  const QWidget* parent = c()->parentWidget();
  int parentWidth = 0, parentHeight = 0;
  if (parent) {
    const bool framedWindow = parent->isWindow();
    parentWidth = framedWindow ? parent->contentsRect().width() : parent->width();
    parentHeight = framedWindow ? parent->contentsRect().height() : parent->height();
  }
  QRect g = c()->geometry();
  switch (m_extendTo) {
    // The result is at least 2, so a reference lying left of or above c never gives zero or
    // negative size. For example, c at x 10, r at x 200 and offset 5 give width 185.
    case TExtendTo::xHorizontal: g.setWidth(qMax(2, r()->x() - g.x() - m_offset)); break;
    case TExtendTo::xHorizontalTotal: g.setWidth(qMax(2, parentWidth - g.x() - m_offset)); break;
    case TExtendTo::xVertical: g.setHeight(qMax(2, r()->y() - g.y() - m_offset)); break;
    case TExtendTo::xVerticalTotal: g.setHeight(qMax(2, parentHeight - g.y() - m_offset)); break;
    default: throw std::runtime_error("Unerwarteter ExtendTo-Wert");
  }
  c()->setGeometry(g);
}

// Copies one dimension of r onto c; c's position stays.
void TPRResizeReference::DoAlign()
{
  switch (m_dimension) {
    case TDimension::dWidth: c()->resize(r()->width(), c()->height()); break;
    case TDimension::dHeight: c()->resize(c()->width(), r()->height()); break;
    default: throw std::runtime_error("Unbekannte Dimension in TRPResizeReference.DoAlign");
  }
}

// m_offset is the distance from the parent's edge; with a client width of 400, c 100 wide and
// offset 10, stRight sets the left edge to 290.
void TPRSnapTo::DoAlign()
{
  QRect g = c()->geometry();
  switch (m_snapTo) {
    case TSnapTo::stLeft: g.moveLeft(m_offset); break;
    case TSnapTo::stTop: g.moveTop(m_offset); break;
    case TSnapTo::stRight: g.moveLeft(parentClientWidth(c()) - g.width() - m_offset); break;
    case TSnapTo::stBottom: g.moveTop(parentClientHeight(c()) - g.height() - m_offset); break;
    default: throw std::runtime_error("Unerwarteter SnapTo-Wert");
  }
  c()->setGeometry(g);
}

// Fits c around its direct children, plus m_offset, on the axes chosen by the m_directions flags;
// panels, splitters and separate windows are ignored, hidden children count, and with no children
// the size becomes m_offset.
void TPRSurround::DoAlign()
{
  int right = 0, bottom = 0;
  for (const QWidget* child : directChildren(c())) {
    if (child->isWindow() || isSplitter(child) || IsPanel(child))
      continue;
    right = qMax(right, child->x() + child->width());
    bottom = qMax(bottom, child->y() + child->height());
  }
  QSize s = c()->size();
  if (m_directions & sdHorizontal)
    s.setWidth(right + m_offset);
  if (m_directions & sdVertical)
    s.setHeight(bottom + m_offset);
  c()->resize(s);
}

// Only the height changes; the frame is the outer height minus the contents height, so borders are
// added on top of the children's extent.
void TPRSurroundSubPanels::DoAlign()
{
  if (!IsPanel(c()))
    return;
  const int frame = c()->height() - c()->contentsRect().height();
  c()->resize(c()->width(), subPanelExtent(c()) + m_offset + frame);
}

// Centres within the parent's full size, not its contents rect; integer division rounds down, so a
// parent of 301 and a child of 100 give 100.
void TPRCenter::DoAlign()
{
  const QWidget* parent = c()->parentWidget();
  if (!parent)
    return;
  QRect g = c()->geometry();
  if (m_options & CenterHorizontal)
    g.moveLeft((parent->width() - g.width()) / 2);
  if (m_options & CenterVertical)
    g.moveTop((parent->height() - g.height()) / 2);
  c()->setGeometry(g);
}

// Only the point size is taken over; family, weight and style stay those of c.
void TPRUseParentFont::DoAlign()
{
  if (const QWidget* parent = c()->parentWidget()) {
    QFont f = c()->font();
    f.setPointSizeF(parent->font().pointSizeF());
    c()->setFont(f);
  }
}

// The size is relative to the parent's, e.g. parent 8 pt with delta 2 gives 10 pt.
void TPRAdjustFontSize::DoAlign()
{
  QFont f = c()->font();
  f.setPointSizeF(c()->parentWidget()->font().pointSizeF() + m_sizeDelta);
  c()->setFont(f);
}

// With text of 60 by 14 and offset 6, the button becomes 72 by 26.
void TPRResizeButton::DoAlign()
{
  const QSize t = textExtent(c(), captionOf(c()));
  c()->resize(t.width() + 2 * m_offset, t.height() + 2 * m_offset);
}

// A default QSize has width and height -1, so without an icon the glyph part is 72 and the height
// is the text's. With text 60 by 14 and offset 4, the result is 140 by 22.
void TPRResizeBitBtn::DoAlign()
{
  const QSize t = textExtent(c(), captionOf(c()));
  QSize glyph;
  if (auto* b = qobject_cast<QAbstractButton*>(c()); b && !b->icon().isNull())
    glyph = b->iconSize();
  c()->resize(qMax(glyph.width(), 72) + t.width() + 2 * m_offset, qMax(glyph.height(), t.height()) + 2 * m_offset);
}

void TPRResizeGrid::DoAlign()
{
  if (auto* grid = qobject_cast<QTableView*>(c())) {
    // The sample text only matters for width; the height used is the font's line height plus 4.
    const int height = textExtent(c(), QStringLiteral("SomeTextmitUnterlänge")).height() + 4;
    // The header's minimum section size is lowered to the new height first, so it does not sit
    // above the row height being set.
    grid->verticalHeader()->setMinimumSectionSize(qMin(grid->verticalHeader()->minimumSectionSize(), height));
    grid->verticalHeader()->setDefaultSectionSize(height);
    // The default section size alone does not change rows that already exist, so each row is set
    // explicitly.
    for (int row = 0; row < grid->verticalHeader()->count(); ++row)
      grid->setRowHeight(row, height);
  }
}

void TPRResizeEdit::DoAlign()
{
  QString current;
  if (auto* e = qobject_cast<QLineEdit*>(c()))
    current = e->text();
  // Width is the larger of the current text and m_minText plus 10; a control that is not a
  // QLineEdit measures only m_minText, and the height stays.
  const int w = qMax(textExtent(c(), current).width(), textExtent(c(), m_minText).width()) + 10;
  c()->resize(w, c()->height());
}

void TPRResizeCheckBox::DoAlign()
{
  const QSize t = textExtent(c(), captionOf(c()));
  // The height is exactly one text line; the width adds the indicator and 10 pixels.
  c()->resize(t.width() + checkMarkWidth(c()) + 10, t.height());
}

void TPRResizeRadioGroup::DoAlign()
{
  // findChildren searches recursively, so radio buttons nested at any depth count. With a caption
  // and three buttons each 14 high, the height is 18 + 3 * 18 = 72 before the frame is added.
  int widest = textExtent(c(), captionOf(c())).width();
  int height = textExtent(c(), captionOf(c())).height() + 4;
  for (const QRadioButton* item : c()->findChildren<QRadioButton*>()) {
    const QSize t = textExtent(c(), shownText(item->text()));
    widest = qMax(widest, t.width());
    height += t.height() + 4;
  }
  const int frameW = c()->width() - c()->contentsRect().width();
  const int frameH = c()->height() - c()->contentsRect().height();
  c()->resize(checkMarkWidth(c()) + widest + 10 + frameW, height + frameH);
}

void TPRResizeMemo::DoAlign()
{
  int viewport = c()->contentsRect().height();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(c()))
    viewport = area->viewport()->height();
  // For a scroll area the viewport excludes frame and scroll bars, so everything outside it is
  // kept as extra height around m_lines text lines.
  const int frame = c()->height() - viewport;
  c()->resize(c()->width(), textExtent(c(), QStringLiteral("AWgp")).height() * m_lines + frame);
}

void TPRResizeListbox::DoAlign()
{
  const QSize m = textExtent(c(), QStringLiteral("M"));
  int widest = 0;
  if (auto* list = qobject_cast<QListWidget*>(c()))
    for (int i = 0; i < list->count(); ++i)
      widest = qMax(widest, textExtent(c(), list->item(i)->text()).width());
  // The minimum is applied before the maximum, so the maximum wins. With M 10 wide, limits 5 and
  // 20 ems and an item of 300 pixels, the width becomes 200 + 10.
  widest = qMax(widest, m.width() * m_horizontalMinEms);
  widest = qMin(widest, m.width() * m_horizontalMaxEms);
  c()->resize(widest + 10, m.height() * m_verticalEms + 10);
}

void TPRResizeComboBox::DoAlign()
{
  auto* combo = qobject_cast<QComboBox*>(c());
  if (!combo || combo->count() == 0)
    return;
  // The longest entry is chosen by character count, not by drawn width; an empty box is left
  // alone.
  QString longest = combo->itemText(0);
  for (int i = 1; i < combo->count(); ++i)
    if (combo->itemText(i).size() > longest.size())
      longest = combo->itemText(i);
  const int scrollBar = c()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c());
  c()->resize(textExtent(c(), longest).width() + 2 * scrollBar, c()->height());
}

void TPRResizeComboBoxWidth::DoAlign()
{
  // The width is that of m_width letters M; the height stays.
  c()->resize(textExtent(c(), QString(m_width, QLatin1Char('M'))).width(), c()->height());
}

void TPRResizeTabControl::DoAlign()
{
  QStringList captions;
  if (auto* bar = qobject_cast<QTabBar*>(c()))
    for (int i = 0; i < bar->count(); ++i)
      captions << shownText(bar->tabText(i));
  if (auto* tabs = qobject_cast<QTabWidget*>(c()))
    for (int i = 0; i < tabs->count(); ++i)
      captions << shownText(tabs->tabText(i));
  if (captions.isEmpty())
    return;
  int w = 0, h = 0;
  for (const QString& caption : captions) {
    const QSize t = textExtent(c(), caption);
    w = qMax(w, t.width());
    h = qMax(h, t.height());
  }
  // Every tab is given the widest caption plus padding. With 3 tabs, a widest caption of 50 and
  // offset 4, the width is 58 * 3 + 8 = 182.
  c()->resize((w + 2 * m_offset) * int(captions.size()) + 2 * m_offset, h + 2 * m_offset);
}

TPREmbeddedDlg::TPREmbeddedDlg(QWidget* control, QWidget* dlg, TSnapTo snapTo)
    : TPRBase(control), m_dlg(dlg), m_snapTo(snapTo)
{}

void TPREmbeddedDlg::DoAlign()
{
  // Nothing happens when m_dlg is not a layout window.
  const ILayoutWindow* dlg = AsLayoutWindow(m_dlg.data());
  if (!dlg)
    return;
  const int needed = dlg->NeededDisplaySize();
  QRect g = c()->geometry();
  switch (m_snapTo) {
    case TSnapTo::stBottom:
      // stBottom keeps the bottom edge and moves the top: top 100 and height 200 with 150 needed
      // give top 150 and height 150; the other snaps keep the top.
      g.setTop(g.top() + g.height() - needed);
      g.setHeight(needed);
      break;
    case TSnapTo::stLeft:
    case TSnapTo::stTop:
    case TSnapTo::stRight: g.setHeight(needed); break;
    default: throw std::runtime_error("Unerwartetes FSnapTo in TPREmbedded.DoAlign");
  }
  c()->setGeometry(g);
}

TPRResizeDlg::TPRResizeDlg(QWidget* dlg, int offset) : TPRBase(dlg, offset) {}

// Only ever grows the window. Visible non-splitter children plus m_offset set the needed client
// size, the frame is added back, and then the window's own rules run again because they depend on
// the new size.
void TPRResizeDlg::DoAlign()
{
  const QRect client = c()->contentsRect();
  int width = client.width(), height = client.height();
  for (const QWidget* child : directChildren(c())) {
    if (child->isWindow() || isSplitter(child) || child->isHidden())
      continue;
    // Client 400 by 300 with a child reaching (390, 320) and offset 10 gives 400 by 330.
    width = qMax(width, child->x() + child->width() + m_offset);
    height = qMax(height, child->y() + child->height() + m_offset);
  }
  if (width > client.width() || height > client.height()) {
    const int frameW = c()->width() - client.width();
    const int frameH = c()->height() - client.height();
    c()->resize(width + frameW, height + frameH);
    if (ILayoutWindow* dlg = AsLayoutWindow(c()))
      dlg->PositionManager().ApplyPositionRules();
  }
}

void TPRResizeDlgMinVertical::DoAlign()
{
  // Starts at the first control's top and adds the heights of all of them, so gaps between the
  // controls are not counted; an empty list gives just the frame.
  int height = m_controls.isEmpty() ? 0 : m_controls.first()->y();
  for (const QWidget* w : m_controls)
    height += w->height();
  const int frame = c()->height() - c()->contentsRect().height();
  c()->resize(c()->width(), height + frame);
}

// ---------------------------------------------------------------------------

TPRBase* TPositionManager::AddRule(TPRBase* rule)
{
  // The returned rule lets the caller keep working with it; its position in the list fixes when it
  // runs.
  m_rules.emplace_back(rule);
  return rule;
}

void TPositionManager::RemoveRules(const QWidget* control)
{
  // Walks backwards so that erasing does not shift the entries still to be visited.
  for (auto i = m_rules.size(); i-- > 0;)
    if (m_rules[i]->Matches(control))
      m_rules.erase(m_rules.begin() + long(i));
}

void TPositionManager::AddSubForm(QWidget* form)
{
  // A form already listed is not added twice.
  if (!m_controls.contains(form))
    m_controls << form;
}

void TPositionManager::ApplyPositionRules()
{
  for (size_t i = 0; i < m_rules.size(); ++i)  // a rule may re-apply the list; indexes stay valid
    m_rules[i]->Align();
}

void TPositionManager::ApplyPositionRulesSubset(const QList<QWidget*>& controls)
{
  // Rules run in list order, and only those whose positioned control is in controls.
  for (size_t i = 0; i < m_rules.size(); ++i)
    if (controls.contains(m_rules[i]->ControlToBePositioned()))
      m_rules[i]->Align();
}

/*
 * Lays out program windows by rules: a TPositionManager keeps TPRBase rules in the order they were
 * added and runs each rule's DoAlign, which moves or resizes its control from a reference control,
 * the parent, its own text in the current font or an embedded window's needs. The helpers in the
 * anonymous namespace measure what a control needs to show its caption or a usable amount of
 * content. GrowFormToFit uses collectDeficit to find overlaps, overflow and undersized controls,
 * then enlarges the window step by step, re-running the rules after each step.
 * SetTabOrderFromLayout derives the Tab order from the controls' geometry.
 */
#include "Framework/Screens/PositionManager.h"

#include "Framework/Screens/EditingHelpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

// Mnemonic markers ("&Name") are not drawn.
QString shownText(QString text)
{
  // "&&" is an escaped literal ampersand; parking it as \x01 lets the next line drop only the
  // single markers, e.g. "Save && &Exit" becomes "Save & Exit".
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

// Widgets other than buttons, group boxes and labels yield an empty string, so the resize rules
// measure a zero-width text for them.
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

bool isSplitter(const QWidget* w)
{
  // Splitters and their handles do not count toward the extents computed by the surround rules and
  // subPanelExtent.
  return qobject_cast<const QSplitter*>(w) || qobject_cast<const QSplitterHandle*>(w);
}

QList<QWidget*> directChildren(const QWidget* w)
{
  // Only one level deep; grandchildren are reached through their own container by the recursive
  // callers.
  return w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

int checkMarkWidth(const QWidget* w)
{
  return w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
}

int subPanelExtent(const QWidget* panel)
{
  // Returns the lowest bottom edge of the children, descending into nested panels; windows and
  // splitters add nothing, and an empty panel gives 0. Example: children ending at y 19 and 44
  // give bottom()+1 values of 20 and 45, so the extent is 45.
  int extent = 0;
  for (const QWidget* child : directChildren(panel)) {
    if (child->isWindow())
      continue;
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

bool isInner(const QWidget* w)
{
  const QWidget* p = w->parentWidget();
  // A line edit inside a combo box or spin box is part of that control, so measuring, height
  // fixing and Tab order skip it.
  return p && (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p));
}

// What a line edit needs beside its text: frame and text margins.
int editChrome(const QLineEdit* e)
{
  // The size hint is taken to hold the width of 17 'x' characters; what remains is frame and
  // margins, never less than 10. Example: hint 150 with an 'x' 7 px wide leaves 150 - 119 = 31.
  return qMax(10, e->sizeHint().width() - 17 * e->fontMetrics().horizontalAdvance(QLatin1Char('x')));
}

// Width of a combo box whose text field holds textWidth pixels.
int comboWidthFor(const QComboBox* box, int textWidth)
{
  // Asks the style how wide the whole box must be (frame and arrow button included) when its text
  // field is textWidth pixels wide.
  QStyleOptionComboBox opt;
  opt.initFrom(box);
  opt.editable = box->isEditable();
  const QSize contents(textWidth, box->fontMetrics().height());
  return box->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, contents, box).width();
}

// The size Qt needs to show the control's caption in its font and style.
QSize captionSize(const QWidget* w)
{
  // QSize() is -1 x -1, so a wrapped or empty label adds nothing when atLeastCaption expands a
  // size with it.
  if (auto* l = qobject_cast<const QLabel*>(w))
    return l->wordWrap() || l->text().isEmpty() ? QSize() : l->minimumSizeHint();
  if (auto* b = qobject_cast<const QAbstractButton*>(w))
    return b->sizeHint();
  if (auto* g = qobject_cast<const QGroupBox*>(w))
    return g->minimumSizeHint();
  return QSize();
}

QSize atLeastCaption(const QWidget* w, QSize s)
{
  return s.expandedTo(captionSize(w));
}

// The smallest size at which a control still shows what it is for: a caption
// whole, an edit a standard width (or all it takes), a grid its column captions
// and a few rows. A window too small for it grows.
QSize usableSize(const QWidget* w)
{
  // Returning QSize() makes the width and height shortfalls negative, so collectDeficit ignores
  // inner parts.
  if (isInner(w))
    return QSize();
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty())
      return QSize();
    // A wrapped label only demands the height its text needs at its current width.
    return l->wordWrap() ? QSize(0, l->heightForWidth(l->width())) : l->minimumSizeHint();
  }
  if (auto* e = qobject_cast<const QLineEdit*>(w)) {
    // Chrome plus MaxCharacters average characters, but never more than the size hint. Example:
    // chrome 31, 5 characters of 7 px gives 66, below a hint of 150, so 66 is demanded.
    const int chars = editChrome(e) + MaxCharacters(e) * e->fontMetrics().averageCharWidth();
    return {qMin(e->sizeHint().width(), chars), e->minimumSizeHint().height()};
  }
  // Only the height is demanded; the width of a combo box is left to the rules.
  if (auto* c = qobject_cast<const QComboBox*>(w))
    return {0, c->minimumSizeHint().height()};
  if (auto* t = qobject_cast<const QTableView*>(w)) {
    // Every column in view with its caption; a stretched last one also with
    // its cells, up to 40 characters of text.
    const QHeaderView* header = t->horizontalHeader();
    // The header's last visual section is mapped to its logical index, because the loop below
    // counts logical indexes.
    const int stretched = header->stretchLastSection() ? header->logicalIndex(header->count() - 1) : -1;
    const int limit = 40 * t->fontMetrics().averageCharWidth();
    // The start covers the frame on both sides and one vertical scroll bar.
    int width = 2 * t->frameWidth() + t->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, t);
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i))
        continue;
      // Example: with an average character of 7 px the limit is 280, so a stretched column whose
      // cells need 500 px demands max(caption, 280).
      if (i == stretched)
        width += qMax(header->sectionSizeHint(i),
                      qMin(static_cast<const QAbstractItemView*>(t)->sizeHintForColumn(i), limit));
      else
        width += qMax(header->sectionSize(i), header->sectionSizeHint(i));
    }
    // With a visible header the view must also be wide enough that all sections fit the viewport:
    // a table 400 wide with a 380 viewport and a 500 header length needs 520.
    if (!header->isHidden())
      width = qMax(width, t->width() + header->length() - t->viewport()->width());
    // Three rows at the default row height, plus the header height only when it is visible.
    const int rows = t->verticalHeader()->defaultSectionSize() * 3;
    return {width, 2 * t->frameWidth() + (header->isVisible() ? header->sizeHint().height() : 0) + rows};
  }
  if (auto* list = qobject_cast<const QListView*>(w)) {
    // The longest entry without scrolling sideways, unless the list wraps its lines.
    int width = 0;
    // Width is demanded only for a list that can scroll sideways, does not wrap and has a model;
    // otherwise 0, and the height is always two text lines.
    if (!list->wordWrap() && list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && list->model())
      width = list->sizeHintForColumn(0) + 2 * list->frameWidth() +
              list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return {width, 2 * w->fontMetrics().height()};
  }
  // Other scroll areas (text edits, for instance) only need two lines of height.
  if (qobject_cast<const QAbstractScrollArea*>(w))
    return {0, 2 * w->fontMetrics().height()};
  return captionSize(w);
}

// Containers whose children the program places (panels, windows, group boxes),
// as opposed to the parts of a complex control.
bool placesChildren(const QWidget* w)
{
  // Only these containers are descended into by collectDeficit and readingOrder; the children of
  // any other widget are treated as its internals.
  return IsPanel(w) || qobject_cast<const QDialog*>(w) || qobject_cast<const QGroupBox*>(w) ||
         qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QTabWidget*>(w);
}

// The area of a container its children must stay in.
QRect clientArea(const QWidget* w)
{
  // For a group box the style gives the area below the title and inside the frame, so a child
  // covering the title counts as sticking out.
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxContents, g);
  }
  return w->contentsRect();
}

QList<QWidget*> shownChildren(const QWidget* w)
{
  QList<QWidget*> children;
  // isHidden reflects explicit hiding, so the children of a window not yet shown still count.
  for (QWidget* c : directChildren(w))
    if (!c->isWindow() && !c->isHidden() && !qobject_cast<QSplitterHandle*>(c))
      children << c;
  return children;
}

const int kGap = 6;  // between two controls that had to be moved apart

// How much wider and higher the window would have to be so that no control
// overlaps a sibling, sticks out of its parent or is smaller than it needs.
void collectDeficit(const QWidget* container, QSize& deficit)
{
  // The deficit is shared across the recursion and keeps the largest shortfall found anywhere, not
  // a sum.
  if (!placesChildren(container))
    return;
  const QList<QWidget*> children = shownChildren(container);
  const QRect area = clientArea(container);
  auto grow = [&](int dx, int dy) {
    deficit.setWidth(qMax(deficit.width(), dx));
    deficit.setHeight(qMax(deficit.height(), dy));
  };
  for (int i = 0; i < children.size(); ++i) {
    const QRect g = children[i]->geometry();
    // Positive when the child passes the area's right or bottom edge or starts before its left or
    // top. Example: area right 399, child right 410 gives 11.
    grow(qMax(g.right() - area.right(), area.left() - g.left()),
         qMax(g.bottom() - area.bottom(), area.top() - g.top()));
    const QSize usable = usableSize(children[i]);
    // Negative differences mean the control is large enough and leave the deficit as it is.
    grow(usable.width() - g.width(), usable.height() - g.height());
    // Each pair of siblings is checked once.
    for (int j = i + 1; j < children.size(); ++j) {
      const QRect other = children[j]->geometry();
      // Rectangles that only touch have an empty intersection and need nothing.
      const QRect both = g & other;
      if (both.isEmpty())
        continue;
      // Two controls whose centres lie further apart across than down (for
      // their sizes) stand in a row and need more width, otherwise more height.
      const QPoint apart = g.center() - other.center();
      // Distances are scaled by the pair's combined size. Example: (0,0,100x20) and (90,5,100x20)
      // have centres (49,9) and (139,14); across 90/200 = 0.45 beats down 5/40 = 0.125, so the 10
      // px overlap width plus kGap asks for 16 px more width.
      const double across = std::abs(apart.x()) / double(g.width() + other.width());
      const double down = std::abs(apart.y()) / double(g.height() + other.height());
      // On a tie the narrower side of the overlap decides, which is the smaller growth.
      if (across > down || (across == down && both.width() <= both.height()))
        grow(both.width() + kGap, 0);
      else
        grow(0, both.height() + kGap);
    }
    // A shortfall inside a nested container asks the window for the same amount of growth.
    collectDeficit(children[i], deficit);
  }
}

}  // namespace

bool IsPanel(const QWidget* w)
{
  // The meta object is compared exactly, so only plain QWidget and QFrame count, not their
  // subclasses, unless the widget carries a true "velmoraPanel" property.
  return w->metaObject() == &QWidget::staticMetaObject || w->metaObject() == &QFrame::staticMetaObject ||
         w->property("velmoraPanel").toBool();
}

// ---------------------------------------------------------------------------

void TPRBase::Align()
{
  // m_control is a QPointer and turns null when the control is destroyed, so a rule whose control
  // is gone does nothing.
  if (m_control)
    DoAlign();
}

QSize TPRBase::textExtent(const QWidget* control, const QString& text)
{
  // Measured in the control's own font, so re-applying the rules after a font change follows the
  // new size.
  const QFontMetrics fm(control->font());
  return {fm.horizontalAdvance(text), fm.height()};
}

int TPRBase::parentClientWidth(const QWidget* w)
{
  // A control without a parent gets 0.
  return w->parentWidget() ? w->parentWidget()->contentsRect().width() : 0;
}

int TPRBase::parentClientHeight(const QWidget* w)
{
  return w->parentWidget() ? w->parentWidget()->contentsRect().height() : 0;
}

void TPRPosition::DoAlign()
{
  QRect g = c()->geometry();
  const QRect rg = r()->geometry();
  switch (m_position) {
    // The control's right edge ends m_offset pixels before the reference: reference x 200, width
    // 80, offset 8 gives left 112.
    case TPosition::isLeftOf: g.moveLeft(rg.x() - g.width() - m_offset); break;
    case TPosition::isRightOf: g.moveLeft(rg.x() + rg.width() + m_offset); break;
    case TPosition::isAboveOf: g.moveTop(rg.y() - m_offset - g.height()); break;
    case TPosition::isBelowOf: g.moveTop(rg.y() + rg.height() + m_offset); break;
    // Only values outside the enumerators reach this throw.
    default: throw std::runtime_error("Unerwarteter Wert für Position");
  }
  c()->setGeometry(g);
}

void TPRAlignment::DoAlign()
{
  QRect g = c()->geometry();
  const QRect rg = r()->geometry();
  switch (m_alignment) {
    // Right edges meet: left = reference right edge minus own width.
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
  // Without a parent both stay 0, so the total variants shrink the control to the minimum of 2 px.
  int parentWidth = 0, parentHeight = 0;
  if (parent) {
    const bool framedWindow = parent->isWindow();
    parentWidth = framedWindow ? parent->contentsRect().width() : parent->width();
    parentHeight = framedWindow ? parent->contentsRect().height() : parent->height();
  }
  QRect g = c()->geometry();
  switch (m_extendTo) {
    // Extends to the reference's left edge less the offset, at least 2 px: reference x 300, own x
    // 100, offset 5 gives width 195. Both x values are read in the same parent's coordinates.
    case TExtendTo::xHorizontal: g.setWidth(qMax(2, r()->x() - g.x() - m_offset)); break;
    case TExtendTo::xHorizontalTotal: g.setWidth(qMax(2, parentWidth - g.x() - m_offset)); break;
    case TExtendTo::xVertical: g.setHeight(qMax(2, r()->y() - g.y() - m_offset)); break;
    case TExtendTo::xVerticalTotal: g.setHeight(qMax(2, parentHeight - g.y() - m_offset)); break;
    default: throw std::runtime_error("Unerwarteter ExtendTo-Wert");
  }
  c()->setGeometry(g);
}

void TPRResizeReference::DoAlign()
{
  switch (m_dimension) {
    // Copies one dimension only; the position stays.
    case TDimension::dWidth: c()->resize(r()->width(), c()->height()); break;
    case TDimension::dHeight: c()->resize(c()->width(), r()->height()); break;
    default: throw std::runtime_error("Unbekannte Dimension in TRPResizeReference.DoAlign");
  }
}

void TPRSnapTo::DoAlign()
{
  QRect g = c()->geometry();
  switch (m_snapTo) {
    case TSnapTo::stLeft: g.moveLeft(m_offset); break;
    case TSnapTo::stTop: g.moveTop(m_offset); break;
    // Uses the parent's client width: client 500, control 80, offset 10 gives left 410.
    case TSnapTo::stRight: g.moveLeft(parentClientWidth(c()) - g.width() - m_offset); break;
    case TSnapTo::stBottom: g.moveTop(parentClientHeight(c()) - g.height() - m_offset); break;
    default: throw std::runtime_error("Unerwarteter SnapTo-Wert");
  }
  c()->setGeometry(g);
}

void TPRSurround::DoAlign()
{
  int right = 0, bottom = 0;
  // Covers the visible children that are not panels, splitters or windows; the chosen direction
  // may shrink as well as grow.
  for (const QWidget* child : directChildren(c())) {
    if (child->isWindow() || isSplitter(child) || IsPanel(child) || child->isHidden())
      continue;
    right = qMax(right, child->x() + child->width());
    bottom = qMax(bottom, child->y() + child->height());
  }
  QSize s = c()->size();
  if (m_directions.testFlag(sdHorizontal))
    s.setWidth(right + m_offset);
  if (m_directions.testFlag(sdVertical))
    s.setHeight(bottom + m_offset);
  c()->resize(s);
}

void TPRSurroundSubPanels::DoAlign()
{
  if (!IsPanel(c()))
    return;
  // Frame is outer height minus contents height; the width stays, so m_directions plays no part
  // here.
  const int frame = c()->height() - c()->contentsRect().height();
  c()->resize(c()->width(), subPanelExtent(c()) + m_offset + frame);
}

void TPRCenter::DoAlign()
{
  const QWidget* parent = c()->parentWidget();
  if (!parent)
    return;
  QRect g = c()->geometry();
  if (m_options.testFlag(CenterHorizontal))
    g.moveLeft((parent->width() - g.width()) / 2);
  if (m_options.testFlag(CenterVertical))
    g.moveTop((parent->height() - g.height()) / 2);
  c()->setGeometry(g);
}

void TPRUseParentFont::DoAlign()
{
  if (const QWidget* parent = c()->parentWidget()) {
    QFont f = c()->font();
    // Only the point size is taken; family and weight stay the control's own.
    f.setPointSizeF(parent->font().pointSizeF());
    c()->setFont(f);
  }
}

void TPRAdjustFontSize::DoAlign()
{
  QFont f = c()->font();
  // Example: parent at 9 pt and a delta of 2 gives 11 pt.
  f.setPointSizeF(c()->parentWidget()->font().pointSizeF() + m_sizeDelta);
  c()->setFont(f);
}

// The resize rules never make a control smaller than its style needs to show
// its caption whole (frame, margins, indicator), whatever the offsets say.

void TPRResizeButton::DoAlign()
{
  // Text plus m_offset on every side, but never below the style's size hint for the button.
  const QSize t = textExtent(c(), captionOf(c()));
  c()->resize(atLeastCaption(c(), QSize(t.width() + 2 * m_offset, t.height() + 2 * m_offset)));
}

void TPRResizeBitBtn::DoAlign()
{
  const QSize t = textExtent(c(), captionOf(c()));
  QSize glyph;
  // The icon size is reserved only when an icon is set; the width beside the text is at least 72
  // either way, so text 50 with offset 4 gives 72 + 50 + 8 = 130.
  if (auto* b = qobject_cast<QAbstractButton*>(c()); b && !b->icon().isNull())
    glyph = b->iconSize();
  c()->resize(atLeastCaption(
      c(), QSize(qMax(glyph.width(), 72) + t.width() + 2 * m_offset, qMax(glyph.height(), t.height()) + 2 * m_offset)));
}

// Rows follow the font; a column is never narrower than its caption.
void TPRResizeGrid::DoAlign()
{
  if (auto* grid = qobject_cast<QTableView*>(c())) {
    // Row height is the font's line height plus 4.
    const int height = textExtent(c(), QStringLiteral("SomeTextmitUnterlänge")).height() + 4;
    // The minimum section size is lowered if it exceeds the new height, so the height set below is
    // not raised to that minimum.
    grid->verticalHeader()->setMinimumSectionSize(qMin(grid->verticalHeader()->minimumSectionSize(), height));
    grid->verticalHeader()->setDefaultSectionSize(height);
    // Rows already present get the height as well, not only new ones.
    for (int row = 0; row < grid->verticalHeader()->count(); ++row)
      grid->setRowHeight(row, height);
    FitColumnsToCaptions(grid);
  }
}

// An edit is as high as its font needs; the width holds the longer of its text
// and the minimum text, plus frame and margins.
void TPRResizeEdit::DoAlign()
{
  QString current;
  // Defaults for a control that is not a line edit: 10 px chrome, its current height and no
  // current text.
  int chrome = 10;
  int height = c()->height();
  if (auto* e = qobject_cast<QLineEdit*>(c())) {
    current = e->text();
    chrome = editChrome(e);
    height = e->sizeHint().height();
  }
  // Example: current text 40 px, minimum text 70 px, chrome 31 gives width 101.
  const int w = qMax(textExtent(c(), current).width(), textExtent(c(), m_minText).width()) + chrome;
  c()->resize(w, height);
}

void TPRResizeCheckBox::DoAlign()
{
  const QSize t = textExtent(c(), captionOf(c()));
  // Text plus indicator plus 10 px, at least the style's size hint.
  c()->resize(atLeastCaption(c(), QSize(t.width() + checkMarkWidth(c()) + 10, t.height())));
}

// A radio group arranges its items itself: one below the other under its title.
void TPRResizeRadioGroup::DoAlign()
{
  // The title starts the estimate; each item adds its line height plus 4.
  int widest = textExtent(c(), captionOf(c())).width();
  int height = textExtent(c(), captionOf(c())).height() + 4;
  const QList<QRadioButton*> items = c()->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
  for (const QRadioButton* item : items) {
    const QSize t = textExtent(item, shownText(item->text()));
    widest = qMax(widest, t.width());
    height += t.height() + 4;
  }
  // Frame sizes are outer minus contents in each direction.
  const int frameW = c()->width() - c()->contentsRect().width();
  const int frameH = c()->height() - c()->contentsRect().height();
  QSize size(checkMarkWidth(c()) + widest + 10 + frameW, height + frameH);
  // In a group box the items are placed here, one below the other with 2 px between, starting 2 px
  // below the contents area.
  if (qobject_cast<QGroupBox*>(c())) {
    const QRect area = clientArea(c());
    // Left margin of at least 4, or the contents area's left edge if larger.
    const int margin = qMax(4, area.left());
    int y = area.top() + 2;
    int right = 0;
    for (QRadioButton* item : items) {
      const QSize s = atLeastCaption(item, textExtent(item, shownText(item->text())));
      item->setGeometry(margin, y, s.width(), s.height());
      y += s.height() + 2;
      right = qMax(right, margin + s.width());
    }
    // The space below the contents area, at least 2 px, is kept under the last item.
    const int bottomFrame = c()->height() - area.bottom() - 1;
    // The result is the largest of the estimate, the placed items and the group box's own minimum.
    size = size.expandedTo(QSize(right + margin, y + qMax(2, bottomFrame))).expandedTo(captionSize(c()));
  }
  c()->resize(size);
}

void TPRResizeMemo::DoAlign()
{
  // Frame counts everything outside the viewport. Example: 3 lines of 16 px plus a 6 px frame
  // gives height 54.
  int viewport = c()->contentsRect().height();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(c()))
    viewport = area->viewport()->height();
  const int frame = c()->height() - viewport;
  c()->resize(c()->width(), textExtent(c(), QStringLiteral("AWgp")).height() * m_lines + frame);
}

void TPRResizeListbox::DoAlign()
{
  // The width of "M" serves as the em unit for all three limits.
  const QSize m = textExtent(c(), QStringLiteral("M"));
  int widest = 0;
  if (auto* list = qobject_cast<QListWidget*>(c())) {
    // A tick box before the text takes room too.
    const int tick = c()->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c()) +
                     2 * c()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, c());
    for (int i = 0; i < list->count(); ++i) {
      const QListWidgetItem* item = list->item(i);
      const int box = (item->flags() & Qt::ItemIsUserCheckable) ? tick : 0;
      widest = qMax(widest, box + textExtent(c(), item->text()).width());
    }
  }
  // The maximum is applied last, so it wins when the minimum exceeds it.
  widest = qMax(widest, m.width() * m_horizontalMinEms);
  widest = qMin(widest, m.width() * m_horizontalMaxEms);
  // 10 px is added in each direction.
  c()->resize(widest + 10, m.height() * m_verticalEms + 10);
}

void TPRResizeComboBox::DoAlign()
{
  // A widget that is not a combo box, or a combo box with no items, is left as it is.
  auto* combo = qobject_cast<QComboBox*>(c());
  if (!combo || combo->count() == 0)
    return;
  // Longest by character count, not by pixel width.
  QString longest = combo->itemText(0);
  for (int i = 1; i < combo->count(); ++i)
    if (combo->itemText(i).size() > longest.size())
      longest = combo->itemText(i);
  const int scrollBar = c()->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, c());
  const int w = textExtent(c(), longest).width();
  // The wider of the text plus two scroll bar widths and the style's width for that text.
  c()->resize(qMax(w + 2 * scrollBar, comboWidthFor(combo, w)), combo->sizeHint().height());
}

// The text field (not the whole box with its button) holds the letters.
void TPRResizeComboBoxWidth::DoAlign()
{
  // m_width letters 'M' give the text width.
  const int w = textExtent(c(), QString(m_width, QLatin1Char('M'))).width();
  if (auto* combo = qobject_cast<QComboBox*>(c()))
    c()->resize(comboWidthFor(combo, w), combo->sizeHint().height());
  else if (auto* edit = qobject_cast<QLineEdit*>(c()))
    c()->resize(w + editChrome(edit), edit->sizeHint().height());
  else
    c()->resize(w, c()->height());
}

void TPRResizeTabControl::DoAlign()
{
  // Captions come from a tab bar or a tab widget, whichever the control is.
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
  // Every tab gets the widest caption: widest 60, offset 5 and 3 tabs give 70 * 3 + 10 = 220.
  c()->resize((w + 2 * m_offset) * int(captions.size()) + 2 * m_offset, h + 2 * m_offset);
}

TPREmbeddedDlg::TPREmbeddedDlg(QWidget* control, QWidget* dlg, TSnapTo snapTo)
    : TPRBase(control), m_dlg(dlg), m_snapTo(snapTo)
{}

void TPREmbeddedDlg::DoAlign()
{
  // Nothing happens if the window is gone or is not a layout window.
  const ILayoutWindow* dlg = AsLayoutWindow(m_dlg.data());
  if (!dlg)
    return;
  const int needed = dlg->NeededDisplaySize();
  QRect g = c()->geometry();
  switch (m_snapTo) {
    // The bottom edge stays and the top moves: top 100, height 300, needed 200 gives top 200.
    case TSnapTo::stBottom:
      g.setTop(g.top() + g.height() - needed);
      g.setHeight(needed);
      break;
    case TSnapTo::stLeft:
    case TSnapTo::stTop:
    // These keep the top edge and only set the height.
    case TSnapTo::stRight: g.setHeight(needed); break;
    default: throw std::runtime_error("Unerwartetes FSnapTo in TPREmbedded.DoAlign");
  }
  c()->setGeometry(g);
}

TPRResizeDlg::TPRResizeDlg(QWidget* dlg, int offset) : TPRBase(dlg, offset) {}

void TPRResizeDlg::DoAlign()
{
  // Starting from the client size means this rule never shrinks the window.
  const QRect client = c()->contentsRect();
  int width = client.width(), height = client.height();
  for (const QWidget* child : directChildren(c())) {
    if (child->isWindow() || isSplitter(child) || child->isHidden())
      continue;
    width = qMax(width, child->x() + child->width() + m_offset);
    height = qMax(height, child->y() + child->height() + m_offset);
  }
  // Only when children pass the client area is the window grown, with its frame added back; its
  // own rules then run again and may reach this rule once more.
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
  // The first control's top plus the height of each listed control; gaps between them are not
  // counted. Example: top 10, heights 20 and 30 give 60 plus the frame.
  int height = m_controls.isEmpty() ? 0 : m_controls.first()->y();
  for (const QWidget* w : m_controls)
    height += w->height();
  const int frame = c()->height() - c()->contentsRect().height();
  c()->resize(c()->width(), height + frame);
}

// ---------------------------------------------------------------------------

void TPositionManager::RemoveRules(const QWidget* control)
{
  // Walking backwards keeps the remaining indexes valid while erasing; a rule matches if the
  // control is the one it positions or, for reference rules, its reference.
  for (auto i = m_rules.size(); i-- > 0;)
    if (m_rules[i]->Matches(control))
      m_rules.erase(m_rules.begin() + long(i));
}

void TPositionManager::AddSubForm(QWidget* form)
{
  // A form is listed once.
  if (!m_controls.contains(form))
    m_controls << form;
}

// Edits, combo boxes and spin boxes outside a Qt layout get their hinted height before the rules
// run, so a rule that sets a height still wins.
void TPositionManager::ApplyPositionRules()
{
  // Edits and combo boxes placed by rules are as high as their font needs,
  // unless a rule sets their height.
  if (m_form)
    for (QWidget* w : m_form->findChildren<QWidget*>())
      if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) &&
          !isInner(w) && w->parentWidget() && !w->parentWidget()->layout())
        w->resize(w->width(), w->sizeHint().height());
  for (size_t i = 0; i < m_rules.size(); ++i)  // a rule may re-apply the list; indexes stay valid
    m_rules[i]->Align();
}

void TPositionManager::ApplyPositionRulesSubset(const QList<QWidget*>& controls)
{
  // Only rules positioning one of the listed controls run, in the order they were added; being a
  // rule's reference is not enough.
  for (size_t i = 0; i < m_rules.size(); ++i)
    if (controls.contains(m_rules[i]->ControlToBePositioned()))
      m_rules[i]->Align();
}

void TPositionManager::GrowFormToFit()
{
  // Only top-level windows are grown.
  if (!m_form || !m_form->isWindow())
    return;
  auto deficit = [this] {
    QSize d(0, 0);
    collectDeficit(m_form, d);
    return d;
  };
  auto resizeBy = [this](QSize delta) {
    m_form->resize(m_form->size() + delta);
    // Embedded windows first, then the window itself twice, as after a font change.
    for (QWidget* w : m_form->findChildren<QWidget*>())
      if (ILayoutWindow* embedded = AsLayoutWindow(w))
        embedded->PositionManager().ApplyPositionRules();
    // The second pass lets rules that read results of later rules settle.
    ApplyPositionRules();
    ApplyPositionRules();
  };
  // Never beyond the screen: a window manager would only shrink it again.
  QSize limit(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // The limit is at least the current size, so the room left is never negative.
  if (const QScreen* screen = m_form->screen())
    limit = m_form->size().expandedTo(screen->availableGeometry().size());
  // Growth that left the deficit as it was (twice in a row, or up to the edge
  // of the screen) is taken back: that control stays too small however large
  // the window is, like a list of fixed width.
  QSize stuck(0, 0);
  // Example: a width deficit of 30 that stays 30 after growing 30 makes stuck 30; after another 30
  // with no change stuck is 60, which exceeds the step, so width growth stops and the 60 is given
  // back at the end.
  bool wider = true, higher = true;
  QSize missing = deficit();
  // At most 10 growth steps.
  for (int step = 0; step < 10; ++step) {
    const QSize room = limit - m_form->size();
    const QSize grow(wider ? qMax(0, qMin(missing.width(), room.width())) : 0,
                     higher ? qMax(0, qMin(missing.height(), room.height())) : 0);
    // Nothing left to grow in either direction, or no room on screen.
    if (grow.isNull())
      break;
    resizeBy(grow);
    const QSize now = deficit();
    if (grow.width() > 0) {
      stuck.setWidth(now.width() == missing.width() ? stuck.width() + grow.width() : 0);
      wider = stuck.width() <= grow.width();
    }
    if (grow.height() > 0) {
      stuck.setHeight(now.height() == missing.height() ? stuck.height() + grow.height() : 0);
      higher = stuck.height() <= grow.height();
    }
    missing = now;
  }
  // Takes back the growth that did not help; the rules run again at the smaller size.
  if (!stuck.isNull())
    resizeBy(QSize(0, 0) - stuck);
}

// ---------------------------------------------------------------------------

void FitColumnsToCaptions(QTableView* grid)
{
  QHeaderView* header = grid->horizontalHeader();
  // A hidden header leaves the columns as they are.
  if (header->isHidden())
    return;
  const int stretched = header->stretchLastSection() ? header->logicalIndex(header->count() - 1) : -1;
  // Columns only ever widen; the stretched last column is left to the view.
  for (int i = 0; i < header->count(); ++i)
    if (i != stretched && !header->isSectionHidden(i) && header->sectionSize(i) < header->sectionSizeHint(i))
      header->resizeSection(i, header->sectionSizeHint(i));
}

namespace {

bool takesTabFocus(const QWidget* w)
{
  // Takes Tab focus and is not part of a combo box or spin box.
  return (w->focusPolicy() & Qt::TabFocus) && !isInner(w);
}

// The focusable controls inside a container in reading order: rows from top
// to bottom (controls whose heights overlap share a row), each row from left
// to right; a container inside counts as one block and is read in turn.
void readingOrder(const QWidget* container, QList<QWidget*>& order)
{
  struct Item {
    QWidget* w;
    QRect r;
    bool block;
  };
  QList<Item> items;
  for (QWidget* child : directChildren(container)) {
    if (child->isWindow() || child->isHidden())
      continue;
    // Containers and splitters are kept even when they take no focus, so their contents are read
    // in their place.
    const bool block = placesChildren(child) || qobject_cast<QSplitter*>(child);
    if (block || takesTabFocus(child))
      items.append({child, child->geometry(), block});
  }
  // Stable, so controls with equal tops keep their child order.
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.r.top() < b.r.top(); });
  QList<QList<Item>> rows;
  int rowTop = 0, rowBottom = -1;
  for (const Item& item : items) {
    // An item joins the current row if it overlaps the row's vertical span by more than 2 px; the
    // row's top stays the first item's. Example: row 10..30 and item 25..50 overlap by 5 and join,
    // extending the row to 50; an item from 29 would overlap by 1 and start a new row.
    if (!rows.isEmpty() && qMin(rowBottom, item.r.bottom()) - qMax(rowTop, item.r.top()) > 2) {
      rows.last().append(item);
      rowBottom = qMax(rowBottom, item.r.bottom());
      continue;
    }
    rows.append({item});
    rowTop = item.r.top();
    rowBottom = item.r.bottom();
  }
  for (QList<Item>& row : rows) {
    // Left to right within a row, the upper control first at equal left.
    std::stable_sort(row.begin(), row.end(), [](const Item& a, const Item& b) {
      return a.r.left() != b.r.left() ? a.r.left() < b.r.left() : a.r.top() < b.r.top();
    });
    for (const Item& item : row) {
      if (item.block)
        readingOrder(item.w, order);
      else
        order << item.w;
    }
  }
}

}  // namespace

void SetTabOrderFromLayout(QWidget* window)
{
  // A null window is ignored.
  if (!window)
    return;
  QList<QWidget*> order;
  readingOrder(window, order);
  // Each control is linked to the next; with fewer than two controls nothing changes.
  for (int i = 1; i < order.size(); ++i)
    QWidget::setTabOrder(order[i - 1], order[i]);
}

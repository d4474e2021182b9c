/*
 * Keeps the column widths of a grid and the widths of the detail panels below it in step, in both
 * directions. SetColumnCount must come first, as SetGrid and SetMasterPanel both check against it.
 * SetMasterPanel maps the panel's direct children, and the children of any splitter among them, to
 * columns through their velmoraColumn property. A splitter move pushes panel widths into the grid
 * (panelsToGrid). A header resize or a form resize pushes grid widths into the panels
 * (gridToPanels). m_preventRecursion stops either direction from setting off the other while it
 * writes widths.
 */
#include "Framework/Screens/Synchronizer.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/PositionManager.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTableView>

void TSynchronizer::SetColumnCount(int count)
{
  // Every entry starts over as Fixed with no panel, so an earlier panel mapping is dropped.
  m_columns = QList<TColumnInfo>(count);
}

void TSynchronizer::SetGrid(QTableView* grid)
{
  const int actual = grid && grid->model() ? grid->model()->columnCount() : 0;
  // A null grid or a grid without a model counts as 0 columns; for example, a count of 5 against a
  // model with 4 columns throws.
  if (actual != ColumnCount())
    throw ESynchronizerException(QStringLiteral("%1 Spalten erwartet, %2 bekommen").arg(ColumnCount()).arg(actual));
  // Cuts the old grid's header connection so that, after a grid swap, only the new grid's resizes
  // drive the panels.
  if (m_grid)
    disconnect(m_grid->horizontalHeader(), nullptr, this, nullptr);
  m_grid = grid;
  connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { gridToPanels(); });
}

void TSynchronizer::SetMasterPanel(QWidget* panel)
{
  for (TColumnInfo& c : m_columns)
    c = TColumnInfo();
  m_fillColumn = -1;
  m_masterPanel = panel;
  int panels = 0;
  auto take = [&](QWidget* child) {
    const QVariant column = child->property("velmoraColumn");
    if (!column.isValid())
      return;
    // The number of tagged panels may not exceed the column count; the check fires on the first
    // surplus panel.
    if (++panels > ColumnCount())
      throw ESynchronizerException(QStringLiteral("Zuviele Panels"));
    const int index = column.toInt();
    if (index < 0 || index >= ColumnCount())
      throw ESynchronizerException(QStringLiteral("Annahme TabOrder< FColumnCount verletzt"));
    // If two panels name the same index, the later one replaces the earlier. Only tagged columns
    // stop being Fixed.
    m_columns[index].Panel = child;
    m_columns[index].Fixed = false;
    // If several panels are client-aligned, the last one found becomes the fill column.
    if (clientAligned(child))
      m_fillColumn = index;
  };
  for (QWidget* child : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* splitter = qobject_cast<QSplitter*>(child)) {
      // UniqueConnection keeps a repeated SetMasterPanel from connecting the same splitter twice.
      connect(
          splitter, &QSplitter::splitterMoved, this, [this] { panelsToGrid(); }, Qt::UniqueConnection);
      for (int i = 0; i < splitter->count(); ++i)
        take(splitter->widget(i));
    } else {
      take(child);
    }
  }
  panelsToGrid();
}

void TSynchronizer::FormHasResized()
{
  if (m_masterPanel)
    gridToPanels();
}

void TSynchronizer::fitFillColumn()
{
  if (m_fillColumn < 0 || !m_grid)
    return;
  const int scrollBar = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
  int others = 0;
  for (int i = 0; i < ColumnCount(); ++i)
    if (i != m_fillColumn)
      others += m_grid->columnWidth(i);
  // For example, a grid 800 wide with a 16-pixel scroll bar, 4 columns and 300 for the other
  // columns gives 800-16-4-3-300 = 477; the result is never below 10.
  m_grid->setColumnWidth(m_fillColumn, qMax(10, m_grid->width() - scrollBar - ColumnCount() - 3 - others));
}

void TSynchronizer::afterAdjust()
{
  // Clears the text selection of editable combo boxes that lack focus.
  if (m_masterPanel)
    for (QComboBox* box : m_masterPanel->findChildren<QComboBox*>())
      if (!box->hasFocus() && box->lineEdit())
        box->lineEdit()->deselect();
  QWidget* start = m_grid ? static_cast<QWidget*>(m_grid) : m_masterPanel.data();
  // Walks up from the grid, or from the master panel when there is no grid. The first layout
  // window found applies its position rules, but an embedded one above the start is passed over,
  // so the rules run in the window that holds it.
  for (QWidget* w = start; w; w = w->parentWidget())
    if (ILayoutWindow* dlg = AsLayoutWindow(w)) {
      if (dlg->IsEmbedded() && w != start)
        continue;
      dlg->PositionManager().ApplyPositionRules();
      break;
    }
}

void TSynchronizer::panelsToGrid()
{
  if (m_preventRecursion || !m_grid)
    return;
  m_preventRecursion = true;
  // Client-aligned panels and untagged columns are skipped here; fitFillColumn sizes the fill
  // column from what is left.
  for (int i = 0; i < ColumnCount(); ++i)
    if (m_columns[i].Panel && !m_columns[i].Fixed && !clientAligned(m_columns[i].Panel))
      m_grid->setColumnWidth(i, m_columns[i].Panel->width());
  fitFillColumn();
  afterAdjust();
  m_preventRecursion = false;
}

void TSynchronizer::gridToPanels()
{
  if (m_preventRecursion || !m_grid)
    return;
  m_preventRecursion = true;
  for (int i = 0; i < ColumnCount(); ++i) {
    QWidget* panel = m_columns[i].Panel;
    if (!panel)
      continue;
    int width = m_grid->columnWidth(i);
    // Clamps the column into the panel's limits; a minimum of 0 and QWIDGETSIZE_MAX count as no
    // limit. For example, a 50-wide column with a panel minimum of 80 becomes 80.
    if (panel->minimumWidth() > 0)
      width = qMax(width, panel->minimumWidth());
    if (panel->maximumWidth() < QWIDGETSIZE_MAX)
      width = qMin(width, panel->maximumWidth());
    m_grid->setColumnWidth(i, width);
  }
  fitFillColumn();
  QList<QSplitter*> splitters;
  for (int i = 0; i < ColumnCount(); ++i) {
    QWidget* panel = m_columns[i].Panel;
    if (!panel || clientAligned(panel))
      continue;
    // Panels inside a splitter are gathered, each splitter once, and sized together below; other
    // panels are resized directly.
    if (auto* splitter = qobject_cast<QSplitter*>(panel->parentWidget())) {
      if (!splitters.contains(splitter))
        splitters << splitter;
    } else {
      panel->resize(m_grid->columnWidth(i), panel->height());
    }
  }
  // A splitter takes all its sizes at once; the client-aligned panel keeps the rest.
  for (QSplitter* splitter : splitters) {
    QList<int> sizes = splitter->sizes();
    int total = 0, used = 0, rest = -1;
    for (int s : sizes)
      total += s;
    for (int k = 0; k < splitter->count(); ++k) {
      QWidget* w = splitter->widget(k);
      // A widget with neither a valid column nor client alignment keeps its current size but still
      // counts as used.
      const int column = w->property("velmoraColumn").isValid() ? w->property("velmoraColumn").toInt() : -1;
      if (clientAligned(w))
        rest = k;
      else if (column >= 0 && column < ColumnCount())
        sizes[k] = m_grid->columnWidth(column);
      if (!clientAligned(w))
        used += sizes[k];
    }
    if (rest >= 0)
      sizes[rest] = qMax(0, total - used);
    splitter->setSizes(sizes);
  }
  afterAdjust();
  m_preventRecursion = false;
}

/*
 * Moves entries between two list boxes and keeps them consistent. Every move, whether from a
 * button, a double click or a drop, goes through Move or MoveWithin, which rebuild the entry with
 * its text and integer and then emit Changed; ConnectButtons and the owning page update their
 * state from that signal. Drops are intercepted on both viewports and carried out here instead of
 * by the views.
 */
#include "UserInterface/DlgAuswertungBase.h"

#include <QDropEvent>
#include <QListWidget>
#include <QPushButton>

TTransferLists::TTransferLists(QListWidget* left, QListWidget* right, bool rightSorted, QObject* parent)
    : QObject(parent), m_left(left), m_right(right), m_rightSorted(rightSorted)
{
  for (QListWidget* list : {m_left, m_right}) {
    // Single selection means a button or drag moves exactly the current entry.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDropIndicatorShown(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    // The filter sits on the viewports, because drop events are delivered there and not to the
    // list widgets.
    list->viewport()->installEventFilter(this);
    connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Move(item); });
    connect(list, &QListWidget::itemSelectionChanged, this, &TTransferLists::Changed);
  }
}

void TTransferLists::ConnectButtons(QPushButton* allRight, QPushButton* right, QPushButton* left, QPushButton* allLeft)
{
  connect(allRight, &QPushButton::clicked, this, [this] { MoveAll(m_left); });
  connect(allLeft, &QPushButton::clicked, this, [this] { MoveAll(m_right); });
  connect(right, &QPushButton::clicked, this, [this] {
    // A current item with no selection does not count as marked, so nothing moves then.
    if (QListWidgetItem* item = m_left->currentItem(); item && item->isSelected())
      Move(item);
  });
  connect(left, &QPushButton::clicked, this, [this] {
    if (QListWidgetItem* item = m_right->currentItem(); item && item->isSelected())
      Move(item);
  });
  // The buttons are captured by value, so this lambda can run again on every Changed.
  auto update = [=, this] {
    allRight->setEnabled(m_left->count() > 0);
    allLeft->setEnabled(m_right->count() > 0);
    right->setEnabled(!m_left->selectedItems().isEmpty());
    left->setEnabled(!m_right->selectedItems().isEmpty());
  };
  connect(this, &TTransferLists::Changed, this, update);
  update();
}

QListWidgetItem* TTransferLists::Add(QListWidget* list, const QString& text, int data)
{
  auto* item = new QListWidgetItem(text);
  item->setData(Qt::UserRole, data);
  int row = list->count();
  if (isSorted(list))
    for (int i = 0; i < list->count(); ++i)
      if (QString::localeAwareCompare(text, list->item(i)->text()) < 0) {
        row = i;
        break;
      }
  list->insertItem(row, item);
  emit Changed();
  return item;
}

void TTransferLists::Move(QListWidgetItem* item, int row)
{
  QListWidget* from = item ? item->listWidget() : nullptr;
  // Items of any other list are ignored.
  if (!from || (from != m_left && from != m_right))
    return;
  QListWidget* to = Other(from);
  const QString text = item->text();
  const int data = item->data(Qt::UserRole).toInt();
  // Text and data are copied before the item is deleted; the entry is rebuilt in the target list.
  delete from->takeItem(from->row(item));
  QListWidgetItem* moved = nullptr;
  // A sorted target, or a row outside 0 to count, puts the entry through Add: at its place by
  // name, or at the end.
  if (isSorted(to) || row < 0 || row > to->count()) {
    moved = Add(to, text, data);
  } else {
    moved = new QListWidgetItem(text);
    moved->setData(Qt::UserRole, data);
    to->insertItem(row, moved);
  }
  from->clearSelection();
  to->setCurrentItem(moved);
  emit Changed();
}

void TTransferLists::MoveAll(QListWidget* from)
{
  // Each Move removes row 0, so this runs until the list is empty and keeps the source order in an
  // unsorted target.
  while (from->count() > 0)
    Move(from->item(0));
  from->clearSelection();
  Other(from)->clearSelection();
  emit Changed();
}

void TTransferLists::MoveWithin(QListWidget* list, int from, int to)
{
  // Both indices must be valid before the removal; to is then the row the item ends up in.
  if (isSorted(list) || from < 0 || from >= list->count() || to < 0 || to >= list->count() || from == to)
    return;
  QListWidgetItem* item = list->takeItem(from);
  list->insertItem(to, item);
  list->setCurrentItem(item);
  emit Changed();
}

QList<int> TTransferLists::Data(const QListWidget* list) const
{
  QList<int> data;
  for (int i = 0; i < list->count(); ++i)
    data << list->item(i)->data(Qt::UserRole).toInt();
  return data;
}

bool TTransferLists::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() != QEvent::Drop)
    return QObject::eventFilter(watched, event);
  // The lists do the moving themselves, so that an entry is never copied or lost.
  auto* drop = static_cast<QDropEvent*>(event);
  QListWidget* target = watched == m_left->viewport() ? m_left : m_right;
  auto* source = qobject_cast<QListWidget*>(drop->source());
  // Ignoring the drop action while accepting it keeps the source view from deleting its own item
  // after the drop; the move is done here instead.
  drop->setDropAction(Qt::IgnoreAction);
  drop->accept();
  // Drops from other widgets are swallowed without effect.
  if (source != m_left && source != m_right)
    return true;
  QListWidgetItem* item = source->currentItem();
  if (!item)
    return true;
  const QPoint at = drop->position().toPoint();
  int row = target->indexAt(at).row();
  // Dropped on the lower half of an entry: after it.
  if (row >= 0 && at.y() > target->visualItemRect(target->item(row)).center().y())
    ++row;
  if (source == target) {
    const int from = source->row(item);
    // Dropped below the last entry (no row under the cursor), the entry goes to the end.
    if (row < 0 || row > target->count())
      row = target->count();
    // The item is taken out first, so rows after it shift up by one: moving row 1 to after row 3
    // gives row 4 here and MoveWithin(1, 3); a sorted list returns without change.
    MoveWithin(target, from, row > from ? row - 1 : row);
  } else {
    // A row of -1 makes Move append, or place by name in a sorted list.
    Move(item, row);
  }
  return true;
}

#pragma once

// What the pages of the evaluation wizard share: the page base and the pair of
// list boxes between which entries move.

#include "Framework/Screens/DlgBase.h"

class QListWidget;
class QListWidgetItem;
class QPushButton;

// A page of the evaluation wizard. The wizard goes on from a page only while
// it is valid; a page that changes its validity says so with DataChanged.
class TDlgAuswertungBase : public TDlgBase {
  Q_OBJECT

public:
  using TDlgBase::TDlgBase;
  virtual bool GetDataValid() const { return true; }
  // What the user still has to do before the wizard can go on (empty when valid).
  virtual QString InvalidReason() const { return QString(); }
  virtual void Go() {}

signals:
  void DataChanged();
};

// Two list boxes whose entries move from one to the other by buttons, double
// click and drag and drop. Every entry carries an integer (Qt::UserRole). The
// left list is kept sorted by name; the right one too, or in the order the
// entries arrive (then a drop places the entry where it falls, also within it).
class TTransferLists : public QObject {
  Q_OBJECT

public:
  TTransferLists(QListWidget* left, QListWidget* right, bool rightSorted, QObject* parent);

  // The four buttons between the lists: all to the right, the marked one to the
  // right, the marked one back, all back.
  void ConnectButtons(QPushButton* allRight, QPushButton* right, QPushButton* left, QPushButton* allLeft);

  QListWidget* Left() const { return m_left; }
  QListWidget* Right() const { return m_right; }
  QListWidget* Other(const QListWidget* list) const { return list == m_left ? m_right : m_left; }

  // Adds an entry (a sorted list puts it at its place by name).
  QListWidgetItem* Add(QListWidget* list, const QString& text, int data);
  // Moves an entry to the other list: to row (-1: the end) or, when that list is sorted, by name.
  void Move(QListWidgetItem* item, int row = -1);
  // Moves every entry of from, first to last, to the other list.
  void MoveAll(QListWidget* from);
  // Reorders an unsorted list; the moved entry stays marked.
  void MoveWithin(QListWidget* list, int from, int to);
  QList<int> Data(const QListWidget* list) const;

signals:
  void Changed();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool isSorted(const QListWidget* list) const { return list == m_left || m_rightSorted; }
  QListWidget* m_left;
  QListWidget* m_right;
  bool m_rightSorted;
};

#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QSplitter;
class QTableView;

// Keeps the columns of a grid and the side-by-side panels of its detail at the
// same widths, both ways. A detail panel names its column with the property
// "velmoraColumn" (the column index); the panel with "velmoraClientAligned"
// takes the rest of the width.
class TSynchronizer : public QObject {
  Q_OBJECT

public:
  void SetColumnCount(int count);
  int ColumnCount() const { return int(m_columns.size()); }
  void SetGrid(QTableView* grid);
  void SetMasterPanel(QWidget* panel);
  void FormHasResized();

private:
  struct TColumnInfo {
    bool Fixed = true;
    QPointer<QWidget> Panel;
  };
  void panelsToGrid();
  void gridToPanels();
  void fitFillColumn();
  void afterAdjust();
  static bool clientAligned(const QWidget* w) { return w->property("velmoraClientAligned").toBool(); }

  QList<TColumnInfo> m_columns;
  QPointer<QTableView> m_grid;
  QPointer<QWidget> m_masterPanel;
  int m_fillColumn = -1;
  bool m_preventRecursion = false;
};

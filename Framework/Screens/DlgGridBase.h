#pragma once

// The list-screen pattern: a selector on top, a grid of business objects in the
// middle, a detail editor below with three buttons whose meaning follows the
// editing state. A concrete screen names its classes, columns and texts.

#include "Framework/Base/DataObject.h"
#include "Framework/Base/Filters.h"
#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/Synchronizer.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class TDlgGridBase;

using TBOCompare = std::function<bool(const TBOBase* a, const TBOBase* b)>;  // a before b

struct TGridColumnInfo {
  QString Caption;
  Qt::Alignment Alignment = Qt::AlignLeft;  // horizontal only
  bool Sortable = false;
  TBOCompare Descending;
  TBOCompare Ascending;
  int Width = 0;
  bool Flag = false;  // no meaning in the framework

  // A sortable column whose descending order is the ascending one turned round.
  static TGridColumnInfo Sorted(const QString& caption, TBOCompare ascending, int width = 0)
  {
    TGridColumnInfo c;
    c.Caption = caption;
    c.Sortable = true;
    c.Width = width;
    c.Descending = [ascending](const TBOBase* a, const TBOBase* b) { return ascending(b, a); };
    c.Ascending = std::move(ascending);
    return c;
  }
};

struct TSortStatus {
  int SortedColumn = -1;
  bool Ascending = true;
};

struct TSelectionInfo {
  int SelectedId = -1;
  bool IsNew = false;
};

// The selector above the grid: a combo box of parent objects. Changes are
// debounced: one reload 100 ms after the last change.
class TDlgSelectorBase : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgSelectorBase(QWidget* owner = nullptr);
  ~TDlgSelectorBase() override;

  virtual const TClassInfo& GetSelectorBOClass() const { return TBONone::StaticClass(); }
  virtual const TClassInfo& GetSelectorFilterClass() const { return TEnumerateFilterNoFilter::StaticClass(); }
  virtual void PrepareSelector() {}
  virtual void FillSelectionInfo(TSelectionInfo& selection);
  virtual void DoActualLookup(TSelectionInfo& selection);
  virtual void AfterLookup() {}
  virtual bool GetSelectionIsValid() const { return true; }
  virtual void SetFocusToFirstControl();
  virtual bool WantFocus() const { return true; }
  virtual void InformAboutNewBO(const TBOBase&) {}

  void Initialize() override;
  void LoadFromDatabase() override;
  void SelectId(int id);
  void LookupSelectedItem();
  void SetDisplayEnabled(bool enabled);
  int NeededHeight() const { return NeededDisplaySize(); }
  const TSelectionInfo& Selection() const { return m_selection; }
  TSelectionInfo& Selection() { return m_selection; }
  TBOBase* BOSelected() const { return m_boSelected.get(); }

  std::function<void(const TSelectionInfo&)> OnSelectionChanged;
  // Raised when a selection could not be looked up (its error was shown).
  std::function<void()> OnSelectionFailed;

  QLabel* lblSelector = nullptr;
  QComboBox* edSelector = nullptr;
  QTimer* SelectionTimer = nullptr;
  int SelectionChangedCalls = 0;  // how often a selection reached the grid (for tests and diagnostics)

protected:
  void customEvent(QEvent* event) override;
  virtual void SelectionChanged();
  // The filter of the pick list, for selectors that narrow it.
  TEnumerateFilterBase* SelectorFilter() const { return m_selectorFilter.get(); }

private:
  void selectorHasChanged();
  static int SelectorChangedEvent();

  TSelectionInfo m_selection;
  std::unique_ptr<TBOBase> m_boSelected;
  std::unique_ptr<TEnumerateFilterBase> m_selectorFilter;
  int m_pendingCalls = 0;
};

// No selector: the list is not restricted by a parent.
class TDlgNoSelector : public TDlgSelectorBase {
  Q_OBJECT

public:
  explicit TDlgNoSelector(QWidget* owner = nullptr);
  bool WantFocus() const override { return false; }
  void FillSelectionInfo(TSelectionInfo& selection) override { selection.SelectedId = -1; }
  void DoActualLookup(TSelectionInfo&) override {}
  void LoadFromDatabase() override;
};

// The detail below the grid: shows and edits one object through its own copy.
class TDlgDetailBase : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgDetailBase(QWidget* owner = nullptr);
  virtual bool GetValid() const { return true; }
  virtual void FromBOToDisplayArea(const TBOBase& bo) = 0;
  virtual void FromDisplayAreaToBO(TBOBase& bo) = 0;
  virtual QWidget* GetFirstControl() const = 0;
  virtual void ClearDisplayArea() = 0;
  virtual void WriteBO(const TBOBase& bo);
  virtual void ReadBO(TBOBase& bo);
  virtual void GotoFirstControl();
  void SetDisplayEnabled(bool enabled);
  void SetInternalBO(std::unique_ptr<TBOBase> bo) { m_bo = std::move(bo); }
  TBOBase* InternalBO() const { return m_bo.get(); }
  void RefreshData() override { LoadFromDatabase(); }

  // Raised when an input changes, so the screen can re-evaluate its buttons.
  std::function<void()> OnNotification;

  QWidget* pnBase = nullptr;

protected:
  void notifyChanged()
  {
    if (OnNotification)
      OnNotification();
  }

private:
  std::unique_ptr<TBOBase> m_bo;
};

// A detail with one name field.
class TDlgNamedDetail : public TDlgDetailBase {
  Q_OBJECT

public:
  explicit TDlgNamedDetail(QWidget* owner = nullptr);
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;

  QWidget* pnName = nullptr;
  QLabel* CaptionName = nullptr;
  QLineEdit* edName = nullptr;
};

class TGridModel : public QAbstractTableModel {
public:
  explicit TGridModel(TDlgGridBase* screen) : m_screen(screen) {}
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void Reset()
  {
    beginResetModel();
    endResetModel();
  }

private:
  TDlgGridBase* m_screen;
};

class TDlgGridBase : public TDlgBase {
  Q_OBJECT

public:
  enum InputStatus { isDisabled = 1, isBrowsing = 2, isEditing = 3, isNew = 4 };
  Q_ENUM(InputStatus)

  explicit TDlgGridBase(QWidget* owner = nullptr);
  ~TDlgGridBase() override;

  // --- what a screen names ------------------------------------------------------
  virtual const TClassInfo* GetBOClass() const { return nullptr; }
  virtual const TClassInfo& GetEnumerateFilterClass() const { return TEnumerateFilterNoFilter::StaticClass(); }
  virtual void SetupGridColumns() = 0;
  virtual std::unique_ptr<TBOBase> CreateNewItem(int parentId) = 0;
  virtual std::unique_ptr<TDlgDetailBase> CreateDetailDialog() = 0;
  virtual QString GetCellText(const TBOBase& bo, int column) const = 0;
  virtual std::unique_ptr<TDlgSelectorBase> CreateSelector();  // the no-selector by default

  // --- behaviour a screen may change --------------------------------------------
  virtual bool GetNewAllowed() const;
  virtual bool GetResaveVanished() const { return true; }
  virtual void ReloadList();
  virtual void AdjustFilter(TEnumerateFilterBase&) {}
  virtual void SelectRowById(int id);
  virtual void EnumerateList();
  virtual void SetInputStatus(InputStatus status);
  virtual int GetSelectedParentId() const;
  virtual void SaveToDatabase(TBOBase& bo);
  virtual void SortList();
  virtual void SelectorChanged(const TSelectionInfo& selection);
  virtual void ShowInfo(const QString& text);
  QString GetListAsText() const;
  QString GetListAsHtml() const;
  // The rows of the text and HTML export, the header first: the grid as it
  // shows by default; a page may export other columns.
  virtual QList<QStringList> ExportRows() const;

  void Initialize() override;
  int GetEmbeddedWindowCount() const override { return 2; }
  bool GetDataInDlgIsDirty() const override { return m_inputStatus == isEditing || m_inputStatus == isNew; }
  QString GetDirtyReasonString() const override { return QStringLiteral("Ein Eintrag wird bearbeitet."); }
  void LoadFromDatabase() override;
  void RefreshData() override;
  void AfterReconnect() override;
  void UpdateActions();
  // Whether the list shows what the database holds: not before the first load
  // and not after a failed one (the row count then says so instead of 0).
  bool ListLoaded() const { return m_listState == TListState::Loaded; }

  // --- parts --------------------------------------------------------------------
  TBOList& BOList() { return m_list; }
  const QList<TGridColumnInfo>& GridInfo() const { return m_gridInfo; }
  QList<TGridColumnInfo>& GridInfo() { return m_gridInfo; }
  TEnumerateFilterBase* EnumerateFilter() const { return m_filter.get(); }
  TDlgSelectorBase* DlgSelector() const { return m_selector.get(); }
  TSynchronizer& Synchronizer() { return m_synchronizer; }
  TDlgDetailBase* DlgDetail() const { return m_detail.get(); }
  InputStatus InputStatusValue() const { return m_inputStatus; }
  const TSortStatus& SortStatus() const { return m_sortStatus; }
  TBOBase* CurrentBO() const;
  int CurrentRow() const;
  void SortByColumn(int column);
  void CopyToClipboard() const;

  QWidget* pnSelector = nullptr;
  QWidget* pnGrid = nullptr;
  QWidget* pnDisplayArea = nullptr;
  QWidget* pnButtons = nullptr;
  QTableView* Grid = nullptr;
  QLabel* lblDataRowcount = nullptr;
  QPushButton* btnLeft = nullptr;
  QPushButton* btnMiddle = nullptr;
  QPushButton* btnRight = nullptr;
  QAction* ActNew = nullptr;
  QAction* ActEdit = nullptr;
  QAction* ActDelete = nullptr;
  QAction* ActAccept = nullptr;
  QAction* ActCancel = nullptr;
  QAction* ActSelect = nullptr;
  QAction* ActNone = nullptr;

protected:
  void customEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void updateRowCount();
  void fitColumnsToContents();
  void selectRow(int row);
  virtual void afterListChanged() {}
  // Runs a load of the list inside Execute; a failure leaves the list empty and marked as not loaded.
  void loadList(const std::function<void()>& load);
  void listLoadFailed();
  // After a save met a change of another workstation: the stored state, the record selected again.
  void reloadAfterConflict(int id);

  void doSelect();
  void doNew();
  void doEdit();
  void doCancel();
  void doAccept();
  void doDelete();

  TBOList m_list;
  std::unique_ptr<TEnumerateFilterBase> m_filter;
  QList<TGridColumnInfo> m_gridInfo;
  TSortStatus m_sortStatus;
  InputStatus m_inputStatus = isDisabled;
  bool m_pendingDelete = false;
  bool m_skipEnumeration = false;
  enum class TListState { NotLoaded, Loaded, Failed };
  TListState m_listState = TListState::NotLoaded;
  // Destroyed in reverse order: model, selector, detail, all before the list and filter they use.
  std::unique_ptr<TDlgDetailBase> m_detail;
  std::unique_ptr<TDlgSelectorBase> m_selector;
  std::unique_ptr<TGridModel> m_model;
  TSynchronizer m_synchronizer;
  bool m_initialized = false;
};

// Rows ordered by the user (PosInList), moved with two buttons.
class TDlgRowSortableBase : public TDlgGridBase {
  Q_OBJECT

public:
  explicit TDlgRowSortableBase(QWidget* owner = nullptr);
  void Initialize() override;
  void SortList() override;
  void SwapPos(int row1, int row2);
  int LargestPosInList() const;  // 0 for an empty list

  QWidget* pnSortButtons = nullptr;
  QPushButton* btnMoveUp = nullptr;
  QPushButton* btnMoveDown = nullptr;
  QAction* ActMoveUp = nullptr;
  QAction* ActMoveDown = nullptr;
};

// Catalogue screens: a name column, "&Schließen", replacing one entry by another.
class TDlgStammdaten : public TDlgRowSortableBase {
  Q_OBJECT

public:
  explicit TDlgStammdaten(QWidget* owner = nullptr);
  void Initialize() override;
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  void SetInputStatus(InputStatus status) override;

  QWidget* pnClose = nullptr;
  QPushButton* btnClose = nullptr;
  QPushButton* btnSearchReplace = nullptr;
  QAction* ActClose = nullptr;
  QAction* ActSearchReplace = nullptr;
};

// Lists restricted by the selected parent: the selector filter by default.
class TDlgColumnSortableBase : public TDlgGridBase {
  Q_OBJECT

public:
  using TDlgGridBase::TDlgGridBase;
  const TClassInfo& GetEnumerateFilterClass() const override { return TEnumerateFilterSelector::StaticClass(); }
};

#pragma once

#include "Framework/Base/DataObject.h"
#include "Framework/Base/RightCodes.h"
#include "Framework/Screens/PositionManager.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <memory>

class QAction;
class QComboBox;
class TBOBase;
class TClassInfo;
class EConcurrentChange;
class TDatabaseLayer;
class TEnumerateFilterBase;
class TGlobalState;

// Base of every window of the program: the main window, its pages, the
// catalogue screens, their embedded detail panes and the small dialogs.
// It loads data only once the window and its embedded windows are visible,
// applies the current user's rights by right code, follows the program-wide
// font size, and shows errors of its actions in a message box.
class TDlgBase : public QDialog, public ILayoutWindow {
  Q_OBJECT
  Q_INTERFACES(ILayoutWindow)

public:
  explicit TDlgBase(QWidget* owner = nullptr);
  ~TDlgBase() override;

  // --- overridable behaviour (defaults as noted) -----------------------------
  virtual int GetEmbeddedWindowCount() const { return 0; }
  virtual bool GetDataInDlgIsDirty() const { return false; }
  virtual void UpdateRights();
  virtual void FirstTimeFullyVisible() { RefreshDisplay(); }
  virtual void RefreshDisplay() {}
  virtual void LoadFromDatabase() {}
  virtual void RefreshData() { RefreshDisplay(); }
  virtual QString GetDirtyReasonString() const { return QStringLiteral("Kein Grund"); }
  virtual void PageShown() {}
  // After "Neu verbinden" made a new connection: a window whose loading failed
  // loads again, unless typed values are pending.
  virtual void AfterReconnect();

  // --- combo boxes carrying the keys of their entries -----------------------------
  static void AddToComboBox(QComboBox* box, int id, const QString& name);
  static void SelectInComboBox(QComboBox* box, int id);
  static int GetSelectedId(const QComboBox* box, int def = -1);
  // Fills the box with the pick list of a class (inside Execute); keeps the selected key.
  void LoadComboBox(const TClassInfo& boClass, QComboBox* box, const TEnumerateFilterBase* filter = nullptr);
  static void SetupSexComboBox(QComboBox* box);
  static void SelectInSexComboBox(QComboBox* box, TSex sex);
  static TSex GetSexFromSexComboBox(const QComboBox* box);

  // The delete question with the lines of the records that depend on bo.
  QString BuildConfirmationText(const TBOBase& bo);
  // Why bo must not be deleted (empty when it may be); the layer's answer by default.
  virtual QString DeleteRefusal(const TBOBase& bo);
  // Shows the refusal when there is one, otherwise asks the delete question.
  virtual bool ConfirmDelete(const TBOBase& bo);

  // What the user wants after a save met a record another workstation changed
  // or deleted meanwhile; the typed values stay visible while the question is open.
  enum class TConflictAnswer { Reload, SaveAsNew, KeepEditing };
  TConflictAnswer AskAfterConflict(const EConcurrentChange& e, bool offerSaveAsNew);

  // Second construction step, run by Create, Execute and CreateEmbedded once
  // the object is complete, so that a base class can call what a screen overrides.
  virtual void Initialize() {}

  // Creates a window of class T (constructor, then Initialize).
  template <class T, class... Args>
  static std::unique_ptr<T> Create(QWidget* owner, Args&&... args)
  {
    auto dlg = std::make_unique<T>(owner, std::forward<Args>(args)...);
    dlg->Initialize();
    return dlg;
  }
  // Shows a window of class T modally with owner as its owner, then frees it.
  template <class T, class... Args>
  static int Execute(QWidget* owner, Args&&... args)
  {
    return Create<T>(owner, std::forward<Args>(args)...)->exec();
  }
  // Creates a window of class T inside parent, filling it, without frame.
  template <class T, class... Args>
  static T* CreateEmbedded(QWidget* owner, QWidget* parent, Args&&... args)
  {
    T* dlg = new T(owner, std::forward<Args>(args)...);
    dlg->embedInto(parent);
    dlg->Initialize();
    return dlg;
  }
  void embedInto(QWidget* parent);
  bool IsEmbedded() const override { return m_embedded; }

  // --- rights -----------------------------------------------------------------
  // An action or widget carrying a right code is usable only with that right.
  static void SetRightCode(QObject* component, velmora::Right code);
  static velmora::Right RightCode(const QObject* component);

  // --- font size ------------------------------------------------------------------
  void SetFontSizeForTest(int size) { SetFontSize(size); }
  void IncreaseFontSize() { SetFontSize(m_currentFontSize + 2); }
  void DecreaseFontSize() { SetFontSize(m_currentFontSize - 2); }
  void ResetFontSize() { SetFontSize(m_defaultFontSize); }
  int DefaultFontSize() const { return m_defaultFontSize; }
  int CurrentFontSize() const { return m_currentFontSize; }
  QAction* ActIncreaseFontSizeNeu() const { return m_actIncrease; }
  QAction* ActDecreaseFontSizeNeu() const { return m_actDecrease; }
  QAction* ActResetFontSizeNeu() const { return m_actReset; }

  // The layout rules of the window, applied in order (twice after a font change).
  TPositionManager& PositionManager() override { return m_positionManager; }
  // The largest bottom edge of the direct children (splitters excepted) plus 10.
  int NeededDisplaySize() const override;

  // The window to count down into instead of loading (set by an embedding window).
  void SetNotifyWhenFullyVisible(TDlgBase* dlg) { m_notifyWhenFullyVisible = dlg; }

  // Runs f and shows an exception it raises in a message box over this window;
  // for a lost connection the box offers to reconnect.
  template <class F>
  bool Guarded(F&& f)
  {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      ShowError(e);
    }
    return false;
  }
  void ShowError(const std::exception& e);

  // Notifications a window posts to itself, so they run after the current event.
  void postNotification(int type);
  static int AfterShowEvent();
  static int FirstFullyVisibleEvent();
  static int PageShownEvent();
  static int CountdownEvent();

protected:
  TGlobalState& GlobalState() const;
  // After a change of content: the rules of the embedded windows, the own ones
  // twice; then the window grows to what it holds and Tab follows the layout.
  void relayout();
  virtual void SetFontSize(int size);
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void customEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void countDown();
  void offerReconnect(const std::exception& e);
  TDatabaseLayer& requireLayer() const;
  bool mayDiscardInput();
  void applyFontSize(int size);
  void fitWindow();
  void growToFit(bool relearn);

  TPositionManager m_positionManager{this};
  bool m_embedded = false;
  bool m_afterShowCalled = false;
  bool m_firstTimeFullyVisibleCalled = false;
  int m_waitForWindowsToShow = 0;
  QPointer<TDlgBase> m_notifyWhenFullyVisible;
  int m_defaultFontSize = 8;
  int m_currentFontSize = 8;
  QAction* m_actIncrease = nullptr;
  QAction* m_actDecrease = nullptr;
  QAction* m_actReset = nullptr;
  bool m_fitting = false;
  bool m_loadFailed = false;
};

#pragma once

#include <QFlags>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <QtPlugin>
#include <memory>
#include <vector>

class QTableView;
class TPositionManager;

// What the layout rules and the column synchronizer need of a program window,
// so that the layout engine does not depend on the window classes built on it.
class ILayoutWindow {
public:
  virtual ~ILayoutWindow() = default;
  // Height the window needs to show its content (for a window embedded in a panel).
  virtual int NeededDisplaySize() const = 0;
  virtual TPositionManager& PositionManager() = 0;
  // Embedded in another window's panel rather than a window of its own.
  virtual bool IsEmbedded() const = 0;
};
#define ILayoutWindow_iid "org.velmora.ILayoutWindow"
Q_DECLARE_INTERFACE(ILayoutWindow, ILayoutWindow_iid)

// The program window behind a widget, if it is one.
inline ILayoutWindow* AsLayoutWindow(QObject* o)
{
  return qobject_cast<ILayoutWindow*>(o);
}
inline const ILayoutWindow* AsLayoutWindow(const QObject* o)
{
  return qobject_cast<const ILayoutWindow*>(o);
}

// Layout by rules: each rule sizes or places one control relative to another
// control, to its parent, to its own text in its current font, or to what an
// embedded window needs. Rules are applied in the order they were added, so a
// rule can build on the result of an earlier one; applying them again after a
// font change makes a screen grow and shrink with the font.

enum class TPosition { isLeftOf, isRightOf, isAboveOf, isBelowOf };
enum class TAlignment { isRightAlignedWith, isTopAlignedWith, isLeftAlignedWith, isBottomAlignedwith };
enum class TSnapTo { stLeft, stTop, stRight, stBottom };
enum class TExtendTo { xHorizontal, xHorizontalTotal, xVertical, xVerticalTotal };
enum TSurroundDirection { sdHorizontal = 1, sdVertical = 2 };
Q_DECLARE_FLAGS(TSurroundDirections, TSurroundDirection)
Q_DECLARE_OPERATORS_FOR_FLAGS(TSurroundDirections)
enum class TDimension { dWidth, dHeight };
enum TCenterOption { CenterVertical = 1, CenterHorizontal = 2 };
Q_DECLARE_FLAGS(TCenterOptions, TCenterOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCenterOptions)

class TPRBase {
public:
  explicit TPRBase(QWidget* control, int offset = 0) : m_control(control), m_offset(offset) {}
  virtual ~TPRBase() = default;
  void Align();  // runs DoAlign
  virtual void DoAlign() {}
  virtual bool Matches(const QWidget* control) const { return control == m_control; }
  QWidget* ControlToBePositioned() const { return m_control; }
  int Offset() const { return m_offset; }

protected:
  QWidget* c() const { return m_control; }
  // Text extent in the positioned control's current font.
  static QSize textExtent(const QWidget* control, const QString& text);
  static int parentClientWidth(const QWidget* w);
  static int parentClientHeight(const QWidget* w);

  QPointer<QWidget> m_control;
  int m_offset;
};

class TPRWithReference : public TPRBase {
public:
  TPRWithReference(QWidget* control, QWidget* reference, int offset = 0)
      : TPRBase(control, offset), m_reference(reference)
  {}
  bool Matches(const QWidget* control) const override { return TPRBase::Matches(control) || control == m_reference; }
  QWidget* ReferenceControl() const { return m_reference; }

protected:
  QWidget* r() const { return m_reference; }
  QPointer<QWidget> m_reference;
};

class TPRPosition : public TPRWithReference {
public:
  TPRPosition(QWidget* control, TPosition position, QWidget* reference, int offset)
      : TPRWithReference(control, reference, offset), m_position(position)
  {}
  void DoAlign() override;
private:
  TPosition m_position;
};

class TPRAlignment : public TPRWithReference {
public:
  TPRAlignment(QWidget* control, TAlignment alignment, QWidget* reference)
      : TPRWithReference(control, reference), m_alignment(alignment)
  {}
  void DoAlign() override;
private:
  TAlignment m_alignment;
};

class TPRExtent : public TPRWithReference {
public:
  TPRExtent(QWidget* control, TExtendTo extendTo, QWidget* reference, int offset)
      : TPRWithReference(control, reference, offset), m_extendTo(extendTo)
  {}
  void DoAlign() override;
private:
  TExtendTo m_extendTo;
};

class TPRResizeReference : public TPRWithReference {
public:
  TPRResizeReference(QWidget* control, QWidget* reference, TDimension dimension)
      : TPRWithReference(control, reference), m_dimension(dimension)
  {}
  void DoAlign() override;
private:
  TDimension m_dimension;
};

class TPRSnapTo : public TPRBase {
public:
  TPRSnapTo(QWidget* control, TSnapTo snapTo, int offset) : TPRBase(control, offset), m_snapTo(snapTo) {}
  void DoAlign() override;
private:
  TSnapTo m_snapTo;
};

class TPRSurround : public TPRBase {
public:
  TPRSurround(QWidget* control, TSurroundDirections directions, int offset)
      : TPRBase(control, offset), m_directions(directions)
  {}
  void DoAlign() override;
private:
  TSurroundDirections m_directions;
};

class TPRSurroundSubPanels : public TPRBase {
public:
  TPRSurroundSubPanels(QWidget* control, TSurroundDirections directions, int offset)
      : TPRBase(control, offset), m_directions(directions)
  {}
  void DoAlign() override;
private:
  TSurroundDirections m_directions;  // kept, not consulted: only the height is set
};

class TPRCenter : public TPRBase {
public:
  TPRCenter(QWidget* control, TCenterOptions options) : TPRBase(control), m_options(options) {}
  void DoAlign() override;
private:
  TCenterOptions m_options;
};

class TPRUseParentFont : public TPRBase {
public:
  using TPRBase::TPRBase;
  void DoAlign() override;
};

class TPRAdjustFontSize : public TPRBase {
public:
  TPRAdjustFontSize(QWidget* control, int sizeDelta) : TPRBase(control), m_sizeDelta(sizeDelta) {}
  void DoAlign() override;
private:
  int m_sizeDelta;
};

class TPRResizeBase : public TPRBase {
public:
  using TPRBase::TPRBase;
};

#define VELMORA_RESIZE_RULE(Name, DefaultOffset)                                                    \
  class Name : public TPRResizeBase {                                                               \
  public:                                                                                           \
    explicit Name(QWidget* control, int offset = DefaultOffset) : TPRResizeBase(control, offset) {} \
    void DoAlign() override;                                                                        \
  };
VELMORA_RESIZE_RULE(TPRResizeButton, 0)
VELMORA_RESIZE_RULE(TPRResizeBitBtn, 0)
VELMORA_RESIZE_RULE(TPRResizeGrid, 0)
VELMORA_RESIZE_RULE(TPRResizeTabControl, 5)
VELMORA_RESIZE_RULE(TPRResizeRadioGroup, 0)
VELMORA_RESIZE_RULE(TPRResizeCheckBox, 0)
VELMORA_RESIZE_RULE(TPRResizeComboBox, 0)
#undef VELMORA_RESIZE_RULE

class TPRResizeEdit : public TPRResizeBase {
public:
  TPRResizeEdit(QWidget* edit, QString minText) : TPRResizeBase(edit), m_minText(std::move(minText)) {}
  void DoAlign() override;
private:
  QString m_minText;
};

class TPRResizeListbox : public TPRResizeBase {
public:
  TPRResizeListbox(QWidget* listbox, int verticalEms, int horizontalMinEms, int horizontalMaxEms)
      : TPRResizeBase(listbox), m_verticalEms(verticalEms), m_horizontalMinEms(horizontalMinEms),
        m_horizontalMaxEms(horizontalMaxEms)
  {}
  void DoAlign() override;
private:
  int m_verticalEms, m_horizontalMinEms, m_horizontalMaxEms;
};

class TPRResizeMemo : public TPRResizeBase {
public:
  TPRResizeMemo(QWidget* memo, int visibleLinesCount) : TPRResizeBase(memo), m_lines(visibleLinesCount) {}
  void DoAlign() override;
private:
  int m_lines;
};

class TPRResizeComboBoxWidth : public TPRResizeBase {
public:
  TPRResizeComboBoxWidth(QWidget* combo, int width) : TPRResizeBase(combo), m_width(width) {}
  void DoAlign() override;
private:
  int m_width;
};

class TPREmbeddedDlg : public TPRBase {
public:
  TPREmbeddedDlg(QWidget* control, QWidget* dlg, TSnapTo snapTo);
  void DoAlign() override;
private:
  QPointer<QWidget> m_dlg;  // a program window (ILayoutWindow)
  TSnapTo m_snapTo;
};

class TPRResizeDlg : public TPRBase {
public:
  TPRResizeDlg(QWidget* dlg, int offset);
  void DoAlign() override;
};

class TPRResizeDlgMinVertical : public TPRBase {
public:
  TPRResizeDlgMinVertical(QWidget* dlg, QList<QWidget*> controls) : TPRBase(dlg), m_controls(std::move(controls)) {}
  void DoAlign() override;
private:
  QList<QWidget*> m_controls;
};

class TPositionManager {
public:
  explicit TPositionManager(QWidget* form) : m_form(form) {}
  // Builds a rule and keeps it; the pointer is valid as long as the manager keeps the rule.
  template <class Rule, class... Args>
  Rule* AddRule(Args&&... args)
  {
    auto rule = std::make_unique<Rule>(std::forward<Args>(args)...);
    Rule* added = rule.get();
    m_rules.push_back(std::move(rule));
    return added;
  }
  void RemoveRules(const QWidget* control);
  void Clear() { m_rules.clear(); }
  void AddSubForm(QWidget* form);
  void RemoveSubForm(QWidget* form) { m_controls.removeAll(form); }
  void ApplyPositionRules();
  void ApplyPositionRulesSubset(const QList<QWidget*>& controls);
  // For a window: grows it (applying the rules after each step) until no
  // control overlaps a sibling, sticks out of its parent or is smaller than it
  // needs to show its caption, a standard edit width or a grid's captions.
  void GrowFormToFit();
  int RuleCount() const { return int(m_rules.size()); }
  const QList<QPointer<QWidget>>& Controls() const { return m_controls; }
  QWidget* Form() const { return m_form; }

private:
  QWidget* m_form;
  std::vector<std::unique_ptr<TPRBase>> m_rules;
  QList<QPointer<QWidget>> m_controls;
};

// Whether a child is a panel (a plain container) for the surround rules.
bool IsPanel(const QWidget* w);

// Widens every column of the grid (but a stretched last one) to its caption.
void FitColumnsToCaptions(QTableView* grid);

// Tab moves through the window's controls in reading order: top to bottom,
// left to right within a row, one panel after the other.
void SetTabOrderFromLayout(QWidget* window);

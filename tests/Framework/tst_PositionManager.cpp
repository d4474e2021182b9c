/*
 * Checks the position rules against fixed geometries and against whole windows laid out by a
 * position manager. A shared TGlobalState is registered once for the run and holds the font size
 * that windows read, so a test that changes the font sets it back to 8 at its end. Each
 * single-rule case starts from a fresh 400x300 parent with a reference label and a control. It
 * applies one rule through apply() and compares the control's rectangle with a value worked out by
 * hand. Later tests cover surround rules, controls sized by their text, rule removal, growing a
 * window until its controls fit, and tab order taken from the on-screen layout.
 */
#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/GlobalState.h"
#include "Framework/Screens/PositionManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

namespace {

// A small window that lays itself out by rules only.
class TDlgRuleForm : public TDlgBase {
public:
  // Builds a label, an edit and a button and chains rules between them. The label sits 8 from the
  // top-left corner, the edit sits below it and left-aligned, and the button sits below the edit,
  // right-aligned with it. The window is then sized around all three with a margin of 8.
  explicit TDlgRuleForm(QWidget* owner = nullptr) : TDlgBase(owner)
  {
    setObjectName("DlgRuleForm");
    label = new QLabel("&Beschreibung", this);
    edit = new QLineEdit(this);
    button = new QPushButton("Übernehmen", this);
    TPositionManager& pm = PositionManager();
    pm.AddRule<TPRResizeButton>(label, 0);
    pm.AddRule<TPRSnapTo>(label, TSnapTo::stLeft, 8);
    pm.AddRule<TPRSnapTo>(label, TSnapTo::stTop, 8);
    pm.AddRule<TPRResizeEdit>(edit, "MMMMMMMMMMMMMMMMMMMM");
    pm.AddRule<TPRPosition>(edit, TPosition::isBelowOf, label, 2);
    pm.AddRule<TPRAlignment>(edit, TAlignment::isLeftAlignedWith, label);
    pm.AddRule<TPRResizeButton>(button, 6);
    pm.AddRule<TPRPosition>(button, TPosition::isBelowOf, edit, 8);
    pm.AddRule<TPRAlignment>(button, TAlignment::isRightAlignedWith, edit);
    pm.AddRule<TPRResizeDlg>(this, 8);
    // A 50x50 start is smaller than the controls need, so the size the window ends with comes from
    // the window-sizing rule.
    resize(50, 50);
    pm.ApplyPositionRules();
  }
  // Public so the tests can read each control's geometry after the rules ran.
  QLabel* label;
  QLineEdit* edit;
  QPushButton* button;
};

}  // namespace

class TestPositionManager : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  // Registered for the whole run in initTestCase and unregistered in cleanupTestCase, so windows
  // built in any test find it.
  std::unique_ptr<TGlobalState> m_state;
  // Recreated by init() before each test; replacing it deletes the previous parent together with
  // its reference and control children.
  std::unique_ptr<QWidget> m_form;
  // Children of m_form, only observed here and never deleted directly.
  QWidget* m_ref = nullptr;
  QWidget* m_ctl = nullptr;

  // Builds a temporary rule from the given arguments and applies it once through Align(), without
  // a position manager, so one rule is checked in isolation.
  template <class Rule, class... Args>
  void apply(Args&&... args)
  {
    Rule(std::forward<Args>(args)...).Align();
  }

private slots:
  // The temporary folder is the state's path, so nothing the tests write outlives the run.
  void initTestCase()
  {
    m_state = std::make_unique<TGlobalState>(m_folder.path());
    TGlobalState::Register(m_state.get());
  }
  void cleanupTestCase() { TGlobalState::Unregister(m_state.get()); }

  // Runs before every test function and every data row, so each rule starts from the same
  // untouched geometry.
  void init()
  {
    m_form = std::make_unique<QWidget>();
    m_form->resize(400, 300);
    m_ref = new QLabel("Referenz", m_form.get());
    m_ref->setGeometry(100, 50, 80, 20);
    m_ctl = new QLineEdit(m_form.get());
    m_ctl->setGeometry(10, 10, 30, 15);
  }

  void rules_data()
  {
    QTest::addColumn<int>("rule");
    // Expected holds the control's geometry after the rule; left of with gap 4 gives x = 100 - 4 -
    // 30 = 66, keeping y and size.
    QTest::addColumn<QRect>("expected");
    // reference at (100, 50, 80x20); control at (10, 10, 30x15); parent 400x300
    QTest::newRow("left of") << 0 << QRect(66, 10, 30, 15);
    // Right of: 100 + 80 + 4 = 184. Above: 50 - 4 - 15 = 31. Below: 50 + 20 + 4 = 74.
    QTest::newRow("right of") << 1 << QRect(184, 10, 30, 15);
    QTest::newRow("above") << 2 << QRect(10, 31, 30, 15);
    QTest::newRow("below") << 3 << QRect(10, 74, 30, 15);
    // Right aligned puts the right edges together: 100 + 80 - 30 = 150; bottom aligned likewise
    // gives 50 + 20 - 15 = 55.
    QTest::newRow("right aligned") << 4 << QRect(150, 10, 30, 15);
    QTest::newRow("top aligned") << 5 << QRect(10, 50, 30, 15);
    QTest::newRow("left aligned") << 6 << QRect(100, 10, 30, 15);
    QTest::newRow("bottom aligned") << 7 << QRect(10, 55, 30, 15);
    // Extending to the reference stops a gap of 4 before it: 100 - 4 - 10 = 86; to the parent with
    // offset 5: 400 - 5 - 10 = 385.
    QTest::newRow("extend to reference") << 8 << QRect(10, 10, 86, 15);
    QTest::newRow("extend to parent") << 9 << QRect(10, 10, 385, 15);
    // Downwards: 50 - 2 - 10 = 38 to the reference and 300 - 0 - 10 = 290 to the parent.
    QTest::newRow("extend down to reference") << 10 << QRect(10, 10, 30, 38);
    QTest::newRow("extend down to parent") << 11 << QRect(10, 10, 30, 290);
    // A gap of 500 would give 100 - 500 - 10 = -410; the width is held at 2 instead.
    QTest::newRow("extent never below 2") << 12 << QRect(10, 10, 2, 15);
    QTest::newRow("snap left") << 13 << QRect(7, 10, 30, 15);
    QTest::newRow("snap top") << 14 << QRect(10, 7, 30, 15);
    // Snapping right and bottom keeps the offset from the far edge: 400 - 7 - 30 = 363 and 300 - 7
    // - 15 = 278.
    QTest::newRow("snap right") << 15 << QRect(363, 10, 30, 15);
    QTest::newRow("snap bottom") << 16 << QRect(10, 278, 30, 15);
    QTest::newRow("same width as reference") << 17 << QRect(10, 10, 80, 15);
    // Centred in the parent: (400 - 30) / 2 = 185 and (300 - 15) / 2 = 142, with the half pixel
    // dropped.
    QTest::newRow("centre both") << 18 << QRect(185, 142, 30, 15);
  }

  void rules()
  {
    QFETCH(int, rule);
    QFETCH(QRect, expected);
    // The int column selects the rule, because rules of different types and arguments cannot share
    // one data column.
    switch (rule) {
      case 0: apply<TPRPosition>(m_ctl, TPosition::isLeftOf, m_ref, 4); break;
      case 1: apply<TPRPosition>(m_ctl, TPosition::isRightOf, m_ref, 4); break;
      case 2: apply<TPRPosition>(m_ctl, TPosition::isAboveOf, m_ref, 4); break;
      case 3: apply<TPRPosition>(m_ctl, TPosition::isBelowOf, m_ref, 4); break;
      case 4: apply<TPRAlignment>(m_ctl, TAlignment::isRightAlignedWith, m_ref); break;
      case 5: apply<TPRAlignment>(m_ctl, TAlignment::isTopAlignedWith, m_ref); break;
      case 6: apply<TPRAlignment>(m_ctl, TAlignment::isLeftAlignedWith, m_ref); break;
      case 7: apply<TPRAlignment>(m_ctl, TAlignment::isBottomAlignedwith, m_ref); break;
      case 8: apply<TPRExtent>(m_ctl, TExtendTo::xHorizontal, m_ref, 4); break;
      case 9: apply<TPRExtent>(m_ctl, TExtendTo::xHorizontalTotal, nullptr, 5); break;
      case 10: apply<TPRExtent>(m_ctl, TExtendTo::xVertical, m_ref, 2); break;
      case 11: apply<TPRExtent>(m_ctl, TExtendTo::xVerticalTotal, nullptr, 0); break;
      case 12: apply<TPRExtent>(m_ctl, TExtendTo::xHorizontal, m_ref, 500); break;
      case 13: apply<TPRSnapTo>(m_ctl, TSnapTo::stLeft, 7); break;
      case 14: apply<TPRSnapTo>(m_ctl, TSnapTo::stTop, 7); break;
      case 15: apply<TPRSnapTo>(m_ctl, TSnapTo::stRight, 7); break;
      case 16: apply<TPRSnapTo>(m_ctl, TSnapTo::stBottom, 7); break;
      case 17: apply<TPRResizeReference>(m_ctl, m_ref, TDimension::dWidth); break;
      case 18: apply<TPRCenter>(m_ctl, CenterHorizontal | CenterVertical); break;
    }
    QCOMPARE(m_ctl->geometry(), expected);
  }

  void surroundRules()
  {
    QWidget panel(m_form.get());
    panel.setGeometry(0, 0, 10, 10);
    apply<TPRSurround>(&panel, sdHorizontal | sdVertical, 3);  // nothing countable inside: the offset
    QCOMPARE(panel.size(), QSize(3, 3));

    auto* a = new QLabel("a", &panel);
    a->setGeometry(5, 5, 40, 20);
    auto* inner = new QWidget(&panel);  // a panel: skipped by the surround rule
    inner->setGeometry(0, 0, 300, 200);
    auto* deep = new QLabel("b", inner);
    deep->setGeometry(0, 60, 10, 10);
    apply<TPRSurround>(&panel, sdHorizontal | sdVertical, 2);
    // The label's far corner is (5 + 40, 5 + 20) = (45, 25), and adding 2 gives 47x27; the inner
    // panel's 300x200 and its child are not counted.
    QCOMPARE(panel.size(), QSize(47, 27));
    // Vertical only, with offset 0: the height becomes the label's bottom of 25 and the width
    // stays 47.
    apply<TPRSurround>(&panel, sdVertical, 0);
    QCOMPARE(panel.size(), QSize(47, 25));

    apply<TPRSurroundSubPanels>(&panel, sdVertical, 1);  // sub-panel extent: its child's bottom
    // The inner panel starts at 0 and its child reaches 60 + 10 = 70, so offset 1 gives 71.
    QCOMPARE(panel.height(), 71);
  }

  void textRules()
  {
    QFont big = m_form->font();
    big.setPointSize(14);
    auto* button = new QPushButton("&Speichern", m_form.get());
    button->setFont(big);
    // Width is the text without the mnemonic ampersand plus the offset of 5 on each side; height
    // is one line plus the same.
    apply<TPRResizeButton>(button, 5);
    const QFontMetrics fm(big);
    QCOMPARE(button->size(), QSize(fm.horizontalAdvance("Speichern") + 10, fm.height() + 10));

    auto* edit = new QLineEdit(m_form.get());
    apply<TPRResizeEdit>(edit, "12345");
    QCOMPARE(edit->width(), QFontMetrics(edit->font()).horizontalAdvance("12345") + 10);

    auto* list = new QListWidget(m_form.get());
    list->addItem("kurz");
    apply<TPRResizeListbox>(list, 3, 20, 10);  // minimum above maximum: the maximum wins
    const QFontMetrics lm(list->font());
    // Height is three lines plus 10; width is 10 'M' widths plus 10, because the maximum of 10
    // overrides the minimum of 20.
    QCOMPARE(list->size(), QSize(lm.horizontalAdvance("M") * 10 + 10, lm.height() * 3 + 10));

    auto* combo = new QComboBox(m_form.get());
    combo->setGeometry(0, 0, 33, 20);
    apply<TPRResizeComboBox>(combo);
    QCOMPARE(combo->width(), 33);  // empty: unchanged
    // A tab bar without tabs keeps its 44x20 as well.
    auto* tabs = new QTabBar(m_form.get());
    tabs->setGeometry(0, 0, 44, 20);
    apply<TPRResizeTabControl>(tabs);
    QCOMPARE(tabs->size(), QSize(44, 20));

    auto* check = new QCheckBox("Ist aktiv", m_form.get());
    apply<TPRResizeCheckBox>(check);
    // Only a lower bound is checked, because the indicator's width depends on the style.
    QVERIFY(check->width() > QFontMetrics(check->font()).horizontalAdvance("Ist aktiv"));
  }

  void removeRulesTakesReferencesToo()
  {
    // A manager on the stack, not tied to a dialog, so its rule count can be read directly.
    TPositionManager pm(m_form.get());
    auto* other = new QLabel("x", m_form.get());
    pm.AddRule<TPRPosition>(m_ctl, TPosition::isBelowOf, m_ref, 0);
    pm.AddRule<TPRSnapTo>(other, TSnapTo::stLeft, 0);
    pm.AddRule<TPRAlignment>(other, TAlignment::isTopAlignedWith, m_ref);
    // Removing by m_ref drops both rules that use it as reference, on m_ctl and on other, which
    // leaves the snap rule: 3 - 2 = 1.
    pm.RemoveRules(m_ref);
    QCOMPARE(pm.RuleCount(), 1);
    // Removing by the control drops its own remaining rule.
    pm.RemoveRules(other);
    QCOMPARE(pm.RuleCount(), 0);
  }

  void windowGrowsWithTheFont()
  {
    TDlgRuleForm form;
    const QSize small = form.size();
    QVERIFY(form.button->geometry().bottom() < small.height());  // the window holds its controls
    QVERIFY(form.edit->geometry().right() < small.width());
    // A second pass over an already laid-out window leaves its size as it is.
    form.PositionManager().ApplyPositionRules();
    QCOMPARE(form.size(), small);  // nothing grows: unchanged

    TDlgRuleForm larger;
    // Each step raises the size by 2: 8, 10, 12, 14.
    larger.IncreaseFontSize();
    larger.IncreaseFontSize();
    larger.IncreaseFontSize();
    QCOMPARE(larger.CurrentFontSize(), 14);
    QVERIFY(larger.width() > small.width());
    QVERIFY(larger.height() > small.height());
    QVERIFY(larger.button->geometry().bottom() < larger.height());
    QVERIFY(!larger.button->geometry().intersects(larger.edit->geometry()));
    // The font size lives in the shared state, so it is set back to 8 for the tests that follow.
    m_state->SetFontSize(8);
  }

  // Controls anchored to opposite edges push a window apart until they no
  // longer meet; a control of fixed width that stays too small does not.
  void windowGrowsUntilItsControlsFit()
  {
    QWidget form;
    auto* left = new QPushButton("Schließen", &form);
    auto* right = new QPushButton("Hinzufügen", &form);
    auto* edit = new QLineEdit(&form);
    TPositionManager pm(&form);
    pm.AddRule<TPRResizeButton>(left, 4);
    pm.AddRule<TPRResizeButton>(right, 4);
    pm.AddRule<TPRSnapTo>(left, TSnapTo::stLeft, 2);
    pm.AddRule<TPRSnapTo>(right, TSnapTo::stRight, 2);
    pm.AddRule<TPRPosition>(edit, TPosition::isBelowOf, left, 4);
    pm.AddRule<TPRSnapTo>(edit, TSnapTo::stLeft, 2);
    pm.AddRule<TPRExtent>(edit, TExtendTo::xHorizontalTotal, nullptr, 2);
    // The size is set after the rules are added, so the first pass lays out in a window too narrow
    // for both buttons.
    form.resize(60, 80);
    form.show();
    pm.ApplyPositionRules();
    // This is the starting state that growth must resolve: after one pass the buttons meet.
    QVERIFY(left->geometry().intersects(right->geometry()));
    pm.GrowFormToFit();
    QVERIFY(left->geometry().right() < right->geometry().left());
    QVERIFY(edit->width() >= edit->sizeHint().width());  // a standard edit at least
    QVERIFY(form.rect().contains(edit->geometry()));

    form.resize(form.width(), 200);
    auto* list = new QListWidget(&form);
    list->addItem(QString(200, QLatin1Char('M')));
    // No rule is registered for the list, so its 40-pixel width stays fixed however wide the
    // window grows, and its 200-character item can never fit.
    list->setGeometry(2, 100, 40, 60);
    list->show();
    const QSize before = form.size();
    pm.GrowFormToFit();
    QCOMPARE(form.size(), before);  // growing cannot widen it, so the window stays
  }

  void tabFollowsTheReadingOrder()
  {
    QWidget form;
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 40, 300, 40);
    auto* below = new QLineEdit(panel);  // created first, read last
    below->setGeometry(4, 4, 100, 20);
    auto* right = new QLineEdit(&form);
    right->setGeometry(150, 8, 100, 20);
    auto* left = new QCheckBox("Ist aktiv", &form);
    left->setGeometry(4, 10, 100, 16);  // a little lower, but in the same row
    // Order comes from position, not creation. Left at (4, 10) and right at (150, 8) count as one
    // row, read left to right. The edit in the panel, at y 40 + 4, comes after them.
    SetTabOrderFromLayout(&form);
    // Walks the focus chain from w to the next widget that accepts Tab focus, skipping the form,
    // the panel and any other widget without it.
    auto next = [](QWidget* w) {
      do
        w = w->nextInFocusChain();
      while (!(w->focusPolicy() & Qt::TabFocus));
      return w;
    };
    QCOMPARE(next(left), right);
    QCOMPARE(next(right), below);
  }
};

QTEST_MAIN(TestPositionManager)
#include "tst_PositionManager.moc"

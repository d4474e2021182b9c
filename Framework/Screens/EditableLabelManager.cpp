/*
 * Keeps a list of text entries shown as a row of labels that are edited in place with one shared
 * TMySpecialEdit, plus a "+" button that appends an entry. m_entries holds the data and the labels
 * only show it: SetText and Accept change the entries, then showLines shows one label per entry
 * and hides the rest, and layoutRow places them side by side and re-registers their position
 * rules. A left click on a label, caught by eventFilter, starts EditLabel; Enter, Escape or focus
 * loss in the edit ends in Accept or Cancel.
 */
#include "Framework/Screens/EditableLabelManager.h"

#include "Framework/Screens/PositionManager.h"

#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

void TMySpecialEdit::keyPressEvent(QKeyEvent* event)
{
  // Enter and Return are taken only when OnAccept is set; otherwise the base class handles them as
  // usual.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnAccept) {
    OnAccept();
    return;
  }
  if (event->key() == Qt::Key_Escape && OnCancel) {
    OnCancel();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void TMySpecialEdit::focusOutEvent(QFocusEvent* event)
{
  QLineEdit::focusOutEvent(event);
  // Losing the focus while the edit is shown cancels it, so a click elsewhere discards the typed
  // text.
  if (isVisible() && OnCancel)
    OnCancel();
}

namespace {
const QString kHiddenText = QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
}

TEditableLabelManager::TEditableLabelManager(QWidget* owner, QWidget* parent, QLabel* firstLabel, bool isEmail,
                                             TPositionManager* positionManager)
    : QObject(owner), m_parent(parent), m_positionManager(positionManager), m_isEmail(isEmail)
{
  // By default the address becomes the path of a mailto URL handed to the desktop services.
  OnOpenMail = [](const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    QDesktopServices::openUrl(url);
  };
  m_labels << firstLabel;
  prepare(firstLabel);
  m_edit = new TMySpecialEdit(parent);
  m_edit->setObjectName(QStringLiteral("edInPlace"));
  m_edit->hide();
  m_edit->OnAccept = [this] { Accept(); };
  m_edit->OnCancel = [this] { Cancel(); };
  m_button = new QPushButton(QStringLiteral("+"), parent);
  m_button->setObjectName(QStringLiteral("btnAddEntry"));
  m_button->setFixedSize(22, 15);
  m_button->setToolTip(QStringLiteral("Eintrag hinzufügen"));
  m_button->setAccessibleName(QStringLiteral("Eintrag hinzufügen"));
  connect(m_button, &QPushButton::clicked, this, [this] { Add(); });
  layoutRow();
}

TEditableLabelManager::~TEditableLabelManager()
{
  // layoutRow adds rules only for labels after the caller's first label, so only those are removed
  // here.
  if (m_positionManager)
    for (int i = 1; i < m_labels.size(); ++i)
      m_positionManager->RemoveRules(m_labels[i]);
}

void TEditableLabelManager::prepare(QLabel* label)
{
  label->hide();
  label->installEventFilter(this);
  if (m_isEmail) {
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: blue;"));
    label->setCursor(Qt::PointingHandCursor);
  }
}

QLabel* TEditableLabelManager::newLabel()
{
  auto* label = new QLabel(m_parent);
  label->setObjectName(QStringLiteral("lblEintrag%1").arg(m_labels.size()));
  prepare(label);
  m_labels << label;
  return label;
}

bool TEditableLabelManager::eventFilter(QObject* watched, QEvent* event)
{
  auto* label = qobject_cast<QLabel*>(watched);
  if (label && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // For e-mail rows a click both opens the address and starts editing it; an empty label opens
    // nothing.
    if (m_isEmail && OnOpenMail && !label->text().isEmpty())
      OnOpenMail(label->text());
    // indexOf yields -1 for a label not in the list, which EditLabel ignores; returning true keeps
    // the release from reaching the label.
    EditLabel(int(m_labels.indexOf(label)));
    return true;
  }
  return QObject::eventFilter(watched, event);
}

QString TEditableLabelManager::Text() const
{
  QString text = m_entries.join(QLatin1Char('\n'));
  // Only trailing line breaks, spaces and carriage returns go: entries "a" and "" join to "a\n"
  // and give "a", while empty entries in the middle stay.
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char('\r')))
    text.chop(1);
  return text;
}

void TEditableLabelManager::SetText(const QString& text)
{
  // An empty text means no entries at all, not the one empty entry that split would return.
  m_entries = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
  showLines();
}

void TEditableLabelManager::showLines()
{
  // Labels are only ever added here, never deleted; surplus ones are hidden below.
  while (m_labels.size() < m_entries.size())
    newLabel();
  for (int i = 0; i < m_labels.size(); ++i) {
    if (i < m_entries.size()) {
      m_labels[i]->setText(m_entries[i]);
      m_labels[i]->show();
    } else {
      m_labels[i]->setText(kHiddenText);
      m_labels[i]->hide();
    }
  }
  layoutRow();
}

void TEditableLabelManager::layoutRow()
{
  // The old rules of the added labels and the button are dropped first, so each call starts fresh
  // instead of piling duplicate rules onto the position manager.
  if (m_positionManager) {
    for (int i = 1; i < m_labels.size(); ++i)
      m_positionManager->RemoveRules(m_labels[i]);
    m_positionManager->RemoveRules(m_button);
  }
  for (QLabel* l : m_labels)
    l->adjustSize();
  QLabel* lastVisible = nullptr;
  QLabel* firstHidden = nullptr;
  for (int i = 0; i < m_labels.size(); ++i) {
    QLabel* l = m_labels[i];
    if (i > 0) {
      QLabel* prev = m_labels[i - 1];
      // Every label is moved 10 pixels right of its predecessor, hidden ones too, but rules are
      // registered only for the visible ones.
      l->move(prev->x() + prev->width() + 10, prev->y());
      if (l->isVisibleTo(m_parent) && m_positionManager) {
        m_positionManager->AddRule<TPRPosition>(l, TPosition::isRightOf, prev, 10);
        m_positionManager->AddRule<TPRAlignment>(l, TAlignment::isTopAlignedWith, prev);
        if (m_isEmail)
          m_positionManager->AddRule<TPRUseParentFont>(l);
      }
    }
    if (l->isVisibleTo(m_parent))
      lastVisible = l;
    else if (!firstHidden)
      firstHidden = l;
  }
  const int top = m_labels.first()->y();
  // The button sits 5 pixels right of the last visible label, or 5 pixels from the left edge when
  // none is visible, level with the first label.
  if (lastVisible)
    m_button->move(lastVisible->x() + lastVisible->width() + 5, top);
  else
    m_button->move(5, top);
  if (m_positionManager) {
    if (lastVisible)
      m_positionManager->AddRule<TPRPosition>(m_button, TPosition::isRightOf, lastVisible, 5);
    else
      m_positionManager->AddRule<TPRSnapTo>(m_button, TSnapTo::stLeft, 5);
    m_positionManager->AddRule<TPRAlignment>(m_button, TAlignment::isTopAlignedWith, m_labels.first());
  }
  m_button->setVisible(m_canAdd && !m_editing);
}

void TEditableLabelManager::EditLabel(int index)
{
  // Indexes outside the list are ignored; an edit already running is cancelled before the next
  // starts.
  if (index < 0 || index >= m_labels.size())
    return;
  if (m_editing)
    Cancel();
  QLabel* label = m_labels[index];
  m_currentLabel = label;
  m_edit->setText(label->text());
  // The edit covers the label, 3 pixels higher and 20 pixels wider, at the edit's own preferred
  // height.
  m_edit->setGeometry(label->x(), label->y() - 3, label->width() + 20, m_edit->sizeHint().height());
  m_editing = true;
  m_edit->show();
  label->hide();
  m_button->hide();
  m_edit->setCursorPosition(0);
  m_edit->setFocus();
}

void TEditableLabelManager::Add()
{
  QLabel* label = nullptr;
  for (QLabel* l : m_labels)
    if (!l->isVisibleTo(m_parent)) {
      label = l;
      break;
    }
  if (!label)
    label = newLabel();
  // The placeholder text gives the reused or new label a width, so the edit placed by EditLabel
  // has room.
  label->setText(QStringLiteral("Neuer Eintrag"));
  layoutRow();
  EditLabel(int(m_labels.indexOf(label)));
  // Set only after EditLabel, because its call to Cancel for a running edit resets this flag.
  m_isNewEntry = true;
}

void TEditableLabelManager::Accept()
{
  // The guard turns away a nested Accept or Cancel while this one runs, such as one coming from
  // the edit's focus-out handler.
  if (m_stopReentrance || !m_editing)
    return;
  m_stopReentrance = true;
  const int index = int(m_labels.indexOf(m_currentLabel));
  const QString text = m_edit->text();
  if (!text.isEmpty()) {
    // A new entry is appended at the end of m_entries whichever label was edited; with entries "a"
    // and "b" it becomes the third, and showLines puts it on the third label.
    if (m_isNewEntry)
      m_entries << QStringLiteral("Neu");
    const int line = m_isNewEntry ? int(m_entries.size()) - 1 : index;
    m_entries[line] = text;
    m_currentLabel->setText(text);
    m_currentLabel->show();
  } else {
    // An empty text removes an existing entry; a new entry is simply dropped.
    m_currentLabel->hide();
    if (!m_isNewEntry && index >= 0 && index < m_entries.size())
      m_entries.removeAt(index);
  }
  m_edit->hide();
  m_editing = false;
  m_isNewEntry = false;
  showLines();
  m_stopReentrance = false;
  if (OnAccept)
    OnAccept();
}

void TEditableLabelManager::Cancel()
{
  if (m_stopReentrance || !m_editing)
    return;
  m_stopReentrance = true;
  // A new entry's label is hidden again; an existing label shows its unchanged text.
  if (m_isNewEntry)
    m_currentLabel->hide();
  else
    m_currentLabel->show();
  m_edit->hide();
  m_editing = false;
  m_isNewEntry = false;
  layoutRow();
  m_stopReentrance = false;
}

void TEditableLabelManager::SetCanAdd(bool canAdd)
{
  m_canAdd = canAdd;
  m_button->setEnabled(canAdd);
  m_button->setVisible(canAdd && !m_editing);
}

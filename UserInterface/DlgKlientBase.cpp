/*
 * Implements the client dialog's creation helper, the load-and-show protocol of the master-data
 * pages and small helpers the client pages share. A page is filled through SetKlient, which resets
 * the once-per-client load, loads the pick lists and shows the client while changes do not count
 * as edits. After that, each control change marks the page dirty and calls OnChanged.
 */
#include "UserInterface/DlgKlientBase.h"

#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTextDocument>

bool TDlgKlientBase::NewKlientCreated(const Factory& create, QWidget* owner, int& id, QString& name)
{
  // Set first so every return without OK leaves -1.
  id = -1;
  const TKlientName typed = SplitKlientName(name);
  // The typed text is split into Vorname, Nachname and Nummer, which prefill the new dialog.
  std::unique_ptr<TDlgKlientBase> dlg = create(owner);
  dlg->SetVorname(typed.Vorname);
  dlg->SetNachname(typed.Nachname);
  dlg->SetNummer(typed.Nummer);
  if (dlg->exec() != QDialog::Accepted)
    return false;
  // On OK the name is rebuilt from what the dialog holds, not from the typed text, with the global
  // KlientNurAlsNummer setting passed along.
  name = FormatKlientName(dlg->GetVorname(), dlg->GetNachname(), dlg->GetNummer(), QString(),
                          dlg->GlobalState().KlientNurAlsNummer());
  id = dlg->GetKlientId();
  return true;
}

// ---------------------------------------------------------------------------
// TDlgKlientInfoBase

TDlgKlientInfoBase::TDlgKlientInfoBase(QWidget* owner) : TDlgBase(owner) {}

void TDlgKlientInfoBase::SetKlient(TBOKlientFull* klient)
{
  m_klient = klient;
  // Clearing the flag makes the next LoadFromDatabase load the pick lists for this client even if
  // an earlier client had loaded them.
  m_loadFromDatabaseCalled = false;
  LoadFromDatabase();
  // While m_showing is set, controls filled by ShowKlient call notifyChanged without marking the
  // page dirty; the scope guard clears it even when ShowKlient throws.
  m_showing = true;
  const auto done = qScopeGuard([this] { m_showing = false; });
  ShowKlient();
  // Reset afterwards so a freshly shown client starts clean.
  m_isDirty = false;
}

void TDlgKlientInfoBase::LoadFromDatabase()
{
  // Without a client nothing loads; the flag is set only after LoadChoiceLists returns, so a load
  // that throws is tried again next time.
  if (!m_klient || m_loadFromDatabaseCalled)
    return;
  LoadChoiceLists();
  m_loadFromDatabaseCalled = true;
}

void TDlgKlientInfoBase::notifyChanged()
{
  if (!m_showing)
    m_isDirty = true;
  // OnChanged fires even while the client is being shown, so the dialog can check its buttons for
  // the shown values too.
  if (OnChanged)
    OnChanged();
}

// ---------------------------------------------------------------------------

namespace klient {

QSize TMemo::sizeHint() const
{
  const QMargins frame = contentsMargins();
  // The document margin lies on both sides. Example: line spacing 16, three lines, margin 4 and a
  // frame of 1 on each edge give 48 + 2 + 8 = 58 pixels of height.
  const int margin = 2 * int(document()->documentMargin());
  return QSize(fontMetrics().averageCharWidth() * 24 + frame.left() + frame.right() + margin,
               fontMetrics().lineSpacing() * m_lines + frame.top() + frame.bottom() + margin);
}

void TMemo::changeEvent(QEvent* event)
{
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange)
    updateGeometry();
}

QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy)
{
  auto* label = new QLabel(text, parent);
  QString name = buddy->objectName();
  // Example: "edStatus" gives "lblStatus" and "mmAlteStudien" gives "lblAlteStudien", while
  // "lvStudien" keeps its prefix and gives "lbllvStudien".
  if (name.startsWith(QLatin1String("ed")) || name.startsWith(QLatin1String("mm")))
    name = name.mid(2);
  label->setObjectName(QStringLiteral("lbl") + name);
  label->setBuddy(buddy);
  return label;
}

void SetRequired(QLabel* caption, bool required)
{
  // Only the weight is the label's own: the size still follows the window.
  QFont font;
  // When not required the caption gets a plain default font, so a caption marked bold earlier
  // loses the bold again.
  if (required)
    font.setBold(true);
  caption->setFont(font);
}

int IdOfText(const QComboBox* box)
{
  const QString text = box->currentText().trimmed();
  if (text.isEmpty())
    return -1;
  // The shown entry matches the text, so its data is the key. Example: entry "Jus" with key 5 is
  // current and the text is "jus ", which is trimmed, matched ignoring case and gives 5.
  if (box->currentIndex() >= 0 && box->itemText(box->currentIndex()).compare(text, Qt::CaseInsensitive) == 0)
    return box->currentData().toInt();
  // Otherwise the entries are searched; MatchFixedString compares ignoring case, and no match
  // gives -1.
  const int index = box->findText(text, Qt::MatchFixedString);
  return index >= 0 ? box->itemData(index).toInt() : -1;
}

QDate DateOf(QLineEdit* edit, TDateChecker& checker, const QString& field)
{
  const QDate date = checker.MakeDateComplete(edit->text());
  if (!date.isValid())
    throw EUserInterfaceException(QStringLiteral("„%1“ ist kein gültiges Datum (%2).").arg(edit->text(), field));
  return date;
}

QString DateText(const QDate& date)
{
  return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

TStudienstand Studienstand(TStudienstatus status, const QDate& studiumBeginn)
{
  switch (status) {
    case TStudienstatus::ssWerber: return {QStringLiteral("Werber"), false};
    case TStudienstatus::ssStudent: return {QStringLiteral("%1. Semester").arg(SemesterCount(studiumBeginn)), true};
    case TStudienstatus::ssFertig: return {QStringLiteral("Fertig"), true};
    case TStudienstatus::ssUnbekannterStudent: return {QStringLiteral("Keine Angaben"), false};
  }
  // Reached only for a value outside the four handled enumerators.
  throw EUserInterfaceException(QStringLiteral("Unerwarteter Studienstatus"));
}

void FitColumnsToContents(QTableView* grid)
{
  const QAbstractItemView* view = grid;
  const QHeaderView* header = grid->horizontalHeader();
  // Without a model there are no columns, and the width comes from frame and scroll bar alone.
  const int columns = grid->model() ? grid->model()->columnCount() : 0;
  int total = 0;
  for (int c = 0; c < columns; ++c) {
    const int needed = qMax(view->sizeHintForColumn(c), header->sectionSizeHint(c));
    // The stretched last column is not resized but counts with its need, so the minimum width
    // leaves room for it.
    if (c == columns - 1 && header->stretchLastSection()) {
      total += needed;
      continue;
    }
    if (needed > grid->columnWidth(c))
      grid->setColumnWidth(c, needed);
    total += grid->columnWidth(c);
  }
  // Example: columns of 90, 120 and 180 plus a last one needing 200 make 590; adding a frame of 1
  // on each side and a 17-pixel scroll bar gives 609. This is capped at nine tenths of the
  // screen's available width, for instance 1728 of 1920.
  int wanted = total + 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
  if (const QScreen* screen = grid->screen())
    wanted = qMin(wanted, screen->availableGeometry().width() * 9 / 10);
  grid->setMinimumWidth(wanted);
}

}  // namespace klient

/*
 * Lets the user keep group attendance in a grid, with participants as rows, appointments as
 * columns and an X for each attendance. TMatrixModel reads the marks through a pointer to the
 * dialog's attendance object, TMatrixHeader draws each column head as a rotated date over its
 * units, and TMatrixEcke sits in the grid corner, showing the counts and toggling all cells.
 * TDlgGruppeMatrix2 picks a group from an editable chooser, loads it into fresh objects and
 * rebuilds the grid; clicks and keys change the attendance until it is written or discarded. A
 * side panel edits the group's data, appointments and participants on the loaded copy and stores
 * them on accept. The grid is disabled while the panel is open, and the panel cannot open while
 * marks are unwritten; UpdateActions recomputes every enabled state after each action.
 */
#include "UserInterface/DlgGruppeMatrix.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOKlient.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKlientListe.h"
#include "UserInterface/DlgKlientQuickCreate.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "UserInterface/DlgOutreach.h"
#include "UserInterface/Gruppenliste.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each database access below goes through layer(), which calls TDatabaseLayer::Required.
constexpr auto layer = &TDatabaseLayer::Required;

// Chooses the singular or plural wording. For example, 0 gives keine, 1 gives "1 " plus eins, and
// 3 gives "3 " plus mehrere.
QString anzahl(int n, const QString& eins, const QString& mehrere, const QString& keine)
{
  if (n == 0)
    return keine;
  return n == 1 ? QStringLiteral("1 %1").arg(eins) : QStringLiteral("%1 %2").arg(n).arg(mehrere);
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int characters)
{
  // The edit's character limit is set through LimitToColumn, using the count the caller passes.
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  LimitToColumn(edit, characters);
  return edit;
}

QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(editable);
  // Typed text never becomes a new entry. It stays as edit text only, which namedIndex tells apart
  // from a real entry.
  if (editable)
    box->setInsertPolicy(QComboBox::NoInsert);
  return box;
}

// The index of the entry the box's text names, -1 while another text is typed.
int namedIndex(const QComboBox* box)
{
  // A box can keep its current index while the user types over the text. For example, index 2 is
  // "Meier" while the text reads "Mei": the texts differ, so the result is -1.
  const int index = box->currentIndex();
  return index >= 0 && box->itemText(index) == box->currentText() ? index : -1;
}

int namedId(const QComboBox* box)
{
  const int index = namedIndex(box);
  // The entry's data holds the record key, so this is -1 both for typed text and for an empty box.
  return index >= 0 ? box->itemData(index).toInt() : -1;
}

// A button that triggers an action and follows its enabled state and hint.
template <class B>
B* actionButton(QWidget* parent, const char* name, QAction* action, const QString& text = QString())
{
  // Buttons built here have no click handler of their own; the action is the only place the work
  // happens.
  auto* button = new B(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setToolTip(action->toolTip());
  // Icon-only and arrow-only buttons have no text, so screen readers get the hint as their name.
  if (text.isEmpty())
    button->setAccessibleName(action->toolTip());
  // The click triggers the action only while it is enabled, so a button that is out of date cannot
  // run a refused action.
  QObject::connect(button, &QAbstractButton::clicked, action, [action] {
    if (action->isEnabled())
      action->trigger();
  });
  // Each change to the action's state or hint is copied to the button, which keeps the two in step
  // after every UpdateActions.
  QObject::connect(action, &QAction::changed, button, [button, action] {
    button->setEnabled(action->isEnabled());
    button->setToolTip(action->toolTip());
  });
  button->setEnabled(action->isEnabled());
  return button;
}

}  // namespace

// ===========================================================================
// TMatrixModel

int TMatrixModel::rowCount(const QModelIndex& parent) const
{
  // The table is flat: child indexes have no rows, and the top level has one row per participant
  // name.
  return parent.isValid() ? 0 : int(m_zeilen.size());
}

int TMatrixModel::columnCount(const QModelIndex& parent) const
{
  // One column per appointment in m_spalten.
  return parent.isValid() ? 0 : int(m_spalten.size());
}

QVariant TMatrixModel::data(const QModelIndex& index, int role) const
{
  if (!index.isValid())
    return {};
  // The mark comes from the attendance through Mark, so the model itself stores no marks.
  const bool set = Mark(index.row(), index.column());
  switch (role) {
    case Qt::DisplayRole: return set ? QStringLiteral("X") : QString();
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    case Qt::FontRole: {
      QFont f;
      f.setBold(true);
      return f;
    }
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
      // Gives hovering and screen readers the whole cell in words: participant, date, then
      // "anwesend" or "nicht anwesend".
      return QStringLiteral("%1, %2: %3")
          .arg(m_zeilen[index.row()], DatumText(m_spalten[index.column()].Datum),
               set ? QStringLiteral("anwesend") : QStringLiteral("nicht anwesend"));
    default: return {};
  }
}

QVariant TMatrixModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
    return {};
  // Row heads are the participant names; out-of-range sections yield an empty value.
  if (orientation == Qt::Vertical)
    return section >= 0 && section < m_zeilen.size() ? m_zeilen[section] : QVariant();
  if (section < 0 || section >= m_spalten.size())
    return {};
  const TSpalte& s = m_spalten[section];
  // The column head packs the date text and the units into one string joined by '@'. TMatrixHeader
  // splits it again to draw the two parts apart, e.g. "<date>@2".
  return QStringLiteral("%1@%2").arg(DatumText(s.Datum)).arg(s.Einheit);
}

void TMatrixModel::Reset(const QStringList& zeilen, const QList<TSpalte>& spalten, const TAnwesenheit* anwesenheit)
{
  // The reset tells the view that rows, columns and marks may all have changed at once.
  beginResetModel();
  m_zeilen = zeilen;
  m_spalten = spalten;
  // The attendance is only pointed to, not owned. It must stay alive as long as the model shows
  // it, and the dialog keeps it as a member.
  m_anwesenheit = anwesenheit;
  endResetModel();
}

void TMatrixModel::MarksChanged()
{
  // A row, column or all-cells toggle changes many cells, so one signal covers the whole grid. An
  // empty grid is skipped because index(-1, …) would be invalid.
  if (rowCount() > 0 && columnCount() > 0)
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// ===========================================================================
// TMatrixHeader

TMatrixHeader::TMatrixHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
  // Clickable sections let a click on a column head toggle that appointment's column.
  setSectionsClickable(true);
  setHighlightSections(false);
  setMinimumSectionSize(4);
  // Fixed sections keep the user from resizing; widths are set only by TMatrixGrid::UpdateSizes.
  setSectionResizeMode(QHeaderView::Fixed);
  setDefaultAlignment(Qt::AlignCenter);
}

int TMatrixHeader::EinheitHoehe() const
{
  // The units line under the rotated date is one text line high.
  return fontMetrics().height();
}

int TMatrixHeader::SpaltenBreite() const
{
  // The column is as wide as the widest units text after the '@', and at least as wide as "88". It
  // is also never narrower than one line height, because the rotated date needs that much width.
  // Example: line height 16, "88" 14 wide, units "2" → max(16, 14) + 10 = 26.
  int units = fontMetrics().horizontalAdvance(QStringLiteral("88"));
  if (model())
    for (int i = 0; i < model()->columnCount(); ++i)
      units = qMax(units, fontMetrics().horizontalAdvance(
                              model()->headerData(i, Qt::Horizontal).toString().section(QLatin1Char('@'), 1)));
  return qMax(fontMetrics().height(), units) + 10;
}

int TMatrixHeader::KopfHoehe() const
{
  // The corner button shares the header's height and shows two lines of counts, so the head must
  // fit them too.
  const int zweiZeilen = 2 * fontMetrics().height() + 10;  // the counts in the corner
  // The rotated date needs a height of the width of a full date text plus 12; under it come the
  // units line and 10 more. Example: line height 16, date width 70 → max(42, 82) + 16 + 10 = 108.
  return qMax(zweiZeilen, fontMetrics().horizontalAdvance(QStringLiteral("88.88.8888")) + 12) + EinheitHoehe() + 10;
}

QSize TMatrixHeader::sectionSizeFromContents(int) const
{
  // Every section gets the same size, whatever its index.
  return {SpaltenBreite(), KopfHoehe()};
}

void TMatrixHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
  if (!rect.isValid())
    return;
  // The style draws the empty header frame; the text is drawn by hand afterwards, so the option's
  // text is cleared.
  QStyleOptionHeader opt;
  initStyleOption(&opt);
  opt.rect = rect;
  opt.section = logicalIndex;
  opt.text.clear();
  painter->save();
  style()->drawControl(QStyle::CE_Header, &opt, painter, this);
  painter->restore();
  const QString text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  const QString datum = text.section(QLatin1Char('@'), 0, 0);
  const QString einheit = text.section(QLatin1Char('@'), 1);
  const int unitsHeight = EinheitHoehe();
  // The date gets the space above the units line plus 4 pixels of gap.
  const QRect dateArea = rect.adjusted(0, 0, 0, -unitsHeight - 4);
  painter->save();
  painter->setClipRect(rect);  // the style may leave a clip of its own
  painter->setPen(palette().color(QPalette::ButtonText));
  // The date reads upwards, centred above the units.
  painter->translate(dateArea.center().x() + 1, dateArea.center().y() + 1);
  painter->rotate(-90);
  // After the turn, width and height swap, so this rectangle is the date area measured along the
  // rotated axes and centred on the new origin.
  const QRect turned(-dateArea.height() / 2, -dateArea.width() / 2, dateArea.height(), dateArea.width());
  painter->drawText(turned, Qt::AlignCenter, datum);
  painter->restore();
  painter->save();
  painter->setClipRect(rect);
  painter->setPen(palette().color(QPalette::ButtonText));
  // The units are centred in one line at the bottom of the section, 3 pixels above its lower edge.
  painter->drawText(QRect(rect.left(), rect.bottom() - unitsHeight - 3, rect.width(), unitsHeight), Qt::AlignCenter,
                    einheit);
  painter->restore();
}

// ===========================================================================
// TMatrixGrid

TMatrixGrid::TMatrixGrid(QWidget* parent) : QTableView(parent)
{
  // The custom header replaces the default one before the model is set, so column sizes come from
  // TMatrixHeader.
  m_header = new TMatrixHeader(this);
  setHorizontalHeader(m_header);
  setModel(&m_model);
  // Single-cell selection only serves to show the current cell for the space key; marks are never
  // edited in place.
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With Tab not moving between cells, Tab leaves the grid for the next control.
  setTabKeyNavigation(false);
  // The view's own corner button selects; this one counts and toggles.
  setCornerButtonEnabled(false);
  m_ecke = new TMatrixEcke(this);
  m_ecke->setObjectName(QStringLiteral("Ecke"));
  // Each callback is optional and checked before the call; the dialog sets all four in its
  // constructor.
  connect(m_ecke, &QAbstractButton::clicked, this, [this] {
    if (OnToggleAll)
      OnToggleAll();
  });
  // A click on a column head toggles that appointment's column, and a click on a row head toggles
  // that participant's row.
  connect(m_header, &QHeaderView::sectionClicked, this, [this](int c) {
    if (OnToggleColumn)
      OnToggleColumn(c);
  });
  connect(verticalHeader(), &QHeaderView::sectionClicked, this, [this](int r) {
    if (OnToggleRow)
      OnToggleRow(r);
  });
}

void TMatrixGrid::SetEckTexte(const QString& oben, const QString& unten)
{
  m_ecke->SetTexte(oben, unten);
}

QSize TMatrixGrid::sizeHint() const
{
  // The wished size shows between 8 and 15 rows and between 8 and 30 columns. For example, 3
  // participants and 40 appointments ask for room for 8 rows and 30 columns.
  const int rows = qBound(8, m_model.rowCount(), 15);
  const int columns = qBound(8, m_model.columnCount(), 30);
  const QFontMetrics fm(font());
  return {2 * frameWidth() + verticalHeader()->minimumWidth() + columns * m_header->SpaltenBreite() +
              style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this),
          2 * frameWidth() + m_header->KopfHoehe() + rows * (fm.height() + 8) +
              style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)};
}

void TMatrixGrid::updateGeometries()
{
  QTableView::updateGeometries();
  if (!m_ecke)
    return;  // while the view is being built
  // The corner button is laid over the spot where the row heads meet the column heads. It is
  // placed again on every geometry update so that it follows font and size changes.
  m_ecke->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(), horizontalHeader()->height());
  // Raising keeps it above the header widgets, which would otherwise cover it.
  m_ecke->raise();
}

void TMatrixGrid::UpdateSizes()
{
  const QFontMetrics fm(font());
  // The row heads are as wide as the longest name, but at least as wide as the empty-grid texts
  // the corner may show, plus 30.
  int names = qMax(fm.horizontalAdvance(QStringLiteral("Keine Teilnehmer")),
                   fm.horizontalAdvance(QStringLiteral("Keine Termine")));
  for (const QString& n : m_model.Zeilen())
    names = qMax(names, fm.horizontalAdvance(n));
  verticalHeader()->setMinimumWidth(names + 30);
  verticalHeader()->setDefaultSectionSize(fm.height() + 8);
  m_header->setMinimumHeight(m_header->KopfHoehe());
  m_header->setDefaultSectionSize(m_header->SpaltenBreite());
  // The sections are in Fixed mode, so existing columns and rows must be resized one by one; the
  // default section size only affects new ones.
  for (int c = 0; c < m_model.columnCount(); ++c)
    m_header->resizeSection(c, m_header->SpaltenBreite());
  for (int r = 0; r < m_model.rowCount(); ++r)
    verticalHeader()->resizeSection(r, fm.height() + 8);
  // The corner and headers are repositioned, the parent layout asks for the new size hint, and the
  // cells are redrawn.
  updateGeometries();
  updateGeometry();
  viewport()->update();
}

void TMatrixGrid::changeEvent(QEvent* event)
{
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // The headers are given the grid's font explicitly, and every size is derived again from it.
    m_header->setFont(font());
    verticalHeader()->setFont(font());
    UpdateSizes();
  }
}

void TMatrixGrid::mouseReleaseEvent(QMouseEvent* event)
{
  // The base class updates the selection first, so the toggled cell is also the current one.
  QTableView::mouseReleaseEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  // A toggle needs a left-button release over a real cell inside the viewport; a release over a
  // header or empty area does nothing here.
  if (event->button() == Qt::LeftButton && index.isValid() &&
      viewport()->rect().contains(event->position().toPoint()) && OnToggleCell)
    OnToggleCell(index.row(), index.column());
}

void TMatrixGrid::keyPressEvent(QKeyEvent* event)
{
  // Space without modifiers toggles the current cell and is always consumed, even without a
  // current cell; other keys go on to the table view.
  if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
    if (currentIndex().isValid() && OnToggleCell)
      OnToggleCell(currentIndex().row(), currentIndex().column());
    return;
  }
  QTableView::keyPressEvent(event);
}

// ===========================================================================
// TMatrixEcke

TMatrixEcke::TMatrixEcke(QWidget* parent) : QAbstractButton(parent)
{
  // The corner never takes focus, so keyboard work stays in the grid.
  setFocusPolicy(Qt::NoFocus);
  setToolTip(QStringLiteral("Alle Felder markieren oder die Markierung aufheben"));
  setAccessibleName(QStringLiteral("Alle Felder"));
}

void TMatrixEcke::SetTexte(const QString& oben, const QString& unten)
{
  m_oben = oben;
  m_unten = unten;
  update();
}

void TMatrixEcke::paintEvent(QPaintEvent*)
{
  QPainter painter(this);
  QStyleOptionHeader opt;
  opt.initFrom(this);
  opt.rect = rect();
  opt.position = QStyleOptionHeader::OnlyOneSection;
  // The button looks pressed while the mouse holds it down.
  if (isDown())
    opt.state |= QStyle::State_Sunken;
  painter.save();
  style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
  painter.restore();
  painter.setPen(palette().color(QPalette::ButtonText));
  // The upper text is drawn at the top left and the lower one at the bottom left of an inset area,
  // giving the two count lines.
  const QRect area = rect().adjusted(5, 5, -2, -5);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, m_oben);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignBottom, m_unten);
}

// ===========================================================================
// TDlgGruppeMatrix2

TDlgGruppeMatrix2::TDlgGruppeMatrix2(QWidget* owner)
    : TDlgBase(owner), m_gruppe(std::make_unique<TBOGruppeInformation>())
{
  setObjectName(QStringLiteral("DlgGruppeMatrix2"));
  setWindowTitle(QStringLiteral("Gruppen"));
  // Appointment dates are checked against a window from 12 months back to 12 months ahead of the
  // checker's current date.
  m_terminChecker.DateTooOld = m_terminChecker.CurrentDate().addMonths(-12);
  m_terminChecker.DistantFuture = m_terminChecker.CurrentDate().addMonths(12);
  // The group chooser starts with only active groups listed.
  m_gruppenFilter.ActiveStatus = TActiveStatus::asOnlyActive;

  // Each action is added to the dialog so that its shortcut works. The context limits shortcuts to
  // when focus is inside this dialog.
  auto action = [this](const char* name, const QString& hint, const QKeySequence& key = {}) {
    auto* a = new QAction(hint, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    addAction(a);
    return a;
  };
  ActCreateGroup = action("ActCreateGroup", QStringLiteral("Eine neue Gruppe anlegen"), Qt::CTRL | Qt::Key_A);
  ActCopyGroup = action("ActCopyGroup", QStringLiteral("Die ausgewählte Gruppe kopieren"), Qt::CTRL | Qt::Key_K);
  ActDeleteGroup = action("ActDeleteGroup", QStringLiteral("Ausgewählte Gruppe löschen"));
  ActWriteToDatabase =
      action("ActWriteToDatabase",
             QStringLiteral("Die Änderungen an der Termin-/Teilnehmermatrix in die Datenbank schreiben"));
  ActLoadMatrix =
      action("ActLoadMatrix", QStringLiteral("Änderungen an der Termin-/Teilnehmermatrix rückgängig machen"));
  ActExport = action("ActExport", QStringLiteral("Ein Excel-Gruppeninformationsblatt erstellen"));
  ActCopy = action("ActCopy", QStringLiteral("Die Matrix als Text und Tabelle in die Zwischenablage kopieren"),
                   QKeySequence::Copy);
  ActShowPanel = action("ActShowPanel", QStringLiteral("Informationspanel öffnen"), Qt::CTRL | Qt::Key_O);
  ActHidePanel = action("ActHidePanel", QStringLiteral("Informationspanel schließen"));
  ActShowInformation =
      action("ActShowInformation", QStringLiteral("Seite Gruppeninformation (STRG-I)"), Qt::CTRL | Qt::Key_I);
  ActShowTermine = action("ActShowTermine", QStringLiteral("Seite Termine (STRG-M)"), Qt::CTRL | Qt::Key_M);
  ActShowTeilnehmer = action("ActShowTeilnehmer", QStringLiteral("Seite Teilnehmer (STRG-N)"), Qt::CTRL | Qt::Key_N);
  ActPanelAccept = action("ActPanelAccept", QStringLiteral("Änderungen übernehmen"));
  ActPanelCancel = action("ActPanelCancel", QStringLiteral("Änderungen verwerfen"));
  ActTerminAdd = action("ActTerminAdd", QStringLiteral("Termin hinzufügen"), Qt::CTRL | Qt::Key_D);
  ActTerminEdit = action("ActTerminEdit", QStringLiteral("Termin ändern"));
  ActTerminDelete = action("ActTerminDelete", QStringLiteral("Termin entfernen"));
  ActTeilnehmerAdd = action("ActTeilnehmerAdd", QStringLiteral("Teilnehmer hinzufügen"), Qt::CTRL | Qt::Key_T);
  ActTeilnehmerDelete = action("ActTeilnehmerDelete", QStringLiteral("Teilnehmer entfernen"));
  ActFullCreate =
      action("ActFullCreate", QStringLiteral("Vollständige Anlage eines Teilnehmers"), Qt::CTRL | Qt::Key_E);
  ActQuickCreate = action("ActQuickCreate", QStringLiteral("Schnellanlage eines Teilnehmers"), Qt::CTRL | Qt::Key_S);
  ActKlientUp = action("ActKlientUp", QStringLiteral("Ausgewählten Klienten nach oben verschieben"));
  ActKlientDown = action("ActKlientDown", QStringLiteral("Ausgewählten Klienten nach unten verschieben"));
  // Both ways of creating a client are tied to the right Klienten, the same right UpdateActions
  // checks.
  SetRightCode(ActFullCreate, velmora::Right::Klienten);
  SetRightCode(ActQuickCreate, velmora::Right::Klienten);

  TimerGruppenbezeichnung = new QTimer(this);
  TimerGruppenbezeichnung->setObjectName(QStringLiteral("TimerGruppenbezeichnung"));
  // Single-shot 500 ms timer: typing in the group chooser loads a group only once the typing
  // pauses.
  TimerGruppenbezeichnung->setSingleShot(true);
  TimerGruppenbezeichnung->setInterval(500);
  TeilnehmerSelectionTimer = new QTimer(this);
  TeilnehmerSelectionTimer->setObjectName(QStringLiteral("TeilnehmerSelectionTimer"));
  TeilnehmerSelectionTimer->setSingleShot(true);
  // Single-shot 100 ms timer: the participant info under the client chooser is read once the
  // choice settles.
  TeilnehmerSelectionTimer->setInterval(100);

  // buildTop installs the dialog's vertical main layout, which the cast further down relies on;
  // buildPanel makes pnInfo before it is laid out.
  buildTop();
  buildPanel();

  Matrix = new TMatrixGrid(this);
  Matrix->setObjectName(QStringLiteral("Matrix"));
  // Grid clicks run inside Guarded, so a failure in a toggle is handled there and does not escape
  // into the view's event handling.
  Matrix->OnToggleCell = [this](int r, int c) { Guarded([&] { ToggleCell(r, c); }); };
  Matrix->OnToggleRow = [this](int r) { Guarded([&] { ToggleRow(r); }); };
  Matrix->OnToggleColumn = [this](int c) { Guarded([&] { ToggleColumn(c); }); };
  Matrix->OnToggleAll = [this] { Guarded([&] { ToggleAll(); }); };
  // Ctrl+C copies the matrix only while the grid has focus, so copying in text fields keeps
  // working as usual.
  ActCopy->setShortcutContext(Qt::WidgetShortcut);
  Matrix->addAction(ActCopy);

  btnPanel = new QPushButton(QStringLiteral("Informationsseite"), this);
  btnPanel->setObjectName(QStringLiteral("btnPanel"));
  btnKopieren = actionButton<QPushButton>(this, "btnKopieren", ActCopy, QStringLiteral("Ko&pieren"));
  btnUebernehmen = actionButton<QPushButton>(this, "btnUebernehmen", ActWriteToDatabase, QStringLiteral("Über&nehmen"));
  btnVerwerfen = actionButton<QPushButton>(this, "btnVerwerfen", ActLoadMatrix, QStringLiteral("Verwer&fen"));
  btnExportieren = actionButton<QPushButton>(this, "btnExportieren", ActExport, QStringLiteral("E&xportieren"));

  auto* mitte = new QHBoxLayout;
  mitte->addWidget(pnInfo);
  mitte->addWidget(Matrix, 1);
  auto* unten = new QHBoxLayout;
  unten->addWidget(btnPanel);
  unten->addWidget(btnKopieren);
  unten->addStretch(1);
  unten->addWidget(btnUebernehmen);
  unten->addWidget(btnVerwerfen);
  unten->addWidget(btnExportieren);
  // This is the QVBoxLayout made in buildTop; the middle row and the button row go below its two
  // rows.
  auto* main = static_cast<QVBoxLayout*>(layout());
  main->addLayout(mitte, 1);
  main->addLayout(unten);

  // The order matters: actions need the built widgets, the panel starts hidden, applyMode sets the
  // grid mode, and UpdateActions sets the first enabled states.
  connectActions();
  pnInfo->hide();
  applyMode();
  UpdateActions();
}

TDlgGruppeMatrix2::~TDlgGruppeMatrix2() = default;

void TDlgGruppeMatrix2::buildTop()
{
  edFilterAktiv = NewActivityTabs(this, "edFilterAktiv");
  edFilterAktiv->setToolTip(QStringLiteral("Gruppen nach deren Aktivitätsstatus auswählen"));

  // The chooser is editable, so typing a new name is also how a new group gets its name (see
  // CreateGroup).
  cbGruppeInformation = comboBox(this, "cbGruppeInformation", true);
  cbGruppeInformation->setMaxVisibleItems(27);
  cbGruppeInformation->setMinimumContentsLength(24);
  cbGruppeInformation->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The typed group name is held to 255 characters through LimitToColumn.
  LimitToColumn(cbGruppeInformation->lineEdit(), 255);
  lblGruppe = klient::Caption(this, QStringLiteral("Gruppen&bezeichnung"), cbGruppeInformation);
  lblGruppe->setObjectName(QStringLiteral("lblGruppe"));
  btnCreateGroup = actionButton<QToolButton>(this, "btnCreateGroup", ActCreateGroup);
  btnCreateGroup->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
  btnCopyGroup = actionButton<QToolButton>(this, "btnCopyGroup", ActCopyGroup);
  btnCopyGroup->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
  btnDeleteGroup = actionButton<QToolButton>(this, "btnDeleteGroup", ActDeleteGroup);
  btnDeleteGroup->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));

  // Value labels show plain text, so names are displayed literally and not read as markup.
  auto value = [this](const char* name) {
    auto* l = new TElidedLabel(this);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lblArtWert = value("lblArtWert");
  lblLeitungWert = value("lblLeitungWert");
  lblKurzzeichenWert = value("lblKurzzeichenWert");

  auto* grid = new QGridLayout;
  grid->addWidget(lblGruppe, 0, 0, Qt::AlignBottom | Qt::AlignLeft);
  grid->addWidget(edFilterAktiv, 0, 1, Qt::AlignBottom | Qt::AlignRight);
  grid->addWidget(cbGruppeInformation, 1, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnCreateGroup);
  buttons->addWidget(btnCopyGroup);
  buttons->addWidget(btnDeleteGroup);
  grid->addLayout(buttons, 1, 2);
  grid->setColumnStretch(0, 1);
  auto* werte = new QHBoxLayout;
  // Each caption is followed by its value label and a 10-pixel gap.
  for (auto [text, label] : {std::pair{"Art:", lblArtWert}, std::pair{"Leitung:", lblLeitungWert},
                             std::pair{"Namenskurzzeichen:", lblKurzzeichenWert}}) {
    werte->addWidget(new QLabel(QString::fromUtf8(text), this));
    werte->addWidget(label);
    werte->addSpacing(10);
  }
  werte->addStretch(1);
  // This is the dialog's main layout, which the constructor later extends.
  auto* main = new QVBoxLayout(this);
  main->addLayout(grid);
  main->addLayout(werte);
}

void TDlgGruppeMatrix2::buildPanel()
{
  pnInfo = new QWidget(this);
  pnInfo->setObjectName(QStringLiteral("pnInfo"));
  // The page indexes come from this addTab order, and they are compared with pgInformation,
  // pgTermine and pgTeilnehmer, so the order must agree with those values.
  pcInfo = new QTabWidget(pnInfo);
  pcInfo->setObjectName(QStringLiteral("pcInfo"));
  pcInfo->addTab(buildInformation(), QStringLiteral("Information"));
  pcInfo->addTab(buildTermine(), QStringLiteral("Termine"));
  pcInfo->addTab(buildTeilnehmer(), QStringLiteral("Teilnehmer"));
  pcInfo->setTabToolTip(pgInformation, ActShowInformation->toolTip());
  pcInfo->setTabToolTip(pgTermine, ActShowTermine->toolTip());
  pcInfo->setTabToolTip(pgTeilnehmer, ActShowTeilnehmer->toolTip());
  btnPanelUebernehmen =
      actionButton<QPushButton>(pnInfo, "btnPanelUebernehmen", ActPanelAccept, QStringLiteral("Über&nehmen"));
  btnPanelVerwerfen =
      actionButton<QPushButton>(pnInfo, "btnPanelVerwerfen", ActPanelCancel, QStringLiteral("Verwer&fen"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnPanelUebernehmen);
  buttons->addWidget(btnPanelVerwerfen);
  buttons->addStretch(1);
  auto* l = new QVBoxLayout(pnInfo);
  // The panel has no margins of its own; it sits next to the grid inside the middle row.
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(pcInfo, 1);
  l->addLayout(buttons);
}

QWidget* TDlgGruppeMatrix2::buildInformation()
{
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgInformation"));
  // The name is limited to 255 characters; the run dates, weekdays, time and short code are
  // limited to 50 each.
  edBezeichnung = lineEdit(page, "edBezeichnung", 255);
  edGruppeArt = comboBox(page, "edGruppeArt", false);
  edGruppeArt->setMaxVisibleItems(19);
  edLeiter = comboBox(page, "edLeiter", false);
  edLeiter->setMaxVisibleItems(16);
  for (QComboBox* box : {edGruppeArt, edLeiter}) {
    box->setMinimumContentsLength(20);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  }
  edLaufzeitVon = lineEdit(page, "edLaufzeitVon", 50);
  edLaufzeitBis = lineEdit(page, "edLaufzeitBis", 50);
  edWochentage = lineEdit(page, "edWochentage", 50);
  edUhrzeit = lineEdit(page, "edUhrzeit", 50);
  edKurzzeichen = lineEdit(page, "edKurzzeichen", 50);
  cbAktiv = new QCheckBox(QStringLiteral("&Aktiv"), page);
  cbAktiv->setObjectName(QStringLiteral("cbAktiv"));

  auto* g = new QGridLayout(page);
  g->setVerticalSpacing(3);
  g->addWidget(klient::Caption(page, QStringLiteral("Gruppen&bezeichnung"), edBezeichnung), 0, 0, 1, 2);
  g->addWidget(edBezeichnung, 1, 0, 1, 2);
  g->addWidget(klient::Caption(page, QStringLiteral("&Gruppe"), edGruppeArt), 2, 0, 1, 2);
  g->addWidget(edGruppeArt, 3, 0, 1, 2);
  g->addWidget(klient::Caption(page, QStringLiteral("Gruppen&leiter"), edLeiter), 4, 0, 1, 2);
  g->addWidget(edLeiter, 5, 0, 1, 2);
  g->addWidget(klient::Caption(page, QStringLiteral("Laufzeit &von"), edLaufzeitVon), 6, 0);
  g->addWidget(klient::Caption(page, QStringLiteral("Laufzeit &bis"), edLaufzeitBis), 6, 1);
  g->addWidget(edLaufzeitVon, 7, 0);
  g->addWidget(edLaufzeitBis, 7, 1);
  g->addWidget(klient::Caption(page, QStringLiteral("&Wochentage"), edWochentage), 8, 0);
  g->addWidget(klient::Caption(page, QStringLiteral("&Uhrzeit"), edUhrzeit), 8, 1);
  g->addWidget(edWochentage, 9, 0);
  g->addWidget(edUhrzeit, 9, 1);
  g->addWidget(klient::Caption(page, QStringLiteral("Namenskur&zzeichen"), edKurzzeichen), 10, 0);
  g->addWidget(edKurzzeichen, 11, 0);
  g->addWidget(cbAktiv, 11, 1);
  g->setRowStretch(12, 1);

  // Each field marks the panel as changed; panelChanged ignores these signals while fillPanel is
  // writing the fields.
  for (QLineEdit* e : {edBezeichnung, edLaufzeitVon, edLaufzeitBis, edWochentage, edUhrzeit, edKurzzeichen})
    connect(e, &QLineEdit::textChanged, this, [this] { panelChanged(); });
  for (QComboBox* box : {edGruppeArt, edLeiter})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { panelChanged(); });
  connect(cbAktiv, &QCheckBox::toggled, this, [this] { panelChanged(); });
  return page;
}

QWidget* TDlgGruppeMatrix2::buildTermine()
{
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgTermine"));
  lbTermine = new QListWidget(page);
  lbTermine->setObjectName(QStringLiteral("lbTermine"));
  lblTerminAnzahl = new QLabel(QStringLiteral("Keine Termine"), page);
  lblTerminAnzahl->setObjectName(QStringLiteral("lblTerminAnzahl"));
  edDatum = new QLineEdit(page);
  edDatum->setObjectName(QStringLiteral("edDatum"));
  // The date edit is tied to m_terminChecker, which holds the allowed window set in the
  // constructor.
  SetupDateEdit(edDatum, &m_terminChecker);
  edEinheit = new QLineEdit(page);
  edEinheit->setObjectName(QStringLiteral("edEinheit"));
  // At most two digits, so units range up to 99; unitsOk also demands more than zero.
  edEinheit->setMaxLength(2);
  edEinheit->setAlignment(Qt::AlignRight);
  btnTerminAdd = actionButton<QPushButton>(page, "btnTerminAdd", ActTerminAdd, QStringLiteral("Hinzufügen"));
  btnTerminEdit = actionButton<QPushButton>(page, "btnTerminEdit", ActTerminEdit, QStringLiteral("Ändern"));
  btnTerminDelete = actionButton<QPushButton>(page, "btnTerminDelete", ActTerminDelete, QStringLiteral("Entfernen"));

  auto* g = new QGridLayout(page);
  g->setVerticalSpacing(3);
  g->addWidget(klient::Caption(page, QStringLiteral("Ter&mine"), lbTermine), 0, 0);
  g->addWidget(lblTerminAnzahl, 0, 1, 1, 2, Qt::AlignRight);
  g->addWidget(lbTermine, 1, 0, 1, 3);
  g->addWidget(klient::Caption(page, QStringLiteral("&Datum"), edDatum), 2, 0);
  g->addWidget(klient::Caption(page, QStringLiteral("Einheit"), edEinheit), 2, 1);
  g->addWidget(edDatum, 3, 0);
  g->addWidget(edEinheit, 3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnTerminAdd);
  buttons->addWidget(btnTerminEdit);
  buttons->addWidget(btnTerminDelete);
  buttons->addStretch(1);
  g->addLayout(buttons, 4, 0, 1, 3);
  g->setRowStretch(1, 1);
  g->setColumnStretch(2, 1);

  // Choosing an appointment copies its date and units into the edits, ready to change.
  connect(lbTermine, &QListWidget::currentRowChanged, this, [this] { Guarded([this] { selectTermin(); }); });
  for (QLineEdit* e : {edDatum, edEinheit})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  return page;
}

QWidget* TDlgGruppeMatrix2::buildTeilnehmer()
{
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("pgTeilnehmer"));
  edKlient = comboBox(page, "edKlient", true);
  edKlient->setMinimumContentsLength(20);
  edKlient->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // The dialog watches the client chooser for F3; see eventFilter.
  edKlient->installEventFilter(this);
  btnKlientSuche = new QToolButton(page);
  btnKlientSuche->setObjectName(QStringLiteral("btnKlientSuche"));
  btnKlientSuche->setText(QStringLiteral("…"));
  btnKlientSuche->setToolTip(QStringLiteral("Klientensuche (F3)"));
  btnKlientSuche->setAccessibleName(QStringLiteral("Klientensuche"));
  auto info = [page](const char* name) {
    auto* l = new TElidedLabel(page);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lblGeburtsdatum = info("lblGeburtsdatum");
  lblTelefon = info("lblTelefon");
  lblSemester = info("lblSemester");
  lblStudienrichtung = info("lblStudienrichtung");
  btnFullCreate =
      actionButton<QPushButton>(page, "btnFullCreate", ActFullCreate, QStringLiteral("Neuer Klient (vollständig)"));
  btnQuickCreate = actionButton<QPushButton>(page, "btnQuickCreate", ActQuickCreate, QStringLiteral("Schnellanlage"));
  btnTeilnehmerAdd =
      actionButton<QPushButton>(page, "btnTeilnehmerAdd", ActTeilnehmerAdd, QStringLiteral("Hinzufügen"));
  btnTeilnehmerDelete =
      actionButton<QPushButton>(page, "btnTeilnehmerDelete", ActTeilnehmerDelete, QStringLiteral("Entfernen"));
  btnKlientUp = actionButton<QToolButton>(page, "btnKlientUp", ActKlientUp);
  btnKlientUp->setArrowType(Qt::UpArrow);
  btnKlientDown = actionButton<QToolButton>(page, "btnKlientDown", ActKlientDown);
  btnKlientDown->setArrowType(Qt::DownArrow);
  lbKlienten = new QListWidget(page);
  lbKlienten->setObjectName(QStringLiteral("lbKlienten"));
  // Dragging entries reorders participants within the list; klientenMoved copies that order to the
  // group.
  lbKlienten->setDragDropMode(QAbstractItemView::InternalMove);
  lbKlienten->setDefaultDropAction(Qt::MoveAction);
  lblTeilnehmerAnzahl = new QLabel(QStringLiteral("Keine Teilnehmer"), page);
  lblTeilnehmerAnzahl->setObjectName(QStringLiteral("lblTeilnehmerAnzahl"));

  auto* g = new QGridLayout(page);
  g->setVerticalSpacing(3);
  g->addWidget(klient::Caption(page, QStringLiteral("&Klient (F3: Suche)"), edKlient), 0, 0, 1, 2);
  auto* klientZeile = new QHBoxLayout;
  klientZeile->addWidget(edKlient, 1);
  klientZeile->addWidget(btnKlientSuche);
  g->addLayout(klientZeile, 1, 0, 1, 2);
  g->addWidget(lblGeburtsdatum, 2, 0);
  g->addWidget(lblTelefon, 2, 1);
  g->addWidget(lblSemester, 3, 0);
  g->addWidget(lblStudienrichtung, 3, 1);
  auto* neu = new QHBoxLayout;
  neu->addWidget(btnFullCreate);
  neu->addWidget(btnQuickCreate);
  neu->addStretch(1);
  g->addLayout(neu, 4, 0, 1, 2);
  auto* liste = new QHBoxLayout;
  liste->addWidget(btnTeilnehmerAdd);
  liste->addWidget(btnTeilnehmerDelete);
  liste->addStretch(1);
  liste->addWidget(btnKlientUp);
  liste->addWidget(btnKlientDown);
  g->addLayout(liste, 5, 0, 1, 2);
  g->addWidget(klient::Caption(page, QStringLiteral("Kl&ienten"), lbKlienten), 6, 0);
  g->addWidget(lblTeilnehmerAnzahl, 6, 1, Qt::AlignRight);
  g->addWidget(lbKlienten, 7, 0, 1, 2);
  g->setRowStretch(7, 1);

  // Every change in the client chooser restarts the 100 ms timer, so the client is loaded once and
  // not on each key.
  auto klientChanged = [this] {
    TeilnehmerSelectionTimer->start();
    UpdateActions();
  };
  connect(edKlient, &QComboBox::currentIndexChanged, this, klientChanged);
  connect(edKlient, &QComboBox::editTextChanged, this, klientChanged);
  connect(TeilnehmerSelectionTimer, &QTimer::timeout, this, [this] { Guarded([this] { updateTeilnehmerInfo(); }); });
  connect(btnKlientSuche, &QToolButton::clicked, this,
          [this] { Guarded([this] { TDlgKlientenSuche::Execute(this, edKlient); }); });
  connect(lbKlienten, &QListWidget::currentRowChanged, this, [this] { UpdateActions(); });
  // rowsMoved comes from the list's model after a drag has finished.
  connect(lbKlienten->model(), &QAbstractItemModel::rowsMoved, this, [this] { Guarded([this] { klientenMoved(); }); });
  return page;
}

void TDlgGruppeMatrix2::connectActions()
{
  // A triggered action runs only while enabled, and inside Guarded. The enabled states are
  // refreshed afterwards in every case, also after a failure.
  auto on = [this](QAction* a, std::function<void()> f) {
    connect(a, &QAction::triggered, this, [this, a, f] {
      if (a->isEnabled())
        Guarded(f);
      UpdateActions();
    });
  };
  on(ActCreateGroup, [this] { CreateGroup(); });
  on(ActCopyGroup, [this] { CopyGroup(); });
  on(ActDeleteGroup, [this] { DeleteGroup(); });
  on(ActWriteToDatabase, [this] { WriteToDatabase(); });
  on(ActLoadMatrix, [this] { LoadMatrix(); });
  on(ActExport, [this] { Export(); });
  on(ActCopy, [this] { CopyToClipboard(); });
  on(ActShowPanel, [this] { ShowPanel(m_panelPage); });
  on(ActHidePanel, [this] { HidePanel(); });
  on(ActShowInformation, [this] { ShowPanel(pgInformation); });
  on(ActShowTermine, [this] { ShowPanel(pgTermine); });
  on(ActShowTeilnehmer, [this] { ShowPanel(pgTeilnehmer); });
  on(ActPanelAccept, [this] { PanelAccept(); });
  on(ActPanelCancel, [this] { PanelCancel(); });
  on(ActTerminAdd, [this] { TerminAdd(); });
  on(ActTerminEdit, [this] { TerminEdit(); });
  on(ActTerminDelete, [this] { TerminDelete(); });
  on(ActTeilnehmerAdd, [this] { TeilnehmerAdd(); });
  on(ActTeilnehmerDelete, [this] { TeilnehmerDelete(); });
  on(ActQuickCreate, [this] { QuickCreate(); });
  on(ActFullCreate, [this] { FullCreate(); });
  on(ActKlientUp, [this] { KlientUp(); });
  on(ActKlientDown, [this] { KlientDown(); });
  // The toggle button opens or closes the panel.
  connect(btnPanel, &QPushButton::clicked, this, [this] {
    // The one button opens or closes the panel, depending on its state, through whichever action
    // is currently allowed.
    QAction* a = m_panelOpen ? ActHidePanel : ActShowPanel;
    if (a->isEnabled())
      a->trigger();
  });

  // A new entry or typed text both ask for a group change, and the timer delays the load. Only
  // typing refreshes the actions, because creating a group depends on the typed text.
  connect(cbGruppeInformation, &QComboBox::currentIndexChanged, this, [this] { gruppeChangeRequested(); });
  connect(cbGruppeInformation, &QComboBox::editTextChanged, this, [this] {
    gruppeChangeRequested();
    UpdateActions();
  });
  connect(TimerGruppenbezeichnung, &QTimer::timeout, this, [this] { Guarded([this] { gruppeChanged(); }); });
  connect(edFilterAktiv, &QTabBar::currentChanged, this, [this](int tab) { Guarded([&] { activityChanged(tab); }); });
  // A tab of the panel opens its page; it is refused while the grid holds unwritten marks.
  connect(pcInfo, &QTabWidget::currentChanged, this, [this](int page) {
    // Tabs change while fillPanel and ShowPanel set the page; those changes are not requests from
    // the user.
    if (m_filling)
      return;
    Guarded([&] {
      // Only the three known pages are accepted; any other index is reported as an internal error.
      if (page < pgInformation || page > pgTeilnehmer)
        throw EUserInterfaceException(QStringLiteral("Interner Fehler! Unerwartete Seitennummer."));
      // The page is remembered even with the panel closed, so the next opening shows it.
      m_panelPage = page;
      if (m_panelOpen)
        ShowPanel(page);
    });
  });
}

// --- loading ----------------------------------------------------------------------

void TDlgGruppeMatrix2::FirstTimeFullyVisible()
{
  // Sizes are set again once the dialog shows with its final font; then the grid takes focus.
  TDlgBase::FirstTimeFullyVisible();
  Matrix->UpdateSizes();
  Matrix->setFocus();
}

void TDlgGruppeMatrix2::LoadFromDatabase()
{
  loadGruppen();
}

void TDlgGruppeMatrix2::loadGruppen()
{
  // The group named before the reload is selected again after it, if the list still holds it.
  const int selected = GruppeId();
  TStringList items;
  layer().Execute([&] {
    layer().EnumerateToStrings(TBOGruppeInformation::StaticClass(), items, &m_gruppenFilter,
                               &GlobalState().AktuellerAnwender());
  });
  // With signals blocked, refilling the chooser does not start the group timer.
  const QSignalBlocker block(cbGruppeInformation);
  const QString typed = cbGruppeInformation->currentText();
  cbGruppeInformation->clear();
  for (const TStringItem& item : items)
    cbGruppeInformation->addItem(item.Text, item.Id);
  // The list is shown sorted by name, whatever order the database returns.
  cbGruppeInformation->model()->sort(0);
  const int index = cbGruppeInformation->findData(selected);
  cbGruppeInformation->setCurrentIndex(index);
  // When the group is gone, text the user was typing for a new group survives, but the name of a
  // group that vanished is cleared.
  if (index < 0)
    cbGruppeInformation->setEditText(selected == -1 ? typed : QString());
  ++GruppenLoaded;
  UpdateActions();
}

void TDlgGruppeMatrix2::RefreshData()
{
  if (m_panelOpen) {
    // The panel works on the loaded group, so a reload under it is refused outright.
    QMessageBox::critical(
        this, windowTitle(),
        QStringLiteral("Während die Informationsseite offen ist, kann die Anzeige nicht aktualisiert werden!"));
    return;
  }
  // Typed attendance stays until it is written or discarded.
  if (m_anwesenheit.IsDirty())
    return;
  {
    const QSignalBlocker block(edGruppeArt);
    // Emptying the kind list makes CreateGroup, CopyGroup and ShowPanel load all pick lists
    // afresh, since they refill when it is empty.
    edGruppeArt->clear();  // the pick lists load afresh with the next opening
  }
  // The chooser is reloaded before the matrix so that the matrix loads the group still named in
  // it.
  loadGruppen();
  LoadMatrix();
}

int TDlgGruppeMatrix2::GruppeId() const
{
  // -1 while the chooser's text names no listed group.
  return namedId(cbGruppeInformation);
}

void TDlgGruppeMatrix2::SetGruppeId(int id)
{
  {
    // With signals blocked, no extra timer start happens; gruppeChanged is then called directly.
    // An id not in the list (such as -1) leaves the chooser empty.
    const QSignalBlocker block(cbGruppeInformation);
    const int index = cbGruppeInformation->findData(id);
    cbGruppeInformation->setCurrentIndex(index);
    if (index < 0)
      cbGruppeInformation->setEditText(QString());
  }
  // A load still pending from typing would otherwise run later and could load another group.
  TimerGruppenbezeichnung->stop();
  gruppeChanged();
}

void TDlgGruppeMatrix2::gruppeChangeRequested()
{
  // Only a different group starts the wait. Typing back to the shown group's name cancels a
  // pending load.
  if (GruppeId() != m_shownGruppe)
    TimerGruppenbezeichnung->start();
  else
    TimerGruppenbezeichnung->stop();
}

// Unwritten marks are not dropped unseen: the user writes them, drops them or stays.
void TDlgGruppeMatrix2::gruppeChanged()
{
  // Nothing happens when the chooser and the loaded group both already match what is shown.
  if (GruppeId() == m_shownGruppe && m_gruppe->Id() == m_shownGruppe)
    return;
  if (m_anwesenheit.IsDirty()) {
    const auto answer = QMessageBox::question(
        this, windowTitle(),
        QStringLiteral("Die Anwesenheiten der Gruppe „%1“ wurden noch nicht übernommen.\n\n"
                       "„Ja“ übernimmt sie, „Nein“ verwirft sie, „Abbrechen“ bleibt bei der Gruppe.")
            .arg(m_gruppe->Kurzbezeichnung()),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel);
    auto stay = [this] {
      // The chooser is set back to the shown group without signals, so no new change request
      // starts.
      const QSignalBlocker block(cbGruppeInformation);
      cbGruppeInformation->setCurrentIndex(cbGruppeInformation->findData(m_shownGruppe));
    };
    if (answer == QMessageBox::Cancel) {
      stay();
      return;
    }
    // With "Ja", a failed write also keeps the group and its marks; with "Nein", the marks are
    // dropped below.
    if (answer == QMessageBox::Yes && !Guarded([this] { WriteToDatabase(); })) {
      stay();
      return;
    }
  }
  // The value labels are cleared first, so they stay empty if the new load fails.
  lblArtWert->clear();
  lblLeitungWert->clear();
  lblKurzzeichenWert->clear();
  m_anwesenheit.Clear();
  LoadMatrix();
}

void TDlgGruppeMatrix2::activityChanged(int tab)
{
  if (m_anwesenheit.IsDirty() || m_panelOpen) {
    // The tab is set back without signals, and the refusal is shown with the reason from
    // GetDirtyReasonString.
    const QSignalBlocker block(edFilterAktiv);
    edFilterAktiv->setCurrentIndex(m_activity);
    ShowTabRefused(edFilterAktiv, tab, GetDirtyReasonString());
    return;
  }
  // The tab decides which groups are listed; the chosen group is then loaded at once, without the
  // timer.
  m_gruppenFilter.ActiveStatus = ActiveStatusOfTab(tab);
  m_activity = tab;
  loadGruppen();
  TimerGruppenbezeichnung->stop();
  gruppeChanged();
}

void TDlgGruppeMatrix2::LoadMatrix()
{
  loadSelected();
  UpdateActions();
}

void TDlgGruppeMatrix2::loadSelected()
{
  // -1 loads nothing and leaves an empty group, which clears the grid.
  const int id = GruppeId();
  // Read into fresh objects: a failed load leaves the shown group as it was.
  auto gruppe = std::make_unique<TBOGruppeInformation>();
  TBOGruppeKontaktListe kontakte;
  if (id != -1) {
    gruppe->SetId(id);
    TEnumerateForGruppeInformation filter;
    filter.CreateInit(gruppe.get(), TActiveStatus::asAll);
    const TBOAnwender* user = &GlobalState().AktuellerAnwender();
    // The group, its appointments, its participants and its stored contacts are read in one
    // Execute call.
    layer().Execute([&] {
      layer().Load(*gruppe);
      layer().EnumerateFiltered(TBOGruppeTermin::StaticClass(), &filter, gruppe->TerminListe(), user);
      layer().EnumerateFiltered(TBOKlientGruppe::StaticClass(), &filter, gruppe->KlientListe(), user);
      layer().EnumerateFiltered(TBOGruppeKontakt::StaticClass(), &filter, kontakte, user);
    });
    // The participant list now comes from the database, which the group's flag records.
    gruppe->SetKlientListeGeladen(true);
  }
  m_gruppe = std::move(gruppe);
  // The stored contacts become the unchanged marks of the attendance.
  m_anwesenheit.TakeStored(kontakte);
  m_shownGruppe = m_gruppe->Id();
  lblArtWert->SetFullText(m_gruppe->GruppeArtName);
  lblLeitungWert->SetFullText(m_gruppe->BetreuerName);
  lblKurzzeichenWert->SetFullText(m_gruppe->Namenskurzzeichen);
  fillPanel();
  rebuildGrid();
}

void TDlgGruppeMatrix2::rebuildGrid()
{
  QStringList zeilen;
  // Row r is the r-th participant and column c the c-th appointment, in the group's list order.
  for (int r = 0; r < m_gruppe->KlientListe().Count(); ++r)
    zeilen << m_gruppe->KlientListe().Klient(r)->Name;
  QList<TMatrixModel::TSpalte> spalten;
  for (int c = 0; c < m_gruppe->TerminListe().Count(); ++c) {
    const TBOGruppeTermin* t = m_gruppe->TerminListe().Termin(c);
    spalten << TMatrixModel::TSpalte{t->Datum, t->Einheit};
  }
  QList<int> terminIds, klientIds;
  for (int c = 0; c < m_gruppe->TerminListe().Count(); ++c)
    terminIds << m_gruppe->TerminListe().Items(c)->Id();
  for (int r = 0; r < m_gruppe->KlientListe().Count(); ++r)
    klientIds << m_gruppe->KlientListe().Items(r)->Id();
  // The attendance is given the appointment and participant keys in grid order, so a cell (r, c)
  // maps to the keys at those positions.
  m_anwesenheit.SetShape(terminIds, klientIds);
  Matrix->Model().Reset(zeilen, spalten, &m_anwesenheit);
  // Counts are shown only for a loaded group. For example, 4 appointments and 1 participant give
  // "4 Termine" over "1 Teilnehmer".
  if (m_gruppe->Id() != -1)
    Matrix->SetEckTexte(anzahl(int(spalten.size()), QStringLiteral("Termin"), QStringLiteral("Termine"),
                               QStringLiteral("Keine Termine")),
                        anzahl(int(zeilen.size()), QStringLiteral("Teilnehmer"), QStringLiteral("Teilnehmer"),
                               QStringLiteral("Keine Teilnehmer")));
  else
    Matrix->SetEckTexte(QString(), QString());
  Matrix->UpdateSizes();
}

// --- toggling -------------------------------------------------------------------------

// The attendance keeps the rules; the grid shows the result.
void TDlgGruppeMatrix2::ToggleCell(int row, int column)
{
  // The grid is disabled while the panel is open, but the check also holds for calls that do not
  // come from the view.
  if (m_gruppe->Id() == -1 || m_panelOpen)
    return;
  m_anwesenheit.Toggle(row, column);
  // Every toggle refreshes the whole grid and the actions, since writing and discarding depend on
  // whether marks are unwritten.
  Matrix->Model().MarksChanged();
  UpdateActions();
}

void TDlgGruppeMatrix2::ToggleRow(int row)
{
  if (m_gruppe->Id() == -1 || m_panelOpen)
    return;
  m_anwesenheit.ToggleRow(row);
  Matrix->Model().MarksChanged();
  UpdateActions();
}

void TDlgGruppeMatrix2::ToggleColumn(int column)
{
  if (m_gruppe->Id() == -1 || m_panelOpen)
    return;
  m_anwesenheit.ToggleColumn(column);
  Matrix->Model().MarksChanged();
  UpdateActions();
}

void TDlgGruppeMatrix2::ToggleAll()
{
  if (m_gruppe->Id() == -1 || m_panelOpen)
    return;
  m_anwesenheit.ToggleAll();
  Matrix->Model().MarksChanged();
  UpdateActions();
}

// --- writing ------------------------------------------------------------------------------

// A failure writes nothing and keeps every mark: the records get back the keys they had.
void TDlgGruppeMatrix2::WriteToDatabase()
{
  // Write passes the callback the records to delete and the new contacts to save; both happen in
  // one Execute call.
  m_anwesenheit.Write([this](TBOList& loeschen, TBOGruppeKontaktListe& neu) {
    layer().Execute([&] {
      layer().Delete(loeschen);
      layer().Save(neu);
    });
  });
  UpdateActions();
}

// --- groups ----------------------------------------------------------------------------------

void TDlgGruppeMatrix2::CreateGroup()
{
  // Pick lists load lazily. At least one leader and one kind must exist before a group can be
  // made.
  if (edGruppeArt->count() == 0)
    fillPickLists();
  if (edLeiter->count() == 0)
    throw EUserInterfaceException(QStringLiteral("Bitte zuerst Betreuer anlegen!"));
  if (edGruppeArt->count() == 0)
    throw EUserInterfaceException(QStringLiteral("Bitte zuerst Gruppenarten anlegen!"));
  auto g = std::make_unique<TBOGruppeInformation>();
  // The new group is named by the text typed into the chooser and gets the first kind in the list.
  g->SetKurzbezeichnung(cbGruppeInformation->currentText().trimmed());
  g->SetGruppeArtId(edGruppeArt->itemData(0).toInt());
  // A counsellor who creates a group leads it; so a restricted user sees it.
  const int own = edLeiter->findData(GlobalState().AktuellerAnwender().BetreuerId);
  g->SetBetreuerId(edLeiter->itemData(own >= 0 ? own : 0).toInt());
  // Tab 1 lists inactive groups; a group created there starts inactive, so it shows in that list.
  g->SetIstAktiv(m_activity != 1);
  g->SetKlientListeGeladen(true);
  // The group is stored at once, then listed, selected and opened on the information page for the
  // rest of its data.
  layer().Execute([&] { layer().Save(*g); });
  AddToComboBox(cbGruppeInformation, g->Id(), g->Kurzbezeichnung());
  SetGruppeId(g->Id());
  ShowPanel(pgInformation);
}

void TDlgGruppeMatrix2::CopyGroup()
{
  if (edGruppeArt->count() == 0)
    fillPickLists();
  // The copy keeps the group's data but none of its appointments or participants, and with id -1
  // the save creates a new record.
  auto g = m_gruppe->CloneAs<TBOGruppeInformation>();
  g->TerminListe().Clear();
  g->KlientListe().Clear();
  // The source's pending deletions are dropped, so the copy does not carry them into its own save.
  g->ClearGeloeschte();
  g->SetId(-1);
  g->SetKurzbezeichnung(QStringLiteral("Kopie von ") + m_gruppe->Kurzbezeichnung());
  g->SetIstAktiv(true);
  g->SetKlientListeGeladen(true);
  layer().Execute([&] { layer().Save(*g); });
  AddToComboBox(cbGruppeInformation, g->Id(), g->Kurzbezeichnung());
  SetGruppeId(g->Id());
  ShowPanel(pgInformation);
  // The name is selected and focused only after pending events have run, once the panel shows, so
  // the user can overwrite "Kopie von …" at once.
  QTimer::singleShot(0, edBezeichnung, [this] {
    edBezeichnung->selectAll();
    edBezeichnung->setFocus();
  });
}

void TDlgGruppeMatrix2::DeleteGroup()
{
  if (m_gruppe->Id() == -1)
    return;
  QStringList lines;
  // Dependent records are reported as text lines; lines that begin with "0 " are not listed in the
  // question.
  layer().Execute([&] { layer().CheckDependency(*m_gruppe, lines); });
  QStringList mit;
  for (const QString& l : lines)
    if (!l.startsWith(QLatin1String("0 ")))
      mit << l;
  QString frage = QStringLiteral("Soll die Gruppe „%1“ wirklich gelöscht werden?").arg(m_gruppe->Kurzbezeichnung());
  if (!mit.isEmpty())
    frage += QStringLiteral("\n\nMit ihr werden gelöscht: %1.").arg(mit.join(QStringLiteral(", ")));
  if (m_anwesenheit.IsDirty())
    frage += QStringLiteral("\n\nDie noch nicht übernommenen Anwesenheiten gehen verloren.");
  // "Nein" is the default, so pressing Enter deletes nothing.
  if (QMessageBox::question(this, windowTitle(), frage, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) !=
      QMessageBox::Yes)
    return;
  const int id = m_gruppe->Id();
  layer().Execute([&] { layer().Delete(*m_gruppe); });
  // The marks of the deleted group are dropped before the chooser moves on, so gruppeChanged asks
  // nothing.
  m_anwesenheit.Clear();
  {
    const QSignalBlocker block(cbGruppeInformation);
    cbGruppeInformation->removeItem(cbGruppeInformation->findData(id));
  }
  // -1 clears the chooser and loads the empty group.
  SetGruppeId(-1);
}

// --- the panel ---------------------------------------------------------------------------------

void TDlgGruppeMatrix2::ShowPanel(int page)
{
  // The panel opens only for a named group and never over unwritten marks.
  if (GruppeId() == -1 || m_anwesenheit.IsDirty())
    return;
  if (page < pgInformation || page > pgTeilnehmer)
    throw EUserInterfaceException(QStringLiteral("Interner Fehler! Unerwartete Seitennummer."));
  const bool opening = !m_panelOpen;
  m_panelPage = page;
  m_panelOpen = true;
  {
    const QSignalBlocker block(pcInfo);
    pcInfo->setCurrentIndex(page);
  }
  pnInfo->show();
  applyMode();
  // The fields are filled only when the panel opens; switching pages while it is open keeps what
  // was typed.
  if (opening) {
    if (edGruppeArt->count() == 0)
      fillPickLists();
    fillPanel();
    m_panelDirty = false;
  }
  // Enter adds an appointment or a participant, depending on the page.
  btnTerminAdd->setDefault(page == pgTermine);
  btnTeilnehmerAdd->setDefault(page == pgTeilnehmer);
  switch (page) {
    case pgInformation: edBezeichnung->setFocus(); break;
    case pgTermine: edDatum->setFocus(); break;
    case pgTeilnehmer: edKlient->setFocus(); break;
  }
  relayout();
  UpdateActions();
}

void TDlgGruppeMatrix2::HidePanel()
{
  // The group is reloaded from the database, so the grid matches what is stored.
  m_panelOpen = false;
  pnInfo->hide();
  applyMode();
  LoadMatrix();
  Matrix->setFocus();
  relayout();
}

void TDlgGruppeMatrix2::applyMode()
{
  // While the panel is open, the chooser, the grid and the activity tabs are disabled; Enter
  // writes marks only in grid mode.
  const bool matrix = !m_panelOpen;
  cbGruppeInformation->setEnabled(matrix);
  Matrix->setEnabled(matrix);
  edFilterAktiv->setEnabled(matrix);
  btnUebernehmen->setDefault(matrix);
  btnPanel->setIcon(style()->standardIcon(matrix ? QStyle::SP_ArrowRight : QStyle::SP_ArrowLeft));
  btnPanel->setToolTip(matrix ? ActShowPanel->toolTip()
                              : QStringLiteral("Informationspanel schließen – solange es offen ist, können keine "
                                               "Einträge in der Matrix gemacht werden"));
}

void TDlgGruppeMatrix2::fillPickLists()
{
  TEnumerateFilterOnlyActiveFilter aktive;
  TEnumerateToStringsFilter aktiveKlienten;
  layer().Execute([&] {
    // Kinds are loaded unfiltered and leaders only when active; clients are loaded with a default
    // to-strings filter.
    LoadComboBox(TBOGruppeArt::StaticClass(), edGruppeArt);
    LoadComboBox(TBOBetreuer::StaticClass(), edLeiter, &aktive);
    LoadComboBox(TBOKlientShort::StaticClass(), edKlient, &aktiveKlienten);
  });
  const QSignalBlocker block(edKlient);
  // The client chooser starts empty, so no client is preselected.
  edKlient->setCurrentIndex(-1);
  edKlient->setEditText(QString());
}

void TDlgGruppeMatrix2::fillPanel()
{
  // While this flag is set, field signals do not mark the panel as changed and tab changes are
  // ignored.
  m_filling = true;
  const TBOGruppeInformation& g = *m_gruppe;
  edBezeichnung->setText(g.Kurzbezeichnung());
  // A leader or kind no longer offered still shows.
  if (g.Id() != -1 && edGruppeArt->count() > 0 && edGruppeArt->findData(g.GruppeArtId()) < 0)
    AddToComboBox(edGruppeArt, g.GruppeArtId(), g.GruppeArtName);
  if (g.Id() != -1 && edLeiter->count() > 0 && edLeiter->findData(g.BetreuerId()) < 0)
    AddToComboBox(edLeiter, g.BetreuerId(), g.BetreuerName);
  SelectInComboBox(edGruppeArt, g.GruppeArtId());
  SelectInComboBox(edLeiter, g.BetreuerId());
  edLaufzeitVon->setText(g.LaufzeitVon);
  edLaufzeitBis->setText(g.LaufzeitBis);
  edWochentage->setText(g.Wochentage);
  edUhrzeit->setText(g.Uhrzeit);
  edKurzzeichen->setText(g.Namenskurzzeichen);
  cbAktiv->setChecked(g.IstAktiv());
  // The participants are filled before the appointments, because filling the appointments ends by
  // copying the last one into the edits and refreshing the actions.
  fillKlientListe();
  fillTerminListe();
  updateColours();
  m_filling = false;
}

void TDlgGruppeMatrix2::fillTerminListe()
{
  const QSignalBlocker block(lbTermine);
  lbTermine->clear();
  const TBOGruppeTerminListe& termine = m_gruppe->TerminListe();
  for (int i = 0; i < termine.Count(); ++i) {
    const TBOGruppeTermin* t = termine.Termin(i);
    lbTermine->addItem(QStringLiteral("%1   %2").arg(
        TMatrixModel::DatumText(t->Datum),
        anzahl(t->Einheit, QStringLiteral("Einheit"), QStringLiteral("Einheiten"), QStringLiteral("0 Einheiten"))));
    // Each added row becomes current, so the last appointment ends up selected.
    lbTermine->setCurrentRow(i);
  }
  // No appointments show as "0 Termine" here, unlike the grid's corner.
  lblTerminAnzahl->setText(termine.Count() == 1 ? QStringLiteral("1 Termin")
                                                : QStringLiteral("%1 Termine").arg(termine.Count()));
  selectTermin();
}

void TDlgGruppeMatrix2::fillKlientListe()
{
  const QSignalBlocker block(lbKlienten);
  lbKlienten->clear();
  const TBOKlientGruppeList& klienten = m_gruppe->KlientListe();
  for (int i = 0; i < klienten.Count(); ++i) {
    auto* item = new QListWidgetItem(klienten.Klient(i)->Name, lbKlienten);
    // Each entry keeps the key of its participant record, which klientenMoved uses to find the new
    // order.
    item->setData(Qt::UserRole, klienten.Items(i)->Id());
  }
  lblTeilnehmerAnzahl->setText(QStringLiteral("%1 Teilnehmer").arg(klienten.Count()));
}

int TDlgGruppeMatrix2::selectedTerminIndex() const
{
  const int row = lbTermine->currentRow();
  // -1 when nothing is selected or the row lies past the group's appointments.
  return row >= 0 && row < m_gruppe->TerminListe().Count() ? row : -1;
}

void TDlgGruppeMatrix2::selectTermin()
{
  const int index = selectedTerminIndex();
  if (index < 0)
    return;
  const TBOGruppeTermin* t = m_gruppe->TerminListe().Termin(index);
  edDatum->setText(TMatrixModel::DatumText(t->Datum));
  edEinheit->setText(QString::number(t->Einheit));
  // The date edit is checked again, so its look matches the loaded date.
  m_terminChecker.CheckEdit(edDatum);
  UpdateActions();
}

void TDlgGruppeMatrix2::updateColours()
{
  // A required field left empty gets a fixed highlight colour in both base and button roles; a
  // filled one goes back to the application palette.
  auto paint = [](QWidget* w, bool missing) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, missing ? QColor(0xFF, 0xC0, 0xC0) : QApplication::palette().color(QPalette::Base));
    p.setColor(QPalette::Button, missing ? QColor(0xFF, 0xC0, 0xC0) : QApplication::palette().color(QPalette::Button));
    w->setPalette(p);
  };
  // The required fields are the name, the kind and the leader; UpdateActions asks for the same
  // three before the panel may close.
  paint(edBezeichnung, edBezeichnung->text().trimmed().isEmpty());
  paint(edGruppeArt, edGruppeArt->currentIndex() < 0);
  paint(edLeiter, edLeiter->currentIndex() < 0);
}

void TDlgGruppeMatrix2::panelChanged()
{
  if (m_filling)
    return;
  m_panelDirty = true;
  updateColours();
  UpdateActions();
}

// Everything typed into the panel goes into a copy of the group, which
// replaces the shown one only once it is stored: a failed save keeps the input.
void TDlgGruppeMatrix2::PanelAccept()
{
  auto g = m_gruppe->CloneAs<TBOGruppeInformation>();
  g->SetKurzbezeichnung(edBezeichnung->text().trimmed());
  // Kind and leader are stored with the names shown, so the value labels need no new load.
  g->SetGruppeArtId(GetSelectedId(edGruppeArt));
  g->GruppeArtName = edGruppeArt->currentText();
  g->SetBetreuerId(GetSelectedId(edLeiter));
  g->BetreuerName = edLeiter->currentText();
  g->LaufzeitVon = edLaufzeitVon->text();
  g->LaufzeitBis = edLaufzeitBis->text();
  g->Wochentage = edWochentage->text();
  g->Uhrzeit = edUhrzeit->text();
  g->Namenskurzzeichen = edKurzzeichen->text();
  g->SetIstAktiv(cbAktiv->isChecked());
  TEnumerateForGruppeInformation filter;
  filter.CreateInit(g.get(), TActiveStatus::asAll);
  const TBOAnwender* user = &GlobalState().AktuellerAnwender();
  layer().Execute([&] {
    // After the save, appointments and participants are read again into the copy, so they carry
    // the keys the database gave them.
    layer().Save(*g);
    layer().EnumerateFiltered(TBOGruppeTermin::StaticClass(), &filter, g->TerminListe(), user);
    layer().EnumerateFiltered(TBOKlientGruppe::StaticClass(), &filter, g->KlientListe(), user);
  });
  g->SetKlientListeGeladen(true);
  // Only now, after a successful save, does the copy replace the shown group.
  m_gruppe = std::move(g);
  m_panelDirty = false;
  lblArtWert->SetFullText(m_gruppe->GruppeArtName);
  lblLeitungWert->SetFullText(m_gruppe->BetreuerName);
  lblKurzzeichenWert->SetFullText(m_gruppe->Namenskurzzeichen);
  {
    const QSignalBlocker block(cbGruppeInformation);
    const int index = cbGruppeInformation->findData(m_gruppe->Id());
    // The chooser entry takes the new name; sorting can move it, so the entry is looked up again
    // before it is selected.
    cbGruppeInformation->setItemText(index, m_gruppe->Kurzbezeichnung());
    cbGruppeInformation->model()->sort(0);
    cbGruppeInformation->setCurrentIndex(cbGruppeInformation->findData(m_gruppe->Id()));
  }
  m_shownGruppe = m_gruppe->Id();
  fillPanel();
  // The attendance is given the new keys and order, and the counts are redrawn.
  rebuildGrid();
}

void TDlgGruppeMatrix2::PanelCancel()
{
  // Loading again from the database drops everything typed in the panel; the panel stays open on
  // freshly filled fields.
  LoadMatrix();
  m_panelDirty = false;
}

// --- dates ----------------------------------------------------------------------------------------

bool TDlgGruppeMatrix2::dateOk() const
{
  // With the panel closed, the date is never accepted, so no appointment action is enabled.
  if (!m_panelOpen)
    return false;
  // The date is checked with a checker built from the current date only, not the window of
  // m_terminChecker.
  return DateOrInvalid(edDatum, TDateChecker(m_terminChecker.CurrentDate())).isValid();
}

bool TDlgGruppeMatrix2::unitsOk() const
{
  bool ok = false;
  // For example, " 3 " gives 3 and is accepted, while "0" or "x" are refused.
  const int units = edEinheit->text().trimmed().toInt(&ok);
  return dateOk() && ok && units > 0;
}

void TDlgGruppeMatrix2::TerminAdd()
{
  // A partly typed date is completed by m_terminChecker. The appointment exists only in memory
  // until the panel is accepted.
  const QDate datum = m_terminChecker.MakeDateComplete(edDatum->text());
  m_gruppe->AddTermin(edEinheit->text().trimmed().toInt(), datum);
  m_panelDirty = true;
  fillTerminListe();
  rebuildGrid();
  edDatum->setFocus();
}

// The date keeps its name: it names the day it was created for.
void TDlgGruppeMatrix2::TerminEdit()
{
  const int index = selectedTerminIndex();
  if (index < 0)
    return;
  TBOGruppeTermin* t = m_gruppe->TerminListe().Termin(index);
  t->Datum = m_terminChecker.MakeDateComplete(edDatum->text());
  t->Einheit = edEinheit->text().trimmed().toInt();
  // A new date can move the appointment, so the list is re-sorted, and the same appointment is
  // found again by key.
  m_gruppe->TerminListe().SortByDate();
  m_panelDirty = true;
  const int id = t->Id();
  fillTerminListe();
  // An appointment not yet stored has key -1 and is not looked up; the last row stays selected.
  if (id != -1)
    lbTermine->setCurrentRow(m_gruppe->TerminListe().LookupIndexForId(id));
  rebuildGrid();
  edDatum->setFocus();
}

void TDlgGruppeMatrix2::TerminDelete()
{
  const int index = selectedTerminIndex();
  if (index < 0)
    return;
  const TBOGruppeTermin* t = m_gruppe->TerminListe().Termin(index);
  // The question comes only when the appointment has attendances, and it gives their number.
  const int anwesend = m_anwesenheit.AmTermin(t->Id());
  if (anwesend > 0 &&
      QMessageBox::question(
          this, windowTitle(),
          QStringLiteral("Am Termin vom %1 sind %2 eingetragen. Sie werden beim Übernehmen mit "
                         "dem Termin gelöscht.\n\nTermin entfernen?")
              .arg(TMatrixModel::DatumText(t->Datum),
                   anzahl(anwesend, QStringLiteral("Anwesenheit"), QStringLiteral("Anwesenheiten"), QString())),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  m_gruppe->DeleteTermin(t);
  m_panelDirty = true;
  fillTerminListe();
  rebuildGrid();
}

// --- participants --------------------------------------------------------------------------------

void TDlgGruppeMatrix2::addKlientToGruppe(int id, const QString& name)
{
  m_gruppe->AddKlient(id, name);
  fillKlientListe();
  // The new participant is the last entry and becomes selected.
  lbKlienten->setCurrentRow(lbKlienten->count() - 1);
  {
    // The chooser is emptied without signals, then the timer clears the client info under it.
    const QSignalBlocker block(edKlient);
    edKlient->setCurrentIndex(-1);
    edKlient->setEditText(QString());
  }
  TeilnehmerSelectionTimer->start();
  edKlient->setFocus();
  m_panelDirty = true;
  rebuildGrid();
}

void TDlgGruppeMatrix2::TeilnehmerAdd()
{
  // Only an entry named exactly by the chooser's text can be added.
  const int index = namedIndex(edKlient);
  if (index < 0)
    return;
  addKlientToGruppe(edKlient->itemData(index).toInt(), edKlient->itemText(index));
}

void TDlgGruppeMatrix2::TeilnehmerDelete()
{
  const int row = lbKlienten->currentRow();
  if (row < 0 || row >= m_gruppe->KlientListe().Count())
    return;
  const TBOKlientGruppe* k = m_gruppe->KlientListe().Klient(row);
  const int anwesend = m_anwesenheit.VonKlient(k->Id());
  if (anwesend > 0 &&
      QMessageBox::question(this, windowTitle(),
                            QStringLiteral("%1 hat in dieser Gruppe %2. Sie werden beim Übernehmen gelöscht.\n\n"
                                           "Teilnehmer entfernen?")
                                .arg(k->Name, anzahl(anwesend, QStringLiteral("Anwesenheit"),
                                                     QStringLiteral("Anwesenheiten"), QString())),
                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  m_gruppe->DeleteKlient(k);
  fillKlientListe();
  // The selection stays on the same row, or moves to the new last row when the last one was
  // removed.
  lbKlienten->setCurrentRow(qMin(row, lbKlienten->count() - 1));
  m_panelDirty = true;
  rebuildGrid();
}

void TDlgGruppeMatrix2::KlientUp()
{
  moveKlient(-1);
}

void TDlgGruppeMatrix2::KlientDown()
{
  moveKlient(1);
}

// The selected participant one place up (-1) or down (+1).
void TDlgGruppeMatrix2::moveKlient(int step)
{
  const int row = lbKlienten->currentRow();
  const int to = row + step;
  // Steps past either end are ignored; for example, row 0 with step -1 gives -1.
  if (row < 0 || to < 0 || to >= lbKlienten->count())
    return;
  m_gruppe->MoveKlient(row, to);
  fillKlientListe();
  lbKlienten->setCurrentRow(to);
  m_panelDirty = true;
}

// After a line was dragged: the participants take the order of the list.
void TDlgGruppeMatrix2::klientenMoved()
{
  for (int i = 0; i < lbKlienten->count(); ++i) {
    // Each list position i takes the participant whose key is there, moved from wherever it
    // stands. Earlier positions are already in place, so one pass puts the whole order right. For
    // example, keys A B C dragged to C A B: C moves from 2 to 0, then A and B already fit.
    const int from = m_gruppe->KlientListe().LookupIndexForId(lbKlienten->item(i)->data(Qt::UserRole).toInt());
    if (from != i)
      m_gruppe->MoveKlient(from, i);
  }
  // The participants are numbered again in their new order, and the list counts as loaded.
  m_gruppe->KlientListe().Renumber();
  m_gruppe->SetKlientListeGeladen(true);
  m_panelDirty = true;
  UpdateActions();
}

void TDlgGruppeMatrix2::QuickCreate()
{
  createKlient(false);
}

void TDlgGruppeMatrix2::FullCreate()
{
  createKlient(true);
}

// A new client from the typed name, chosen in the pick list and, when not yet there, made a participant.
void TDlgGruppeMatrix2::createKlient(bool vollanlage)
{
  QString name = edKlient->currentText();
  // The typed name is passed to the creation dialog, built as a full or a quick form; -1 comes
  // back when no client was made.
  const int id = TDlgActivateInactiveKlients::CreateNewClientAndGetId(
      this, name, true,
      vollanlage ? TDlgKlientBase::FactoryOf<TDlgKlientStammdaten>()
                 : TDlgKlientBase::FactoryOf<TDlgKlientQuickCreate>());
  if (id == -1) {
    edKlient->setFocus();
    return;
  }
  AddToComboBox(edKlient, id, name);
  SelectInComboBox(edKlient, id);
  // A client who already takes part is only chosen, not added twice.
  if (!m_gruppe->KlientListe().ExistsId(id))
    addKlientToGruppe(id, name);
}

void TDlgGruppeMatrix2::updateTeilnehmerInfo()
{
  const int id = namedId(edKlient);
  // Without a named client, the four info lines are cleared.
  if (id == -1) {
    for (TElidedLabel* l : {lblGeburtsdatum, lblTelefon, lblSemester, lblStudienrichtung})
      l->SetFullText(QString());
    UpdateActions();
    return;
  }
  TBOKlientShort k;
  k.SetId(id);
  layer().Execute([&] { layer().Load(k); });
  // The study state gives the semester text and decides whether the main field of study is shown.
  const klient::TStudienstand stand = klient::Studienstand(k.StudienStatus, k.StudiumBeginn);
  lblGeburtsdatum->SetFullText(k.Geburtsdatum.isValid()
                                   ? QStringLiteral("Geboren am %1").arg(TMatrixModel::DatumText(k.Geburtsdatum))
                                   : QString());
  QString telefon = k.Telefon;
  // Line breaks in the phone field become "; ", so several numbers fit one line; for example
  // "a\r\nb" shows "a; b".
  telefon.replace(QLatin1String("\r\n"), QLatin1String("; ")).replace(QLatin1Char('\n'), QLatin1String("; "));
  lblTelefon->SetFullText(telefon.isEmpty() ? QString() : QStringLiteral("Telefon %1").arg(telefon));
  lblSemester->SetFullText(stand.Text);
  lblStudienrichtung->SetFullText(stand.MitHauptrichtung ? k.Hauptrichtung : QString());
  UpdateActions();
}

// --- export and copy -----------------------------------------------------------------------------

QList<QStringList> TDlgGruppeMatrix2::MatrixRows() const
{
  const TMatrixModel& model = Matrix->Model();
  // The first row is "Teilnehmer" followed by each appointment as "date (units)".
  QStringList header{QStringLiteral("Teilnehmer")};
  for (const TMatrixModel::TSpalte& s : model.Spalten())
    header << QStringLiteral("%1 (%2)").arg(TMatrixModel::DatumText(s.Datum)).arg(s.Einheit);
  QList<QStringList> rows{header};
  for (int r = 0; r < model.rowCount(); ++r) {
    QStringList row{model.Zeilen()[r]};
    // Each later row is a name followed by "X" or empty, cell by cell, as the grid shows it.
    for (int c = 0; c < model.columnCount(); ++c)
      row << (model.Mark(r, c) ? QStringLiteral("X") : QString());
    rows << row;
  }
  return rows;
}

void TDlgGruppeMatrix2::CopyToClipboard() const
{
  const QList<QStringList> rows = MatrixRows();
  // The same table goes to the clipboard as plain text and as HTML.
  SetClipboardTextAndHtml(TableToText(rows), TableToHtml(rows));
}

void TDlgGruppeMatrix2::Export()
{
  // The group's data, participants and appointments come from the loaded group in list order, the
  // same order the grid rows and columns use.
  const TBOGruppeInformation& g = *m_gruppe;
  TGruppenliste liste;
  liste.GruppeArtName = g.GruppeArtName;
  liste.Kurzbezeichnung = g.Kurzbezeichnung();
  liste.LaufzeitVon = g.LaufzeitVon;
  liste.LaufzeitBis = g.LaufzeitBis;
  liste.Wochentage = g.Wochentage;
  liste.Uhrzeit = g.Uhrzeit;
  liste.BetreuerName = g.BetreuerName;
  liste.Namenskurzzeichen = g.Namenskurzzeichen;
  for (int i = 0; i < g.KlientListe().Count(); ++i) {
    const TBOKlientGruppe* k = g.KlientListe().Klient(i);
    liste.Teilnehmer << TGruppenlisteTeilnehmer{k->Nachname, k->Vorname,         k->TelefonNummer,
                                                k->Nummer,   k->Studienrichtung, k->Semester};
  }
  for (int j = 0; j < g.TerminListe().Count(); ++j)
    liste.Termine << TGruppenlisteTermin{g.TerminListe().Termin(j)->Datum, g.TerminListe().Termin(j)->Einheit};
  // What the grid shows, marks not yet written included.
  const TMatrixModel& model = Matrix->Model();
  for (int i = 0; i < model.rowCount(); ++i)
    for (int j = 0; j < model.columnCount(); ++j)
      if (model.Mark(i, j))
        liste.Anwesenheit << qMakePair(i, j);
  liste.Exportieren(this);
}

// --- state ------------------------------------------------------------------------------------------

QString TDlgGruppeMatrix2::GetDirtyReasonString() const
{
  // The open panel is named first, ahead of unwritten marks.
  if (m_panelOpen)
    return QStringLiteral("Die Informationsseite ist geöffnet");
  if (m_anwesenheit.IsDirty())
    return QStringLiteral("Änderungen wurden noch nicht übernommen oder verworfen.");
  return TDlgBase::GetDirtyReasonString();
}

void TDlgGruppeMatrix2::UpdateActions()
{
  const bool open = m_panelOpen;
  const bool gruppe = GruppeId() != -1;
  const bool units = unitsOk();
  ActLoadMatrix->setEnabled(gruppe && !open);
  // Writing needs a named group, unwritten marks and a closed panel.
  ActWriteToDatabase->setEnabled(gruppe && m_anwesenheit.IsDirty() && !open);
  ActExport->setEnabled(gruppe && !open);
  ActCopy->setEnabled(m_gruppe->Id() != -1 && !open);
  for (QAction* a : {ActShowPanel, ActShowInformation, ActShowTermine, ActShowTeilnehmer})
    a->setEnabled(gruppe && !m_anwesenheit.IsDirty());
  // The panel closes only when nothing is left to accept and the name, kind and leader are filled.
  ActHidePanel->setEnabled(!m_panelDirty && !edBezeichnung->text().trimmed().isEmpty() &&
                           edGruppeArt->currentIndex() >= 0 && edLeiter->currentIndex() >= 0);
  ActPanelAccept->setEnabled(m_panelDirty);
  ActPanelCancel->setEnabled(m_panelDirty);
  // An appointment is added only from the appointment page, with a valid date and units of at
  // least 1; unitsOk already requires an open panel.
  ActTerminAdd->setEnabled(units && pcInfo->currentIndex() == pgTermine);
  ActTerminEdit->setEnabled(selectedTerminIndex() >= 0 && units);
  ActTerminDelete->setEnabled(open && selectedTerminIndex() >= 0);
  const int klient = namedId(edKlient);
  // A participant is added only when the chooser names a client who is not yet in the group.
  ActTeilnehmerAdd->setEnabled(open && pcInfo->currentIndex() == pgTeilnehmer && klient != -1 &&
                               !m_gruppe->KlientListe().ExistsId(klient));
  ActTeilnehmerDelete->setEnabled(open && lbKlienten->currentRow() >= 0);
  const bool mayCreate = GlobalState().Berechtigungen().HasRight(velmora::Right::Klienten);
  // A client is created only when the typed text names no listed client, and only with the right
  // Klienten.
  ActQuickCreate->setEnabled(open && klient == -1 && mayCreate);
  ActFullCreate->setEnabled(open && klient == -1 && mayCreate);
  // A new group needs typed text that names no listed group.
  ActCreateGroup->setEnabled(!open && !gruppe && !cbGruppeInformation->currentText().trimmed().isEmpty());
  ActCopyGroup->setEnabled(!open && gruppe && m_gruppe->Id() != -1);
  ActDeleteGroup->setEnabled(!open && gruppe && m_gruppe->Id() != -1);
  // Up needs a row below the first; down needs a row above the last.
  ActKlientUp->setEnabled(open && lbKlienten->currentRow() > 0);
  ActKlientDown->setEnabled(open && lbKlienten->currentRow() >= 0 &&
                            lbKlienten->currentRow() + 1 < lbKlienten->count());
  // The toggle button follows whichever action it would trigger, and its text tells which way it
  // works.
  btnPanel->setEnabled(open ? ActHidePanel->isEnabled() : ActShowPanel->isEnabled());
  btnPanel->setText(open ? QStringLiteral("Informationsseite schließen") : QStringLiteral("Informationsseite"));
}

void TDlgGruppeMatrix2::keyPressEvent(QKeyEvent* event)
{
  // Escape closes the panel when it holds nothing unsaved.
  if (event->key() == Qt::Key_Escape && m_panelOpen) {
    // Escape is consumed while the panel is open, even when the panel cannot close.
    if (ActHidePanel->isEnabled())
      ActHidePanel->trigger();
    return;
  }
  TDlgBase::keyPressEvent(event);
}

bool TDlgGruppeMatrix2::eventFilter(QObject* watched, QEvent* event)
{
  // F3 in the client chooser opens the client search; the key is consumed so the chooser does not
  // see it.
  if (watched == edKlient && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
    Guarded([this] { TDlgKlientenSuche::Execute(this, edKlient); });
    return true;
  }
  return TDlgBase::eventFilter(watched, event);
}

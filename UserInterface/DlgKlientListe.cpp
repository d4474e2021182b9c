/*
 * Shows the clients' master data as a list. Filtering is done in memory, and the list can be
 * extended, edited and pruned. TDlgKlientListe reads all clients the current user may see into
 * m_klienten and sorts them by name. ApplyFilter passes the matching rows to TKlientListModel,
 * which holds only pointers into m_klienten, so every reload empties the model before the list is
 * refilled. Any change to the nine masks or the two tab bars filters again at once. Adding,
 * editing and deleting each end with a reload, which may reselect a client by key.
 * TDlgKlientenSuche instead searches the database by one pattern after a 500 ms pause and returns
 * the chosen key, optionally adding it to a combo box.
 */
#include "UserInterface/DlgKlientListe.h"

#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/KlientFilters.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKlientBase.h"
#include "UserInterface/DlgKlientStammdaten.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The order of these headers is the order of the cases in TKlientListModel::data and of
// kStartWidths; the column count is taken from this list.
const QStringList kColumns = {QStringLiteral("Nummer"),   QStringLiteral("Nachname"),
                              QStringLiteral("Vorname"),  QStringLiteral("Pseudonym"),
                              QStringLiteral("Betreuer"), QStringLiteral("Letzter Betreuer"),
                              QStringLiteral("Kennwort")};
const int kStartWidths[] = {64, 162, 124, 127, 106, 64, 64};

}  // namespace

// ---------------------------------------------------------------------------
// TKlientListModel

int TKlientListModel::rowCount(const QModelIndex& parent) const
{
  // The model is a flat table: a valid parent has no children.
  return parent.isValid() ? 0 : int(m_rows.size());
}

int TKlientListModel::columnCount(const QModelIndex& parent) const
{
  return parent.isValid() ? 0 : int(kColumns.size());
}

QVariant TKlientListModel::data(const QModelIndex& index, int role) const
{
  if (role != Qt::DisplayRole || !index.isValid())
    return {};
  // The pointer points into TDlgKlientListe's m_klienten and is only valid until that list is read
  // again.
  const TBOKlientForList* k = m_rows[size_t(index.row())];
  switch (index.column()) {
    case 0: return k->Nummer;
    case 1: return k->Nachname;
    case 2: return k->Vorname;
    case 3: return k->Pseudonym;
    case 4: return k->Betreuer;
    case 5: return k->LetzterBetreuer;
    case 6: return k->Kennwort;
  }
  return {};
}

QVariant TKlientListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
  // Other roles, vertical headers and out-of-range sections are handled by the base class.
  if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < kColumns.size())
    return kColumns[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

void TKlientListModel::SetRows(std::vector<TBOKlientForList*> rows)
{
  // The reset makes attached views drop their cached indexes and current row before the pointers
  // change.
  beginResetModel();
  m_rows = std::move(rows);
  endResetModel();
}

TBOKlientForList* TKlientListModel::Row(int row) const
{
  return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)] : nullptr;
}

int TKlientListModel::RowOf(int id) const
{
  // A linear search by key; -1 when the client was filtered out or is no longer there.
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i]->Id() == id)
      return int(i);
  return -1;
}

// ---------------------------------------------------------------------------
// TDlgKlientListe

TDlgKlientListe::TDlgKlientListe(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgKlientListe"));
  setWindowTitle(QStringLiteral("Stammdaten der Klienten"));
  setModal(true);

  Grid = new QTableView(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  m_model = new TKlientListModel(this);
  Grid->setModel(m_model);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  Grid->horizontalHeader()->setStretchLastSection(true);
  // The loop takes its bound from kColumns, so kStartWidths must hold at least as many entries
  // (seven).
  for (int i = 0; i < kColumns.size(); ++i)
    Grid->setColumnWidth(i, kStartWidths[i]);

  auto mask = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setClearButtonEnabled(true);
    // Every keystroke filters again without a timer, because only the loaded list in memory is
    // searched.
    connect(e, &QLineEdit::textChanged, this, [this] { ApplyFilter(); });
    return e;
  };
  edNummer = mask("edNummer");
  edNachname = mask("edNachname");
  edVorname = mask("edVorname");
  edPseudonym = mask("edPseudonym");
  edBetreuer = mask("edBetreuer");
  edLetzterBetreuer = mask("edLetzterBetreuer");
  edKennwort = mask("edKennwort");
  edTelefon = mask("edTelefon");
  edEmail = mask("edEmail");

  tcStatus = new QTabBar(this);
  tcStatus->setObjectName(QStringLiteral("tcStatus"));
  tcStatus->setExpanding(false);
  // Masks uses the tab index directly as the status mask, so this order is the order of those
  // values.
  for (const char* caption : {"&Alle Klienten", "Nur a&ktive Klienten", "Nur &inaktive Klienten"})
    tcStatus->addTab(QString::fromUtf8(caption));
  tcGeschlecht = new QTabBar(this);
  tcGeschlecht->setObjectName(QStringLiteral("tcGeschlecht"));
  tcGeschlecht->setExpanding(false);
  // Masks casts the tab index to TFilterGeschlechtMask, so this order is that type's order.
  for (const char* caption : {"All&e", "&männlich", "&weiblich", "&divers", "keine Angabe"})
    tcGeschlecht->addTab(QString::fromUtf8(caption));
  connect(tcStatus, &QTabBar::currentChanged, this, [this] { ApplyFilter(); });
  connect(tcGeschlecht, &QTabBar::currentChanged, this, [this] { ApplyFilter(); });

  btnHinzufuegen = new QPushButton(QStringLiteral("&Hinzufügen..."), this);
  btnHinzufuegen->setObjectName(QStringLiteral("btnHinzufuegen"));
  btnHinzufuegen->setToolTip(QStringLiteral("Neuen Klienten hinzufügen"));
  btnBearbeiten = new QPushButton(QStringLiteral("&Bearbeiten"), this);
  btnBearbeiten->setObjectName(QStringLiteral("btnBearbeiten"));
  btnBearbeiten->setToolTip(QStringLiteral("Ausgewählten Klienten bearbeiten"));
  btnLoeschen = new QPushButton(QStringLiteral("&Löschen"), this);
  btnLoeschen->setObjectName(QStringLiteral("btnLoeschen"));
  btnSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
  btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));

  // The masks in two rows below the grid, each with its caption above it.
  auto* masks = new QGridLayout;
  masks->setVerticalSpacing(2);
  const QList<QPair<QString, QLineEdit*>> cells = {
      {QStringLiteral("N&ummer"), edNummer},     {QStringLiteral("&Nachname"), edNachname},
      {QStringLiteral("&Vorname"), edVorname},   {QStringLiteral("&Pseudonym"), edPseudonym},
      {QStringLiteral("Be&treuer"), edBetreuer}, {QStringLiteral("&Letzter Betreuer"), edLetzterBetreuer},
      {QStringLiteral("&Kennwort"), edKennwort}, {QStringLiteral("Tele&fon"), edTelefon},
      {QStringLiteral("E-mail"), edEmail}};
  for (int i = 0; i < cells.size(); ++i) {
    // The first five masks take caption row 0 and edit row 1; the other four take rows 2 and 3.
    // For example, i = 7 (Telefon) goes to row 2, column 2, with its edit in row 3.
    const int row = i < 5 ? 0 : 2, column = i < 5 ? i : i - 5;
    masks->addWidget(klient::Caption(this, cells[i].first, cells[i].second), row, column);
    masks->addWidget(cells[i].second, row + 1, column);
  }
  for (int c = 0; c < 5; ++c)
    masks->setColumnStretch(c, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnHinzufuegen);
  buttons->addWidget(btnBearbeiten);
  buttons->addWidget(btnLoeschen);
  buttons->addStretch(1);
  buttons->addWidget(btnSchliessen);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(masks);
  layout->addWidget(tcStatus);
  layout->addWidget(tcGeschlecht);
  layout->addLayout(buttons);
  resize(820, 600);

  // The selection model exists only once setModel has been called, so this connection comes after
  // it.
  connect(Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateButtons(); });
  connect(Grid, &QTableView::doubleClicked, this, [this] { Guarded([this] { Bearbeiten(); }); });
  connect(btnHinzufuegen, &QPushButton::clicked, this, [this] { Guarded([this] { Hinzufuegen(); }); });
  connect(btnBearbeiten, &QPushButton::clicked, this, [this] { Guarded([this] { Bearbeiten(); }); });
  connect(btnLoeschen, &QPushButton::clicked, this, [this] { Guarded([this] { Loeschen(); }); });
  connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
  // As a widget shortcut, Ctrl+C copies the grid only while the grid has focus, so copying text in
  // the masks still works.
  auto* copy = new QShortcut(QKeySequence::Copy, Grid, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [this] { CopyToClipboard(); });
  updateButtons();
}

void TDlgKlientListe::FirstTimeFullyVisible()
{
  TDlgBase::FirstTimeFullyVisible();
  // The stored grid settings are applied first, and then the columns are fitted to the contents.
  GlobalState().LoadGridSetting(Grid);
  klient::FitColumnsToContents(Grid);
  edNachname->setFocus();
}

void TDlgKlientListe::changeEvent(QEvent* event)
{
  TDlgBase::changeEvent(event);
  if (event->type() == QEvent::FontChange && Grid)
    klient::FitColumnsToContents(Grid);
}

void TDlgKlientListe::hideEvent(QHideEvent* event)
{
  // The grid layout is saved on each hide, before the base class handles the event.
  Guarded([this] { GlobalState().SaveGridSetting(Grid); });
  TDlgBase::hideEvent(event);
}

void TDlgKlientListe::LoadFromDatabase()
{
  // -1 selects no particular client; ApplyFilter has already made the first row current.
  reload(-1);
}

void TDlgKlientListe::reload(int selectId)
{
  TEnumerateFilterForKlientList filter;
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  // The model is emptied first because EnumerateFiltered refills m_klienten, which the model's
  // pointers point into.
  m_model->SetRows({});
  layer.Execute([&] {
    layer.EnumerateFiltered(TBOKlientForList::StaticClass(), &filter, m_klienten, &GlobalState().AktuellerAnwender());
  });
  // Order matters: sort, then filter into the model, then reselect, so that the row found by
  // SelectKlient is in the final order.
  m_klienten.SortByName();
  ApplyFilter();
  SelectKlient(selectId);
}

TKlientListMasks TDlgKlientListe::Masks() const
{
  TKlientListMasks m;
  m.Nummer = edNummer->text();
  m.Vorname = edVorname->text();
  m.Nachname = edNachname->text();
  m.Pseudonym = edPseudonym->text();
  m.Betreuer = edBetreuer->text();
  m.LetzterBetreuer = edLetzterBetreuer->text();
  m.Kennwort = edKennwort->text();
  m.Telefon = edTelefon->text();
  m.Email = edEmail->text();
  // currentIndex is -1 while a tab bar has no tabs, so it is clamped to the first value.
  m.Geschlecht = TFilterGeschlechtMask(qMax(0, tcGeschlecht->currentIndex()));
  m.Status = qMax(0, tcStatus->currentIndex());
  return m;
}

void TDlgKlientListe::ApplyFilter()
{
  std::vector<TBOKlientForList*> rows;
  rows.reserve(size_t(m_klienten.Count()));
  m_klienten.Enumerate(Masks(), [&](int, TBOKlientForList& k) { rows.push_back(&k); });
  // This is worked out before the vector is moved into the model.
  const bool one = rows.size() == 1;
  m_model->SetRows(std::move(rows));
  klient::FitColumnsToContents(Grid);
  // With at least one match, the first row becomes current, so the Bearbeiten and Löschen buttons
  // are enabled.
  if (m_model->rowCount() > 0)
    Grid->setCurrentIndex(m_model->index(0, 0));
  // A beep signals that the masks have narrowed the list to exactly one client.
  if (one)
    QApplication::beep();
  updateButtons();
}

TBOKlientForList* TDlgKlientListe::CurrentKlient() const
{
  return m_model->Row(Grid->currentIndex().row());
}

void TDlgKlientListe::SelectKlient(int id)
{
  const int row = m_model->RowOf(id);
  if (row >= 0)
    Grid->setCurrentIndex(m_model->index(row, 0));
}

void TDlgKlientListe::updateButtons()
{
  const bool current = CurrentKlient() != nullptr;
  btnBearbeiten->setEnabled(current);
  btnLoeschen->setEnabled(current);
}

void TDlgKlientListe::Hinzufuegen()
{
  TDlgKlientStammdaten::Execute(this, -1, 0);
  // The list is read again after the dialog closes, whatever the user did there.
  reload(-1);
}

void TDlgKlientListe::Bearbeiten()
{
  const TBOKlientForList* k = CurrentKlient();
  if (!k)
    return;
  // The key is copied before the dialog and the reload, because the reload leaves k pointing at
  // old data.
  const int id = k->Id();
  TDlgKlientStammdaten::Execute(this, id, 0);
  reload(id);
}

void TDlgKlientListe::Loeschen()
{
  TBOKlientForList* k = CurrentKlient();
  if (!k || !ConfirmDelete(*k))
    return;
  // Deletion works on a copy, so doomed stays valid on its own when the reload refills m_klienten.
  auto doomed = k->CloneAs<TBOKlientForList>();
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  try {
    layer.Execute([&] { layer.Delete(*doomed); });
  } catch (...) {
    // The argument is evaluated before the reload runs. The list is read again with the client
    // still selected, and the error is passed on.
    reload(doomed->Id());
    throw;
  }
  reload(-1);
}

void TDlgKlientListe::CopyToClipboard() const
{
  SetClipboardTextAndHtml(StringGridToText(Grid), StringGridToHtml(Grid));
}

// ---------------------------------------------------------------------------
// TDlgKlientenSuche

TDlgKlientenSuche::TDlgKlientenSuche(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgKlientenSuche"));
  setWindowTitle(QStringLiteral("Klientensuche"));
  setModal(true);
  edPattern = new QLineEdit(this);
  edPattern->setObjectName(QStringLiteral("edPattern"));
  // Uses the maximum length LimitToColumn applies to the pattern field.
  LimitToColumn(edPattern, 253);  // with a % at either end it still fits a name column
  Grid = new QTableWidget(0, 1, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels({QStringLiteral("Name")});
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->verticalHeader()->hide();
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  btnAuswaehlen = new QPushButton(QStringLiteral("Auswählen"), this);
  btnAuswaehlen->setObjectName(QStringLiteral("btnAuswaehlen"));
  btnAuswaehlen->setDefault(true);
  btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
  Timer = new QTimer(this);
  Timer->setSingleShot(true);
  Timer->setInterval(500);

  auto* top = new QHBoxLayout;
  top->addWidget(klient::Caption(this, QStringLiteral("&Suche nach"), edPattern));
  top->addWidget(edPattern, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnAuswaehlen);
  buttons->addWidget(btnAbbrechen);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  resize(460, 380);

  edPattern->installEventFilter(this);
  // As in TDlgKlientLetzterBetreuer, typing restarts a single-shot timer, so one database search
  // runs 500 ms after the last key.
  connect(edPattern, &QLineEdit::textChanged, Timer, qOverload<>(&QTimer::start));
  connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { Search(); }); });
  connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] {
    if (SelectedId() != -1)
      accept();
  });
  connect(btnAuswaehlen, &QPushButton::clicked, this, [this] {
    if (SelectedId() != -1)
      accept();
  });
  connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  btnAuswaehlen->setEnabled(false);
}

int TDlgKlientenSuche::Execute(QWidget* owner, QComboBox* box)
{
  auto dlg = Create<TDlgKlientenSuche>(owner);
  if (dlg->exec() != QDialog::Accepted)
    return -1;
  const int id = dlg->SelectedId();
  // The combo box is optional; when given, the chosen client is added to it and selected.
  if (box && id != -1) {
    AddToComboBox(box, id, dlg->SelectedName());
    SelectInComboBox(box, id);
  }
  return id;
}

void TDlgKlientenSuche::Search()
{
  Timer->stop();
  // Results and rows are cleared first, so an empty pattern gives an empty grid and a disabled
  // Auswählen button without a query.
  m_result.Clear();
  Grid->setRowCount(0);
  if (!edPattern->text().isEmpty()) {
    TEnumerateFilterForKlientenSuche filter;
    filter.SetPattern(edPattern->text());
    TDatabaseLayer& layer = *TDatabaseLayer::Current();
    layer.Execute([&] {
      layer.EnumerateFiltered(TBOKlientForList::StaticClass(), &filter, m_result, &GlobalState().AktuellerAnwender());
    });
  }
  Grid->setRowCount(m_result.Count());
  for (int i = 0; i < m_result.Count(); ++i) {
    const auto* k = m_result.At<TBOKlientForList>(i);
    Grid->setItem(
        i, 0,
        new QTableWidgetItem(
            QStringLiteral("%1 %2: %3 (%4)").arg(k->Vorname, k->Nachname, k->Nummer, k->Pseudonym).trimmed()));
  }
  if (m_result.Count() > 0)
    Grid->selectRow(0);
  btnAuswaehlen->setEnabled(m_result.Count() > 0);
}

int TDlgKlientenSuche::SelectedId() const
{
  const int row = Grid->currentRow();
  return row >= 0 && row < m_result.Count() ? m_result.Items(row)->Id() : -1;
}

QString TDlgKlientenSuche::SelectedName() const
{
  const int row = Grid->currentRow();
  if (row < 0 || row >= m_result.Count())
    return QString();
  const auto* k = m_result.At<TBOKlientForList>(row);
  // The name for the combo box is built by FormatKlientName with the global KlientNurAlsNummer
  // setting, so it can differ from the grid text.
  return FormatKlientName(k->Vorname, k->Nachname, k->Nummer, k->Pseudonym, GlobalState().KlientNurAlsNummer());
}

bool TDlgKlientenSuche::eventFilter(QObject* watched, QEvent* event)
{
  // The arrows move through the results while the caret stays in the pattern.
  if (watched == edPattern && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      // As in the counsellor dialog, the move stops at the first and last row, and the key is
      // always consumed.
      const int row = Grid->currentRow() + (key == Qt::Key_Down ? 1 : -1);
      if (row >= 0 && row < Grid->rowCount())
        Grid->selectRow(row);
      return true;
    }
  }
  return TDlgBase::eventFilter(watched, event);
}

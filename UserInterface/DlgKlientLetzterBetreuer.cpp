/*
 * Lets the user pick a client by first name, family name and counsellor name, and returns that
 * client's key. Each keystroke in the three fields restarts a 500 ms single-shot timer. When the
 * timer fires, the list is emptied and, if any field holds text, Refresh reads the matching
 * clients through m_filter into m_klienten. m_klienten is the state every part shares: showList
 * draws it, GetSelectedId indexes it by grid row, and both accept paths require it to be
 * non-empty. The Up and Down keys pressed in a field move the grid's current row.
 */
#include "UserInterface/DlgKlientLetzterBetreuer.h"

#include "BusinessObjects/BOKlient.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKlientBase.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

TDlgKlientLetzterBetreuer::TDlgKlientLetzterBetreuer(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgKlientLetzterBetreuer"));
  setWindowTitle(QStringLiteral("Klientenauswahl nach letztem Betreuer"));
  setModal(true);

  auto* fields = new QSplitter(Qt::Horizontal, this);
  fields->setObjectName(QStringLiteral("pnFilter"));
  fields->setChildrenCollapsible(false);
  // Builds one captioned column of the splitter and installs the dialog as event filter, so that
  // Up and Down in the field reach eventFilter.
  auto field = [&](const char* name, const QString& caption) {
    auto* cell = new QWidget(fields);
    auto* edit = new QLineEdit(cell);
    edit->setObjectName(QString::fromLatin1(name));
    LimitToColumn(edit, 200);
    auto* l = new QVBoxLayout(cell);
    l->setContentsMargins(0, 0, 4, 0);
    l->setSpacing(2);
    l->addWidget(klient::Caption(cell, caption, edit));
    l->addWidget(edit);
    fields->addWidget(cell);
    edit->installEventFilter(this);
    return edit;
  };
  edVorname = field("edVorname", QStringLiteral("&Vorname"));
  edNachname = field("edNachname", QStringLiteral("&Nachname"));
  edBetreuer = field("edBetreuer", QStringLiteral("&Betreuer"));

  // The grid starts with one row, and showList never goes below one, so setCurrentCell(0, 0)
  // always has a cell to land on.
  gdKlientenliste = new QTableWidget(1, 3, this);
  gdKlientenliste->setObjectName(QStringLiteral("gdKlientenliste"));
  gdKlientenliste->setHorizontalHeaderLabels(
      {QStringLiteral("Name"), QStringLiteral("Betreuer"), QStringLiteral("Datum")});
  gdKlientenliste->verticalHeader()->hide();
  gdKlientenliste->setSelectionBehavior(QAbstractItemView::SelectRows);
  gdKlientenliste->setSelectionMode(QAbstractItemView::SingleSelection);
  gdKlientenliste->setEditTriggers(QAbstractItemView::NoEditTriggers);
  gdKlientenliste->horizontalHeader()->setStretchLastSection(true);
  gdKlientenliste->setColumnWidth(0, 242);
  gdKlientenliste->setColumnWidth(1, 249);
  gdKlientenliste->setColumnWidth(2, 79);

  btnAuswaehlen = new QPushButton(QStringLiteral("Aus&wählen"), this);
  btnAuswaehlen->setObjectName(QStringLiteral("btnAuswaehlen"));
  btnAuswaehlen->setToolTip(QStringLiteral("Gewählten Klienten auswählen"));
  btnAuswaehlen->setDefault(true);
  btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
  btnAbbrechen->setToolTip(QStringLiteral("Auswahl abbrechen"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnAuswaehlen);
  buttons->addWidget(btnAbbrechen);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fields);
  layout->addWidget(gdKlientenliste, 1);
  layout->addLayout(buttons);
  resize(620, 420);

  RefreshTimer = new QTimer(this);
  RefreshTimer->setSingleShot(true);
  RefreshTimer->setInterval(500);
  // Every text change restarts the timer, so typing "Ber" quickly gives one query 500 ms after the
  // last key, not three. qOverload is needed because QTimer::start is overloaded.
  for (QLineEdit* e : {edVorname, edNachname, edBetreuer})
    connect(e, &QLineEdit::textChanged, RefreshTimer, qOverload<>(&QTimer::start));
  connect(RefreshTimer, &QTimer::timeout, this, [this] { timerFired(); });
  connect(gdKlientenliste, &QTableWidget::cellDoubleClicked, this, [this] {
    // A double click on the placeholder row of an empty list does not accept.
    if (!m_klienten.IsEmpty())
      accept();
  });
  connect(btnAuswaehlen, &QPushButton::clicked, this, [this] {
    if (!m_klienten.IsEmpty())
      accept();
  });
  connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  btnAuswaehlen->setEnabled(false);
  // Fills the list once on opening, for example when SelectKlient has put a family name into
  // edNachname.
  RefreshTimer->start();
}

int TDlgKlientLetzterBetreuer::SelectKlient(QWidget* owner, const QString& nachname)
{
  auto dlg = Create<TDlgKlientLetzterBetreuer>(owner);
  dlg->edNachname->setText(nachname);
  // The key is read after exec returns, while dlg still exists; a cancelled dialog gives -1.
  return dlg->exec() == QDialog::Accepted ? dlg->GetSelectedId() : -1;
}

void TDlgKlientLetzterBetreuer::FirstTimeFullyVisible()
{
  TDlgBase::FirstTimeFullyVisible();
  (edNachname->text().isEmpty() ? edNachname : edBetreuer)->setFocus();
}

bool TDlgKlientLetzterBetreuer::RefreshEnabled() const
{
  return !edVorname->text().isEmpty() || !edNachname->text().isEmpty() || !edBetreuer->text().isEmpty();
}

void TDlgKlientLetzterBetreuer::timerFired()
{
  RefreshTimer->stop();
  // Clearing and drawing before the query removes stale rows and disables Auswählen even when all
  // fields are empty and no query runs.
  m_klienten.Clear();
  showList();
  if (RefreshEnabled())
    Guarded([this] { Refresh(); });
}

void TDlgKlientLetzterBetreuer::Refresh()
{
  // Refresh is public, so it checks the fields again itself.
  if (!RefreshEnabled())
    return;
  m_filter.SetVorname(edVorname->text());
  m_filter.SetNachname(edNachname->text());
  m_filter.SetBetreuername(edBetreuer->text());
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  try {
    layer.Execute([&] {
      layer.EnumerateFiltered(TBOKlientLetzterBetreuer::StaticClass(), &m_filter, m_klienten,
                              &GlobalState().AktuellerAnwender());
    });
  } catch (...) {
    // After a failed read the grid shows an empty list instead of partial rows; then the error is
    // passed on.
    m_klienten.Clear();
    showList();
    throw;
  }
  showList();
}

void TDlgKlientLetzterBetreuer::showList()
{
  gdKlientenliste->clearContents();
  gdKlientenliste->setRowCount(qMax(1, m_klienten.Count()));
  for (int i = 0; i < m_klienten.Count(); ++i) {
    const auto* k = m_klienten.At<TBOKlientLetzterBetreuer>(i);
    // trimmed drops the trailing blank when Nummer is empty, so "Berg", "Eva", "" gives "Berg,
    // Eva".
    const QStringList cells{QStringLiteral("%1, %2 %3").arg(k->Nachname, k->Vorname, k->Nummer).trimmed(),
                            k->Betreuername, klient::DateText(k->LetzterKontakt)};
    for (int c = 0; c < cells.size(); ++c)
      gdKlientenliste->setItem(i, c, new QTableWidgetItem(cells[c]));
  }
  gdKlientenliste->setCurrentCell(0, 0);
  klient::FitColumnsToContents(gdKlientenliste);
  btnAuswaehlen->setEnabled(!m_klienten.IsEmpty());
}

int TDlgKlientLetzterBetreuer::GetSelectedId() const
{
  const int row = gdKlientenliste->currentRow();
  // The placeholder row 0 of an empty list gives -1.
  return row >= 0 && row < m_klienten.Count() ? m_klienten.Items(row)->Id() : -1;
}

void TDlgKlientLetzterBetreuer::changeEvent(QEvent* event)
{
  TDlgBase::changeEvent(event);
  // The null check covers a font change that arrives before the constructor has created the grid.
  if (event->type() == QEvent::FontChange && gdKlientenliste)
    klient::FitColumnsToContents(gdKlientenliste);
}

bool TDlgKlientLetzterBetreuer::eventFilter(QObject* watched, QEvent* event)
{
  // The arrows move through the list while the caret stays in the field.
  if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
      // At the first or last row the move is skipped, but the key is still consumed, so the line
      // edit never sees Up or Down.
      const int row = gdKlientenliste->currentRow() + (key == Qt::Key_Down ? 1 : -1);
      if (row >= 0 && row < gdKlientenliste->rowCount())
        gdKlientenliste->setCurrentCell(row, 0);
      return true;
    }
  }
  return TDlgBase::eventFilter(watched, event);
}

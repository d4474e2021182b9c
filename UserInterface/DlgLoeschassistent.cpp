/*
 * Runs a modal four-step wizard on a QStackedWidget that selects records of one category by a
 * cutoff date and optional name prefixes and then sets them inactive or deletes them. The search
 * fills m_gefunden, and m_texte holds its display texts in the same order; list items carry only
 * that index under Qt::UserRole, so moving entries between lists copies no records. TLoeschListe
 * adds a column grid mode and drag and drop restricted to its partner list, and a drop only emits
 * Dropped, after which the wizard moves the selected entries itself and keeps each list sorted.
 * Single sessions skip the deciding step and can only be deleted, and m_gelaufen blocks going back
 * after a run.
 */
#include "UserInterface/DlgLoeschassistent.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using loeschassistent::TAktion;
using loeschassistent::TKategorie;

namespace {

// A private MIME type, so only drags from these lists are recognised at all.
const QString kMime = QStringLiteral("application/x-velmora-loeschliste");

// Indexed by Page, so the order must match the order in which the constructor adds the pages.
const char* const kTitel[] = {"Auswählen", "Filtern", "Entscheiden", "Ausführen"};

// Builds a word-wrapped explanatory label for the top of a page.
QLabel* erklaerung(QWidget* parent, const QString& text)
{
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// ---------------------------------------------------------------------------
// TLoeschListe

namespace {

// Entries as wide as a column of their list, so that one longer than even a
// single column is cut with an ellipsis (its tool tip shows it whole) instead
// of running into the next.
class TSpaltenDelegate : public QStyledItemDelegate {
public:
  explicit TSpaltenDelegate(QListView* list) : QStyledItemDelegate(list), m_list(list) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Applies only in column mode, where a grid is set; the width leaves a small gap within the
    // grid cell, and without a grid the natural width is kept.
    if (m_list->gridSize().isValid())
      size.setWidth(m_list->gridSize().width() - 4);
    return size;
  }

private:
  QListView* m_list;
};

}  // namespace

TLoeschListe::TLoeschListe(QWidget* parent) : QListWidget(parent)
{
  // Extended selection allows picking several entries with Shift and Ctrl for the arrow buttons
  // and drags.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// A positive value is the largest number of columns and switches to wrapping left-to-right flow;
// zero or less gives a plain one-column list.
void TLoeschListe::SetSpalten(int spalten)
{
  m_spalten = spalten;
  setFlow(spalten > 0 ? QListView::LeftToRight : QListView::TopToBottom);
  setWrapping(spalten > 0);
  // Adjust lays the items out again whenever the view is resized.
  setResizeMode(spalten > 0 ? QListView::Adjust : QListView::Fixed);
  if (spalten > 0)
    setItemDelegate(new TSpaltenDelegate(this));
  fitGrid();
}

void TLoeschListe::fitGrid()
{
  if (m_spalten <= 0)
    return;
  // The layout keeps room for a vertical scroll bar even while there is none.
  const int rand = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 1;
  // verfuegbar is the width the columns share.
  const int verfuegbar = viewport()->width() - rand;
  // A long entry takes a wider column rather than being cut.
  int laengste = 0;
  for (int i = 0; i < count(); ++i)
    laengste = qMax(laengste, fontMetrics().horizontalAdvance(item(i)->text()));
  // The column count follows the longest entry plus 16 pixels, between 1 and m_spalten: with 580
  // available and a longest text of 180, 580/196 gives 2 columns of 290; with 100 it would be 5,
  // capped at 4 columns of 145. The qMax avoids dividing by zero.
  const int spalten = qBound(1, verfuegbar / qMax(1, laengste + 16), m_spalten);
  // At least 40 pixels, even when the viewport is tiny or not yet laid out.
  const int breite = qMax(40, verfuegbar / spalten);
  const QSize grid(breite, fontMetrics().height() + 4);
  // The grid is set only when it changes, which avoids a needless relayout on every resize.
  if (grid != gridSize())
    setGridSize(grid);
}

bool TLoeschListe::viewportEvent(QEvent* event)
{
  // The viewport, not the list: a scroll bar coming or going changes its width.
  if (event->type() == QEvent::Resize)
    fitGrid();
  return QListWidget::viewportEvent(event);
}

void TLoeschListe::changeEvent(QEvent* event)
{
  QListWidget::changeEvent(event);
  // Runs after the base class has taken the new font, so fontMetrics already measures with it.
  if (event->type() == QEvent::FontChange)
    fitGrid();
}

QStringList TLoeschListe::mimeTypes() const
{
  return {kMime};
}

// The dragged items are ignored; the payload names only the source list by its objectName.
QMimeData* TLoeschListe::mimeData(const QList<QListWidgetItem*>&) const
{
  // Only where they come from: the wizard moves the selected entries itself.
  auto* data = new QMimeData;
  data->setData(kMime, objectName().toUtf8());
  return data;
}

bool TLoeschListe::fromPartner(const QMimeData* data) const
{
  // False without a partner or without the private format, and false for a drag from this list
  // itself, since the payload must name the partner.
  return Partner && data && data->hasFormat(kMime) && data->data(kMime) == Partner->objectName().toUtf8();
}

void TLoeschListe::dragEnterEvent(QDragEnterEvent* event)
{
  // Both enter and move must accept, or the drop never arrives.
  if (fromPartner(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TLoeschListe::dragMoveEvent(QDragMoveEvent* event)
{
  // Repeated for every move, since acceptance is decided anew at each position.
  if (fromPartner(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void TLoeschListe::dropEvent(QDropEvent* event)
{
  if (!fromPartner(event->mimeData())) {
    event->ignore();
    return;
  }
  // A copy for the drag: the source must not remove anything itself.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  // The wizard's slot then moves the partner's selected entries into this list.
  emit Dropped();
}

// ---------------------------------------------------------------------------
// TDlgLoeschassistent

TDlgLoeschassistent::TDlgLoeschassistent(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgLoeschassistent"));
  setWindowTitle(QStringLiteral("Löschassistent"));
  setModal(true);
  // The checker works relative to today: dates up to the end of the current year, and back to 84
  // months, that is seven years, before the first of January of this year.
  const QDate heute = QDate::currentDate();
  const QDate jahresbeginn(heute.year(), 1, 1);
  m_dateChecker = TDateChecker(heute);
  m_dateChecker.DistantFuture = QDate(heute.year(), 12, 31);
  m_dateChecker.DateTooOld = jahresbeginn.addMonths(-84);

  lblSchritt = new QLabel(this);
  lblSchritt->setObjectName(QStringLiteral("lblSchritt"));
  lblSchritt->setTextFormat(Qt::RichText);
  m_pages = new QStackedWidget(this);
  m_pages->setObjectName(QStringLiteral("pnSeiten"));
  // The pages are added in the order of Page, because showPage uses the enum value directly as the
  // stack index.
  m_pages->addWidget(seiteAuswaehlen());
  m_pages->addWidget(seiteFiltern());
  m_pages->addWidget(seiteEntscheiden());
  m_pages->addWidget(seiteAusfuehren());

  btnAnfang = new QPushButton(QStringLiteral("Zum &Anfang"), this);
  btnAnfang->setObjectName(QStringLiteral("btnAnfang"));
  btnAnfang->setToolTip(QStringLiteral("Mit einer neuen Kategorie beginnen"));
  btnZurueck = new QPushButton(QStringLiteral("<< &Zurück"), this);
  btnZurueck->setObjectName(QStringLiteral("btnZurueck"));
  btnZurueck->setToolTip(QStringLiteral("Zum vorherigen Schritt gehen"));
  btnWeiter = new QPushButton(QStringLiteral("&Weiter >>"), this);
  btnWeiter->setObjectName(QStringLiteral("btnWeiter"));
  btnWeiter->setToolTip(QStringLiteral("Zum nächsten Schritt gehen"));
  btnSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
  btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
  for (QPushButton* b : {btnAnfang, btnZurueck, btnWeiter, btnSchliessen})
    b->setAutoDefault(false);
  // Only Weiter is default, so Enter advances the wizard.
  btnWeiter->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnAnfang);
  buttons->addStretch(1);
  buttons->addWidget(btnZurueck);
  buttons->addWidget(btnWeiter);
  buttons->addSpacing(12);
  buttons->addWidget(btnSchliessen);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblSchritt);
  layout->addWidget(m_pages, 1);
  layout->addLayout(buttons);
  resize(760, 520);

  connect(btnAnfang, &QPushButton::clicked, this, [this] { Guarded([this] { ZumAnfang(); }); });
  connect(btnZurueck, &QPushButton::clicked, this, [this] { Guarded([this] { Zurueck(); }); });
  connect(btnWeiter, &QPushButton::clicked, this, [this] { Guarded([this] { Weiter(); }); });
  // Schließen closes the dialog by rejecting it.
  connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
  showPage(pgAuswaehlen);
}

QWidget* TDlgLoeschassistent::seiteAuswaehlen()
{
  auto* page = new QWidget(m_pages);
  page->setObjectName(QStringLiteral("pgAuswaehlen"));
  auto* kategorien = new QGroupBox(QStringLiteral("Datenkategorie"), page);
  kategorien->setObjectName(QStringLiteral("rgKategorie"));
  auto* radios = new QVBoxLayout(kategorien);
  // Each radio button re-evaluates Weiter when toggled, so it becomes enabled once a category is
  // chosen.
  auto radio = [&](const char* name, const QString& caption) {
    auto* rb = new QRadioButton(caption, kategorien);
    rb->setObjectName(QString::fromLatin1(name));
    radios->addWidget(rb);
    connect(rb, &QRadioButton::toggled, this, [this] { updateControls(); });
    return rb;
  };
  // In the order of TKategorie.
  rbKlienten = radio("rbKlienten", QStringLiteral("&Klienten"));
  rbGruppen = radio("rbGruppen", QStringLiteral("&Gruppen"));
  rbEinzelsitzungen = radio("rbEinzelsitzungen", QStringLiteral("&Einzelsitzungen"));
  rbVeranstaltungstermine = radio("rbVeranstaltungstermine", QStringLiteral("&Veranstaltungstermine"));
  rbWorkshops = radio("rbWorkshops", QStringLiteral("&Workshops"));
  // Kategorie maps the checked button's position in its list to TKategorie, so this order matters.
  rbStudienchecker = radio("rbStudienchecker", QStringLiteral("&18plus"));
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(erklaerung(
      page, QStringLiteral("Der Löschassistent löscht mehrere Datensätze auf einmal oder setzt sie inaktiv. Welche "
                           "es sind, bestimmen Kriterien, die Sie in den nächsten Schritten eingeben. In diesem "
                           "Schritt wählen Sie nur die Datenkategorie; drücken Sie dann „Weiter >>“.")));
  layout->addWidget(kategorien);
  layout->addStretch(1);
  return page;
}

QWidget* TDlgLoeschassistent::seiteFiltern()
{
  auto* page = new QWidget(m_pages);
  page->setObjectName(QStringLiteral("pgFiltern"));
  edStichtag = new QLineEdit(page);
  edStichtag->setObjectName(QStringLiteral("edStichtag"));
  SetupDateEdit(edStichtag, &m_dateChecker);
  edStichtag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  edVorname = new QLineEdit(page);
  edVorname->setObjectName(QStringLiteral("edVorname"));
  // Each name field is limited to 255 characters.
  LimitToColumn(edVorname, 255);
  edNachname = new QLineEdit(page);
  edNachname->setObjectName(QStringLiteral("edNachname"));
  LimitToColumn(edNachname, 255);
  auto* lblStichtag = new QLabel(QStringLiteral("&Stichtag"), page);
  lblStichtag->setBuddy(edStichtag);
  lblVorname = new QLabel(QStringLiteral("&Vorname"), page);
  lblVorname->setBuddy(edVorname);
  lblNachname = new QLabel(QStringLiteral("&Nachname"), page);
  lblNachname->setBuddy(edNachname);
  auto* felder = new QFormLayout;
  felder->addRow(lblStichtag, edStichtag);
  felder->addRow(lblVorname, edVorname);
  felder->addRow(lblNachname, edNachname);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(erklaerung(
      page, QStringLiteral("Gefunden werden die Datensätze, die vor dem Stichtag liegen: Klienten ohne Einzel- oder "
                           "Gruppenkontakt ab diesem Tag, Gruppen ohne Termin ab diesem Tag, Einzelsitzungen, "
                           "Veranstaltungstermine, Workshops und 18plus-Termine vor diesem Tag. Ein Name beschränkt "
                           "die Suche auf Einträge, die so beginnen; ein leeres Feld "
                           "beschränkt nichts.")));
  layout->addLayout(felder);
  layout->addStretch(1);
  // Only the cutoff date decides Weiter; the name fields are optional.
  connect(edStichtag, &QLineEdit::textChanged, this, [this] { updateControls(); });
  return page;
}

QWidget* TDlgLoeschassistent::seiteEntscheiden()
{
  auto* page = new QWidget(m_pages);
  page->setObjectName(QStringLiteral("pgEntscheiden"));
  lbNichtBearbeiten = new TLoeschListe(page);
  lbNichtBearbeiten->setObjectName(QStringLiteral("lbNichtBearbeiten"));
  lbBearbeiten = new TLoeschListe(page);
  lbBearbeiten->setObjectName(QStringLiteral("lbBearbeiten"));
  // Each list names the other as partner, so drags are accepted only between the two.
  lbNichtBearbeiten->Partner = lbBearbeiten;
  lbBearbeiten->Partner = lbNichtBearbeiten;
  for (TLoeschListe* liste : {lbNichtBearbeiten, lbBearbeiten}) {
    liste->setDragDropMode(QAbstractItemView::DragDrop);
    // The drop handler turns the action into a copy, so the source never removes items itself.
    liste->setDefaultDropAction(Qt::MoveAction);
  }
  auto* lblNicht = new QLabel(QStringLiteral("&Nicht bearbeiten"), page);
  lblNicht->setBuddy(lbNichtBearbeiten);
  auto* lblBearbeiten = new QLabel(QStringLiteral("&Bearbeiten"), page);
  lblBearbeiten->setBuddy(lbBearbeiten);

  auto knopf = [page](const char* name, const QString& text, const QString& hinweis) {
    auto* b = new QPushButton(text, page);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(hinweis);
    b->setToolTip(hinweis);
    b->setAutoDefault(false);
    return b;
  };
  btnAlleRechts = knopf("btnAlleRechts", QStringLiteral(">>"), QStringLiteral("Alle bearbeiten"));
  btnRechts = knopf("btnRechts", QStringLiteral(">"), QStringLiteral("Ausgewählte bearbeiten"));
  btnLinks = knopf("btnLinks", QStringLiteral("<"), QStringLiteral("Ausgewählte nicht bearbeiten"));
  btnAlleLinks = knopf("btnAlleLinks", QStringLiteral("<<"), QStringLiteral("Alle nicht bearbeiten"));

  auto* links = new QVBoxLayout;
  links->addWidget(lblNicht);
  links->addWidget(lbNichtBearbeiten, 1);
  auto* mitte = new QVBoxLayout;
  mitte->addStretch(1);
  for (QPushButton* b : {btnAlleRechts, btnRechts, btnLinks, btnAlleLinks})
    mitte->addWidget(b);
  mitte->addStretch(1);
  auto* rechts = new QVBoxLayout;
  rechts->addWidget(lblBearbeiten);
  rechts->addWidget(lbBearbeiten, 1);
  auto* listen = new QHBoxLayout;
  listen->addLayout(links, 1);
  listen->addLayout(mitte);
  listen->addLayout(rechts, 1);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(erklaerung(
      page, QStringLiteral("Bringen Sie die Datensätze, die bearbeitet werden sollen, in die rechte Liste: mit den "
                           "Pfeilknöpfen, durch Doppelklick oder durch Ziehen mit der Maus.")));
  layout->addLayout(listen, 1);

  // The four buttons call Verschieben with the direction and with either all entries or only the
  // selected ones.
  connect(btnAlleRechts, &QPushButton::clicked, this, [this] { Verschieben(true, true); });
  connect(btnRechts, &QPushButton::clicked, this, [this] { Verschieben(true, false); });
  connect(btnLinks, &QPushButton::clicked, this, [this] { Verschieben(false, false); });
  connect(btnAlleLinks, &QPushButton::clicked, this, [this] { Verschieben(false, true); });
  // A double-click moves the entry clicked, whatever else is selected.
  for (QListWidget* liste : {static_cast<QListWidget*>(lbNichtBearbeiten), static_cast<QListWidget*>(lbBearbeiten)})
    connect(liste, &QListWidget::itemDoubleClicked, this, [this, liste](QListWidgetItem* item) {
      liste->clearSelection();
      item->setSelected(true);
      // The direction comes from the list clicked: a double-click in the left list moves the entry
      // to the right.
      Verschieben(liste == lbNichtBearbeiten, false);
    });
  // A drop on the right list moves the left list's selected entries to the right, and the reverse
  // for the left list.
  connect(lbBearbeiten, &TLoeschListe::Dropped, this, [this] { Verschieben(true, false); });
  connect(lbNichtBearbeiten, &TLoeschListe::Dropped, this, [this] { Verschieben(false, false); });
  // Any selection change updates the arrow buttons.
  for (QListWidget* liste : {static_cast<QListWidget*>(lbNichtBearbeiten), static_cast<QListWidget*>(lbBearbeiten)})
    connect(liste, &QListWidget::itemSelectionChanged, this, [this] { updateControls(); });
  return page;
}

QWidget* TDlgLoeschassistent::seiteAusfuehren()
{
  auto* page = new QWidget(m_pages);
  page->setObjectName(QStringLiteral("pgAusfuehren"));
  lbAusfuehren = new TLoeschListe(page);
  lbAusfuehren->setObjectName(QStringLiteral("lbAusfuehren"));
  lbAusfuehren->setAccessibleName(QStringLiteral("Zu bearbeitende Datensätze"));
  // The last page only shows what will be processed, so nothing can be selected there.
  lbAusfuehren->setSelectionMode(QAbstractItemView::NoSelection);
  // The entries are laid out in up to four columns.
  lbAusfuehren->SetSpalten(4);
  m_aktion = new QGroupBox(QStringLiteral("Aktion"), page);
  m_aktion->setObjectName(QStringLiteral("rgAktion"));
  rbInaktiv = new QRadioButton(QStringLiteral("&inaktiv setzen"), m_aktion);
  rbInaktiv->setObjectName(QStringLiteral("rbInaktiv"));
  rbLoeschen = new QRadioButton(QStringLiteral("&löschen (unwiderruflich)"), m_aktion);
  rbLoeschen->setObjectName(QStringLiteral("rbLoeschen"));
  auto* radios = new QVBoxLayout(m_aktion);
  radios->addWidget(rbInaktiv);
  radios->addWidget(rbLoeschen);
  btnAusfuehren = new QPushButton(QStringLiteral("Aus&führen"), page);
  btnAusfuehren->setObjectName(QStringLiteral("btnAusfuehren"));
  btnAusfuehren->setToolTip(QStringLiteral("Die Datensätze der Liste bearbeiten"));
  btnAusfuehren->setAutoDefault(false);
  pbFortschritt = new QProgressBar(page);
  pbFortschritt->setObjectName(QStringLiteral("pbFortschritt"));
  pbFortschritt->setAccessibleName(QStringLiteral("Fortschritt"));

  auto* unten = new QHBoxLayout;
  unten->addWidget(m_aktion);
  unten->addWidget(btnAusfuehren, 0, Qt::AlignBottom);
  unten->addWidget(pbFortschritt, 1, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(erklaerung(
      page, QStringLiteral("„Ausführen“ bearbeitet die aufgelisteten Datensätze. Inaktive Datensätze bleiben in der "
                           "Datenbank und zählen in den Auswertungen, erscheinen aber in keiner Auswahlliste mehr; "
                           "sie lassen sich einzeln wieder aktivieren. Gelöschte Datensätze sind unwiderruflich "
                           "verloren. Ein begonnener Lauf lässt sich nicht abbrechen.")));
  layout->addWidget(lbAusfuehren, 1);
  layout->addLayout(unten);
  // Choosing an action can enable Ausführen.
  for (QRadioButton* rb : {rbInaktiv, rbLoeschen})
    connect(rb, &QRadioButton::toggled, this, [this] { updateControls(); });
  connect(btnAusfuehren, &QPushButton::clicked, this, [this] { Guarded([this] { Ausfuehren(); }); });
  return page;
}

int TDlgLoeschassistent::CurrentPage() const
{
  return m_pages->currentIndex();
}

// Returns the category of the first checked button, found by its position in the list;
// std::nullopt when none is checked.
std::optional<TKategorie> TDlgLoeschassistent::Kategorie() const
{
  const QList<QRadioButton*> radios = {rbKlienten,  rbGruppen,       rbEinzelsitzungen, rbVeranstaltungstermine,
                                       rbWorkshops, rbStudienchecker};
  for (int i = 0; i < radios.size(); ++i)
    if (radios[i]->isChecked())
      return TKategorie(i);
  return std::nullopt;
}

// The heading reads, for example, "Schritt 2 von 4: Filtern"; Zum Anfang is shown only on the last
// page.
void TDlgLoeschassistent::showPage(Page page)
{
  m_pages->setCurrentIndex(page);
  lblSchritt->setText(
      QStringLiteral("<b>Schritt %1 von 4: %2</b>").arg(int(page) + 1).arg(QString::fromUtf8(kTitel[page])));
  btnAnfang->setVisible(page == pgAusfuehren);
  updateControls();
  if (page == pgFiltern)
    edStichtag->setFocus();
}

// Weiter depends on the page: a chosen category, a valid cutoff date, or at least one entry to
// process; on the last page it stays disabled.
void TDlgLoeschassistent::updateControls()
{
  const int page = CurrentPage();
  bool weiter = false;
  if (page == pgAuswaehlen) {
    weiter = Kategorie().has_value();
  } else if (page == pgFiltern) {
    weiter = DateOrInvalid(edStichtag, m_dateChecker).isValid();
  } else if (page == pgEntscheiden) {
    weiter = lbBearbeiten->count() > 0;
  }
  btnWeiter->setEnabled(weiter);
  // Zurück is disabled on the first page and, after a run, on the last.
  btnZurueck->setEnabled(page != pgAuswaehlen && !(page == pgAusfuehren && m_gelaufen));
  btnAlleRechts->setEnabled(lbNichtBearbeiten->count() > 0);
  btnRechts->setEnabled(!lbNichtBearbeiten->selectedItems().isEmpty());
  btnLinks->setEnabled(!lbBearbeiten->selectedItems().isEmpty());
  btnAlleLinks->setEnabled(lbBearbeiten->count() > 0);
  // Ausführen needs the last page, at least one listed entry and a chosen action.
  btnAusfuehren->setEnabled(page == pgAusfuehren && lbAusfuehren->count() > 0 &&
                            (rbInaktiv->isChecked() || rbLoeschen->isChecked()));
}

// Throws when no category is chosen; otherwise it resets the fields and shows only the name fields
// that the category uses.
void TDlgLoeschassistent::kriterienZeigen()
{
  const std::optional<TKategorie> kategorie = Kategorie();
  if (!kategorie)
    throw EUserInterfaceException(QStringLiteral("Unerwartete Kategorie"));
  edStichtag->clear();
  edVorname->clear();
  edNachname->clear();
  const bool klienten = *kategorie == TKategorie::Klienten;
  // Clients show Vorname and Nachname; groups and event dates show one field relabelled
  // Bezeichnung; the other categories show no name field.
  const bool name = klienten || *kategorie == TKategorie::Gruppen || *kategorie == TKategorie::Veranstaltungstermine;
  lblVorname->setText(klienten ? QStringLiteral("&Vorname") : QStringLiteral("&Bezeichnung"));
  for (QWidget* w : {static_cast<QWidget*>(lblVorname), static_cast<QWidget*>(edVorname)})
    w->setVisible(name);
  for (QWidget* w : {static_cast<QWidget*>(lblNachname), static_cast<QWidget*>(edNachname)})
    w->setVisible(klienten);
  // The cutoff date is preset to the first of January of the checker's current year.
  edStichtag->setText(QDate(m_dateChecker.CurrentDate().year(), 1, 1).toString(QStringLiteral("dd.MM.yyyy")));
}

void TDlgLoeschassistent::Weiter()
{
  switch (CurrentPage()) {
    case pgAuswaehlen:
      if (!Kategorie())
        return;
      kriterienZeigen();
      showPage(pgFiltern);
      return;
    case pgFiltern:
      // Checked again because Weiter may also be called directly.
      if (btnWeiter->isEnabled())
        suchen();
      return;
    case pgEntscheiden:
      if (lbBearbeiten->count() > 0)
        ausfuehrenVorbereiten(eintraege(lbBearbeiten), !loeschassistent::KannInaktiv(*Kategorie()));
      return;
    default: return;
  }
}

void TDlgLoeschassistent::Zurueck()
{
  switch (CurrentPage()) {
    case pgFiltern: showPage(pgAuswaehlen); return;
    case pgEntscheiden: showPage(pgFiltern); return;
    case pgAusfuehren:
      // After a run there is no way back.
      if (m_gelaufen)
        return;
      // Single sessions skip the deciding page, so back leads to the filter page.
      showPage(Kategorie() == TKategorie::Einzelsitzungen ? pgFiltern : pgEntscheiden);
      return;
    default: return;
  }
}

// No action chosen: an exclusive group has to let go of its choice for that.
void TDlgLoeschassistent::keineAktion()
{
  for (QRadioButton* rb : {rbInaktiv, rbLoeschen}) {
    // The flag is restored afterwards, so the two buttons stay mutually exclusive.
    rb->setAutoExclusive(false);
    rb->setChecked(false);
    rb->setAutoExclusive(true);
  }
}

void TDlgLoeschassistent::ZumAnfang()
{
  keineAktion();
  m_gelaufen = false;
  // The chosen category stays checked; the filter fields are reset by kriterienZeigen on the next
  // Weiter.
  showPage(pgAuswaehlen);
}

void TDlgLoeschassistent::suchen()
{
  // Reached only from the filter page, which requires a chosen category.
  const TKategorie kategorie = *Kategorie();
  // The entry is completed before its text is turned into the cutoff date.
  m_dateChecker.CheckEdit(edStichtag);
  // All lists and texts are emptied, so no index from an earlier search survives.
  lbNichtBearbeiten->clear();
  lbBearbeiten->clear();
  lbAusfuehren->clear();
  m_texte.clear();
  loeschassistent::TKriterien kriterien;
  kriterien.Stichtag = m_dateChecker.MakeDateComplete(edStichtag->text());
  if (kategorie == TKategorie::Klienten) {
    kriterien.Vorname = edVorname->text();
    kriterien.Nachname = edNachname->text();
  } else if (kategorie == TKategorie::Gruppen || kategorie == TKategorie::Veranstaltungstermine) {
    kriterien.Bezeichnung = edVorname->text();
  }
  loeschassistent::Suchen(*TDatabaseLayer::Current(), kategorie, kriterien, &GlobalState().AktuellerAnwender(),
                          m_gefunden);
  // m_texte[i] is the display text of record i in m_gefunden; every list item refers to both
  // through that index.
  for (int i = 0; i < m_gefunden.Count(); ++i)
    m_texte << loeschassistent::Eintrag(kategorie, *m_gefunden.Items(i));
  QList<int> alle;
  for (int i = 0; i < m_gefunden.Count(); ++i)
    alle << i;
  // Single sessions go straight to the last page with every record and deletion as the only
  // action.
  if (kategorie == TKategorie::Einzelsitzungen) {
    ausfuehrenVorbereiten(alle, true);
    return;
  }
  // Each entry is inserted in sorted position through einfuegen.
  for (int i : alle)
    einfuegen(lbNichtBearbeiten, i);
  showPage(pgEntscheiden);
}

void TDlgLoeschassistent::ausfuehrenVorbereiten(const QList<int>& eintraege, bool nurLoeschen)
{
  lbAusfuehren->clear();
  for (int i : eintraege)
    einfuegen(lbAusfuehren, i);
  lbAusfuehren->Einpassen();
  // A range of at least 0 to 1, because 0 to 0 would turn the bar into a busy indicator.
  pbFortschritt->setRange(0, qMax(1, int(eintraege.size())));
  pbFortschritt->setValue(0);
  // No action is preselected unless only deletion is allowed; then Löschen is checked and inaktiv
  // setzen disabled.
  keineAktion();
  rbInaktiv->setEnabled(!nurLoeschen);
  rbLoeschen->setChecked(nurLoeschen);
  m_gelaufen = false;
  showPage(pgAusfuehren);
}

// Orders two indices of m_texte: for single sessions and 18plus by index, that is in search order;
// otherwise locale-aware by text, with the index breaking ties. With text "Beta" at index 0 and
// "Alpha" at index 1, vorher(1, 0) is true.
bool TDlgLoeschassistent::vorher(int a, int b) const
{
  // Entries led by their date in the order of their dates, everything else by its text.
  if (const auto k = Kategorie(); k != TKategorie::Einzelsitzungen && k != TKategorie::Studienchecker) {
    const int c = m_texte.value(a).localeAwareCompare(m_texte.value(b));
    if (c != 0)
      return c < 0;
  }
  return a < b;
}

void TDlgLoeschassistent::einfuegen(QListWidget* liste, int index)
{
  // Binary search for the first position whose entry does not come before index, which keeps the
  // list sorted: inserting B into [A, C] checks C (not before B), then A (before B), and inserts
  // at 1.
  int lo = 0, hi = liste->count();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (vorher(liste->item(mid)->data(Qt::UserRole).toInt(), index))
      lo = mid + 1;
    else
      hi = mid;
  }
  // Item text and tool tip are the same, so a text cut off in column mode can still be read whole.
  auto* item = new QListWidgetItem(m_texte.value(index));
  item->setData(Qt::UserRole, index);
  item->setToolTip(m_texte.value(index));
  liste->insertItem(lo, item);
}

// Returns the indices in the list's current order.
QList<int> TDlgLoeschassistent::eintraege(const QListWidget* liste) const
{
  QList<int> out;
  for (int i = 0; i < liste->count(); ++i)
    out << liste->item(i)->data(Qt::UserRole).toInt();
  return out;
}

void TDlgLoeschassistent::Verschieben(bool nachRechts, bool alle)
{
  QListWidget* von = nachRechts ? static_cast<QListWidget*>(lbNichtBearbeiten) : lbBearbeiten;
  QListWidget* nach = nachRechts ? static_cast<QListWidget*>(lbBearbeiten) : lbNichtBearbeiten;
  // The target loses its selection, and the new items are created unselected.
  nach->clearSelection();
  // Walks backwards so that takeItem does not shift the rows still to be visited.
  for (int i = von->count() - 1; i >= 0; --i) {
    if (!alle && !von->item(i)->isSelected())
      continue;
    // The taken item is deleted at the end of the iteration; a new item is built from its index in
    // the target list.
    std::unique_ptr<QListWidgetItem> item(von->takeItem(i));
    const int index = item->data(Qt::UserRole).toInt();
    einfuegen(nach, index);
  }
  updateControls();
}

void TDlgLoeschassistent::Ausfuehren()
{
  const std::optional<TKategorie> kategorie = Kategorie();
  // Guards direct calls as well as the button.
  if (!kategorie || !btnAusfuehren->isEnabled())
    return;
  const TAktion aktion = rbLoeschen->isChecked() ? TAktion::Loeschen : TAktion::InaktivSetzen;
  const QList<int> liste = eintraege(lbAusfuehren);
  // Only deletion asks for confirmation, with No as the default answer.
  if (aktion == TAktion::Loeschen &&
      QMessageBox::question(
          this, windowTitle(),
          liste.size() == 1 ? QStringLiteral("Soll der aufgelistete Datensatz unwiderruflich gelöscht werden?")
                            : QStringLiteral("Sollen die %1 aufgelisteten Datensätze unwiderruflich gelöscht werden?")
                                  .arg(liste.size()),
          QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
    return;
  // The records are looked up by index in m_gefunden, in the order of the list.
  QList<TBOBase*> datensaetze;
  for (int i : liste)
    datensaetze << m_gefunden.Items(i);
  // Set before the run, so Zurück stays disabled during and after it.
  m_gelaufen = true;
  btnZurueck->setEnabled(false);
  btnAusfuehren->setEnabled(false);
  pbFortschritt->setRange(0, qMax(1, int(liste.size())));
  pbFortschritt->setValue(0);
  try {
    // The callback's argument is the row taken out of the list, and each call advances the bar by
    // one; repaint draws at once instead of scheduling a paint.
    loeschassistent::Ausfuehren(*TDatabaseLayer::Current(), *kategorie, aktion, datensaetze, [this](int i) {
      delete lbAusfuehren->takeItem(i);
      pbFortschritt->setValue(pbFortschritt->value() + 1);
      lbAusfuehren->repaint();
      pbFortschritt->repaint();
    });
  } catch (...) {
    // Rolled back: every record is as it was, and the list says so.
    lbAusfuehren->clear();
    // The full list is rebuilt from the saved indices.
    for (int i : liste)
      einfuegen(lbAusfuehren, i);
    pbFortschritt->setValue(0);
    // Going back becomes possible again; the exception then goes on to the caller.
    m_gelaufen = false;
    updateControls();
    throw;
  }
  // After a successful run the list is empty, so Ausführen is disabled and Zum Anfang is the way
  // on.
  updateControls();
}

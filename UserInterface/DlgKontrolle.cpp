/*
 * Offers a page of read-only checks: each check is registered as an action with a factory that
 * builds its form, and the combo box lists the enabled actions. Choosing an entry triggers its
 * action, and zeigen then deletes the form on show and builds the chosen one inside pnControl.
 * UpdateRights rebuilds the combo box and drops the form whose action has become disabled, so
 * m_currentForm and m_currentAction always change together. The two checks list clients with more
 * than one main field of study and search clients without a session created in a date range,
 * copying the result to the clipboard as CSV and HTML.
 */
#include "UserInterface/DlgKontrolle.h"

#include "BusinessObjects/BOKlient.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKlientStammdaten.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

// ---------------------------------------------------------------------------
// TDlgKontrolle

TDlgKontrolle::TDlgKontrolle(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgKontrolle"));
  edSelector = new QComboBox(this);
  edSelector->setObjectName(QStringLiteral("edSelector"));
  edSelector->setAccessibleName(QStringLiteral("Kontrolle"));
  edSelector->setToolTip(QStringLiteral("Kontrolle auswählen"));
  pnControl = new QWidget(this);
  pnControl->setObjectName(QStringLiteral("pnControl"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edSelector);
  layout->addWidget(pnControl, 1);
  resize(640, 420);  // as a page it fills the main window

  // Registration order becomes the order of the combo box entries, because UpdateRights walks
  // m_kontrollen from front to back.
  addKontrolle(
      "ActMoreMainStudies", QStringLiteral("Klienten mit mehreren Hauptrichtungen"),
      [](TDlgBase* owner, QWidget* parent) -> TDlgBase* { return CreateEmbedded<TDlgMoreMainStudies>(owner, parent); });
  addKontrolle("ActKlientenOhneSitzung", QStringLiteral("Klienten ohne Sitzung"),
               [](TDlgBase* owner, QWidget* parent) -> TDlgBase* {
                 return CreateEmbedded<TDlgKontrolleKlientenOhneSitzung>(owner, parent);
               });
  // activated is emitted only for a choice made by the user, so the programmatic setCurrentIndex
  // in UpdateRights and Waehlen never starts a check by itself.
  connect(edSelector, &QComboBox::activated, this, [this](int index) { Guarded([this, index] { Waehlen(index); }); });
}

void TDlgKontrolle::addKontrolle(const char* name, const QString& caption, TFactory create)
{
  // The action, not the combo box entry, carries the right: whether it is enabled after the
  // inherited UpdateRights decides whether the check is offered at all.
  auto* action = new QAction(caption, this);
  action->setObjectName(QString::fromLatin1(name));
  action->setProperty("category", QStringLiteral("Kontrollen"));
  SetRightCode(action, velmora::Right::Klienten);
  // The action pointer is captured so zeigen can find the matching factory by identity rather than
  // by caption or position.
  connect(action, &QAction::triggered, this, [this, action] { Guarded([this, action] { zeigen(action); }); });
  // m_kontrollen keeps each factory next to the action that starts it; the action is the only key
  // that zeigen and the combo box data use.
  m_kontrollen.append({action, std::move(create)});
}

void TDlgKontrolle::Initialize()
{
  TDlgBase::Initialize();
  // Runs after the base initialisation so the combo box already reflects the rights when the page
  // first appears.
  UpdateRights();
}

void TDlgKontrolle::UpdateRights()
{
  TDlgBase::UpdateRights();
  // Keeps the combo box silent while it is emptied and refilled; the blocker lasts until the
  // method returns, so setting the index and the placeholder emits nothing either.
  const QSignalBlocker block(edSelector);
  edSelector->clear();
  // The item data holds the action itself, because combo box positions drift from m_kontrollen
  // once disabled checks are skipped: with the first check disabled, the second one sits at combo
  // box index 0.
  for (const TKontrolle& k : m_kontrollen)
    if (k.Action->isEnabled())
      edSelector->addItem(k.Action->text(), QVariant::fromValue(static_cast<QObject*>(k.Action)));
  // A check the user may no longer run does not stay on show.
  const int shown =
      m_currentAction && m_currentAction->isEnabled() ? edSelector->findText(m_currentAction->text()) : -1;
  // shown is -1 when nothing was shown, when the action is now disabled, or when its caption is
  // not found; the form is deleted only in the first two cases where one exists, and QPointer then
  // reads null.
  if (shown < 0 && m_currentForm) {
    delete m_currentForm;
    m_currentAction = nullptr;
  }
  // An index of -1 leaves the box without a selection, so the placeholder text is what the user
  // sees.
  edSelector->setCurrentIndex(shown);
  edSelector->setPlaceholderText(edSelector->count() > 0
                                     ? QStringLiteral("Bitte wählen Sie eine Kontrolle aus.")
                                     : QStringLiteral("Ihnen steht keine Kontrolle zur Verfügung."));
}

void TDlgKontrolle::FirstTimeFullyVisible()
{
  TDlgBase::FirstTimeFullyVisible();
  // Rights are read again once the page is fully visible, and focus goes to the combo box so a
  // check can be picked by keyboard at once.
  UpdateRights();
  edSelector->setFocus();
}

void TDlgKontrolle::Waehlen(int index)
{
  // An index without data, such as -1, yields a null QObject and therefore a null action, and the
  // method returns.
  auto* action = qobject_cast<QAction*>(edSelector->itemData(index).value<QObject*>());
  if (!action || !action->isEnabled())
    return;
  // Waehlen is public, so the box is set to the entry here for callers that do not come from the
  // box itself.
  edSelector->setCurrentIndex(index);
  // Triggering goes through the triggered connection to zeigen, the same path as any other
  // activation of the action.
  action->trigger();
}

void TDlgKontrolle::zeigen(QAction* action)
{
  // The old form is hidden before it is deleted so it does not remain drawn in pnControl while the
  // new one is built.
  if (m_currentForm) {
    m_currentForm->hide();
    delete m_currentForm;
  }
  // Cleared first so that an action with no registered factory leaves the page empty and
  // consistent.
  m_currentAction = nullptr;
  for (const TKontrolle& k : m_kontrollen)
    if (k.Action == action) {
      m_currentForm = k.Create(this, pnControl);
      // Set only after the factory returned, so if creation throws, both the action and the form
      // stay null.
      m_currentAction = action;
      m_currentForm->show();
    }
}

// ---------------------------------------------------------------------------
// TDlgMoreMainStudies

TDlgMoreMainStudies::TDlgMoreMainStudies(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgMoreMainStudies"));
  edKlienten = new QListWidget(this);
  edKlienten->setObjectName(QStringLiteral("edKlienten"));
  edKlienten->setAccessibleName(QStringLiteral("Klienten mit mehreren Hauptrichtungen"));
  btnBearbeiten = new QPushButton(QStringLiteral("&Bearbeiten"), this);
  btnBearbeiten->setObjectName(QStringLiteral("btnBearbeiten"));
  btnBearbeiten->setToolTip(QStringLiteral("Ausgewählten Klienten bearbeiten"));
  btnAktualisieren = new QPushButton(QStringLiteral("&Aktualisieren"), this);
  btnAktualisieren->setObjectName(QStringLiteral("btnAktualisieren"));
  btnAktualisieren->setToolTip(QStringLiteral("Aktualisieren der Anzeige"));
  // Without auto-default, Enter pressed in the list does not press one of these buttons.
  for (QPushButton* b : {btnBearbeiten, btnAktualisieren})
    b->setAutoDefault(false);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(btnBearbeiten);
  buttons->addWidget(btnAktualisieren);
  buttons->addStretch(1);
  auto* layout = new QHBoxLayout(this);
  // No margins: the form sits inside the check page's pnControl, which already provides them.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edKlienten, 1);
  layout->addLayout(buttons);

  connect(btnAktualisieren, &QPushButton::clicked, this, [this] { Guarded([this] { Aktualisieren(); }); });
  connect(btnBearbeiten, &QPushButton::clicked, this, [this] { Guarded([this] { Bearbeiten(); }); });
  // A double-click does the same as the Bearbeiten button.
  connect(edKlienten, &QListWidget::itemDoubleClicked, this, [this] { Guarded([this] { Bearbeiten(); }); });
  // Bearbeiten is enabled only while the list has a current item.
  connect(edKlienten, &QListWidget::currentRowChanged, this, [this] { updateControls(); });
  updateControls();
}

void TDlgMoreMainStudies::updateControls()
{
  btnBearbeiten->setEnabled(edKlienten->currentItem() != nullptr);
}

void TDlgMoreMainStudies::Aktualisieren()
{
  // The list is cleared and the button disabled before the query, so a failing query leaves an
  // empty list rather than stale rows.
  edKlienten->clear();
  updateControls();
  TBOList list;
  TEnumerateFilterNoFilter filter;
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  // Every record is enumerated without a filter for the current user; only the loop below selects.
  layer.Execute([&] {
    layer.EnumerateFiltered(TBOStudentStudienrichtungen::StaticClass(), &filter, list,
                            &GlobalState().AktuellerAnwender());
  });
  for (int i = 0; i < list.Count(); ++i) {
    const auto* s = list.At<TBOStudentStudienrichtungen>(i);
    // Only records with two or more fields of study are listed: a count of 2 is shown, a count of
    // 1 is skipped.
    if (s->AnzahlStudienrichtungen <= 1)
      continue;
    QString status;
    switch (s->Status) {
      case TStudienstatus::ssWerber: status = QStringLiteral("Werber"); break;
      case TStudienstatus::ssStudent: status = QStringLiteral("Student"); break;
      case TStudienstatus::ssFertig: status = QStringLiteral("Fertig"); break;
      // An unknown status leaves the text empty, so the entry then ends in ", ".
      case TStudienstatus::ssUnbekannterStudent: break;
    }
    // For example "Nachname, Vorname: 2 Hauptrichtungen, Student".
    auto* item = new QListWidgetItem(QStringLiteral("%1, %2: %3 Hauptrichtungen, %4")
                                         .arg(s->Nachname, s->Vorname)
                                         .arg(s->AnzahlStudienrichtungen)
                                         .arg(status),
                                     edKlienten);
    // The record's Id under Qt::UserRole is what Bearbeiten reads back.
    item->setData(Qt::UserRole, s->Id());
  }
  updateControls();
}

void TDlgMoreMainStudies::Bearbeiten()
{
  const QListWidgetItem* item = edKlienten->currentItem();
  if (!item)
    return;
  // Does nothing without a current item; the stored Id comes back through toInt.
  TDlgKlientStammdaten::Execute(this, item->data(Qt::UserRole).toInt(), 1);
}

// ---------------------------------------------------------------------------
// TDlgKontrolleKlientenOhneSitzung

TDlgKontrolleKlientenOhneSitzung::TDlgKontrolleKlientenOhneSitzung(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgKontrolleKlientenOhneSitzung"));
  // Any date is a date here: clients of any age are looked for.
  m_dateChecker.DateTooOld = QDate(1, 1, 1);
  // Together with DateTooOld this admits the whole range QDate can hold, so no entered date is
  // refused for its age.
  m_dateChecker.DistantFuture = QDate(9999, 12, 31);
  auto* lblVon = new QLabel(QStringLiteral("Von"), this);
  edDatumVon = new QLineEdit(this);
  edDatumVon->setObjectName(QStringLiteral("edDatumVon"));
  lblVon->setBuddy(edDatumVon);
  auto* lblBis = new QLabel(QStringLiteral("Bis"), this);
  edDatumBis = new QLineEdit(this);
  edDatumBis->setObjectName(QStringLiteral("edDatumBis"));
  lblBis->setBuddy(edDatumBis);
  for (QLineEdit* edit : {edDatumVon, edDatumBis}) {
    // Both fields are set up with the same checker, so they accept and complete dates by the same
    // rules.
    SetupDateEdit(edit, &m_dateChecker);
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every keystroke re-evaluates whether both dates are valid and the search may run.
    connect(edit, &QLineEdit::textChanged, this, [this] { updateControls(); });
    // Enter completes the date, then searches when both dates are there.
    connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
      m_dateChecker.CheckEdit(edit);
      // The search runs on Enter only if both dates are valid after the completion.
      if (btnSuchen->isEnabled())
        Guarded([this] { Suchen(); });
    });
  }
  btnSuchen = new QPushButton(QStringLiteral("Suchen"), this);
  btnSuchen->setObjectName(QStringLiteral("btnSuchen"));
  btnSuchen->setToolTip(QStringLiteral("Klienten ohne Sitzung suchen, die in diesem Zeitraum angelegt wurden"));
  btnKopieren = new QPushButton(QStringLiteral("Kopieren"), this);
  btnKopieren->setObjectName(QStringLiteral("btnKopieren"));
  btnKopieren->setToolTip(QStringLiteral("Die gefundenen Klienten in die Zwischenablage kopieren"));
  // Without auto-default, Enter in a date field is handled only by its returnPressed connection.
  for (QPushButton* b : {btnSuchen, btnKopieren})
    b->setAutoDefault(false);
  edResult = new QListWidget(this);
  edResult->setObjectName(QStringLiteral("edResult"));
  edResult->setAccessibleName(QStringLiteral("Klienten ohne Sitzung"));
  lblAnzahl = new QLabel(this);
  lblAnzahl->setObjectName(QStringLiteral("lblAnzahl"));

  auto* zeile = new QHBoxLayout;
  zeile->addWidget(lblVon);
  zeile->addWidget(edDatumVon);
  zeile->addSpacing(8);
  zeile->addWidget(lblBis);
  zeile->addWidget(edDatumBis);
  zeile->addSpacing(8);
  zeile->addWidget(btnSuchen);
  zeile->addWidget(btnKopieren);
  zeile->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(zeile);
  layout->addWidget(edResult, 1);
  layout->addWidget(lblAnzahl);

  connect(btnSuchen, &QPushButton::clicked, this, [this] { Guarded([this] { Suchen(); }); });
  connect(btnKopieren, &QPushButton::clicked, this, [this] { Kopieren(); });
  updateControls();
}

void TDlgKontrolleKlientenOhneSitzung::FirstTimeFullyVisible()
{
  TDlgBase::FirstTimeFullyVisible();
  edDatumVon->setFocus();
}

void TDlgKontrolleKlientenOhneSitzung::updateControls()
{
  // Search needs both dates to be valid; no order between Von and Bis is required here.
  btnSuchen->setEnabled(DateOrInvalid(edDatumVon, m_dateChecker).isValid() &&
                        DateOrInvalid(edDatumBis, m_dateChecker).isValid());
  // Copying is possible only while the last search found something.
  btnKopieren->setEnabled(!m_list.IsEmpty());
}

void TDlgKontrolleKlientenOhneSitzung::Suchen()
{
  // Enter in a date field also reaches this method, so the enabled state is checked again.
  if (!btnSuchen->isEnabled())
    return;
  m_filter.DatumVon = DateOrInvalid(edDatumVon, m_dateChecker);
  m_filter.DatumBis = DateOrInvalid(edDatumBis, m_dateChecker);
  // Old results and the count are removed before the query, so a failed search shows nothing
  // stale.
  m_list.Clear();
  edResult->clear();
  lblAnzahl->clear();
  updateControls();
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  try {
    layer.Execute([&] {
      layer.EnumerateFiltered(TBOKlientForList::StaticClass(), &m_filter, m_list, &GlobalState().AktuellerAnwender());
    });
  } catch (...) {
    m_list.Clear();
    updateControls();
    throw;
  }
  // Sorts case-insensitively by Nachname, then Vorname, Nummer, Pseudonym and Betreuer; "meier"
  // and "Meier" compare equal and fall through to the next field, and when all five match, Id 12
  // comes before Id 7.
  m_list.Sort([](const TDataObject* x, const TDataObject* y) {
    const auto* a = static_cast<const TBOKlientForList*>(x);
    const auto* b = static_cast<const TBOKlientForList*>(y);
    for (const auto& [p, q] :
         {std::pair{&a->Nachname, &b->Nachname}, std::pair{&a->Vorname, &b->Vorname}, std::pair{&a->Nummer, &b->Nummer},
          std::pair{&a->Pseudonym, &b->Pseudonym}, std::pair{&a->Betreuer, &b->Betreuer}})
      if (const int c = p->compare(*q, Qt::CaseInsensitive); c != 0)
        return c < 0;
    return a->Id() > b->Id();
  });
  for (int i = 0; i < m_list.Count(); ++i) {
    const auto* k = m_list.At<TBOKlientForList>(i);
    // Each row reads "Nachname, Vorname: Nummer (Pseudonym) von Betreuer".
    edResult->addItem(
        QStringLiteral("%1, %2: %3 (%4) von %5").arg(k->Nachname, k->Vorname, k->Nummer, k->Pseudonym, k->Betreuer));
  }
  // An empty list would not tell whether the search ran.
  lblAnzahl->setText(m_list.IsEmpty()      ? QStringLiteral("Keine Klienten ohne Sitzung in diesem Zeitraum gefunden.")
                     : m_list.Count() == 1 ? QStringLiteral("1 Klient gefunden.")
                                           : QStringLiteral("%1 Klienten gefunden.").arg(m_list.Count()));
  updateControls();
}

// Yields the found clients in display order, with the same five columns as the header row in
// AlsText and AlsHtml.
QList<QStringList> TDlgKontrolleKlientenOhneSitzung::zeilen() const
{
  QList<QStringList> rows;
  for (int i = 0; i < m_list.Count(); ++i) {
    const auto* k = m_list.At<TBOKlientForList>(i);
    rows << QStringList{k->Nachname, k->Vorname, k->Nummer, k->Pseudonym, k->Betreuer};
  }
  return rows;
}

QString TDlgKontrolleKlientenOhneSitzung::AlsText() const
{
  // Every line, the last one included, ends in CR LF.
  const QString crlf = QStringLiteral("\r\n");
  QString text = QStringLiteral("Nachname,Vorname,Nummer,Pseudonym,Betreuer") + crlf;
  for (const QStringList& row : zeilen()) {
    QStringList cells;
    for (const QString& value : row)
      cells << QuoteCsvCell(value);
    text += cells.join(QLatin1Char(',')) + crlf;
  }
  return text;
}

QString TDlgKontrolleKlientenOhneSitzung::AlsHtml() const
{
  const QString crlf = QStringLiteral("\r\n");
  // Builds one table row, escaping each cell for HTML.
  auto tr = [](const QStringList& cells) {
    QString row = QStringLiteral("<tr>");
    for (const QString& cell : cells)
      row += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
    return row + QStringLiteral("</tr>");
  };
  QString html = QStringLiteral("<body><table>") +
                 tr({QStringLiteral("Nachname"), QStringLiteral("Vorname"), QStringLiteral("Nummer"),
                     QStringLiteral("Pseudonym"), QStringLiteral("Betreuer")}) +
                 crlf;
  for (const QStringList& row : zeilen())
    html += tr(row) + crlf;
  return html + QStringLiteral("</table></body>");
}

void TDlgKontrolleKlientenOhneSitzung::Kopieren()
{
  // Does nothing when there is no result; otherwise the clipboard receives both the CSV text and
  // the HTML table.
  if (!m_list.IsEmpty())
    SetClipboardTextAndHtml(AlsText(), AlsHtml());
}

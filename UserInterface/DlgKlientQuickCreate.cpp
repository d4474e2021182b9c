/*
 * Finds the inactive clients that match a typed name and lets the user reactivate one or create a
 * new client, and provides a short dialog for creating one. CreateNewClientAndGetId searches with
 * FindInactive and shows the selection dialog only when something matched. The choice then goes
 * either to ActivateClient or to TDlgKlientBase::NewKlientCreated with the given factory. In the
 * quick-create dialog, every change to a field that counts re-runs UpdateActions, which marks the
 * missing input and enables OK. ActOkExecute builds the client from the fields and saves it with
 * its main study, checking the number before and after the save. LoadFromDatabase and
 * loadStudienrichtungen refill the lookup lists and keep the current selections by key.
 */
#include "UserInterface/DlgKlientQuickCreate.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"
#include "Framework/Screens/DlgSearchFilter.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKataloge.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// TDlgActivateInactiveKlients

TDlgActivateInactiveKlients::TDlgActivateInactiveKlients(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgActivateInactiveKlients"));
  setWindowTitle(QStringLiteral("Klientenauswahl"));
  setModal(true);
  lblAnzahl = new QLabel(this);
  lblAnzahl->setObjectName(QStringLiteral("lblAnzahl"));
  lbKlienten = new QListWidget(this);
  lbKlienten->setObjectName(QStringLiteral("lbKlienten"));
  btnAktivieren = new QPushButton(QStringLiteral("Klient aktivieren und verwenden"), this);
  btnAktivieren->setObjectName(QStringLiteral("btnAktivieren"));
  btnAktivieren->setToolTip(QStringLiteral("Einen inaktiven Klienten anlegen und auswählen"));
  btnAktivieren->setDefault(true);
  btnNeu = new QPushButton(QStringLiteral("Neuen Klienten anlegen..."), this);
  btnNeu->setObjectName(QStringLiteral("btnNeu"));
  btnNeu->setToolTip(QStringLiteral("Einen neuen Klienten anlegen und auswählen"));
  btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
  btnAbbrechen->setToolTip(QStringLiteral("Die Anlage eines Klienten abbrechen"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnAktivieren);
  buttons->addWidget(btnNeu);
  buttons->addWidget(btnAbbrechen);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblAnzahl);
  layout->addWidget(lbKlienten, 1);
  layout->addLayout(buttons);
  // Wide enough for the three buttons, and at least 480 pixels wide and 300 high.
  resize(qMax(480, sizeHint().width()), 300);

  // Activation needs a current row; -1 means the list is empty or nothing is selected.
  connect(lbKlienten, &QListWidget::currentRowChanged, this, [this](int row) { btnAktivieren->setEnabled(row >= 0); });
  connect(btnAktivieren, &QPushButton::clicked, this, [this] {
    if (QListWidgetItem* item = lbKlienten->currentItem()) {
      m_actionChosen = TDlgActionChosen::dacActivate;
      // The key comes from the UserRole data that SetKlienten stores on each item.
      m_chosenId = item->data(Qt::UserRole).toInt();
      accept();
    }
  });
  connect(btnNeu, &QPushButton::clicked, this, [this] {
    m_actionChosen = TDlgActionChosen::dacCreateNew;
    m_chosenId = -1;
    accept();
  });
  // Closing with Esc or the window frame does not run this lambda, but m_actionChosen starts as
  // dacCancel and only these button lambdas change it, so the caller still reads cancel.
  connect(btnAbbrechen, &QPushButton::clicked, this, [this] {
    m_actionChosen = TDlgActionChosen::dacCancel;
    m_chosenId = -1;
    reject();
  });
  // Stays disabled until SetKlienten makes a row current, which fires currentRowChanged.
  btnAktivieren->setEnabled(false);
}

void TDlgActivateInactiveKlients::SetKlienten(const TBOList& klienten)
{
  const bool nurNummer = GlobalState().KlientNurAlsNummer();
  lbKlienten->clear();
  for (int i = 0; i < klienten.Count(); ++i) {
    const auto* k = klienten.At<TBOKlientForList>(i);
    auto* item = new QListWidgetItem(FormatKlientName(k->Vorname, k->Nachname, k->Nummer, k->Pseudonym, nurNummer));
    item->setData(Qt::UserRole, k->Id());
    lbKlienten->addItem(item);
  }
  // Selecting row 0 enables Aktivieren through the currentRowChanged connection; an empty list
  // leaves it disabled.
  lbKlienten->setCurrentRow(klienten.IsEmpty() ? -1 : 0);
  // Exactly one match takes the singular form; every other count, including 0, uses the plural
  // text with the number.
  lblAnzahl->setText(klienten.Count() == 1 ? QStringLiteral("1 inaktiven Klienten gefunden")
                                           : QStringLiteral("%1 inaktive Klienten gefunden").arg(klienten.Count()));
}

void TDlgActivateInactiveKlients::FindInactive(const QString& name, TBOList& found)
{
  // Each part of the typed text is trimmed before it goes into the filter, so stray spaces around
  // a part do not make the match fail.
  const TKlientName typed = SplitKlientName(name);
  TEnumerateFilterForInactiveKlients filter;
  filter.Nachname = typed.Nachname.trimmed();
  filter.Vorname = typed.Vorname.trimmed();
  filter.Nummer = typed.Nummer.trimmed();
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  layer.Execute([&] {
    layer.EnumerateFiltered(TBOKlientForList::StaticClass(), &filter, found,
                            &TGlobalState::Current()->AktuellerAnwender());
  });
}

void TDlgActivateInactiveKlients::ActivateClient(int id)
{
  TBOKlientForList k;
  k.SetId(id);
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  layer.Execute([&] {
    // A client that cannot be loaded comes back with key -1, which is taken as deleted in the
    // meantime.
    layer.Load(k);
    if (k.Id() == -1)
      throw EUserInterfaceException(QStringLiteral("Der Klient ist nicht mehr vorhanden."));
    // Only the active flag changes; every other field is saved back as it was loaded.
    k.IstAktiv = true;
    layer.Save(k);
  });
}

int TDlgActivateInactiveKlients::CreateNewClientAndGetId(QWidget* owner, QString& name, bool checkInactive,
                                                         const TDlgKlientBase::Factory& create)
{
  // Starting from dacCreateNew means that, when the check is off, the name is blank or nothing
  // matched, the code goes straight to creating a new client without showing the dialog.
  TDlgActionChosen choice = TDlgActionChosen::dacCreateNew;
  int chosenId = -1;
  if (checkInactive && !name.trimmed().isEmpty()) {
    TBOList found;
    FindInactive(name, found);
    if (!found.IsEmpty()) {
      auto dlg = Create<TDlgActivateInactiveKlients>(owner);
      dlg->SetKlienten(found);
      dlg->exec();
      choice = dlg->ActionChosen();
      chosenId = dlg->ChosenId();
      if (choice == TDlgActionChosen::dacActivate) {
        // chosenId always comes from an item built out of found, so the lookup finds it there.
        const auto* k = static_cast<const TBOKlientForList*>(found.FindById(chosenId));
        // The caller's text becomes the reactivated client's display text, formatted with the same
        // number-only setting as the list.
        name = FormatKlientName(k->Vorname, k->Nachname, k->Nummer, k->Pseudonym,
                                TGlobalState::Current()->KlientNurAlsNummer());
      }
    }
  }
  switch (choice) {
    case TDlgActionChosen::dacActivate: ActivateClient(chosenId); return chosenId;
    case TDlgActionChosen::dacCreateNew: {
      int id = -1;
      // NewKlientCreated fills id; a false result turns into -1, as for a cancel.
      return TDlgKlientBase::NewKlientCreated(create, owner, id, name) ? id : -1;
    }
    case TDlgActionChosen::dacCancel: return -1;
    // dacNoResult is never set by the dialog, so it falls through to the exception, which reports
    // the enum's numeric value.
    case TDlgActionChosen::dacNoResult: break;
  }
  throw EUserInterfaceException(
      QStringLiteral("%1 in CreateNewclientAndGetId nicht erwartet").arg(static_cast<int>(choice)));
}

// ---------------------------------------------------------------------------
// TDlgKlientQuickCreate

namespace {

// Line edit with an object name and an input limit of maxCharacters, such as 10 for the number.
QLineEdit* newEdit(QWidget* parent, const char* name, int maxCharacters)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  LimitToColumn(e, maxCharacters);
  return e;
}

// Missing input is marked in aqua.
void markMissing(QWidget* w, bool missing)
{
  QPalette palette = w->palette();
  const QColor colour = missing ? QColor(0x00, 0xFF, 0xFF) : QApplication::palette().color(QPalette::Base);
  // Skipping an unchanged colour avoids calling setPalette on every field each time UpdateActions
  // runs.
  if (palette.color(QPalette::Base) == colour)
    return;
  palette.setColor(QPalette::Base, colour);
  // A drop-down list draws itself in the button colour.
  palette.setColor(QPalette::Button, missing ? colour : QApplication::palette().color(QPalette::Button));
  w->setPalette(palette);
}

}  // namespace

TDlgKlientQuickCreate::TDlgKlientQuickCreate(QWidget* owner)
    : TDlgKlientBase(owner), m_klient(std::make_unique<TBOKlientFull>())
{
  setObjectName(QStringLiteral("DlgKlientQuickCreate"));
  setWindowTitle(QStringLiteral("Schnellanlage eines Klienten"));
  setModal(true);
  const QDate today = m_geburtsdatumChecker.CurrentDate();
  // Sets the birth date checker's DistantFuture to 168 months (14 years) before today and
  // DateTooOld to 960 months (80 years) before today.
  m_geburtsdatumChecker.DistantFuture = today.addMonths(-168);
  m_geburtsdatumChecker.DateTooOld = today.addMonths(-960);
  // The first session may be dated up to one month ahead.
  m_erstgespraechChecker.DistantFuture = today.addMonths(1);

  edName = newEdit(this, "edName", 255);
  edVorname = newEdit(this, "edVorname", 255);
  edNummer = newEdit(this, "edNummer", 10);
  edGeburtsdatum = new QLineEdit(this);
  edGeburtsdatum->setObjectName(QStringLiteral("edGeburtsdatum"));
  SetupDateEdit(edGeburtsdatum, &m_geburtsdatumChecker);
  edErstgespraech = new QLineEdit(this);
  edErstgespraech->setObjectName(QStringLiteral("edErstgespraech"));
  SetupDateEdit(edErstgespraech, &m_erstgespraechChecker);
  // The first session field starts with today's date, so that field is valid when the dialog
  // opens.
  edErstgespraech->setText(klient::DateText(today));
  edFamilienstand = new QComboBox(this);
  edFamilienstand->setObjectName(QStringLiteral("edFamilienstand"));
  edGeschlecht = new QComboBox(this);
  edGeschlecht->setObjectName(QStringLiteral("edGeschlecht"));
  SetupSexComboBox(edGeschlecht);
  edHauptbetreuer = new QComboBox(this);
  edHauptbetreuer->setObjectName(QStringLiteral("edHauptbetreuer"));
  edStudienrichtung = new QComboBox(this);
  edStudienrichtung->setObjectName(QStringLiteral("edStudienrichtung"));
  edStudienrichtung->setEditable(true);
  edStudienrichtung->setInsertPolicy(QComboBox::NoInsert);
  btnSuche = new QToolButton(this);
  btnSuche->setObjectName(QStringLiteral("btnSuche"));
  btnSuche->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  btnSuche->setToolTip(QStringLiteral("Erweiterte Suche (STRG-F)"));
  btnSuche->setAccessibleName(QStringLiteral("Erweiterte Suche"));
  btnSuche->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  btnStudienrichtungen = new QToolButton(this);
  btnStudienrichtungen->setObjectName(QStringLiteral("btnStudienrichtungen"));
  btnStudienrichtungen->setText(QStringLiteral("…"));
  btnStudienrichtungen->setToolTip(QStringLiteral("Studienrichtungen öffnen"));
  btnStudienrichtungen->setAccessibleName(QStringLiteral("Studienrichtungen öffnen"));
  SetRightCode(btnStudienrichtungen, velmora::Right::Studienrichtungen);
  edSemester = new QLineEdit(this);
  edSemester->setObjectName(QStringLiteral("edSemester"));
  edSemester->setMaxLength(3);
  // Together with the three-character limit, only whole numbers from 0 to 999 can be entered.
  edSemester->setValidator(new QIntValidator(0, 999, edSemester));
  cbFertig = new QCheckBox(QStringLiteral("Fe&rtig"), this);
  cbFertig->setObjectName(QStringLiteral("cbFertig"));
  edPasswort = newEdit(this, "edPasswort", 200);
  mmEMail = new klient::TMemo(2, this);
  mmEMail->setObjectName(QStringLiteral("mmEMail"));
  LimitToColumn(mmEMail, 255);
  mmTelefon = new klient::TMemo(2, this);
  mmTelefon->setObjectName(QStringLiteral("mmTelefon"));
  LimitToColumn(mmTelefon, 255);
  btnOk = new QPushButton(QStringLiteral("OK"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));

  // Two columns of captioned fields.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  int row = 0;
  // Puts the caption in grid column 2*column and the field in 2*column+1; for example, column 1
  // gives caption 2 and field 3. Extra widgets share the field's cell in a row where only the
  // field stretches.
  auto field = [&](int column, const QString& caption, QWidget* w, QWidget* extra1 = nullptr,
                   QWidget* extra2 = nullptr) {
    grid->addWidget(klient::Caption(this, caption, w), row, 2 * column);
    if (!extra1) {
      grid->addWidget(w, row, 2 * column + 1);
      return;
    }
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(w, 1);
    line->addWidget(extra1);
    if (extra2)
      line->addWidget(extra2);
    grid->addLayout(line, row, 2 * column + 1);
  };
  field(0, QStringLiteral("&Name"), edName);
  field(1, QStringLiteral("&Hauptbetreuer"), edHauptbetreuer);
  ++row;
  field(0, QStringLiteral("&Vorname"), edVorname);
  field(1, QStringLiteral("&Studienrichtung"), edStudienrichtung, btnSuche, btnStudienrichtungen);
  ++row;
  field(0, QStringLiteral("Nu&mmer"), edNummer);
  field(1, QStringLiteral("&Aktuelles Semester"), edSemester, cbFertig);
  ++row;
  field(0, QStringLiteral("Geburts&datum"), edGeburtsdatum);
  field(1, QStringLiteral("&Passwort"), edPasswort);
  ++row;
  field(0, QStringLiteral("&Erstgespräch"), edErstgespraech);
  field(1, QStringLiteral("E-Mail"), mmEMail);
  ++row;
  field(0, QStringLiteral("&Familienstand"), edFamilienstand);
  field(1, QStringLiteral("Telefon"), mmTelefon);
  ++row;
  field(0, QStringLiteral("&Geschlecht"), edGeschlecht);
  // Only the field columns 1 and 3 grow with the window; the caption columns keep their width.
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnAbbrechen);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addLayout(buttons);

  // Each field that UpdateActions checks re-runs it on change; password, e-mail and phone do not,
  // since they never block OK.
  for (QLineEdit* e : {edName, edVorname, edNummer, edGeburtsdatum, edErstgespraech, edSemester})
    connect(e, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
  for (QComboBox* box : {edFamilienstand, edGeschlecht, edHauptbetreuer, edStudienrichtung})
    connect(box, &QComboBox::currentTextChanged, this, [this] { UpdateActions(); });
  connect(cbFertig, &QCheckBox::toggled, this, [this] { UpdateActions(); });
  connect(btnOk, &QPushButton::clicked, this, [this] {
    // The isEnabled check also covers activation by the default button; the dialog closes only
    // when Guarded returns true for the save.
    if (btnOk->isEnabled() && Guarded([this] { ActOkExecute(); }))
      accept();
  });
  connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSuche, &QToolButton::clicked, this, [this] { Guarded([this] { searchStudienrichtung(); }); });
  connect(btnStudienrichtungen, &QToolButton::clicked, this, [this] {
    Guarded([this] {
      TDlgBase::Execute<TDlgStudienrichtungen>(this);
      // Reloads the studies after the catalogue dialog, so that new entries show up while
      // fillStudienrichtungen keeps the current choice by key.
      loadStudienrichtungen();
    });
  });
  UpdateRights();
  // At this point m_richtungen is empty, so only the two fixed entries appear, with Werber
  // selected.
  fillStudienrichtungen();
}

void TDlgKlientQuickCreate::LoadFromDatabase()
{
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  const TBOAnwender& user = GlobalState().AktuellerAnwender();
  TEnumerateFilterNoFilter noFilter;
  TEnumerateFilterOnlyActiveFilter onlyActive;
  TStringList familienstaende, betreuer;
  layer.Execute([&] {
    layer.EnumerateToStrings(TBOFamilienstand::StaticClass(), familienstaende, &noFilter, &user);
    layer.EnumerateToStrings(TBOBetreuer::StaticClass(), betreuer, &onlyActive, &user);
    layer.EnumerateToStrings(TBOStudienrichtung::StaticClass(), m_richtungen, &noFilter, &user);
  });
  // The current selections are read before the lists are cleared, then selected again by key; a
  // missing Familienstand defaults to 0, "Keine Angabe".
  const int familienstand = GetSelectedId(edFamilienstand, 0);
  const int hauptbetreuer = GetSelectedId(edHauptbetreuer);
  // Blocks change signals while the boxes are cleared and refilled, so UpdateActions does not run
  // on half-filled lists; fillStudienrichtungen runs it once at the end.
  const QSignalBlocker b1(edFamilienstand), b2(edHauptbetreuer);
  edFamilienstand->clear();
  edFamilienstand->addItem(QStringLiteral("Keine Angabe"), 0);
  for (const TStringItem& item : familienstaende)
    edFamilienstand->addItem(item.Text, item.Id);
  SelectInComboBox(edFamilienstand, familienstand);
  edHauptbetreuer->clear();
  for (const TStringItem& item : betreuer)
    edHauptbetreuer->addItem(item.Text, item.Id);
  SelectInComboBox(edHauptbetreuer, hauptbetreuer);
  fillStudienrichtungen();
}

void TDlgKlientQuickCreate::loadStudienrichtungen()
{
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  TEnumerateFilterNoFilter noFilter;
  layer.Execute([&] {
    layer.EnumerateToStrings(TBOStudienrichtung::StaticClass(), m_richtungen, &noFilter,
                             &GlobalState().AktuellerAnwender());
  });
  fillStudienrichtungen();
}

void TDlgKlientQuickCreate::fillStudienrichtungen()
{
  const QSignalBlocker block(edStudienrichtung);
  // An empty box, as on the first fill, defaults to Werber; otherwise the current entry's key is
  // kept across the refill.
  const int selected = edStudienrichtung->count() ? klient::IdOfText(edStudienrichtung) : kWerber;
  edStudienrichtung->clear();
  edStudienrichtung->addItem(QStringLiteral("Werber"), kWerber);
  edStudienrichtung->addItem(QStringLiteral("Studierende o.A."), kUnbekannt);
  for (const TStringItem& item : m_richtungen)
    edStudienrichtung->addItem(item.Text, item.Id);
  SelectInComboBox(edStudienrichtung, selected);
  UpdateActions();
}

void TDlgKlientQuickCreate::searchStudienrichtung()
{
  const QLineEdit* edit = edStudienrichtung->lineEdit();
  // With completion text selected, only the part before the selection is searched; for example,
  // "Informatik" with the selection starting at 3 searches for "Inf".
  const QString mask = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
  const int id = TDlgSearchFilter::Execute(this, mask, m_richtungen);
  if (id != -1)
    SelectInComboBox(edStudienrichtung, id);
}

bool TDlgKlientQuickCreate::dateOk(QLineEdit* edit, TDateChecker& checker) const
{
  return DateOrInvalid(edit, checker).isValid();
}

void TDlgKlientQuickCreate::UpdateActions()
{
  if (!btnOk)
    return;  // still being built
  const bool nurNummer = GlobalState().KlientNurAlsNummer();
  // With the number-only setting the number identifies the client; otherwise the family name does.
  // The other field is unmarked first, so a stale mark does not stay after the setting changes.
  QLineEdit* identifying = nurNummer ? edNummer : edName;
  const bool identified = !identifying->text().trimmed().isEmpty();
  markMissing(nurNummer ? edName : edNummer, false);
  markMissing(identifying, !identified);
  const bool geburt = dateOk(edGeburtsdatum, m_geburtsdatumChecker);
  const bool erst = dateOk(edErstgespraech, m_erstgespraechChecker);
  markMissing(edGeburtsdatum, !geburt);
  markMissing(edErstgespraech, !erst);
  const int betreuer = GetSelectedId(edHauptbetreuer);
  const bool familienstand = edFamilienstand->currentIndex() >= 0;
  const bool geschlecht = edGeschlecht->currentIndex() >= 0;
  const int richtung = klient::IdOfText(edStudienrichtung);
  const bool richtungChosen =
      !edStudienrichtung->currentText().trimmed().isEmpty() &&
      edStudienrichtung->findText(edStudienrichtung->currentText().trimmed(), Qt::MatchFixedString) >= 0;
  markMissing(edHauptbetreuer, betreuer == -1);
  markMissing(edFamilienstand, !familienstand);
  markMissing(edGeschlecht, !geschlecht);
  markMissing(edStudienrichtung, !richtungChosen);
  const bool fixedEntry = richtungChosen && (richtung == kWerber || richtung == kUnbekannt);
  // Semester rule: Werber or unknown student needs no semester but must not be marked Fertig; a
  // real study needs Fertig or a semester other than 0, and empty text also reads as 0. For
  // example, "Werber" with Fertig checked gives semesterOk true, yet the final condition keeps OK
  // disabled.
  bool semesterOk = cbFertig->isChecked();
  if (fixedEntry)
    semesterOk = true;
  else if (richtungChosen)
    semesterOk = semesterOk || edSemester->text().toInt() != 0;
  markMissing(edSemester, !semesterOk);
  btnOk->setEnabled(identified && geburt && erst && betreuer != -1 && familienstand && geschlecht && richtungChosen &&
                    semesterOk && !(fixedEntry && cbFertig->isChecked()));
}

void TDlgKlientQuickCreate::buildKlient()
{
  // Both dates are read before the new object is built, and m_klient is replaced only at the end,
  // so an exception from either read leaves the previous client untouched.
  const QDate geburt = klient::DateOf(edGeburtsdatum, m_geburtsdatumChecker, QStringLiteral("Geburtsdatum"));
  const QDate erst = klient::DateOf(edErstgespraech, m_erstgespraechChecker, QStringLiteral("Erstgespräch"));
  auto k = std::make_unique<TBOKlientFull>();
  k->Nachname = edName->text();
  k->Vorname = edVorname->text();
  k->Nummer = edNummer->text();
  k->Geburtsdatum = geburt;
  k->AnlageDatum = erst;
  k->Passwort = edPasswort->text();
  const int richtung = klient::IdOfText(edStudienrichtung);
  // Status follows the study choice: the two fixed entries map to their own states, and a real
  // study becomes Fertig or, otherwise, a student whose study start is computed from the semester
  // and the checker's current date.
  if (richtung == kWerber) {
    k->Status = TStudienstatus::ssWerber;
  } else if (richtung == kUnbekannt) {
    k->Status = TStudienstatus::ssUnbekannterStudent;
  } else if (cbFertig->isChecked()) {
    k->Status = TStudienstatus::ssFertig;
  } else {
    k->Status = TStudienstatus::ssStudent;
    k->Studiumbeginn = StudiumbeginnForSemester(edSemester->text().toInt(), m_erstgespraechChecker.CurrentDate());
  }
  k->HauptbetreuerId = GetSelectedId(edHauptbetreuer);
  k->Sex = GetSexFromSexComboBox(edGeschlecht);
  k->FamilienstandId = GetSelectedId(edFamilienstand, 0);
  k->EMail = mmEMail->toPlainText().trimmed();
  k->Telefon = mmTelefon->toPlainText().trimmed();
  m_klient = std::move(k);
  m_studium.SetId(-1);
  // Only real catalogue keys are above 0; Werber (0) and unknown (-2) leave the key at -1, and
  // ActOkExecute then saves no study.
  m_studium.StudienrichtungId = richtung > 0 ? richtung : -1;
  m_studium.IstHauptfach = true;
  m_studium.IstPflichtkombination = false;
}

void TDlgKlientQuickCreate::ActOkExecute()
{
  buildKlient();
  const QString nummer = m_klient->Nummer;
  // Placeholders that many clients share are never checked.
  const bool check = !nummer.trimmed().isEmpty() && nummer != QLatin1String("ON") && nummer != QLatin1String("KeinDB");
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  const TBOAnwender& user = GlobalState().AktuellerAnwender();
  // Counts the stored clients with the same number and fails unless the count equals allowed,
  // putting focus on the number field first.
  auto refuseTaken = [&](int allowed) {
    TEnumerateForNummer filter;
    filter.Nummer = nummer;
    TBOList same;
    layer.EnumerateFiltered(TBOKlientForList::StaticClass(), &filter, same, &user);
    if (same.Count() != allowed) {
      edNummer->setFocus();
      throw EUserInterfaceException(QStringLiteral("Nummer bereits vergeben."));
    }
  };
  layer.Execute([&] {
    // Before the save no other client may have the number.
    if (check)
      refuseTaken(0);
    layer.Save(*m_klient);
    // Another workstation may have taken the number meanwhile.
    if (check)
      refuseTaken(1);
    if (m_studium.StudienrichtungId != -1) {
      // The study needs the client's key, which exists only after the client has been saved, so
      // this order must stay.
      m_studium.KlientId = m_klient->Id();
      layer.Save(m_studium);
    }
  });
}

QString TDlgKlientQuickCreate::GetNachname() const
{
  // Each getter refuses while the held client's key is still -1.
  if (m_klient->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Kein Klient vorhanden"));
  return m_klient->Nachname;
}

QString TDlgKlientQuickCreate::GetNummer() const
{
  if (m_klient->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Kein Klient vorhanden"));
  return m_klient->Nummer;
}

QString TDlgKlientQuickCreate::GetVorname() const
{
  if (m_klient->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Kein Klient vorhanden"));
  return m_klient->Vorname;
}

int TDlgKlientQuickCreate::GetKlientId() const
{
  if (m_klient->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Kein Klient vorhanden"));
  return m_klient->Id();
}

void TDlgKlientQuickCreate::SetNachname(const QString& value)
{
  // Setting the text fires textChanged, so UpdateActions refreshes the marks and the OK button.
  edName->setText(value);
}

void TDlgKlientQuickCreate::SetNummer(const QString& value)
{
  edNummer->setText(value);
}

void TDlgKlientQuickCreate::SetVorname(const QString& value)
{
  edVorname->setText(value);
}

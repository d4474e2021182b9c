/*
 * Builds the client record dialog and its first page, which holds the person's data. The dialog
 * owns one client object and hands it to its four pages; the tab bar index equals the stack index
 * and the page's position in m_pages. The Person page fills its combo boxes from the database in
 * LoadChoiceLists and shows the client in ShowKlient. It checks its input in InfoIsValid and
 * writes the fields back in UpdateKlient. Every edit calls notifyChanged, and each page's
 * OnChanged recomputes which pages are incomplete, which enables or disables OK and Übernehmen.
 * Saving writes every page into the client, then stores a new place if needed and the client in
 * one database unit of work.
 */
#include "UserInterface/DlgKlientStammdaten.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgBetreuer.h"
#include "UserInterface/DlgKataloge.h"
#include "UserInterface/DlgKlientInfo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Creates a named line edit whose input LimitToColumn caps at maxCharacters.
QLineEdit* newEdit(QWidget* parent, const char* name, int maxCharacters)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  LimitToColumn(e, maxCharacters);
  return e;
}

// With maxCharacters 0 the box stays a pick list. Above 0 it becomes editable, typed text is never
// added as an item (NoInsert), and its line edit is capped like a column.
QComboBox* newCombo(QWidget* parent, const char* name, int maxCharacters = 0)
{
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  if (maxCharacters > 0) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    LimitToColumn(box->lineEdit(), maxCharacters);
  }
  return box;
}

// A "…" button whose hint is both its tooltip and its accessible name.
QToolButton* newCatalogueButton(QWidget* parent, const char* name, const QString& hint)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(QStringLiteral("…"));
  b->setToolTip(hint);
  b->setAccessibleName(hint);
  return b;
}

// Fills a box with texts and keys; an editable box keeps what was typed, a list its selected key.
void fillBox(QComboBox* box, const TStringList& items)
{
  // Clearing and refilling would otherwise emit currentTextChanged, which the Person page connects
  // to notifyChanged, so merely reloading a list would count as an edit.
  const QSignalBlocker block(box);
  const QString text = box->currentText();
  const int selected = TDlgBase::GetSelectedId(box);
  box->clear();
  for (const TStringItem& item : items)
    box->addItem(item.Text, item.Id);
  if (box->isEditable()) {
    // findText gives -1 unless an item matches exactly, case included. setEditText then restores
    // the typed text either way. For example, typed "abc" with an item "Abc" leaves index -1 and
    // the text "abc".
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    box->setEditText(text);
  } else {
    TDlgBase::SelectInComboBox(box, selected);
  }
}

// Enumerates the objects of cls as text/key pairs, filtered and seen as the given user.
TStringList strings(const TClassInfo& cls, const TEnumerateFilterBase& filter, const TBOAnwender& user)
{
  TStringList items;
  TDatabaseLayer::Current()->EnumerateToStrings(cls, items, &filter, &user);
  return items;
}

}  // namespace

// ---------------------------------------------------------------------------
// TDlgKlientPerson

TDlgKlientPerson::TDlgKlientPerson(QWidget* owner) : TDlgKlientInfoBase(owner)
{
  setObjectName(QStringLiteral("DlgKlientPerson"));
  setWindowTitle(QStringLiteral("Person"));
  const QDate today = m_geburtsdatumChecker.CurrentDate();
  // DistantFuture lies 168 months (14 years) and DateTooOld 960 months (80 years) before today, so
  // the birth date checker works with bounds other than the first-interview checker.
  m_geburtsdatumChecker.DistantFuture = today.addMonths(-168);
  m_geburtsdatumChecker.DateTooOld = today.addMonths(-960);

  edPseudonym = newEdit(this, "edPseudonym", 255);
  edNachname = newEdit(this, "edNachname", 255);
  edVorname = newCombo(this, "edVorname", 255);
  edAnlageDatum = new QLineEdit(this);
  edAnlageDatum->setObjectName(QStringLiteral("edAnlageDatum"));
  // Date fields get no length limit; their checker is used again by UpdateKlient and
  // StammblattAusfuellen to read the date.
  SetupDateEdit(edAnlageDatum, &m_anlageDatumChecker);
  edNummer = newEdit(this, "edNummer", 10);
  edFamilienstand = newCombo(this, "edFamilienstand");
  edGeschlecht = newCombo(this, "edGeschlecht");
  SetupSexComboBox(edGeschlecht);
  edGeburtsdatum = new QLineEdit(this);
  edGeburtsdatum->setObjectName(QStringLiteral("edGeburtsdatum"));
  SetupDateEdit(edGeburtsdatum, &m_geburtsdatumChecker);
  edStaatsbuergerschaft = newCombo(this, "edStaatsbuergerschaft", 255);
  edPasswort = newEdit(this, "edPasswort", 200);
  edStrasse = newCombo(this, "edStrasse", 255);
  edPLZ = newCombo(this, "edPLZ", 10);
  edOrt = newCombo(this, "edOrt", 255);
  btnOrte = newCatalogueButton(this, "btnOrte", QStringLiteral("Orte anzeigen und bearbeiten"));
  SetRightCode(btnOrte, velmora::Right::Orte);
  edTelefon = new klient::TMemo(4, this);
  edTelefon->setObjectName(QStringLiteral("edTelefon"));
  LimitToColumn(edTelefon, 255);
  edEMail = new klient::TMemo(4, this);
  edEMail->setObjectName(QStringLiteral("edEMail"));
  LimitToColumn(edEMail, 255);
  edMedikamente = newEdit(this, "edMedikamente", 255);
  edBefunde = newEdit(this, "edBefunde", 255);
  edInBehandlungBei = newEdit(this, "edInBehandlungBei", 255);
  edInformationsQuelle = newEdit(this, "edInformationsQuelle", 255);
  edBetreuer = newCombo(this, "edBetreuer", 255);
  btnBetreuer = newCatalogueButton(this, "btnBetreuer", QStringLiteral("Betreuer anzeigen und bearbeiten"));
  SetRightCode(btnBetreuer, velmora::Right::Betreuer);
  cbAktiv = new QCheckBox(QStringLiteral("Akti&v"), this);
  cbAktiv->setObjectName(QStringLiteral("cbAktiv"));
  edHinweis = newEdit(this, "edHinweis", 200);
  // Only the editable boxes get autocompletion; edFamilienstand and edGeschlecht are pick lists
  // without a typed text.
  for (QComboBox* box : {edVorname, edStaatsbuergerschaft, edStrasse, edPLZ, edOrt, edBetreuer})
    AutoComplete().RegisterComboBox(box);

  // Six rows of captioned fields; the caption stands above its field.
  auto* grid = new QGridLayout(this);
  grid->setVerticalSpacing(2);
  grid->setHorizontalSpacing(10);
  int row = 0;
  // Logical row r uses grid row 2r for the caption and 2r+1 for the field; with row 2 the caption
  // lands in grid row 4 and the field in 5. With a button, the field takes all stretch in a shared
  // box. The label is returned so callers can mark it required or keep it.
  auto cell = [&](int column, int span, const QString& caption, QWidget* field, QWidget* button = nullptr) {
    QLabel* label = klient::Caption(this, caption, field);
    grid->addWidget(label, 2 * row, column, 1, span);
    if (!button) {
      grid->addWidget(field, 2 * row + 1, column, 1, span);
    } else {
      auto* pair = new QHBoxLayout;
      pair->setSpacing(2);
      pair->addWidget(field, 1);
      pair->addWidget(button);
      grid->addLayout(pair, 2 * row + 1, column, 1, span);
    }
    return label;
  };
  lblPseudonym = cell(0, 1, QStringLiteral("&Pseudonym"), edPseudonym);
  lblNachname = cell(1, 1, QStringLiteral("&Familienname"), edNachname);
  cell(2, 1, QStringLiteral("&Vorname"), edVorname);
  cell(3, 1, QStringLiteral("&Erstgespräch"), edAnlageDatum);
  lblNummer = cell(4, 1, QStringLiteral("&Nummer"), edNummer);
  ++row;
  // These two are always marked required, matching InfoIsValid's demand for a selected index in
  // both boxes.
  klient::SetRequired(cell(0, 1, QStringLiteral("Familien&stand"), edFamilienstand), true);
  klient::SetRequired(cell(1, 1, QStringLiteral("&Geschlecht"), edGeschlecht), true);
  cell(2, 1, QStringLiteral("Ge&burtsdatum"), edGeburtsdatum);
  cell(3, 1, QStringLiteral("&Staatsbürgerschaft"), edStaatsbuergerschaft);
  cell(4, 1, QStringLiteral("&Kennwort"), edPasswort);
  ++row;
  // Caption, field and button of the address row are collected so applyAddressVisibility can hide
  // them together; Wohnadresse spans columns 0–1, PLZ column 2, Ort columns 3–4.
  m_addressRow << cell(0, 2, QStringLiteral("&Wohnadresse"), edStrasse) << edStrasse
               << cell(2, 1, QStringLiteral("PL&Z"), edPLZ) << edPLZ
               << cell(3, 2, QStringLiteral("&Ort"), edOrt, btnOrte) << edOrt << btnOrte;
  ++row;
  cell(0, 2, QStringLiteral("&Telefon"), edTelefon);
  cell(2, 3, QStringLiteral("E&mail"), edEMail);
  ++row;
  cell(0, 1, QStringLiteral("Medik&amente"), edMedikamente);
  cell(1, 1, QStringLiteral("Befunde/Be&handlungen"), edBefunde);
  cell(2, 1, QStringLiteral("&In ärztlicher Behandlung bei"), edInBehandlungBei);
  cell(3, 2, QStringLiteral("Informations&quelle"), edInformationsQuelle);
  ++row;
  cell(0, 2, QStringLiteral("Be&treuer"), edBetreuer, btnBetreuer);
  // The checkbox has no caption and sits in the field line of column 2, between counsellor and
  // hint.
  grid->addWidget(cbAktiv, 2 * row + 1, 2);
  cell(3, 2, QStringLiteral("Hinweis"), edHinweis);
  // The stretch row below the last field line keeps the fields at the top; the five columns share
  // the width equally.
  grid->setRowStretch(2 * row + 2, 1);
  for (int c = 0; c < 5; ++c)
    grid->setColumnStretch(c, 1);

  for (QLineEdit* e : {edPseudonym, edNachname, edAnlageDatum, edNummer, edGeburtsdatum, edPasswort, edMedikamente,
                       edBefunde, edInBehandlungBei, edInformationsQuelle, edHinweis})
    connect(e, &QLineEdit::textChanged, this, [this] { notifyChanged(); });
  for (QComboBox* box :
       {edVorname, edFamilienstand, edGeschlecht, edStaatsbuergerschaft, edStrasse, edPLZ, edOrt, edBetreuer})
    connect(box, &QComboBox::currentTextChanged, this, [this] { notifyChanged(); });
  for (QPlainTextEdit* memo : {edTelefon, edEMail})
    connect(memo, &QPlainTextEdit::textChanged, this, [this] { notifyChanged(); });
  connect(cbAktiv, &QCheckBox::toggled, this, [this] { notifyChanged(); });
  // The three identity fields decide which captions are marked required, so each keystroke
  // recomputes the markers.
  for (QLineEdit* e : {edPseudonym, edNachname, edNummer})
    connect(e, &QLineEdit::textChanged, this, [this] { markRequired(); });
  // When one of PLZ and Ort is finished and the other is empty, the other is completed from the
  // known places.
  connect(edPLZ->lineEdit(), &QLineEdit::editingFinished, this, [this] { fillOrtFromPLZ(); });
  connect(edOrt->lineEdit(), &QLineEdit::editingFinished, this, [this] { fillPLZFromOrt(); });
  // After either catalogue dialog the lists are reloaded, since its entries may have changed.
  connect(btnOrte, &QToolButton::clicked, this, [this] { Guarded([this] { openCatalogue(true); }); });
  connect(btnBetreuer, &QToolButton::clicked, this, [this] { Guarded([this] { openCatalogue(false); }); });
}

// All enumerations run in one layer.Execute. m_orte keeps the place objects themselves for every
// later PLZ/Ort lookup. Counsellors are limited to active ones.
void TDlgKlientPerson::LoadChoiceLists()
{
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  const TBOAnwender& user = GlobalState().AktuellerAnwender();
  TEnumerateFilterNoFilter noFilter;
  TEnumerateFilterOnlyActiveFilter onlyActive;
  TStringList vornamen, staaten, strassen, familienstaende, betreuer;
  layer.Execute([&] {
    layer.EnumerateFiltered(TBOOrt::StaticClass(), &noFilter, m_orte, &user);
    vornamen = strings(TBOLookupVorname::StaticClass(), noFilter, user);
    staaten = strings(TBOLookupStaatsbuergerschaft::StaticClass(), noFilter, user);
    strassen = strings(TBOLookupStrasse::StaticClass(), noFilter, user);
    familienstaende = strings(TBOFamilienstand::StaticClass(), noFilter, user);
    betreuer = strings(TBOBetreuer::StaticClass(), onlyActive, user);
  });
  // Takes the list by value and returns a copy sorted by locale-aware comparison of the texts.
  auto sorted = [](TStringList list) {
    std::sort(list.begin(), list.end(),
              [](const TStringItem& a, const TStringItem& b) { return a.Text.localeAwareCompare(b.Text) < 0; });
    return list;
  };
  // "Keine Angabe" with key 0 is prepended to the list, which is not sorted, so it stays first.
  familienstaende.prepend({QStringLiteral("Keine Angabe"), 0});
  TStringList plz, orte;
  QSet<QString> seenPlz, seenOrte;
  // PLZ and names are listed once each, keyed by the first place carrying them. For example,
  // places 1 ("1000", "A") and 2 ("1000", "B") give one PLZ entry "1000" with key 1 and name
  // entries A (1) and B (2).
  for (int i = 0; i < m_orte.Count(); ++i) {
    const auto* o = m_orte.At<TBOOrt>(i);
    // Objects with key 0 are skipped here and in every other lookup on m_orte.
    if (o->Id() == 0)
      continue;
    if (!o->PLZ.isEmpty() && !seenPlz.contains(o->PLZ)) {
      seenPlz.insert(o->PLZ);
      plz.AddObject(o->PLZ, o->Id());
    }
    if (!o->Name.isEmpty() && !seenOrte.contains(o->Name)) {
      seenOrte.insert(o->Name);
      orte.AddObject(o->Name, o->Id());
    }
  }
  fillBox(edVorname, sorted(vornamen));
  fillBox(edStaatsbuergerschaft, sorted(staaten));
  fillBox(edStrasse, sorted(strassen));
  fillBox(edFamilienstand, familienstaende);
  fillBox(edBetreuer, sorted(betreuer));
  fillBox(edPLZ, sorted(plz));
  fillBox(edOrt, sorted(orte));
}

// Expects Klient() to be set. Editable boxes get their text through setEditText, so a value
// missing from the list is still shown.
void TDlgKlientPerson::ShowKlient()
{
  const TBOKlientFull& k = *Klient();
  edPseudonym->setText(k.Pseudonym);
  edNachname->setText(k.Nachname);
  edVorname->setEditText(k.Vorname);
  edAnlageDatum->setText(klient::DateText(k.AnlageDatum));
  edNummer->setText(k.Nummer);
  SelectInComboBox(edFamilienstand, k.FamilienstandId);
  SelectInSexComboBox(edGeschlecht, k.Sex);
  edGeburtsdatum->setText(klient::DateText(k.Geburtsdatum));
  edStaatsbuergerschaft->setEditText(k.Staatsbuergerschaft);
  edPasswort->setText(k.Passwort);
  edStrasse->setEditText(k.Strasse);
  // An OrtId of 0 or below shows empty PLZ and Ort fields.
  const auto* ort = static_cast<const TBOOrt*>(k.OrtId > 0 ? m_orte.FindById(k.OrtId) : nullptr);
  edPLZ->setEditText(ort ? ort->PLZ : QString());
  edOrt->setEditText(ort ? ort->Name : QString());
  edTelefon->setPlainText(k.Telefon);
  edEMail->setPlainText(k.EMail);
  edMedikamente->setText(k.Medikamente);
  edBefunde->setText(k.Befunde);
  edInBehandlungBei->setText(k.InBehandlungBei);
  edInformationsQuelle->setText(k.InformationsQuelle);
  // A counsellor no longer active is not offered: the field stays empty.
  SelectInComboBox(edBetreuer, k.HauptbetreuerId);
  cbAktiv->setChecked(k.IstAktiv);
  edHinweis->setText(k.Hinweis);
  markRequired();
  applyAddressVisibility();
}

// When the setting hides addresses, the whole address row is hidden. Otherwise all of it is shown,
// except that btnOrte needs the right Orte.
void TDlgKlientPerson::applyAddressVisibility()
{
  const bool hidden = GlobalState().HideAddressForKlient();
  for (QWidget* w : m_addressRow)
    w->setVisible(!hidden && (w != btnOrte || GlobalState().Berechtigungen().HasRight(velmora::Right::Orte)));
}

// Focus goes to the Erstgespräch field once any of Vorname, Familienname or Nummer has text,
// otherwise to Familienname.
void TDlgKlientPerson::PageShown()
{
  markRequired();
  const bool named =
      !edVorname->currentText().isEmpty() || !edNachname->text().isEmpty() || !edNummer->text().isEmpty();
  (named ? static_cast<QWidget*>(edAnlageDatum) : edNachname)->setFocus();
}

// With KlientNurAlsNummer only Nummer is marked. Otherwise Familienname loses its mark only when
// just Pseudonym is filled, and Pseudonym loses its mark only when just Familienname is filled.
// Both empty or both filled mark both.
void TDlgKlientPerson::markRequired()
{
  const bool nurNummer = GlobalState().KlientNurAlsNummer();
  const bool nachname = !edNachname->text().trimmed().isEmpty();
  const bool pseudonym = !edPseudonym->text().trimmed().isEmpty();
  klient::SetRequired(lblNummer, nurNummer);
  klient::SetRequired(lblNachname, !nurNummer && !(pseudonym && !nachname));
  klient::SetRequired(lblPseudonym, !nurNummer && !(nachname && !pseudonym));
}

QString TDlgKlientPerson::PLZText() const
{
  return edPLZ->currentText().trimmed();
}

QString TDlgKlientPerson::OrtText() const
{
  return edOrt->currentText().trimmed();
}

// Compares the untrimmed texts exactly with each place and returns the first key found. Empty
// input and an unknown pair both give -1.
int TDlgKlientPerson::OrtIdOfInput() const
{
  const QString plz = edPLZ->currentText(), name = edOrt->currentText();
  for (int i = 0; i < m_orte.Count(); ++i) {
    const auto* o = m_orte.At<TBOOrt>(i);
    if (o->Id() != 0 && o->PLZ == plz && o->Name == name)
      return o->Id();
  }
  return -1;
}

// Counts every object in m_orte, key 0 included. Positions 3, 7 and 5 give 8; an empty list gives
// 1.
int TDlgKlientPerson::NextOrtPosition() const
{
  int largest = 0;
  for (int i = 0; i < m_orte.Count(); ++i)
    largest = qMax(largest, m_orte.At<TBOOrt>(i)->PosInList);
  return largest + 1;
}

bool TDlgKlientPerson::InfoIsValid() const
{
  // The place passes when the pair is known, when both fields are empty, or when both are filled
  // and the user may create places, since Uebernehmen then stores a new one. Only one of the two
  // filled passes only as a known pair.
  const bool bothEmpty = PLZText().isEmpty() && OrtText().isEmpty();
  const bool bothFilled = !PLZText().isEmpty() && !OrtText().isEmpty();
  const bool placeOk = OrtIdOfInput() != -1 || bothEmpty ||
                       (bothFilled && GlobalState().Berechtigungen().HasRight(velmora::Right::Orte));
  // A counsellor text must be empty or match an entry of the list.
  const bool betreuerOk = edBetreuer->currentText().trimmed().isEmpty() || klient::IdOfText(edBetreuer) != -1;
  // The page needs Nummer with KlientNurAlsNummer, otherwise Familienname or Pseudonym.
  const bool identifiable = GlobalState().KlientNurAlsNummer()
                                ? !edNummer->text().trimmed().isEmpty()
                                : !edNachname->text().trimmed().isEmpty() || !edPseudonym->text().trimmed().isEmpty();
  return placeOk && betreuerOk && identifiable && edFamilienstand->currentIndex() >= 0 &&
         edGeschlecht->currentIndex() >= 0;
}

void TDlgKlientPerson::UpdateKlient()
{
  // Both dates first: a text that is no date changes nothing.
  const QDate anlage = klient::DateOf(edAnlageDatum, m_anlageDatumChecker, QStringLiteral("Erstgespräch"));
  const QDate geburt = klient::DateOf(edGeburtsdatum, m_geburtsdatumChecker, QStringLiteral("Geburtsdatum"));
  TBOKlientFull& k = *Klient();
  k.Vorname = edVorname->currentText();
  k.Nachname = edNachname->text();
  k.Pseudonym = edPseudonym->text();
  k.AnlageDatum = anlage;
  // An unknown place leaves OrtId at -1 here; Uebernehmen replaces it with the key of the place it
  // creates.
  k.HauptbetreuerId = klient::IdOfText(edBetreuer);
  k.Nummer = edNummer->text();
  // Falls back to 0, the key of "Keine Angabe", when nothing is selected.
  k.FamilienstandId = GetSelectedId(edFamilienstand, 0);
  k.Sex = GetSexFromSexComboBox(edGeschlecht);
  k.Geburtsdatum = geburt;
  k.Staatsbuergerschaft = edStaatsbuergerschaft->currentText();
  k.Strasse = edStrasse->currentText();
  k.OrtId = OrtIdOfInput();
  k.Telefon = edTelefon->toPlainText();
  k.EMail = edEMail->toPlainText();
  k.InformationsQuelle = edInformationsQuelle->text();
  k.InBehandlungBei = edInBehandlungBei->text();
  k.Medikamente = edMedikamente->text();
  k.Befunde = edBefunde->text();
  k.IstAktiv = cbAktiv->isChecked();
  k.Passwort = edPasswort->text();
  k.Hinweis = edHinweis->text();
}

// Reads the fields, not the client, so the sheet shows typed input that is not yet taken over.
void TDlgKlientPerson::StammblattAusfuellen(TKlientenStammblatt& blatt) const
{
  blatt.Familienname = edNachname->text();
  blatt.Vorname = edVorname->currentText();
  blatt.Pseudonym = edPseudonym->text();
  // A date typed short counts as the field completes it; a text that is no date goes as typed.
  const QDate anlage = DateOrInvalid(edAnlageDatum, m_anlageDatumChecker);
  blatt.Erstgespraech = anlage.isValid() ? klient::DateText(anlage) : edAnlageDatum->text();
  blatt.Nummer = edNummer->text();
  blatt.Familienstand = edFamilienstand->currentText();
  blatt.Geschlecht = edGeschlecht->currentText();
  blatt.Geburtsdatum = DateOrInvalid(edGeburtsdatum, m_geburtsdatumChecker);
  // Age is filled only for a readable birth date, in whole years up to today.
  if (blatt.Geburtsdatum.isValid())
    blatt.Alter = TKlientenStammblatt::GanzeJahre(blatt.Geburtsdatum, QDate::currentDate());
  blatt.Staatsbuergerschaft = edStaatsbuergerschaft->currentText();
  blatt.Strasse = edStrasse->currentText();
  blatt.PLZ = PLZText();
  blatt.Ort = OrtText();
  blatt.Telefon = edTelefon->toPlainText();
  blatt.EMail = edEMail->toPlainText();
  blatt.Hauptbetreuer = edBetreuer->currentText();
  blatt.InformationsQuelle = edInformationsQuelle->text();
  blatt.BehandlungBei = edInBehandlungBei->text();
  blatt.Befunde = edBefunde->text();
  blatt.Medikamente = edMedikamente->text();
}

// Acts only when PLZ has text and Ort is empty. It takes the name of the first place in m_orte
// whose PLZ equals the untrimmed text.
void TDlgKlientPerson::fillOrtFromPLZ()
{
  if (PLZText().isEmpty() || !OrtText().isEmpty())
    return;
  for (int i = 0; i < m_orte.Count(); ++i)
    if (const auto* o = m_orte.At<TBOOrt>(i); o->Id() != 0 && o->PLZ == edPLZ->currentText()) {
      edOrt->setEditText(o->Name);
      return;
    }
}

// Mirrors fillOrtFromPLZ: with Ort filled and PLZ empty, the first place of that exact name
// supplies the PLZ.
void TDlgKlientPerson::fillPLZFromOrt()
{
  if (OrtText().isEmpty() || !PLZText().isEmpty())
    return;
  for (int i = 0; i < m_orte.Count(); ++i)
    if (const auto* o = m_orte.At<TBOOrt>(i); o->Id() != 0 && o->Name == edOrt->currentText()) {
      edPLZ->setEditText(o->PLZ);
      return;
    }
}

void TDlgKlientPerson::openCatalogue(bool orte)
{
  if (orte)
    TDlgBase::Execute<TDlgOrt>(this);
  else
    TDlgBase::Execute<TDlgBetreuer>(this);
  // fillBox keeps typed texts through the reload. notifyChanged then lets validity be judged
  // again, for example for a place just added.
  LoadChoiceLists();
  notifyChanged();
}

// ---------------------------------------------------------------------------
// TDlgKlientStammdaten

TDlgKlientStammdaten::TDlgKlientStammdaten(QWidget* owner)
    : TDlgKlientBase(owner), m_klient(std::make_unique<TBOKlientFull>())
{
  setObjectName(QStringLiteral("DlgKlientStammdaten"));
  setWindowTitle(QStringLiteral("Klientenstammdaten"));
  setModal(true);

  tcPages = new QTabBar(this);
  tcPages->setObjectName(QStringLiteral("tcPages"));
  tcPages->setExpanding(false);
  pnDisplayArea = new QStackedWidget(this);
  pnDisplayArea->setObjectName(QStringLiteral("pnDisplayArea"));
  // The Person page is also kept on its own because Uebernehmen needs its PLZ and Ort texts and
  // the name setters write into it.
  m_person = CreateEmbedded<TDlgKlientPerson>(this, pnDisplayArea);
  m_pages << m_person << CreateEmbedded<TDlgKlientInfoStudium>(this, pnDisplayArea)
          << CreateEmbedded<TDlgKlientInfoSonstiges>(this, pnDisplayArea)
          << CreateEmbedded<TDlgKlientInfoSitzung>(this, pnDisplayArea);
  for (TDlgKlientInfoBase* page : m_pages) {
    tcPages->addTab(page->windowTitle());
    pnDisplayArea->addWidget(page);
    // A change on any page recomputes the button states for the whole dialog.
    page->OnChanged = [this] { UpdateActions(); };
  }

  btnExcel = new QPushButton(QStringLiteral("Ex&cel"), this);
  btnExcel->setObjectName(QStringLiteral("btnExcel"));
  btnExcel->setToolTip(QStringLiteral("Daten als Excel-Datei speichern"));
  // OK and Übernehmen each sit in a panel of their own named "pn" plus the button name without its
  // first three characters ("btnOk" → "pnOk"). UpdateActions gives these panels the
  // incomplete-pages hint.
  auto panelWith = [this](QPushButton*& button, QWidget*& panel, const QString& caption, const char* name,
                          const QString& hint) {
    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pn") + QString::fromLatin1(name).mid(3));
    button = new QPushButton(caption, panel);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    auto* l = new QHBoxLayout(panel);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(button);
  };
  panelWith(btnOk, pnOk, QStringLiteral("OK"), "btnOk", QStringLiteral("Datensatz übernehmen und Dialog schließen"));
  panelWith(btnUebernehmen, pnUebernehmen, QStringLiteral("Übernehmen"), "btnUebernehmen",
            QStringLiteral("Änderungen übernehmen und Dialog geöffnet lassen"));
  btnOk->setDefault(true);
  btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen"));
  btnAbbrechen->setToolTip(QStringLiteral("Änderungen verwerfen und Dialog schließen"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QWidget* w : {static_cast<QWidget*>(btnExcel), pnOk, pnUebernehmen, static_cast<QWidget*>(btnAbbrechen)})
    buttons->addWidget(w);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tcPages);
  layout->addWidget(pnDisplayArea, 1);
  layout->addLayout(buttons);

  connect(tcPages, &QTabBar::currentChanged, this, [this](int index) { showPage(index); });
  connect(btnUebernehmen, &QPushButton::clicked, this, [this] { Guarded([this] { Uebernehmen(); }); });
  // Closes only when Guarded returns true and Uebernehmen reports the client as saved; an
  // incomplete record or a conflict keeps the dialog open.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    bool saved = false;
    if (Guarded([&] { saved = Uebernehmen(); }) && saved)
      accept();
  });
  // Every state of the dialog has a record sheet, a new client's too: it needs neither complete nor stored input.
  connect(btnExcel, &QPushButton::clicked, this, [this] { Guarded([this] { ExportStammblatt(); }); });
  // Cancel rejects without writing any page into the client.
  connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  UpdateRights();
  // Starts with a new, unsaved client, so the pages always have an object; Execute then replaces
  // it.
  SetKlientId(-1);
}

TDlgKlientStammdaten::~TDlgKlientStammdaten()
{
  // The pages refer to the client: they go first.
  qDeleteAll(m_pages);
  m_pages.clear();
}

// The client is set before the page index, so the pages hold the chosen client before any page is
// shown.
int TDlgKlientStammdaten::Execute(QWidget* owner, int klientId, int pageIndex)
{
  auto dlg = Create<TDlgKlientStammdaten>(owner);
  dlg->SetKlientId(klientId);
  dlg->SetPageIndex(pageIndex);
  return dlg->exec();
}

// Loading runs inside layer.Execute. Whenever the key is still -1 afterwards, as for klientId -1,
// the client starts fresh with the default study status.
void TDlgKlientStammdaten::SetKlientId(int klientId)
{
  auto k = std::make_unique<TBOKlientFull>();
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  if (klientId != -1) {
    k->SetId(klientId);
    layer.Execute([&] { layer.Load(*k); });
  }
  if (k->Id() == -1) {
    k = std::make_unique<TBOKlientFull>();
    k->Status = TStudienstatus(GlobalState().DefaultStudienstatus());
  }
  k->EntferntesStudium.Clear();
  // The move frees the previous client, so every page must be handed the new pointer right away.
  m_klient = std::move(k);
  for (TDlgKlientInfoBase* page : m_pages)
    page->SetKlient(m_klient.get());
  UpdateActions();
}

void TDlgKlientStammdaten::SetPageIndex(int index)
{
  // Clamped to the pages there are: with four pages, 7 becomes 3 and -2 becomes 0. While hidden,
  // the index waits for FirstTimeFullyVisible.
  m_pageIndex = qBound(0, index, int(m_pages.size()) - 1);
  if (isVisible())
    tcPages->setCurrentIndex(m_pageIndex);
}

void TDlgKlientStammdaten::FirstTimeFullyVisible()
{
  TDlgKlientBase::FirstTimeFullyVisible();
  // Setting the tab to the index it already has emits no currentChanged, so the page is shown
  // directly in that case.
  if (tcPages->currentIndex() == m_pageIndex)
    showPage(m_pageIndex);
  else
    tcPages->setCurrentIndex(m_pageIndex);
}

void TDlgKlientStammdaten::showPage(int index)
{
  // The tab bar reports -1 when it has no current tab.
  if (index < 0 || index >= m_pages.size())
    return;
  pnDisplayArea->setCurrentIndex(index);
  m_pages[index]->postNotification(PageShownEvent());
}

// Titles of the invalid pages joined by spaces, such as "Person Studium"; empty when every page is
// valid.
QString TDlgKlientStammdaten::IncompletePages() const
{
  QStringList pages;
  for (const TDlgKlientInfoBase* page : m_pages)
    if (!page->InfoIsValid())
      pages << page->windowTitle();
  return pages.join(QLatin1Char(' ')).trimmed();
}

void TDlgKlientStammdaten::UpdateActions()
{
  if (!btnOk)
    return;  // still being built
  const QString incomplete = IncompletePages();
  const QString hint = incomplete.isEmpty() ? QString() : QStringLiteral("Unvollständige Angaben: ") + incomplete;
  for (QWidget* panel : {pnOk, pnUebernehmen})
    panel->setToolTip(hint);
  btnOk->setEnabled(incomplete.isEmpty());
  btnUebernehmen->setEnabled(incomplete.isEmpty());
  // A disabled button shows why instead of what it does.
  btnOk->setToolTip(hint.isEmpty() ? QStringLiteral("Datensatz übernehmen und Dialog schließen") : hint);
  btnUebernehmen->setToolTip(hint.isEmpty() ? QStringLiteral("Änderungen übernehmen und Dialog geöffnet lassen")
                                            : hint);
}

// Each page fills its part in page order.
TKlientenStammblatt TDlgKlientStammdaten::Stammblatt() const
{
  TKlientenStammblatt blatt;
  for (const TDlgKlientInfoBase* page : m_pages)
    page->StammblattAusfuellen(blatt);
  return blatt;
}

bool TDlgKlientStammdaten::ExportStammblatt()
{
  return Stammblatt().Exportieren(this);
}

bool TDlgKlientStammdaten::GetDataInDlgIsDirty() const
{
  // The dialog counts as changed as soon as one page does.
  return std::any_of(m_pages.begin(), m_pages.end(),
                     [](const TDlgKlientInfoBase* p) { return p->GetDataInDlgIsDirty(); });
}

bool TDlgKlientStammdaten::Uebernehmen()
{
  // Checked again here because the method is also reachable apart from the enabled buttons.
  if (!IncompletePages().isEmpty())
    return false;
  // Every page writes into the client before anything is stored, so the client and the place share
  // one unit of work.
  for (TDlgKlientInfoBase* page : m_pages)
    page->UpdateKlient();
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  bool newPlace = false;
  try {
    layer.Execute(
        [&] {
          // A new place is created only for an unknown pair with both texts filled; InfoIsValid
          // has already required the right Orte for that.
          if (m_klient->OrtId == -1 && !m_person->PLZText().isEmpty() && !m_person->OrtText().isEmpty()) {
            TBOOrt ort;
            ort.Name = m_person->OrtText();
            ort.PLZ = m_person->PLZText();
            ort.PosInList = m_person->NextOrtPosition();
            layer.Save(ort);
            // The key is read after Save, which gives the new place its key.
            m_klient->OrtId = ort.Id();
            newPlace = true;
          }
          layer.Save(*m_klient);
        },
        // The place is gone with the rollback: the next attempt creates it again.
        [&] {
          if (newPlace)
            m_klient->OrtId = -1;
        });
  } catch (const EConcurrentChange& e) {
    // Another workstation got there first: nothing is overwritten; the typed
    // values stay unless the user wants to see what is stored now.
    if (AskAfterConflict(e, false) == TConflictAnswer::Reload) {
      // A deleted record is one kind of concurrent change; only the remaining cases can be
      // reloaded.
      if (dynamic_cast<const ERecordDeleted*>(&e))
        reject();  // nothing is stored any more to show
      else
        SetKlientId(m_klient->Id());
    }
    return false;
  }
  // The pages show what was stored; a new place is now one of the list.
  for (TDlgKlientInfoBase* page : m_pages)
    page->SetKlient(m_klient.get());
  UpdateActions();
  return true;
}

// Throws while the client has no stored key. It returns the stored value, not the typed text, like
// GetNummer and GetVorname.
QString TDlgKlientStammdaten::GetNachname() const
{
  if (m_klient->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Klient nicht angelegt."));
  return m_klient->Nachname;
}

QString TDlgKlientStammdaten::GetNummer() const
{
  if (m_klient->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Klient nicht angelegt."));
  return m_klient->Nummer;
}

QString TDlgKlientStammdaten::GetVorname() const
{
  if (m_klient->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Klient nicht angelegt."));
  return m_klient->Vorname;
}

int TDlgKlientStammdaten::GetKlientId() const
{
  // -1 for a client that is not yet stored.
  return m_klient->Id();
}

void TDlgKlientStammdaten::SetNachname(const QString& value)
{
  // Writes into the Person field, not into the client. The value reaches the client only through
  // Uebernehmen, and the field's textChanged marks the change and the required captions.
  m_person->edNachname->setText(value);
}

void TDlgKlientStammdaten::SetNummer(const QString& value)
{
  m_person->edNummer->setText(value);
}

void TDlgKlientStammdaten::SetVorname(const QString& value)
{
  m_person->edVorname->setEditText(value);
}

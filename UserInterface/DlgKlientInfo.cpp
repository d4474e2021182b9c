/*
 * Builds three pages of the client master data: the study page, a page of further notes, and a
 * read-only list of the client's sessions. Each follows the page base's order: LoadChoiceLists
 * fills the pick lists, ShowKlient copies the client into the controls, UpdateKlient copies them
 * back, and StammblattAusfuellen hands the values as shown to the record sheet. The study page
 * changes the client's list of chosen fields of study as soon as the user adds or removes one, not
 * in UpdateKlient. The sessions page loads the client's sessions when it shows a client, filters
 * them by tab and sorts them on a header click.
 */
#include "UserInterface/DlgKlientInfo.h"

#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/DlgSearchFilter.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgKataloge.h"
#include "UserInterface/KlientenStammblatt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QLineEdit* newEdit(QWidget* parent, const char* name, int maxCharacters)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // The name becomes the object name, which Caption uses to name the caption, and the length is
  // capped at maxCharacters.
  LimitToColumn(e, maxCharacters);
  return e;
}

QString yesNo(bool v)
{
  return v ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

}  // namespace

// ---------------------------------------------------------------------------
// TDlgKlientInfoStudium

TDlgKlientInfoStudium::TDlgKlientInfoStudium(QWidget* owner) : TDlgKlientInfoBase(owner)
{
  setObjectName(QStringLiteral("DlgKlientInfoStudium"));
  setWindowTitle(QStringLiteral("Studium"));
  // The accepted range for the beginning of studies hangs on the checker's current year Y: from 1
  // October of Y - 20 to 1 October of Y + 1.
  const int year = m_dateChecker.CurrentDate().year();
  m_dateChecker.DateTooOld = QDate(year - 20, 10, 1);
  m_dateChecker.DistantFuture = QDate(year + 1, 10, 1);

  edStatus = new QComboBox(this);
  edStatus->setObjectName(QStringLiteral("edStatus"));
  // The indices stWerber, stUnbekannt and stStudent select these entries, so the order here and
  // those constants must change together.
  edStatus->addItems({QStringLiteral("Werber"), QStringLiteral("Studierende o.A."), QStringLiteral("Student")});
  cbFertig = new QCheckBox(QStringLiteral("&Fertig"), this);
  cbFertig->setObjectName(QStringLiteral("cbFertig"));

  pnBeginn = new QWidget(this);
  pnBeginn->setObjectName(QStringLiteral("pnBeginn"));
  edStudienjahr = new QLineEdit(pnBeginn);
  edStudienjahr->setObjectName(QStringLiteral("edStudienjahr"));
  edStudienjahr->setMaxLength(2);
  // At most two digits, 0 to 99; 0 is refused later by InfoIsValid and replaced by 1 in
  // UpdateKlient.
  edStudienjahr->setValidator(new QIntValidator(0, 99, edStudienjahr));
  edBeginnDatum = new QLineEdit(pnBeginn);
  edBeginnDatum->setObjectName(QStringLiteral("edBeginnDatum"));
  SetupDateEdit(edBeginnDatum, &m_dateChecker);
  auto* beginn = new QHBoxLayout(pnBeginn);
  beginn->setContentsMargins(0, 0, 0, 0);
  beginn->addWidget(klient::Caption(pnBeginn, QStringLiteral("&Beginn des"), edStudienjahr));
  beginn->addWidget(edStudienjahr);
  auto* studienjahres = new QLabel(QStringLiteral("Studienjahres"), pnBeginn);
  studienjahres->setObjectName(QStringLiteral("lblStudienjahres"));
  beginn->addWidget(studienjahres);
  beginn->addSpacing(8);
  beginn->addWidget(klient::Caption(pnBeginn, QStringLiteral("&Am"), edBeginnDatum));
  beginn->addWidget(edBeginnDatum);
  beginn->addStretch(1);

  pnStudium = new QWidget(this);
  pnStudium->setObjectName(QStringLiteral("pnStudium"));
  edStudienrichtung = new QComboBox(pnStudium);
  edStudienrichtung->setObjectName(QStringLiteral("edStudienrichtung"));
  edStudienrichtung->setEditable(true);
  // Typed text never adds an entry; IdOfText resolves it to a catalogue key, or -1 when nothing
  // matches.
  edStudienrichtung->setInsertPolicy(QComboBox::NoInsert);
  AutoComplete().RegisterComboBox(edStudienrichtung);
  btnSuche = new QToolButton(pnStudium);
  btnSuche->setObjectName(QStringLiteral("btnSuche"));
  btnSuche->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  btnSuche->setToolTip(QStringLiteral("Erweiterte Suche (STRG-F)"));
  btnSuche->setAccessibleName(QStringLiteral("Erweiterte Suche"));
  btnSuche->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  btnStudienrichtungen = new QToolButton(pnStudium);
  btnStudienrichtungen->setObjectName(QStringLiteral("btnStudienrichtungen"));
  btnStudienrichtungen->setText(QStringLiteral("…"));
  btnStudienrichtungen->setToolTip(QStringLiteral("Studienrichtungen anzeigen und bearbeiten"));
  btnStudienrichtungen->setAccessibleName(QStringLiteral("Studienrichtungen anzeigen und bearbeiten"));
  SetRightCode(btnStudienrichtungen, velmora::Right::Studienrichtungen);
  cbHauptfach = new QCheckBox(QStringLiteral("&Hauptfach"), pnStudium);
  cbHauptfach->setObjectName(QStringLiteral("cbHauptfach"));
  cbPflichtkombination = new QCheckBox(QStringLiteral("&Pflichtkombination"), pnStudium);
  cbPflichtkombination->setObjectName(QStringLiteral("cbPflichtkombination"));
  btnHinzufuegen = new QPushButton(QStringLiteral("&Hinzufügen"), pnStudium);
  btnHinzufuegen->setObjectName(QStringLiteral("btnHinzufuegen"));
  lvStudien = new QTreeWidget(pnStudium);
  lvStudien->setObjectName(QStringLiteral("lvStudien"));
  lvStudien->setRootIsDecorated(false);
  lvStudien->setHeaderLabels(
      {QStringLiteral("Studienrichtung"), QStringLiteral("Hauptfach"), QStringLiteral("Pflichtkombination")});
  lvStudien->setColumnWidth(0, 260);
  btnEntfernen = new QPushButton(QStringLiteral("Ausgewählte Richtung &entfernen"), pnStudium);
  btnEntfernen->setObjectName(QStringLiteral("btnEntfernen"));
  mmAlteStudien = new klient::TMemo(3, pnStudium);
  mmAlteStudien->setObjectName(QStringLiteral("mmAlteStudien"));
  LimitToColumn(mmAlteStudien, 255);
  edZiel = new QComboBox(pnStudium);
  edZiel->setObjectName(QStringLiteral("edZiel"));
  // The selected index is stored as the client's Ziel, so reordering these items changes the
  // meaning of stored values; the same holds for edWechsel.
  edZiel->addItems({QStringLiteral("Bakkalaureat"), QStringLiteral("Magister, DI"), QStringLiteral("Doktorat"),
                    QStringLiteral("FHS"), QStringLiteral("Kurzstudium")});
  edWechsel = new QComboBox(pnStudium);
  edWechsel->setObjectName(QStringLiteral("edWechsel"));
  edWechsel->addItems({QStringLiteral("Keiner"), QStringLiteral("Einmal"), QStringLiteral("Zweimal"),
                       QStringLiteral("Dreimal"), QStringLiteral("Öfter")});

  auto* studium = new QVBoxLayout(pnStudium);
  studium->setContentsMargins(0, 0, 0, 0);
  studium->setSpacing(2);
  studium->addWidget(klient::Caption(pnStudium, QStringLiteral("Studien&richtung"), edStudienrichtung));
  auto* choose = new QHBoxLayout;
  choose->setSpacing(2);
  choose->addWidget(edStudienrichtung, 1);
  choose->addWidget(btnSuche);
  choose->addWidget(btnStudienrichtungen);
  choose->addSpacing(10);
  choose->addWidget(cbHauptfach);
  choose->addSpacing(6);
  choose->addWidget(cbPflichtkombination);
  choose->addSpacing(10);
  choose->addWidget(btnHinzufuegen);
  studium->addLayout(choose);
  studium->addSpacing(6);
  studium->addWidget(klient::Caption(pnStudium, QStringLiteral("Gewählte Studien&richtungen"), lvStudien));
  studium->addWidget(lvStudien, 1);
  auto* remove = new QHBoxLayout;
  remove->addStretch(1);
  remove->addWidget(btnEntfernen);
  studium->addLayout(remove);
  studium->addWidget(klient::Caption(pnStudium, QStringLiteral("&Vorhergehende Studienrichtungen"), mmAlteStudien));
  studium->addWidget(mmAlteStudien);
  studium->addSpacing(6);
  auto* captions = new QHBoxLayout;
  auto* fields = new QHBoxLayout;
  captions->addWidget(klient::Caption(pnStudium, QStringLiteral("&Ziel"), edZiel), 1);
  captions->addWidget(klient::Caption(pnStudium, QStringLiteral("&Studienwechsel"), edWechsel), 1);
  fields->addWidget(edZiel, 1);
  fields->addWidget(edWechsel, 1);
  studium->addLayout(captions);
  studium->addLayout(fields);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(klient::Caption(this, QStringLiteral("S&tatus"), edStatus));
  top->addWidget(edStatus);
  top->addSpacing(10);
  top->addWidget(cbFertig);
  top->addStretch(1);
  layout->addLayout(top);
  layout->addWidget(pnBeginn);
  layout->addWidget(pnStudium, 1);
  layout->addStretch(0);

  // Status and the finished box change which panels show, so visibility is updated before the
  // change is reported.
  connect(edStatus, &QComboBox::currentIndexChanged, this, [this] {
    applyVisibility();
    notifyChanged();
  });
  connect(cbFertig, &QCheckBox::toggled, this, [this] {
    applyVisibility();
    notifyChanged();
  });
  for (QLineEdit* e : {edStudienjahr, edBeginnDatum})
    connect(e, &QLineEdit::textChanged, this, [this] { notifyChanged(); });
  connect(mmAlteStudien, &QPlainTextEdit::textChanged, this, [this] { notifyChanged(); });
  for (QComboBox* box : {edZiel, edWechsel})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { notifyChanged(); });
  // Choosing a field of study or a row only enables buttons; the client changes only through
  // Hinzufügen or entfernen.
  connect(edStudienrichtung, &QComboBox::currentTextChanged, this, [this] { updateButtons(); });
  connect(lvStudien, &QTreeWidget::currentItemChanged, this, [this] { updateButtons(); });
  connect(btnHinzufuegen, &QPushButton::clicked, this, [this] { Guarded([this] { AddStudium(); }); });
  connect(btnEntfernen, &QPushButton::clicked, this, [this] { Guarded([this] { RemoveStudium(); }); });
  connect(btnSuche, &QToolButton::clicked, this, [this] { Guarded([this] { SearchStudienrichtung(); }); });
  connect(btnStudienrichtungen, &QToolButton::clicked, this, [this] { Guarded([this] { openCatalogue(); }); });
  // Sets the initial visibility and button states for the default selections, before any client is
  // shown.
  applyVisibility();
  updateButtons();
}

TBOGewaehlteStudiumListe& TDlgKlientInfoStudium::GewaehlteStudien() const
{
  // Dereferences the client, so it may be called only while a client is set.
  return Klient()->GewaehltesStudium;
}

TBOGewaehlteStudiumListe& TDlgKlientInfoStudium::GeloeschteStudien() const
{
  return Klient()->EntferntesStudium;
}

void TDlgKlientInfoStudium::LoadChoiceLists()
{
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  TEnumerateFilterNoFilter noFilter;
  TStringList richtungen;
  // All fields of study are read for the current user, with no filter, and kept in m_richtungen
  // for the extended search.
  layer.Execute([&] {
    layer.EnumerateToStrings(TBOStudienrichtung::StaticClass(), richtungen, &noFilter,
                             &GlobalState().AktuellerAnwender());
  });
  m_richtungen = richtungen;
  // Blocks the box's signals while it is emptied and refilled, so currentTextChanged does not fire
  // for each step; callers update the buttons themselves.
  const QSignalBlocker block(edStudienrichtung);
  // The key is read before clearing and selected again afterwards. Example: "Informatik" with key
  // 12 stays selected after the reload as long as key 12 is still in the list.
  const int selected = klient::IdOfText(edStudienrichtung);
  edStudienrichtung->clear();
  for (const TStringItem& item : m_richtungen)
    edStudienrichtung->addItem(item.Text, item.Id);
  SelectInComboBox(edStudienrichtung, selected);
}

void TDlgKlientInfoStudium::ShowKlient()
{
  const TBOKlientFull& k = *Klient();
  showStudien();
  // Only an empty list resets the boxes, so the first field added defaults to main subject.
  if (k.GewaehltesStudium.IsEmpty())
    resetCheckBoxes();
  // The stored beginning is that of the first study year, since UpdateKlient moves the date back
  // by year - 1, so it is shown together with year 1.
  edBeginnDatum->setText(klient::DateText(k.Studiumbeginn));
  edStudienjahr->setText(QStringLiteral("1"));
  switch (k.Status) {
    case TStudienstatus::ssWerber: edStatus->setCurrentIndex(stWerber); break;
    case TStudienstatus::ssUnbekannterStudent: edStatus->setCurrentIndex(stUnbekannt); break;
    // Student and finished share one entry; cbFertig tells them apart.
    case TStudienstatus::ssStudent:
    case TStudienstatus::ssFertig: edStatus->setCurrentIndex(stStudent); break;
  }
  cbFertig->setChecked(k.Status == TStudienstatus::ssFertig);
  // A stored value outside the items shows no selection (-1) rather than a wrong entry.
  edZiel->setCurrentIndex(k.Ziel >= 0 && k.Ziel < edZiel->count() ? k.Ziel : -1);
  edWechsel->setCurrentIndex(k.Wechsel >= 0 && k.Wechsel < edWechsel->count() ? k.Wechsel : -1);
  mmAlteStudien->setPlainText(k.AlteStudien);
  // Called directly because currentIndexChanged does not fire when ShowKlient sets the same index
  // the box already had.
  applyVisibility();
  updateButtons();
}

void TDlgKlientInfoStudium::showStudien()
{
  // Rebuilt from the client's list in its order, so row i is list entry i, which RemoveStudium
  // relies on.
  lvStudien->clear();
  const TBOGewaehlteStudiumListe& list = GewaehlteStudien();
  for (int i = 0; i < list.Count(); ++i) {
    const TBOGewaehltesStudium* s = list.Studium(i);
    lvStudien->addTopLevelItem(new QTreeWidgetItem(
        QStringList{s->StudienrichtungsName, yesNo(s->IstHauptfach), yesNo(s->IstPflichtkombination)}));
  }
}

void TDlgKlientInfoStudium::resetCheckBoxes()
{
  cbHauptfach->setChecked(true);
  cbPflichtkombination->setChecked(false);
}

void TDlgKlientInfoStudium::applyVisibility()
{
  // Example: Student with Fertig checked shows the finished box and the study panel but hides the
  // beginning; Werber hides all three. A hidden cbFertig keeps its check, and UpdateKlient reads
  // it only for the student entry.
  const bool student = edStatus->currentIndex() == stStudent;
  cbFertig->setVisible(student);
  pnBeginn->setVisible(student && !cbFertig->isChecked());
  pnStudium->setVisible(student);
}

void TDlgKlientInfoStudium::updateButtons()
{
  btnHinzufuegen->setEnabled(klient::IdOfText(edStudienrichtung) != -1);
  btnEntfernen->setEnabled(lvStudien->currentItem() != nullptr);
}

void TDlgKlientInfoStudium::PageShown()
{
  // The list view settings are loaded on showing and saved in hideEvent.
  GlobalState().LoadListViewSetting(lvStudien);
  edStatus->setFocus();
}

void TDlgKlientInfoStudium::hideEvent(QHideEvent* event)
{
  Guarded([this] { GlobalState().SaveListViewSetting(lvStudien); });
  TDlgKlientInfoBase::hideEvent(event);
}

void TDlgKlientInfoStudium::AddStudium()
{
  const int id = klient::IdOfText(edStudienrichtung);
  if (id == -1 || !Klient())
    return;
  auto s = std::make_unique<TBOGewaehltesStudium>();
  s->KlientId = Klient()->Id();
  s->StudienrichtungId = id;
  // The name comes from the entry found by the key, not from the typed text, so it has the
  // catalogue's spelling.
  s->StudienrichtungsName = edStudienrichtung->itemText(edStudienrichtung->findData(id));
  s->IstHauptfach = cbHauptfach->isChecked();
  s->IstPflichtkombination = cbPflichtkombination->isChecked();
  // The client's list changes at once, so the change is reported as an edit right away.
  Klient()->AddStudium(std::move(s));
  showStudien();
  updateButtons();
  notifyChanged();
}

void TDlgKlientInfoStudium::RemoveStudium()
{
  QTreeWidgetItem* item = lvStudien->currentItem();
  if (!item || !Klient())
    return;
  // The rows show the client's list in its order.
  const int row = lvStudien->indexOfTopLevelItem(item);
  // row is the index into the client's list; see showStudien.
  Klient()->RemoveStudium(GewaehlteStudien().Studium(row));
  showStudien();
  if (GewaehlteStudien().IsEmpty())
    resetCheckBoxes();
  updateButtons();
  notifyChanged();
}

void TDlgKlientInfoStudium::SearchStudienrichtung()
{
  // An inline completion is selected: what the user typed is the rest.
  const QLineEdit* edit = edStudienrichtung->lineEdit();
  // Example: the user typed "Inf" and the completion shows "Informatik" with "ormatik" selected,
  // so the mask is "Inf".
  const QString mask = edit->hasSelectedText() ? edit->text().left(edit->selectionStart()) : edit->text();
  const int id = TDlgSearchFilter::Execute(this, mask, m_richtungen);
  // -1 means nothing was chosen, and the box keeps its text.
  if (id != -1)
    SelectInComboBox(edStudienrichtung, id);
}

void TDlgKlientInfoStudium::openCatalogue()
{
  // Runs the catalogue screen, then reloads the fields of study even though they were loaded for
  // this client, so entries added or renamed there appear; buttons are updated because the reload
  // blocks signals.
  TDlgBase::Execute<TDlgStudienrichtungen>(this);
  LoadChoiceLists();
  updateButtons();
}

bool TDlgKlientInfoStudium::hasMainSubject() const
{
  if (!Klient())
    return false;
  const TBOGewaehlteStudiumListe& list = GewaehlteStudien();
  for (int i = 0; i < list.Count(); ++i)
    if (list.Studium(i)->IstHauptfach)
      return true;
  return false;
}

bool TDlgKlientInfoStudium::InfoIsValid() const
{
  // A non-student is complete once some status is selected.
  if (edStatus->currentIndex() != stStudent)
    return edStatus->currentIndex() >= 0;
  // A student needs at least one field marked as main subject.
  if (!hasMainSubject())
    return false;
  if (cbFertig->isChecked())
    return true;
  // A still-studying client needs a date that a checker built on the same current date accepts,
  // and a year other than 0; an empty year reads as 0.
  const bool dateOk = DateOrInvalid(edBeginnDatum, TDateChecker(m_dateChecker.CurrentDate())).isValid();
  return dateOk && edStudienjahr->text().toInt() != 0;
}

void TDlgKlientInfoStudium::UpdateKlient()
{
  TBOKlientFull& k = *Klient();
  switch (edStatus->currentIndex()) {
    case stWerber: k.Status = TStudienstatus::ssWerber; break;
    case stUnbekannt: k.Status = TStudienstatus::ssUnbekannterStudent; break;
    // Any index other than Werber or unknown is taken as the student entry; InfoIsValid refuses
    // index -1.
    default: k.Status = cbFertig->isChecked() ? TStudienstatus::ssFertig : TStudienstatus::ssStudent; break;
  }
  if (k.Status == TStudienstatus::ssStudent) {
    bool ok = false;
    int year = edStudienjahr->text().toInt(&ok);
    if (!ok || year == 0)
      year = 1;
    // The date the given study year began: the study began year - 1 years before.
    k.Studiumbeginn =
        klient::DateOf(edBeginnDatum, m_dateChecker, QStringLiteral("Beginn des Studienjahres")).addYears(-(year - 1));
  } else {
    // Only a still-studying client keeps a beginning; a finished one loses it.
    k.Studiumbeginn = QDate();
  }
  // -1 is stored when nothing is selected.
  k.Ziel = edZiel->currentIndex();
  k.Wechsel = edWechsel->currentIndex();
  k.AlteStudien = mmAlteStudien->toPlainText();
}

void TDlgKlientInfoStudium::StammblattAusfuellen(TKlientenStammblatt& blatt) const
{
  blatt.Werber = edStatus->currentIndex() == stWerber;
  // For a Werber only Ziel and Wechsel are set, to -1, and nothing else is written.
  if (blatt.Werber) {
    blatt.Ziel = -1;
    blatt.Wechsel = -1;
    return;
  }
  // A year of study only for one still studying: for others the page asks no beginning.
  if (edStatus->currentIndex() == stStudent && !cbFertig->isChecked())
    blatt.Studienjahr = TKlientenStammblatt::StudienjahrAm(DateOrInvalid(edBeginnDatum, m_dateChecker),
                                                           edStudienjahr->text().toInt(), QDate::currentDate());
  const TBOGewaehlteStudiumListe& studien = GewaehlteStudien();
  // The sheet has a fixed number of slots; they are filled in list order and fields beyond the
  // slots are left out.
  for (int i = 0; i < qMin(int(blatt.Studienrichtung.size()), studien.Count()); ++i)
    blatt.Studienrichtung[size_t(i)] = studien.Studium(i)->StudienrichtungsName;
  blatt.AlteStudienrichtungen = mmAlteStudien->toPlainText();
  blatt.Ziel = edZiel->currentIndex();
  blatt.Wechsel = edWechsel->currentIndex();
}

// ---------------------------------------------------------------------------
// TDlgKlientInfoSonstiges

TDlgKlientInfoSonstiges::TDlgKlientInfoSonstiges(QWidget* owner) : TDlgKlientInfoBase(owner)
{
  setObjectName(QStringLiteral("DlgKlientInfoSonstiges"));
  setWindowTitle(QStringLiteral("Sonstiges"));
  edInternUeberwiesenAn = newEdit(this, "edInternUeberwiesenAn", 255);
  edExternUeberwiesenAn = newEdit(this, "edExternUeberwiesenAn", 255);
  mmAnmerkungen = new klient::TMemo(3, this);
  mmAnmerkungen->setObjectName(QStringLiteral("mmAnmerkungen"));
  // Notes are capped at 200 characters; the other text fields take 255.
  LimitToColumn(mmAnmerkungen, 200);
  edInterneGruppenteilnahme = newEdit(this, "edInterneGruppenteilnahme", 255);
  edAufklaerung = newEdit(this, "edAufklaerung", 255);
  mmSonstigeRahmenbedingungen = new klient::TMemo(3, this);
  mmSonstigeRahmenbedingungen->setObjectName(QStringLiteral("mmSonstigeRahmenbedingungen"));
  LimitToColumn(mmSonstigeRahmenbedingungen, 255);

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(2);
  // Each field gets its caption above it and spacing below; only the last memo gets a stretch, so
  // it takes the spare height.
  auto add = [&](const QString& caption, QWidget* field, int stretch = 0) {
    layout->addWidget(klient::Caption(this, caption, field));
    layout->addWidget(field, stretch);
    layout->addSpacing(6);
  };
  add(QStringLiteral("Intern ü&berwiesen an"), edInternUeberwiesenAn);
  add(QStringLiteral("E&xtern überwiesen an"), edExternUeberwiesenAn);
  add(QStringLiteral("&Anmerkungen"), mmAnmerkungen);
  add(QStringLiteral("Bisher teilgenommen an folgenden internen &Gruppen (Art, Zeit)"), edInterneGruppenteilnahme);
  add(QStringLiteral("A&ufklärung / Information"), edAufklaerung);
  add(QStringLiteral("&Sonstige Rahmenbedingungen besprochen"), mmSonstigeRahmenbedingungen, 1);

  // Every edit reports a change, so the dialog can check its buttons.
  for (QLineEdit* e : {edInternUeberwiesenAn, edExternUeberwiesenAn, edInterneGruppenteilnahme, edAufklaerung})
    connect(e, &QLineEdit::textChanged, this, [this] { notifyChanged(); });
  for (QPlainTextEdit* m : {mmAnmerkungen, mmSonstigeRahmenbedingungen})
    connect(m, &QPlainTextEdit::textChanged, this, [this] { notifyChanged(); });
}

void TDlgKlientInfoSonstiges::ShowKlient()
{
  const TBOKlientFull& k = *Klient();
  edInternUeberwiesenAn->setText(k.InternUeberwiesenAn);
  edExternUeberwiesenAn->setText(k.ExternUeberwiesenAn);
  mmAnmerkungen->setPlainText(k.Anmerkung);
  edInterneGruppenteilnahme->setText(k.InterneGruppenTeilnahme);
  edAufklaerung->setText(k.Aufklaerung);
  mmSonstigeRahmenbedingungen->setPlainText(k.Rahmenbedingungen);
}

void TDlgKlientInfoSonstiges::UpdateKlient()
{
  TBOKlientFull& k = *Klient();
  k.InternUeberwiesenAn = edInternUeberwiesenAn->text();
  k.ExternUeberwiesenAn = edExternUeberwiesenAn->text();
  k.Anmerkung = mmAnmerkungen->toPlainText();
  k.InterneGruppenTeilnahme = edInterneGruppenteilnahme->text();
  k.Aufklaerung = edAufklaerung->text();
  k.Rahmenbedingungen = mmSonstigeRahmenbedingungen->toPlainText();
}

void TDlgKlientInfoSonstiges::StammblattAusfuellen(TKlientenStammblatt& blatt) const
{
  // Read from the controls, so edits not yet copied to the client reach the sheet.
  blatt.InternUeberwiesenAn = edInternUeberwiesenAn->text();
  blatt.ExternUeberwiesenAn = edExternUeberwiesenAn->text();
  blatt.Anmerkungen = mmAnmerkungen->toPlainText();
  blatt.Aufklaerung = edAufklaerung->text();
  blatt.Rahmenbedingungen = mmSonstigeRahmenbedingungen->toPlainText();
  blatt.InterneGruppen = edInterneGruppenteilnahme->text();
}

// ---------------------------------------------------------------------------
// TDlgKlientInfoSitzung

TDlgKlientInfoSitzung::TDlgKlientInfoSitzung(QWidget* owner) : TDlgKlientInfoBase(owner)
{
  setObjectName(QStringLiteral("DlgKlientInfoSitzung"));
  setWindowTitle(QStringLiteral("Sitzungen"));
  // Starts with one row so the grid shows an empty row before any client; cells are read-only,
  // rows are selected one at a time, and header clicks sort.
  Grid = new QTableWidget(1, 4, this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Einheit"), QStringLiteral("Betreuer"),
                                   QStringLiteral("Gruppenteilnahme an")});
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Grid->verticalHeader()->hide();
  Grid->horizontalHeader()->setSectionsClickable(true);
  Grid->horizontalHeader()->setStretchLastSection(true);
  Grid->setColumnWidth(0, 90);
  Grid->setColumnWidth(2, 180);
  Filter = new QTabBar(this);
  Filter->setObjectName(QStringLiteral("Filter"));
  Filter->setShape(QTabBar::RoundedSouth);
  Filter->setExpanding(false);
  // The tab order matches ApplyFilter: 0 all, 1 single contacts ('E'), 2 group contacts ('G').
  Filter->addTab(QStringLiteral("Alle Kontakte"));
  Filter->addTab(QStringLiteral("Einzelkontakte"));
  Filter->addTab(QStringLiteral("Gruppenkontakte"));

  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  layout->addWidget(Grid, 1);
  layout->addWidget(Filter);

  connect(Filter, &QTabBar::currentChanged, this, [this] { Guarded([this] { ApplyFilter(); }); });
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
  // The copy key works only while the grid has the focus.
  auto* copy = new QShortcut(QKeySequence::Copy, Grid, nullptr, nullptr, Qt::WidgetShortcut);
  connect(copy, &QShortcut::activated, this, [this] { CopyToClipboard(); });
}

void TDlgKlientInfoSitzung::ShowKlient()
{
  m_alleSitzungen.Clear();
  m_hauptThemen.clear();
  // A client with Id -1 is not yet stored, so nothing is queried and the lists stay empty.
  if (Klient()->Id() != -1) {
    TEnumerateForKlientFull filter;
    filter.CreateInit(Klient(), TActiveStatus::asAll);
    TDatabaseLayer& layer = *TDatabaseLayer::Current();
    const TBOAnwender& user = GlobalState().AktuellerAnwender();
    layer.Execute([&] {
      // Sessions and main topics are loaded in one Execute call with the same client filter,
      // covering all active states.
      layer.EnumerateFiltered(TBOSitzung::StaticClass(), &filter, m_alleSitzungen, &user);
      layer.EnumerateToStrings(TBOHauptThema::StaticClass(), m_hauptThemen, &filter, &user);
    });
  }
  // Rebuilds the shown rows from the freshly loaded list, which replaces pointers into the list
  // that was just cleared.
  ApplyFilter();
}

void TDlgKlientInfoSitzung::ApplyFilter()
{
  // A null character means no filter.
  QChar art;
  switch (Filter->currentIndex()) {
    case 0: break;
    case 1: art = QLatin1Char('E'); break;
    case 2: art = QLatin1Char('G'); break;
    default: throw EUserInterfaceException(QStringLiteral("Unbekannte Art"));
  }
  // Resetting the last column makes the following SortByColumn(0) sort ascending by date.
  m_lastColumn = -1;
  m_shown.clear();
  for (int i = 0; i < m_alleSitzungen.Count(); ++i)
    if (art.isNull() || m_alleSitzungen.Sitzung(i)->Art == art)
      m_shown.push_back(m_alleSitzungen.Sitzung(i));
  SortByColumn(0);
}

void TDlgKlientInfoSitzung::SortByColumn(int column)
{
  // Example: after filtering, the date column is ascending; a click on Datum turns it descending,
  // and a click on Betreuer sorts that column ascending.
  m_ascending = column == m_lastColumn ? !m_ascending : true;
  m_lastColumn = column;
  auto less = [column](const TBOSitzung* a, const TBOSitzung* b) {
    switch (column) {
      case 0: return a->Datum < b->Datum;
      case 1: return a->Einheit < b->Einheit;
      case 2: return QString::compare(a->Betreuer, b->Betreuer, Qt::CaseInsensitive) < 0;
      // The last column compares the group even for single contacts, whose cells show empty.
      default: return QString::compare(a->Gruppe, b->Gruppe, Qt::CaseInsensitive) < 0;
    }
  };
  // Descending order swaps the arguments. The stable sort keeps the previous order among equal
  // keys, so rows with the same Betreuer stay in their former order.
  std::stable_sort(m_shown.begin(), m_shown.end(),
                   [&](const TBOSitzung* a, const TBOSitzung* b) { return m_ascending ? less(a, b) : less(b, a); });
  Grid->horizontalHeader()->setSortIndicatorShown(true);
  Grid->horizontalHeader()->setSortIndicator(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  writeRows();
}

void TDlgKlientInfoSitzung::writeRows()
{
  // Keeps the header labels and removes only cell items.
  Grid->clearContents();
  // Without sessions the grid shows one empty row.
  Grid->setRowCount(qMax(1, int(m_shown.size())));
  for (int row = 0; row < int(m_shown.size()); ++row) {
    const TBOSitzung* s = m_shown[size_t(row)];
    const QStringList cells{klient::DateText(s->Datum), QString::number(s->Einheit), s->Betreuer,
                            s->Art == QLatin1Char('G') ? s->Gruppe : QString()};
    for (int column = 0; column < cells.size(); ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (column == 1)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      Grid->setItem(row, column, item);
    }
  }
  // Columns are refitted after each write, since new cell texts may need more room.
  fitColumns();
}

void TDlgKlientInfoSitzung::fitColumns()
{
  klient::FitColumnsToContents(Grid);
}

void TDlgKlientInfoSitzung::changeEvent(QEvent* event)
{
  TDlgKlientInfoBase::changeEvent(event);
  // A new font changes text widths, so the columns are measured again.
  if (event->type() == QEvent::FontChange)
    fitColumns();
}

void TDlgKlientInfoSitzung::CopyToClipboard() const
{
  // Copies the grid as plain text and as HTML, so the receiving program can pick either.
  SetClipboardTextAndHtml(StringGridToText(Grid), StringGridToHtml(Grid));
}

void TDlgKlientInfoSitzung::StammblattAusfuellen(TKlientenStammblatt& blatt) const
{
  // Every contact the page holds, whichever tab is selected: a restricted user's
  // are those of the own counsellor only.
  for (int i = 0; i < m_alleSitzungen.Count(); ++i) {
    const TBOSitzung& s = *m_alleSitzungen.Sitzung(i);
    TStammblattSitzung sitzung;
    sitzung.Datum = s.Datum;
    sitzung.Einheit = s.Einheit;
    // Any kind other than 'G' is written as 'E'.
    sitzung.Art = s.Art == QLatin1Char('G') ? 'G' : 'E';
    sitzung.BeratungsartId = s.BeratungsartId;
    sitzung.Gruppe = s.Gruppe;
    sitzung.Anmerkung = s.Anmerkung;
    sitzung.ThemaCode = s.ThemaCode;
    blatt.Sitzungsliste << sitzung;
  }
  for (const TStringItem& thema : m_hauptThemen)
    blatt.HauptThema << TStammblattThema{thema.Text, thema.Id};
}

void TDlgKlientInfoSitzung::PageShown()
{
  GlobalState().LoadGridSetting(Grid);
  // Fitted after the saved settings are loaded; since fitting only widens columns, a saved width
  // smaller than the contents is widened.
  fitColumns();
  Grid->setFocus();
}

void TDlgKlientInfoSitzung::hideEvent(QHideEvent* event)
{
  // The grid settings are saved each time the page is hidden; an error while saving does not stop
  // the hide.
  Guarded([this] { GlobalState().SaveGridSetting(Grid); });
  TDlgKlientInfoBase::hideEvent(event);
}

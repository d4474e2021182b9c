/*
 * Builds the pages of the group session and the helpers they use. The session registers three
 * pages. A selector picks a leader and a period for the list of group dates, and a detail dialog
 * edits a single group date. An overview page shows a tree of groups, their dates in a period and
 * the participants of each date. The dates list reads its period from the selector in
 * AdjustFilter, and it looks up each kind's theme in a map that LoadFromDatabase fills. The
 * overview rebuilds from a single-shot timer that every change of the kind or a period field
 * restarts, so the tree is read again only half a second after the last keystroke. Reads go
 * through Execute calls of the required database layer.
 */
#include "UserInterface/DlgGruppensitzung.h"

#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOGruppe.h"
#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/GruppeFilters.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgGruppeMatrix.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A pointer to the static accessor of the database layer, so layer() reaches that layer in every
// function below without repeating the class name.
constexpr auto layer = &TDatabaseLayer::Required;

// Writes the day and month with two digits and the year with four, the same pattern
// TMatrixModel::DatumText uses. An invalid QDate gives an empty string.
QString datumText(const QDate& d)
{
  return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// A date field of a period, completed when it is left.
QLineEdit* periodField(QWidget* parent, const char* name, std::shared_ptr<TDateChecker> checker)
{
  // The checker comes in as a shared pointer and is moved into UseDateChecker. The dialog keeps
  // its own copy in m_checkVon or m_checkBis, so the checker stays alive as long as the dialog.
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  UseDateChecker(edit, std::move(checker));
  return edit;
}

std::shared_ptr<TDateChecker> periodChecker()
{
  // Each period field gets a fresh checker with DateTooOld cleared to an invalid QDate and
  // DistantFuture moved to the first of January 3000. The single date of the detail dialog keeps
  // an unchanged TDateChecker instead.
  auto checker = std::make_shared<TDateChecker>();
  checker->DateTooOld = QDate();
  checker->DistantFuture = QDate(3000, 1, 1);
  return checker;
}

}  // namespace

// ===========================================================================
// TDlgGruppensitzung

TDlgGruppensitzung::TDlgGruppensitzung(QWidget* owner) : TDlgMultiSitzung(owner)
{
  setObjectName(QStringLiteral("DlgGruppensitzung"));
  setWindowTitle(QStringLiteral("Gruppensitzung"));
}

void TDlgGruppensitzung::RegisterPages(TPageController& pages)
{
  // Adds the three pages in this order, each under its title, with no second argument and with
  // velmora::Right::KeinRecht.
  pages.Add<TDlgGruppeMatrix2>(QStringLiteral("Gruppen"), nullptr, velmora::Right::KeinRecht);
  pages.Add<TDlgAnsichtGruppenleiter>(QStringLiteral("Gruppenleiter"), nullptr, velmora::Right::KeinRecht);
  pages.Add<TDlgGruppenUebersicht>(QStringLiteral("Gruppenübersicht"), nullptr, velmora::Right::KeinRecht);
}

// ===========================================================================
// TDlgGruppenleiterSelector

TDlgGruppenleiterSelector::TDlgGruppenleiterSelector(QWidget* owner)
    : TDlgSelectorBase(owner), m_checkVon(periodChecker()), m_checkBis(periodChecker())
{
  setObjectName(QStringLiteral("DlgGruppenleiterSelector"));
  lblSelector->setText(QStringLiteral("&Gruppenleiter"));
  lblVon = new QLabel(QStringLiteral("&Von"), this);
  edVon = periodField(this, "edVon", m_checkVon);
  lblVon->setBuddy(edVon);
  lblBis = new QLabel(QStringLiteral("B&is"), this);
  edBis = periodField(this, "edBis", m_checkBis);
  lblBis->setBuddy(edBis);
  // The period starts as the whole current calendar year, from its first to its last day.
  const int year = QDate::currentDate().year();
  edVon->setText(datumText(QDate(year, 1, 1)));
  edBis->setText(datumText(QDate(year, 12, 31)));
  // Every keystroke in either date restarts SelectionTimer rather than acting at once.
  for (QLineEdit* e : {edVon, edBis})
    connect(e, &QLineEdit::textChanged, SelectionTimer, qOverload<>(&QTimer::start));

  // The leader, then the period, in one row.
  TPositionManager& pm = PositionManager();
  // Clears the base class's rules first, so only the single row laid out here applies.
  pm.Clear();
  pm.AddRule<TPRResizeButton>(lblSelector, 0);
  pm.AddRule<TPRSnapTo>(lblSelector, TSnapTo::stLeft, 5);
  pm.AddRule<TPRSnapTo>(edSelector, TSnapTo::stTop, 5);
  pm.AddRule<TPRResizeComboToItems>(edSelector, 14, 28);
  pm.AddRule<TPRPosition>(edSelector, TPosition::isRightOf, lblSelector, 8);
  pm.AddRule<TPRAlignment>(lblSelector, TAlignment::isTopAlignedWith, edSelector);
  QWidget* left = edSelector;
  // Chains each label and edit to the right of the previous widget. Von sits 12 pixels right of
  // the combo box with its edit 5 pixels after it, and Bis follows 12 pixels after edVon in the
  // same way. All of them align with the top of edSelector.
  for (auto [label, edit] : {std::pair{lblVon, edVon}, std::pair{lblBis, edBis}}) {
    pm.AddRule<TPRResizeButton>(label, 0);
    pm.AddRule<TPRResizeComboBoxWidth>(edit, 8);
    pm.AddRule<TPRPosition>(label, TPosition::isRightOf, left, 12);
    pm.AddRule<TPRPosition>(edit, TPosition::isRightOf, label, 5);
    pm.AddRule<TPRAlignment>(edit, TAlignment::isTopAlignedWith, edSelector);
    pm.AddRule<TPRAlignment>(label, TAlignment::isTopAlignedWith, edSelector);
    left = edit;
  }
}

TDlgGruppenleiterSelector::~TDlgGruppenleiterSelector() = default;

const TClassInfo& TDlgGruppenleiterSelector::GetSelectorBOClass() const
{
  return TBOBetreuer::StaticClass();
}

const TClassInfo& TDlgGruppenleiterSelector::GetSelectorFilterClass() const
{
  return TEnumerateFilterOnlyActiveFilter::StaticClass();
}

void TDlgGruppenleiterSelector::LoadFromDatabase()
{
  TDlgSelectorBase::LoadFromDatabase();
  // A counsellor starts with the own dates.
  if (edSelector->currentIndex() < 0) {
    // Blocks the combo box's signals while the index is set, so this preselection emits no
    // index-change signal.
    const QSignalBlocker block(edSelector);
    edSelector->setCurrentIndex(edSelector->findData(GlobalState().AktuellerAnwender().BetreuerId));
  }
  // The rules run again once the combo box has been filled and preselected.
  PositionManager().ApplyPositionRules();
}

QDate TDlgGruppenleiterSelector::Von() const
{
  // An unreadable Von falls back to the start of the year 3000, and an unreadable Bis to the start
  // of 1900. With both fallbacks, Von lies after Bis.
  const QDate d = DateOrInvalid(edVon);
  return d.isValid() ? d : QDate(3000, 1, 1);
}

QDate TDlgGruppenleiterSelector::Bis() const
{
  const QDate d = DateOrInvalid(edBis);
  return d.isValid() ? d : QDate(1900, 1, 1);
}

// ===========================================================================
// TDlgAnsichtGruppenTermineDetail

TDlgAnsichtGruppenTermineDetail::TDlgAnsichtGruppenTermineDetail(QWidget* owner)
    : TDlgKopfzahlDetail(owner), m_dateChecker(std::make_shared<TDateChecker>())
{
  setObjectName(QStringLiteral("DlgAnsichtGruppenTermineDetail"));
  edDatum = AddZahl(QStringLiteral("&Datum"), "edDatum", 10);
  edDatum->setAlignment(Qt::AlignLeft);
  // m_dateChecker is kept as a member because FromDisplayAreaToBO completes the typed text with
  // it.
  UseDateChecker(edDatum, m_dateChecker);
  edGruppeArt = AddCombo(QStringLiteral("&Gruppe"), "edGruppeArt", 12);
  edBetreuer = AddCombo(QStringLiteral("&Betreuer"), "edBetreuer", 12);
  FinishLayout();
}

void TDlgAnsichtGruppenTermineDetail::LoadFromDatabase()
{
  // Both lists load in one Execute call. Group kinds come without a filter, leaders only through
  // the active-only filter.
  layer().Execute([this] {
    TEnumerateFilterOnlyActiveFilter active;
    LoadComboBox(TBOGruppeArt::StaticClass(), edGruppeArt);
    LoadComboBox(TBOBetreuer::StaticClass(), edBetreuer, &active);
  });
}

QString TDlgAnsichtGruppenTermineDetail::Problem() const
{
  // Checks date, kind and leader in this order and reports only the first failure. An empty string
  // means there is no problem.
  if (!DateOrInvalid(edDatum).isValid())
    return QStringLiteral("Bitte ein gültiges Datum eintragen.");
  if (GetSelectedId(edGruppeArt) == -1)
    return QStringLiteral("Bitte eine Gruppenart wählen.");
  if (GetSelectedId(edBetreuer) == -1)
    return QStringLiteral("Bitte einen Betreuer wählen.");
  return QString();
}

void TDlgAnsichtGruppenTermineDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  // The cast relies on the BO being a TBOGruppeTermin, as CreateDetailDialog installs one.
  const auto& t = static_cast<const TBOGruppeTermin&>(bo);
  edDatum->setText(datumText(t.Datum));
  SelectInComboBox(edGruppeArt, t.GruppeArtId);
  SelectInComboBox(edBetreuer, t.BetreuerId);
}

void TDlgAnsichtGruppenTermineDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  auto& t = static_cast<TBOGruppeTermin&>(bo);
  // The typed text is completed by the checker rather than read as it stands, so partial input is
  // filled out before it is stored.
  t.Datum = m_dateChecker->MakeDateComplete(edDatum->text());
  t.GruppeArtId = GetSelectedId(edGruppeArt);
  // The names are copied along with the ids, so the list can show the edited row with its texts.
  t.GruppeArtName = edGruppeArt->currentText();
  t.BetreuerId = GetSelectedId(edBetreuer);
  t.BetreuerName = edBetreuer->currentText();
}

QWidget* TDlgAnsichtGruppenTermineDetail::GetFirstControl() const
{
  return edDatum;
}

void TDlgAnsichtGruppenTermineDetail::ClearDisplayArea()
{
  // Index -1 leaves both combo boxes empty, which Problem then reports as a missing kind and
  // leader.
  edDatum->clear();
  edGruppeArt->setCurrentIndex(-1);
  edBetreuer->setCurrentIndex(-1);
}

// ===========================================================================
// TDlgAnsichtGruppenleiter

TDlgAnsichtGruppenleiter::TDlgAnsichtGruppenleiter(QWidget* owner) : TDlgKopfzahlListe(owner)
{
  setObjectName(QStringLiteral("DlgAnsichtGruppenleiter"));
  setWindowTitle(QStringLiteral("Ansicht Gruppentermine nach Gruppenleiter"));
}

const TClassInfo* TDlgAnsichtGruppenleiter::GetBOClass() const
{
  return &TBOGruppeTermin::StaticClass();
}

const TClassInfo& TDlgAnsichtGruppenleiter::GetEnumerateFilterClass() const
{
  return TEnumerateFilterAnsichtBetreuer::StaticClass();
}

void TDlgAnsichtGruppenleiter::SetupGridColumns()
{
  using T = TBOGruppeTermin;
  AddColumn(QStringLiteral("Datum"), Qt::AlignHCenter, Of<T>([](const T& t) { return t.Datum; }));
  AddColumn(QStringLiteral("Gruppe"), Qt::AlignLeft,
            Of<T>([](const T& t) { return t.GruppeInformationKurzbezeichnung; }));
  AddColumn(QStringLiteral("Gruppeart"), Qt::AlignLeft, Of<T>([](const T& t) { return t.GruppeArtName; }));
  AddColumn(QStringLiteral("Betreuer"), Qt::AlignLeft, Of<T>([](const T& t) { return t.BetreuerName; }));
  // Sorts by the first column, Datum, with the flag set to false.
  m_sortStatus = {0, false};
}

// The argument is ignored; every new item is a plain TBOGruppeTermin.
std::unique_ptr<TBOBase> TDlgAnsichtGruppenleiter::CreateNewItem(int)
{
  return std::make_unique<TBOGruppeTermin>();
}

std::unique_ptr<TDlgDetailBase> TDlgAnsichtGruppenleiter::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgAnsichtGruppenTermineDetail>(this);
  detail->SetInternalBO(std::make_unique<TBOGruppeTermin>());
  return detail;
}

std::unique_ptr<TDlgSelectorBase> TDlgAnsichtGruppenleiter::CreateSelector()
{
  return std::make_unique<TDlgGruppenleiterSelector>(this);
}

void TDlgAnsichtGruppenleiter::SetInputStatus(InputStatus status)
{
  TDlgKopfzahlListe::SetInputStatus(status);
  // A view never creates a date.
  if (status == isBrowsing)
    btnLeft->hide();
}

void TDlgAnsichtGruppenleiter::AdjustFilter(TEnumerateFilterBase& filter)
{
  // Copies the selector's period into the filter and sets the status to asAll, so the filter does
  // not narrow by active status.
  auto& f = static_cast<TEnumerateFilterAnsichtBetreuer&>(filter);
  const auto* selector = static_cast<const TDlgGruppenleiterSelector*>(DlgSelector());
  f.DatumVon = selector->Von();
  f.DatumBis = selector->Bis();
  f.Status = TActiveStatus::asAll;
}

void TDlgAnsichtGruppenleiter::LoadFromDatabase()
{
  // Builds m_themen, mapping each group kind's id to its ThemaName, before the base load.
  // ExportRows reads its Thema column from this map.
  TBOList arten;
  TEnumerateFilterNoFilter all;
  layer().Execute(
      [&] { layer().EnumerateFiltered(TBOGruppeArt::StaticClass(), &all, arten, &GlobalState().AktuellerAnwender()); });
  m_themen.clear();
  for (int i = 0; i < arten.Count(); ++i)
    m_themen.insert(arten.Items(i)->Id(), arten.At<TBOGruppeArt>(i)->ThemaName);
  TDlgKopfzahlListe::LoadFromDatabase();
}

// Deleting a date deletes its attendance: the question says so.
bool TDlgAnsichtGruppenleiter::ConfirmDelete(const TBOBase& bo)
{
  // CheckDependency fills lines with what depends on the date. A first line starting with "0 "
  // counts as nothing depending.
  const auto& t = static_cast<const TBOGruppeTermin&>(bo);
  QStringList lines;
  layer().Execute([&] { layer().CheckDependency(bo, lines); });
  QString frage = QStringLiteral("Soll der Gruppentermin vom %1 wirklich gelöscht werden?").arg(datumText(t.Datum));
  // The question names the group only when the date has a short name, and falls back to the plain
  // sentence otherwise.
  if (!t.GruppeInformationKurzbezeichnung.isEmpty())
    frage = QStringLiteral("Soll der Termin vom %1 der Gruppe „%2“ wirklich gelöscht werden?")
                .arg(datumText(t.Datum), t.GruppeInformationKurzbezeichnung);
  // With dependent lines A and B, the question ends in "Mit ihm werden gelöscht: A, B.".
  if (!lines.isEmpty() && !lines.first().startsWith(QLatin1String("0 ")))
    frage += QStringLiteral("\n\nMit ihm werden gelöscht: %1.").arg(lines.join(QStringLiteral(", ")));
  // No is the default button, so Return alone does not delete.
  return QMessageBox::question(this, windowTitle(), frage, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

QList<QStringList> TDlgAnsichtGruppenleiter::ExportRows() const
{
  using T = TBOGruppeTermin;
  // Thema is looked up by GruppeArtId in m_themen. A kind missing from the map gives an empty
  // text.
  return Export(
      {QStringLiteral("Datum"), QStringLiteral("Gruppeart"), QStringLiteral("Betreuer"), QStringLiteral("Thema")},
      {Of<T>([](const T& t) { return t.Datum; }), Of<T>([](const T& t) { return t.GruppeArtName; }),
       Of<T>([](const T& t) { return t.BetreuerName; }),
       [this](const TBOBase& bo) { return QVariant(m_themen.value(static_cast<const T&>(bo).GruppeArtId)); }});
}

// ===========================================================================
// TDlgGruppenUebersicht

TDlgGruppenUebersicht::TDlgGruppenUebersicht(QWidget* owner)
    : TDlgBase(owner), m_checkVon(periodChecker()), m_checkBis(periodChecker())
{
  setObjectName(QStringLiteral("DlgGruppenUebersicht"));
  setWindowTitle(QStringLiteral("Gruppenübersicht"));
  edGruppeArt = new QComboBox(this);
  edGruppeArt->setObjectName(QStringLiteral("edGruppeArt"));
  edGruppeArt->setMinimumContentsLength(16);
  edGruppeArt->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  auto* lblGruppeArt = new QLabel(QStringLiteral("Art der &Gruppe"), this);
  lblGruppeArt->setBuddy(edGruppeArt);
  edVon = periodField(this, "edVon", m_checkVon);
  edBis = periodField(this, "edBis", m_checkBis);
  auto* lblVon = new QLabel(QStringLiteral("&Von"), this);
  lblVon->setBuddy(edVon);
  auto* lblBis = new QLabel(QStringLiteral("B&is"), this);
  lblBis->setBuddy(edBis);
  btnLaufendesJahr = new QPushButton(QStringLiteral("Laufendes Jahr"), this);
  btnLaufendesJahr->setObjectName(QStringLiteral("btnLaufendesJahr"));
  btnLaufendesJahr->setToolTip(QStringLiteral("Das laufende Jahr anzeigen"));
  btnVorjahr = new QPushButton(QStringLiteral("Vorjahr"), this);
  btnVorjahr->setObjectName(QStringLiteral("btnVorjahr"));
  btnVorjahr->setToolTip(QStringLiteral("Das Vorjahr anzeigen"));
  edData = new QTreeWidget(this);
  edData->setObjectName(QStringLiteral("edData"));
  edData->setHeaderHidden(true);
  edData->setRootIsDecorated(true);

  // Labels sit in row 0 above their fields in row 1, and the two year buttons sit beside the
  // fields. Only column 0 stretches, so the kind combo box takes the spare width.
  auto* zeile = new QGridLayout;
  zeile->addWidget(lblGruppeArt, 0, 0);
  zeile->addWidget(lblVon, 0, 1);
  zeile->addWidget(lblBis, 0, 2);
  zeile->addWidget(edGruppeArt, 1, 0);
  zeile->addWidget(edVon, 1, 1);
  zeile->addWidget(edBis, 1, 2);
  zeile->addWidget(btnLaufendesJahr, 1, 3);
  zeile->addWidget(btnVorjahr, 1, 4);
  zeile->setColumnStretch(0, 1);
  auto* l = new QVBoxLayout(this);
  l->addLayout(zeile);
  l->addWidget(edData, 1);

  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setSingleShot(true);
  // A single-shot interval of 500 milliseconds, which each change restarts. A burst of typing thus
  // ends in one rebuild.
  Timer->setInterval(500);
  connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { Rebuild(); }); });
  connect(edGruppeArt, &QComboBox::currentIndexChanged, Timer, qOverload<>(&QTimer::start));
  for (QLineEdit* e : {edVon, edBis})
    connect(e, &QLineEdit::textChanged, Timer, qOverload<>(&QTimer::start));
  connect(btnLaufendesJahr, &QPushButton::clicked, this, [this] { SelectYear(true); });
  connect(btnVorjahr, &QPushButton::clicked, this, [this] { SelectYear(false); });
  // Runs after the connections are made, so filling the previous year's dates already starts the
  // timer.
  SelectYear(false);
}

TDlgGruppenUebersicht::~TDlgGruppenUebersicht() = default;

void TDlgGruppenUebersicht::SelectYear(bool current, const QDate& today)
{
  // With current set to false the period is the year before today's year, from its first to its
  // last day.
  const int year = current ? today.year() : today.year() - 1;
  edVon->setText(datumText(QDate(year, 1, 1)));
  edBis->setText(datumText(QDate(year, 12, 31)));
}

void TDlgGruppenUebersicht::LoadFromDatabase()
{
  layer().Execute([this] { LoadComboBox(TBOGruppeArt::StaticClass(), edGruppeArt); });
  // Starts the timer after the kinds are loaded, so the first rebuild sees the combo box filled.
  Timer->start();
}

void TDlgGruppenUebersicht::Rebuild()
{
  // Stops the timer, so a pending timeout does not run a second rebuild.
  Timer->stop();
  edData->clear();
  TFilterGruppeInformationNachGruppeArt byKind;
  byKind.GruppeArtId = GetSelectedId(edGruppeArt);
  // With no kind selected the tree stays empty.
  if (byKind.GruppeArtId == -1)
    return;
  // A text that is no date stands for a day long past.
  const QDate longAgo(1897, 4, 4);
  const QDate von = DateOrInvalid(edVon);
  const QDate bis = DateOrInvalid(edBis);
  const TBOAnwender* user = &GlobalState().AktuellerAnwender();
  TBOList gruppen;
  layer().Execute([&] {
    layer().EnumerateFiltered(TBOGruppeInformation::StaticClass(), &byKind, gruppen, user);
    for (int i = 0; i < gruppen.Count(); ++i) {
      const auto* g = gruppen.At<TBOGruppeInformation>(i);
      TFilterGruppeTerminNachInformationUndDatum period;
      period.SetSelector(g);
      // If both fields are unreadable, the period shrinks to that single day.
      period.Von = von.isValid() ? von : longAgo;
      period.Bis = bis.isValid() ? bis : longAgo;
      TBOGruppeTerminListe termine;
      layer().EnumerateFiltered(TBOGruppeTermin::StaticClass(), &period, termine, user);
      // Groups without dates in the period get no node at all.
      if (termine.IsEmpty())
        continue;
      // Dates are sorted before their nodes are added, so the tree lists them in date order.
      termine.SortByDate();
      auto* gruppe = new QTreeWidgetItem(edData, {g->Kurzbezeichnung()});
      for (int t = 0; t < termine.Count(); ++t) {
        auto* termin = new QTreeWidgetItem(gruppe, {datumText(termine.Termin(t)->Datum)});
        TEnumerateForGruppeTermin anwesend;
        // Reads the participants recorded for this one date with status asAll.
        anwesend.CreateInit(termine.Items(t), TActiveStatus::asAll);
        TBOGruppeKontaktListe kontakte;
        layer().EnumerateFiltered(TBOGruppeKontakt::StaticClass(), &anwesend, kontakte, user);
        for (int k = 0; k < kontakte.Count(); ++k)
          new QTreeWidgetItem(termin, {kontakte.Kontakt(k)->KlientName});
      }
    }
  });
  // Expands only the group nodes, so dates are visible and their participants stay folded.
  edData->expandToDepth(0);
}

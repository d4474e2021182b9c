/*
 * Dialogs for the workshop page, where head-count entries are recorded per workshop date. The list
 * page supplies a selector of workshop dates and an entry detail dialog, and it creates new
 * entries under the selected date with one unit and the stored default kind of counselling. The
 * selector creates a new date filled with today and active, and edits it in the date detail dialog
 * inside a detail container. The entry detail edits head counts, age, units, study status and kind
 * of counselling, and can save the chosen kind as the default that later new entries start with.
 * Export adds the selected date's name, date, counsellor and theme to every row.
 */
#include "UserInterface/DlgWorkshop.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOWorkshop.h"
#include "Framework/Screens/DlgDetailContainer.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {
// The context name passed to SelectStudienstatus and StudienstatusFromComboBox by the entry detail
// dialog.
const QString kDetail = QStringLiteral("TDlgWorkshopKontaktDetail");
}

// ===========================================================================
// TDlgWorkshopTerminDetail

TDlgWorkshopTerminDetail::TDlgWorkshopTerminDetail(QWidget* owner)
    : TDlgNamedDetailWithExtra(owner), m_dateChecker(std::make_shared<TDateChecker>())
{
  // The date checker is shared: the field's checker and FromDisplayAreaToBO use the same object,
  // which completes a partly typed date there.
  edDatum = new QLineEdit(pnName);
  edDatum->setObjectName(QStringLiteral("edDatum"));
  UseDateChecker(edDatum, m_dateChecker);
  edBetreuer = new QComboBox(pnName);
  edBetreuer->setObjectName(QStringLiteral("edBetreuer"));
  edThema = new QComboBox(pnName);
  edThema->setObjectName(QStringLiteral("edThema"));
  edAktiv = new QCheckBox(QStringLiteral("&Aktiv"), pnName);
  edAktiv->setObjectName(QStringLiteral("edAktiv"));
  edAktiv->setChecked(true);
  // Only the date and the two combo boxes report changes through notifyChanged; toggling the
  // active checkbox calls nothing.
  connect(edDatum, &QLineEdit::textChanged, this, [this] { notifyChanged(); });
  for (QComboBox* box : {edBetreuer, edThema})
    connect(box, &QComboBox::currentIndexChanged, this, [this] { notifyChanged(); });
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeComboBoxWidth>(edDatum, 8);
  pm.AddRule<TPRResizeComboToItems>(edBetreuer, 10, 20);
  pm.AddRule<TPRResizeComboToItems>(edThema, 10, 20);
  pm.AddRule<TPRResizeCheckBox>(edAktiv);
  // The empty caption gives the checkbox no separate label, since its own text carries the
  // accelerator.
  placeRightOfName({edDatum, edBetreuer, edThema, edAktiv},
                   {QStringLiteral("&Datum"), QStringLiteral("&Betreuer"), QStringLiteral("&Thema"), QString()});
}

void TDlgWorkshopTerminDetail::LoadFromDatabase()
{
  // Both combos are filled in one Execute call; counsellors pass an only-active filter, themes are
  // loaded unfiltered.
  TDatabaseLayer::Current()->Execute([this] {
    TEnumerateFilterOnlyActiveFilter active;
    LoadComboBox(TBOBetreuer::StaticClass(), edBetreuer, &active);
    LoadComboBox(TBOThema::StaticClass(), edThema);
  });
}

bool TDlgWorkshopTerminDetail::GetValid() const
{
  // The active flag does not count here; valid needs the base check, a date that parses and a
  // chosen counsellor and theme, where -1 means nothing is chosen.
  return TDlgNamedDetail::GetValid() && DateOrInvalid(edDatum).isValid() && GetSelectedId(edBetreuer) != -1 &&
         GetSelectedId(edThema) != -1;
}

void TDlgWorkshopTerminDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  const auto& w = static_cast<const TBOWorkshopTermin&>(bo);
  // The date is shown as two-digit day, two-digit month and four-digit year, separated by dots.
  edDatum->setText(w.Datum.toString(QStringLiteral("dd.MM.yyyy")));
  SelectInComboBox(edBetreuer, w.BetreuerId);
  SelectInComboBox(edThema, w.ThemaId);
  edAktiv->setChecked(w.IstAktiv);
}

void TDlgWorkshopTerminDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  auto& w = static_cast<TBOWorkshopTermin&>(bo);
  // The typed text goes through the shared date checker, which turns it into a complete date.
  w.Datum = m_dateChecker->MakeDateComplete(edDatum->text());
  w.BetreuerId = GetSelectedId(edBetreuer);
  // The names are stored next to the ids so that InfoTexts can show counsellor and theme without a
  // database lookup.
  w.BetreuerName = edBetreuer->currentText();
  w.ThemaId = GetSelectedId(edThema);
  w.ThemaName = edThema->currentText();
  w.IstAktiv = edAktiv->isChecked();
}

void TDlgWorkshopTerminDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edDatum->clear();
  edBetreuer->setCurrentIndex(-1);
  edThema->setCurrentIndex(-1);
  // A cleared form starts as active, like the one the constructor builds.
  edAktiv->setChecked(true);
}

// ===========================================================================
// TDlgWorkshopKontaktSelector

TDlgWorkshopKontaktSelector::TDlgWorkshopKontaktSelector(QWidget* owner) : TDlgTerminSelector(owner)
{
  // The last list holds the captions of the three info lines; their order must match the texts
  // returned by InfoTexts.
  SetTexte({QStringLiteral("&Workshops"),
            QStringLiteral("Workshops nach deren Aktivitätsstatus auswählen"),
            QStringLiteral("Einen neuen Workshop anlegen"),
            QStringLiteral("Workshop bearbeiten"),
            QStringLiteral("Workshop entfernen"),
            QStringLiteral("Soll dieser Workshoptermin wirklich gelöscht werden?"),
            {QStringLiteral("Datum:"), QStringLiteral("Betreuer:"), QStringLiteral("Thema:")}});
}

const TClassInfo& TDlgWorkshopKontaktSelector::GetSelectorBOClass() const
{
  return TBOWorkshopTermin::StaticClass();
}

std::unique_ptr<TBONamed> TDlgWorkshopKontaktSelector::CreateTermin()
{
  // With no workshop selected, the text typed into the selector becomes the new name; date and
  // active flag get the starting values today and true.
  auto termin = std::make_unique<TBOWorkshopTermin>();
  if (SelectedIndex() < 0)
    termin->Name = edSelector->currentText();
  termin->Datum = QDate::currentDate();
  termin->IstAktiv = true;
  return termin;
}

int TDlgWorkshopKontaktSelector::ExecuteDetail(TBONamed& termin)
{
  // The container builds the detail dialog through the factory, which gives it its own working
  // object, and returns the container's result for the passed workshop.
  return TDlgDetailContainer::Execute(
      this,
      [](QWidget* owner) {
        auto detail = std::make_unique<TDlgWorkshopTerminDetail>(owner);
        detail->SetInternalBO(std::make_unique<TBOWorkshopTermin>());
        return detail;
      },
      QStringLiteral("DlgWorkshopTermin3"), QStringLiteral("Workshoptermin"), termin);
}

QStringList TDlgWorkshopKontaktSelector::InfoTexts(const TBOBase& termin) const
{
  const auto& w = static_cast<const TBOWorkshopTermin&>(termin);
  // The order date, counsellor, theme matches the captions set in the constructor.
  return {w.Datum.toString(QStringLiteral("dd.MM.yyyy")), w.BetreuerName, w.ThemaName};
}

// ===========================================================================
// TDlgWorkshopKontaktDetail

TDlgWorkshopKontaktDetail::TDlgWorkshopKontaktDetail(QWidget* owner) : TDlgKopfzahlDetail(owner)
{
  // Four head-count fields, one per accelerator M, W, D and N.
  AddKopfzahlen(
      {QStringLiteral("Anz &M"), QStringLiteral("Anz &W"), QStringLiteral("Anz &D"), QStringLiteral("Anz &N")});
  edAlter = AddZahl(QStringLiteral("&Alter"), "edAlter", 2);
  edEinheit = AddZahl(QStringLiteral("&Einheit"), "edEinheit", 2);
  edStudienstatus = AddCombo(QStringLiteral("&Studienstatus"), "edStudienstatus", 8);
  SetupStudienstatusComboBox(edStudienstatus);
  edBeratungsart = AddCombo(QStringLiteral("&Beratungsart"), "edBeratungsart", 12);
  ActMakeDefault =
      new QAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Als Vorgabe speichern"), this);
  ActMakeDefault->setObjectName(QStringLiteral("ActMakeDefault"));
  ActMakeDefault->setToolTip(QStringLiteral("Beratungsart als Vorgabe speichern"));
  btnMakeDefault = new QToolButton(pnBase);
  btnMakeDefault->setObjectName(QStringLiteral("btnMakeDefault"));
  btnMakeDefault->setDefaultAction(ActMakeDefault);
  btnMakeDefault->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnMakeDefault->setAccessibleName(ActMakeDefault->toolTip());
  // Saves the kind now selected as the default; CreateNewItem of the list page reads it back for
  // each new entry.
  connect(ActMakeDefault, &QAction::triggered, this, [this] {
    Guarded([this] { GlobalState().SaveDefaultBeratungsartForWorkshop(GetSelectedId(edBeratungsart)); });
  });
  FinishLayout(btnMakeDefault);
}

void TDlgWorkshopKontaktDetail::LoadFromDatabase()
{
  // Only the counselling kinds come from the database; the study-status combo is filled in the
  // constructor by SetupStudienstatusComboBox.
  TDatabaseLayer::Current()->Execute([this] { LoadComboBox(TBOBeratungsart::StaticClass(), edBeratungsart); });
}

QString TDlgWorkshopKontaktDetail::Problem() const
{
  // The first problem found is returned: head counts, age and units first, then study status, then
  // kind of counselling.
  if (const QString problem = KopfzahlProblem(
          {Feld(edAnzM, 0), Feld(edAnzW, 0), Feld(edAnzD, 0), Feld(edAnzN, 0), Feld(edAlter, 1), Feld(edEinheit, 1)});
      !problem.isEmpty())
    return problem;
  if (edStudienstatus->currentIndex() < 0)
    return QStringLiteral("Bitte einen Studienstatus wählen.");
  if (GetSelectedId(edBeratungsart) == -1)
    return QStringLiteral("Bitte eine Beratungsart wählen.");
  return QString();
}

void TDlgWorkshopKontaktDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  // ShowKopfzahlen fills the head counts from the entry; units and study status are set here.
  const auto& w = static_cast<const TBOWorkshopKontakt&>(bo);
  ShowKopfzahlen(w);
  edEinheit->setText(QString::number(w.Einheit));
  SelectStudienstatus(edStudienstatus, w.Studienstatus, kDetail);
}

void TDlgWorkshopKontaktDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  auto& w = static_cast<TBOWorkshopKontakt&>(bo);
  ReadKopfzahlen(w);
  w.Einheit = ZahlAusFeld(edEinheit);
  // The combo's index is turned back into a study status with the same context name used when
  // showing it.
  w.Studienstatus =
      StudienstatusFromComboBox(edStudienstatus, kDetail, QStringLiteral("Unerwarteter Studienstatus.ItemIndex"));
}

QWidget* TDlgWorkshopKontaktDetail::GetFirstControl() const
{
  // Focus starts on the male head count.
  return edAnzM;
}

void TDlgWorkshopKontaktDetail::ClearDisplayArea()
{
  ClearKopfzahlen();
  edEinheit->clear();
  edStudienstatus->setCurrentIndex(-1);
}

// The button works only while editing with a kind chosen, so -1 is never saved as the default.
void TDlgWorkshopKontaktDetail::AfterChange()
{
  if (ActMakeDefault)  // the fields are filled before the button exists
    ActMakeDefault->setEnabled(IsEditing() && GetSelectedId(edBeratungsart) != -1);
}

// ===========================================================================
// TDlgWorkshopKontakt

TDlgWorkshopKontakt::TDlgWorkshopKontakt(QWidget* owner) : TDlgKopfzahlListe(owner)
{
  setObjectName(QStringLiteral("DlgWorkshopKontakt"));
  setWindowTitle(QStringLiteral("Workshops"));
}

const TClassInfo* TDlgWorkshopKontakt::GetBOClass() const
{
  return &TBOWorkshopKontakt::StaticClass();
}

const TClassInfo& TDlgWorkshopKontakt::GetEnumerateFilterClass() const
{
  return TEnumerateForWorkshopTermin::StaticClass();
}

void TDlgWorkshopKontakt::SetupGridColumns()
{
  using K = TBOWorkshopKontakt;
  // Columns are counted from 0 in this order: four head counts, age, units, status, kind.
  AddColumn(QStringLiteral("Anz m"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlMaennlich; }));
  AddColumn(QStringLiteral("Anz w"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlWeiblich; }));
  AddColumn(QStringLiteral("Anz d"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlDivers; }));
  AddColumn(QStringLiteral("Anz n"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlKeineAngabe; }));
  AddColumn(QStringLiteral("Alter"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.Alter; }));
  AddColumn(QStringLiteral("Einheit"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.Einheit; }));
  AddColumn(QStringLiteral("Status"), Qt::AlignHCenter,
            Of<K>([](const K& k) { return StudienstatusText(k.Studienstatus); }));
  AddColumn(QStringLiteral("Beratungsart"), Qt::AlignLeft, Of<K>([](const K& k) { return k.BeratungsartName; }));
  // The list starts sorted on column 4, which by the order above is the age.
  m_sortStatus = {4, true};
}

std::unique_ptr<TBOBase> TDlgWorkshopKontakt::CreateNewItem(int parentId)
{
  auto kontakt = std::make_unique<TBOWorkshopKontakt>();
  // A new entry belongs to the workshop date given as parentId and starts with one unit and the
  // stored default kind.
  kontakt->WorkShopTerminId = parentId;
  kontakt->Einheit = 1;
  kontakt->BeratungsartId = GlobalState().LoadDefaultBeratungsartForWorkshop();
  return kontakt;
}

std::unique_ptr<TDlgDetailBase> TDlgWorkshopKontakt::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgWorkshopKontaktDetail>(this);
  detail->SetInternalBO(std::make_unique<TBOWorkshopKontakt>());
  return detail;
}

std::unique_ptr<TDlgSelectorBase> TDlgWorkshopKontakt::CreateSelector()
{
  return std::make_unique<TDlgWorkshopKontaktSelector>(this);
}

QList<QStringList> TDlgWorkshopKontakt::ExportRows() const
{
  using K = TBOWorkshopKontakt;
  // Every row names the workshop it belongs to.
  TBOWorkshopTermin termin;
  // Without a selected workshop, or with one whose id is -1, the default-constructed workshop
  // supplies the name, date, counsellor and theme columns.
  if (auto* selected = DlgSelector()->BOSelected(); selected && selected->Id() != -1)
    termin.Assign(*selected);
  // Captions and values are built in the same order: three leading columns, then one per grid
  // column, then counsellor and theme, so each caption lines up with its value.
  QStringList captions{QStringLiteral("Name"), QStringLiteral("Datum"), QStringLiteral("Anzahl Gesamt")};
  for (const TGridColumnInfo& c : GridInfo())
    captions << c.Caption;
  captions << QStringLiteral("Betreuer") << QStringLiteral("Thema");
  // These lambdas refer to the local workshop; they are used only by the Export call below, before
  // the function returns.
  QList<TValue> values{[&](const TBOBase&) { return QVariant(termin.Name); },
                       [&](const TBOBase&) { return QVariant(termin.Datum); },
                       Of<K>([](const K& k) { return k.Gesamt(); })};
  for (int c = 0; c < GridInfo().size(); ++c)
    values << [this, c](const TBOBase& bo) { return QVariant(GetCellText(bo, c)); };
  values << [&](const TBOBase&) { return QVariant(termin.BetreuerName); }
         << [&](const TBOBase&) { return QVariant(termin.ThemaName); };
  return Export(captions, values);
}

/*
 * Handles event contacts: a selector picks an event date (TBOVeranstaltungTermin), and the list
 * page shows the contacts of that date with their head counts. The selector creates dates in
 * CreateTermin and edits them with TDlgVeranstaltungTerminDetail inside a TDlgDetailContainer. The
 * page creates each contact with the id it is given as parent. The date detail shows its current
 * problem in a hint label after edits, and ExportRows joins each contact with the fields of the
 * picked date.
 */
#include "UserInterface/DlgVeranstaltung.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOVeranstaltung.h"
#include "Framework/Screens/DlgDetailContainer.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {
// The same name string is passed to both Studienstatus helpers below, so loading and reading the
// status name the same form.
const QString kDetail = QStringLiteral("TDlgVeranstaltungKontaktDetail");
}

// ===========================================================================
// TDlgVeranstaltungTerminDetail

TDlgVeranstaltungTerminDetail::TDlgVeranstaltungTerminDetail(QWidget* owner)
    : TDlgNamedDetailWithExtra(owner), m_dateChecker(std::make_shared<TDateChecker>())
{
  CaptionName->setText(QStringLiteral("Bez&eichnung"));
  // The date, counsellor, units and active check sit in the name panel, placed to the right of the
  // name edit by placeRightOfName.
  edDatum = new QLineEdit(pnName);
  edDatum->setObjectName(QStringLiteral("edDatum"));
  UseDateChecker(edDatum, m_dateChecker);
  edBetreuer = new QComboBox(pnName);
  edBetreuer->setObjectName(QStringLiteral("edBetreuer"));
  edEinheit = new QLineEdit(pnName);
  edEinheit->setObjectName(QStringLiteral("edEinheit"));
  edEinheit->setMaxLength(2);
  edEinheit->setAlignment(Qt::AlignRight);
  edAktiv = new QCheckBox(QStringLiteral("Ak&tiv"), pnName);
  edAktiv->setObjectName(QStringLiteral("edAktiv"));
  // A new date form starts out active, and ClearDisplayArea resets it to the same state.
  edAktiv->setChecked(true);
  // Edits of the name, date, units and counsellor run changed(), which refreshes the hint and
  // reports the change.
  for (QLineEdit* e : {edDatum, edEinheit})
    connect(e, &QLineEdit::textChanged, this, [this] { changed(); });
  connect(edBetreuer, &QComboBox::currentIndexChanged, this, [this] { changed(); });
  connect(edName, &QLineEdit::textChanged, this, [this] { changed(); });
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeComboBoxWidth>(edDatum, 8);
  pm.AddRule<TPRResizeComboToItems>(edBetreuer, 10, 20);
  pm.AddRule<TPRResizeComboBoxWidth>(edEinheit, 3);
  pm.AddRule<TPRResizeCheckBox>(edAktiv);
  // The check box carries its own text, so its caption is empty.
  placeRightOfName({edDatum, edBetreuer, edEinheit, edAktiv},
                   {QStringLiteral("&Datum"), QStringLiteral("Betreue&r"), QStringLiteral("&Einheit"), QString()});

  // The remark and the reason below the row.
  auto* caption = new QLabel(QStringLiteral("Anmer&kung"), pnBase);
  edAnmerkung = new QLineEdit(pnBase);
  edAnmerkung->setObjectName(QStringLiteral("edAnmerkung"));
  LimitToColumn(edAnmerkung, 200);
  caption->setBuddy(edAnmerkung);
  // lblHinweis shows the text of Problem() and runs the full width under the remark.
  lblHinweis = NewHinweisLabel(pnBase);
  pm.AddRule<TPRResizeButton>(caption, 0);
  pm.AddRule<TPRSnapTo>(caption, TSnapTo::stLeft, 2);
  pm.AddRule<TPRPosition>(caption, TPosition::isBelowOf, pnName, 5);
  pm.AddRule<TPRResizeEdit>(edAnmerkung, QString());
  pm.AddRule<TPRSnapTo>(edAnmerkung, TSnapTo::stLeft, 2);
  pm.AddRule<TPRPosition>(edAnmerkung, TPosition::isBelowOf, caption, 2);
  pm.AddRule<TPRExtent>(edAnmerkung, TExtendTo::xHorizontalTotal, nullptr, 4);
  pm.AddRule<TPRResizeButton>(lblHinweis, 0);
  pm.AddRule<TPRSnapTo>(lblHinweis, TSnapTo::stLeft, 2);
  pm.AddRule<TPRPosition>(lblHinweis, TPosition::isBelowOf, edAnmerkung, 3);
  pm.AddRule<TPRExtent>(lblHinweis, TExtendTo::xHorizontalTotal, nullptr, 4);
  pm.AddRule<TPRSurroundSubPanels>(pnBase, sdVertical, 2);
}

void TDlgVeranstaltungTerminDetail::LoadFromDatabase()
{
  // Only active counsellors are offered.
  TDatabaseLayer::Current()->Execute([this] {
    TEnumerateFilterOnlyActiveFilter active;
    LoadComboBox(TBOBetreuer::StaticClass(), edBetreuer, &active);
  });
}

QString TDlgVeranstaltungTerminDetail::Problem() const
{
  // The checks run in the order name, date, counsellor, units. The first problem found is
  // returned, and an empty string means the form is complete.
  if (edName->text().trimmed().isEmpty())
    return QStringLiteral("Bitte eine Bezeichnung eintragen.");
  if (!DateOrInvalid(edDatum).isValid())
    return QStringLiteral("Bitte ein gültiges Datum eintragen.");
  if (GetSelectedId(edBetreuer) == -1)
    return QStringLiteral("Bitte einen Betreuer wählen.");
  return ZahlFeldProblem({{QStringLiteral("Einheit"), edEinheit, 0}});
}

bool TDlgVeranstaltungTerminDetail::GetValid() const
{
  // GetValid and the hint label both use Problem(), so the form counts as valid exactly when the
  // hint is empty.
  return Problem().isEmpty();
}

void TDlgVeranstaltungTerminDetail::changed()
{
  lblHinweis->setText(Problem());
  notifyChanged();
}

void TDlgVeranstaltungTerminDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  // Loading the fields already fires changed() through the textChanged links; the last call makes
  // the hint match the loaded date.
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  const auto& v = static_cast<const TBOVeranstaltungTermin&>(bo);
  edDatum->setText(v.Datum.toString(QStringLiteral("dd.MM.yyyy")));
  SelectInComboBox(edBetreuer, v.BetreuerId);
  edEinheit->setText(QString::number(v.Einheit));
  edAktiv->setChecked(v.IstAktiv);
  edAnmerkung->setText(v.Anmerkung);
  changed();
}

void TDlgVeranstaltungTerminDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  auto& v = static_cast<TBOVeranstaltungTermin&>(bo);
  // The name is trimmed after the base copies it, in line with Problem(), which also judges the
  // trimmed name.
  v.Name = v.Name.trimmed();
  v.Datum = m_dateChecker->MakeDateComplete(edDatum->text());
  v.BetreuerId = GetSelectedId(edBetreuer);
  v.BetreuerName = edBetreuer->currentText();
  v.Einheit = ZahlAusFeld(edEinheit);
  v.IstAktiv = edAktiv->isChecked();
  v.Anmerkung = edAnmerkung->text();
}

void TDlgVeranstaltungTerminDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edDatum->clear();
  edBetreuer->setCurrentIndex(-1);
  edEinheit->clear();
  edAktiv->setChecked(true);
  edAnmerkung->clear();
}

// ===========================================================================
// TDlgVeranstaltungKontaktSelector

TDlgVeranstaltungKontaktSelector::TDlgVeranstaltungKontaktSelector(QWidget* owner) : TDlgTerminSelector(owner)
{
  // The three info captions match the three strings that InfoTexts returns, in the same order.
  SetTexte({QStringLiteral("&Termin"),
            QStringLiteral("Veranstaltungstermine nach deren Aktivitätsstatus auswählen"),
            QStringLiteral("Einen neuen Veranstaltungstermin anlegen"),
            QStringLiteral("Veranstaltungstermin bearbeiten"),
            QStringLiteral("Veranstaltungstermin entfernen"),
            QStringLiteral("Soll dieser Veranstaltungstermin wirklich gelöscht werden?"),
            {QStringLiteral("Datum:"), QStringLiteral("Betreuer:"), QStringLiteral("Anmerkung:")},
            true});
}

const TClassInfo& TDlgVeranstaltungKontaktSelector::GetSelectorBOClass() const
{
  return TBOVeranstaltungTermin::StaticClass();
}

std::unique_ptr<TBONamed> TDlgVeranstaltungKontaktSelector::CreateTermin()
{
  auto termin = std::make_unique<TBOVeranstaltungTermin>();
  // The counsellor is copied only when a row is selected and it has been saved, which means its Id
  // is not -1.
  const auto* selected = static_cast<const TBOVeranstaltungTermin*>(BOSelected());
  // A further date of an event is mostly held by the same counsellor.
  if (SelectedIndex() >= 0 && selected && selected->Id() != -1) {
    termin->BetreuerId = selected->BetreuerId;
    termin->BetreuerName = selected->BetreuerName;
  } else {
    // Otherwise, whatever is typed in the selector becomes the new date's name.
    termin->Name = edSelector->currentText().trimmed();
  }
  // Every new date starts today, with one unit and active, whichever branch ran.
  termin->Datum = QDate::currentDate();
  termin->Einheit = 1;
  termin->IstAktiv = true;
  return termin;
}

int TDlgVeranstaltungKontaktSelector::ExecuteDetail(TBONamed& termin)
{
  // The factory builds a fresh detail with its own internal TBOVeranstaltungTermin each time the
  // container runs, and the container's result is returned.
  return TDlgDetailContainer::Execute(
      this,
      [](QWidget* owner) {
        auto detail = std::make_unique<TDlgVeranstaltungTerminDetail>(owner);
        detail->SetInternalBO(std::make_unique<TBOVeranstaltungTermin>());
        return detail;
      },
      QStringLiteral("DlgVeranstaltungsTermin3"), QStringLiteral("Veranstaltungstermin"), termin);
}

QStringList TDlgVeranstaltungKontaktSelector::InfoTexts(const TBOBase& termin) const
{
  const auto& v = static_cast<const TBOVeranstaltungTermin&>(termin);
  // Same order as the captions in SetTexte: date, counsellor, remark.
  return {v.Datum.toString(QStringLiteral("dd.MM.yyyy")), v.BetreuerName, v.Anmerkung};
}

// ===========================================================================
// TDlgVeranstaltungKontaktDetail

TDlgVeranstaltungKontaktDetail::TDlgVeranstaltungKontaktDetail(QWidget* owner) : TDlgKopfzahlDetail(owner)
{
  AddKopfzahlen({QStringLiteral("An&zahl Männlich"), QStringLiteral("Anzahl &Weiblich"), QStringLiteral("Anzahl &D"),
                 QStringLiteral("Anzahl &N")});
  edAlter = AddZahl(QStringLiteral("A&lter"), "edAlter", 2);
  // The status combo is set up here, not in LoadFromDatabase, which loads only themes and kinds.
  edStudienstatus = AddCombo(QStringLiteral("&Studienstatus"), "edStudienstatus", 8);
  SetupStudienstatusComboBox(edStudienstatus);
  edThema = AddCombo(QStringLiteral("&Thema"), "edThema", 12);
  edBeratungsart = AddCombo(QStringLiteral("&Beratungsart"), "edBeratungsart", 12);
  edAnmerkung = new QLineEdit(pnBase);
  edAnmerkung->setObjectName(QStringLiteral("edAnmerkung"));
  LimitToColumn(edAnmerkung, 200);
  connect(edAnmerkung, &QLineEdit::textChanged, this, [this] { changed(); });
  FinishLayout(nullptr, {{new QLabel(QStringLiteral("&Anmerkung"), pnBase), edAnmerkung}});
}

void TDlgVeranstaltungKontaktDetail::LoadFromDatabase()
{
  TDatabaseLayer::Current()->Execute([this] {
    LoadComboBox(TBOBeratungsart::StaticClass(), edBeratungsart);
    LoadComboBox(TBOThema::StaticClass(), edThema);
  });
}

QString TDlgVeranstaltungKontaktDetail::Problem() const
{
  // The status is checked by index, not by id: any chosen entry passes, while -1 means nothing is
  // chosen.
  if (const QString problem =
          KopfzahlProblem({Feld(edAnzM, 0), Feld(edAnzW, 0), Feld(edAnzD, 0), Feld(edAnzN, 0), Feld(edAlter, 0)});
      !problem.isEmpty())
    return problem;
  if (edStudienstatus->currentIndex() < 0)
    return QStringLiteral("Bitte einen Studienstatus wählen.");
  if (GetSelectedId(edThema) == -1)
    return QStringLiteral("Bitte ein Thema wählen.");
  if (GetSelectedId(edBeratungsart) == -1)
    return QStringLiteral("Bitte eine Beratungsart wählen.");
  return QString();
}

void TDlgVeranstaltungKontaktDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  const auto& v = static_cast<const TBOVeranstaltungKontakt&>(bo);
  ShowKopfzahlen(v);
  edAnmerkung->setText(v.Anmerkung);
  SelectInComboBox(edThema, v.ThemaId);
  SelectStudienstatus(edStudienstatus, v.Studienstatus, kDetail);
}

void TDlgVeranstaltungKontaktDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  auto& v = static_cast<TBOVeranstaltungKontakt&>(bo);
  ReadKopfzahlen(v);
  v.Anmerkung = edAnmerkung->text();
  v.ThemaId = GetSelectedId(edThema);
  v.ThemaName = edThema->currentText();
  v.Studienstatus = StudienstatusFromComboBox(edStudienstatus, kDetail, QStringLiteral("Unerwarteter ItemIndex"));
}

QWidget* TDlgVeranstaltungKontaktDetail::GetFirstControl() const
{
  return edAnzM;
}

void TDlgVeranstaltungKontaktDetail::ClearDisplayArea()
{
  ClearKopfzahlen();
  edAnmerkung->clear();
  edThema->setCurrentIndex(-1);
  edStudienstatus->setCurrentIndex(-1);
}

// ===========================================================================
// TDlgVeranstaltungKontakt

TDlgVeranstaltungKontakt::TDlgVeranstaltungKontakt(QWidget* owner) : TDlgKopfzahlListe(owner)
{
  setObjectName(QStringLiteral("DlgVeranstaltungKontakt"));
  setWindowTitle(QStringLiteral("Veranstaltungen"));
}

const TClassInfo* TDlgVeranstaltungKontakt::GetBOClass() const
{
  return &TBOVeranstaltungKontakt::StaticClass();
}

const TClassInfo& TDlgVeranstaltungKontakt::GetEnumerateFilterClass() const
{
  return TEnumerateForVeranstaltungTermin::StaticClass();
}

void TDlgVeranstaltungKontakt::SetupGridColumns()
{
  using K = TBOVeranstaltungKontakt;
  AddColumn(QStringLiteral("Anz m"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlMaennlich; }));
  AddColumn(QStringLiteral("Anz w"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlWeiblich; }));
  AddColumn(QStringLiteral("Anz d"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlDivers; }));
  AddColumn(QStringLiteral("Anz n"), Qt::AlignHCenter, Of<K>([](const K& k) { return k.AnzahlKeineAngabe; }));
  // The column shows the text from StudienstatusText, not the stored value.
  AddColumn(QStringLiteral("Status"), Qt::AlignHCenter,
            Of<K>([](const K& k) { return StudienstatusText(k.Studienstatus); }));
  AddColumn(QStringLiteral("Beratungsart"), Qt::AlignLeft, Of<K>([](const K& k) { return k.BeratungsartName; }));
  AddColumn(QStringLiteral("Thema"), Qt::AlignLeft, Of<K>([](const K& k) { return k.ThemaName; }));
  AddColumn(QStringLiteral("Alter"), Qt::AlignLeft, Of<K>([](const K& k) { return k.Alter; }));
  // "A": the entry has a remark.
  AddColumn(QString(), Qt::AlignHCenter,
            Of<K>([](const K& k) { return k.Anmerkung.trimmed().isEmpty() ? QString() : QStringLiteral("A"); }));
  // The marker column is set narrow because it holds at most one letter.
  GridInfo().last().Width = 10;
}

std::unique_ptr<TBOBase> TDlgVeranstaltungKontakt::CreateNewItem(int parentId)
{
  auto kontakt = std::make_unique<TBOVeranstaltungKontakt>();
  // Each new contact belongs to the date whose id the caller passes in.
  kontakt->VeranstaltungTerminId = parentId;
  return kontakt;
}

std::unique_ptr<TDlgDetailBase> TDlgVeranstaltungKontakt::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgVeranstaltungKontaktDetail>(this);
  detail->SetInternalBO(std::make_unique<TBOVeranstaltungKontakt>());
  return detail;
}

std::unique_ptr<TDlgSelectorBase> TDlgVeranstaltungKontakt::CreateSelector()
{
  return std::make_unique<TDlgVeranstaltungKontaktSelector>(this);
}

QList<QStringList> TDlgVeranstaltungKontakt::ExportRows() const
{
  using K = TBOVeranstaltungKontakt;
  // Every row names the event date it belongs to; the units are the date's.
  TBOVeranstaltungTermin termin;
  // termin stays default-constructed unless a saved date is picked (Id not -1), so without one the
  // name, date, units and counsellor columns hold that default object's values.
  if (auto* selected = DlgSelector()->BOSelected(); selected && selected->Id() != -1)
    termin.Assign(*selected);
  const QStringList captions{QStringLiteral("Name"),         QStringLiteral("Datum"), QStringLiteral("Einheit"),
                             QStringLiteral("Alter"),        QStringLiteral("Anz m"), QStringLiteral("Anz w"),
                             QStringLiteral("Anz d"),        QStringLiteral("Anz n"), QStringLiteral("Status"),
                             QStringLiteral("Beratungsart"), QStringLiteral("Thema"), QStringLiteral("Betreuer"),
                             QStringLiteral("Anmerkung")};
  // The 13 captions and 13 value functions line up by position. The lambdas read termin by
  // reference, and Export runs within this call, so they see the copied values.
  return Export(
      captions,
      {[&](const TBOBase&) { return QVariant(termin.Name); }, [&](const TBOBase&) { return QVariant(termin.Datum); },
       [&](const TBOBase&) { return QVariant(termin.Einheit); }, Of<K>([](const K& k) { return k.Alter; }),
       Of<K>([](const K& k) { return k.AnzahlMaennlich; }), Of<K>([](const K& k) { return k.AnzahlWeiblich; }),
       Of<K>([](const K& k) { return k.AnzahlDivers; }), Of<K>([](const K& k) { return k.AnzahlKeineAngabe; }),
       Of<K>([](const K& k) { return StudienstatusText(k.Studienstatus); }),
       Of<K>([](const K& k) { return k.BeratungsartName; }), Of<K>([](const K& k) { return k.ThemaName; }),
       [&](const TBOBase&) { return QVariant(termin.BetreuerName); }, Of<K>([](const K& k) { return k.Anmerkung; })});
}

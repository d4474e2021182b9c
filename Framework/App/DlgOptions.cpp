/*
 * Builds the options dialog, loads program-wide preferences from the global state into its
 * controls, and writes them back when the user confirms. The constructor creates the controls and
 * lays them out top to bottom through position rules that chain each widget below the previous
 * one. It then fills the controls from the global state and wires the signals. updateOk keeps "Ok"
 * enabled only while a display mode is chosen and the units field holds a positive integer;
 * AcceptOptions relies on that and stores nothing otherwise. ReportHeading reads the stored report
 * names back for evaluation reports without needing a dialog instance.
 */
#include "Framework/App/DlgOptions.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <utility>

namespace {

// Characters of a name in the report settings; longer names would not fit a page header.
constexpr int kMaxBerichtName = 120;

}  // namespace

TDlgOptions::TDlgOptions(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgOptions"));
  setWindowTitle(QStringLiteral("Optionen"));
  setModal(true);
  rgKlient = new QGroupBox(QStringLiteral("&Anzeigen der Klienten"), this);
  rgKlient->setObjectName(QStringLiteral("rgKlient"));
  rbNurNummer = new QRadioButton(QStringLiteral("&Nur Nummer"), rgKlient);
  rbNameUndNummer = new QRadioButton(QStringLiteral("Name &und Nummer"), rgKlient);
  edDefaultStudienstatus = new QCheckBox(QStringLiteral("Neue Klienten als Studierende anlegen"), this);
  edDefaultStudienstatus->setObjectName(QStringLiteral("edDefaultStudienstatus"));
  cbHideAddressForKlient = new QCheckBox(QStringLiteral("Adresse bei Klient verbergen"), this);
  cbHideAddressForKlient->setObjectName(QStringLiteral("cbHideAddressForKlient"));
  edMethodeInhaltDefault = new QCheckBox(QStringLiteral("Methoden und Inhalte: \"Keine Angabe\""), this);
  edMethodeInhaltDefault->setObjectName(QStringLiteral("edMethodeInhaltDefault"));
  lblEinheitStudienChecker = new QLabel(QStringLiteral("Einheitenvorschlag 18plus"), this);
  lblEinheitStudienChecker->setObjectName(QStringLiteral("lblEinheitStudienChecker"));
  edEinheitStudienChecker = new QLineEdit(this);
  edEinheitStudienChecker->setObjectName(QStringLiteral("edEinheitStudienChecker"));
  edEinheitStudienChecker->setAlignment(Qt::AlignRight);
  // Five characters bound the units entry; the layout rule further down sizes the field to the
  // width of "99999" to match.
  edEinheitStudienChecker->setMaxLength(5);
  lblEinheitStudienChecker->setBuddy(edEinheitStudienChecker);
  lblBerichtZentrum = new QLabel(QStringLiteral("Name des &Zentrums in Berichten"), this);
  lblBerichtZentrum->setObjectName(QStringLiteral("lblBerichtZentrum"));
  edBerichtZentrum = new QLineEdit(this);
  edBerichtZentrum->setObjectName(QStringLiteral("edBerichtZentrum"));
  // Both report names are cut at kMaxBerichtName characters while typing, so a stored name from
  // this dialog never exceeds it.
  edBerichtZentrum->setMaxLength(kMaxBerichtName);
  lblBerichtZentrum->setBuddy(edBerichtZentrum);
  lblBerichtUniversitaet = new QLabel(QStringLiteral("Name der Uni&versität in Berichten"), this);
  lblBerichtUniversitaet->setObjectName(QStringLiteral("lblBerichtUniversitaet"));
  edBerichtUniversitaet = new QLineEdit(this);
  edBerichtUniversitaet->setObjectName(QStringLiteral("edBerichtUniversitaet"));
  edBerichtUniversitaet->setMaxLength(kMaxBerichtName);
  lblBerichtUniversitaet->setBuddy(edBerichtUniversitaet);
  btnOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&Ok"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Abbrechen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // Five sunken separator lines named Bevel1 to Bevel5; bevels[0] to bevels[4] separate the
  // preference groups in the vertical chain below.
  QList<QFrame*> bevels;
  for (int i = 1; i <= 5; ++i) {
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel%1").arg(i));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(2);
    bevels << bevel;
  }

  // Rules are only collected here and nothing moves until ApplyPositionRules runs after the last
  // rule. Each isBelowOf rule puts a widget under the one named, so the chain rgKlient, bevel,
  // check box, bevel and so on fixes the vertical order; changing one link moves everything below
  // it.
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeBitBtn>(btnOk, 5);
  pm.AddRule<TPRResizeBitBtn>(btnCancel, 5);
  pm.AddRule<TPRResizeRadioGroup>(rgKlient);
  pm.AddRule<TPRSnapTo>(rgKlient, TSnapTo::stLeft, 10);
  pm.AddRule<TPRSnapTo>(rgKlient, TSnapTo::stTop, 10);
  for (QFrame* bevel : bevels) {
    pm.AddRule<TPRSnapTo>(bevel, TSnapTo::stLeft, 10);
    pm.AddRule<TPRExtent>(bevel, TExtendTo::xHorizontalTotal, nullptr, 12);
  }
  for (QCheckBox* box : {edDefaultStudienstatus, cbHideAddressForKlient, edMethodeInhaltDefault}) {
    pm.AddRule<TPRResizeCheckBox>(box);
    pm.AddRule<TPRSnapTo>(box, TSnapTo::stLeft, 10);
  }
  pm.AddRule<TPRPosition>(bevels[0], TPosition::isBelowOf, rgKlient, 10);
  pm.AddRule<TPRPosition>(edDefaultStudienstatus, TPosition::isBelowOf, bevels[0], 5);
  pm.AddRule<TPRPosition>(bevels[1], TPosition::isBelowOf, edDefaultStudienstatus, 5);
  pm.AddRule<TPRPosition>(cbHideAddressForKlient, TPosition::isBelowOf, bevels[1], 10);
  pm.AddRule<TPRPosition>(bevels[2], TPosition::isBelowOf, cbHideAddressForKlient, 5);
  pm.AddRule<TPRPosition>(edMethodeInhaltDefault, TPosition::isBelowOf, bevels[2], 10);
  pm.AddRule<TPRPosition>(bevels[3], TPosition::isBelowOf, edMethodeInhaltDefault, 5);
  pm.AddRule<TPRResizeButton>(lblEinheitStudienChecker, 0);
  pm.AddRule<TPRSnapTo>(lblEinheitStudienChecker, TSnapTo::stLeft, 10);
  pm.AddRule<TPRPosition>(lblEinheitStudienChecker, TPosition::isBelowOf, bevels[3], 10);
  pm.AddRule<TPRResizeEdit>(edEinheitStudienChecker, QStringLiteral("99999"));
  pm.AddRule<TPRSnapTo>(edEinheitStudienChecker, TSnapTo::stLeft, 10);
  pm.AddRule<TPRPosition>(edEinheitStudienChecker, TPosition::isBelowOf, lblEinheitStudienChecker, 10);
  pm.AddRule<TPRPosition>(bevels[4], TPosition::isBelowOf, edEinheitStudienChecker, 10);
  // The report names below the other preferences, each edit under its label.
  QWidget* above = bevels[4];
  // The label goes under `above`, the edit under its label, and `above` then advances to the edit,
  // so the university label lands under the centre edit. Both edits are sized for the same long
  // sample text, so they come out equally wide.
  for (auto [label, edit] :
       {std::pair{lblBerichtZentrum, edBerichtZentrum}, std::pair{lblBerichtUniversitaet, edBerichtUniversitaet}}) {
    pm.AddRule<TPRResizeButton>(label, 0);
    pm.AddRule<TPRSnapTo>(label, TSnapTo::stLeft, 10);
    pm.AddRule<TPRPosition>(label, TPosition::isBelowOf, above, 10);
    pm.AddRule<TPRResizeEdit>(edit, QStringLiteral("Psychologische Beratungsstelle für Studierende"));
    pm.AddRule<TPRSnapTo>(edit, TSnapTo::stLeft, 10);
    pm.AddRule<TPRPosition>(edit, TPosition::isBelowOf, label, 5);
    above = edit;
  }
  // The buttons sit under the last edit, with Cancel to the right of Ok and aligned to its top.
  pm.AddRule<TPRSnapTo>(btnOk, TSnapTo::stLeft, 10);
  pm.AddRule<TPRPosition>(btnOk, TPosition::isBelowOf, edBerichtUniversitaet, 15);
  pm.AddRule<TPRAlignment>(btnCancel, TAlignment::isTopAlignedWith, btnOk);
  pm.AddRule<TPRPosition>(btnCancel, TPosition::isRightOf, btnOk, 10);
  pm.AddRule<TPRResizeDlg>(this, 5);
  // Only a starting size; the final size comes from the rules applied on the next line.
  resize(260, 40);
  pm.ApplyPositionRules();

  // Opening: the stored preferences.
  const TGlobalState& gs = GlobalState();
  (gs.KlientNurAlsNummer() ? rbNurNummer : rbNameUndNummer)->setChecked(true);
  // The default study status is stored as a number: any non-zero value ticks the box, while
  // AcceptOptions writes back only 1 or 0.
  edDefaultStudienstatus->setChecked(gs.DefaultStudienstatus() != 0);
  cbHideAddressForKlient->setChecked(gs.HideAddressForKlient());
  edMethodeInhaltDefault->setChecked(gs.MethodenInhalteDefault());
  // A stored value of 0 or below is shown as is and leaves Ok disabled until the user enters a
  // positive number.
  edEinheitStudienChecker->setText(QString::number(gs.EinheitStudienchecker()));
  edBerichtZentrum->setText(gs.BerichtZentrum());
  edBerichtUniversitaet->setText(gs.BerichtUniversitaet());

  // Only the units text and the display mode affect Ok. The two radio buttons share a parent and
  // so exclude each other, which means checking either one fires toggled on rbNurNummer.
  connect(edEinheitStudienChecker, &QLineEdit::textChanged, this, [this] { updateOk(); });
  connect(rbNurNummer, &QRadioButton::toggled, this, [this] { updateOk(); });
  // The dialog closes only when Guarded reports that AcceptOptions completed; otherwise it stays
  // open with the entries kept.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    if (Guarded([this] { AcceptOptions(); }))
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Run once here so that Ok matches the values just loaded.
  updateOk();
}

void TDlgOptions::updateOk()
{
  // The text is trimmed before conversion: " 12 " gives 12 and enables Ok, while "", "1a" or "0"
  // disable it.
  bool ok = false;
  const int units = edEinheitStudienChecker->text().trimmed().toInt(&ok);
  btnOk->setEnabled((rbNurNummer->isChecked() || rbNameUndNummer->isChecked()) && ok && units > 0);
}

void TDlgOptions::AcceptOptions()
{
  // Covers direct calls, such as from tests, made while the entries are invalid: nothing is
  // stored.
  if (!btnOk->isEnabled())
    return;
  TGlobalState& gs = GlobalState();
  // A check that one of the display modes is chosen; when neither is, the exception leaves every
  // preference unchanged.
  if (!rbNurNummer->isChecked() && !rbNameUndNummer->isChecked())
    throw EUserInterfaceException(QStringLiteral("Unerwarteter ItemIndex(rgKlient)"));
  gs.SetKlientNurAlsNummer(rbNurNummer->isChecked());
  // The number-only choice also goes to the current database layer when one exists; without a
  // layer, only the global state holds it.
  if (TDatabaseLayer* layer = TDatabaseLayer::Current())
    layer->SetKlientNurAlsNummer(gs.KlientNurAlsNummer());
  gs.SetDefaultStudienstatus(edDefaultStudienstatus->isChecked() ? 1 : 0);
  gs.SetHideAddressForKlient(cbHideAddressForKlient->isChecked());
  gs.SetMethodenInhalteDefault(edMethodeInhaltDefault->isChecked());
  // Already validated by updateOk, so the conversion without an ok flag yields the positive value
  // shown.
  gs.SetEinheitStudienchecker(edEinheitStudienChecker->text().trimmed().toInt());
  // The report names are stored as typed, without trimming.
  gs.SetBerichtZentrum(edBerichtZentrum->text());
  gs.SetBerichtUniversitaet(edBerichtUniversitaet->text());
}

TReportHeading TDlgOptions::ReportHeading()
{
  // Static, so it reads TGlobalState::Current() instead of a dialog's state; the pointer is
  // dereferenced unchecked, so a global state must exist before reports are built.
  const TGlobalState& gs = *TGlobalState::Current();
  return {gs.BerichtZentrum(), gs.BerichtUniversitaet(), QStringLiteral("Velmora " VELMORA_VERSION)};
}

/*
 * Edits counsellors in the catalogue dialog. The detail adds a pick list for the counsellor's kind
 * and an active box beside the name, and the list shows both after the catalogue's own columns.
 * The detail copies kind and flag between the business object and the controls, and fills the pick
 * list from the kinds stored in the database.
 */
#include "UserInterface/DlgBetreuer.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QComboBox>

TDlgBetreuerDetail::TDlgBetreuerDetail(QWidget* owner) : TDlgNamedDetailWithExtra(owner)
{
  edBetreuerArt = new QComboBox(pnName);
  edBetreuerArt->setObjectName(QStringLiteral("edBetreuerArt"));
  edBetreuerArt->setToolTip(QStringLiteral("&Betreuerart"));
  edIstAktiv = new QCheckBox(QStringLiteral("Ist aktiv"), pnName);
  edIstAktiv->setObjectName(QStringLiteral("edIstAktiv"));
  // New counsellors start active, and ClearDisplayArea sets the same default again.
  edIstAktiv->setChecked(true);
  connect(edBetreuerArt, &QComboBox::currentIndexChanged, this, [this] { notifyChanged(); });
  PositionManager().AddRule<TPRResizeComboBoxWidth>(edBetreuerArt, 16);
  PositionManager().AddRule<TPRResizeCheckBox>(edIstAktiv);
  placeRightOfName({edBetreuerArt, edIstAktiv}, {QStringLiteral("&Betreuerart"), QString()});
}

void TDlgBetreuerDetail::LoadFromDatabase()
{
  TDatabaseLayer::Current()->Execute([this] { LoadComboBox(TBOBetreuerArt::StaticClass(), edBetreuerArt); });
}

bool TDlgBetreuerDetail::GetValid() const
{
  // A counsellor whose kind reads as -1, which means no kind is chosen, is invalid.
  return TDlgNamedDetail::GetValid() && GetSelectedId(edBetreuerArt) != -1;
}

void TDlgBetreuerDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  const auto& b = static_cast<const TBOBetreuer&>(bo);
  SelectInComboBox(edBetreuerArt, b.BetreuerArtId);
  edIstAktiv->setChecked(b.IstAktiv);
}

void TDlgBetreuerDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  auto& b = static_cast<TBOBetreuer&>(bo);
  b.BetreuerArtId = GetSelectedId(edBetreuerArt);
  // The kind's name is copied as well, so the list column shows it without a reload.
  b.BetreuerArtName = edBetreuerArt->currentText();
  b.IstAktiv = edIstAktiv->isChecked();
}

void TDlgBetreuerDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edBetreuerArt->setCurrentIndex(-1);
  edIstAktiv->setChecked(true);
}

TDlgBetreuer::TDlgBetreuer(QWidget* owner)
    : TDlgKatalog(owner, TBOBetreuer::StaticClass(), QStringLiteral("DlgBetreuer"),
                  QStringLiteral("Stammdaten Betreuer"))
{}

void TDlgBetreuer::SetupGridColumns()
{
  TDlgKatalog::SetupGridColumns();
  TGridColumnInfo art;
  art.Caption = QStringLiteral("Betreuerart");
  art.Alignment = Qt::AlignHCenter;
  TGridColumnInfo aktiv;
  aktiv.Caption = QStringLiteral("Aktiv");
  aktiv.Alignment = Qt::AlignHCenter;
  // These are appended after the base columns: column 1 is the kind and column 2 the active flag,
  // which are the indexes GetCellText answers.
  GridInfo() << art << aktiv;
}

QString TDlgBetreuer::GetCellText(const TBOBase& bo, int column) const
{
  const auto& b = static_cast<const TBOBetreuer&>(bo);
  if (column == 1)
    return b.BetreuerArtName;
  if (column == 2)
    return b.IstAktiv ? QStringLiteral("Ja") : QStringLiteral("Nein");
  return TDlgKatalog::GetCellText(bo, column);
}

std::unique_ptr<TDlgDetailBase> TDlgBetreuer::CreateDetailDialog()
{
  auto d = std::make_unique<TDlgBetreuerDetail>(this);
  // Each detail dialog gets its own empty counsellor object to edit.
  d->SetInternalBO(std::make_unique<TBOBetreuer>());
  return d;
}

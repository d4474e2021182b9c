/*
 * Master-data dialogs for the catalogues: places, universities, faculties, counselling kinds,
 * group kinds and simpler named lists. TDlgKatalog keeps the business-object class each subclass
 * passes in, and CreateNewItem builds new items of it at the end of the list. Dialogs with extra
 * fields add grid columns after the base ones; GetCellText answers those column numbers itself and
 * hands all others to TDlgKatalog. Their detail dialogs copy name data through TDlgNamedDetail
 * first and then their own fields, fill combos inside a database Execute call, and lay the extra
 * controls out beside the name with placeRightOfName.
 */
#include "UserInterface/DlgKataloge.h"

#include "BusinessObjects/BOKataloge.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

// m_boClass fixes the class CreateNewItem instantiates; the object name and window title come from
// each subclass constructor.
TDlgKatalog::TDlgKatalog(QWidget* owner, const TClassInfo& boClass, const QString& objectName, const QString& caption)
    : TDlgStammdaten(owner), m_boClass(boClass)
{
  setObjectName(objectName);
  setWindowTitle(caption);
}

// The parent id is not used; every catalogue item is created the same way.
std::unique_ptr<TBOBase> TDlgKatalog::CreateNewItem(int)
{
  // CreateAs<TBONamed> requires the stored class to produce a named object, since PosInList is set
  // on that type.
  auto bo = m_boClass.CreateAs<TBONamed>();
  // The new item sorts after all existing ones: with a largest position of 7 it gets 8.
  bo->PosInList = LargestPosInList() + 1;
  return bo;
}

// These catalogues only choose their business-object class, object name and title; all behaviour
// comes from TDlgKatalog.
TDlgBetreuerArt::TDlgBetreuerArt(QWidget* owner)
    : TDlgKatalog(owner, TBOBetreuerArt::StaticClass(), QStringLiteral("DlgBetreuerArt"),
                  QStringLiteral("Arten von Betreuern"))
{}
TDlgThema::TDlgThema(QWidget* owner)
    : TDlgKatalog(owner, TBOThema::StaticClass(), QStringLiteral("DlgThema"), QStringLiteral("Stammdaten Thema"))
{}
TDlgFamilienstand::TDlgFamilienstand(QWidget* owner)
    : TDlgKatalog(owner, TBOFamilienstand::StaticClass(), QStringLiteral("DlgFamilienstand"),
                  QStringLiteral("Stammdaten Familienstand"))
{}
TDlgStudienrichtungsgruppen::TDlgStudienrichtungsgruppen(QWidget* owner)
    : TDlgKatalog(owner, TBOStudienrichtungsgruppe::StaticClass(), QStringLiteral("DlgStudienrichtungsgruppen"),
                  QStringLiteral("Stammdaten Studienrichtungsgruppen"))
{}

TDlgStudienrichtungen::TDlgStudienrichtungen(QWidget* owner)
    : TDlgKatalog(owner, TBOStudienrichtung::StaticClass(), QStringLiteral("DlgStudienrichtungen"),
                  QStringLiteral("Stammdaten Studienrichtungen"))
{
  // The sort buttons live in pnSortButtons, which Initialize places to the right of the grid.
  btnSortAscending = new QPushButton(style()->standardIcon(QStyle::SP_ArrowUp), QStringLiteral("A–Z"), pnSortButtons);
  btnSortAscending->setObjectName(QStringLiteral("btnSortAscending"));
  btnSortAscending->setToolTip(QStringLiteral("Studienrichtungen aufsteigend sortieren"));
  btnSortDescending =
      new QPushButton(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("Z–A"), pnSortButtons);
  btnSortDescending->setObjectName(QStringLiteral("btnSortDescending"));
  btnSortDescending->setToolTip(QStringLiteral("Studienrichtungen absteigend sortieren"));
  // Each button runs SortByName through Guarded, as every button handler in this file does.
  connect(btnSortAscending, &QPushButton::clicked, this, [this] { Guarded([this] { SortByName(true); }); });
  connect(btnSortDescending, &QPushButton::clicked, this, [this] { Guarded([this] { SortByName(false); }); });
}

void TDlgStudienrichtungen::Initialize()
{
  // The base rules run first because the rules below place the sort buttons relative to
  // btnSearchReplace, which the base dialog positions.
  TDlgKatalog::Initialize();
  TPositionManager& pm = PositionManager();
  // Both buttons are sized to their text and icon with a margin of 4.
  for (QPushButton* b : {btnSortAscending, btnSortDescending})
    pm.AddRule<TPRResizeButton>(b, 4);
  pm.AddRule<TPRSnapTo>(btnSortAscending, TSnapTo::stLeft, 0);
  // The ascending button sits 12 below btnSearchReplace and the descending one 4 below it, both at
  // the panel's left edge.
  pm.AddRule<TPRPosition>(btnSortAscending, TPosition::isBelowOf, btnSearchReplace, 12);
  pm.AddRule<TPRSnapTo>(btnSortDescending, TSnapTo::stLeft, 0);
  pm.AddRule<TPRPosition>(btnSortDescending, TPosition::isBelowOf, btnSortAscending, 4);
  // The panel wraps both buttons with a margin of 4 and snaps right; the grid then widens only up
  // to 4 before the panel.
  pm.AddRule<TPRSurround>(pnSortButtons, sdHorizontal | sdVertical, 4);
  pm.AddRule<TPRSnapTo>(pnSortButtons, TSnapTo::stRight, 0);
  pm.AddRule<TPRExtent>(Grid, TExtendTo::xHorizontal, pnSortButtons, 4);
  // Rules take effect only when applied, so this comes after every rule is added.
  pm.ApplyPositionRules();
}

// Locale-aware, case-sensitive order by name; the positions become 1, 2, 3 …
void TDlgStudienrichtungen::SortByName(bool ascending)
{
  QCollator collator;
  // The collator uses the default locale; case sensitivity makes names that differ only in case
  // compare unequal.
  collator.setCaseSensitivity(Qt::CaseSensitive);
  BOList().Sort([&](const TDataObject* a, const TDataObject* b) {
    const int c = collator.compare(static_cast<const TBONamed*>(a)->Name, static_cast<const TBONamed*>(b)->Name);
    // A strict comparison for the list sort: ascending keeps a before b when the collator returns
    // a negative value, descending when it returns a positive one.
    return ascending ? c < 0 : c > 0;
  });
  // Positions are rewritten from the sorted order, so three entries get 1, 2 and 3 whatever they
  // held before.
  for (int i = 0; i < BOList().Count(); ++i)
    BOList().At<TBONamed>(i)->PosInList = i + 1;
  // The whole list is saved inside the database layer's Execute, and only then is the grid
  // refreshed from the stored data.
  TDatabaseLayer::Current()->Execute([this] { TDatabaseLayer::Current()->Save(BOList()); });
  RefreshData();
}

// ---------------------------------------------------------------------------
// fields of their own

namespace {

// Only caption and alignment are set, so the width stays at TGridColumnInfo's default.
TGridColumnInfo centredColumn(const QString& caption)
{
  TGridColumnInfo c;
  c.Caption = caption;
  c.Alignment = Qt::AlignHCenter;
  return c;
}

// Boolean grid cells read "Ja" or "Nein".
QString yesNo(bool v)
{
  return v ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

// The object name matters beyond lookup: placeRightOfName builds each cell's name from it.
QComboBox* newCombo(QWidget* parent, const char* name)
{
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

// Each captioned control opens a cell with its caption above it; controls
// without a caption join the cell before them, to the right. A cell is as wide
// as the wider of caption and controls, so captions never run into each other.
void TDlgNamedDetailWithExtra::placeRightOfName(const QList<QWidget*>& controls, const QStringList& captions)
{
  TPositionManager& pm = PositionManager();
  // The base layout of both panels is dropped so they can be laid out anew around the extra cells.
  pm.RemoveRules(pnName);
  pm.RemoveRules(pnBase);
  // The panels take their width before anything is placed against their right edge.
  pm.AddRule<TPRSnapTo>(pnBase, TSnapTo::stLeft, 0);
  // Both panels span the full width before any cell is snapped to their right edge.
  pm.AddRule<TPRExtent>(pnBase, TExtendTo::xHorizontalTotal, nullptr, 0);
  pm.AddRule<TPRSnapTo>(pnName, TSnapTo::stLeft, 0);
  pm.AddRule<TPRExtent>(pnName, TExtendTo::xHorizontalTotal, nullptr, 0);
  QList<QWidget*> cells;
  QWidget* previous = nullptr;
  for (int i = 0; i < controls.size(); ++i) {
    QWidget* control = controls[i];
    // QStringList::value returns an empty string past the end, so calls without captions give
    // controls with no label.
    const QString caption = captions.value(i);
    // The first control always opens a cell, captioned or not, so every control has a cell to
    // join.
    if (!caption.isEmpty() || cells.isEmpty()) {
      QString name = control->objectName();
      // The cell's name drops the "ed" or "btn" prefix: "edUniversitaet" gives a cell named
      // "pnUniversitaet".
      name.remove(QRegularExpression(QStringLiteral("^(ed|btn)")));
      auto* cell = new QWidget(pnName);
      cell->setObjectName(QStringLiteral("pn") + name);
      cells << cell;
      // A new cell starts without a predecessor, so its first control snaps to the cell's left
      // edge.
      previous = nullptr;
      if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, cell);
        label->setBuddy(control);
        pm.AddRule<TPRResizeButton>(label, 0);
        pm.AddRule<TPRSnapTo>(label, TSnapTo::stLeft, 0);
        // Labels line up with the name's caption, so all captions share one row.
        pm.AddRule<TPRAlignment>(label, TAlignment::isTopAlignedWith, CaptionName);
      }
    }
    // Controls are moved into their cell; the cell's surround rule below then sizes it to fit them
    // and the label.
    control->setParent(cells.last());
    if (previous)
      pm.AddRule<TPRPosition>(control, TPosition::isRightOf, previous, 4);
    else
      pm.AddRule<TPRSnapTo>(control, TSnapTo::stLeft, 0);
    // Cells stand at the top of pnName, so their rows line up with the name's.
    pm.AddRule<TPRAlignment>(control, TAlignment::isBottomAlignedwith, edName);
    previous = control;
  }
  for (QWidget* cell : cells)
    pm.AddRule<TPRSurround>(cell, sdHorizontal | sdVertical, 0);
  QWidget* right = nullptr;
  // Cells are placed from right to left: the last one snaps 4 from the right edge and each earlier
  // one stands 12 to the left of the one after it, all at the top.
  for (auto it = cells.rbegin(); it != cells.rend(); ++it) {
    if (!right)
      pm.AddRule<TPRSnapTo>(*it, TSnapTo::stRight, 4);
    else
      pm.AddRule<TPRPosition>(*it, TPosition::isLeftOf, right, 12);
    pm.AddRule<TPRSnapTo>(*it, TSnapTo::stTop, 0);
    right = *it;
  }
  // After the loop, right holds the leftmost cell, so the name field stretches up to 12 before it.
  pm.AddRule<TPRExtent>(edName, TExtendTo::xHorizontal, right, 12);
  // Both panels then grow in height to hold the cells, with a margin of 2.
  pm.AddRule<TPRSurroundSubPanels>(pnName, sdVertical, 2);
  pm.AddRule<TPRSurroundSubPanels>(pnBase, sdVertical, 2);
}

// --- Ort ----------------------------------------------------------------------

TDlgOrtDetail::TDlgOrtDetail(QWidget* owner) : TDlgNamedDetail(owner)
{
  // The postcode field is created in pnName and laid out in front of the name instead of through
  // placeRightOfName.
  edPLZ = new QLineEdit(pnName);
  edPLZ->setObjectName(QStringLiteral("edPLZ"));
  LimitToColumn(edPLZ, 10);
  auto* caption = new QLabel(QStringLiteral("&PLZ"), pnName);
  caption->setBuddy(edPLZ);
  // Typing in the postcode counts as a change, like edits to the name.
  connect(edPLZ, &QLineEdit::textChanged, this, [this] { notifyChanged(); });
  TPositionManager& pm = PositionManager();
  // The base rules for the name and its caption are removed because they would place the name at
  // the left, where the postcode now goes.
  pm.RemoveRules(edName);
  pm.RemoveRules(CaptionName);
  pm.AddRule<TPRResizeButton>(caption, 0);
  // Postcode caption at top left, the field 2 below it, then the name caption 8 right of the field
  // at the top.
  pm.AddRule<TPRSnapTo>(caption, TSnapTo::stLeft, 2);
  pm.AddRule<TPRSnapTo>(caption, TSnapTo::stTop, 2);
  pm.AddRule<TPRResizeComboBoxWidth>(edPLZ, 8);
  pm.AddRule<TPRSnapTo>(edPLZ, TSnapTo::stLeft, 2);
  pm.AddRule<TPRPosition>(edPLZ, TPosition::isBelowOf, caption, 2);
  pm.AddRule<TPRResizeButton>(CaptionName, 0);
  pm.AddRule<TPRPosition>(CaptionName, TPosition::isRightOf, edPLZ, 8);
  pm.AddRule<TPRSnapTo>(CaptionName, TSnapTo::stTop, 2);
  // The name field starts 8 right of the postcode, shares its top, and stretches to 2 before the
  // right edge.
  pm.AddRule<TPRPosition>(edName, TPosition::isRightOf, edPLZ, 8);
  pm.AddRule<TPRAlignment>(edName, TAlignment::isTopAlignedWith, edPLZ);
  pm.AddRule<TPRExtent>(edName, TExtendTo::xHorizontalTotal, nullptr, 2);
  pm.AddRule<TPRSurround>(pnName, sdVertical, 2);
  pm.AddRule<TPRSurroundSubPanels>(pnBase, sdVertical, 2);
}

bool TDlgOrtDetail::GetValid() const
{
  // A postcode of only blanks counts as missing, so such an entry can't be saved.
  return TDlgNamedDetail::GetValid() && !edPLZ->text().trimmed().isEmpty();
}

void TDlgOrtDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  edPLZ->setText(static_cast<const TBOOrt&>(bo).PLZ);
}

void TDlgOrtDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  // The postcode is stored as typed; trimming applies only to the validity check.
  static_cast<TBOOrt&>(bo).PLZ = edPLZ->text();
}

QWidget* TDlgOrtDetail::GetFirstControl() const
{
  // The postcode gets focus first because it is the leftmost field.
  return edPLZ;
}

void TDlgOrtDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edPLZ->clear();
}

TDlgOrt::TDlgOrt(QWidget* owner)
    : TDlgKatalog(owner, TBOOrt::StaticClass(), QStringLiteral("DlgOrt"), QStringLiteral("Stammdaten Ort"))
{}

void TDlgOrt::SetupGridColumns()
{
  TGridColumnInfo plz;
  plz.Caption = QStringLiteral("PLZ");
  plz.Width = 80;
  // Column 0 holds the postcode at a width of 80, column 1 the centred place name.
  GridInfo() << plz << centredColumn(QStringLiteral("Ort"));
}

QString TDlgOrt::GetCellText(const TBOBase& bo, int column) const
{
  const auto& o = static_cast<const TBOOrt&>(bo);
  // Every column other than 0 returns the name.
  return column == 0 ? o.PLZ : o.Name;
}

std::unique_ptr<TDlgDetailBase> TDlgOrt::CreateDetailDialog()
{
  auto d = std::make_unique<TDlgOrtDetail>(this);
  // The detail works on a TBOOrt, which its static_casts to TBOOrt rely on.
  d->SetInternalBO(std::make_unique<TBOOrt>());
  return d;
}

// --- Universitaet ----------------------------------------------------------------

TDlgUniversitaetDetail::TDlgUniversitaetDetail(QWidget* owner) : TDlgNamedDetailWithExtra(owner)
{
  edZusammenfassen = new QCheckBox(QStringLiteral("&Zusammenfassen"), pnName);
  edZusammenfassen->setObjectName(QStringLiteral("edZusammenfassen"));
  PositionManager().AddRule<TPRResizeCheckBox>(edZusammenfassen);
  // Without captions this gives one unlabelled cell, "pnZusammenfassen", right of the name.
  placeRightOfName({edZusammenfassen});
}

void TDlgUniversitaetDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  edZusammenfassen->setChecked(static_cast<const TBOUniversitaet&>(bo).IstZusammengefasst);
}

void TDlgUniversitaetDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  static_cast<TBOUniversitaet&>(bo).IstZusammengefasst = edZusammenfassen->isChecked();
}

void TDlgUniversitaetDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edZusammenfassen->setChecked(false);
}

TDlgUniversitaet::TDlgUniversitaet(QWidget* owner)
    : TDlgKatalog(owner, TBOUniversitaet::StaticClass(), QStringLiteral("DlgUniversitaet"),
                  QStringLiteral("Stammdaten Universitäten"))
{}

void TDlgUniversitaet::SetupGridColumns()
{
  TDlgKatalog::SetupGridColumns();
  GridInfo() << centredColumn(QStringLiteral("Zusammenfassen"));
}

QString TDlgUniversitaet::GetCellText(const TBOBase& bo, int column) const
{
  // Column 1 shows the flag as Ja or Nein; every other column comes from TDlgKatalog.
  return column == 1 ? yesNo(static_cast<const TBOUniversitaet&>(bo).IstZusammengefasst)
                     : TDlgKatalog::GetCellText(bo, column);
}

std::unique_ptr<TDlgDetailBase> TDlgUniversitaet::CreateDetailDialog()
{
  auto d = std::make_unique<TDlgUniversitaetDetail>(this);
  d->SetInternalBO(std::make_unique<TBOUniversitaet>());
  return d;
}

// --- Fakultaet -----------------------------------------------------------------

TDlgFakultaetDetail::TDlgFakultaetDetail(QWidget* owner) : TDlgNamedDetailWithExtra(owner)
{
  edUniversitaet = newCombo(pnName, "edUniversitaet");
  btnUniversitaet = new QPushButton(QStringLiteral("Universitäten anzeigen und bearbeiten"), pnName);
  btnUniversitaet->setObjectName(QStringLiteral("btnUniversitaet"));
  btnUniversitaet->setAutoDefault(false);
  connect(edUniversitaet, &QComboBox::currentIndexChanged, this, [this] { notifyChanged(); });
  // After the university catalogue closes, the combo is refilled so new or renamed universities
  // appear.
  connect(btnUniversitaet, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      TDlgBase::Execute<TDlgUniversitaet>(this);
      LoadFromDatabase();
    });
  });
  PositionManager().AddRule<TPRResizeComboBoxWidth>(edUniversitaet, 18);
  PositionManager().AddRule<TPRResizeButton>(btnUniversitaet, 4);
  // One cell, "pnUniversitaet", labelled "&Universität", holds the combo and, 4 to its right, the
  // uncaptioned button.
  placeRightOfName({edUniversitaet, btnUniversitaet}, {QStringLiteral("&Universität"), QString()});
  SetRightCode(btnUniversitaet, velmora::Right::Universitaeten);
}

void TDlgFakultaetDetail::LoadFromDatabase()
{
  TDatabaseLayer::Current()->Execute([this] { LoadComboBox(TBOUniversitaet::StaticClass(), edUniversitaet); });
}

bool TDlgFakultaetDetail::GetValid() const
{
  // GetSelectedId gives -1 when no university is chosen, as after ClearDisplayArea, so a faculty
  // needs a university to be valid.
  return TDlgNamedDetail::GetValid() && GetSelectedId(edUniversitaet) != -1;
}

void TDlgFakultaetDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  SelectInComboBox(edUniversitaet, static_cast<const TBOFakultaet&>(bo).UniversitaetId);
}

void TDlgFakultaetDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  auto& f = static_cast<TBOFakultaet&>(bo);
  f.UniversitaetId = GetSelectedId(edUniversitaet);
  // The name is kept next to the id because the grid's column 1 shows UniversitaetName.
  f.UniversitaetName = edUniversitaet->currentText();
}

void TDlgFakultaetDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edUniversitaet->setCurrentIndex(-1);
}

TDlgFakultaet::TDlgFakultaet(QWidget* owner)
    : TDlgKatalog(owner, TBOFakultaet::StaticClass(), QStringLiteral("DlgFakultaet"),
                  QStringLiteral("Stammdaten Fakultäten"))
{}

void TDlgFakultaet::SetupGridColumns()
{
  TDlgKatalog::SetupGridColumns();
  GridInfo() << centredColumn(QStringLiteral("Universität"));
}

QString TDlgFakultaet::GetCellText(const TBOBase& bo, int column) const
{
  return column == 1 ? static_cast<const TBOFakultaet&>(bo).UniversitaetName : TDlgKatalog::GetCellText(bo, column);
}

std::unique_ptr<TDlgDetailBase> TDlgFakultaet::CreateDetailDialog()
{
  auto d = std::make_unique<TDlgFakultaetDetail>(this);
  d->SetInternalBO(std::make_unique<TBOFakultaet>());
  return d;
}

// --- Beratungsart ----------------------------------------------------------------

TDlgBeratungsartDetail::TDlgBeratungsartDetail(QWidget* owner) : TDlgNamedDetailWithExtra(owner)
{
  edBericht = newCombo(pnName, "edBericht");
  edBericht->setToolTip(QStringLiteral("&Einzel, Gruppen und Workshops"));
  edVBericht = newCombo(pnName, "edVBericht");
  edVBericht->setToolTip(QStringLiteral("&Veranstaltungen"));
  // The report categories are fixed in the database: the boxes show the longest whole.
  for (QComboBox* box : {edBericht, edVBericht}) {
    connect(box, &QComboBox::currentIndexChanged, this, [this] { notifyChanged(); });
    PositionManager().AddRule<TPRResizeComboBoxWidth>(box, 14);
    PositionManager().AddRule<TPRResizeComboBox>(box);
  }
  placeRightOfName({edBericht, edVBericht},
                   {QStringLiteral("&Einzel, Gruppen und Workshops"), QStringLiteral("&Veranstaltungen")});
}

void TDlgBeratungsartDetail::LoadFromDatabase()
{
  TDatabaseLayer::Current()->Execute([this] {
    LoadComboBox(TBOBeratungsartBericht::StaticClass(), edBericht);
    // Both combos list the same report categories; each counselling kind picks one for each
    // report.
    LoadComboBox(TBOBeratungsartBericht::StaticClass(), edVBericht);
  });
}

bool TDlgBeratungsartDetail::GetValid() const
{
  // Both report categories must be chosen; -1 from either makes the entry invalid.
  return TDlgNamedDetail::GetValid() && GetSelectedId(edBericht) != -1 && GetSelectedId(edVBericht) != -1;
}

void TDlgBeratungsartDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  const auto& b = static_cast<const TBOBeratungsart&>(bo);
  SelectInComboBox(edBericht, b.BeratungsartBerichtId);
  SelectInComboBox(edVBericht, b.VBeratungsartBerichtId);
}

void TDlgBeratungsartDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  auto& b = static_cast<TBOBeratungsart&>(bo);
  b.BeratungsartBerichtId = GetSelectedId(edBericht);
  // The names are kept for grid columns 1 and 2, which show them without a lookup.
  b.BeratungsartBerichtName = edBericht->currentText();
  b.VBeratungsartBerichtId = GetSelectedId(edVBericht);
  b.VBeratungsartBerichtName = edVBericht->currentText();
}

void TDlgBeratungsartDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edBericht->setCurrentIndex(-1);
  edVBericht->setCurrentIndex(-1);
}

TDlgBeratungsart::TDlgBeratungsart(QWidget* owner)
    : TDlgKatalog(owner, TBOBeratungsart::StaticClass(), QStringLiteral("DlgBeratungsart"),
                  QStringLiteral("Stammdaten Beratungsarten"))
{}

void TDlgBeratungsart::SetupGridColumns()
{
  TDlgKatalog::SetupGridColumns();
  GridInfo() << centredColumn(QStringLiteral("Einzel,Gruppen,Workshops"))
             << centredColumn(QStringLiteral("Veranstaltungen"));
}

QString TDlgBeratungsart::GetCellText(const TBOBase& bo, int column) const
{
  const auto& b = static_cast<const TBOBeratungsart&>(bo);
  if (column == 1)
    return b.BeratungsartBerichtName;
  if (column == 2)
    return b.VBeratungsartBerichtName;
  return TDlgKatalog::GetCellText(bo, column);
}

std::unique_ptr<TDlgDetailBase> TDlgBeratungsart::CreateDetailDialog()
{
  auto d = std::make_unique<TDlgBeratungsartDetail>(this);
  d->SetInternalBO(std::make_unique<TBOBeratungsart>());
  return d;
}

// --- GruppeArt -----------------------------------------------------------------

TDlgGruppeartDetail::TDlgGruppeartDetail(QWidget* owner) : TDlgNamedDetailWithExtra(owner)
{
  edBeratungsart = newCombo(pnName, "edBeratungsart");
  edBeratungsart->setToolTip(QStringLiteral("Beratungsart"));
  edThema = newCombo(pnName, "edThema");
  edThema->setToolTip(QStringLiteral("Thema"));
  // The tool buttons show only "...", so their purpose is given in tooltip and accessible name.
  btnBeratungsart = new QToolButton(pnName);
  btnBeratungsart->setText(QStringLiteral("..."));
  btnBeratungsart->setObjectName(QStringLiteral("btnBeratungsart"));
  btnBeratungsart->setToolTip(QStringLiteral("Beratungsarten anzeigen und bearbeiten"));
  btnBeratungsart->setAccessibleName(QStringLiteral("Beratungsarten bearbeiten"));
  btnThema = new QToolButton(pnName);
  btnThema->setText(QStringLiteral("..."));
  btnThema->setObjectName(QStringLiteral("btnThema"));
  btnThema->setToolTip(QStringLiteral("Themen anzeigen und bearbeiten"));
  btnThema->setAccessibleName(QStringLiteral("Themen bearbeiten"));
  SetRightCode(btnBeratungsart, velmora::Right::Beratungsarten);
  SetRightCode(btnThema, velmora::Right::Themen);
  for (QComboBox* box : {edBeratungsart, edThema}) {
    connect(box, &QComboBox::currentIndexChanged, this, [this] { notifyChanged(); });
    PositionManager().AddRule<TPRResizeComboBoxWidth>(box, 14);
  }
  for (QToolButton* b : {btnBeratungsart, btnThema})
    PositionManager().AddRule<TPRResizeButton>(b, 4);
  // The combos are reloaded after the catalogues were edited.
  connect(btnBeratungsart, &QToolButton::clicked, this, [this] {
    Guarded([this] {
      TDlgBase::Execute<TDlgBeratungsart>(this);
      LoadFromDatabase();
    });
  });
  connect(btnThema, &QToolButton::clicked, this, [this] {
    Guarded([this] {
      TDlgBase::Execute<TDlgThema>(this);
      LoadFromDatabase();
    });
  });
  // Two cells result: "pnBeratungsart" with the combo and its button, and "pnThema" likewise;
  // pnThema snaps to the right edge and pnBeratungsart stands 12 left of it.
  placeRightOfName({edBeratungsart, btnBeratungsart, edThema, btnThema},
                   {QStringLiteral("&Beratungsart"), QString(), QStringLiteral("&Thema"), QString()});
}

void TDlgGruppeartDetail::LoadFromDatabase()
{
  TDatabaseLayer::Current()->Execute([this] {
    LoadComboBox(TBOBeratungsart::StaticClass(), edBeratungsart);
    LoadComboBox(TBOThema::StaticClass(), edThema);
  });
}

bool TDlgGruppeartDetail::GetValid() const
{
  // A group kind needs both a counselling kind and a topic.
  return TDlgNamedDetail::GetValid() && GetSelectedId(edBeratungsart) != -1 && GetSelectedId(edThema) != -1;
}

void TDlgGruppeartDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  TDlgNamedDetail::FromBOToDisplayArea(bo);
  const auto& g = static_cast<const TBOGruppeArt&>(bo);
  SelectInComboBox(edBeratungsart, g.BeratungsartId);
  SelectInComboBox(edThema, g.ThemaId);
}

void TDlgGruppeartDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  TDlgNamedDetail::FromDisplayAreaToBO(bo);
  auto& g = static_cast<TBOGruppeArt&>(bo);
  g.BeratungsartId = GetSelectedId(edBeratungsart);
  g.BeratungsartName = edBeratungsart->currentText();
  g.ThemaId = GetSelectedId(edThema);
  // The names kept here fill grid columns 1 and 2 of TDlgGruppeArt.
  g.ThemaName = edThema->currentText();
}

void TDlgGruppeartDetail::ClearDisplayArea()
{
  TDlgNamedDetail::ClearDisplayArea();
  edBeratungsart->setCurrentIndex(-1);
  edThema->setCurrentIndex(-1);
}

TDlgGruppeArt::TDlgGruppeArt(QWidget* owner)
    : TDlgKatalog(owner, TBOGruppeArt::StaticClass(), QStringLiteral("DlgGruppeArt"),
                  QStringLiteral("Stammdaten Gruppenarten"))
{}

void TDlgGruppeArt::SetupGridColumns()
{
  TDlgKatalog::SetupGridColumns();
  GridInfo() << centredColumn(QStringLiteral("Beratungsart")) << centredColumn(QStringLiteral("Thema"));
}

QString TDlgGruppeArt::GetCellText(const TBOBase& bo, int column) const
{
  const auto& g = static_cast<const TBOGruppeArt&>(bo);
  if (column == 1)
    return g.BeratungsartName;
  if (column == 2)
    return g.ThemaName;
  return TDlgKatalog::GetCellText(bo, column);
}

std::unique_ptr<TDlgDetailBase> TDlgGruppeArt::CreateDetailDialog()
{
  auto d = std::make_unique<TDlgGruppeartDetail>(this);
  // The detail works on a TBOGruppeArt, matching its static_casts.
  d->SetInternalBO(std::make_unique<TBOGruppeArt>());
  return d;
}

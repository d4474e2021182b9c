/*
 * Builds the filter pages of the evaluation wizard. TDlgAuswertungFilterBase lays out two list
 * boxes and four transfer buttons, gives both lists to a TTransferLists and passes its Changed
 * signal on as DataChanged. LoadFromDatabase fills the lists once from a catalogue; FilterValue
 * and DescriptionLines then read the excluded keys and the evaluated names. The four catalogue
 * subclasses differ only in the catalogue class and, for counsellors, in the enumeration filter.
 * TDlgAuswertungFilterSitzungsarten is a separate page whose TKind table ties each check box to
 * the code sent to the run and the line shown in the report.
 */
#include "UserInterface/DlgAuswertungFilter.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/Filters.h"
#include "Framework/Base/StringList.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// catalogue filter pages

TDlgAuswertungFilterBase::TDlgAuswertungFilterBase(QWidget* owner, const TClassInfo& catalogue)
    : TDlgAuswertungBase(owner), m_catalogue(catalogue)
{
  lbNichtAuswerten = new QListWidget(this);
  lbNichtAuswerten->setObjectName(QStringLiteral("lbNichtAuswerten"));
  lbAuswerten = new QListWidget(this);
  lbAuswerten->setObjectName(QStringLiteral("lbAuswerten"));
  auto* lblNichtAuswerten = new QLabel(QStringLiteral("&Nicht auswerten"), this);
  lblNichtAuswerten->setBuddy(lbNichtAuswerten);
  auto* lblAuswerten = new QLabel(QStringLiteral("&Auswerten"), this);
  lblAuswerten->setBuddy(lbAuswerten);
  // The four transfer buttons are built alike; setAutoDefault(false) keeps a focused button from
  // becoming the default button, so Enter does not move entries.
  auto button = [this](const QString& text, const QString& hint, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    b->setAutoDefault(false);
    return b;
  };
  btnAlleAuswerten = button(QStringLiteral(">>"), QStringLiteral("Alle Einträge in die Auswertungsauswahl übernehmen"),
                            "btnAlleAuswerten");
  btnAuswerten = button(QStringLiteral(">"),
                        QStringLiteral("Ausgewählten Eintrag in die Auswertungsauswahl übernehmen"), "btnAuswerten");
  btnNichtAuswerten =
      button(QStringLiteral("<"), QStringLiteral("Ausgewählten Eintrag aus der Auswertungsauswahl entfernen"),
             "btnNichtAuswerten");
  btnAlleNichtAuswerten =
      button(QStringLiteral("<<"), QStringLiteral("Alle Einträge aus der Auswertungsauswahl entfernen"),
             "btnAlleNichtAuswerten");

  // The stretches above and below centre the four buttons vertically between the two lists.
  auto* transfer = new QVBoxLayout;
  transfer->addStretch(1);
  for (QPushButton* b : {btnAlleAuswerten, btnAuswerten, btnNichtAuswerten, btnAlleNichtAuswerten})
    transfer->addWidget(b);
  transfer->addStretch(1);
  // Column 0 holds the excluded list, column 1 the buttons and column 2 the evaluated list; only
  // columns 0 and 2 stretch, so the lists share the width and the button column stays narrow.
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(lblNichtAuswerten, 0, 0);
  grid->addWidget(lblAuswerten, 0, 2);
  grid->addWidget(lbNichtAuswerten, 1, 0);
  grid->addLayout(transfer, 1, 1);
  grid->addWidget(lbAuswerten, 1, 2);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);

  // The lists and buttons must exist before this point because TTransferLists receives them here;
  // forwarding Changed lets the wizard recheck its buttons after every move.
  m_lists = new TTransferLists(lbNichtAuswerten, lbAuswerten, true, this);
  m_lists->ConnectButtons(btnAlleAuswerten, btnAuswerten, btnNichtAuswerten, btnAlleNichtAuswerten);
  connect(m_lists, &TTransferLists::Changed, this, &TDlgAuswertungBase::DataChanged);
}

std::unique_ptr<TEnumerateFilterBase> TDlgAuswertungFilterBase::CatalogueFilter() const
{
  // The base enumerates the catalogue without a filter; subclasses override this to narrow the
  // list.
  return std::make_unique<TEnumerateFilterNoFilter>();
}

void TDlgAuswertungFilterBase::LoadFromDatabase()
{
  // Once loaded, later calls keep the user's current split instead of refilling the lists.
  if (m_loaded)
    return;
  TDatabaseLayer* layer = TDatabaseLayer::Current();
  // Without a current database layer nothing can be read; the message names the page by its
  // objectName.
  if (!layer)
    throw EFrameworkException(QStringLiteral("Kein DBLayer in %1").arg(objectName()));
  TStringList items;
  // The filter stays owned here until the function returns, which covers the Execute call that
  // uses its raw pointer.
  const std::unique_ptr<TEnumerateFilterBase> filter = CatalogueFilter();
  layer->Execute(
      [&] { layer->EnumerateToStrings(m_catalogue, items, filter.get(), &GlobalState().AktuellerAnwender()); });
  // Both lists are cleared and every entry goes to lbAuswerten, so a freshly loaded page excludes
  // nothing and FilterValue is empty.
  lbNichtAuswerten->clear();
  lbAuswerten->clear();
  for (const TStringItem& item : items)
    m_lists->Add(lbAuswerten, item.Text, item.Id);
  // The flag is set only after the read succeeded; an exception above leaves it false, so the next
  // call tries again.
  m_loaded = true;
  emit DataChanged();
}

QVariantList TDlgAuswertungFilterBase::FilterValue() const
{
  QVariantList keys;
  // Only the excluded list is read: with keys 3 and 7 moved to Nicht auswerten the run gets [3,
  // 7], and every other key stays in.
  for (int key : m_lists->Data(lbNichtAuswerten))
    keys << key;
  return keys;
}

QStringList TDlgAuswertungFilterBase::DescriptionLines() const
{
  QStringList lines;
  for (int i = 0; i < lbAuswerten->count(); ++i)
    lines << lbAuswerten->item(i)->text();
  return lines;
}

// Compares each item's Qt::UserRole value with the key and moves the first match; an unknown key,
// or one already in the other list, changes nothing.
void TDlgAuswertungFilterBase::move(QListWidget* from, int key)
{
  for (int i = 0; i < from->count(); ++i)
    if (from->item(i)->data(Qt::UserRole).toInt() == key) {
      m_lists->Move(from->item(i));
      return;
    }
}

void TDlgAuswertungFilterBase::Exclude(int key)
{
  // Exclude searches only the evaluated list and Include only the excluded one, so a second call
  // with the same key does nothing.
  move(lbAuswerten, key);
}

void TDlgAuswertungFilterBase::Include(int key)
{
  move(lbNichtAuswerten, key);
}

TDlgAuswertungFilterBetreuer::TDlgAuswertungFilterBetreuer(QWidget* owner)
    : TDlgAuswertungFilterBase(owner, TBOBetreuer::StaticClass())
{
  setObjectName(QStringLiteral("DlgAuswertungFilterBetreuer"));
}

std::unique_ptr<TEnumerateFilterBase> TDlgAuswertungFilterBetreuer::CatalogueFilter() const
{
  auto filter = std::make_unique<TEnumerateToStringsFilter>();
  filter->ActiveStatus = TActiveStatus::asAll;  // sessions of former counsellors count too
  return filter;
}

TDlgAuswertungFilterBeraterart::TDlgAuswertungFilterBeraterart(QWidget* owner)
    : TDlgAuswertungFilterBase(owner, TBOBetreuerArt::StaticClass())
{
  setObjectName(QStringLiteral("DlgAuswertungFilterBeraterart"));
}

TDlgAuswertungFilterThema::TDlgAuswertungFilterThema(QWidget* owner)
    : TDlgAuswertungFilterBase(owner, TBOThema::StaticClass())
{
  setObjectName(QStringLiteral("DlgAuswertungFilterThema"));
}

TDlgAuswertungFilterBeratungsart::TDlgAuswertungFilterBeratungsart(QWidget* owner)
    : TDlgAuswertungFilterBase(owner, TBOBeratungsart::StaticClass())
{
  setObjectName(QStringLiteral("DlgAuswertungFilterBeratungsart"));
}

// ---------------------------------------------------------------------------
// kinds of session

TDlgAuswertungFilterSitzungsarten::TDlgAuswertungFilterSitzungsarten(QWidget* owner) : TDlgAuswertungBase(owner)
{
  setObjectName(QStringLiteral("DlgAuswertungFilterSitzungsarten"));
  auto* label = new QLabel(QStringLiteral("Ausgewertet werden"), this);
  auto box = [this](const QString& text, const char* name) {
    auto* b = new QCheckBox(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Every box starts checked, so by default no kind of session is filtered out; each toggle
    // makes the wizard recheck its buttons.
    b->setChecked(true);
    connect(b, &QCheckBox::toggled, this, &TDlgAuswertungBase::DataChanged);
    return b;
  };
  cbEinzelsitzungen = box(QStringLiteral("&Einzelsitzungen"), "cbEinzelsitzungen");
  cbGruppensitzungen = box(QStringLiteral("&Gruppensitzungen"), "cbGruppensitzungen");
  cbVeranstaltungen = box(QStringLiteral("&Veranstaltungen"), "cbVeranstaltungen");
  cbWorkshops = box(QStringLiteral("Workshops"), "cbWorkshops");
  cb18plus = box(QStringLiteral("18plus"), "cb18plus");
  // The table order sets the layout order and the order of codes and lines; each code is paired
  // with its box here, for example cbWorkshops with W.
  m_kinds = {{cbEinzelsitzungen, QStringLiteral("E"), QStringLiteral("Einzelsitzungen")},
             {cbGruppensitzungen, QStringLiteral("G"), QStringLiteral("Gruppensitzungen")},
             {cbVeranstaltungen, QStringLiteral("V"), QStringLiteral("Veranstaltungen")},
             {cbWorkshops, QStringLiteral("W"), QStringLiteral("Workshops")},
             {cb18plus, QStringLiteral("C"), QStringLiteral("18plus")}};
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label);
  for (const TKind& kind : m_kinds)
    layout->addWidget(kind.Box);
  layout->addStretch(1);
}

QVariantList TDlgAuswertungFilterSitzungsarten::FilterValue() const
{
  QVariantList codes;
  // Unchecking Workshops and 18plus gives [W, C]: the run receives the kinds to drop, not the ones
  // to keep.
  for (const TKind& kind : m_kinds)
    if (!kind.Box->isChecked())
      codes << kind.Code;
  return codes;
}

QStringList TDlgAuswertungFilterSitzungsarten::DescriptionLines() const
{
  QStringList lines;
  // The counterpart of FilterValue: one line for each checked kind, in table order.
  for (const TKind& kind : m_kinds)
    if (kind.Box->isChecked())
      lines << kind.Line;
  return lines;
}

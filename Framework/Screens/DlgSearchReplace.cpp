/*
 * Lets the user pick two entries of one class and move every reference from the first to the
 * second through the database layer, optionally deleting the first afterwards. SetBOClass fills
 * both combo boxes from the layer, SetSearchForId preselects the entry to replace, and updateOk
 * enables "Ersetzen" only for two different chosen entries. Execute makes these calls in that
 * order and runs the dialog modally. Replace does the work, and the button closes the dialog only
 * after it.
 */
#include "Framework/Screens/DlgSearchReplace.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

TDlgSearchReplace::TDlgSearchReplace(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgSearchReplace"));
  setWindowTitle(QStringLiteral("Suchen und Ersetzen"));
  setModal(true);
  auto* lblSearch = new QLabel(QStringLiteral("&Suchen nach"), this);
  edSearchFor = new QComboBox(this);
  edSearchFor->setObjectName(QStringLiteral("edSearchFor"));
  lblSearch->setBuddy(edSearchFor);
  auto* lblReplace = new QLabel(QStringLiteral("&Ersetzen durch"), this);
  edReplaceWith = new QComboBox(this);
  edReplaceWith->setObjectName(QStringLiteral("edReplaceWith"));
  lblReplace->setBuddy(edReplaceWith);
  edDeleteAfterReplace = new QCheckBox(QStringLiteral("Nach dem Ersetzen löschen"), this);
  edDeleteAfterReplace->setObjectName(QStringLiteral("edDeleteAfterReplace"));
  btnOk = new QPushButton(QStringLiteral("Ersetzen"), this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setToolTip(QStringLiteral("Suchen und Ersetzen durchführen"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  connect(edSearchFor, &QComboBox::currentIndexChanged, this, [this] { updateOk(); });
  connect(edReplaceWith, &QComboBox::currentIndexChanged, this, [this] { updateOk(); });
  // The dialog closes with accept only when Guarded returns true for the Replace call; otherwise
  // it stays open.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    if (Guarded([this] { Replace(); }))
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeButton>(lblSearch, 0);
  pm.AddRule<TPRResizeButton>(lblReplace, 0);
  pm.AddRule<TPRSnapTo>(lblSearch, TSnapTo::stLeft, 8);
  pm.AddRule<TPRSnapTo>(lblSearch, TSnapTo::stTop, 10);
  pm.AddRule<TPRResizeComboBoxWidth>(edSearchFor, 28);
  pm.AddRule<TPRResizeComboBoxWidth>(edReplaceWith, 28);
  pm.AddRule<TPRPosition>(edSearchFor, TPosition::isBelowOf, lblSearch, 2);
  pm.AddRule<TPRAlignment>(edSearchFor, TAlignment::isLeftAlignedWith, lblSearch);
  pm.AddRule<TPRPosition>(lblReplace, TPosition::isBelowOf, edSearchFor, 8);
  pm.AddRule<TPRAlignment>(lblReplace, TAlignment::isLeftAlignedWith, lblSearch);
  pm.AddRule<TPRPosition>(edReplaceWith, TPosition::isBelowOf, lblReplace, 2);
  pm.AddRule<TPRAlignment>(edReplaceWith, TAlignment::isLeftAlignedWith, lblSearch);
  pm.AddRule<TPRResizeCheckBox>(edDeleteAfterReplace);
  pm.AddRule<TPRPosition>(edDeleteAfterReplace, TPosition::isBelowOf, edReplaceWith, 8);
  pm.AddRule<TPRAlignment>(edDeleteAfterReplace, TAlignment::isLeftAlignedWith, lblSearch);
  pm.AddRule<TPRResizeButton>(btnOk, 8);
  pm.AddRule<TPRResizeButton>(btnCancel, 8);
  pm.AddRule<TPRPosition>(btnCancel, TPosition::isBelowOf, edDeleteAfterReplace, 12);
  pm.AddRule<TPRAlignment>(btnCancel, TAlignment::isRightAlignedWith, edReplaceWith);
  pm.AddRule<TPRPosition>(btnOk, TPosition::isLeftOf, btnCancel, 6);
  pm.AddRule<TPRAlignment>(btnOk, TAlignment::isTopAlignedWith, btnCancel);
  pm.AddRule<TPRResizeDlg>(this, 8);
  resize(40, 40);
  pm.ApplyPositionRules();
  // Both boxes are still empty here, so the dialog starts with "Ersetzen" disabled.
  updateOk();
}

// SetBOClass must run before SetSearchForId, since findData can only find an id once the boxes
// hold the class's entries; the result is exec's dialog code.
int TDlgSearchReplace::Execute(QWidget* owner, const TClassInfo& boClass, int searchId)
{
  auto dlg = Create<TDlgSearchReplace>(owner);
  dlg->SetBOClass(boClass);
  dlg->SetSearchForId(searchId);
  return dlg->exec();
}

void TDlgSearchReplace::SetBOClass(const TClassInfo& boClass)
{
  TGlobalState* gs = TGlobalState::Current();
  if (!gs)
    throw EUserInterfaceException(QStringLiteral("Kein Globalstate in TDlgSearchReplace.SetBOClass"));
  TDatabaseLayer* layer = TDatabaseLayer::Current();
  if (!layer)
    throw EUserInterfaceException(QStringLiteral("Kein DBLayer in TDlgSearchReplace.SetBOClass"));
  // Only the address is kept, so the class info must outlive the dialog; Replace reads it through
  // this pointer.
  m_boClass = &boClass;
  TStringList items;
  TEnumerateFilterNoFilter filter;
  // The class's entries are listed as text and id pairs, with a no-filter enumeration for the
  // global state's AktuellerAnwender, run through the layer's Execute.
  layer->Execute([&] { layer->EnumerateToStrings(boClass, items, &filter, &gs->AktuellerAnwender()); });
  for (QComboBox* box : {edSearchFor, edReplaceWith}) {
    // The blocker keeps currentIndexChanged from calling updateOk for every cleared or added item;
    // updateOk runs once at the end instead.
    const QSignalBlocker block(box);
    box->clear();
    for (const TStringItem& i : items)
      box->addItem(i.Text, i.Id);
    // No entry is preselected, so the user must choose both sides before "Ersetzen" is enabled.
    box->setCurrentIndex(-1);
  }
  PositionManager().ApplyPositionRules();
  updateOk();
}

void TDlgSearchReplace::SetSearchForId(int id)
{
  // findData yields -1 for an id not in the list, which clears the selection and keeps "Ersetzen"
  // disabled.
  edSearchFor->setCurrentIndex(edSearchFor->findData(id));
}

void TDlgSearchReplace::updateOk()
{
  // Both boxes need a selection and their ids must differ; e.g. ids 7 and 7 leave the button
  // disabled, so an entry is never replaced by itself.
  btnOk->setEnabled(edSearchFor->currentIndex() >= 0 && edReplaceWith->currentIndex() >= 0 &&
                    edSearchFor->currentData() != edReplaceWith->currentData());
}

void TDlgSearchReplace::Replace()
{
  // The conditions that enable the button are checked again, because Replace is public and may be
  // called without the button; when they are unmet it does nothing.
  if (!btnOk->isEnabled() || !m_boClass)
    return;
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  const int searchId = edSearchFor->currentData().toInt();
  const int replaceId = edReplaceWith->currentData().toInt();
  layer.Execute([&] {
    layer.SearchAndReplace(*m_boClass, searchId, replaceId);
    // The replaced entry is deleted only after its references have moved, in the same Execute
    // call; a fresh object of the class carrying just the search id stands for it.
    if (edDeleteAfterReplace->isChecked()) {
      std::unique_ptr<TBOBase> replaced = m_boClass->CreateAs<TBOBase>();
      replaced->SetId(searchId);
      layer.Delete(*replaced);
    }
  });
}

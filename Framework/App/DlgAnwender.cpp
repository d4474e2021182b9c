/*
 * Three dialogs over users and their rights. The detail dialog edits one user's name, counsellor,
 * restriction to own contacts and password, which must be typed twice. The grid dialog lists users
 * in sortable columns, creates and edits them through that detail dialog, and refuses to delete
 * the session's own user. The rights dialog shows the granted and the still available rights of
 * the user picked in its combo box. Buttons, double clicks and drags between the two lists write
 * associations through the database layer inside Guarded, then reload both lists.
 */
#include "Framework/App/DlgAnwender.h"

#include "BusinessObjects/BOAnwender.h"
#include "BusinessObjects/BOBetreuer.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// user detail

TDlgAnwenderDetail::TDlgAnwenderDetail(QWidget* owner) : TDlgDetailBase(owner)
{
  edName = new QLineEdit(pnBase);
  edName->setObjectName(QStringLiteral("edName"));
  LimitToColumn(edName, 30);
  edBetreuer = new QComboBox(pnBase);
  edBetreuer->setObjectName(QStringLiteral("edBetreuer"));
  edNurEigene = new QCheckBox(QStringLiteral("&Nur eigene Kontakte"), pnBase);
  edNurEigene->setObjectName(QStringLiteral("edNurEigene"));
  edPasswort = new QLineEdit(pnBase);
  edPasswort->setObjectName(QStringLiteral("edPasswort"));
  edPasswortKontrolle = new QLineEdit(pnBase);
  edPasswortKontrolle->setObjectName(QStringLiteral("edPasswortKontrolle"));
  // The two password fields are set up alike; GetValid accepts the entry only when their texts
  // match.
  for (QLineEdit* e : {edPasswort, edPasswortKontrolle}) {
    e->setEchoMode(QLineEdit::Password);
    LimitToColumn(e, 30);
    e->setPlaceholderText(QStringLiteral("unverändert"));
  }
  auto* form = new QFormLayout(pnBase);
  // Each label becomes its field's buddy, so the label's ampersand letter moves the focus to that
  // field.
  auto row = [&](const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption, pnBase);
    label->setBuddy(field);
    form->addRow(label, field);
  };
  row(QStringLiteral("&Benutzername"), edName);
  row(QStringLiteral("Be&treuer"), edBetreuer);
  // The check box carries its own caption, so its row gets an empty label.
  form->addRow(QString(), edNurEigene);
  row(QStringLiteral("&Passwort"), edPasswort);
  row(QStringLiteral("Passwort &Kontrolle"), edPasswortKontrolle);
  // The form's minimum size follows the font; the panel never gets smaller than it.
  form->setSizeConstraint(QLayout::SetMinimumSize);
  // The width of 420 is fixed here; the height follows the form's size hint for the current font.
  pnBase->resize(420, form->sizeHint().height());
  // Typing in a text field or picking another counsellor reports a change through notifyChanged.
  for (QLineEdit* e : {edName, edPasswort, edPasswortKontrolle})
    connect(e, &QLineEdit::textChanged, this, [this] { notifyChanged(); });
  connect(edBetreuer, &QComboBox::currentIndexChanged, this, [this] { notifyChanged(); });
}

void TDlgAnwenderDetail::LoadFromDatabase()
{
  TEnumerateFilterOnlyActiveFilter onlyActive;
  // Only active counsellors are offered. They are loaded inside the database layer's Execute and
  // then sorted by their displayed text.
  TDatabaseLayer::Current()->Execute([&] { LoadComboBox(TBOBetreuer::StaticClass(), edBetreuer, &onlyActive); });
  edBetreuer->model()->sort(0);
}

bool TDlgAnwenderDetail::GetValid() const
{
  // Two empty password fields also match, so an unchanged password passes; the name must not be
  // blank after trimming.
  return GetSelectedId(edBetreuer) != -1 && edPasswort->text() == edPasswortKontrolle->text() &&
         !edName->text().trimmed().isEmpty();
}

void TDlgAnwenderDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  const auto& a = static_cast<const TBOAnwender&>(bo);
  edName->setText(a.Name);
  SelectInComboBox(edBetreuer, a.BetreuerId);
  edNurEigene->setChecked(a.IstEingeschraenkt);
  // The stored password is never shown: two empty fields keep it.
  edPasswort->clear();
  edPasswortKontrolle->clear();
}

void TDlgAnwenderDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  auto& a = static_cast<TBOAnwender&>(bo);
  a.Name = edName->text();
  // Passwort takes the field text as it is, which is empty when nothing was typed.
  a.Passwort = edPasswort->text();
  a.IstEingeschraenkt = edNurEigene->isChecked();
  a.BetreuerId = GetSelectedId(edBetreuer);
  // BetreuerName takes the combo box text, which GetCellText shows in the grid's second column.
  a.BetreuerName = edBetreuer->currentText();
}

QWidget* TDlgAnwenderDetail::GetFirstControl() const
{
  return edName;
}

void TDlgAnwenderDetail::ClearDisplayArea()
{
  edName->clear();
  // Index -1 leaves no counsellor chosen, so GetValid stays false until one is picked.
  edBetreuer->setCurrentIndex(-1);
  edNurEigene->setChecked(false);
  edPasswort->clear();
  edPasswortKontrolle->clear();
}

// ---------------------------------------------------------------------------
// user administration

TDlgAnwender::TDlgAnwender(QWidget* owner) : TDlgGridBase(owner)
{
  setObjectName(QStringLiteral("DlgAnwender"));
  setWindowTitle(QStringLiteral("Anwenderverwaltung"));
  btnClose = new QPushButton(QStringLiteral("&Schließen"), pnButtons);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  // Close rejects only while the grid is browsing; in any other input state the click does
  // nothing.
  connect(btnClose, &QPushButton::clicked, this, [this] {
    if (InputStatusValue() == isBrowsing)
      reject();
  });
}

void TDlgAnwender::Initialize()
{
  // The base layout runs first. The close button's rules are added after it, place the button
  // relative to btnRight and are applied at once.
  TDlgGridBase::Initialize();
  PositionManager().AddRule<TPRResizeBitBtn>(btnClose, 5);
  PositionManager().AddRule<TPRSnapTo>(btnClose, TSnapTo::stLeft, 2);
  PositionManager().AddRule<TPRAlignment>(btnClose, TAlignment::isTopAlignedWith, btnRight);
  PositionManager().ApplyPositionRules();
}

const TClassInfo* TDlgAnwender::GetBOClass() const
{
  return &TBOAnwender::StaticClass();
}

void TDlgAnwender::SetupGridColumns()
{
  // text turns a field getter into a case-insensitive less-than on two users, and the descending
  // comparators call it with the arguments swapped. Example: "anna" sorts before "Bernd" ascending
  // and after it descending.
  auto text = [](auto get) {
    return [get](const TBOBase* a, const TBOBase* b) {
      return get(static_cast<const TBOAnwender*>(a))
                 .compare(get(static_cast<const TBOAnwender*>(b)), Qt::CaseInsensitive) < 0;
    };
  };
  auto name = [](const TBOAnwender* a) { return a->Name; };
  auto betreuer = [](const TBOAnwender* a) { return a->BetreuerName; };
  auto column = [](const QString& caption, TBOCompare asc, TBOCompare desc) {
    TGridColumnInfo c;
    c.Caption = caption;
    c.Sortable = true;
    c.Ascending = std::move(asc);
    c.Descending = std::move(desc);
    return c;
  };
  GridInfo() << column(QStringLiteral("Benutzername"), text(name),
                       [=](const TBOBase* a, const TBOBase* b) { return text(name)(b, a); })
             << column(QStringLiteral("Betreuer"), text(betreuer),
                       [=](const TBOBase* a, const TBOBase* b) { return text(betreuer)(b, a); })
             << column(
                    QStringLiteral("Nur eigene Kontakte"),
                    [](const TBOBase* a, const TBOBase* b) {
                      // For the flag column, ascending puts unrestricted users (false) before
                      // restricted ones (true).
                      return static_cast<const TBOAnwender*>(a)->IstEingeschraenkt <
                             static_cast<const TBOAnwender*>(b)->IstEingeschraenkt;
                    },
                    [](const TBOBase* a, const TBOBase* b) {
                      return static_cast<const TBOAnwender*>(a)->IstEingeschraenkt >
                             static_cast<const TBOAnwender*>(b)->IstEingeschraenkt;
                    });
  // Only the two text columns get a fixed width of 180.
  GridInfo()[0].Width = 180;
  GridInfo()[1].Width = 180;
}

std::unique_ptr<TBOBase> TDlgAnwender::CreateNewItem(int)
{
  auto a = std::make_unique<TBOAnwender>();
  // A new user goes after the existing ones: with 3 users in the list, PosInList becomes 4.
  // parentId is not used.
  a->PosInList = BOList().Count() + 1;
  return a;
}

std::unique_ptr<TDlgDetailBase> TDlgAnwender::CreateDetailDialog()
{
  auto d = std::make_unique<TDlgAnwenderDetail>(this);
  // The detail dialog works on a fresh TBOAnwender of its own.
  d->SetInternalBO(std::make_unique<TBOAnwender>());
  return d;
}

QString TDlgAnwender::GetCellText(const TBOBase& bo, int column) const
{
  const auto& a = static_cast<const TBOAnwender&>(bo);
  switch (column) {
    case 0: return a.Name;
    case 1: return a.BetreuerName;
    // Any column after the second shows the restriction flag as "Ja" or "Nein".
    default: return a.IstEingeschraenkt ? QStringLiteral("Ja") : QStringLiteral("Nein");
  }
}

// The session's own user stays: deleting it would leave a logged-in nobody.
QString TDlgAnwender::DeleteRefusal(const TBOBase& bo)
{
  // Users are matched by id with the session's current user; for any other user the base class
  // decides.
  if (bo.Id() == GlobalState().AktuellerAnwender().Id())
    return QStringLiteral("Der Anwender „%1“ kann nicht gelöscht werden: Sie sind mit ihm angemeldet.")
        .arg(static_cast<const TBOAnwender&>(bo).Name);
  return TDlgGridBase::DeleteRefusal(bo);
}

// ---------------------------------------------------------------------------
// rights administration

TDlgBerechtigung::TDlgBerechtigung(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgBerechtigung"));
  setWindowTitle(QStringLiteral("Berechtigungen"));
  edAnwender = new QComboBox(this);
  edAnwender->setObjectName(QStringLiteral("edAnwender"));
  lbErteilt = new QListWidget(this);
  lbErteilt->setObjectName(QStringLiteral("lbErteilt"));
  lbVerfuegbar = new QListWidget(this);
  lbVerfuegbar->setObjectName(QStringLiteral("lbVerfuegbar"));
  // The arrows say nothing to a screen reader: each button is named by its hint.
  auto button = [this](const QString& text, const QString& hint, const char* name) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    // With autoDefault off, a focused arrow button does not become the button that Enter presses.
    b->setAutoDefault(false);
    return b;
  };
  btnGrant = button(QStringLiteral("<"), QStringLiteral("Ausgewähltes Recht erteilen"), "btnGrant");
  btnGrantAll = button(QStringLiteral("<<"), QStringLiteral("Alle Rechte erteilen"), "btnGrantAll");
  btnRevoke = button(QStringLiteral(">"), QStringLiteral("Ausgewähltes Recht entziehen"), "btnRevoke");
  btnRevokeAll = button(QStringLiteral(">>"), QStringLiteral("Alle Rechte entziehen"), "btnRevokeAll");
  auto* btnClose = button(QStringLiteral("&Schließen"), QString(), "btnClose");

  auto* top = new QFormLayout;
  auto* lblUser = new QLabel(QStringLiteral("&Anwender"), this);
  lblUser->setBuddy(edAnwender);
  top->addRow(lblUser, edAnwender);
  auto* lists = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* lblGranted = new QLabel(QStringLiteral("&Erteilte Rechte"), this);
  lblGranted->setBuddy(lbErteilt);
  left->addWidget(lblGranted);
  left->addWidget(lbErteilt);
  auto* middle = new QVBoxLayout;
  middle->addStretch(1);
  for (QPushButton* b : {btnGrant, btnGrantAll, btnRevoke, btnRevokeAll})
    middle->addWidget(b);
  middle->addStretch(1);
  auto* right = new QVBoxLayout;
  auto* lblAvailable = new QLabel(QStringLiteral("&Verfügbare Rechte"), this);
  lblAvailable->setBuddy(lbVerfuegbar);
  right->addWidget(lblAvailable);
  right->addWidget(lbVerfuegbar);
  lists->addLayout(left, 1);
  lists->addLayout(middle);
  lists->addLayout(right, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(lists, 1);
  layout->addLayout(bottom);
  resize(640, 420);

  // ids collects the right ids that fill stored under Qt::UserRole. It takes every row when all is
  // true, otherwise only the selected rows.
  auto ids = [](QListWidget* list, bool all) {
    QList<int> result;
    for (int i = 0; i < list->count(); ++i)
      if (all || list->item(i)->isSelected())
        result << list->item(i)->data(Qt::UserRole).toInt();
    return result;
  };
  // Picking another user reloads both lists for that user; an id of -1 leaves both empty.
  connect(edAnwender, &QComboBox::currentIndexChanged, this,
          [this] { Guarded([this] { ShowRightsOf(GetSelectedId(edAnwender)); }); });
  // The single arrows move the selected rows and the double arrows move every row; each handler
  // holds its own copy of ids.
  connect(btnGrant, &QPushButton::clicked, this, [=, this] { Guarded([&] { Grant(ids(lbVerfuegbar, false)); }); });
  connect(btnGrantAll, &QPushButton::clicked, this, [=, this] { Guarded([&] { Grant(ids(lbVerfuegbar, true)); }); });
  connect(btnRevoke, &QPushButton::clicked, this, [=, this] { Guarded([&] { Revoke(ids(lbErteilt, false)); }); });
  connect(btnRevokeAll, &QPushButton::clicked, this, [=, this] { Guarded([&] { Revoke(ids(lbErteilt, true)); }); });
  // A double click moves just the clicked right to the other list.
  connect(lbVerfuegbar, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Guarded([&] { Grant({item->data(Qt::UserRole).toInt()}); }); });
  connect(lbErteilt, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { Guarded([&] { Revoke({item->data(Qt::UserRole).toInt()}); }); });
  connect(lbErteilt, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
  connect(lbVerfuegbar, &QListWidget::itemSelectionChanged, this, [this] { updateButtons(); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // An entry dragged onto the other list is granted or revoked.
  for (QListWidget* list : {lbErteilt, lbVerfuegbar}) {
    list->setDragEnabled(true);
    list->setAcceptDrops(true);
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    // The event filter on each viewport intercepts the drops, so the list widgets never move items
    // themselves.
    list->viewport()->installEventFilter(this);
  }
  updateButtons();
}

bool TDlgBerechtigung::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    auto* source = qobject_cast<QListWidget*>(drop->source());
    // The viewport that receives the event decides the action: a drop onto the granted list
    // grants, a drop onto the available list revokes.
    const bool ontoGranted = watched == lbErteilt->viewport();
    // Only drags from the other list of this dialog count; drops within one list, or from anywhere
    // else, are ignored.
    if (source && source != (ontoGranted ? lbErteilt : lbVerfuegbar)) {
      QList<int> ids;
      for (QListWidgetItem* item : source->selectedItems())
        ids << item->data(Qt::UserRole).toInt();
      // IgnoreAction keeps the drag source from removing its items after a move, because
      // ShowRightsOf rebuilds both lists from the database.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      Guarded([&] { ontoGranted ? Grant(ids) : Revoke(ids); });
    } else {
      drop->ignore();
    }
    // Every drop on either viewport is consumed here, so the list widget's own drop handling never
    // runs.
    return true;
  }
  return TDlgBase::eventFilter(watched, event);
}

void TDlgBerechtigung::LoadFromDatabase()
{
  TDatabaseLayer::Current()->Execute([this] { LoadComboBox(TBOAnwender::StaticClass(), edAnwender); });
  // If loading chose no user, the first one is picked, provided there is any.
  if (edAnwender->currentIndex() < 0 && edAnwender->count() > 0)
    edAnwender->setCurrentIndex(0);
  // This explicit call fills the lists even when no index change fired the combo box handler.
  ShowRightsOf(GetSelectedId(edAnwender));
}

void TDlgBerechtigung::ShowRightsOf(int userId)
{
  m_granted.clear();
  m_available.clear();
  if (userId != -1) {
    TAssocInfoBase info;
    info.KategorieId = userId;
    TDatabaseLayer& layer = *TDatabaseLayer::Current();
    // The user id goes in as KategorieId. The layer fills m_granted with the rights associated
    // with that user and m_available with those not associated.
    layer.EnumerateAssigned(&TBOAnwender::StaticClass(), info, m_granted);
    layer.EnumerateUnassigned(&TBOAnwender::StaticClass(), info, m_available);
    // Both lists are ordered by text in the user's locale, not by id.
    for (TStringList* l : {&m_granted, &m_available})
      std::sort(l->begin(), l->end(), [](const TStringItem& a, const TStringItem& b) {
        return QString::localeAwareCompare(a.Text, b.Text) < 0;
      });
  }
  // Refilling drops any selection, so updateButtons then disables the single-arrow buttons.
  fill(lbErteilt, m_granted);
  fill(lbVerfuegbar, m_available);
  updateButtons();
}

// Each grant or revocation is a short transaction of its own; changes take effect at the user's next login.
void TDlgBerechtigung::Grant(const QList<int>& rightIds)
{
  TAssocInfoBase info;
  info.KategorieId = GetSelectedId(edAnwender);
  // Every right is associated with the user currently picked in the combo box; an empty id list
  // writes nothing and only reloads.
  for (int id : rightIds)
    TDatabaseLayer::Current()->Associate(&TBOAnwender::StaticClass(), info, id);
  ShowRightsOf(info.KategorieId);
}

void TDlgBerechtigung::Revoke(const QList<int>& rightIds)
{
  TAssocInfoBase info;
  info.KategorieId = GetSelectedId(edAnwender);
  // Like Grant, but removes the association of each given right.
  for (int id : rightIds)
    TDatabaseLayer::Current()->Unassociate(&TBOAnwender::StaticClass(), info, id);
  ShowRightsOf(info.KategorieId);
}

void TDlgBerechtigung::fill(QListWidget* list, const TStringList& items)
{
  // clear() deletes the previous items. Each new item keeps the right's id under Qt::UserRole,
  // where ids and eventFilter read it.
  list->clear();
  for (const TStringItem& item : items) {
    auto* entry = new QListWidgetItem(item.Text, list);
    entry->setData(Qt::UserRole, item.Id);
  }
}

void TDlgBerechtigung::updateButtons()
{
  // The "all" buttons need at least one entry in their source list; the single buttons need a
  // selection there.
  btnGrantAll->setEnabled(lbVerfuegbar->count() > 0);
  btnRevokeAll->setEnabled(lbErteilt->count() > 0);
  btnGrant->setEnabled(!lbVerfuegbar->selectedItems().isEmpty());
  btnRevoke->setEnabled(!lbErteilt->selectedItems().isEmpty());
}

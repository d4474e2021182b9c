/*
 * Builds the page of a client's single contacts. A selector chooses the client, a detail edits one
 * contact, and the list of the client's contacts joins the two and prints them. The selector fills
 * its pick list with the clients of the active tab, offers the clients whose text or fields match
 * what is typed, and shows the chosen client's data. Some of that data can be edited in place and
 * is saved at once. When the list's input status changes, selector, detail and printing are
 * enabled or disabled together; a new contact takes its values from the latest contact, or from
 * the client when there is none.
 */
#include "UserInterface/DlgEinzelkontakt.h"

#include "BusinessObjects/BOBetreuer.h"
#include "BusinessObjects/BOEinzelkontakt.h"
#include "BusinessObjects/BOKataloge.h"
#include "BusinessObjects/BOKlientXHelper.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/KlientFilters.h"
#include "Framework/Screens/EditableLabelManager.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "UserInterface/DlgAnsichtEinzelkontakt.h"
#include "UserInterface/DlgKlientLetzterBetreuer.h"
#include "UserInterface/DlgKlientListe.h"
#include "UserInterface/DlgKlientQuickCreate.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "UserInterface/PagePrinter.h"

#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

constexpr auto layer = &TDatabaseLayer::Required;

const TBOAnwender& currentUser()
{
  return TGlobalState::Current()->AktuellerAnwender();
}

// Sizes a control as its style asks for its content (tabs, tool buttons).
class TPRResizeToHint : public TPRResizeBase {
public:
  using TPRResizeBase::TPRResizeBase;
  void DoAlign() override { c()->resize(c()->sizeHint()); }
};

// The labels of a row edited in place follow the font size of their row (the
// underlined addresses keep a font of their own) and take the size of their texts.
class TPRSizeLabels : public TPRBase {
public:
  using TPRBase::TPRBase;
  void DoAlign() override
  {
    // Only the panel's direct child labels are sized: each takes the panel's point size, keeps its
    // other font settings, and is then fitted to its text in that font.
    for (QLabel* label : c()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
      QFont f = label->font();
      f.setPointSizeF(c()->font().pointSizeF());
      label->setFont(f);
      label->adjustSize();
    }
  }
};

// The clients the typed text finds, in the order of the pick list.
class TOfferedClients : public QSortFilterProxyModel {
public:
  TOfferedClients(QObject* parent, const QSet<int>* matching) : QSortFilterProxyModel(parent), m_matching(matching) {}
  void Refresh() { invalidateFilter(); }

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override
  {
    // A row shows when the client id held in its UserRole data is in the set that Matching fills.
    // The set is read through a pointer, so Refresh must follow every change of it.
    return m_matching->contains(sourceModel()->index(row, 0, parent).data(Qt::UserRole).toInt());
  }

private:
  const QSet<int>* m_matching;
};

QString klientText(const TBOKlientForList& k)
{
  return FormatKlientName(k.Vorname, k.Nachname, k.Nummer, k.Pseudonym, TGlobalState::Current()->KlientNurAlsNummer());
}

const TBOEinzelkontakt& kontakt(const TBOBase* bo)
{
  return *static_cast<const TBOEinzelkontakt*>(bo);
}

}  // namespace

// ===========================================================================
// TDlgEinzelkontaktSelector

TDlgEinzelkontaktSelector::TDlgEinzelkontaktSelector(QWidget* owner) : TDlgSelectorBase(owner)
{
  setObjectName(QStringLiteral("DlgEinzelkontaktSelector"));
  lblSelector->setText(QStringLiteral("&Klient"));
  // The order matters: layOut places the widgets that the three builders create, and wire connects
  // the label managers that layOut creates.
  buildChooser();
  buildButtons();
  buildInfo();
  layOut();
  wire();
}

// The pick list of clients with its completer, and the activity tabs.
void TDlgEinzelkontaktSelector::buildChooser()
{
  edSelector->setEditable(true);
  edSelector->setInsertPolicy(QComboBox::NoInsert);
  edSelector->setToolTip(QStringLiteral("Name, Nummer oder Kennwort eintippen; F3: Klientensuche"));
  // Both the combo box and its line edit are watched, so F3 opens the client search wherever the
  // key lands.
  edSelector->installEventFilter(this);
  edSelector->lineEdit()->installEventFilter(this);
  // The completer reads the combo box's own rows through a filtering proxy, so it offers only the
  // clients in m_matching, in the pick list's order.
  m_offered = new TOfferedClients(this, &m_matching);
  m_offered->setSourceModel(edSelector->model());
  auto* completer = new QCompleter(m_offered, this);
  // Unfiltered popup completion leaves the choice of rows to the proxy; the completer adds no
  // prefix filter of its own.
  completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  edSelector->setCompleter(completer);

  tcAktivitaet = NewActivityTabs(this, "tcAktivitaet");
  tcAktivitaet->setToolTip(QStringLiteral("Klientenauswahl nach deren Status"));
}

// The search by the last counsellor, the creation of a client and the pages of its master data.
void TDlgEinzelkontaktSelector::buildButtons()
{
  // Each button gets an action that carries its shortcut, which works anywhere inside the
  // selector; the tooltip joins the hint and the shortcut in the platform's notation.
  auto button = [this](const char* name, const char* action, const QString& text, const QString& hint,
                       const QKeySequence& key) {
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(action));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setToolTip(QStringLiteral("%1 (%2)").arg(hint, key.toString(QKeySequence::NativeText)));
    addAction(a);
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    // The button shows the action's text and follows its enabled state.
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAccessibleName(hint);
    return std::pair{b, a};
  };
  std::tie(btnLetzterBetreuer, ActLetzterBetreuer) =
      button("btnLetzterBetreuer", "ActLetzterBetreuer", QStringLiteral("Letzter Betreuer..."),
             QStringLiteral("Klienten nach letztem Betreuer filtern"), QKeySequence(Qt::CTRL | Qt::Key_F));
  std::tie(btnSchnellanlage, ActSchnellanlage) =
      button("btnSchnellanlage", "ActSchnellanlage", QStringLiteral("Schnellanlage..."),
             QStringLiteral("Schnellanlage eines Klienten"), QKeySequence(Qt::CTRL | Qt::Key_S));
  std::tie(btnVollanlage, ActVollanlage) =
      button("btnVollanlage", "ActVollanlage", QStringLiteral("Vollanlage..."),
             QStringLiteral("Vollanlage eines Klienten"), QKeySequence(Qt::CTRL | Qt::Key_E));
  lblStammdaten = new QLabel(QStringLiteral("Stammdaten:"), this);
  lblStammdaten->setObjectName(QStringLiteral("lblStammdaten"));
  const struct {
    const char* name;
    const char* text;
    Qt::Key key;
  } seiten[] = {{"Person", "Person", Qt::Key_P},
                {"Studium", "Studium", Qt::Key_L},
                {"Sonstiges", "Sonstiges", Qt::Key_Z},
                {"Sitzungen", "Sitzungen", Qt::Key_T}};
  // A page's position in this array becomes its index in ActSeiten, which is the page number wire
  // passes to Stammdaten.
  for (const auto& seite : seiten) {
    const QByteArray name = QByteArray("btn") + seite.name;
    const QByteArray action = QByteArray("Act") + seite.name;
    const QString text = QString::fromUtf8(seite.text);
    auto [b, a] = button(name.constData(), action.constData(), text, QStringLiteral("Zur Seite \"%1\"").arg(text),
                         QKeySequence(Qt::CTRL | seite.key));
    btnSeiten << b;
    ActSeiten << a;
  }
}

// The lines about the chosen client: telephone, e-mail, study, birth date, code word and note.
void TDlgEinzelkontaktSelector::buildInfo()
{
  // Labels without a parent go to the selector itself; the telephone and e-mail labels go into
  // their panels, which the label managers fill.
  auto label = [this](const char* name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent ? parent : this);
    l->setObjectName(QString::fromLatin1(name));
    // Plain text, so client data are never interpreted as rich text.
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  lblTelefonCaption = label("lblTelefonCaption", QStringLiteral("Telefon:"), nullptr);
  pnTelefon = new QWidget(this);
  pnTelefon->setObjectName(QStringLiteral("pnTelefon"));
  lblTelefon = label("lblTelefon", QString(), pnTelefon);
  lblEmailCaption = label("lblEmailCaption", QStringLiteral("E-Mail:"), nullptr);
  pnEmail = new QWidget(this);
  pnEmail->setObjectName(QStringLiteral("pnEmail"));
  lblEmail = label("lblEmail", QString(), pnEmail);
  lblSemester = label("lblSemester", QString(), nullptr);
  lblHauptrichtung = label("lblHauptrichtung", QString(), nullptr);
  lblGeburtsdatumCaption = label("lblGeburtsdatumCaption", QStringLiteral("Geburtsdatum:"), nullptr);
  lblGeburtsdatum = label("lblGeburtsdatum", QString(), nullptr);
  lblKennwortCaption = label("lblKennwortCaption", QStringLiteral("Kennwort:"), nullptr);
  lblKennwort = label("lblKennwort", QString(), nullptr);
  lblHinweisCaption = label("lblHinweisCaption", QStringLiteral("Hinweis:"), nullptr);
  lblHinweis = label("lblHinweis", QString(), nullptr);
  for (QLabel* l : {lblKennwort, lblHinweis})
    l->installEventFilter(this);  // a right click edits in place
  auto dots = [this](const char* name, const QString& hint) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    return b;
  };
  btnKennwort = dots("btnKennwort", QStringLiteral("Kennwort bearbeiten"));
  btnHinweis = dots("btnHinweis", QStringLiteral("Hinweis bearbeiten"));
}

// Where everything stands, row by row.
void TDlgEinzelkontaktSelector::layOut()
{
  TPositionManager& pm = PositionManager();
  // Any rules added before are dropped, so positions come only from the rules below.
  pm.Clear();
  // First row: the pick list between its label and the tabs, the search by the last counsellor at the right.
  pm.AddRule<TPRResizeButton>(lblSelector, 0);
  pm.AddRule<TPRSnapTo>(lblSelector, TSnapTo::stLeft, 5);
  pm.AddRule<TPRResizeToHint>(btnLetzterBetreuer);
  pm.AddRule<TPRSnapTo>(btnLetzterBetreuer, TSnapTo::stRight, 5);
  pm.AddRule<TPRSnapTo>(btnLetzterBetreuer, TSnapTo::stTop, 5);
  pm.AddRule<TPRResizeToHint>(tcAktivitaet);
  // The tabs stand left of the search button and the pick list stretches up to the tabs, so the
  // pick list takes the width between its label and the tabs.
  pm.AddRule<TPRPosition>(tcAktivitaet, TPosition::isLeftOf, btnLetzterBetreuer, 8);
  pm.AddRule<TPRResizeComboBoxWidth>(edSelector, 20);
  pm.AddRule<TPRSnapTo>(edSelector, TSnapTo::stTop, 5);
  pm.AddRule<TPRPosition>(edSelector, TPosition::isRightOf, lblSelector, 8);
  pm.AddRule<TPRExtent>(edSelector, TExtendTo::xHorizontal, tcAktivitaet, 8);
  pm.AddRule<TPRAlignment>(lblSelector, TAlignment::isTopAlignedWith, edSelector);
  pm.AddRule<TPRAlignment>(tcAktivitaet, TAlignment::isTopAlignedWith, edSelector);
  // Second row: creating a client and the pages of the master data.
  QList<QWidget*> second{btnSchnellanlage, btnVollanlage, lblStammdaten};
  for (QToolButton* b : btnSeiten)
    second << b;
  // Each widget of the second row goes right of the one before it and aligns with the top of the
  // first; the label gets a gap of 20 that sets the page buttons apart from the creation buttons.
  for (int i = 0; i < second.size(); ++i) {
    QWidget* w = second[i];
    if (w == lblStammdaten)
      pm.AddRule<TPRResizeButton>(w, 0);
    else
      pm.AddRule<TPRResizeToHint>(w);
    if (i == 0) {
      pm.AddRule<TPRSnapTo>(w, TSnapTo::stLeft, 5);
      pm.AddRule<TPRPosition>(w, TPosition::isBelowOf, edSelector, 5);
    } else {
      pm.AddRule<TPRPosition>(w, TPosition::isRightOf, second[i - 1], w == lblStammdaten ? 20 : 4);
      pm.AddRule<TPRAlignment>(w, TAlignment::isTopAlignedWith, second[0]);
    }
  }
  // Third row: telephone numbers and e-mail addresses, each in a panel of its
  // own with a button that adds one (the rows' own buttons stay hidden).
  TelefonManager = new TEditableLabelManager(this, pnTelefon, lblTelefon, false, &pm);
  EmailManager = new TEditableLabelManager(this, pnEmail, lblEmail, true, &pm);
  auto plus = [this](const char* name, const QString& hint, TEditableLabelManager* manager) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("+"));
    b->setToolTip(hint);
    b->setAccessibleName(hint);
    manager->SetCanAdd(false);
    return b;
  };
  btnTelefonNeu = plus("btnTelefonNeu", QStringLiteral("Telefonnummer hinzufügen"), TelefonManager);
  btnEmailNeu = plus("btnEmailNeu", QStringLiteral("E-Mail-Adresse hinzufügen"), EmailManager);
  // Both panels get the same rules: the first label at the panel's top left, the panel right of
  // its caption, and the plus button right of the panel, level with the bottom of the caption.
  for (auto [caption, panel, first, add] : {std::tuple{lblTelefonCaption, pnTelefon, lblTelefon, btnTelefonNeu},
                                            std::tuple{lblEmailCaption, pnEmail, lblEmail, btnEmailNeu}}) {
    pm.AddRule<TPRResizeButton>(caption, 0);
    pm.AddRule<TPRSizeLabels>(panel);
    pm.AddRule<TPRSnapTo>(first, TSnapTo::stLeft, 0);
    pm.AddRule<TPRSnapTo>(first, TSnapTo::stTop, 0);
    pm.AddRule<TPRPosition>(panel, TPosition::isRightOf, caption, 4);
    pm.AddRule<TPRAlignment>(panel, TAlignment::isTopAlignedWith, caption);
    pm.AddRule<TPRResizeToHint>(add);
    pm.AddRule<TPRPosition>(add, TPosition::isRightOf, panel, 4);
    pm.AddRule<TPRAlignment>(add, TAlignment::isBottomAlignedwith, caption);
  }
  pm.AddRule<TPRSnapTo>(lblTelefonCaption, TSnapTo::stLeft, 5);
  pm.AddRule<TPRPosition>(lblTelefonCaption, TPosition::isBelowOf, btnSchnellanlage, 8);
  pm.AddRule<TPRPosition>(lblEmailCaption, TPosition::isRightOf, btnTelefonNeu, 20);
  pm.AddRule<TPRAlignment>(lblEmailCaption, TAlignment::isTopAlignedWith, lblTelefonCaption);
  // Fourth row: study, birth date, code word and note.
  const QList<QWidget*> fourth{
      lblSemester, lblHauptrichtung, lblGeburtsdatumCaption, lblGeburtsdatum, lblKennwortCaption,
      lblKennwort, btnKennwort,      lblHinweisCaption,      lblHinweis,      btnHinweis};
  // Tool buttons are sized by their style and aligned to the row's bottom, labels by their text
  // and to its top. Each caption gets a gap of 20 from what precedes it, everything else a gap of
  // 6.
  for (int i = 0; i < fourth.size(); ++i) {
    QWidget* w = fourth[i];
    if (qobject_cast<QToolButton*>(w))
      pm.AddRule<TPRResizeToHint>(w);
    else
      pm.AddRule<TPRResizeButton>(w, 0);
    if (i == 0) {
      pm.AddRule<TPRSnapTo>(w, TSnapTo::stLeft, 5);
      pm.AddRule<TPRPosition>(w, TPosition::isBelowOf, btnTelefonNeu, 6);
      continue;
    }
    const bool caption = w == lblGeburtsdatumCaption || w == lblKennwortCaption || w == lblHinweisCaption;
    pm.AddRule<TPRPosition>(w, TPosition::isRightOf, fourth[i - 1], caption ? 20 : 6);
    if (qobject_cast<QToolButton*>(w))
      pm.AddRule<TPRAlignment>(w, TAlignment::isBottomAlignedwith, fourth[0]);
    else
      pm.AddRule<TPRAlignment>(w, TAlignment::isTopAlignedWith, fourth[0]);
  }
  for (QWidget* panel : {pnTelefon, pnEmail})
    pm.AddRule<TPRSurround>(panel, sdHorizontal | sdVertical, 1);
}

void TDlgEinzelkontaktSelector::wire()
{
  connect(edSelector->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { textEdited(text); });
  connect(tcAktivitaet, &QTabBar::currentChanged, this, [this](int tab) { Guarded([&] { activityChanged(tab); }); });
  for (int page = 0; page < ActSeiten.size(); ++page)
    connect(ActSeiten[page], &QAction::triggered, this, [this, page] { Guarded([&] { Stammdaten(page); }); });
  connect(ActLetzterBetreuer, &QAction::triggered, this, [this] { Guarded([this] { LetzterBetreuer(); }); });
  connect(ActSchnellanlage, &QAction::triggered, this, [this] { Guarded([this] { Anlegen(false); }); });
  connect(ActVollanlage, &QAction::triggered, this, [this] { Guarded([this] { Anlegen(true); }); });
  connect(btnKennwort, &QToolButton::clicked, this, [this] { Guarded([this] { EditPasswort(); }); });
  connect(btnHinweis, &QToolButton::clicked, this, [this] { Guarded([this] { EditHinweis(); }); });
  connect(btnTelefonNeu, &QToolButton::clicked, this, [this] { TelefonManager->Add(); });
  connect(btnEmailNeu, &QToolButton::clicked, this, [this] { EmailManager->Add(); });
  // An accepted telephone or e-mail edit is saved at once, with the manager's whole text as the
  // new value.
  TelefonManager->OnAccept = [this] {
    Guarded([this] { saveKlient([this](TBOKlientShort& k) { k.Telefon = TelefonManager->Text(); }); });
  };
  EmailManager->OnAccept = [this] {
    Guarded([this] { saveKlient([this](TBOKlientShort& k) { k.Email = EmailManager->Text(); }); });
  };
}

TDlgEinzelkontaktSelector::~TDlgEinzelkontaktSelector()
{
  // The label rows take their rules from the position manager, which goes before the window's children.
  delete TelefonManager;
  delete EmailManager;
}

const TClassInfo& TDlgEinzelkontaktSelector::GetSelectorBOClass() const
{
  return TBOKlientShort::StaticClass();
}

const TClassInfo& TDlgEinzelkontaktSelector::GetSelectorFilterClass() const
{
  return TEnumerateToStringsFilter::StaticClass();
}

void TDlgEinzelkontaktSelector::Initialize()
{
  TDlgSelectorBase::Initialize();
  // The stored tab index is kept within 0 to 2, so a stored 5 opens tab 2 and a stored -1 opens
  // tab 0.
  const int tab = qBound(0, GlobalState().LastUsedFilterIndexInEinzelKontaktSelector(), 2);
  {
    // The signal is blocked so that activityChanged does not run, because it would store the index
    // again and reload the list.
    const QSignalBlocker block(tcAktivitaet);
    tcAktivitaet->setCurrentIndex(tab);
  }
  m_activity = tab;
  // The filter's status follows the tab, so the first load lists the clients of that tab.
  static_cast<TEnumerateToStringsFilter*>(SelectorFilter())->ActiveStatus = ActiveStatusOfTab(tab);
  ClearDisplayArea();
  updateActions();
}

bool TDlgEinzelkontaktSelector::mayEditKlienten() const
{
  return GlobalState().Berechtigungen().HasRight(velmora::Right::Klienten);
}

void TDlgEinzelkontaktSelector::UpdateRights()
{
  TDlgSelectorBase::UpdateRights();
  updateActions();
}

void TDlgEinzelkontaktSelector::LoadFromDatabase()
{
  // The client chosen before the reload is selected again if it is still listed.
  const int selected = Selection().SelectedId;
  TEnumerateFilterKlientAuswahl filter;
  filter.Status = static_cast<TEnumerateToStringsFilter*>(SelectorFilter())->ActiveStatus;
  // The clients are filtered by the tab's status and the current user.
  layer().Execute(
      [&] { layer().EnumerateFiltered(TBOKlientForList::StaticClass(), &filter, m_klienten, &currentUser()); });
  {
    const QSignalBlocker block(edSelector);
    // Filled without the offered list watching every row.
    m_offered->setSourceModel(nullptr);
    edSelector->clear();
    for (int i = 0; i < m_klienten.Count(); ++i)
      edSelector->addItem(klientText(*m_klienten.Klient(i)), m_klienten.Klient(i)->Id());
    // The rows are sorted after filling, so they stand in text order whatever order the database
    // gives.
    edSelector->model()->sort(0);
    m_offered->setSourceModel(edSelector->model());
    const int index = edSelector->findData(selected);
    edSelector->setCurrentIndex(index);
    // When the client is no longer listed, the field is emptied.
    if (index < 0)
      edSelector->setEditText(QString());
  }
  // The selection is looked up when SelectionTimer fires, after this reload.
  SelectionTimer->start();
}

QSet<int> TDlgEinzelkontaktSelector::Matching(const QString& text)
{
  QSet<int> ids;
  const QString typed = text.trimmed();
  // Blank text finds nothing, which empties the offered list.
  if (typed.isEmpty())
    return ids;
  // First come all rows whose text contains the typed text, ignoring case; typing "ei" finds both
  // "Meier" and "Heine".
  for (int i = 0; i < edSelector->count(); ++i)
    if (edSelector->itemText(i).contains(typed, Qt::CaseInsensitive))
      ids << edSelector->itemData(i).toInt();
  // Number, names and code word as the client list's masks take them.
  for (QString TKlientListMasks::*mask :
       {&TKlientListMasks::Nummer, &TKlientListMasks::Nachname, &TKlientListMasks::Vorname,
        &TKlientListMasks::Pseudonym, &TKlientListMasks::Kennwort}) {
    // A fresh masks object holds only one field, so each of the five fields is searched on its own
    // and the set joins their hits without duplicates.
    TKlientListMasks masks;
    masks.*mask = typed;
    m_klienten.Enumerate(masks, [&](int, TBOKlientForList& k) { ids << k.Id(); });
  }
  return ids;
}

void TDlgEinzelkontaktSelector::textEdited(const QString& text)
{
  // Cursor and selection are kept for LetzterBetreuer, which searches with the text left of the
  // cursor and restores both when nothing is chosen.
  FLastSelStart = edSelector->lineEdit()->cursorPosition();
  FLastSelLength = int(edSelector->lineEdit()->selectedText().size());
  m_matching = Matching(text);
  // The proxy holds a pointer to m_matching, so it must be told to filter again after each change.
  static_cast<TOfferedClients*>(m_offered)->Refresh();
}

void TDlgEinzelkontaktSelector::FillSelectionInfo(TSelectionInfo& selection)
{
  const int index = edSelector->currentIndex();
  // A client counts as chosen only while the edit text equals the text of the current row; with
  // row "AB" and typed "A" the id is -1.
  selection.SelectedId =
      index >= 0 && edSelector->itemText(index) == edSelector->currentText() ? edSelector->itemData(index).toInt() : -1;
}

void TDlgEinzelkontaktSelector::DoActualLookup(TSelectionInfo& selection)
{
  // With no client, the client object is emptied and given the id -1 without a database call,
  // which AfterLookup reads as nothing chosen.
  if (selection.SelectedId == -1) {
    GetBOKlient()->Assign(TBOKlientShort());
    GetBOKlient()->SetId(-1);
    return;
  }
  TDlgSelectorBase::DoActualLookup(selection);
}

void TDlgEinzelkontaktSelector::AfterLookup()
{
  // Both the loaded client and the selection need an id; if either is -1, the area is cleared.
  if (GetBOKlient()->Id() != -1 && Selection().SelectedId != -1)
    UpdateDisplayArea();
  else
    ClearDisplayArea();
  updateActions();
}

void TDlgEinzelkontaktSelector::UpdateDisplayArea()
{
  const TBOKlientShort& k = *GetBOKlient();
  if (k.Id() == -1)
    return;
  lblGeburtsdatum->setText(k.Geburtsdatum.toString(kDateFormat));
  lblKennwort->setText(k.Passwort);
  lblHinweis->setText(k.Hinweis);
  TelefonManager->SetText(k.Telefon);
  EmailManager->SetText(k.Email);
  // The study state comes from status and start of study, and the main direction shows only when
  // that state includes it.
  const klient::TStudienstand stand = klient::Studienstand(k.StudienStatus, k.StudiumBeginn);
  lblSemester->setText(stand.Text);
  lblHauptrichtung->setText(stand.MitHauptrichtung ? k.Hauptrichtung : QString());
  // New texts change the widgets' sizes, so the positions are applied again.
  PositionManager().ApplyPositionRules();
}

void TDlgEinzelkontaktSelector::ClearDisplayArea()
{
  TelefonManager->SetText(QString());
  EmailManager->SetText(QString());
  for (QLabel* l : {lblSemester, lblHauptrichtung, lblGeburtsdatum, lblKennwort, lblHinweis})
    l->clear();
  PositionManager().ApplyPositionRules();
}

void TDlgEinzelkontaktSelector::SetDisplayEnabled(bool enabled)
{
  TDlgSelectorBase::SetDisplayEnabled(enabled);
  // The tabs follow the display, so the client list cannot change while the display is disabled.
  tcAktivitaet->setEnabled(enabled);
  m_displayEnabled = enabled;
  updateActions();
}

void TDlgEinzelkontaktSelector::updateActions()
{
  // A client is chosen when it is loaded and selected. The right to edit clients decides what is
  // shown, and the display's enabled state decides what works.
  const bool chosen = GetBOKlient() && GetBOKlient()->Id() != -1 && Selection().SelectedId != -1;
  const bool right = mayEditKlienten();
  ActLetzterBetreuer->setEnabled(m_displayEnabled);
  // Creating a client is offered only while none is chosen, the master-data pages only while one
  // is.
  ActSchnellanlage->setEnabled(m_displayEnabled && right && !chosen);
  ActVollanlage->setEnabled(m_displayEnabled && right && !chosen);
  for (QAction* a : ActSeiten)
    a->setEnabled(m_displayEnabled && right && chosen);
  // Without the right, the creation row and the telephone panel are hidden rather than disabled.
  for (QWidget* w : QList<QWidget*>{btnSchnellanlage, btnVollanlage, lblStammdaten, lblTelefonCaption, pnTelefon})
    w->setVisible(right);
  for (QToolButton* b : btnSeiten)
    b->setVisible(right);
  btnTelefonNeu->setVisible(chosen && right && m_displayEnabled);
  btnEmailNeu->setVisible(chosen && right && m_displayEnabled);
  // The edit buttons hide while their in-place editor is open, because the editor lies over the
  // label.
  btnKennwort->setVisible(chosen && right && !PasswortEdit);
  btnHinweis->setVisible(chosen && right && !HinweisEdit);
  btnKennwort->setEnabled(m_displayEnabled);
  btnHinweis->setEnabled(m_displayEnabled);
}

void TDlgEinzelkontaktSelector::SelectActivity(int tab)
{
  // The signal is not blocked, so activityChanged runs just as after a click.
  tcAktivitaet->setCurrentIndex(tab);
}

void TDlgEinzelkontaktSelector::activityChanged(int tab)
{
  static_cast<TEnumerateToStringsFilter*>(SelectorFilter())->ActiveStatus = ActiveStatusOfTab(tab);
  m_activity = tab;
  GlobalState().SetLastUsedFilterIndexInEinzelKontaktSelector(tab);
  // The list is reloaded for the new status, and only then is IsNew reset.
  LoadFromDatabase();
  Selection().IsNew = false;
}

void TDlgEinzelkontaktSelector::choose(int id, const QString& name, bool isNew)
{
  // A client missing from the pick list, such as one just created, is loaded and added.
  if (edSelector->findData(id) < 0) {
    // Listed for the code word and the names as well.
    auto k = std::make_unique<TBOKlientForList>();
    k->SetId(id);
    layer().Execute([&] { layer().Load(*k); });
    // When the load does not find the client, the caller's name is shown instead and the client
    // stays out of m_klienten, so Matching cannot find it.
    const QString text = k->Id() != -1 ? klientText(*k) : name;
    if (k->Id() != -1)
      m_klienten.Add(std::move(k));
    // Blocked so that adding the row does not change the selection; SelectId below does that.
    const QSignalBlocker block(edSelector);
    AddToComboBox(edSelector, id, text);
  }
  Selection().IsNew = isNew;
  SelectId(id);
}

void TDlgEinzelkontaktSelector::Klientensuche()
{
  if (!edSelector->isEnabled())
    return;
  const int id = TDlgKlientenSuche::Execute(this, edSelector);
  if (id != -1)
    choose(id, QString(), false);
  edSelector->setFocus();
}

void TDlgEinzelkontaktSelector::LetzterBetreuer()
{
  if (!ActLetzterBetreuer->isEnabled())
    return;
  // Only the text left of the cursor at the last edit is searched: with "Meier" in the field and
  // the cursor after "Mei" at the last edit, "Mei" is searched.
  const QString typed = edSelector->currentText().left(FLastSelStart);
  const int id = TDlgKlientLetzterBetreuer::SelectKlient(this, typed);
  if (id != -1) {
    choose(id, QString(), false);
  } else {
    // When nothing is chosen, the cursor and selection of the last edit are restored.
    edSelector->lineEdit()->setCursorPosition(FLastSelStart);
    if (FLastSelLength > 0)
      edSelector->lineEdit()->setSelection(FLastSelStart, FLastSelLength);
  }
  edSelector->setFocus();
}

void TDlgEinzelkontaktSelector::Anlegen(bool vollanlage)
{
  if (!(vollanlage ? ActVollanlage : ActSchnellanlage)->isEnabled())
    return;
  // The typed text goes to the creation dialog and is also the name that choose falls back on.
  QString name = edSelector->currentText();
  const int id = TDlgActivateInactiveKlients::CreateNewClientAndGetId(
      this, name, true,
      vollanlage ? TDlgKlientBase::FactoryOf<TDlgKlientStammdaten>()
                 : TDlgKlientBase::FactoryOf<TDlgKlientQuickCreate>());
  if (id == -1) {
    edSelector->setFocus();
    return;
  }
  // A created client is chosen and marked as new.
  choose(id, name, true);
}

void TDlgEinzelkontaktSelector::Stammdaten(int page)
{
  const int id = Selection().SelectedId;
  // value(page) gives null for an index out of range, so a bad page number returns without doing
  // anything.
  if (id == -1 || !ActSeiten.value(page) || !ActSeiten[page]->isEnabled())
    return;
  TDlgKlientStammdaten::Execute(this, id, page);
  // Names and number may have changed: the entry is read again.
  if (const int index = edSelector->findData(id); index >= 0) {
    TBOKlientForList k;
    k.SetId(id);
    layer().Execute([&] { layer().Load(k); });
    if (k.Id() != -1) {
      const QSignalBlocker block(edSelector);
      // The cached list entry is updated as well, so Matching searches the new names.
      if (TBOBase* listed = m_klienten.FindById(id))
        listed->Assign(k);
      edSelector->setItemText(index, klientText(k));
      edSelector->setEditText(klientText(k));
    }
  }
  SelectId(id);
}

void TDlgEinzelkontaktSelector::saveKlient(const std::function<void(TBOKlientShort&)>& change)
{
  TBOKlientShort* k = GetBOKlient();
  // Nothing happens without a loaded client.
  if (!k || k->Id() == -1)
    return;
  try {
    if (!mayEditKlienten())
      throw EUserInterfaceException(QStringLiteral("Sie haben keine Berechtigung, Klientendaten zu ändern."));
    // The change goes to a copy, and the shown client takes it only after the save has succeeded.
    auto changed = k->CloneAs<TBOKlientShort>();
    change(*changed);
    layer().Execute([&] { layer().Save(*changed); });
    k->Assign(*changed);
  } catch (...) {
    UpdateDisplayArea();  // what is stored stays shown
    // The display is reset first, then the error goes on to the caller.
    throw;
  }
  UpdateDisplayArea();
}

void TDlgEinzelkontaktSelector::SetHauptbetreuer(int betreuerId)
{
  // The main counsellor belongs to the client, not to the contact being edited, so it is saved at
  // once.
  saveKlient([betreuerId](TBOKlientShort& k) { k.HauptbetreuerId = betreuerId; });
}

TMySpecialEdit* TDlgEinzelkontaktSelector::openEditor(QLabel* label, QToolButton* button, const QString& text,
                                                      const std::function<void(TBOKlientShort&, const QString&)>& store)
{
  auto* edit = new TMySpecialEdit(this);
  edit->setObjectName(label == lblKennwort ? QStringLiteral("edKennwort") : QStringLiteral("edHinweis"));
  edit->setText(text);
  // The editor lies over the label, 3 pixels higher, and is at least 100 wide or else the label's
  // width plus 10: a label of 60 gives 100, a label of 150 gives 160.
  edit->setGeometry(label->x(), label->y() - 3, qMax(100, label->width() + 10), edit->sizeHint().height());
  LimitToColumn(edit, 255);
  button->hide();
  // The editor is raised above the label and focused, so typing goes straight into it.
  edit->show();
  edit->raise();
  edit->setFocus();
  // The editor goes later, with the handlers that are running now.
  auto done = std::make_shared<bool>(false);
  // finish acts only on its first call: it hides the editor, queues it for deletion, clears its
  // pointer and lets updateActions show the button again.
  auto finish = [this, edit, done] {
    if (*done)
      return false;
    *done = true;
    edit->hide();
    edit->deleteLater();
    if (PasswortEdit == edit)
      PasswortEdit = nullptr;
    if (HinweisEdit == edit)
      HinweisEdit = nullptr;
    updateActions();
    return true;
  };
  edit->OnAccept = [this, edit, finish, store] {
    // The text is read before finish, because finish hides the editor and queues it for deletion.
    const QString typed = edit->text();
    // Only the first accept or cancel counts; an accept after the editor has finished saves
    // nothing.
    if (finish())
      Guarded([&] { saveKlient([&](TBOKlientShort& k) { store(k, typed); }); });
  };
  // Cancel closes the editor without saving.
  edit->OnCancel = [finish] { finish(); };
  return edit;
}

void TDlgEinzelkontaktSelector::EditPasswort()
{
  if (GetBOKlient()->Id() == -1 || !mayEditKlienten() || !m_displayEnabled)
    return;
  // A second editor for the same field is refused with an exception.
  if (PasswortEdit)
    throw EUserInterfaceException(QStringLiteral("PasswortEditor bereits aktiv"));
  PasswortEdit = openEditor(lblKennwort, btnKennwort, GetBOKlient()->Passwort,
                            [](TBOKlientShort& k, const QString& text) { k.Passwort = text; });
}

void TDlgEinzelkontaktSelector::EditHinweis()
{
  if (GetBOKlient()->Id() == -1 || !mayEditKlienten() || !m_displayEnabled)
    return;
  if (HinweisEdit)
    throw EUserInterfaceException(QStringLiteral("HinweisEditor bereits aktiv"));
  HinweisEdit = openEditor(lblHinweis, btnHinweis, GetBOKlient()->Hinweis,
                           [](TBOKlientShort& k, const QString& text) { k.Hinweis = text; });
}

bool TDlgEinzelkontaktSelector::eventFilter(QObject* watched, QEvent* event)
{
  // F3 in the pick list or its line edit is consumed, so the line edit never sees it.
  if ((watched == edSelector || watched == edSelector->lineEdit()) && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_F3) {
    Guarded([this] { Klientensuche(); });
    return true;
  }
  if ((watched == lblKennwort || watched == lblHinweis) && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    // A right click on the code word or the note opens its editor, and the press is consumed.
    Guarded([&] { watched == lblKennwort ? EditPasswort() : EditHinweis(); });
    return true;
  }
  return TDlgSelectorBase::eventFilter(watched, event);
}

// ===========================================================================
// TDlgEinzelkontaktDetail

TDlgEinzelkontaktDetail::TDlgEinzelkontaktDetail(QWidget* owner) : TDlgFeldDetail(owner)
{
  setObjectName(QStringLiteral("DlgEinzelkontaktDetail"));
  edDatum = new QLineEdit(pnFelder);
  edDatum->setObjectName(QStringLiteral("edDatum"));
  SetupDateEdit(edDatum, &m_dateChecker);
  connect(edDatum, &QLineEdit::textChanged, this, [this] { changed(); });
  // The field is sized for a sample one character longer than a shown date.
  PositionManager().AddRule<TPRResizeEdit>(edDatum, QStringLiteral("00.00.00000"));
  AddFeld(QStringLiteral("&Datum"), edDatum);
  edEinheit = AddZahl(QStringLiteral("&Einheit"), "edEinheit", 2);

  // The counsellor, and right of it the button that makes it the client's main counsellor.
  cbBetreuer = AddCombo(QStringLiteral("&Betreuer"), "cbBetreuer", 9);
  ActHauptbetreuer =
      new QAction(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("Als Hauptbetreuer"), this);
  ActHauptbetreuer->setObjectName(QStringLiteral("ActHauptbetreuer"));
  ActHauptbetreuer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  ActHauptbetreuer->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  ActHauptbetreuer->setToolTip(QStringLiteral("Betreuer als Hauptbetreuer definieren (Strg+B)"));
  addAction(ActHauptbetreuer);
  connect(ActHauptbetreuer, &QAction::triggered, this, [this] {
    // The action acts only with a counsellor chosen and a handler set; TDlgEinzelkontakt sets the
    // handler in Initialize.
    if (OnHauptbetreuer && GetSelectedId(cbBetreuer) != -1)
      OnHauptbetreuer(GetSelectedId(cbBetreuer));
  });
  btnHauptbetreuer = new QToolButton(pnFelder);
  btnHauptbetreuer->setObjectName(QStringLiteral("btnHauptbetreuer"));
  btnHauptbetreuer->setDefaultAction(ActHauptbetreuer);
  btnHauptbetreuer->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnHauptbetreuer->setAccessibleName(QStringLiteral("Betreuer als Hauptbetreuer definieren"));
  PositionManager().AddRule<TPRResizeToHint>(btnHauptbetreuer);
  AddFeld(QString(), btnHauptbetreuer);

  cbThema = AddCombo(QStringLiteral("&Thema"), "cbThema", 9);
  cbBeratungsart = AddCombo(QStringLiteral("Be&ratungsart"), "cbBeratungsart", 9);
  cbTermin = AddCombo(QStringLiteral("Ter&min"), "cbTermin", 7);

  // Method and note are editable pick lists: any text may be typed, earlier texts are offered, and
  // every edit marks the detail as changed.
  auto memoBox = [this](const char* name) {
    auto* box = new QComboBox(pnBase);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    LimitToColumn(box->lineEdit(), 200);
    m_autoComplete.RegisterComboBox(box);
    connect(box, &QComboBox::editTextChanged, this, [this] { changed(); });
    PositionManager().AddRule<TPRResizeComboBoxWidth>(box, 20);
    return box;
  };
  cbMethode = memoBox("cbMethode");
  cbAnmerkung = memoBox("cbAnmerkung");
  cbAnmerkung->completer()->setCompletionMode(QCompleter::PopupCompletion);
  lblMethode = new QLabel(QStringLiteral("Methoden && &Inhalt"), pnBase);
  lblMethode->setObjectName(QStringLiteral("lblMethode"));
  lblAnmerkung = new QLabel(QStringLiteral("&Anmerkung"), pnBase);
  lblAnmerkung->setObjectName(QStringLiteral("lblAnmerkung"));
  FinishLayout(nullptr, {{lblMethode, cbMethode}, {lblAnmerkung, cbAnmerkung}});
  PositionManager().AddRule<TPRComboAtLeastItems>(cbTermin, 7, 14);
}

void TDlgEinzelkontaktDetail::LoadFromDatabase()
{
  const QString methode = cbMethode->currentText();
  const QString anmerkung = cbAnmerkung->currentText();
  TDatabaseLayer::Current()->Execute([this] {
    TEnumerateFilterOnlyActiveFilter active;
    // Only active counsellors are loaded into the counsellor list.
    LoadComboBox(TBOBetreuer::StaticClass(), cbBetreuer, &active);
    LoadComboBox(TBOThema::StaticClass(), cbThema);
    LoadComboBox(TBOBeratungsart::StaticClass(), cbBeratungsart);
    LoadComboBox(TBOTerminart::StaticClass(), cbTermin);
    LoadComboBox(TBOLookupMethode::StaticClass(), cbMethode);
    LoadComboBox(TBOLookupAnmerkung::StaticClass(), cbAnmerkung);
  });
  KeepOwnBetreuer(cbBetreuer);
  // A pick list of texts typed before keeps the text typed now.
  cbMethode->setEditText(methode);
  cbAnmerkung->setEditText(anmerkung);
}

QString TDlgEinzelkontaktDetail::Problem() const
{
  // Only the first problem found is returned, starting with the unit; an empty text means there is
  // none.
  if (const QString problem = ZahlFeldProblem({Feld(edEinheit, 0)}); !problem.isEmpty())
    return problem;
  // An empty date and a wrong one get different texts; "abc", for example, is reported as not a
  // valid date.
  if (!DateOrInvalid(edDatum).isValid())
    return edDatum->text().trimmed().isEmpty()
               ? QStringLiteral("Bitte bei „Datum“ ein Datum eintragen.")
               : QStringLiteral("„Datum“ ist kein gültiges Datum: %1").arg(edDatum->text().trimmed());
  if (GetSelectedId(cbBetreuer) == -1)
    return QStringLiteral("Bitte einen Betreuer wählen.");
  if (GetSelectedId(cbThema) == -1)
    return QStringLiteral("Bitte ein Thema wählen.");
  if (GetSelectedId(cbBeratungsart) == -1)
    return QStringLiteral("Bitte eine Beratungsart wählen.");
  if (GetSelectedId(cbTermin) == -1)
    return QStringLiteral("Bitte eine Terminart wählen.");
  // Method must not be blank, while the note may be.
  if (cbMethode->currentText().trimmed().isEmpty())
    return QStringLiteral("Bitte „Methoden & Inhalt“ ausfüllen.");
  return QString();
}

void TDlgEinzelkontaktDetail::FromBOToDisplayArea(const TBOBase& bo)
{
  const auto& k = static_cast<const TBOEinzelkontakt&>(bo);
  SelectInComboBox(cbBetreuer, k.BetreuerId);
  SelectInComboBox(cbThema, k.ThemaId);
  SelectInComboBox(cbBeratungsart, k.BeratungsartId);
  SelectInComboBox(cbTermin, k.TerminartId);
  cbAnmerkung->setEditText(k.Anmerkung);
  // The cursor goes to the start so that a long text shows its beginning.
  cbAnmerkung->lineEdit()->setCursorPosition(0);
  edEinheit->setText(QString::number(k.Einheit));
  edDatum->setText(k.Datum.toString(kDateFormat));
  cbMethode->setEditText(k.Methode);
  cbMethode->lineEdit()->setCursorPosition(0);
  changed();
}

void TDlgEinzelkontaktDetail::FromDisplayAreaToBO(TBOBase& bo)
{
  auto& k = static_cast<TBOEinzelkontakt&>(bo);
  k.BetreuerId = GetSelectedId(cbBetreuer);
  k.ThemaId = GetSelectedId(cbThema);
  k.BeratungsartId = GetSelectedId(cbBeratungsart);
  k.TerminartId = GetSelectedId(cbTermin, 0);
  k.Datum = DateOrInvalid(edDatum);
  k.Einheit = ZahlAusFeld(edEinheit);
  k.Anmerkung = cbAnmerkung->currentText();
  k.Methode = cbMethode->currentText();
}

QWidget* TDlgEinzelkontaktDetail::GetFirstControl() const
{
  return edDatum;
}

void TDlgEinzelkontaktDetail::ClearDisplayArea()
{
  for (QComboBox* box : {cbBetreuer, cbThema, cbBeratungsart, cbTermin})
    box->setCurrentIndex(-1);
  for (QComboBox* box : {cbMethode, cbAnmerkung})
    box->setEditText(QString());
  edDatum->clear();
  edEinheit->clear();
}

void TDlgEinzelkontaktDetail::AfterChange()
{
  if (ActHauptbetreuer)  // the fields are filled before the action exists
    ActHauptbetreuer->setEnabled(IsEditing() && GetSelectedId(cbBetreuer) != -1 &&
                                 GlobalState().Berechtigungen().HasRight(velmora::Right::Klienten));
}

// ===========================================================================
// TDlgEinzelkontakt

TDlgEinzelkontakt::TDlgEinzelkontakt(QWidget* owner) : TDlgColumnSortableBase(owner)
{
  setObjectName(QStringLiteral("DlgEinzelkontakt"));
  setWindowTitle(QStringLiteral("Einzelsitzungen"));
  auto button = [this](const char* name, const char* action, const QString& text, const QString& hint,
                       QStyle::StandardPixmap icon) {
    auto* a = new QAction(style()->standardIcon(icon), text, this);
    a->setObjectName(QString::fromLatin1(action));
    a->setToolTip(hint);
    addAction(a);
    auto* b = new QToolButton(pnButtons);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    return std::pair{b, a};
  };
  std::tie(btnDrucken, ActDrucken) =
      button("btnDrucken", "ActDrucken", QStringLiteral("Drucken..."),
             QStringLiteral("Die Sitzungen des Klienten drucken"), QStyle::SP_DialogSaveButton);
  std::tie(btnVorschau, ActVorschau) =
      button("btnVorschau", "ActVorschau", QStringLiteral("Vorschau..."),
             QStringLiteral("Druckvorschau der Sitzungen des Klienten"), QStyle::SP_FileDialogContentsView);
  // Only printing has a shortcut, and it works anywhere in the page.
  ActDrucken->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  ActDrucken->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(ActDrucken, &QAction::triggered, this, [this] { Guarded([this] { Drucken(); }); });
  connect(ActVorschau, &QAction::triggered, this, [this] { Guarded([this] { Druckvorschau(); }); });
}

void TDlgEinzelkontakt::Initialize()
{
  TDlgColumnSortableBase::Initialize();
  // The chooser's shortcuts work anywhere in the page.
  addActions(KlientSelector()->actions());
  // A main counsellor picked in the detail is saved through the selector, which holds the client.
  KontaktDetail()->OnHauptbetreuer = [this](int betreuerId) {
    Guarded([&] { KlientSelector()->SetHauptbetreuer(betreuerId); });
  };
  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeToHint>(btnDrucken);
  pm.AddRule<TPRResizeToHint>(btnVorschau);
  pm.AddRule<TPRSnapTo>(btnDrucken, TSnapTo::stLeft, 2);
  pm.AddRule<TPRSnapTo>(btnDrucken, TSnapTo::stTop, 2);
  pm.AddRule<TPRPosition>(btnVorschau, TPosition::isRightOf, btnDrucken, 4);
  pm.AddRule<TPRAlignment>(btnVorschau, TAlignment::isTopAlignedWith, btnDrucken);
  pm.AddRule<TPRSurround>(pnButtons, sdVertical, 2);
  // Rules added after the base Initialize take effect only when they are applied.
  pm.ApplyPositionRules();
  // Rights and print actions are set only now, when selector and detail exist.
  UpdateRights();
  updatePrintActions();
}

TDlgEinzelkontaktSelector* TDlgEinzelkontakt::KlientSelector() const
{
  return static_cast<TDlgEinzelkontaktSelector*>(DlgSelector());
}

TDlgEinzelkontaktDetail* TDlgEinzelkontakt::KontaktDetail() const
{
  return static_cast<TDlgEinzelkontaktDetail*>(DlgDetail());
}

const TClassInfo* TDlgEinzelkontakt::GetBOClass() const
{
  return &TBOEinzelkontakt::StaticClass();
}

const TClassInfo& TDlgEinzelkontakt::GetEnumerateFilterClass() const
{
  return TEnumerateForKlientShort::StaticClass();
}

void TDlgEinzelkontakt::SetupGridColumns()
{
  // Every column starts narrow and widens to its caption and cells when the list loads.
  m_gridInfo << TGridColumnInfo::Sorted(
      QStringLiteral("Datum"), [](const TBOBase* a, const TBOBase* b) { return kontakt(a).Datum < kontakt(b).Datum; },
      30);
  TGridColumnInfo einheit = TGridColumnInfo::Sorted(
      QStringLiteral("Einheit"),
      [](const TBOBase* a, const TBOBase* b) { return kontakt(a).Einheit < kontakt(b).Einheit; }, 30);
  einheit.Alignment = Qt::AlignRight;
  m_gridInfo << einheit;
  // Text columns sort by the field that the member pointer names, ignoring case.
  auto text = [this](const QString& caption, QString TBOEinzelkontakt::*field) {
    m_gridInfo << TGridColumnInfo::Sorted(
        caption,
        [field](const TBOBase* a, const TBOBase* b) {
          return (kontakt(a).*field).compare(kontakt(b).*field, Qt::CaseInsensitive) < 0;
        },
        30);
  };
  text(QStringLiteral("Betreuer"), &TBOEinzelkontakt::BetreuerName);
  text(QStringLiteral("Termin"), &TBOEinzelkontakt::TerminartName);
  text(QStringLiteral("Thema"), &TBOEinzelkontakt::ThemaName);
  text(QStringLiteral("Beratungsart"), &TBOEinzelkontakt::BeratungsartName);
  text(QStringLiteral("Methoden"), &TBOEinzelkontakt::Methode);
  text(QStringLiteral("Anmerkung"), &TBOEinzelkontakt::Anmerkung);
  m_sortStatus = {0, false};  // the newest contact first
}

std::unique_ptr<TBOBase> TDlgEinzelkontakt::CreateNewItem(int parentId)
{
  auto k = std::make_unique<TBOEinzelkontakt>();
  k->KlientId = parentId;
  // Without a client, only the client id is set.
  if (parentId == -1)
    return k;
  // The latest contact (the first in the list among equal dates) is taken over.
  const TBOEinzelkontakt* latest = nullptr;
  // Only a strictly later date replaces the one found, so with dates 3, 5, 5 in list order the
  // first 5 wins.
  for (int i = 0; i < m_list.Count(); ++i)
    if (const auto* c = m_list.At<TBOEinzelkontakt>(i); !latest || c->Datum > latest->Datum)
      latest = c;
  if (latest) {
    // Counsellor, topic, kind, unit and appointment kind are copied; method and note are not.
    k->BetreuerId = latest->BetreuerId;
    k->ThemaId = latest->ThemaId;
    k->BeratungsartId = latest->BeratungsartId;
    k->Einheit = latest->Einheit;
    k->TerminartId = latest->TerminartId;
    // The date is the one saved last in this page, or today before the first save.
    k->Datum = FLastUsedDate.isValid() ? FLastUsedDate : QDate::currentDate();
  } else {
    // With no contact yet, the client supplies the values: its main counsellor, one unit, and its
    // creation date or today.
    const TBOKlientShort* klient = KlientSelector()->GetBOKlient();
    k->BetreuerId = klient->HauptbetreuerId;
    k->Einheit = 1;
    k->Datum = klient->AnlageDatum.isValid() ? klient->AnlageDatum : QDate::currentDate();
    TEnumerateByIsStandard standard;
    TBOList kinds;
    layer().Execute([&] { layer().EnumerateFiltered(TBOTerminart::StaticClass(), &standard, kinds, &currentUser()); });
    // The appointment kind is the first standard kind found, or -1 when there is none.
    k->TerminartId = kinds.IsEmpty() ? -1 : kinds.Items(0)->Id();
  }
  // A user restricted to the own contacts records them for the own counsellor.
  if (const TBOAnwender& user = currentUser(); user.IstEingeschraenkt)
    k->BetreuerId = user.BetreuerId;
  // When the program's default for methods is set, the field is prefilled.
  if (GlobalState().MethodenInhalteDefault())
    k->Methode = QStringLiteral("Keine Angabe");
  return k;
}

std::unique_ptr<TDlgDetailBase> TDlgEinzelkontakt::CreateDetailDialog()
{
  auto detail = std::make_unique<TDlgEinzelkontaktDetail>(this);
  detail->SetInternalBO(std::make_unique<TBOEinzelkontakt>());
  return detail;
}

std::unique_ptr<TDlgSelectorBase> TDlgEinzelkontakt::CreateSelector()
{
  return std::make_unique<TDlgEinzelkontaktSelector>(this);
}

QString TDlgEinzelkontakt::GetCellText(const TBOBase& bo, int column) const
{
  const auto& k = static_cast<const TBOEinzelkontakt&>(bo);
  // The indexes follow the order in which SetupGridColumns adds the columns, so the two must
  // change together.
  switch (column) {
    case 0: return k.Datum.toString(kDateFormat);
    case 1: return QString::number(k.Einheit);
    case 2: return k.BetreuerName;
    case 3: return k.TerminartName;
    case 4: return k.ThemaName;
    case 5: return k.BeratungsartName;
    case 6: return k.Methode;
    case 7: return k.Anmerkung;
  }
  return QString();
}

void TDlgEinzelkontakt::SetInputStatus(InputStatus status)
{
  TDlgColumnSortableBase::SetInputStatus(status);
  // Another client can be chosen only while browsing; the detail edits while a contact is edited
  // or created.
  KlientSelector()->SetDisplayEnabled(status == isBrowsing);
  KontaktDetail()->SetEditing(status == isEditing || status == isNew);
  updatePrintActions();
}

void TDlgEinzelkontakt::UpdateRights()
{
  TDlgColumnSortableBase::UpdateRights();
  updatePrintActions();
}

void TDlgEinzelkontakt::SaveToDatabase(TBOBase& bo)
{
  TDlgColumnSortableBase::SaveToDatabase(bo);
  // Remembered as the date of the next new contact.
  FLastUsedDate = static_cast<const TBOEinzelkontakt&>(bo).Datum;
  // Notes and methods typed just now join the pick lists.
  Guarded([this] { KontaktDetail()->LoadFromDatabase(); });
}

void TDlgEinzelkontakt::SelectorChanged(const TSelectionInfo& selection)
{
  TDlgColumnSortableBase::SelectorChanged(selection);
  updatePrintActions();
}

void TDlgEinzelkontakt::updatePrintActions()
{
  // This may run before the actions or the selector exist, and does nothing then.
  if (!ActDrucken || !DlgSelector())
    return;
  const TBOKlientShort* klient = KlientSelector()->GetBOKlient();
  // Printing is possible only while browsing with a client that is loaded and selected.
  const bool enabled = InputStatusValue() == isBrowsing && klient && klient->Id() != -1 &&
                       KlientSelector()->Selection().SelectedId != -1;
  ActDrucken->setEnabled(enabled);
  ActVorschau->setEnabled(enabled);
}

void TDlgEinzelkontakt::preparePrinter(QPrinter& printer)
{
  // A4 portrait with 15 mm margins at the sides and 12 mm at top and bottom, at 300 dpi.
  printer.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 12, 15, 12), QPageLayout::Millimeter));
  printer.setResolution(300);
}

void TDlgEinzelkontakt::Drucken()
{
  if (!ActDrucken->isEnabled())
    return;
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer);
  printer.setDocName(QStringLiteral("Einzelsitzungen %1").arg(KlientSelector()->GetBOKlient()->Name));
  if (printer.outputFormat() == QPrinter::PdfFormat && printer.outputFileName().isEmpty()) {
    // Without a printer the PDF file is the destination the dialog offers.
    QString name = printer.docName();
    // Characters not allowed in file names become "-", so a slash in the client's name does not
    // add a folder.
    name.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    printer.setOutputFileName(QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                  .filePath(name + QStringLiteral(".pdf")));
  }
  QPrintDialog dialog(&printer, this);
  dialog.setWindowTitle(QStringLiteral("Sitzungen drucken"));
  if (dialog.exec() != QDialog::Accepted)
    return;
  // The resolution is set again after the dialog, so the output keeps 300 dpi whatever printer was
  // chosen.
  printer.setResolution(300);
  PrintKlient(printer);
}

void TDlgEinzelkontakt::Druckvorschau()
{
  if (!ActVorschau->isEnabled())
    return;
  QPrinter printer(QPrinter::HighResolution);
  preparePrinter(printer);
  QPrintPreviewDialog preview(&printer, this);
  preview.setWindowTitle(QStringLiteral("Druckvorschau"));
  // The preview calls PrintKlient each time it needs the pages drawn.
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* p) { Guarded([&] { PrintKlient(*p); }); });
  preview.exec();
}

void TDlgEinzelkontakt::PrintKlient(QPrinter& printer)
{
  const TBOKlientShort* selected = KlientSelector()->GetBOKlient();
  if (!selected || selected->Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Kein Klient ausgewählt."));
  // Client and contacts are loaded again, all contacts whatever their status, so the print shows
  // what is stored rather than what the page shows.
  TBOKlientShort klient;
  klient.SetId(selected->Id());
  TEnumerateForKlientShort filter;
  filter.CreateInit(&klient, TActiveStatus::asAll);
  TBOList kontakte;
  layer().Execute([&] {
    layer().Load(klient);
    layer().EnumerateFiltered(TBOEinzelkontakt::StaticClass(), &filter, kontakte, &currentUser());
  });
  // Load leaves the id at -1 when the client no longer exists.
  if (klient.Id() == -1)
    throw EUserInterfaceException(QStringLiteral("Der Klient ist nicht mehr gespeichert."));

  TPagePrinter p(&printer);
  // A long text wraps between its words; the caption stays with the first word.
  auto printText = [&p](const QString& caption, const QString& text) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) {
      p.Print(caption);
      return;
    }
    // Caption "Thema: " with text "Stress  im Beruf" prints "Thema: Stress ", "im ", "Beruf ", and
    // the double space vanishes.
    p.Print(caption + words.first() + QLatin1Char(' '));
    for (qsizetype i = 1; i < words.size(); ++i)
      p.Print(words[i] + QLatin1Char(' '));
  };
  p.StartPrint();
  p.Print(klient.Name, &p.Big());
  p.Line();
  p.Print(QStringLiteral("Geburtsdatum: %1   ").arg(klient.Geburtsdatum.toString(kDateFormat)));
  p.Print(QStringLiteral("Kennwort: %1").arg(klient.Passwort));
  p.NewLine();
  for (const auto& [caption, text] :
       {std::pair{QStringLiteral("Telefon: "), klient.Telefon}, std::pair{QStringLiteral("Email: "), klient.Email}}) {
    p.Print(caption);
    // Telephone and e-mail may hold several lines; each is trimmed and printed on one line, two
    // spaces apart.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      p.Print(line.trimmed() + QStringLiteral("  "));
    p.NewLine();
  }
  switch (klient.StudienStatus) {
    case TStudienstatus::ssWerber: p.Print(QStringLiteral("Studienwerber")); break;
    case TStudienstatus::ssStudent:
      printText(QStringLiteral("%1 Semester: ").arg(SemesterCount(klient.StudiumBeginn)), klient.Hauptrichtung);
      break;
    case TStudienstatus::ssFertig: printText(QStringLiteral("Fertig: "), klient.Hauptrichtung); break;
    case TStudienstatus::ssUnbekannterStudent: p.Print(QStringLiteral("Stud. ohne weitere Angaben")); break;
  }
  p.NewLine();
  p.Line();
  for (int i = 0; i < kontakte.Count(); ++i) {
    const auto& k = *kontakte.At<TBOEinzelkontakt>(i);
    p.Print(QStringLiteral("%1:   ").arg(i + 1));
    // The date is padded to 10 characters and the unit to 3, so the columns line up.
    p.Print(QStringLiteral("%1 ").arg(k.Datum.toString(kDateFormat), 10));
    p.Print(QStringLiteral("%1 ").arg(k.Einheit, 3));
    printText(QStringLiteral("  Termin: "), k.TerminartName);
    printText(QStringLiteral("  Betreuer: "), k.BetreuerName);
    printText(QStringLiteral("  Beratungsart: "), k.BeratungsartName);
    printText(QStringLiteral("  Thema: "), k.ThemaName);
    printText(QStringLiteral("  Methoden: "), k.Methode);
    printText(QStringLiteral("  Anmerkung: "), k.Anmerkung);
    p.Line();
    // A new page starts when fewer than 6 lines are left and more contacts follow, so a contact is
    // not begun at the foot of a page.
    if (p.LinesAvailable() < 6 && i + 1 < kontakte.Count())
      p.NewPage();
  }
  p.PrintComplete();
}

/*
 * Builds two modal password dialogs on TDlgBase: the login, and the password change for the
 * current user. The login picks its mode once in the constructor from NeedsFirstAdministrator on
 * the current database layer; while the database has no user it creates the first administrator
 * and then logs in with the same values. That one flag sets the button caption, shows the hint and
 * repeat row, and tightens both updateButton and TryLogIn. The default button runs TryLogIn inside
 * Guarded and accepts only on true; a successful login puts the user into the global state through
 * SetCurrentUser. The change dialog hands old and new text to ChangePassword and warns whenever it
 * returns false.
 */
#include "Framework/App/DlgLogIn.h"

#include "BusinessObjects/BOAnwender.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Login.h"

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shared by both dialogs: a masked field with the given object name, limited through LimitToColumn
// to 30, the same limit the user name field gets.
QLineEdit* passwordEdit(QWidget* parent, const char* name)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setEchoMode(QLineEdit::Password);
  LimitToColumn(e, 30);
  return e;
}

}  // namespace

TDlgLogIn::TDlgLogIn(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgLogIn"));
  setWindowTitle(QStringLiteral("Velmora Anmeldung"));
  setModal(true);
  // Decided once at construction; every mode-dependent step below and in updateButton and TryLogIn
  // reads this flag, so the dialog keeps its mode while it is open.
  m_firstAdmin = velmora::NeedsFirstAdministrator(*TDatabaseLayer::Current());

  edUsername = new QLineEdit(this);
  edUsername->setObjectName(QStringLiteral("edUsername"));
  LimitToColumn(edUsername, 30);
  edPassword = passwordEdit(this, "edPassword");
  edPasswordRepeat = passwordEdit(this, "edPasswordRepeat");
  btnLogIn =
      new QPushButton(m_firstAdmin ? QStringLiteral("Administrator &anlegen") : QStringLiteral("An&melden"), this);
  btnLogIn->setObjectName(QStringLiteral("btnLogIn"));
  btnLogIn->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));

  auto* form = new QFormLayout;
  m_hint = new QLabel(QStringLiteral("Die Datenbank hat noch keinen Anwender. Legen Sie den ersten Administrator an; "
                                     "er erhält alle Rechte."),
                      this);
  m_hint->setWordWrap(true);
  // The hint, the repeat label and its field exist in both modes but are shown only in
  // first-administrator mode, so the needed height differs; customEvent fits the height to what is
  // visible.
  m_hint->setVisible(m_firstAdmin);
  auto* lblName = new QLabel(QStringLiteral("&Benutzername"), this);
  lblName->setBuddy(edUsername);
  auto* lblPassword = new QLabel(QStringLiteral("&Kennwort"), this);
  lblPassword->setBuddy(edPassword);
  m_lblRepeat = new QLabel(QStringLiteral("Kennwort &wiederholen"), this);
  m_lblRepeat->setBuddy(edPasswordRepeat);
  form->addRow(lblName, edUsername);
  form->addRow(lblPassword, edPassword);
  form->addRow(m_lblRepeat, edPasswordRepeat);
  m_lblRepeat->setVisible(m_firstAdmin);
  edPasswordRepeat->setVisible(m_firstAdmin);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnLogIn);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_hint);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // No fixed minimum width: it would keep the layout from growing the window with the font.
  resize(qMax(360, sizeHint().width()), sizeHint().height());

  // Any keystroke in any of the three fields re-evaluates whether the button may be pressed.
  connect(edUsername, &QLineEdit::textChanged, this, [this] { updateButton(); });
  connect(edPassword, &QLineEdit::textChanged, this, [this] { updateButton(); });
  connect(edPasswordRepeat, &QLineEdit::textChanged, this, [this] { updateButton(); });
  connect(btnLogIn, &QPushButton::clicked, this, [this] {
    bool loggedIn = false;
    // loggedIn is set only when TryLogIn returns, so unless it returns true the dialog stays open
    // for another attempt.
    Guarded([&] { loggedIn = TryLogIn(); });
    if (loggedIn)
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // In normal mode the last used name is prefilled, so FirstTimeFullyVisible puts focus into the
  // password; the first administrator starts with an empty name.
  if (!m_firstAdmin)
    edUsername->setText(GlobalState().LastUsername());
  // Sets the initial state explicitly, because with an empty name no textChanged fires and the
  // button must start disabled.
  updateButton();
}

// Wherever it stood last time, the login opens centred over the main window,
// as high as its rows need (the first administrator's has two more).
void TDlgLogIn::customEvent(QEvent* event)
{
  TDlgBase::customEvent(event);
  if ((event->type() == AfterShowEvent() || event->type() == FirstFullyVisibleEvent()) && parentWidget()) {
    const QLayout* l = layout();
    // The word-wrapped hint makes the height depend on the width, so totalHeightForWidth is used
    // when the layout reports it; otherwise the size hint's height applies.
    resize(width(), l->hasHeightForWidth() ? l->totalHeightForWidth(width()) : l->totalSizeHint().height());
    QRect frame = frameGeometry();
    // Centres on the parent's top-level window frame, not on the parent widget itself.
    frame.moveCenter(parentWidget()->window()->frameGeometry().center());
    move(frame.topLeft());
  }
}

void TDlgLogIn::FirstTimeFullyVisible()
{
  if (edUsername->text().isEmpty())
    edUsername->setFocus();
  else
    edPassword->setFocus();
}

void TDlgLogIn::updateButton()
{
  // Names of only blanks keep the button disabled; in first-administrator mode the password must
  // also be non-empty and equal to the repeat, so "abc" against "abd" keeps it off.
  bool ok = !edUsername->text().trimmed().isEmpty();
  if (m_firstAdmin)
    ok = ok && !edPassword->text().isEmpty() && edPassword->text() == edPasswordRepeat->text();
  btnLogIn->setEnabled(ok);
}

bool TDlgLogIn::TryLogIn()
{
  TDatabaseLayer& layer = *TDatabaseLayer::Current();
  TGlobalState& gs = GlobalState();
  if (m_firstAdmin) {
    // Repeats the button's check because TryLogIn is public and can be called without the button.
    if (edPassword->text() != edPasswordRepeat->text())
      return false;
    // After creating the administrator the code falls through to the normal authentication with
    // the same typed values, so the new administrator is logged in at once.
    velmora::CreateFirstAdministrator(layer, edUsername->text().trimmed(), edPassword->text());
  }
  std::unique_ptr<TBOAnwender> user = velmora::Authenticate(layer, edUsername->text(), edPassword->text());
  if (user) {
    gs.SetCurrentUser(user.get());
    return true;
  }
  // A failed attempt also clears any user who was current before, so afterwards nobody is logged
  // in.
  gs.SetCurrentUser(nullptr);
  QMessageBox::critical(this, windowTitle(), QStringLiteral("Anwendername / Kennwort ist falsch."));
  return false;
}

// ---------------------------------------------------------------------------

TDlgChangePassword::TDlgChangePassword(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgChangePassword"));
  setWindowTitle(QStringLiteral("Kennwort ändern"));
  setModal(true);
  edOldPassword = passwordEdit(this, "edOldPassword");
  edNewPassword = passwordEdit(this, "edNewPassword");
  edRepeat = passwordEdit(this, "edRepeat");
  btnChange = new QPushButton(QStringLiteral("Ä&ndern"), this);
  btnChange->setObjectName(QStringLiteral("btnChange"));
  btnChange->setDefault(true);
  auto* btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  auto* form = new QFormLayout;
  auto row = [&](const QString& caption, QLineEdit* edit) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(edit);
    form->addRow(label, edit);
  };
  row(QStringLiteral("&Bisheriges Kennwort"), edOldPassword);
  row(QStringLiteral("Neues &Kennwort"), edNewPassword);
  row(QStringLiteral("&Wiederholung des Kennwortes"), edRepeat);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnChange);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // Only new and repeat are compared: empty equals empty, so the button starts enabled, and the
  // old password is judged by ChangePassword alone.
  auto update = [this] { btnChange->setEnabled(edNewPassword->text() == edRepeat->text()); };
  connect(edNewPassword, &QLineEdit::textChanged, this, update);
  connect(edRepeat, &QLineEdit::textChanged, this, update);
  connect(btnChange, &QPushButton::clicked, this, [this] {
    if (TryChange())
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  update();
}

bool TDlgChangePassword::TryChange()
{
  bool changed = false;
  // changed stays false unless ChangePassword returns true, and the warning below appears in every
  // other case.
  Guarded([&] {
    changed = velmora::ChangePassword(*TDatabaseLayer::Current(), GlobalState().AktuellerAnwender(),
                                      edOldPassword->text(), edNewPassword->text());
  });
  if (!changed)
    QMessageBox::warning(this, windowTitle(), QStringLiteral("Das Kennwort wurde nicht geändert."));
  return changed;
}

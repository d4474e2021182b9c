/*
 * Edits the database connection settings and the autobackup folder held in the global state. The
 * dialog opens with the stored values, but the stored password goes only into m_keptPassword. An
 * empty password field stands for that password and a typed one replaces it, as effectivePassword
 * resolves. Test connects a separate TDMMain built from the field values, while Übernehmen and Ok
 * write the fields to the global state. Import and Export read or write username, password, path
 * and server as key=value lines, coding the first two with the state's credential key, and report
 * file failures as EUserInterfaceException.
 */
#include "Framework/App/DlgDBConfig.h"

#include "Framework/Base/CredentialCoding.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/SettingsFolder.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>
#include <QToolButton>

using namespace velmora;

namespace {

// An edit with a "..." button; the button is named for those who cannot see the row it belongs to.
QWidget* withButton(QWidget* parent, QLineEdit* edit, const QString& caption, const QString& name, QToolButton** button)
{
  // Without margins, the edit and its button line up with the plain edits of the form.
  auto* box = new QWidget(parent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(edit, 1);
  *button = new QToolButton(box);
  (*button)->setText(caption);
  (*button)->setAccessibleName(name);
  (*button)->setToolTip(name);
  // The caller gets the button through the out parameter to connect its click, and puts the
  // returned box into the form.
  row->addWidget(*button);
  return box;
}

}  // namespace

TDlgDBConfig::TDlgDBConfig(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgDBConfig"));
  setWindowTitle(QStringLiteral("Datenbankkonfiguration"));
  setModal(true);

  edDBServer = new QLineEdit(this);
  edDBServer->setObjectName(QStringLiteral("edDBServer"));
  edDBPath = new QLineEdit(this);
  edDBPath->setObjectName(QStringLiteral("edDBPath"));
  edDBUsername = new QLineEdit(this);
  edDBUsername->setObjectName(QStringLiteral("edDBUsername"));
  edDBPassword = new QLineEdit(this);
  edDBPassword->setObjectName(QStringLiteral("edDBPassword"));
  edDBPassword->setEchoMode(QLineEdit::Password);
  edAutobackFolder = new QLineEdit(this);
  edAutobackFolder->setObjectName(QStringLiteral("edAutobackFolder"));
  edNoSpacesInAutobackupName = new QCheckBox(QStringLiteral("Keine Leerzeichen in Autobackup-Name"), this);
  edNoSpacesInAutobackupName->setObjectName(QStringLiteral("edNoSpacesInAutobackupName"));
  m_passwordHint = new QLabel(this);
  m_passwordHint->setWordWrap(true);
  QFont small = m_passwordHint->font();
  small.setItalic(true);
  m_passwordHint->setFont(small);

  QToolButton* btnBrowseDb = nullptr;
  QToolButton* btnBrowseFolder = nullptr;
  auto* form = new QFormLayout;
  // The buddy can differ from the field: in the rows with a "..." button the field is the wrapper
  // box, while the label's shortcut must focus the edit inside it.
  auto row = [&](const QString& caption, QWidget* field, QWidget* buddy) {
    auto* label = new QLabel(caption, this);
    label->setBuddy(buddy);
    form->addRow(label, field);
  };
  row(QStringLiteral("Datenbank&server"), edDBServer, edDBServer);
  row(QStringLiteral("Datenbank&pfad"),
      withButton(this, edDBPath, QStringLiteral("..."), QStringLiteral("Datenbankdatei wählen"), &btnBrowseDb),
      edDBPath);
  row(QStringLiteral("&Username"), edDBUsername, edDBUsername);
  row(QStringLiteral("&Passwort"), edDBPassword, edDBPassword);
  // The hint row has no label and sits directly under the password field.
  form->addRow(QString(), m_passwordHint);
  row(QStringLiteral("Pfad für &Autobackupdateien"),
      withButton(this, edAutobackFolder, QStringLiteral("..."),
                 QStringLiteral("Ordner für automatische Sicherungen wählen"), &btnBrowseFolder),
      edAutobackFolder);
  form->addRow(QString(), edNoSpacesInAutobackupName);

  auto button = [this](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // With autoDefault off on every button, Ok, which is set as default below, is the one Enter
    // presses.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* btnTest = button(QStringLiteral("&Test"), "btnTest");
  QPushButton* btnImport = button(QStringLiteral("&Importieren"), "btnImport");
  QPushButton* btnExport = button(QStringLiteral("&Exportieren"), "btnExport");
  QPushButton* btnAccept = button(QStringLiteral("Ü&bernehmen"), "btnUebernehmen");
  QPushButton* btnOk = button(QStringLiteral("O&k"), "btnOk");
  btnOk->setDefault(true);
  QPushButton* btnCancel = button(QStringLiteral("Abbrechen"), "btnCancel");

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btnTest, btnImport, btnExport})
    buttons->addWidget(b);
  buttons->addStretch(1);
  for (QPushButton* b : {btnAccept, btnOk, btnCancel})
    buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // No fixed minimum width: it would keep the layout from growing the window with the font.
  resize(qMax(560, sizeHint().width()), sizeHint().height());

  // Test reports through its own message boxes, so unlike the other actions it is not wrapped in
  // Guarded.
  connect(btnTest, &QPushButton::clicked, this, [this] { test(); });
  connect(btnImport, &QPushButton::clicked, this, [this] { Guarded([this] { import(); }); });
  connect(btnExport, &QPushButton::clicked, this, [this] { Guarded([this] { exportFile(); }); });
  connect(btnAccept, &QPushButton::clicked, this, [this] { Guarded([this] { Accept(); }); });
  // Ok closes the dialog only when Guarded reports that Accept succeeded; otherwise the dialog
  // stays open with the entered values.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    if (Guarded([this] { Accept(); }))
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnBrowseDb, &QToolButton::clicked, this, [this] { browseDatabase(); });
  connect(btnBrowseFolder, &QToolButton::clicked, this, [this] { browseFolder(); });
  // Typing or clearing the password refreshes the hint beneath the field.
  connect(edDBPassword, &QLineEdit::textChanged, this, [this] { updatePasswordHint(); });

  // Opening: the stored settings; the password stays out of the field.
  const TGlobalState& gs = GlobalState();
  edDBServer->setText(gs.DBServer());
  edDBUsername->setText(gs.DBUsername());
  edDBPath->setText(gs.DBPath());
  edAutobackFolder->setText(gs.AutobackupFolder());
  edNoSpacesInAutobackupName->setChecked(gs.AutoBackUpStripSpaces());
  // The stored password is kept aside, so the field starts empty and the hint tells whether a
  // password is stored.
  m_keptPassword = gs.DBPassword();
  updatePasswordHint();
  edDBServer->setFocus();
}

QString TDlgDBConfig::effectivePassword() const
{
  // Example: with "abc" stored, an empty field gives "abc" and a field holding "xyz" gives "xyz".
  return edDBPassword->text().isEmpty() ? m_keptPassword : edDBPassword->text();
}

void TDlgDBConfig::updatePasswordHint()
{
  // The hint covers three cases in this order: a typed password, no stored password, a stored
  // password being kept.
  if (!edDBPassword->text().isEmpty())
    m_passwordHint->setText(QStringLiteral("Das eingegebene Kennwort wird verwendet."));
  else if (m_keptPassword.isEmpty())
    m_passwordHint->setText(QStringLiteral("Es ist kein Kennwort gespeichert."));
  else
    m_passwordHint->setText(QStringLiteral("Leer lassen, um das gespeicherte Kennwort beizubehalten."));
}

QString TDlgDBConfig::TryConnection() const
{
  // The probe is a fresh TDMMain set up from the trimmed field values rather than from the global
  // state, so testing stores nothing.
  TDMMain probe;
  probe.SetDBUsername(edDBUsername->text().trimmed());
  probe.SetDBPassword(effectivePassword().trimmed());
  probe.SetDBServername(edDBServer->text().trimmed());
  probe.SetDBPath(edDBPath->text().trimmed());
  try {
    probe.Connect();
    probe.Disconnect();
  } catch (const std::exception& e) {
    return exceptionText(e);
  }
  return QString();
}

void TDlgDBConfig::test()
{
  const QString error = TryConnection();
  if (error.isEmpty())
    QMessageBox::information(this, windowTitle(), QStringLiteral("Verbindung konnte hergestellt werden."));
  else
    QMessageBox::critical(
        this, windowTitle(),
        QStringLiteral("Die Verbindung konnte nicht hergestellt werden. Es gab folgenden Fehler:\r\n") + error);
}

void TDlgDBConfig::Accept()
{
  TGlobalState& gs = GlobalState();
  // The fields go to the global state as typed, without trimming.
  gs.SetDBUsername(edDBUsername->text());
  gs.SetDBPassword(effectivePassword());
  gs.SetDBPath(edDBPath->text());
  gs.SetDBServer(edDBServer->text());
  gs.SetAutobackupFolder(edAutobackFolder->text());
  gs.SetAutoBackUpStripSpaces(edNoSpacesInAutobackupName->isChecked());
  // The saved password becomes the kept one and the field is cleared, so a later empty field keeps
  // this password.
  m_keptPassword = effectivePassword();
  edDBPassword->clear();
  updatePasswordHint();
}

void TDlgDBConfig::ImportFrom(const QString& file)
{
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
    throw EUserInterfaceException(
        QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(file, f.errorString()));
  QHash<QString, QString> values;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only lines with an '=' after at least one character count. Keys are trimmed and lowercased,
    // so "DBUsername" written by ExportTo matches "dbusername"; a repeated key keeps its last
    // value.
    if (eq > 0)
      values.insert(line.left(eq).trimmed().toLower(), line.mid(eq + 1).trimmed());
  }
  const credentials::Key key = GlobalState().CredentialKey();
  // A missing key yields an empty string. Username and password are decoded with the credential
  // key, path and server are read as plain text, and the autobackup settings stay untouched.
  edDBUsername->setText(credentials::Decode(values.value(QStringLiteral("dbusername")), key));
  // The imported password goes into m_keptPassword rather than the field, so effectivePassword
  // returns it while the field stays empty.
  m_keptPassword = credentials::Decode(values.value(QStringLiteral("dbpassword")), key);
  edDBPassword->clear();
  edDBPath->setText(values.value(QStringLiteral("dbpath")));
  edDBServer->setText(values.value(QStringLiteral("dbserver")));
  // This line comes after the clear, so it replaces any hint that clearing the field produced.
  m_passwordHint->setText(QStringLiteral("Das Kennwort aus der importierten Datei wird verwendet."));
}

void TDlgDBConfig::ExportTo(const QString& file) const
{
  const credentials::Key key = GlobalState().CredentialKey();
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves an existing file as it was.
  QSaveFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
    throw EUserInterfaceException(
        QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(file, f.errorString()));
  // Only the owner may read or write the exported file.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // The four keys match what ImportFrom looks up. Only username and password are encoded, and the
  // effective password is exported, so an empty field exports the kept one.
  const QString text = QStringLiteral("DBUsername=%1\nDBPassword=%2\nDBPath=%3\nDBServer=%4\n")
                           .arg(credentials::Encode(edDBUsername->text(), key),
                                credentials::Encode(effectivePassword(), key), edDBPath->text(), edDBServer->text());
  f.write(text.toUtf8());
  if (!f.commit())
    throw EUserInterfaceException(
        QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(file, f.errorString()));
}

void TDlgDBConfig::import()
{
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Datenbankzugriff importieren"), QString(),
                                                    QStringLiteral("Alle Dateien (*)"));
  // A cancelled file dialog returns an empty name, and then nothing is imported.
  if (!file.isEmpty())
    ImportFrom(file);
}

void TDlgDBConfig::exportFile()
{
  // The save dialog starts in the user's documents folder; a cancelled dialog writes nothing.
  const QString file =
      QFileDialog::getSaveFileName(this, QStringLiteral("Datenbankzugriff exportieren"),
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
  if (!file.isEmpty())
    ExportTo(file);
}

void TDlgDBConfig::browseDatabase()
{
  // The open dialog starts from the current path and lists .fdb and .gdb files first; a cancelled
  // choice leaves the path unchanged.
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Datenbank wählen"), edDBPath->text(),
                                   QStringLiteral("Firebird-Datenbanken (*.fdb *.gdb);;Alle Dateien (*)"));
  if (!file.isEmpty())
    edDBPath->setText(file);
}

void TDlgDBConfig::browseFolder()
{
  // The folder dialog starts at the current folder; a cancelled choice leaves the field unchanged.
  const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Ordner für automatische Sicherungen"),
                                                           edAutobackFolder->text());
  if (!folder.isEmpty())
    edAutobackFolder->setText(folder);
}

/*
 * Builds the program information page: two centred title labels, a form with the program and
 * database version, and a button that lists the libraries in use. The program version is fixed at
 * construction. The database label starts empty and is filled by LoadFromDatabase, which reads the
 * current connection each time it runs.
 */
#include "Framework/App/DlgProgrammInfo.h"

#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbEnvironment.h"
#include "Persistence/Firebird/FbError.h"

#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

TDlgProgrammInfo::TDlgProgrammInfo(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgProgrammInfo"));

  auto* layout = new QVBoxLayout(this);
  // The stretch of 1 here against 2 at the end puts the content above the vertical centre, with a
  // third of the free space above it and two thirds below.
  layout->addStretch(1);

  auto* title = new QLabel(QStringLiteral("Verwaltungsprogramm für die "), this);
  title->setObjectName(QStringLiteral("lblTitel"));
  auto* centre = new QLabel(QStringLiteral("Orvanum"), this);
  centre->setObjectName(QStringLiteral("lblZentrum"));
  // The title stays the standard size larger than the text, whatever size the user chose.
  for (QLabel* l : {title, centre}) {
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(l == centre);
    l->setFont(f);
    PositionManager().AddRule<TPRAdjustFontSize>(l, DefaultFontSize());
    layout->addWidget(l);
  }
  // Applied once, after both labels carry their rule.
  PositionManager().ApplyPositionRules();
  layout->addSpacing(24);

  auto* form = new QFormLayout;
  form->setFormAlignment(Qt::AlignHCenter);
  m_lblProgrammVersion = new QLabel(ProgramVersion(), this);
  m_lblProgrammVersion->setObjectName(QStringLiteral("lblProgrammversion"));
  m_lblDatenbankVersion = new QLabel(this);
  m_lblDatenbankVersion->setObjectName(QStringLiteral("lblDatenbankversion"));
  form->addRow(QStringLiteral("Programmversion"), m_lblProgrammVersion);
  form->addRow(QStringLiteral("Datenbankversion"), m_lblDatenbankVersion);
  auto* centred = new QHBoxLayout;
  centred->addStretch(1);
  centred->addLayout(form);
  centred->addStretch(1);
  layout->addLayout(centred);
  layout->addSpacing(16);

  auto* btnLibraries = new QPushButton(QStringLiteral("Bibliotheken"), this);
  btnLibraries->setObjectName(QStringLiteral("btnBibliotheken"));
  // Keeps the button from becoming the dialog's default button when it has focus.
  btnLibraries->setAutoDefault(false);
  connect(btnLibraries, &QPushButton::clicked, this, [this] { showLibraries(); });
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(btnLibraries);
  row->addStretch(1);
  layout->addLayout(row);
  layout->addStretch(2);
}

QString TDlgProgrammInfo::ProgramVersion() const
{
  return QStringLiteral(VELMORA_VERSION);
}

QString TDlgProgrammInfo::DatabaseVersion() const
{
  TDMMain* dm = GlobalState().DMMain();
  TDatabaseLayer* layer = TDatabaseLayer::Current();
  // All three are checked before the layer is asked, so a page shown before login or after a lost
  // connection reads "keine Verbindung" instead.
  if (!dm || !dm->IsConnected() || !layer)
    return QStringLiteral("keine Verbindung");
  return layer->GetDatabaseVersionString();
}

void TDlgProgrammInfo::LoadFromDatabase()
{
  m_lblDatenbankVersion->setText(DatabaseVersion());
}

void TDlgProgrammInfo::showLibraries()
{
  // The three arguments fill %1, %2 and %3 in that order.
  QMessageBox::information(this, QStringLiteral("Bibliotheken"),
                           QStringLiteral("Velmora %1 verwendet:\n\nQt %2\nFirebird-Client %3")
                               .arg(ProgramVersion(), QString::fromLatin1(qVersion()), fb::clientLibraryVersion()));
}

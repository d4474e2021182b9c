/*
 * Lets the user pick an export template from a folder. The folder is created when missing, and its
 * readable .xlsx files are listed in German text order, with numbers in names compared by value.
 * Old .xls files are only counted in a hint line below the list. Choose is the usual path: it
 * creates the dialog, sets the folder, runs it modally and returns the folder joined with the
 * selected name. The select button is enabled only while a row is current, and a click or a double
 * click accepts only then.
 */
#include "UserInterface/DlgSelectExportVorlage.h"

#include "Framework/Base/Exceptions.h"

#include <QCollator>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <algorithm>

namespace {

// The buttons of a column get the width of the widest.
class TPRSameWidth : public TPRBase {
public:
  TPRSameWidth(QWidget* control, QList<QWidget*> others) : TPRBase(control), m_others(std::move(others)) {}
  // Each button of the group grows to the widest current width and none shrinks; widths 80, 95 and
  // 60 all become 95, and heights stay as they are.
  void DoAlign() override
  {
    int width = c()->width();
    for (const QWidget* w : m_others)
      width = qMax(width, w->width());
    c()->resize(width, c()->height());
    for (QWidget* w : m_others)
      w->resize(width, w->height());
  }

private:
  QList<QWidget*> m_others;
};

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  return b;
}

}  // namespace

TDlgSelectExportVorlage::TDlgSelectExportVorlage(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgSelectExportVorlage"));
  setWindowTitle(QStringLiteral("Excel-Export"));
  setModal(true);

  lblVorlagen = new QLabel(QStringLiteral("&Vorlage für den Export"), this);
  lblVorlagen->setObjectName(QStringLiteral("lblVorlagen"));
  lbVorlagen = new QListWidget(this);
  lbVorlagen->setObjectName(QStringLiteral("lbVorlagen"));
  lblVorlagen->setBuddy(lbVorlagen);
  lblHinweis = new QLabel(this);
  lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
  lblHinweis->setToolTip(QStringLiteral("Vorlagen müssen im Format .xlsx vorliegen: Öffnen Sie die Datei in "
                                        "LibreOffice Calc oder Excel und speichern Sie sie als "
                                        "Excel-Arbeitsmappe (.xlsx)."));
  lblHinweis->hide();
  btnAuswaehlen = button(this, "btnAuswaehlen", QStringLiteral("Vorlage aus&wählen"),
                         QStringLiteral("Ausgewählte Vorlage verwenden"));
  btnAuswaehlen->setDefault(true);
  btnAbbrechen = button(this, "btnAbbrechen", QStringLiteral("Abbrechen"), QStringLiteral("Vorgang abbrechen"));
  btnVerzeichnisOeffnen = button(this, "btnVerzeichnisOeffnen", QStringLiteral("Verzeichnis ö&ffnen"),
                                 QStringLiteral("Öffnet das Verzeichnis im Dateimanager"));
  // The refresh button shows only an icon, so its accessible name carries the text that screen
  // readers would otherwise lack.
  btnAktualisieren = button(this, "btnAktualisieren", QString(), QStringLiteral("Liste neu einlesen"));
  btnAktualisieren->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
  btnAktualisieren->setAccessibleName(QStringLiteral("Liste neu einlesen"));

  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRResizeButton>(lblVorlagen, 0);
  pm.AddRule<TPRSnapTo>(lblVorlagen, TSnapTo::stLeft, 10);
  pm.AddRule<TPRSnapTo>(lblVorlagen, TSnapTo::stTop, 10);
  pm.AddRule<TPRResizeListbox>(lbVorlagen, 12, 28, 60);
  pm.AddRule<TPRSnapTo>(lbVorlagen, TSnapTo::stLeft, 10);
  pm.AddRule<TPRPosition>(lbVorlagen, TPosition::isBelowOf, lblVorlagen, 5);
  pm.AddRule<TPRResizeButton>(lblHinweis, 0);
  pm.AddRule<TPRSnapTo>(lblHinweis, TSnapTo::stLeft, 10);
  pm.AddRule<TPRPosition>(lblHinweis, TPosition::isBelowOf, lbVorlagen, 5);
  for (QPushButton* b : {btnAuswaehlen, btnAbbrechen, btnVerzeichnisOeffnen})
    pm.AddRule<TPRResizeButton>(b, 6);
  // The icon-only button takes the height of the open-folder button, and the next rule gives it
  // the common width of the column.
  pm.AddRule<TPRResizeReference>(btnAktualisieren, btnVerzeichnisOeffnen, TDimension::dHeight);
  pm.AddRule<TPRSameWidth>(btnAuswaehlen, QList<QWidget*>{btnAbbrechen, btnVerzeichnisOeffnen, btnAktualisieren});
  pm.AddRule<TPRPosition>(btnAuswaehlen, TPosition::isRightOf, lbVorlagen, 10);
  pm.AddRule<TPRAlignment>(btnAuswaehlen, TAlignment::isTopAlignedWith, lbVorlagen);
  pm.AddRule<TPRAlignment>(btnAbbrechen, TAlignment::isLeftAlignedWith, btnAuswaehlen);
  pm.AddRule<TPRPosition>(btnAbbrechen, TPosition::isBelowOf, btnAuswaehlen, 5);
  pm.AddRule<TPRAlignment>(btnVerzeichnisOeffnen, TAlignment::isLeftAlignedWith, btnAuswaehlen);
  pm.AddRule<TPRPosition>(btnVerzeichnisOeffnen, TPosition::isBelowOf, btnAbbrechen, 20);
  pm.AddRule<TPRAlignment>(btnAktualisieren, TAlignment::isLeftAlignedWith, btnAuswaehlen);
  pm.AddRule<TPRPosition>(btnAktualisieren, TPosition::isBelowOf, btnVerzeichnisOeffnen, 5);
  pm.AddRule<TPRResizeDlg>(this, 10);
  resize(300, 200);
  pm.ApplyPositionRules();

  // Every change of the current row, including the reset to -1 when the list is cleared, decides
  // whether the select button can be used.
  connect(lbVorlagen, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
  // A double click follows the same rule as the select button, accepting only while a row is
  // current.
  connect(lbVorlagen, &QListWidget::itemDoubleClicked, this, [this] {
    if (btnAuswaehlen->isEnabled())
      accept();
  });
  connect(btnAuswaehlen, &QPushButton::clicked, this, [this] {
    if (btnAuswaehlen->isEnabled())
      accept();
  });
  connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
  // Refreshing runs inside Guarded, so an exception from reading or creating the folder is caught
  // there instead of leaving the slot.
  connect(btnAktualisieren, &QPushButton::clicked, this, [this] { Guarded([this] { readFolder(); }); });
  connect(btnVerzeichnisOeffnen, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      // openUrl returns false when no file manager takes the folder; this is turned into an
      // exception that names the folder.
      if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_folder)))
        throw EUserInterfaceException(
            QStringLiteral("Der Ordner %1 kann nicht im Dateimanager geöffnet werden.").arg(m_folder));
    });
  });
  updateButtons();
}

void TDlgSelectExportVorlage::SetSourceFolder(const QString& folder)
{
  m_folder = folder;
  // The trailing slash lets GetSelectedFullyQualifiedName simply append the file name, so
  // "C:/Vorlagen" becomes "C:/Vorlagen/". An empty folder is left empty.
  if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
    m_folder += QLatin1Char('/');
  readFolder();
}

void TDlgSelectExportVorlage::readFolder()
{
  // The selected name is kept before the list is cleared, so a refresh selects the same file again
  // if it still exists.
  const QString previous = lbVorlagen->currentItem() ? lbVorlagen->currentItem()->text() : QString();
  lbVorlagen->clear();
  QDir dir(m_folder);
  // When the folder cannot be created, the list stays empty from the clear above, and the select
  // button stays disabled.
  if (!dir.exists() && !QDir().mkpath(m_folder))
    throw EUserInterfaceException(QStringLiteral("Der Vorlagenordner %1 kann nicht angelegt werden.").arg(m_folder));
  QStringList names = dir.entryList({QStringLiteral("*.xlsx")}, QDir::Files | QDir::Readable);
  QCollator collator(
      QLocale(QLocale::German, QLocale::Germany));  // the order a German user expects, whatever the system says
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  collator.setNumericMode(true);
  // Numeric mode sorts "Vorlage 2" before "Vorlage 10", where plain text order would put it after.
  std::sort(names.begin(), names.end(), collator);
  lbVorlagen->addItems(names);
  const QList<QListWidgetItem*> again = lbVorlagen->findItems(previous, Qt::MatchExactly);
  // If the former selection is gone, the first row is selected. A folder without templates selects
  // -1, which leaves the select button disabled.
  lbVorlagen->setCurrentRow(again.isEmpty() ? (names.isEmpty() ? -1 : 0) : lbVorlagen->row(again.first()));

  // The count of old files does not require them to be readable, unlike the listing of templates.
  const qsizetype old = dir.entryList({QStringLiteral("*.xls")}, QDir::Files).size();
  lblHinweis->setText(old == 1 ? QStringLiteral("1 Datei im alten Format .xls wird nicht aufgeführt.")
                               : QStringLiteral("%1 Dateien im alten Format .xls werden nicht aufgeführt.").arg(old));
  lblHinweis->setVisible(old > 0);
  updateButtons();
  // Relayout is needed because the hint line may just have appeared or vanished below the list.
  relayout();
}

void TDlgSelectExportVorlage::updateButtons()
{
  btnAuswaehlen->setEnabled(lbVorlagen->currentItem() != nullptr);
}

QString TDlgSelectExportVorlage::GetSelectedFullyQualifiedName() const
{
  if (!lbVorlagen->currentItem())
    throw EUserInterfaceException(QStringLiteral("Kein Eintrag ausgewählt"));
  return m_folder + lbVorlagen->currentItem()->text();
}

QString TDlgSelectExportVorlage::Choose(QWidget* owner, const QString& folder)
{
  auto dlg = TDlgBase::Create<TDlgSelectExportVorlage>(owner);
  dlg->SetSourceFolder(folder);
  // Cancelling yields an empty text, which callers treat as no choice.
  if (dlg->exec() != QDialog::Accepted)
    return {};
  return dlg->GetSelectedFullyQualifiedName();
}

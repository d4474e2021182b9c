/*
 * Builds the report page of the evaluation wizard and keeps the report generators found in the
 * component registry. Generators load on the first show through LoadReports, which creates each
 * registered IZAL3Report, reads its description and file extension, and reselects the one stored
 * as last used in the global state. SelectReport keeps m_selected, the combo box and the extension
 * of the typed file name in step. The wizard reads the run's settings through the Selected
 * accessors, ReportFileName, Von and Bis. InvalidReason checks the fields in a fixed order, and
 * GetDataValid is derived from it.
 */
#include "UserInterface/DlgAuswertungReport.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Strips the extension only when the last dot comes after the last slash: bericht.pdf becomes
// bericht, while C:/a.b/bericht is unchanged because its dot at 4 lies before the slash at 6; with
// no dot and no slash, -1 is compared with -1 and the name stays.
QString withoutExtension(const QString& name)
{
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > name.lastIndexOf(QLatin1Char('/')) ? name.left(dot) : name;
}

}  // namespace

TDlgAuswertungReport::TDlgAuswertungReport(QWidget* owner) : TDlgAuswertungBase(owner)
{
  setObjectName(QStringLiteral("DlgAuswertungReport"));
  const QDate today = m_dateChecker.CurrentDate();
  // The checker's bounds lie 24 months on either side of its current date.
  m_dateChecker.DateTooOld = today.addMonths(-24);
  m_dateChecker.DistantFuture = today.addMonths(24);

  edGenerator = new QComboBox(this);
  edGenerator->setObjectName(QStringLiteral("edGenerator"));
  edGenerator->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  edBerichtsdatei = new QLineEdit(this);
  edBerichtsdatei->setObjectName(QStringLiteral("edBerichtsdatei"));
  btnBerichtsdatei = new QToolButton(this);
  btnBerichtsdatei->setObjectName(QStringLiteral("btnBerichtsdatei"));
  btnBerichtsdatei->setText(QStringLiteral("..."));
  btnBerichtsdatei->setToolTip(QStringLiteral("Berichtsdatei wählen"));
  btnBerichtsdatei->setAccessibleName(QStringLiteral("Berichtsdatei wählen"));
  cbBerichtOeffnen = new QCheckBox(QStringLiteral("Bericht nach der &Erstellung öffnen"), this);
  cbBerichtOeffnen->setObjectName(QStringLiteral("cbBerichtOeffnen"));
  cbBerichtOeffnen->setChecked(true);
  auto* gbZeitraum = new QGroupBox(QStringLiteral("Berichtszeitraum"), this);
  gbZeitraum->setObjectName(QStringLiteral("gbBerichtszeitraum"));
  edVon = new QLineEdit(gbZeitraum);
  edVon->setObjectName(QStringLiteral("edVon"));
  edBis = new QLineEdit(gbZeitraum);
  edBis->setObjectName(QStringLiteral("edBis"));
  // The period is written before setupDateEdit connects textChanged, so filling the fields here
  // emits no DataChanged.
  QDate von, bis;
  TGlobalState::GetReportPeriod(false, von, bis, today);
  edVon->setText(von.toString(QStringLiteral("dd.MM.yyyy")));
  edBis->setText(bis.toString(QStringLiteral("dd.MM.yyyy")));
  setupDateEdit(edVon);
  setupDateEdit(edBis);

  // Labels take the page as parent unless one is given; the period labels are parented to their
  // group box.
  auto label = [this](const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent ? parent : this);
    l->setBuddy(buddy);
    return l;
  };
  auto* file = new QHBoxLayout;
  file->addWidget(edBerichtsdatei, 1);
  file->addWidget(btnBerichtsdatei);
  auto* form = new QFormLayout;
  form->setContentsMargins(0, 0, 0, 0);
  form->addRow(label(QStringLiteral("Berichts&generator"), edGenerator, nullptr), edGenerator);
  form->addRow(label(QStringLiteral("&Berichtsdatei"), edBerichtsdatei, nullptr), file);
  form->addRow(QString(), cbBerichtOeffnen);
  auto* period = new QFormLayout(gbZeitraum);
  period->addRow(label(QStringLiteral("&Von"), edVon, gbZeitraum), edVon);
  period->addRow(label(QStringLiteral("Bi&s"), edBis, gbZeitraum), edBis);
  auto* periodRow = new QHBoxLayout;
  periodRow->addWidget(gbZeitraum);
  periodRow->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(form);
  layout->addSpacing(8);
  layout->addLayout(periodRow);
  layout->addStretch(1);

  // LoadReports clears and refills the combo box, which changes its index; the m_loaded guard
  // keeps those changes from selecting a generator.
  connect(edGenerator, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_loaded)
      SelectReport(index);
  });
  connect(edBerichtsdatei, &QLineEdit::textChanged, this, &TDlgAuswertungBase::DataChanged);
  connect(btnBerichtsdatei, &QToolButton::clicked, this, [this] { Guarded([this] { askFile(); }); });
}

TDlgAuswertungReport::~TDlgAuswertungReport()
{
  releaseAll();
}

void TDlgAuswertungReport::releaseAll()
{
  // The selection is reset before the list is cleared so no accessor can index into an emptied
  // list.
  m_selected = -1;
  m_generators.clear();
}

void TDlgAuswertungReport::setupDateEdit(QLineEdit* edit)
{
  // Ten characters fit dd.MM.yyyy, the format the constructor writes.
  edit->setMaxLength(10);
  // A comma typed on the number pad stands for the full stop.
  connect(edit, &QLineEdit::textEdited, this, [edit](const QString& text) {
    if (!text.contains(QLatin1Char(',')))
      return;
    // The replacement keeps the length, so the saved cursor position stays valid; setText fires
    // textChanged but not textEdited, so this handler does not run again.
    const int cursor = edit->cursorPosition();
    edit->setText(QString(text).replace(QLatin1Char(','), QLatin1Char('.')));
    edit->setCursorPosition(cursor);
  });
  connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
    // A failed check is handled inside Guarded, and DataChanged is still emitted, so the buttons
    // reflect the field as it now stands.
    Guarded([&] { m_dateChecker.CheckEdit(edit); });
    emit DataChanged();
  });
  connect(edit, &QLineEdit::textChanged, this, &TDlgAuswertungBase::DataChanged);
}

void TDlgAuswertungReport::FirstTimeFullyVisible()
{
  TDlgAuswertungBase::FirstTimeFullyVisible();
  // Loading here instead of in the constructor lets the registry source be set after construction.
  if (!m_loaded)
    LoadReports();
}

void TDlgAuswertungReport::LoadReports()
{
  m_loaded = false;
  edGenerator->clear();
  // The placeholder is repainted at once because the loading below blocks the event loop.
  edGenerator->addItem(QStringLiteral("Berichtsgeneratoren werden geladen..."));
  edGenerator->repaint();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  releaseAll();
  QStringList failures;
  try {
    if (!m_registry)
      throw EUserInterfaceException(QStringLiteral("Die Registrierung der Module ist nicht bekannt."));
    const TComponentRegistry registry = m_registry();
    // Each generator is tried on its own: a std::exception while creating or querying one records
    // a message naming its GUID, and the loop goes on with the next.
    for (const ZGuid& clsid : registry.classesOf(CATID_ZAL3Reports)) {
      TGenerator g;
      try {
        g.Report = registry.create<IZAL3Report>(clsid, IID_IZAL3Report);
        zal3::OwnedStr description, extension;
        zal3::check(g.Report->Get_Description(description.out()));
        zal3::check(g.Report->Get_FileExtension(extension.out()));
        g.Description = description.toQString();
        g.Extension = extension.toQString();
        g.Guid = zal3::guidText(clsid);
        // The entry is appended only after every property was read, so a half-read generator never
        // appears in the list.
        m_generators << g;
      } catch (const std::exception& e) {
        failures << QStringLiteral("Der Berichtsgenerator %1 kann nicht geladen werden:\n\n%2")
                        .arg(zal3::guidText(clsid), QString::fromUtf8(e.what()));
      }
    }
  } catch (const std::exception& e) {
    failures << QStringLiteral("Die Berichtsgeneratoren können nicht ermittelt werden:\n\n%1")
                    .arg(QString::fromUtf8(e.what()));
  }
  // The cursor is restored before any message box, so the warnings below do not appear under the
  // wait cursor.
  QApplication::restoreOverrideCursor();
  {
    // With signals blocked, neither the refill nor the reset reaches SelectReport; resetting to -1
    // also makes the later setCurrentIndex a real change.
    const QSignalBlocker block(edGenerator);
    edGenerator->clear();
    for (const TGenerator& g : m_generators)
      edGenerator->addItem(g.Description);
    edGenerator->setCurrentIndex(-1);
  }
  m_loaded = true;
  // The generator used last; a first run starts with the first one offered.
  const QString last = GlobalState().LastUsedReport();
  // Matches the last used GUID without regard to case: with three generators and the second one
  // last used the index is 1, with no match it stays 0, and with none loaded it is -1.
  int index = m_generators.isEmpty() ? -1 : 0;
  for (int i = 0; i < m_generators.size(); ++i)
    if (m_generators[i].Guid.compare(last, Qt::CaseInsensitive) == 0)
      index = i;
  edGenerator->setCurrentIndex(index);
  // When the index changed, the signal has already called SelectReport; this call covers index -1,
  // where the combo box does not change and no signal fires, so DataChanged still reaches the
  // wizard.
  SelectReport(index);
  for (const QString& failure : failures)
    QMessageBox::warning(this, QStringLiteral("Berichtsgeneratoren"), failure, QMessageBox::Ok);
}

void TDlgAuswertungReport::SelectReport(int index)
{
  // An out-of-range index, such as -1 from an empty combo box, clears the selection.
  if (index < 0 || index >= m_generators.size()) {
    m_selected = -1;
    emit DataChanged();
    return;
  }
  m_selected = index;
  // The blocker keeps this sync from re-entering through currentIndexChanged.
  if (edGenerator->currentIndex() != index) {
    const QSignalBlocker block(edGenerator);
    edGenerator->setCurrentIndex(index);
  }
  // Only a typed name is adapted: bericht.pdf becomes bericht.html when the new generator's
  // extension is html; an empty field stays empty.
  const QString name = edBerichtsdatei->text().trimmed();
  if (!name.isEmpty())
    edBerichtsdatei->setText(withoutExtension(name) + QLatin1Char('.') + m_generators[index].Extension);
  emit DataChanged();
}

IZAL3Report* TDlgAuswertungReport::SelectedReport() const
{
  // These accessors rely on m_selected being -1 or a valid index, which SelectReport and
  // releaseAll maintain.
  return m_selected >= 0 ? m_generators[m_selected].Report.get() : nullptr;
}

QString TDlgAuswertungReport::SelectedReportId() const
{
  return m_selected >= 0 ? m_generators[m_selected].Guid : QString();
}

QString TDlgAuswertungReport::SelectedExtension() const
{
  return m_selected >= 0 ? m_generators[m_selected].Extension : QString();
}

QStringList TDlgAuswertungReport::ReportDescriptions() const
{
  QStringList texts;
  for (const TGenerator& g : m_generators)
    texts << g.Description;
  return texts;
}

QString TDlgAuswertungReport::ReportFileName() const
{
  QString name = edBerichtsdatei->text().trimmed();
  if (name.isEmpty())
    return QString();
  // The suffix is empty when the file part has no dot, so bericht gains the generator's extension
  // while bericht.txt keeps its own.
  if (QFileInfo(name).suffix().isEmpty() && !SelectedExtension().isEmpty())
    name += QLatin1Char('.') + SelectedExtension();
  // A relative name such as bericht.pdf is resolved against the user's documents folder; cleanPath
  // then removes redundant separators and dot segments.
  if (QDir::isRelativePath(name))
    name = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absoluteFilePath(name);
  return QDir::cleanPath(name);
}

QDate TDlgAuswertungReport::dateOf(const QLineEdit* edit) const
{
  // InvalidReason treats a result that is not a valid QDate as a missing bound.
  return DateOrInvalid(edit, TDateChecker(m_dateChecker.CurrentDate()));
}

QDate TDlgAuswertungReport::Von() const
{
  return dateOf(edVon);
}

QDate TDlgAuswertungReport::Bis() const
{
  return dateOf(edBis);
}

bool TDlgAuswertungReport::AutoOpenReport() const
{
  return cbBerichtOeffnen->isChecked();
}

bool TDlgAuswertungReport::GetDataValid() const
{
  // Deriving validity from InvalidReason keeps the button state and the hint text from
  // disagreeing.
  return InvalidReason().isEmpty();
}

QString TDlgAuswertungReport::InvalidReason() const
{
  // The first failing check is the one reported; before loading, or when generators exist but none
  // is chosen, the text asks for a choice, and only a finished load that found none says none is
  // installed.
  if (!SelectedReport())
    return m_loaded && m_generators.isEmpty() ? QStringLiteral("Es ist kein Berichtsgenerator installiert.")
                                              : QStringLiteral("Bitte wählen Sie einen Berichtsgenerator.");
  const QString file = ReportFileName();
  if (file.isEmpty())
    return QStringLiteral("Bitte geben Sie die Berichtsdatei an.");
  const QFileInfo info(file);
  // The folder must already exist; the file itself may be new.
  if (!info.absoluteDir().exists())
    return QStringLiteral("Den Ordner %1 gibt es nicht.").arg(QDir::toNativeSeparators(info.absolutePath()));
  if (info.isDir())
    return QStringLiteral("Die Berichtsdatei ist ein Ordner.");
  const QDate von = Von(), bis = Bis();
  if (!von.isValid())
    return QStringLiteral("Bitte geben Sie den Beginn des Berichtszeitraums an.");
  if (!bis.isValid())
    return QStringLiteral("Bitte geben Sie das Ende des Berichtszeitraums an.");
  // Equal dates pass, giving a one-day period.
  if (bis < von)
    return QStringLiteral("Der Berichtszeitraum endet vor seinem Beginn.");
  return QString();
}

void TDlgAuswertungReport::askFile()
{
  TGlobalState& gs = GlobalState();
  const QString extension = SelectedExtension();
  QString start = ReportFileName();
  // A proposal replaces the start when the field is empty or its folder is gone: with Von in 2023
  // and extension pdf it is Auswertung 2023.pdf in the last used report folder.
  if (start.isEmpty() || !QFileInfo(start).absoluteDir().exists()) {
    const QString proposal =
        QStringLiteral("Auswertung %1").arg(Von().isValid() ? Von().year() : QDate::currentDate().year());
    start = QDir(gs.LastUsedFolderForReport())
                .filePath(proposal + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension));
  }
  QStringList filters;
  if (!extension.isEmpty())
    filters << QStringLiteral("Reportdateien (*.%1)").arg(extension);
  filters << QStringLiteral("Alle Dateien (*)");
  QFileDialog dialog(this, QStringLiteral("Berichtsdatei"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(filters);
  // The dialog appends this suffix when the user types a name without one.
  dialog.setDefaultSuffix(extension);
  dialog.setDirectory(QFileInfo(start).absolutePath());
  dialog.selectFile(QFileInfo(start).fileName());
  // Cancelling leaves the field as it was.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  // Setting the text fires textChanged and, through it, DataChanged.
  edBerichtsdatei->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

/*
 * Lets the user choose which evaluations run and in which order, on the wizard's first page. On
 * first showing it creates every evaluator registered in the component registry and lists them on
 * the left; each list entry carries its index into m_alleAuswertungen, so selections, saved ids
 * and the evaluators handed to the run all come back to that list. A TTransferLists pair moves
 * entries between the sorted left list and the unsorted right list, whose order is the run order.
 * Selection files hold one class id a line; they are fully checked before any evaluation is
 * chosen, and loading adds the listed evaluations that are present.
 */
#include "UserInterface/DlgAuswertungAuswertungen.h"

#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3Evaluator_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A selection names a handful of evaluations; a larger file is something else.
constexpr qint64 kMaxSelectionFileSize = 64 * 1024;

// Auto-default is off so that the focused button is not pressed by Enter on behalf of the wizard.
QPushButton* button(QWidget* parent, const QString& text, const QString& hint, const char* name)
{
  auto* b = new QPushButton(text, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setAutoDefault(false);
  return b;
}

// The tool buttons show only an icon, so the hint also serves as accessible name.
QToolButton* arrowButton(QWidget* parent, QStyle::StandardPixmap icon, const QString& hint, const char* name)
{
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(hint);
  b->setAccessibleName(hint);
  return b;
}

}  // namespace

TDlgAuswertungAuswertungen::TDlgAuswertungAuswertungen(QWidget* owner) : TDlgAuswertungBase(owner)
{
  setObjectName(QStringLiteral("DlgAuswertungAuswertungen"));
  lbVerfuegbar = new QListWidget(this);
  lbVerfuegbar->setObjectName(QStringLiteral("lbVerfuegbar"));
  lbAusgewaehlt = new QListWidget(this);
  lbAusgewaehlt->setObjectName(QStringLiteral("lbAusgewaehlt"));
  auto* lblVerfuegbar = new QLabel(QStringLiteral("&Verfügbare Auswertungen"), this);
  lblVerfuegbar->setBuddy(lbVerfuegbar);
  auto* lblAusgewaehlt = new QLabel(QStringLiteral("&Ausgewählte Auswertungen"), this);
  lblAusgewaehlt->setBuddy(lbAusgewaehlt);

  btnAlleAuswaehlen = button(this, QStringLiteral(">>"), QStringLiteral("Alle Auswertungen in die Auswahl übernehmen"),
                             "btnAlleAuswaehlen");
  btnAuswaehlen = button(this, QStringLiteral(">"), QStringLiteral("Ausgewählte Auswertung in die Auswahl übernehmen"),
                         "btnAuswaehlen");
  btnAbwaehlen = button(this, QStringLiteral("<"), QStringLiteral("Ausgewählte Auswertung aus der Auswahl entfernen"),
                        "btnAbwaehlen");
  btnAlleAbwaehlen = button(this, QStringLiteral("<<"), QStringLiteral("Alle Auswertungen aus der Auswahl entfernen"),
                            "btnAlleAbwaehlen");
  // Text buttons show only arrows such as ">>", so screen readers get the tool tip as name
  // instead.
  for (QPushButton* b : {btnAlleAuswaehlen, btnAuswaehlen, btnAbwaehlen, btnAlleAbwaehlen})
    b->setAccessibleName(b->toolTip());
  btnNachOben = arrowButton(this, QStyle::SP_ArrowUp, QStringLiteral("Auswertung vorher durchführen"), "btnNachOben");
  btnNachUnten =
      arrowButton(this, QStyle::SP_ArrowDown, QStringLiteral("Auswertung später durchführen"), "btnNachUnten");
  btnStandard = button(this, QStringLiteral("&Jahresbericht"),
                       QStringLiteral("Auswertungen für Jahresbericht auswählen"), "btnStandard");
  btnLaden = button(this, QStringLiteral("&Laden..."), QStringLiteral("Auswertungsauswahl laden"), "btnLaden");
  btnSpeichern =
      button(this, QStringLiteral("&Speichern..."), QStringLiteral("Auswertungsauswahl speichern"), "btnSpeichern");

  auto* transfer = new QVBoxLayout;
  transfer->addStretch(1);
  for (QPushButton* b : {btnAlleAuswaehlen, btnAuswaehlen, btnAbwaehlen, btnAlleAbwaehlen})
    transfer->addWidget(b);
  transfer->addStretch(1);
  auto* order = new QVBoxLayout;
  order->addStretch(1);
  order->addWidget(btnNachOben);
  order->addWidget(btnNachUnten);
  order->addStretch(1);
  auto* files = new QHBoxLayout;
  files->addWidget(btnStandard);
  files->addSpacing(12);
  files->addWidget(btnLaden);
  files->addWidget(btnSpeichern);
  files->addStretch(1);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(lblVerfuegbar, 0, 0);
  grid->addWidget(lblAusgewaehlt, 0, 2);
  grid->addWidget(lbVerfuegbar, 1, 0);
  grid->addLayout(transfer, 1, 1);
  grid->addWidget(lbAusgewaehlt, 1, 2);
  grid->addLayout(order, 1, 3);
  grid->addLayout(files, 2, 0, 1, 4);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->setRowStretch(1, 1);

  // false keeps the chosen list unsorted: entries stay in the order they arrive or are moved to,
  // which becomes the run order.
  m_lists = new TTransferLists(lbVerfuegbar, lbAusgewaehlt, false, this);
  m_lists->ConnectButtons(btnAlleAuswaehlen, btnAuswaehlen, btnAbwaehlen, btnAlleAbwaehlen);
  connect(m_lists, &TTransferLists::Changed, this, [this] {
    updateActions();
    emit DataChanged();
  });
  // MoveWithin ignores targets out of range, so "up" on row 0 (target -1) and "down" on the last
  // row do nothing.
  connect(btnNachOben, &QToolButton::clicked, this,
          [this] { m_lists->MoveWithin(lbAusgewaehlt, lbAusgewaehlt->currentRow(), lbAusgewaehlt->currentRow() - 1); });
  connect(btnNachUnten, &QToolButton::clicked, this,
          [this] { m_lists->MoveWithin(lbAusgewaehlt, lbAusgewaehlt->currentRow(), lbAusgewaehlt->currentRow() + 1); });
  connect(btnStandard, &QPushButton::clicked, this, [this] { SelectStandard(); });
  connect(btnLaden, &QPushButton::clicked, this, [this] { Guarded([this] { askLoad(); }); });
  connect(btnSpeichern, &QPushButton::clicked, this, [this] { Guarded([this] { askSave(); }); });
  updateActions();
}

TDlgAuswertungAuswertungen::~TDlgAuswertungAuswertungen()
{
  releaseAll();
}

void TDlgAuswertungAuswertungen::releaseAll()
{
  // Dropping the entries releases the evaluator references they hold, so pointers from
  // ChosenEvaluators are no longer to be used after this.
  m_alleAuswertungen.clear();
}

bool TDlgAuswertungAuswertungen::GetDataValid() const
{
  return lbAusgewaehlt->count() > 0;
}

QString TDlgAuswertungAuswertungen::InvalidReason() const
{
  if (GetDataValid())
    return QString();
  // Distinguishes an empty registry after loading from a user who has chosen nothing yet.
  if (m_loaded && m_alleAuswertungen.isEmpty())
    return QStringLiteral("Es ist keine Auswertung installiert.");
  return QStringLiteral("Bitte wählen Sie mindestens eine Auswertung aus.");
}

void TDlgAuswertungAuswertungen::FirstTimeFullyVisible()
{
  TDlgAuswertungBase::FirstTimeFullyVisible();
  // Loading is deferred to the first showing, so SetComponentRegistry must be called before the
  // page becomes visible.
  if (!m_loaded)
    LoadAuswertungen();
}

void TDlgAuswertungAuswertungen::LoadAuswertungen()
{
  lbAusgewaehlt->clear();
  lbVerfuegbar->clear();
  lbVerfuegbar->addItem(QStringLiteral("Auswertungen werden geladen..."));
  // The event loop does not run until loading ends, so the placeholder is painted right away.
  lbVerfuegbar->repaint();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  releaseAll();
  QStringList failures;
  try {
    if (!m_registry)
      throw EUserInterfaceException(QStringLiteral("Die Registrierung der Module ist nicht bekannt."));
    const TComponentRegistry registry = m_registry();
    // A failure of one evaluator is caught inside the loop and collected, so the remaining classes
    // still load; only failing to list the classes ends the whole loop.
    for (const ZGuid& clsid : registry.classesOf(CATID_ZAL3Evaluators)) {
      TAuswertung a;
      try {
        a.Evaluator = registry.create<IZAL3Evaluator>(clsid, IID_IZAL3Evaluator);
        zal3::OwnedStr description;
        zal3::check(a.Evaluator->Get_Description(description.out()));
        a.Description = description.toQString();
        a.Guid = zal3::guidText(clsid);
        // Appended only on success, so the indices stored in the list entries are exactly the
        // positions in m_alleAuswertungen.
        m_alleAuswertungen << a;
      } catch (const std::exception& e) {
        failures << QStringLiteral("Die Auswertung %1 kann nicht geladen werden:\n\n%2")
                        .arg(zal3::guidText(clsid), QString::fromUtf8(e.what()));
      }
    }
  } catch (const std::exception& e) {
    failures
        << QStringLiteral("Die Auswertungen können nicht ermittelt werden:\n\n%1").arg(QString::fromUtf8(e.what()));
  }
  QApplication::restoreOverrideCursor();
  lbVerfuegbar->clear();
  for (int i = 0; i < m_alleAuswertungen.size(); ++i)
    m_lists->Add(lbVerfuegbar, m_alleAuswertungen[i].Description, i);
  m_loaded = true;
  updateActions();
  emit DataChanged();
  // Warnings come after the cursor is restored and the lists are filled, so each message box shows
  // over a usable page.
  for (const QString& failure : failures)
    QMessageBox::warning(this, QStringLiteral("Auswertungen"), failure, QMessageBox::Ok);
}

void TDlgAuswertungAuswertungen::Choose(const QString& guid)
{
  int index = -1;
  // Ids compare case-insensitively, so lower-case ids in a selection file still match.
  for (int i = 0; i < m_alleAuswertungen.size() && index < 0; ++i)
    if (m_alleAuswertungen[i].Guid.compare(guid, Qt::CaseInsensitive) == 0)
      index = i;
  if (index < 0)
    return;
  // Only the available list is searched: an evaluation already chosen is not found there and stays
  // where it is, so a repeated id does nothing.
  for (int row = 0; row < lbVerfuegbar->count(); ++row)
    if (lbVerfuegbar->item(row)->data(Qt::UserRole).toInt() == index) {
      lbVerfuegbar->setCurrentRow(row);
      // The chosen list is unsorted and no row is given, so the evaluation is appended: calling
      // Choose in order gives that run order.
      m_lists->Move(lbVerfuegbar->item(row));
      return;
    }
}

void TDlgAuswertungAuswertungen::UnselectAll()
{
  m_lists->MoveAll(lbAusgewaehlt);
}

const QStringList& TDlgAuswertungAuswertungen::StandardIds()
{
  // Missing evaluations among these ids are skipped by Choose; their order here is the run order
  // of the standard selection.
  static const QStringList ids{QStringLiteral("{472B1C3A-2F6A-41E4-B258-F9C653FC70C4}"),
                               QStringLiteral("{9CCF153C-35FD-4EE8-8242-A23550FCD4F3}"),
                               QStringLiteral("{50FF278C-81B5-4339-8BDB-CA68674D62CE}"),
                               QStringLiteral("{89C2B4EA-2744-4B44-816E-DDBB8EF6EE41}"),
                               QStringLiteral("{13F8F5CB-917D-4E26-903D-91C9C50995EC}"),
                               QStringLiteral("{C8BFDA99-F76F-4B42-A580-B601EDCA3298}"),
                               QStringLiteral("{27BB941E-4D3D-48BE-B931-C1DBD34B037B}"),
                               QStringLiteral("{8E6A5D94-2AE2-4855-A10D-D23467082173}")};
  return ids;
}

void TDlgAuswertungAuswertungen::SelectStandard()
{
  // Cleared first, so the result is the standard set alone, not added to an earlier choice.
  UnselectAll();
  for (const QString& id : StandardIds())
    Choose(id);
}

QList<IZAL3Evaluator*> TDlgAuswertungAuswertungen::ChosenEvaluators() const
{
  QList<IZAL3Evaluator*> chosen;
  for (int i : m_lists->Data(lbAusgewaehlt))
    chosen << m_alleAuswertungen[i].Evaluator.get();
  return chosen;
}

QStringList TDlgAuswertungAuswertungen::ChosenIds() const
{
  QStringList ids;
  for (int i : m_lists->Data(lbAusgewaehlt))
    ids << m_alleAuswertungen[i].Guid;
  return ids;
}

QStringList TDlgAuswertungAuswertungen::ChosenDescriptions() const
{
  QStringList texts;
  for (int i = 0; i < lbAusgewaehlt->count(); ++i)
    texts << lbAusgewaehlt->item(i)->text();
  return texts;
}

QStringList TDlgAuswertungAuswertungen::AvailableDescriptions() const
{
  QStringList texts;
  // Nothing before the first load, so an empty or placeholder list is not reported as the
  // available evaluations.
  if (m_loaded)
    for (int i = 0; i < lbVerfuegbar->count(); ++i)
      texts << lbVerfuegbar->item(i)->text();
  return texts;
}

void TDlgAuswertungAuswertungen::updateActions()
{
  const int row = lbAusgewaehlt->currentRow();
  // currentRow can outlast a cleared selection (Move clears the source list's selection), so a
  // real selection is also required.
  const bool marked = row >= 0 && !lbAusgewaehlt->selectedItems().isEmpty();
  btnNachOben->setEnabled(marked && row > 0);
  btnNachUnten->setEnabled(marked && row < lbAusgewaehlt->count() - 1);
  btnSpeichern->setEnabled(lbAusgewaehlt->count() > 0);
}

// --- selection files ----------------------------------------------------------------

QStringList TDlgAuswertungAuswertungen::ReadSelectionFile(const QString& path)
{
  // Used only in messages, in the platform's path form.
  const QString name = QDir::toNativeSeparators(path);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw EUserInterfaceException(
        QStringLiteral("Die Auswahldatei „%1“ kann nicht gelesen werden:\n%2").arg(name, file.errorString()));
  // One byte more than the limit is read, so a file of 65,537 bytes shows up as too large without
  // reading all of it.
  const QByteArray bytes = file.read(kMaxSelectionFileSize + 1);
  auto damaged = [&name](const QString& why) {
    return EUserInterfaceException(
        QStringLiteral("Die Datei „%1“ ist keine gültige Auswahl von Auswertungen. %2").arg(name, why));
  };
  if (bytes.size() > kMaxSelectionFileSize)
    throw damaged(QStringLiteral("Sie ist zu groß."));
  // A stateful decoder reports invalid UTF-8 through hasError, so binary files are rejected.
  QStringDecoder decoder(QStringConverter::Utf8);
  QString text = decoder.decode(bytes);
  if (decoder.hasError())
    throw damaged(QStringLiteral("Sie enthält keinen lesbaren Text."));
  // A leading byte order mark would otherwise make the first id unreadable.
  if (text.startsWith(QChar(0xFEFF)))
    text.remove(0, 1);
  QStringList ids;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (int i = 0; i < lines.size(); ++i) {
    // Trimming also drops the '\r' of CRLF line ends, so files with either line end read alike.
    const QString line = lines[i].trimmed();
    if (line.isEmpty())
      continue;
    ZGuid guid;
    if (line.contains(QChar(0)) || !zal3::guidFromText(line, &guid)) {
      // The quoted line is shortened to 40 characters and non-printable characters become '?', so
      // the message stays readable for any input.
      QString shown = line.size() > 40 ? line.left(40) + QStringLiteral("…") : line;
      for (QChar& c : shown)
        if (!c.isPrint())
          c = QLatin1Char('?');
      // Line numbers count from 1 and include blank lines, so they match what an editor shows.
      throw damaged(QStringLiteral("Zeile %1 („%2“) ist keine Kennung einer Auswertung.").arg(i + 1).arg(shown));
    }
    // Ids are stored in the form guidText produces, whatever case or form the file used.
    ids << zal3::guidText(guid);
  }
  // A file with only blank lines is rejected rather than read as an empty selection.
  if (ids.isEmpty())
    throw damaged(QStringLiteral("Sie nennt keine Auswertung."));
  return ids;
}

void TDlgAuswertungAuswertungen::WriteSelectionFile(const QString& path, const QStringList& ids)
{
  // Written beside and renamed at the end: an interrupted save leaves the old file whole.
  QSaveFile file(path);
  // ok stays false after the first failing write, so the rest are skipped and commit is never
  // reached; an uncommitted QSaveFile leaves the target untouched.
  bool ok = file.open(QIODevice::WriteOnly);
  for (const QString& id : ids)
    ok = ok && file.write((id + QLatin1Char('\n')).toLatin1()) >= 0;
  if (!ok || !file.commit())
    throw EUserInterfaceException(QStringLiteral("Die Auswahldatei „%1“ kann nicht gespeichert werden:\n%2")
                                      .arg(QDir::toNativeSeparators(path), file.errorString()));
}

void TDlgAuswertungAuswertungen::LoadSelection(const QString& path)
{
  // The whole file is read and checked before the first Choose, so a damaged file throws with the
  // selection unchanged; valid ids are added to what is already chosen.
  for (const QString& id : ReadSelectionFile(path))
    Choose(id);
}

void TDlgAuswertungAuswertungen::SaveSelection(const QString& path) const
{
  // Ids are saved in the chosen list's order, which loading restores through Choose.
  WriteSelectionFile(path, ChosenIds());
}

void TDlgAuswertungAuswertungen::askLoad()
{
  TGlobalState& gs = GlobalState();
  const QString path =
      QFileDialog::getOpenFileName(this, QStringLiteral("Auswertungsauswahl laden"), gs.LastUsedFolderForEvaluations(),
                                   QStringLiteral("Auswertungsauswahl (*.lst);;Alle Dateien (*)"));
  // An empty path means the dialog was cancelled.
  if (path.isEmpty())
    return;
  // The folder is stored with a trailing '/'.
  gs.SetLastUsedFolderForEvaluations(QFileInfo(path).absolutePath() + QLatin1Char('/'));
  LoadSelection(path);
}

void TDlgAuswertungAuswertungen::askSave()
{
  TGlobalState& gs = GlobalState();
  QFileDialog dialog(this, QStringLiteral("Auswertungsauswahl speichern"), gs.LastUsedFolderForEvaluations(),
                     QStringLiteral("Auswertungsauswahl (*.lst);;Alle Dateien (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // A name typed without a suffix gets ".lst", matching the load filter.
  dialog.setDefaultSuffix(QStringLiteral("lst"));
  // Cancelling, or accepting with no file, saves nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return;
  const QString path = dialog.selectedFiles().constFirst();
  gs.SetLastUsedFolderForEvaluations(QFileInfo(path).absolutePath() + QLatin1Char('/'));
  SaveSelection(path);
}

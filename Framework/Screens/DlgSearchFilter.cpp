/*
 * A modal pick dialog. The user types a mask, and the master list is narrowed to the entries whose
 * upper-cased text contains the upper-cased mask. This happens 500 ms after the last keystroke, or
 * at once when the mask is set from code. Each shown row carries its item Id in UserRole, and
 * SelectedId reads it back as -1 when nothing is picked. Execute fills the list, then the mask,
 * and returns the chosen Id, or -1 when the dialog is not accepted.
 */
#include "Framework/Screens/DlgSearchFilter.h"

#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

TDlgSearchFilter::TDlgSearchFilter(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgSearchFilter"));
  setWindowTitle(QStringLiteral("Filter"));
  setModal(true);
  edFilter = new QLineEdit(this);
  edFilter->setObjectName(QStringLiteral("edFilter"));
  edFilterResult = new QListWidget(this);
  edFilterResult->setObjectName(QStringLiteral("edFilterResult"));
  btnSelect = new QPushButton(QStringLiteral("Auswählen"), this);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  btnSelect->setToolTip(QStringLiteral("Ausgewählten Eintrag übernehmen"));
  btnSelect->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Abbrechen"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setToolTip(QStringLiteral("Auswahl abbrechen"));
  Timer1 = new QTimer(this);
  Timer1->setInterval(500);
  Timer1->setSingleShot(true);

  // Each text change restarts the single-shot timer, so filtering runs only once the typing has
  // paused for 500 ms.
  connect(edFilter, &QLineEdit::textChanged, Timer1, qOverload<>(&QTimer::start));
  connect(Timer1, &QTimer::timeout, this, [this] { ApplyFilter(); });
  connect(edFilterResult, &QListWidget::currentRowChanged, this, [this] { btnSelect->setEnabled(SelectedId() != -1); });
  connect(edFilterResult, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(btnSelect, &QPushButton::clicked, this, [this] {
    if (SelectedId() != -1)
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    // Clearing the current row makes SelectedId report -1 after a cancel as well.
    edFilterResult->setCurrentRow(-1);
    reject();
  });
  btnSelect->setEnabled(false);

  TPositionManager& pm = PositionManager();
  pm.AddRule<TPRSnapTo>(edFilter, TSnapTo::stLeft, 8);
  pm.AddRule<TPRSnapTo>(edFilter, TSnapTo::stTop, 8);
  pm.AddRule<TPRResizeListbox>(edFilterResult, 15, 25, 60);
  pm.AddRule<TPRPosition>(edFilterResult, TPosition::isBelowOf, edFilter, 6);
  pm.AddRule<TPRAlignment>(edFilterResult, TAlignment::isLeftAlignedWith, edFilter);
  pm.AddRule<TPRResizeReference>(edFilter, edFilterResult, TDimension::dWidth);
  pm.AddRule<TPRResizeButton>(btnSelect, 8);
  pm.AddRule<TPRResizeButton>(btnCancel, 8);
  pm.AddRule<TPRPosition>(btnCancel, TPosition::isBelowOf, edFilterResult, 8);
  pm.AddRule<TPRAlignment>(btnCancel, TAlignment::isRightAlignedWith, edFilterResult);
  pm.AddRule<TPRPosition>(btnSelect, TPosition::isLeftOf, btnCancel, 6);
  pm.AddRule<TPRAlignment>(btnSelect, TAlignment::isTopAlignedWith, btnCancel);
  pm.AddRule<TPRResizeDlg>(this, 8);
  // The dialog starts tiny and the position rules applied next size it to its controls.
  resize(40, 40);
  pm.ApplyPositionRules();
}

int TDlgSearchFilter::Execute(QWidget* owner, const QString& searchMask, const TStringList& searchList)
{
  auto dlg = Create<TDlgSearchFilter>(owner);
  // The list is set before the mask because SetSearchMask filters at once against the entries
  // already held.
  dlg->SetSearchList(searchList);
  dlg->SetSearchMask(searchMask);
  return dlg->exec() == QDialog::Accepted ? dlg->SelectedId() : -1;
}

void TDlgSearchFilter::SetSearchMask(const QString& mask)
{
  edFilter->setText(mask.trimmed());
  // setText has just started the timer through textChanged; stopping it keeps the filter from
  // running a second time.
  Timer1->stop();
  ApplyFilter();
}

void TDlgSearchFilter::ApplyFilter()
{
  Timer1->stop();
  edFilterResult->clear();
  const QLocale locale;
  const QString mask = locale.toUpper(edFilter->text().trimmed());
  // An empty mask shows no rows at all rather than the whole list; for example, the mask "mü"
  // matches "Müller" because both are upper-cased to "MÜ".
  if (!mask.isEmpty())
    for (const TStringItem& item : m_master)
      if (locale.toUpper(item.Text).contains(mask)) {
        auto* entry = new QListWidgetItem(item.Text, edFilterResult);
        entry->setData(Qt::UserRole, item.Id);
      }
  btnSelect->setEnabled(SelectedId() != -1);
}

int TDlgSearchFilter::SelectedId() const
{
  const QListWidgetItem* item = edFilterResult->currentItem();
  // A current item that is not selected does not count as a choice.
  return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void TDlgSearchFilter::FirstTimeFullyVisible()
{
  edFilter->setFocus();
  // The cursor goes after a preset mask, so typing extends it.
  edFilter->setCursorPosition(int(edFilter->text().size()));
}

/*
 * Builds a modal dialog whose constructor runs the registry's register or unregister pass over the
 * module folder and puts each returned line into a word-wrapped list, each line also as a tool
 * tip. Lines reads the texts back from that list.
 */
#include "UserInterface/DlgModulRegistrierung.h"

#include "Server/Host/ComponentRegistry.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TDlgModulRegistrierung::TDlgModulRegistrierung(TComponentRegistry& registry, Mode mode, QWidget* owner)
    : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgModulRegistrierung"));
  setWindowTitle(mode == Mode::Register ? QStringLiteral("Module registrieren") : QStringLiteral("Module entfernen"));
  setModal(true);

  m_lines = new QListWidget(this);
  m_lines->setObjectName(QStringLiteral("lbMeldungen"));
  // Paths are long: wrap the lines instead of hiding their ends.
  m_lines->setWordWrap(true);
  m_lines->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_lines->setResizeMode(QListView::Adjust);
  auto* close = new QPushButton(QStringLiteral("&Schließen"), this);
  close->setObjectName(QStringLiteral("btnSchliessen"));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_lines);
  layout->addLayout(buttons);
  resize(760, 320);

  // The work happens before the window becomes modal, so it shows the result.
  const QStringList lines = mode == Mode::Register ? registry.registerModules() : registry.unregisterModules();
  for (const QString& line : lines) {
    auto* item = new QListWidgetItem(line, m_lines);
    item->setToolTip(line);
  }
  // An empty result gets one line naming the module folder instead, so after construction the list
  // never has zero entries.
  if (lines.isEmpty())
    m_lines->addItem(QStringLiteral("Im Ordner %1 wurde kein Modul gefunden.").arg(registry.moduleFolder()));
}

// Reads the widget's items, so the result includes the fallback line when no module was found.
QStringList TDlgModulRegistrierung::Lines() const
{
  QStringList lines;
  for (int i = 0; i < m_lines->count(); ++i)
    lines << m_lines->item(i)->text();
  return lines;
}

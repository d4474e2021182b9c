/*
 * Shows the performance records of the current database layer in a read-only table, lets the user
 * clear them, and hands them to the system mail client as a draft. Fill rebuilds the table from
 * the monitor's report, and Clear empties the monitor and then refills. ReportMail serializes what
 * the table currently shows rather than the monitor, so it reflects the last Fill. When the
 * current layer is not a TDatabaseLayerIBX, there is no monitor and the table holds one empty row.
 */
#include "Framework/App/DlgPerformanceMonitor.h"

#include "Framework/Base/IniFile.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DatabaseLayer.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

TDlgPerformanceMonitor::TDlgPerformanceMonitor(QWidget* owner) : TDlgBase(owner)
{
  setObjectName(QStringLiteral("DlgPerformanceMonitor"));
  setWindowTitle(QStringLiteral("Performance Monitor"));
  Grid = new QTableWidget(this);
  Grid->setObjectName(QStringLiteral("Grid"));
  Grid->setColumnCount(8);
  Grid->setHorizontalHeaderLabels({QStringLiteral("TimeIndex"), QStringLiteral("Method"), QStringLiteral("BO"),
                                   QStringLiteral("Filter"), QStringLiteral("Lookup"), QStringLiteral("Init"),
                                   QStringLiteral("DBAccess"), QStringLiteral("Destroy")});
  // One width per column in header order; the count must stay equal to the eight columns.
  const int widths[] = {95, 89, 107, 85, 81, 79, 71, 64};
  for (int i = 0; i < 8; ++i)
    Grid->setColumnWidth(i, widths[i]);
  Grid->verticalHeader()->hide();
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  auto* btnClear = new QPushButton(QStringLiteral("Leeren"), this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  auto* btnEmail = new QPushButton(QStringLiteral("Email"), this);
  btnEmail->setObjectName(QStringLiteral("btnEmail"));
  auto* btnClose = new QPushButton(QStringLiteral("S&chließen"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setToolTip(QStringLiteral("Schließen"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnClear);
  buttons->addWidget(btnEmail);
  buttons->addStretch(1);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Grid, 1);
  layout->addLayout(buttons);
  resize(720, 400);
  connect(btnClear, &QPushButton::clicked, this, [this] { Clear(); });
  // The mailto URL is passed to the desktop, which decides which client opens it.
  connect(btnEmail, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(ReportMail()); });
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
  // Filled once on opening; newer records appear only after Clear or another Fill.
  Fill();
}

TPerformanceMonitor* TDlgPerformanceMonitor::monitor() const
{
  // Only a TDatabaseLayerIBX carries a performance monitor; any other layer type, or no layer,
  // yields nullptr.
  auto* layer = dynamic_cast<TDatabaseLayerIBX*>(TDatabaseLayer::Current());
  return layer ? &layer->PerformanceMonitor() : nullptr;
}

void TDlgPerformanceMonitor::Fill()
{
  QList<TPerformanceDisplay> report;
  if (TPerformanceMonitor* m = monitor())
    m->GetReport(report);
  // clearContents keeps the row count but deletes every item, so stale cells vanish; an empty
  // report still leaves one blank row.
  Grid->setRowCount(qMax(1, int(report.size())));  // at least one (empty) row
  Grid->clearContents();
  for (int r = 0; r < report.size(); ++r) {
    const TPerformanceDisplay& d = report[r];
    const QStringList cells = {d.TimeIndex,
                               d.Method,
                               d.BOClass,
                               d.Filter,
                               QString::number(d.TimeLookup),
                               QString::number(d.TimeDMInit),
                               QString::number(d.TimeOperation),
                               QString::number(d.TimeDMDestoy)};
    // The eight cells fill the eight columns in header order.
    for (int c = 0; c < cells.size(); ++c)
      Grid->setItem(r, c, new QTableWidgetItem(cells[c]));
  }
}

void TDlgPerformanceMonitor::Clear()
{
  if (TPerformanceMonitor* m = monitor())
    m->Clear();
  Fill();
}

QString TDlgPerformanceMonitor::SupportAddress()
{
  const TGlobalState* gs = TGlobalState::Current();
  // The address comes from key "Email" in section "Support" of the ini file at the system path;
  // without a global state or with an empty entry, the built-in address is used.
  const QString configured =
      gs ? TIniFile(gs->SystemPath()).ReadString(QStringLiteral("Support"), QStringLiteral("Email")) : QString();
  return configured.isEmpty() ? QStringLiteral("support@velmora.example") : configured;
}

QUrl TDlgPerformanceMonitor::ReportMail() const
{
  QStringList lines;
  // Wraps the text in single quotes and doubles embedded ones, so it's becomes 'it''s'.
  auto quoted = [](QString s) {
    return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
  };
  QStringList header;
  for (int c = 0; c < Grid->columnCount(); ++c)
    header << quoted(Grid->horizontalHeaderItem(c)->text());
  lines << header.join(QLatin1Char(','));
  for (int r = 0; r < Grid->rowCount(); ++r) {
    QStringList row;
    for (int c = 0; c < Grid->columnCount(); ++c)
      row << quoted(Grid->item(r, c) ? Grid->item(r, c)->text() : QString());
    lines << row.join(QLatin1Char(','));
  }
  QUrl url;
  url.setScheme(QStringLiteral("mailto"));
  // The address is the mailto path; QUrlQuery encodes the subject and the newline-joined body as
  // query items.
  url.setPath(SupportAddress());
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("subject"), QStringLiteral("PerformanceReport"));
  query.addQueryItem(QStringLiteral("body"), lines.join(QLatin1Char('\n')));
  url.setQuery(query);
  return url;
}

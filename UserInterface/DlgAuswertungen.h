#pragma once

#include "Framework/Screens/DlgBase.h"
#include "Server/Host/ComponentRegistry.h"

#include <QList>

class QLabel;
class QPushButton;
class QStackedWidget;
class TDlgAuswertungAction;
class TDlgAuswertungAuswertungen;
class TDlgAuswertungBase;
class TDlgAuswertungFilterBase;
class TDlgAuswertungFilterSitzungsarten;
class TDlgAuswertungReport;

// The main window's page "Auswertungen": a wizard through the choice of
// evaluations, the report and period, the filters, and the run. For the run
// the program's own connection is closed; it is open again afterwards, also
// when the run failed.
class TDlgAuswertungen : public TDlgBase {
  Q_OBJECT

public:
  enum Page {
    pgAuswertungen,
    pgReport,
    pgBetreuer,
    pgBeraterart,
    pgThema,
    pgBeratungsart,
    pgSitzungsarten,
    pgAction,
    PageCount
  };

  explicit TDlgAuswertungen(QWidget* owner = nullptr);
  // The program's registry of evaluations and report generators, for the pages and the run.
  void SetComponentRegistry(const TComponentRegistrySource& source);

  void LoadFromDatabase() override;
  // While a run goes on, the page may not be left.
  bool GetDataInDlgIsDirty() const override { return m_running; }
  QString GetDirtyReasonString() const override;

  int CurrentPage() const;
  void ShowPage(int index);
  // "Weiter >>", "Ausführen" or "Anfang", as the current page has it.
  void Forward();
  void Back();
  // Runs the chosen evaluations with the choices of the pages. Refuses without
  // an evaluation or a valid report file; never runs twice at once.
  void Run();
  bool IsRunning() const { return m_running; }

  TDlgAuswertungAuswertungen* PageAuswertungen() const { return m_auswertungen; }
  TDlgAuswertungReport* PageReport() const { return m_report; }
  TDlgAuswertungFilterBase* PageFilter(Page page) const;
  TDlgAuswertungFilterSitzungsarten* PageSitzungsarten() const { return m_sitzungsarten; }
  TDlgAuswertungAction* PageAction() const { return m_action; }

  QLabel* lblSchritt = nullptr;
  QLabel* lblHinweis = nullptr;
  QPushButton* btnZurueck = nullptr;
  QPushButton* btnWeiter = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void updateButtons();

  QStackedWidget* m_pages = nullptr;
  QList<TDlgAuswertungBase*> m_pageList;
  TDlgAuswertungAuswertungen* m_auswertungen = nullptr;
  TDlgAuswertungReport* m_report = nullptr;
  TDlgAuswertungFilterSitzungsarten* m_sitzungsarten = nullptr;
  TDlgAuswertungAction* m_action = nullptr;
  bool m_running = false;
  TComponentRegistrySource m_registry;
};

#pragma once

#include "Framework/Screens/EditingHelpers.h"
#include "Server/Host/ComponentRegistry.h"
#include "UserInterface/DlgAuswertungBase.h"

#include <QDate>

class IZAL3Report;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// The report page of the evaluation wizard: the report generator, the report
// file, whether it opens afterwards, and the period evaluated (the previous
// calendar year at the start).
class TDlgAuswertungReport : public TDlgAuswertungBase {
  Q_OBJECT

public:
  // The registry the page lists its modules from (before it is first shown).
  void SetComponentRegistry(TComponentRegistrySource source) { m_registry = std::move(source); }
  explicit TDlgAuswertungReport(QWidget* owner = nullptr);
  ~TDlgAuswertungReport() override;

  bool GetDataValid() const override;
  QString InvalidReason() const override;
  void FirstTimeFullyVisible() override;

  // Creates every registered report generator anew and selects the one used last.
  void LoadReports();
  bool IsLoaded() const { return m_loaded; }
  // The generator of an entry of the combo box (-1: none).
  void SelectReport(int index);
  IZAL3Report* SelectedReport() const;
  QString SelectedReportId() const;
  QString SelectedExtension() const;
  QStringList ReportDescriptions() const;

  // The report file of the run: the typed name, with the generator's extension
  // when it has none; a name without folder lies in the documents folder.
  QString ReportFileName() const;
  QDate Von() const;
  QDate Bis() const;
  bool AutoOpenReport() const;

  QComboBox* edGenerator = nullptr;
  QLineEdit* edBerichtsdatei = nullptr;
  QToolButton* btnBerichtsdatei = nullptr;
  QCheckBox* cbBerichtOeffnen = nullptr;
  QLineEdit* edVon = nullptr;
  QLineEdit* edBis = nullptr;

private:
  TComponentRegistrySource m_registry;
  struct TGenerator {
    zal3::Ref<IZAL3Report> Report;
    QString Description;
    QString Guid;
    QString Extension;
  };
  void releaseAll();
  void askFile();
  QDate dateOf(const QLineEdit* edit) const;
  void setupDateEdit(QLineEdit* edit);

  QList<TGenerator> m_generators;
  int m_selected = -1;
  TDateChecker m_dateChecker;
  bool m_loaded = false;
};

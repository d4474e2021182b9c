#pragma once

#include "Framework/Screens/DlgBase.h"
#include "Server/Host/EvaluationRun.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Optionen": program-wide preferences, among them the names the evaluation
// reports carry in their title block.
class TDlgOptions : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgOptions(QWidget* owner = nullptr);
  void AcceptOptions();  // stores the preferences ("&Ok" then closes)

  // The title block of an evaluation report: the names stored here and the program's version.
  static TReportHeading ReportHeading();

  QGroupBox* rgKlient = nullptr;
  QRadioButton* rbNurNummer = nullptr;
  QRadioButton* rbNameUndNummer = nullptr;
  QCheckBox* edDefaultStudienstatus = nullptr;
  QCheckBox* cbHideAddressForKlient = nullptr;
  QCheckBox* edMethodeInhaltDefault = nullptr;
  QLabel* lblEinheitStudienChecker = nullptr;
  QLineEdit* edEinheitStudienChecker = nullptr;
  QLabel* lblBerichtZentrum = nullptr;
  QLineEdit* edBerichtZentrum = nullptr;
  QLabel* lblBerichtUniversitaet = nullptr;
  QLineEdit* edBerichtUniversitaet = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void updateOk();
};

/*
 * The options dialog keeps its controls as public pointers, each null until assigned.
 * AcceptOptions stores the chosen preferences, and the private updateOk belongs to the Ok button.
 */
#pragma once

#include "Framework/DlgBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Optionen": program-wide preferences.
class TDlgOptions : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgOptions(QWidget* owner = nullptr);
  void AcceptOptions();  // stores the preferences ("&Ok" then closes)

  QGroupBox* rgKlient = nullptr;
  QRadioButton* rbNurNummer = nullptr;
  QRadioButton* rbNameUndNummer = nullptr;
  QCheckBox* edDefaultStudienstatus = nullptr;
  QCheckBox* cbHideAddressForKlient = nullptr;
  QCheckBox* edMethodeInhaltDefault = nullptr;
  QLabel* lblEinheitStudienChecker = nullptr;
  QLineEdit* edEinheitStudienChecker = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void updateOk();
};

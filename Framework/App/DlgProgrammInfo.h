#pragma once

#include "Framework/Screens/DlgBase.h"

class QLabel;

// The first page of the main window: program and database version.
class TDlgProgrammInfo : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgProgrammInfo(QWidget* owner = nullptr);

  void LoadFromDatabase() override;
  void RefreshData() override { LoadFromDatabase(); }

  QString ProgramVersion() const;
  QString DatabaseVersion() const;

private:
  void showLibraries();

  QLabel* m_lblProgrammVersion = nullptr;
  QLabel* m_lblDatenbankVersion = nullptr;
};

#pragma once

#include "Framework/Screens/DlgBase.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// "Datenbankkonfiguration": server, path, credentials and automatic backup
// settings of the installation, with a connection test and export/import of
// the connection values. The stored password is never put into the field: an
// empty field keeps it.
class TDlgDBConfig : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgDBConfig(QWidget* owner = nullptr);

  // Connects a separate connection module with the values as typed (blanks
  // around them removed); an empty result means success, else the error text.
  QString TryConnection() const;
  void Accept();  // writes the values to global.ini
  void ImportFrom(const QString& file);
  void ExportTo(const QString& file) const;

  QLineEdit* edDBServer = nullptr;
  QLineEdit* edDBPath = nullptr;
  QLineEdit* edDBUsername = nullptr;
  QLineEdit* edDBPassword = nullptr;
  QLineEdit* edAutobackFolder = nullptr;
  QCheckBox* edNoSpacesInAutobackupName = nullptr;

private:
  QString effectivePassword() const;
  void updatePasswordHint();
  void test();
  void import();
  void exportFile();
  void browseDatabase();
  void browseFolder();

  QString m_keptPassword;  // the stored (or imported) password, used while the field is empty
  QLabel* m_passwordHint = nullptr;
};

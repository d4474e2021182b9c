#pragma once

#include "Framework/Screens/DlgBase.h"

class QLabel;
class QListWidget;
class QPushButton;

// "Excel-Export": the user picks the template of an export from its template
// folder. Only .xlsx workbooks are offered; old .xls files in the folder are
// counted in a hint, as they cannot be filled.
class TDlgSelectExportVorlage : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgSelectExportVorlage(QWidget* owner = nullptr);

  // The folder to list (created when missing); reading it fills the list.
  void SetSourceFolder(const QString& folder);
  QString SourceFolder() const { return m_folder; }  // ends with "/"
  // The folder followed by the selected file; "Kein Eintrag ausgewählt" without a selection.
  QString GetSelectedFullyQualifiedName() const;

  // Shows the chooser for the folder over owner: the chosen template, or an
  // empty text when the user cancelled.
  static QString Choose(QWidget* owner, const QString& folder);

  QLabel* lblVorlagen = nullptr;
  QListWidget* lbVorlagen = nullptr;
  QLabel* lblHinweis = nullptr;
  QPushButton* btnAuswaehlen = nullptr;
  QPushButton* btnAbbrechen = nullptr;
  QPushButton* btnVerzeichnisOeffnen = nullptr;
  QPushButton* btnAktualisieren = nullptr;

private:
  void readFolder();
  void updateButtons();
  QString m_folder;
};

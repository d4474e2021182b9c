#pragma once

#include "Framework/Base/DataObject.h"
#include "Framework/Base/KlientFilters.h"
#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/EditingHelpers.h"

#include <QList>
#include <QPointer>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The main window's page "Kontrolle": offers the checks the user may run in a
// drop-down list and shows the one chosen below it. Checks only read; the
// records are corrected in the client's master data.
class TDlgKontrolle : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgKontrolle(QWidget* owner = nullptr);

  void Initialize() override;
  // The inherited pass, then the list of the checks whose actions it left enabled.
  void UpdateRights() override;
  void FirstTimeFullyVisible() override;
  // Runs the check of the list's entry: a fresh window in place of the one shown.
  void Waehlen(int index);
  TDlgBase* CurrentForm() const { return m_currentForm; }

  QComboBox* edSelector = nullptr;
  QWidget* pnControl = nullptr;

private:
  using TFactory = std::function<TDlgBase*(TDlgBase* owner, QWidget* parent)>;
  struct TKontrolle {
    QAction* Action;
    TFactory Create;
  };
  void addKontrolle(const char* name, const QString& caption, TFactory create);
  void zeigen(QAction* action);

  QList<TKontrolle> m_kontrollen;
  QPointer<TDlgBase> m_currentForm;
  QAction* m_currentAction = nullptr;
};

// Clients with more than one field of study marked as main subject.
class TDlgMoreMainStudies : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgMoreMainStudies(QWidget* owner = nullptr);

  void LoadFromDatabase() override { Aktualisieren(); }
  void Aktualisieren();
  // Opens the selected client's master data on the page "Studium".
  void Bearbeiten();

  QListWidget* edKlienten = nullptr;
  QPushButton* btnBearbeiten = nullptr;
  QPushButton* btnAktualisieren = nullptr;

private:
  void updateControls();
};

// Clients entered in a period who never came to a single or group session;
// the result goes to the clipboard as text and as a table.
class TDlgKontrolleKlientenOhneSitzung : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgKontrolleKlientenOhneSitzung(QWidget* owner = nullptr);

  void FirstTimeFullyVisible() override;
  void Suchen();
  void Kopieren();
  // What "Kopieren" puts on the clipboard: quoted values (a quote inside
  // doubled), and a table whose cells are escaped for HTML.
  QString AlsText() const;
  QString AlsHtml() const;

  QLineEdit* edDatumVon = nullptr;
  QLineEdit* edDatumBis = nullptr;
  QPushButton* btnSuchen = nullptr;
  QPushButton* btnKopieren = nullptr;
  QListWidget* edResult = nullptr;
  QLabel* lblAnzahl = nullptr;  // how many the last search found

private:
  void updateControls();
  QList<QStringList> zeilen() const;

  TEnumerateFilterForKlientenNachDatum m_filter;
  TBOList m_list;
  TDateChecker m_dateChecker;
};

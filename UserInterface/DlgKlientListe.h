#pragma once

// "Stammdaten der Klienten": every client in one list that narrows as the user
// types into the masks; and "Klientensuche", finding a client by a part of a name.

#include "BusinessObjects/BOKlient.h"
#include "Framework/Screens/DlgBase.h"

#include <QAbstractTableModel>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableView;
class QTableWidget;
class QTimer;

// The rows of the client list that pass the masks.
class TKlientListModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void SetRows(std::vector<TBOKlientForList*> rows);
  TBOKlientForList* Row(int row) const;
  int RowOf(int id) const;

private:
  std::vector<TBOKlientForList*> m_rows;
};

class TDlgKlientListe : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgKlientListe(QWidget* owner = nullptr);

  void LoadFromDatabase() override;
  // Narrows the loaded list to the masks and tabs, without reading the database.
  void ApplyFilter();
  TKlientListMasks Masks() const;
  TBOKlientForList* CurrentKlient() const;
  void SelectKlient(int id);
  void Hinzufuegen();
  void Bearbeiten();
  void Loeschen();
  void CopyToClipboard() const;
  TBOKlientList& Klienten() { return m_klienten; }
  TKlientListModel& Model() { return *m_model; }

  QTableView* Grid = nullptr;
  QLineEdit* edNummer = nullptr;
  QLineEdit* edNachname = nullptr;
  QLineEdit* edVorname = nullptr;
  QLineEdit* edPseudonym = nullptr;
  QLineEdit* edBetreuer = nullptr;
  QLineEdit* edLetzterBetreuer = nullptr;
  QLineEdit* edKennwort = nullptr;
  QLineEdit* edTelefon = nullptr;
  QLineEdit* edEmail = nullptr;
  QTabBar* tcStatus = nullptr;
  QTabBar* tcGeschlecht = nullptr;
  QPushButton* btnHinzufuegen = nullptr;
  QPushButton* btnBearbeiten = nullptr;
  QPushButton* btnLoeschen = nullptr;
  QPushButton* btnSchliessen = nullptr;

protected:
  void FirstTimeFullyVisible() override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void reload(int selectId);
  void updateButtons();

  TBOKlientList m_klienten;
  TKlientListModel* m_model = nullptr;  // the grid's, freed with the window
};

// "Klientensuche": clients whose family name, first name or pseudonym contains the typed text.
class TDlgKlientenSuche : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgKlientenSuche(QWidget* owner = nullptr);
  // Shows the search; the chosen client joins the box with its key and is selected.
  // Answers the client's key, -1 when cancelled.
  static int Execute(QWidget* owner, QComboBox* box);

  void Search();
  int SelectedId() const;
  QString SelectedName() const;
  const TBOList& Result() const { return m_result; }

  QLineEdit* edPattern = nullptr;
  QTableWidget* Grid = nullptr;
  QPushButton* btnAuswaehlen = nullptr;
  QPushButton* btnAbbrechen = nullptr;
  QTimer* Timer = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TBOList m_result;
};

#pragma once

// The page "Gruppen": one group at a time as a grid of participants by dates
// with a mark where a participant attended, and beside it a panel that edits
// the group itself, its dates and its participants.

#include "BusinessObjects/BOGruppe.h"
#include "Framework/Base/Filters.h"
#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/EditingHelpers.h"
#include "UserInterface/Anwesenheit.h"

#include <QAbstractButton>
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolButton;
class TElidedLabel;

// What the grid shows: participant names as rows, dates with their units as
// columns, and the marks of the cells.
class TMatrixModel : public QAbstractTableModel {
public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  struct TSpalte {
    QDate Datum;
    int Einheit = 0;
  };
  // A new shape; the marks are the attendance's.
  void Reset(const QStringList& zeilen, const QList<TSpalte>& spalten, const TAnwesenheit* anwesenheit);
  bool Mark(int row, int column) const { return m_anwesenheit && m_anwesenheit->Mark(row, column); }
  // The attendance changed: every cell is shown anew.
  void MarksChanged();
  const QStringList& Zeilen() const { return m_zeilen; }
  const QList<TSpalte>& Spalten() const { return m_spalten; }
  static QString DatumText(const QDate& datum) { return datum.toString(QStringLiteral("dd.MM.yyyy")); }

private:
  QStringList m_zeilen;
  QList<TSpalte> m_spalten;
  const TAnwesenheit* m_anwesenheit = nullptr;
};

// The header of the date columns: the date reading upwards, the units below it.
class TMatrixHeader : public QHeaderView {
  Q_OBJECT

public:
  explicit TMatrixHeader(QWidget* parent);
  // The width of a date column and the height of the header in the current font.
  int SpaltenBreite() const;
  int KopfHoehe() const;
  int EinheitHoehe() const;

protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
  QSize sectionSizeFromContents(int logicalIndex) const override;
};

// The corner of the grid: counts dates and participants, a click toggles all.
class TMatrixEcke : public QAbstractButton {
  Q_OBJECT

public:
  explicit TMatrixEcke(QWidget* parent);
  void SetTexte(const QString& oben, const QString& unten);
  const QString& Oben() const { return m_oben; }
  const QString& Unten() const { return m_unten; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString m_oben, m_unten;
};

// The attendance grid. A released click on a cell or Space toggles it; a click
// on a date, a name or the corner toggles the column, the row or all; the
// corner counts dates and participants.
class TMatrixGrid : public QTableView {
  Q_OBJECT

public:
  explicit TMatrixGrid(QWidget* parent);
  TMatrixModel& Model() { return m_model; }
  TMatrixHeader* DatumHeader() const { return m_header; }
  // Sizes columns, rows and headers to the font and the texts.
  void UpdateSizes();
  void SetEckTexte(const QString& oben, const QString& unten);
  // Room for a group of usual size: up to 15 participants and 30 dates, at least 8 of each.
  QSize sizeHint() const override;
  TMatrixEcke* Ecke() const { return m_ecke; }

  std::function<void(int row, int column)> OnToggleCell;
  std::function<void(int row)> OnToggleRow;
  std::function<void(int column)> OnToggleColumn;
  std::function<void()> OnToggleAll;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void updateGeometries() override;

private:
  TMatrixModel m_model;
  TMatrixHeader* m_header = nullptr;
  TMatrixEcke* m_ecke = nullptr;
};

class TDlgGruppeMatrix2 : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgGruppeMatrix2(QWidget* owner = nullptr);
  ~TDlgGruppeMatrix2() override;

  void LoadFromDatabase() override;
  void RefreshData() override;
  bool GetDataInDlgIsDirty() const override { return m_panelOpen || m_anwesenheit.IsDirty(); }
  QString GetDirtyReasonString() const override;

  // The group selected in the combo box (-1: none); selecting one loads it.
  int GruppeId() const;
  void SetGruppeId(int id);

  // --- what the actions do ------------------------------------------------------
  void LoadMatrix();       // "Verwerfen": the group, its dates, participants and attendance anew
  void WriteToDatabase();  // "Übernehmen": the attendance
  void CreateGroup();
  void CopyGroup();
  void DeleteGroup();
  void ShowPanel(int page);
  void HidePanel();
  void PanelAccept();
  void PanelCancel();
  void TerminAdd();
  void TerminEdit();
  void TerminDelete();
  void TeilnehmerAdd();
  void TeilnehmerDelete();
  void KlientUp();
  void KlientDown();
  void QuickCreate();
  void FullCreate();
  void Export();
  // The matrix as a table of text, the header first; "X" where attended.
  QList<QStringList> MatrixRows() const;
  void CopyToClipboard() const;
  // Toggling, as the grid asks for it.
  void ToggleCell(int row, int column);
  void ToggleRow(int row);
  void ToggleColumn(int column);
  void ToggleAll();
  // Re-evaluates which actions are usable now.
  void UpdateActions();

  bool IsDirty() const { return m_anwesenheit.IsDirty(); }
  bool IsPanelDirty() const { return m_panelDirty; }
  bool PanelOpen() const { return m_panelOpen; }
  const TBOGruppeInformation& Gruppe() const { return *m_gruppe; }
  const TBOGruppeKontaktListe& Kontakte() const { return m_anwesenheit.Kontakte(); }

  enum Page { pgInformation = 0, pgTermine = 1, pgTeilnehmer = 2 };

  // Above the grid.
  QTabBar* edFilterAktiv = nullptr;
  QLabel* lblGruppe = nullptr;
  QComboBox* cbGruppeInformation = nullptr;
  QToolButton* btnCreateGroup = nullptr;
  QToolButton* btnCopyGroup = nullptr;
  QToolButton* btnDeleteGroup = nullptr;
  TElidedLabel* lblArtWert = nullptr;
  TElidedLabel* lblLeitungWert = nullptr;
  TElidedLabel* lblKurzzeichenWert = nullptr;
  TMatrixGrid* Matrix = nullptr;
  QPushButton* btnPanel = nullptr;
  QPushButton* btnKopieren = nullptr;
  QPushButton* btnUebernehmen = nullptr;
  QPushButton* btnVerwerfen = nullptr;
  QPushButton* btnExportieren = nullptr;
  // The panel.
  QWidget* pnInfo = nullptr;
  QTabWidget* pcInfo = nullptr;
  QPushButton* btnPanelUebernehmen = nullptr;
  QPushButton* btnPanelVerwerfen = nullptr;
  QLineEdit* edBezeichnung = nullptr;
  QComboBox* edGruppeArt = nullptr;
  QComboBox* edLeiter = nullptr;
  QLineEdit* edLaufzeitVon = nullptr;
  QLineEdit* edLaufzeitBis = nullptr;
  QLineEdit* edWochentage = nullptr;
  QLineEdit* edUhrzeit = nullptr;
  QLineEdit* edKurzzeichen = nullptr;
  QCheckBox* cbAktiv = nullptr;
  QListWidget* lbTermine = nullptr;
  QLabel* lblTerminAnzahl = nullptr;
  QLineEdit* edDatum = nullptr;
  QLineEdit* edEinheit = nullptr;
  QPushButton* btnTerminAdd = nullptr;
  QPushButton* btnTerminEdit = nullptr;
  QPushButton* btnTerminDelete = nullptr;
  QComboBox* edKlient = nullptr;
  QToolButton* btnKlientSuche = nullptr;
  TElidedLabel* lblGeburtsdatum = nullptr;
  TElidedLabel* lblTelefon = nullptr;
  TElidedLabel* lblSemester = nullptr;
  TElidedLabel* lblStudienrichtung = nullptr;
  QPushButton* btnFullCreate = nullptr;
  QPushButton* btnQuickCreate = nullptr;
  QPushButton* btnTeilnehmerAdd = nullptr;
  QPushButton* btnTeilnehmerDelete = nullptr;
  QToolButton* btnKlientUp = nullptr;
  QToolButton* btnKlientDown = nullptr;
  QListWidget* lbKlienten = nullptr;
  QLabel* lblTeilnehmerAnzahl = nullptr;

  QAction* ActCreateGroup = nullptr;
  QAction* ActCopyGroup = nullptr;
  QAction* ActDeleteGroup = nullptr;
  QAction* ActWriteToDatabase = nullptr;
  QAction* ActLoadMatrix = nullptr;
  QAction* ActExport = nullptr;
  QAction* ActCopy = nullptr;
  QAction* ActShowPanel = nullptr;
  QAction* ActHidePanel = nullptr;
  QAction* ActShowInformation = nullptr;
  QAction* ActShowTermine = nullptr;
  QAction* ActShowTeilnehmer = nullptr;
  QAction* ActPanelAccept = nullptr;
  QAction* ActPanelCancel = nullptr;
  QAction* ActTerminAdd = nullptr;
  QAction* ActTerminEdit = nullptr;
  QAction* ActTerminDelete = nullptr;
  QAction* ActTeilnehmerAdd = nullptr;
  QAction* ActTeilnehmerDelete = nullptr;
  QAction* ActQuickCreate = nullptr;
  QAction* ActFullCreate = nullptr;
  QAction* ActKlientUp = nullptr;
  QAction* ActKlientDown = nullptr;

  QTimer* TimerGruppenbezeichnung = nullptr;
  QTimer* TeilnehmerSelectionTimer = nullptr;
  int GruppenLoaded = 0;  // how often the group list was read (for tests and diagnostics)

protected:
  void FirstTimeFullyVisible() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void buildTop();
  void buildPanel();
  QWidget* buildInformation();
  QWidget* buildTermine();
  QWidget* buildTeilnehmer();
  void connectActions();

  void loadGruppen();
  void gruppeChanged();
  void gruppeChangeRequested();
  void activityChanged(int tab);
  void rebuildGrid();
  void applyMode();
  void fillPickLists();
  void fillPanel();
  void fillTerminListe();
  void fillKlientListe();
  void selectTermin();
  void updateColours();
  void updateTeilnehmerInfo();
  void panelChanged();
  void klientenMoved();
  bool dateOk() const;
  bool unitsOk() const;
  int selectedTerminIndex() const;
  void addKlientToGruppe(int id, const QString& name);
  void createKlient(bool vollanlage);
  void moveKlient(int step);
  // Loads group, dates, participants and attendance of the selected group into the dialog.
  void loadSelected();

  std::unique_ptr<TBOGruppeInformation> m_gruppe;
  TAnwesenheit m_anwesenheit;
  TEnumerateToStringsFilter m_gruppenFilter;
  TDateChecker m_terminChecker;
  bool m_panelDirty = false;
  bool m_panelOpen = false;
  bool m_filling = false;
  int m_activity = 0;
  int m_shownGruppe = -1;  // the group the grid shows (the combo may name another meanwhile)
  int m_panelPage = pgInformation;
};

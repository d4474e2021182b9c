#pragma once

// The screen "Zuordnung": fields of study placed into their group, their
// faculty and the categories of alternative groupings, by buttons, double
// clicks or drag and drop; the groupings and their categories are kept here too.

#include "BusinessObjects/BOZuordnung.h"
#include "Framework/Base/StringList.h"
#include "Framework/Screens/DlgBase.h"
#include "Persistence/DMBase.h"

#include <QKeySequence>
#include <QTimer>
#include <functional>

class TStudienBewegung;

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QTabBar;
class QToolButton;

class TDlgZuordnungStudienrichtung : public TDlgBase {
  Q_OBJECT

public:
  enum TPage { pgGruppen = 0, pgFakultaeten = 1, pgAlternativen = 2 };
  enum TFilterTab { ftAlle = 0, ftAktiv = 1, ftInaktiv = 2 };

  explicit TDlgZuordnungStudienrichtung(QWidget* owner = nullptr);
  ~TDlgZuordnungStudienrichtung() override;
  void LoadFromDatabase() override;

  int Page() const { return m_page; }
  void SelectPage(int page);

  // The category list (keeping selectId selected when it is listed) and the two lists.
  void ReloadCategories(int selectId = -1);
  void ReloadLists();
  void AssignAll();
  void AssignSelected();
  void RemoveSelected();
  void RemoveAll();

  // What a drop onto one of the three lists does; the lists' drag events call these.
  bool AcceptsDrop(const QListWidget* source, const QListWidget* target, const QPoint& position) const;
  void Drop(QListWidget* source, QListWidget* target, const QPoint& position);

  void AddCategory();
  void RenameCategory();
  void DeleteCategory();
  void MoveCategory(int by);
  void SaveOrder();

  void SetFilter(int tab);
  // Refills the grouping combo (keeping selectId selected when it is listed) and applies the selection.
  void ReloadZuordnungen(int selectId = -1);
  // What the grouping combo's timer runs: the selected grouping's categories and lists.
  void ApplyZuordnungSelection();
  void AddZuordnung();
  void EditZuordnung();
  void DeleteZuordnung();
  void CopyZuordnung();
  void Lookup();

  int SelectedZuordnungId() const;
  int SelectedCategoryId() const;
  // Makes the actions follow what is selected and listed.
  void UpdateActions();

  QTabBar* tabPages = nullptr;
  QWidget* pnZuordnung = nullptr;
  QTabBar* tabFilter = nullptr;
  QComboBox* edZuordnung = nullptr;
  QPushButton* btnAddZuordnung = nullptr;
  QPushButton* btnCopyZuordnung = nullptr;
  QPushButton* btnEditZuordnung = nullptr;
  QPushButton* btnDeleteZuordnung = nullptr;
  QSplitter* pnDisplay = nullptr;
  QLabel* lblNichtZugeordnet = nullptr;
  QLabel* lblZugeordnet = nullptr;
  QLabel* lblKategorien = nullptr;
  QListWidget* lbNichtZugeordnet = nullptr;
  QListWidget* lbZugeordnet = nullptr;
  QListWidget* lbKategorien = nullptr;
  QWidget* pnKategorieButtons = nullptr;
  QLabel* lblMeldung = nullptr;
  QPushButton* btnSchliessen = nullptr;
  QToolButton* btnNachschlagen = nullptr;

  QAction* ActAssignAll = nullptr;
  QAction* ActAssign = nullptr;
  QAction* ActRemove = nullptr;
  QAction* ActRemoveAll = nullptr;
  QAction* ActCategoryUp = nullptr;
  QAction* ActCategoryDown = nullptr;
  QAction* ActAddCategory = nullptr;
  QAction* ActRenameCategory = nullptr;
  QAction* ActDeleteCategory = nullptr;
  QAction* ActAddZuordnung = nullptr;
  QAction* ActCopyZuordnung = nullptr;
  QAction* ActEditZuordnung = nullptr;
  QAction* ActDeleteZuordnung = nullptr;
  QAction* ActLookup = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QAction* newAction(const QString& name, const QString& text, const QKeySequence& shortcut = {});
  void applyPage();
  QString widthSection(int page) const;
  void loadWidths();
  void saveWidths() const;
  QString selectedCategoryName() const;
  QListWidget* listAt(const QObject* viewport) const;
  // Runs a batch of association calls; whatever happens, the lists show the database afterwards.
  // The constructor in its three parts: the actions, the window, the connections.
  void buildActions();
  void buildWindow();
  void wire();
  void changeAssignments(const std::function<void()>& batch);
  void move(const TStudienBewegung& bewegung);
  void associate(int categoryId, int studienrichtungId);
  void unassociate(int categoryId, int studienrichtungId);
  void moveToCategory(QListWidget* source, QListWidgetItem* target);
  void fillZuordnungen(const TStringList& items, int selectId);
  void addToZuordnungen(int id, const QString& name);
  // The delete question, naming what goes with the record.
  bool confirmDelete(const TBOBase& bo, const QString& name);

  int m_page = pgGruppen;
  const TClassInfo* m_boCategories = nullptr;
  const TEnumerateFilterBase* m_filterForCategories = nullptr;
  TEnumerateFilterNoFilter m_noFilter;
  TEnumerateFilterAlternativeKategorie m_alternativenFilter{-1};
  TEnumerateToStringsFilter m_zuordnungFilter;
  TAssocInfoBase m_aiSonst;
  TAssocInfoZuordnung m_aiZuordnung;
  TAssocInfoBase* m_assocInfo = &m_aiSonst;
  QTimer m_zuordnungTimer;
};

// "Alternative Zuordnung": name and active flag of a grouping.
class TDlgAlternativeZuordnung : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgAlternativeZuordnung(QWidget* owner = nullptr);
  // Shows the grouping's stored values; on OK writes them back. Returns the modal result.
  static int Edit(QWidget* owner, TBOAlternativeZuordnung& bo);

  QLineEdit* edName = nullptr;
  QCheckBox* cbIstAktiv = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
};

// "Kategorie": the name of a category.
class TDlgKategorie : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgKategorie(QWidget* owner = nullptr);
  static int Edit(QWidget* owner, TBOAlternativeKategorie& bo);

  QLineEdit* edName = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;
};

// "Zuordnung kopieren": a template (the groups of fields of study or a
// grouping) and the name of the new grouping, which no grouping may have yet.
class TDlgCopyZuordnung : public TDlgBase {
  Q_OBJECT

public:
  static constexpr int kGruppenVorlage = -2;  // the groups of fields of study as template

  explicit TDlgCopyZuordnung(QWidget* owner = nullptr);
  void SetTemplates(const TStringList& zuordnungen);
  // On "Kopieren" returns OK with the new name and the template's key.
  static int Choose(QWidget* owner, const TStringList& zuordnungen, QString& name, int& sourceId);

  QComboBox* edVorlage = nullptr;
  QLineEdit* edName = nullptr;
  QPushButton* btnKopieren = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void updateButton();
};

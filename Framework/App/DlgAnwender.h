/*
 * Declares the user detail dialog, the user grid dialog and the rights dialog. Their widgets are
 * public members, and the rights dialog keeps the two lists last loaded for its current user.
 */
#pragma once

// User administration ("Anwenderverwaltung") and rights ("Berechtigungen").

#include "Framework/Base/StringList.h"
#include "Framework/Screens/DlgGridBase.h"

class QCheckBox;
class QComboBox;
class QListWidget;

// Edits one TBOAnwender by copying between the widgets and the object; GetValid decides whether
// the entry is acceptable.
class TDlgAnwenderDetail : public TDlgDetailBase {
  Q_OBJECT
public:
  explicit TDlgAnwenderDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;

  QLineEdit* edName = nullptr;
  QComboBox* edBetreuer = nullptr;
  QCheckBox* edNurEigene = nullptr;
  QLineEdit* edPasswort = nullptr;
  QLineEdit* edPasswortKontrolle = nullptr;
};

// Lists every TBOAnwender, builds its detail dialog and refuses to delete the session's own user.
class TDlgAnwender : public TDlgGridBase {
  Q_OBJECT
public:
  explicit TDlgAnwender(QWidget* owner = nullptr);
  void Initialize() override;
  const TClassInfo* GetBOClass() const override;
  void SetupGridColumns() override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  QString DeleteRefusal(const TBOBase& bo) override;

  QPushButton* btnClose = nullptr;
};

// A plain dialog rather than a grid: one combo box of users and two lists of granted and available
// rights.
class TDlgBerechtigung : public TDlgBase {
  Q_OBJECT
public:
  explicit TDlgBerechtigung(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  void ShowRightsOf(int userId);
  void Grant(const QList<int>& rightIds);
  void Revoke(const QList<int>& rightIds);
  // Both accessors return what the last ShowRightsOf loaded, sorted by text; they are empty when
  // no user is chosen.
  const TStringList& Granted() const { return m_granted; }
  const TStringList& Available() const { return m_available; }

  QComboBox* edAnwender = nullptr;
  QListWidget* lbErteilt = nullptr;
  QListWidget* lbVerfuegbar = nullptr;
  QPushButton* btnGrant = nullptr;
  QPushButton* btnGrantAll = nullptr;
  QPushButton* btnRevoke = nullptr;
  QPushButton* btnRevokeAll = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void fill(QListWidget* list, const TStringList& items);
  void updateButtons();
  TStringList m_granted;
  TStringList m_available;
};

#pragma once

#include "Framework/Screens/DlgBase.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TClassInfo;

// "Suchen und Ersetzen": every reference to one catalogue entry is moved to
// another; the replaced entry can be deleted afterwards.
class TDlgSearchReplace : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgSearchReplace(QWidget* owner = nullptr);
  static int Execute(QWidget* owner, const TClassInfo& boClass, int searchId);

  void SetBOClass(const TClassInfo& boClass);
  void SetSearchForId(int id);
  void Replace();  // what "Ersetzen" does, without closing

  QComboBox* edSearchFor = nullptr;
  QComboBox* edReplaceWith = nullptr;
  QCheckBox* edDeleteAfterReplace = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

private:
  void updateOk();
  const TClassInfo* m_boClass = nullptr;
};

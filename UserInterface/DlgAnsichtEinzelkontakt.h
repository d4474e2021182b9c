#pragma once

// The views of single contacts: the contacts of a date range that share one
// kind of counselling, counsellor or topic, across all clients.

#include "UserInterface/DlgAnsicht.h"
#include "UserInterface/DlgOutreach.h"

class QAction;

// One contact of a view: client, date, kind of counselling, topic and
// counsellor; units, note, kind of appointment and methods stay as stored.
class TDlgAnsichtEinzelkontaktDetail : public TDlgFeldDetail {
  Q_OBJECT

public:
  explicit TDlgAnsichtEinzelkontaktDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  QString Problem() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;
  // The client search for the client box; a client chosen there is added and selected.
  void Klientensuche();

  QComboBox* cbKlient = nullptr;
  QLineEdit* edDatum = nullptr;
  QComboBox* cbBeratungsart = nullptr;
  QComboBox* cbThema = nullptr;
  QComboBox* cbBetreuer = nullptr;
  QAction* ActKlientensuche = nullptr;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TDateChecker m_dateChecker;
};

// What the three views share: the contacts of the selection in five columns.
class TDlgAnsichtEinzelkontaktBase : public TDlgAnsichtBase {
  Q_OBJECT

public:
  explicit TDlgAnsichtEinzelkontaktBase(QWidget* owner = nullptr);
  const TClassInfo* GetBOClass() const override;
  void SetupGridColumns() override;
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  void SetInputStatus(InputStatus status) override;
};

class TDlgAnsichtEinzelkontaktBeratungsart : public TDlgAnsichtEinzelkontaktBase {
  Q_OBJECT

public:
  explicit TDlgAnsichtEinzelkontaktBeratungsart(QWidget* owner = nullptr);

protected:
  const TClassInfo& GetSelectorBOClass() const override;
  QString GetSelectorLabel() const override { return QStringLiteral("&Beratungsart"); }
  std::unique_ptr<TEnumerateFilterAnsichtBase> CreateAnsichtFilter() const override;
};

class TDlgAnsichtEinzelkontaktBetreuer : public TDlgAnsichtEinzelkontaktBase {
  Q_OBJECT

public:
  explicit TDlgAnsichtEinzelkontaktBetreuer(QWidget* owner = nullptr);

protected:
  const TClassInfo& GetSelectorBOClass() const override;
  const TClassInfo& GetSelectorFilterClass() const override;
  QString GetSelectorLabel() const override { return QStringLiteral("&Betreuer"); }
  std::unique_ptr<TEnumerateFilterAnsichtBase> CreateAnsichtFilter() const override;
};

class TDlgAnsichtEinzelkontaktThema : public TDlgAnsichtEinzelkontaktBase {
  Q_OBJECT

public:
  explicit TDlgAnsichtEinzelkontaktThema(QWidget* owner = nullptr);

protected:
  const TClassInfo& GetSelectorBOClass() const override;
  QString GetSelectorLabel() const override { return QStringLiteral("&Thema"); }
  std::unique_ptr<TEnumerateFilterAnsichtBase> CreateAnsichtFilter() const override;
};

// A restricted user works with the contacts of the own counsellor only: the
// counsellor box of a contact offers that one alone.
void KeepOwnBetreuer(QComboBox* box);

#pragma once

// "Klientenauswahl nach letztem Betreuer": an active client found by name and
// by the counsellor of the latest single session.

#include "Framework/Base/KlientFilters.h"
#include "Framework/Screens/DlgBase.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class TDlgKlientLetzterBetreuer : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgKlientLetzterBetreuer(QWidget* owner = nullptr);
  // Opens the dialog with the family name typed so far; the chosen client's key, or -1.
  static int SelectKlient(QWidget* owner, const QString& nachname);

  // Reads the list for the three fields (at least one holds text).
  void Refresh();
  bool RefreshEnabled() const;
  int GetSelectedId() const;
  const TBOList& Klienten() const { return m_klienten; }

  QLineEdit* edVorname = nullptr;
  QLineEdit* edNachname = nullptr;
  QLineEdit* edBetreuer = nullptr;
  QTableWidget* gdKlientenliste = nullptr;
  QPushButton* btnAuswaehlen = nullptr;
  QPushButton* btnAbbrechen = nullptr;
  QTimer* RefreshTimer = nullptr;

protected:
  void FirstTimeFullyVisible() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void timerFired();
  void showList();

  TBOList m_klienten;
  TEnumerateFilterForLetzterBetreuer m_filter;
};

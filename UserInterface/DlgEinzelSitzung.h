#pragma once

#include "UserInterface/DlgMultiSitzung.h"

// The main window's page "&Einzelsitzung": the single contacts of a client
// ("&Klient") and the views of single contacts by kind of counselling,
// counsellor and topic.
class TDlgEinzelSitzung : public TDlgMultiSitzung {
  Q_OBJECT

public:
  explicit TDlgEinzelSitzung(QWidget* owner = nullptr);

protected:
  void RegisterPages(TPageController& pages) override;
};

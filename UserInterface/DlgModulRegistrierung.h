#pragma once

#include "Framework/Screens/DlgBase.h"

class QListWidget;
class TComponentRegistry;

// "Module registrieren" / "Module entfernen": runs the register or unregister
// entry of every module in the module folder and lists one line per module.
class TDlgModulRegistrierung : public TDlgBase {
  Q_OBJECT

public:
  enum class Mode { Register, Unregister };

  TDlgModulRegistrierung(TComponentRegistry& registry, Mode mode, QWidget* owner = nullptr);

  QStringList Lines() const;

private:
  QListWidget* m_lines = nullptr;
};

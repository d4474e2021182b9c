/*
 * Declares the catalogue screens of the master data, all built on TDlgKatalog, which holds the
 * business-object class a screen lists. Screens that need nothing beyond their class and texts
 * come from one macro that declares only a constructor. Catalogues with fields of their own pair a
 * screen with a detail dialog. The screen adds grid columns and cell texts and creates its detail
 * through CreateDetailDialog. The detail copies between object and controls in FromBOToDisplayArea
 * and FromDisplayAreaToBO, and empties them in ClearDisplayArea.
 */
#pragma once

// The master-data screens of the named catalogues. Each names its class,
// columns, texts and detail; the rest is the catalogue screen framework.

#include "Framework/Screens/DlgGridBase.h"

class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

// A catalogue screen over one business-object class with a named detail.
class TDlgKatalog : public TDlgStammdaten {
  Q_OBJECT

public:
  // The class info is kept by reference, so the object passed as boClass must outlive the screen;
  // a temporary would leave m_boClass dangling.
  TDlgKatalog(QWidget* owner, const TClassInfo& boClass, const QString& objectName, const QString& caption);
  // Returns the address of that same stored class info, so it is never null.
  const TClassInfo* GetBOClass() const override { return &m_boClass; }
  std::unique_ptr<TBOBase> CreateNewItem(int parentId) override;

private:
  // A reference member also makes the screen impossible to copy-assign.
  const TClassInfo& m_boClass;
};

// Expands to a class derived from TDlgKatalog with its own Q_OBJECT marker and one explicit
// constructor whose owner defaults to null; that constructor is the only member it declares.
#define VELMORA_KATALOG_SCREEN(Name)         \
  class Name : public TDlgKatalog {          \
    Q_OBJECT                                 \
  public:                                    \
    explicit Name(QWidget* owner = nullptr); \
  };

// Each line yields one complete screen class; the macro is undefined right after so the name does
// not leak into files that include this header.
VELMORA_KATALOG_SCREEN(TDlgBetreuerArt)
VELMORA_KATALOG_SCREEN(TDlgThema)
VELMORA_KATALOG_SCREEN(TDlgFamilienstand)
VELMORA_KATALOG_SCREEN(TDlgStudienrichtungsgruppen)
#undef VELMORA_KATALOG_SCREEN

// Fields of study; they can also be sorted by name.
class TDlgStudienrichtungen : public TDlgKatalog {
  Q_OBJECT

public:
  explicit TDlgStudienrichtungen(QWidget* owner = nullptr);
  void Initialize() override;
  void SortByName(bool ascending);

  // Both buttons start as null and are public; SortByName takes the direction as a flag, true for
  // ascending.
  QPushButton* btnSortAscending = nullptr;
  QPushButton* btnSortDescending = nullptr;
};

// --- catalogues with fields of their own --------------------------------------

class TDlgOrtDetail : public TDlgNamedDetail {
  Q_OBJECT
public:
  explicit TDlgOrtDetail(QWidget* owner = nullptr);
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  QWidget* GetFirstControl() const override;
  void ClearDisplayArea() override;
  QLineEdit* edPLZ = nullptr;
};

class TDlgOrt : public TDlgKatalog {
  Q_OBJECT
public:
  explicit TDlgOrt(QWidget* owner = nullptr);
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
};

// A named detail with one more control right of the name (check box or combo box).
class TDlgNamedDetailWithExtra : public TDlgNamedDetail {
  Q_OBJECT
public:
  // Only forwards the owner and adds no controls itself; each subclass declares its extra controls
  // and arranges them with placeRightOfName.
  explicit TDlgNamedDetailWithExtra(QWidget* owner = nullptr) : TDlgNamedDetail(owner) {}
protected:
  // Places the extra controls in a row right of the name field, each with its
  // caption above it (an empty caption: none).
  void placeRightOfName(const QList<QWidget*>& controls, const QStringList& captions = {});
};

// Its extra control is one check box, edZusammenfassen; unlike the details with combo boxes it
// overrides neither LoadFromDatabase nor GetValid.
class TDlgUniversitaetDetail : public TDlgNamedDetailWithExtra {
  Q_OBJECT
public:
  explicit TDlgUniversitaetDetail(QWidget* owner = nullptr);
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;
  QCheckBox* edZusammenfassen = nullptr;
};

class TDlgUniversitaet : public TDlgKatalog {
  Q_OBJECT
public:
  explicit TDlgUniversitaet(QWidget* owner = nullptr);
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
};

// This detail, TDlgBeratungsartDetail and TDlgGruppeartDetail are the ones with combo boxes, and
// each of the three overrides LoadFromDatabase.
class TDlgFakultaetDetail : public TDlgNamedDetailWithExtra {
  Q_OBJECT
public:
  explicit TDlgFakultaetDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;
  QComboBox* edUniversitaet = nullptr;
  QPushButton* btnUniversitaet = nullptr;
};

class TDlgFakultaet : public TDlgKatalog {
  Q_OBJECT
public:
  explicit TDlgFakultaet(QWidget* owner = nullptr);
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
};

class TDlgBeratungsartDetail : public TDlgNamedDetailWithExtra {
  Q_OBJECT
public:
  explicit TDlgBeratungsartDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;
  QComboBox* edBericht = nullptr;
  QComboBox* edVBericht = nullptr;
};

class TDlgBeratungsart : public TDlgKatalog {
  Q_OBJECT
public:
  explicit TDlgBeratungsart(QWidget* owner = nullptr);
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
};

class TDlgGruppeartDetail : public TDlgNamedDetailWithExtra {
  Q_OBJECT
public:
  explicit TDlgGruppeartDetail(QWidget* owner = nullptr);
  void LoadFromDatabase() override;
  bool GetValid() const override;
  void FromBOToDisplayArea(const TBOBase& bo) override;
  void FromDisplayAreaToBO(TBOBase& bo) override;
  void ClearDisplayArea() override;
  QComboBox* edBeratungsart = nullptr;
  QComboBox* edThema = nullptr;
  QToolButton* btnBeratungsart = nullptr;
  QToolButton* btnThema = nullptr;
};

class TDlgGruppeArt : public TDlgKatalog {
  Q_OBJECT
public:
  explicit TDlgGruppeArt(QWidget* owner = nullptr);
  void SetupGridColumns() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  std::unique_ptr<TDlgDetailBase> CreateDetailDialog() override;
};

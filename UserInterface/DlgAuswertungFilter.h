#pragma once

// The filter pages of the evaluation wizard. Each gives the run the values the
// connection server removes from the work table and the lines that describe
// the filter in the report.

#include "UserInterface/DlgAuswertungBase.h"

#include <QVariantList>
#include <memory>

class QCheckBox;
class QListWidget;
class QPushButton;
class TClassInfo;
class TEnumerateFilterBase;

// A filter page over one catalogue: entries moved to "Nicht auswerten" are
// left out of the run. Both lists are sorted by name.
class TDlgAuswertungFilterBase : public TDlgAuswertungBase {
  Q_OBJECT

public:
  TDlgAuswertungFilterBase(QWidget* owner, const TClassInfo& catalogue);

  // Reads the catalogue for the logged-in user, once: every entry is evaluated.
  void LoadFromDatabase() override;
  bool IsLoaded() const { return m_loaded; }
  // Empty when nothing is excluded, otherwise the keys of the excluded entries in list order.
  QVariantList FilterValue() const;
  // The names of the evaluated entries in list order.
  QStringList DescriptionLines() const;
  // Moves the entry with this key to the other list.
  void Exclude(int key);
  void Include(int key);

  QListWidget* lbNichtAuswerten = nullptr;
  QListWidget* lbAuswerten = nullptr;
  QPushButton* btnAlleAuswerten = nullptr;
  QPushButton* btnAuswerten = nullptr;
  QPushButton* btnNichtAuswerten = nullptr;
  QPushButton* btnAlleNichtAuswerten = nullptr;

protected:
  // The enumeration filter of the catalogue's list (none by default).
  virtual std::unique_ptr<TEnumerateFilterBase> CatalogueFilter() const;

private:
  void move(QListWidget* from, int key);

  const TClassInfo& m_catalogue;
  TTransferLists* m_lists = nullptr;
  bool m_loaded = false;
};

// Counsellors, active and inactive.
class TDlgAuswertungFilterBetreuer : public TDlgAuswertungFilterBase {
  Q_OBJECT
public:
  explicit TDlgAuswertungFilterBetreuer(QWidget* owner = nullptr);

protected:
  std::unique_ptr<TEnumerateFilterBase> CatalogueFilter() const override;
};

// Kinds of counsellor.
class TDlgAuswertungFilterBeraterart : public TDlgAuswertungFilterBase {
  Q_OBJECT
public:
  explicit TDlgAuswertungFilterBeraterart(QWidget* owner = nullptr);
};

// Topics.
class TDlgAuswertungFilterThema : public TDlgAuswertungFilterBase {
  Q_OBJECT
public:
  explicit TDlgAuswertungFilterThema(QWidget* owner = nullptr);
};

// Kinds of counselling.
class TDlgAuswertungFilterBeratungsart : public TDlgAuswertungFilterBase {
  Q_OBJECT
public:
  explicit TDlgAuswertungFilterBeratungsart(QWidget* owner = nullptr);
};

// The kinds of session that are evaluated: single sessions, group sessions,
// events, workshops and study-checker visits.
class TDlgAuswertungFilterSitzungsarten : public TDlgAuswertungBase {
  Q_OBJECT

public:
  explicit TDlgAuswertungFilterSitzungsarten(QWidget* owner = nullptr);

  // Empty when every kind is checked, otherwise the codes of the unchecked ones.
  QVariantList FilterValue() const;
  QStringList DescriptionLines() const;

  QCheckBox* cbEinzelsitzungen = nullptr;
  QCheckBox* cbGruppensitzungen = nullptr;
  QCheckBox* cbVeranstaltungen = nullptr;
  QCheckBox* cbWorkshops = nullptr;
  QCheckBox* cb18plus = nullptr;

private:
  struct TKind {
    QCheckBox* Box;
    QString Code;
    QString Line;
  };
  QList<TKind> m_kinds;
};

#pragma once

// What the pages of workshops, events and the study checker share: lists of
// head-count entries with their columns and exports, the selector of named
// dates with its activity tabs, and the entry detail with its number fields.

#include "Framework/Screens/DlgGridBase.h"

#include <QHash>
#include <QVariant>
#include <functional>
#include <memory>

#include <QLabel>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabBar;
class QToolButton;
class TDateChecker;

// A number field of an entry: its name in messages, the edit and the smallest value taken.
struct TZahlFeld {
  QString Name;
  const QLineEdit* Edit;
  int Min;
};
// Why the fields cannot be taken, one German sentence; empty when every field
// holds a whole number of at least its minimum.
QString ZahlFeldProblem(const QList<TZahlFeld>& felder);
// The number of a field that passed the check.
int ZahlAusFeld(const QLineEdit* edit);

// A date field: a typed comma becomes a full stop, leaving the field completes
// and colours the date (the checker is shared with whoever reads the field).
void UseDateChecker(QLineEdit* edit, std::shared_ptr<TDateChecker> checker);

// Sizes a combo box to its widest entry, between minEms and maxEms letters "M".
class TPRResizeComboToItems : public TPRResizeBase {
public:
  TPRResizeComboToItems(QWidget* combo, int minEms, int maxEms)
      : TPRResizeBase(combo), m_minEms(minEms), m_maxEms(maxEms)
  {}
  void DoAlign() override;

private:
  int m_minEms, m_maxEms;
};

// The same as a floor: a combo box that a later rule stretched keeps that
// width, one squeezed gets the width of its entries back and its panel grows
// around it, so that a row too long for the window makes the window grow
// instead of cutting its last field.
class TPRComboAtLeastItems : public TPRResizeComboToItems {
public:
  using TPRResizeComboToItems::TPRResizeComboToItems;
  void DoAlign() override;
};

// The line in red below an entry that says why the input cannot be taken yet.
QLabel* NewHinweisLabel(QWidget* parent);

// The study status of an outreach entry: prospective student or student without details.
void SetupStudienstatusComboBox(QComboBox* box);
// "where" names the detail in the text of the unexpected-value errors.
void SelectStudienstatus(QComboBox* box, TStudienstatus status, const QString& where);
TStudienstatus StudienstatusFromComboBox(const QComboBox* box, const QString& where, const QString& indexText);

class TBOKopfzahlKontakt;
class TDlgTerminSelector;
class TDlgKopfzahlDetail;

// A label that shortens its text with "…" to the width it is given; the
// whole text is its tool tip.
class TElidedLabel : public QLabel {
  Q_OBJECT
public:
  using QLabel::QLabel;
  void SetFullText(const QString& text);
  QSize minimumSizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
};

// A page of head-count entries: each column shows a value of the entry, is
// centred or left-aligned and sorts on that value (texts ignoring case).
class TDlgKopfzahlListe : public TDlgColumnSortableBase {
  Q_OBJECT

public:
  using TValue = std::function<QVariant(const TBOBase&)>;
  explicit TDlgKopfzahlListe(QWidget* owner = nullptr);
  void Initialize() override;
  void ReloadList() override;
  QString GetCellText(const TBOBase& bo, int column) const override;
  void SetInputStatus(InputStatus status) override;
  // A value as a cell or an export shows it (dates in the short format).
  static QString Text(const QVariant& value);

protected:
  void AddColumn(const QString& caption, Qt::Alignment alignment, TValue value);
  template <class BO, class F>
  static TValue Of(F f)
  {
    return [f](const TBOBase& bo) { return QVariant(f(static_cast<const BO&>(bo))); };
  }
  void changeEvent(QEvent* event) override;
  // The export: a header of the captions, a row of the values per entry.
  QList<QStringList> Export(const QStringList& captions, const QList<TValue>& values) const;

private:
  void fitLastColumn();
  QList<TValue> m_values;
};

// The selector of workshops or event dates: a pick list typed into or chosen
// from, tabs for active, inactive or all dates, buttons to create, change and
// delete a date, and three lines about the selected date. While the page
// edits an entry it is marked dirty: the date stays and the tabs refuse.
class TDlgTerminSelector : public TDlgSelectorBase {
  Q_OBJECT

public:
  explicit TDlgTerminSelector(QWidget* owner = nullptr);
  const TClassInfo& GetSelectorFilterClass() const override { return TEnumerateToStringsFilter::StaticClass(); }
  void FillSelectionInfo(TSelectionInfo& selection) override;
  bool GetSelectionIsValid() const override { return Selection().SelectedId != -1; }
  void AfterLookup() override;
  void Initialize() override;

  void SetDirty(bool dirty, const QString& reason = QString());
  bool IsDirty() const { return m_dirty; }
  void SetDisplayEnabled(bool enabled);
  // The tab of the activity status: 0 active, 1 inactive, 2 all.
  void SelectActivity(int tab);
  // The index of the combo entry the text names, -1 while the text is typed.
  int SelectedIndex() const;

  void NewTermin();
  void EditTermin();
  void DeleteTermin();

  QTabBar* tcAktivitaet = nullptr;
  QToolButton* btnNeu = nullptr;
  QToolButton* btnBearbeiten = nullptr;
  QToolButton* btnEntfernen = nullptr;
  QAction* ActNeu = nullptr;
  QAction* ActBearbeiten = nullptr;
  QAction* ActEntfernen = nullptr;
  QList<QLabel*> lblCaption;  // "Datum:" and the others
  QList<TElidedLabel*> lblValue;

protected:
  // Texts: label, tab hint, the three button hints, the three captions, the delete question.
  struct TTexte {
    QString Label, TabHint, Neu, Bearbeiten, Entfernen, Frage;
    QStringList Captions;
    bool LastLineBelow = false;  // the third line below the first (long texts)
  };
  void SetTexte(const TTexte& texte);
  // A new date, before the detail opens (id -1, today, active).
  virtual std::unique_ptr<TBONamed> CreateTermin() = 0;
  // The detail of a date in its dialog: the settings name and caption of the dialog.
  virtual int ExecuteDetail(TBONamed& termin) = 0;
  // The three lines about the selected date.
  virtual QStringList InfoTexts(const TBOBase& termin) const = 0;

private:
  void activityChanged(int tab);
  TTexte m_texte;
  bool m_dirty = false;
  QString m_dirtyReason;
  int m_activity = 0;
};

// A detail of captioned fields in a row, further rows below it, and a line in
// red that says why the input cannot be taken yet.
class TDlgFeldDetail : public TDlgDetailBase {
  Q_OBJECT

public:
  explicit TDlgFeldDetail(QWidget* owner = nullptr);
  bool GetValid() const override { return Problem().isEmpty(); }
  // Why the input cannot be taken, empty when it can.
  virtual QString Problem() const = 0;
  // The page tells whether an entry is typed: only then the reason shows.
  void SetEditing(bool editing);

  QWidget* pnFelder = nullptr;
  QLabel* lblHinweis = nullptr;

protected:
  // A number field named by its caption in messages.
  TZahlFeld Feld(const QLineEdit* edit, int min) const;
  // A field in the row: its own panel with the caption above the control.
  QWidget* AddFeld(const QString& caption, QWidget* control);
  QLineEdit* AddZahl(const QString& caption, const char* name, int chars);
  QComboBox* AddCombo(const QString& caption, const char* name, int emWidth, bool editable = false);
  // The next field starts a second row below the first.
  void NextRow() { m_rowStarts << int(m_felder.size()); }
  // Lays out the row; the last field takes the rest of the width (with an
  // optional button right of its control). Controls below the row, each with
  // its caption above it, take the full width.
  void FinishLayout(QWidget* buttonOfLast = nullptr, const QList<QPair<QLabel*, QWidget*>>& below = {});
  // After every change of an input.
  void changed();
  virtual void AfterChange() {}
  bool IsEditing() const { return m_editing; }

private:
  QList<QWidget*> m_felder;
  QList<int> m_rowStarts;                  // indices of the fields that begin a row
  QHash<const QWidget*, QString> m_namen;  // the shown caption of each field
  bool m_editing = false;
};

// The detail of a head-count entry: the four head counts, the age and the
// kind of counselling among its fields.
class TDlgKopfzahlDetail : public TDlgFeldDetail {
  Q_OBJECT

public:
  using TDlgFeldDetail::TDlgFeldDetail;

  // Every entry has them: the four head counts, the age and the kind of counselling.
  QLineEdit* edAnzM = nullptr;
  QLineEdit* edAnzW = nullptr;
  QLineEdit* edAnzD = nullptr;
  QLineEdit* edAnzN = nullptr;
  QLineEdit* edAlter = nullptr;
  QComboBox* edBeratungsart = nullptr;

protected:
  // The four head counts as fields of the row, with their captions.
  void AddKopfzahlen(const QStringList& captions);
  void ShowKopfzahlen(const TBOKopfzahlKontakt& kontakt);
  void ReadKopfzahlen(TBOKopfzahlKontakt& kontakt) const;
  void ClearKopfzahlen();
  // The first number field that is not taken; then at least one head count above 0.
  QString KopfzahlProblem(const QList<TZahlFeld>& zahlen) const;
};

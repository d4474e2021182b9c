#pragma once

// What every dialog that creates or edits one client offers, and the pages of
// the client's master data.

#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/EditingHelpers.h"

#include <QPlainTextEdit>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;
class TBOKlientFull;
class TKlientenStammblatt;

// A dialog that creates or edits one client and tells who it is afterwards.
class TDlgKlientBase : public TDlgBase {
  Q_OBJECT

public:
  using TDlgBase::TDlgBase;
  using Factory = std::function<std::unique_ptr<TDlgKlientBase>(QWidget* owner)>;

  // The stored client; "Klient nicht angelegt." (or the like) while there is none.
  virtual QString GetNachname() const = 0;
  virtual QString GetNummer() const = 0;
  virtual QString GetVorname() const = 0;
  virtual int GetKlientId() const = 0;
  // Fill the dialog's fields before it is shown.
  virtual void SetNachname(const QString& value) = 0;
  virtual void SetNummer(const QString& value) = 0;
  virtual void SetVorname(const QString& value) = 0;

  // Lets the user create a client from a typed text ("Nachname Vorname:Nummer")
  // in a dialog made by create. On OK: true, id the new client's key and name
  // its display text; otherwise false with id -1.
  static bool NewKlientCreated(const Factory& create, QWidget* owner, int& id, QString& name);
  template <class T>
  static Factory FactoryOf()
  {
    return [](QWidget* owner) { return std::unique_ptr<TDlgKlientBase>(Create<T>(owner).release()); };
  }
};

// One page of the client's master data. It refers to the dialog's client,
// loads its pick lists with each client and copies between client and controls.
class TDlgKlientInfoBase : public TDlgBase {
  Q_OBJECT

public:
  explicit TDlgKlientInfoBase(QWidget* owner = nullptr);

  // Takes the client (not owned), loads the pick lists and shows its values.
  virtual void SetKlient(TBOKlientFull* klient);
  // The page's input is complete.
  virtual bool InfoIsValid() const { return true; }
  // Copies the controls into the client; may refuse an input that is no value.
  virtual void UpdateKlient() {}
  // Hands the page's values as they stand, typed input included, to the record sheet.
  virtual void StammblattAusfuellen(TKlientenStammblatt&) const {}
  // Loads the pick lists once per client; showing the page again keeps what it holds.
  void LoadFromDatabase() override;
  bool GetDataInDlgIsDirty() const override { return m_isDirty; }
  TBOKlientFull* Klient() const { return m_klient; }

  // Called on every change of an input, so the dialog can check its buttons.
  std::function<void()> OnChanged;

protected:
  virtual void LoadChoiceLists() {}
  // Copies the client into the controls (the pick lists are loaded).
  virtual void ShowKlient() {}
  void notifyChanged();
  TAutoCompleteHelper& AutoComplete() { return m_autoComplete; }

private:
  TBOKlientFull* m_klient = nullptr;
  TAutoCompleteHelper m_autoComplete;
  bool m_isDirty = false;
  bool m_loadFromDatabaseCalled = false;
  bool m_showing = false;
};

// Small pieces the client screens share.
namespace klient {

// A memo as high as a number of lines in its current font.
class TMemo : public QPlainTextEdit {
public:
  TMemo(int lines, QWidget* parent) : QPlainTextEdit(parent), m_lines(lines) { setTabChangesFocus(true); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

protected:
  void changeEvent(QEvent* event) override;

private:
  int m_lines;
};

// A caption for a field; the mnemonic moves the focus to the field.
QLabel* Caption(QWidget* parent, const QString& text, QWidget* buddy);
// Marks a caption as that of a required field (bold), following the window's font size.
void SetRequired(QLabel* caption, bool required);
// The key of the entry whose text the box shows (case ignored), -1 for none.
int IdOfText(const QComboBox* box);
// The date in a date field, completed; a text that is no date is refused with the field's name.
QDate DateOf(QLineEdit* edit, TDateChecker& checker, const QString& field);
// The standard text of a date field.
QString DateText(const QDate& date);
// How far the client's studies are, as the contact screens show it ("Werber",
// "3. Semester", "Fertig", "Keine Angaben"), and whether the main field of
// study goes beside it (for students and graduates).
struct TStudienstand {
  QString Text;
  bool MitHauptrichtung = false;
};
TStudienstand Studienstand(TStudienstatus status, const QDate& studiumBeginn);
// Widens the columns (but a stretched last one) to their cells and caption and
// the grid to its columns, so that names show whole at any font size.
void FitColumnsToContents(QTableView* grid);

}  // namespace klient

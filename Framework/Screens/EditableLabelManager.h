#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLabel;
class QPushButton;
class TPositionManager;

// An edit box that claims Enter and Escape for itself, so they accept or
// cancel the in-place edit instead of pressing the window's buttons.
class TMySpecialEdit : public QLineEdit {
  Q_OBJECT

public:
  using QLineEdit::QLineEdit;
  std::function<void()> OnAccept;
  std::function<void()> OnCancel;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// A row of labels edited in place (telephone numbers, e-mail addresses): a
// click on a label edits it, "+" adds an entry, an empty text removes one.
class TEditableLabelManager : public QObject {
  Q_OBJECT

public:
  TEditableLabelManager(QWidget* owner, QWidget* parent, QLabel* firstLabel, bool isEmail,
                        TPositionManager* positionManager);
  ~TEditableLabelManager() override;

  bool IsEmail() const { return m_isEmail; }
  QString Text() const;
  void SetText(const QString& text);
  bool CanAdd() const { return m_canAdd; }
  void SetCanAdd(bool canAdd);
  std::function<void()> OnAccept;
  // Opens an address; the system's mail program by default.
  std::function<void(const QString& address)> OnOpenMail;

  void EditLabel(int index);
  void Add();
  void Accept();
  void Cancel();
  bool IsEditing() const { return m_editing; }
  const QList<QLabel*>& Labels() const { return m_labels; }
  TMySpecialEdit* Editor() const { return m_edit; }
  QPushButton* AddButton() const { return m_button; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLabel* newLabel();
  void prepare(QLabel* label);
  void layoutRow();
  void showLines();

  QWidget* m_parent;
  QList<QLabel*> m_labels;
  QStringList m_entries;
  TMySpecialEdit* m_edit = nullptr;
  QPushButton* m_button = nullptr;
  TPositionManager* m_positionManager;
  QLabel* m_currentLabel = nullptr;
  bool m_isNewEntry = false;
  bool m_editing = false;
  bool m_isEmail;
  bool m_stopReentrance = false;
  bool m_canAdd = true;
};

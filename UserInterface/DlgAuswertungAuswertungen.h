#pragma once

#include "Server/Host/ComponentRegistry.h"
#include "UserInterface/DlgAuswertungBase.h"

#include <QStringList>

class IZAL3Evaluator;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

// The first page of the evaluation wizard: which evaluations run, in which
// order. Lists every evaluation plug-in of the registry; a selection can be
// saved to and loaded from a file.
class TDlgAuswertungAuswertungen : public TDlgAuswertungBase {
  Q_OBJECT

public:
  // The registry the page lists its modules from (before it is first shown).
  void SetComponentRegistry(TComponentRegistrySource source) { m_registry = std::move(source); }
  explicit TDlgAuswertungAuswertungen(QWidget* owner = nullptr);
  ~TDlgAuswertungAuswertungen() override;

  bool GetDataValid() const override;
  QString InvalidReason() const override;
  void FirstTimeFullyVisible() override;

  // Creates every registered evaluation anew and offers all of them.
  void LoadAuswertungen();
  bool IsLoaded() const { return m_loaded; }
  // Chooses the evaluation with this class identifier (text form), if present.
  void Choose(const QString& guid);
  void UnselectAll();
  // The evaluations for the annual report, those of them that are present.
  void SelectStandard();
  // The chosen evaluations in run order.
  QList<IZAL3Evaluator*> ChosenEvaluators() const;
  QStringList ChosenIds() const;
  QStringList ChosenDescriptions() const;
  QStringList AvailableDescriptions() const;

  // Selection files: one class identifier a line, in run order. Loading chooses
  // the file's evaluations that are present; a damaged file changes nothing.
  void LoadSelection(const QString& path);
  void SaveSelection(const QString& path) const;
  static QStringList ReadSelectionFile(const QString& path);
  static void WriteSelectionFile(const QString& path, const QStringList& ids);
  static const QStringList& StandardIds();

  QListWidget* lbVerfuegbar = nullptr;
  QListWidget* lbAusgewaehlt = nullptr;
  QPushButton* btnAlleAuswaehlen = nullptr;
  QPushButton* btnAuswaehlen = nullptr;
  QPushButton* btnAbwaehlen = nullptr;
  QPushButton* btnAlleAbwaehlen = nullptr;
  QToolButton* btnNachOben = nullptr;
  QToolButton* btnNachUnten = nullptr;
  QPushButton* btnStandard = nullptr;
  QPushButton* btnLaden = nullptr;
  QPushButton* btnSpeichern = nullptr;

private:
  TComponentRegistrySource m_registry;
  struct TAuswertung {
    zal3::Ref<IZAL3Evaluator> Evaluator;
    QString Description;
    QString Guid;
  };
  void releaseAll();
  void updateActions();
  void askLoad();
  void askSave();

  TTransferLists* m_lists = nullptr;
  QList<TAuswertung> m_alleAuswertungen;
  bool m_loaded = false;
};

#pragma once

#include "Framework/Base/DataObject.h"
#include "Framework/Screens/DlgBase.h"
#include "Framework/Screens/EditingHelpers.h"
#include "Persistence/Loeschassistent.h"

#include <QListWidget>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// A list of the deletion wizard. Entries are dragged only to the partner
// list, never within the same one; what arrives is announced, the wizard
// moves it.
class TLoeschListe : public QListWidget {
  Q_OBJECT

public:
  explicit TLoeschListe(QWidget* parent);
  TLoeschListe* Partner = nullptr;
  // Lays the entries out in rows of up to so many columns (0: one entry a
  // row); fewer when the longest entry would not fit.
  void SetSpalten(int spalten);
  // Fits the columns to the entries; after the list was filled.
  void Einpassen() { fitGrid(); }
  // What a drag of the selected entries carries.
  QMimeData* DragData() const { return mimeData(selectedItems()); }

signals:
  void Dropped();

protected:
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  bool fromPartner(const QMimeData* data) const;
  void fitGrid();
  int m_spalten = 0;
};

// "Löschassistent": picks a category (clients, groups, single contacts,
// events, workshops, study-checker entries),
// finds its records before a cut-off, lets the user choose among them and
// deletes them or sets them inactive in one run. After a failed run the list
// holds every record again, as nothing of the run was kept.
class TDlgLoeschassistent : public TDlgBase {
  Q_OBJECT

public:
  enum Page { pgAuswaehlen, pgFiltern, pgEntscheiden, pgAusfuehren };

  explicit TDlgLoeschassistent(QWidget* owner = nullptr);

  int CurrentPage() const;
  // "&Weiter >>", "<< &Zurück" and "Zum &Anfang" as the current page has them.
  void Weiter();
  void Zurueck();
  void ZumAnfang();
  // Moves the selected entries (or all of them) to the list "&Bearbeiten" or back.
  void Verschieben(bool nachRechts, bool alle);
  // "Ausführen": deletes or sets inactive what the list holds.
  void Ausfuehren();
  std::optional<loeschassistent::TKategorie> Kategorie() const;

  QLabel* lblSchritt = nullptr;
  QRadioButton* rbKlienten = nullptr;
  QRadioButton* rbGruppen = nullptr;
  QRadioButton* rbEinzelsitzungen = nullptr;
  QRadioButton* rbVeranstaltungstermine = nullptr;
  QRadioButton* rbWorkshops = nullptr;
  QRadioButton* rbStudienchecker = nullptr;
  QLineEdit* edStichtag = nullptr;
  QLabel* lblVorname = nullptr;
  QLineEdit* edVorname = nullptr;  // "&Bezeichnung" for groups and events
  QLabel* lblNachname = nullptr;
  QLineEdit* edNachname = nullptr;
  TLoeschListe* lbNichtBearbeiten = nullptr;
  TLoeschListe* lbBearbeiten = nullptr;
  QPushButton* btnAlleRechts = nullptr;
  QPushButton* btnRechts = nullptr;
  QPushButton* btnLinks = nullptr;
  QPushButton* btnAlleLinks = nullptr;
  TLoeschListe* lbAusfuehren = nullptr;
  QRadioButton* rbInaktiv = nullptr;
  QRadioButton* rbLoeschen = nullptr;
  QPushButton* btnAusfuehren = nullptr;
  QProgressBar* pbFortschritt = nullptr;
  QPushButton* btnAnfang = nullptr;
  QPushButton* btnZurueck = nullptr;
  QPushButton* btnWeiter = nullptr;
  QPushButton* btnSchliessen = nullptr;

private:
  QWidget* seiteAuswaehlen();
  QWidget* seiteFiltern();
  QWidget* seiteEntscheiden();
  QWidget* seiteAusfuehren();
  void showPage(Page page);
  void updateControls();
  void kriterienZeigen();
  void suchen();
  void ausfuehrenVorbereiten(const QList<int>& eintraege, bool nurLoeschen);
  void keineAktion();
  // Puts the found record at index into the list, in the order of the lists.
  void einfuegen(QListWidget* liste, int index);
  bool vorher(int a, int b) const;
  QList<int> eintraege(const QListWidget* liste) const;

  QStackedWidget* m_pages = nullptr;
  QGroupBox* m_aktion = nullptr;
  TDateChecker m_dateChecker;
  TBOList m_gefunden;
  QStringList m_texte;  // of the found records, by index
  bool m_gelaufen = false;
};

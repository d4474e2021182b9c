// The page "Kontrolle" offscreen in the whole program, on the embedded
// database of a first start: each check lists the inconsistency planted for
// it and nothing else, its clients open where they are corrected, the copy
// escapes what a spreadsheet or a web page would misread, and without a user
// no check is offered.
#include "Framework/App/DlgLogIn.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbQuery.h"
#include "UserInterface/DlgKlientStammdaten.h"
#include "UserInterface/DlgKontrolle.h"
#include "support/GuiHelpers.h"
#include "support/MainWindow.h"
#include "support/ProgramDatabase.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTabBar>
#include <QtTest>

class TestKontrolle : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;
  std::unique_ptr<TDlgMain> m_main;

  static void client(int id, const QString& nachname, const QString& vorname, const QString& status = "S",
                     const QString& anlage = "2023-01-01", const QString& pseudonym = "")
  {
    test::execSql(
        QString("insert into EinzelKlient (Id, Sex, Status, IstAktiv, Nummer, Nachname, Vorname, Pseudonym, "
                "AnlageDatum, DefaultBetreuerId) values (%1, 'w', '%2', 'T', 'N%1', '%3', '%4', '%5', '%6', 1)")
            .arg(id)
            .arg(status, QString(nachname).replace("'", "''"), vorname, pseudonym, anlage));
  }
  static void hauptfaecher(int klient, int anzahl)
  {
    static int id = 0;
    for (int s = 1; s <= 3; ++s)
      test::execSql(QString("insert into GewaehltesStudium (Id, KlientId, StudienrichtungId, IstHauptfach, "
                            "IstPflichtkombination) values (%1, %2, %3, '%4', 'F')")
                        .arg(++id)
                        .arg(klient)
                        .arg(s)
                        .arg(s <= anzahl ? "T" : "F"));
  }
  static QStringList texts(const QListWidget* list)
  {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
      out << list->item(i)->text();
    return out;
  }
  static QStringList entries(const QComboBox* box)
  {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
      out << box->itemText(i);
    return out;
  }
  TDlgKontrolle* page()
  {
    QTabBar* tabs = m_main->PageSelector();
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == "&Kontrolle")
        tabs->setCurrentIndex(i);
    return qobject_cast<TDlgKontrolle*>(m_main->PageController().ActivePage());
  }
  // Chooses the check as the user does; the window it shows.
  template <class T>
  T* choose(TDlgKontrolle* kontrolle, const QString& caption)
  {
    const int index = kontrolle->edSelector->findText(caption);
    kontrolle->edSelector->setCurrentIndex(index);
    emit kontrolle->edSelector->activated(index);
    for (int i = 0; i < 5; ++i)
      QCoreApplication::processEvents();  // the check loads once it is shown
    return qobject_cast<T*>(kontrolle->CurrentForm());
  }

private slots:
  void initTestCase()
  {
    TDlgMain::LoginOnFirstShow = false;
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    QVERIFY(page());
    QCOMPARE(page()->edSelector->count(), 0);  // nobody logged in, no right to any check
    test::logIn(*m_main, "verwaltung");
    test::execSql(
        "insert into Betreuer (Id, Name, PosInList, BetreuerArtId, IstAktiv) values (1, 'Anna Berger', 1, 1, 'T')");
    for (int s = 1; s <= 3; ++s)
      test::execSql(QString("insert into Studienrichtung (Id, Name, PosInList) values (%1, 'Fach %1', %1)").arg(s));
  }

  void cleanupTestCase()
  {
    m_main->CloseWithoutQuestions();
    m_main.reset();
  }

  // Two or three main subjects are listed with their number, one is not; a
  // client without family name is listed under the pseudonym; "Bearbeiten"
  // opens the client on the page "Studium".
  void severalMainSubjects()
  {
    client(1, "Einfach", "Eva");
    hauptfaecher(1, 1);
    client(2, "Zwei", "Zoe", "F");
    hauptfaecher(2, 2);
    client(3, "", "Ina", "U", "2023-01-01", "Pseudo");
    hauptfaecher(3, 3);
    TDlgKontrolle* kontrolle = page();
    QVERIFY(kontrolle);
    QCOMPARE(entries(kontrolle->edSelector),
             (QStringList{"Klienten mit mehreren Hauptrichtungen", "Klienten ohne Sitzung"}));
    auto* check = choose<TDlgMoreMainStudies>(kontrolle, "Klienten mit mehreren Hauptrichtungen");
    QVERIFY(check);
    QCOMPARE(texts(check->edKlienten),
             (QStringList{"Zwei, Zoe: 2 Hauptrichtungen, Fertig", "Pseudo, Ina: 3 Hauptrichtungen, "}));
    QVERIFY(!check->btnBearbeiten->isEnabled());

    check->edKlienten->setCurrentRow(1);
    int klient = -1;
    QString seite;
    test::whenModal<TDlgKlientStammdaten>([&](TDlgKlientStammdaten* dlg) {
      klient = dlg->GetKlientId();
      // The dialog turns to its page once it is fully shown.
      if (QTest::qWaitFor([&] { return dlg->tcPages->currentIndex() > 0; }, 5000))
        seite = dlg->tcPages->tabText(dlg->tcPages->currentIndex());
      dlg->reject();
    });
    check->btnBearbeiten->click();
    QCOMPARE(klient, 3);
    QVERIFY(seite.contains("Studium"));

    // Chosen again, the check is a fresh window that reads what is stored now.
    hauptfaecher(1, 2);
    check = choose<TDlgMoreMainStudies>(kontrolle, "Klienten mit mehreren Hauptrichtungen");
    QCOMPARE(check->edKlienten->count(), 3);
  }

  // Clients entered in the period, its last day included, who never came:
  // a group contact counts as coming. Enter completes a date and searches
  // once both are there; the copy quotes and escapes.
  void clientsWithoutSessions()
  {
    client(11, "O\"Brien & <Co>", "Ann", "S", "2024-03-10");
    client(12, "Ende", "Bea", "S", "2024-03-31");
    client(13, "Gruppe", "Cem", "S", "2024-03-15");
    client(14, "Später", "Dan", "S", "2024-04-01");
    test::execSql("insert into GruppeTermin (Id, Name, PosInList, GruppeArtId, Einheit, BetreuerId, Datum, IstAktiv) "
                  "values (1, 'Termin', 1, 0, 1, 1, '2024-05-01', 'T')");
    test::execSql("insert into GruppeKontakt (Id, GruppeTerminId, KlientId) values (1, 1, 13)");
    auto* check = choose<TDlgKontrolleKlientenOhneSitzung>(page(), "Klienten ohne Sitzung");
    QVERIFY(check);
    QVERIFY(!check->btnSuchen->isEnabled());
    QVERIFY(!check->btnKopieren->isEnabled());

    check->edDatumVon->setFocus();
    QTest::keyClicks(check->edDatumVon, "1,3,2024");
    QTest::keyClick(check->edDatumVon, Qt::Key_Return);
    QCOMPARE(check->edDatumVon->text(), QString("01.03.2024"));
    QCOMPARE(check->edResult->count(), 0);  // "Bis" is still empty: only checked
    QTest::keyClicks(check->edDatumBis, "31.3.2024");
    QTest::keyClick(check->edDatumBis, Qt::Key_Return);
    QCOMPARE(texts(check->edResult),
             (QStringList{"Ende, Bea: N12 () von Anna Berger", "O\"Brien & <Co>, Ann: N11 () von Anna Berger"}));
    QCOMPARE(check->lblAnzahl->text(), QString("2 Klienten gefunden."));

    check->btnKopieren->click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(data->text(), QString("Nachname,Vorname,Nummer,Pseudonym,Betreuer\r\n"
                                   "\"Ende\",\"Bea\",\"N12\",\"\",\"Anna Berger\"\r\n"
                                   "\"O\"\"Brien & <Co>\",\"Ann\",\"N11\",\"\",\"Anna Berger\"\r\n"));
    QCOMPARE(data->html(), QString("<body><table><tr><td>Nachname</td><td>Vorname</td><td>Nummer</td><td>Pseudonym</td>"
                                   "<td>Betreuer</td></tr>\r\n"
                                   "<tr><td>Ende</td><td>Bea</td><td>N12</td><td></td><td>Anna Berger</td></tr>\r\n"
                                   "<tr><td>O&quot;Brien &amp; &lt;Co&gt;</td><td>Ann</td><td>N11</td><td></td>"
                                   "<td>Anna Berger</td></tr>\r\n</table></body>"));
  }

  // Logged out, the page offers no check and shows none.
  void noChecksWithoutTheRight()
  {
    TDlgKontrolle* kontrolle = page();
    QVERIFY(choose<TDlgMoreMainStudies>(kontrolle, "Klienten mit mehreren Hauptrichtungen"));
    m_main->Action("ActLogOut")->trigger();
    kontrolle = page();
    QVERIFY(kontrolle);
    QCOMPARE(kontrolle->edSelector->count(), 0);
    QCOMPARE(kontrolle->edSelector->placeholderText(), QString("Ihnen steht keine Kontrolle zur Verfügung."));
    QVERIFY(!kontrolle->CurrentForm());
  }
};

QTEST_MAIN(TestKontrolle)
#include "tst_Kontrolle.moc"

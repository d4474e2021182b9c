// A catalogue screen of the program (offscreen, inside the main window) while
// another workstation works on the same server database: the user learns what
// happened, chooses, and never loses typed values unasked.
#include "BusinessObjects/BOKataloge.h"
#include "Framework/App/DlgMain.h"
#include "Framework/Screens/GlobalState.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "UserInterface/DlgKataloge.h"
#include "support/GuiHelpers.h"
#include "support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <optional>

namespace {

// The other program: a connection module and database layer of its own.
struct OtherWorkstation {
  explicit OtherWorkstation(const fb::ConnectionParams& params)
  {
    dm.SetDBServername(params.server);
    dm.SetDBPath(params.path);
    dm.SetDBUsername(params.user);
    dm.SetDBPassword(params.password);
    dm.Connect();
    layer.SetDMMain(&dm);
    RegisterDataModules(layer);
  }
  ~OtherWorkstation() { layer.SetDMMain(nullptr); }
  void rename(int id, const QString& name)
  {
    TBOThema t;
    t.SetId(id);
    layer.Execute([&] {
      layer.Load(t);
      t.Name = name;
      layer.Save(t);
    });
  }
  void remove(int id)
  {
    TBOThema t;
    t.SetId(id);
    layer.Execute([&] {
      layer.Load(t);
      layer.Delete(t);
    });
  }

  TDMMain dm;
  TDatabaseLayerIBX layer;
};

// What a message box said and which buttons it offered.
struct Answered {
  QString text;
  QList<QMessageBox::StandardButton> buttons;
};

// Answers the next message box with the button and records it (a picture of it with a name).
void answer(QMessageBox::StandardButton button, Answered* seen, const QString& shot = QString())
{
  test::whenModal<QMessageBox>([button, seen, shot](QMessageBox* box) {
    if (!shot.isEmpty())
      test::screenshot(box, shot);
    seen->text = box->text();
    for (QAbstractButton* b : box->buttons())
      seen->buttons << box->standardButton(b);
    box->button(button)->click();
  });
}

}  // namespace

class TestWorkstationScreens : public QObject {
  Q_OBJECT

  test::TestServer m_server;
  fb::ConnectionParams m_params;
  QTemporaryDir m_folder;
  std::unique_ptr<TDlgMain> m_main;
  std::optional<OtherWorkstation> m_other;

  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_params);
    return test::rows(db, sql);
  }
  int newThema(const QString& name)
  {
    TBOThema t;
    t.Name = name;
    t.PosInList = 1;
    m_other->layer.Execute([&] { m_other->layer.Save(t); });
    return t.Id();
  }
  template <class T>
  std::unique_ptr<T> shown()
  {
    auto screen = TDlgBase::Create<T>(m_main.get());
    screen->show();
    if (!QTest::qWaitFor([&] { return screen->DlgSelector()->SelectionChangedCalls > 0; }, 10000))
      qWarning("screen did not load");
    return screen;
  }
  // The screen with the entry in edit, the name typed but not yet accepted.
  std::unique_ptr<TDlgThema> editing(int id, const QString& typed)
  {
    auto screen = shown<TDlgThema>();
    screen->SelectRowById(id);
    screen->ActEdit->trigger();
    nameEdit(*screen)->setText(typed);
    return screen;
  }
  static QLineEdit* nameEdit(TDlgThema& screen) { return static_cast<TDlgNamedDetail*>(screen.DlgDetail())->edName; }

private slots:
  void initTestCase()
  {
    TDlgMain::LoginOnFirstShow = false;
    try {
      m_server = test::TestServer::fromEnvironment();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    m_params = m_server.params(QStringLiteral("screens-%1.fdb").arg(QCoreApplication::applicationPid()));
    velmora::createDatabase(m_params);
    {
      TGlobalState gs(m_folder.path());
      gs.SetDBServer(m_params.server);
      gs.SetDBPath(m_params.path);
      gs.SetDBUsername(m_params.user);
      gs.SetDBPassword(m_params.password);
    }
    m_main = std::make_unique<TDlgMain>(m_folder.path());
    m_main->show();
    QTRY_VERIFY(m_main->PageController().ActivePage());
    m_other.emplace(m_params);
  }

  void cleanupTestCase()
  {
    m_other.reset();
    m_main->CloseWithoutQuestions();
    m_main.reset();
    fb::Database db;
    try {
      db.attach(m_params);
      db.drop();
    } catch (const fb::Error&) {
    }
  }

  void init()
  {
    m_other->layer.Execute([&] { fb::Query(m_other->dm.Transaction(), "delete from Thema where Id <> 0").execute(); });
  }

  // The other saved first: "Abbrechen" keeps the typed name, "Neu laden" shows the other's.
  void changedElsewhere()
  {
    const int id = newThema("Prüfungsangst");
    auto screen = editing(id, "Prüfungsangst und Lampenfieber");
    m_other->rename(id, "Prüfungsstress");

    Answered seen;
    answer(QMessageBox::Cancel, &seen, "arbeitsplaetze-geaendert");
    screen->ActAccept->trigger();
    QVERIFY(seen.text.startsWith("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert."));
    QVERIFY(seen.buttons.contains(QMessageBox::Discard));  // "Neu laden"
    QVERIFY(!seen.buttons.contains(QMessageBox::Save));    // nothing to store anew
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isEditing);
    QCOMPARE(nameEdit(*screen)->text(), QString("Prüfungsangst und Lampenfieber"));
    QCOMPARE(rows("select Name from Thema where Id <> 0"), (QList<QStringList>{{"Prüfungsstress"}}));

    answer(QMessageBox::Discard, &seen);
    screen->ActAccept->trigger();
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isBrowsing);
    QCOMPARE(nameEdit(*screen)->text(), QString("Prüfungsstress"));
    QCOMPARE(static_cast<TBOThema*>(screen->CurrentBO())->Name, QString("Prüfungsstress"));
    QCOMPARE(rows("select Name from Thema where Id <> 0"), (QList<QStringList>{{"Prüfungsstress"}}));

    // Reloaded, the entry can be changed again.
    screen->ActEdit->trigger();
    nameEdit(*screen)->setText("Prüfungsstress und Lampenfieber");
    screen->ActAccept->trigger();
    QCOMPARE(rows("select Name from Thema where Id <> 0"), (QList<QStringList>{{"Prüfungsstress und Lampenfieber"}}));
    test::screenshot(screen.get(), "arbeitsplaetze-neu-geladen");
  }

  // The other deleted it: saved again as a new entry only on request.
  void deletedElsewhere()
  {
    const int id = newThema("Zeitmanagement");
    auto screen = editing(id, "Zeitmanagement im Studium");
    m_other->remove(id);

    Answered seen;
    answer(QMessageBox::Save, &seen, "arbeitsplaetze-geloescht");
    screen->ActAccept->trigger();
    QVERIFY(seen.text.startsWith("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht."));
    QVERIFY(seen.buttons.contains(QMessageBox::Discard));
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isBrowsing);
    const QList<QStringList> stored = rows("select Id, Name from Thema where Id <> 0");
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored[0][0].toInt() != id);
    QCOMPARE(stored[0][1], QString("Zeitmanagement im Studium"));
    QCOMPARE(screen->CurrentBO()->Id(), stored[0][0].toInt());
    QCOMPARE(screen->BOList().Count(), 1);
  }

  // Another program's unfinished transaction holds the row: the answer comes within
  // the lock timeout, in German, and the typed name stays to be saved afterwards.
  void heldElsewhere()
  {
    const int id = newThema("Motivation");
    auto screen = editing(id, "Motivation und Aufschieben");
    fb::Database holder;
    holder.attach(m_params);
    fb::Transaction holding(holder);
    holding.start();
    fb::Query(holding, QString("update Thema set PosInList = 7 where Id = %1").arg(id)).execute();

    Answered seen;
    answer(QMessageBox::Ok, &seen, "arbeitsplaetze-gesperrt");
    screen->ActAccept->trigger();
    QCOMPARE(seen.text, QString("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                                "Bitte versuchen Sie es gleich noch einmal."));
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isEditing);
    QCOMPARE(nameEdit(*screen)->text(), QString("Motivation und Aufschieben"));

    holding.rollback();
    screen->ActAccept->trigger();
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isBrowsing);
    QCOMPARE(rows("select Name from Thema where Id <> 0"), (QList<QStringList>{{"Motivation und Aufschieben"}}));
  }

  // The server goes away while a name is typed and another list opens; once it is
  // back, "Neu verbinden" in the message reconnects, the list loads, the typed name saves.
  void serverOutage()
  {
    const int id = newThema("Prokrastination");
    m_other->layer.Execute([&] {
      fb::Query(m_other->dm.Transaction(), "insert into Familienstand (Id, Name, PosInList) values (1, 'ledig', 1)")
          .execute();
    });
    auto screen = editing(id, "Prokrastination im Studium");

    m_server.halt();
    Answered seen;
    answer(QMessageBox::Cancel, &seen, "arbeitsplaetze-verbindung");
    screen->ActAccept->trigger();
    QVERIFY2(seen.text.startsWith("Die Verbindung zur Datenbank ist unterbrochen."), qPrintable(seen.text));
    QVERIFY(seen.text.contains("Neu verbinden"));
    QVERIFY(seen.buttons.contains(QMessageBox::Retry));
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isEditing);
    QCOMPARE(nameEdit(*screen)->text(), QString("Prokrastination im Studium"));

    // A list opened meanwhile does not pretend to be empty.
    answer(QMessageBox::Cancel, &seen);
    auto other = TDlgBase::Create<TDlgFamilienstand>(m_main.get());
    other->show();
    QTRY_COMPARE_WITH_TIMEOUT(other->lblDataRowcount->text(), QString("Die Liste konnte nicht geladen werden."), 20000);
    QVERIFY(!other->ActNew->isEnabled());
    test::screenshot(other.get(), "arbeitsplaetze-liste-nicht-geladen");

    m_server.resume();
    answer(QMessageBox::Retry, &seen);  // "Neu verbinden"
    screen->ActAccept->trigger();
    QVERIFY(seen.text.startsWith("Die Verbindung zur Datenbank ist unterbrochen."));
    QTRY_COMPARE_WITH_TIMEOUT(other->lblDataRowcount->text(), QString("Anzahl Datensätze: 1"), 20000);
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isEditing);
    QCOMPARE(nameEdit(*screen)->text(), QString("Prokrastination im Studium"));

    screen->ActAccept->trigger();
    QCOMPARE(screen->InputStatusValue(), TDlgGridBase::isBrowsing);
    QCOMPARE(rows("select Name from Thema where Id <> 0"), (QList<QStringList>{{"Prokrastination im Studium"}}));
    m_other->dm.Reconnect();
  }
};

QTEST_MAIN(TestWorkstationScreens)
#include "tst_WorkstationScreens.moc"

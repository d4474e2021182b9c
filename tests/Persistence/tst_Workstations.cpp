// Two workstations on one Firebird server (the test server on loopback), each
// with a connection module and database layer of its own, as two programs:
// a save never overwrites or brings back what the other stored meanwhile, a
// row the other holds answers within the lock timeout, and an outage of the
// server is survived by reconnecting.
#include "BusinessObjects/BOKataloge.h"
#include "Framework/Base/Exceptions.h"
#include "Persistence/DMMain.h"
#include "Persistence/DatabaseLayer.h"
#include "Persistence/Firebird/FbError.h"
#include "Persistence/Firebird/FbQuery.h"
#include "Persistence/Firebird/FbTransaction.h"
#include "Persistence/Schema/DatabaseCreator.h"
#include "support/TestDatabase.h"

#include <QtTest>
#include <memory>

namespace {

// A study-checker visit through the view whose triggers keep a head-count row per sex.
class TBOTestVisit : public TBOBase {
  VELMORA_DATA_CLASS(TBOTestVisit, TBOBase, "tst_Workstations")

public:
  TBOTestVisit()
  {
    AddData("Schule", &Schule);
    AddData("AnzahlWeiblich", &AnzahlWeiblich);
  }
  QString Schule;
  int AnzahlWeiblich = 0;
};

class TDMTestVisit : public TDMBaseBO {
public:
  TDMTestVisit()
  {
    SetGeneratorName("GEN_STUDIENCHECKERID");
    FLookup.SetSql("select Id, Schule, AnzahlWeiblich from Studienchecker where Id = :Id");
    FUpdate.SetSql("update Studienchecker set Schule = :Schule, AnzahlWeiblich = :AnzahlWeiblich where Id = :Id");
    FInsert.SetSql("insert into Studienchecker (Id, Datum, Schule, Einheit, KlientAlter, AnzahlMaennlich,\n"
                   "  AnzahlWeiblich, AnzahlDivers, AnzahlKeineAngabe, BeratungsartId, BetreuerId, ThemaId)\n"
                   "values (:Id, '2024-03-01', :Schule, 1, 17, 0, :AnzahlWeiblich, 0, 0, 0, 0, 0)");
    FDelete.SetSql("delete from Studienchecker where Id = :Id");
  }
  QString ModuleName() const override { return "TDMTestVisit"; }
  std::unique_ptr<TBOBase> CreateNewBO() override { return std::make_unique<TBOTestVisit>(); }
  void TransferToStrings(fb::Query&, TStringList&) override {}
  void FromQueryToBO(fb::Query& query, TBOBase& bo) override
  {
    TDMBaseBO::FromQueryToBO(query, bo);
    auto& v = static_cast<TBOTestVisit&>(bo);
    v.Schule = query.field("Schule").asText();
    v.AnzahlWeiblich = query.field("AnzahlWeiblich").asInt();
  }
  void FromBOToQuery(const TBOBase& bo, fb::Query& query) override
  {
    const auto& v = static_cast<const TBOTestVisit&>(bo);
    query.setText("Schule", v.Schule);
    query.setInt("AnzahlWeiblich", v.AnzahlWeiblich);
  }
};

// One program: its connection module and database layer.
struct Workstation {
  explicit Workstation(const fb::ConnectionParams& params, int lockTimeout = 1)
  {
    dm.SetDBServername(params.server);
    dm.SetDBPath(params.path);
    dm.SetDBUsername(params.user);
    dm.SetDBPassword(params.password);
    dm.SetLockTimeout(lockTimeout);
    dm.Connect();
    layer.SetDMMain(&dm);
    RegisterDataModules(layer);
    layer.Add<TBOTestVisit, TDMTestVisit>();
  }
  ~Workstation() { layer.SetDMMain(nullptr); }

  TDMMain dm;
  TDatabaseLayerIBX layer;
};

// What the tests do with a record of either kind: a catalogue table or a view with triggers.
struct Kind {
  QString table;
  QString column;  // the text column the tests change
  std::function<std::unique_ptr<TBOBase>()> create;
  std::function<void(TBOBase&, const QString&)> setText;
};

Kind kindOf(const QString& name)
{
  if (name == "Thema")
    return {"Thema", "Name", [] { return std::make_unique<TBOThema>(); },
            [](TBOBase& bo, const QString& text) { static_cast<TBOThema&>(bo).Name = text; }};
  return {"Studienchecker", "Schule", [] { return std::make_unique<TBOTestVisit>(); },
          [](TBOBase& bo, const QString& text) { static_cast<TBOTestVisit&>(bo).Schule = text; }};
}

template <class E, class F>
QString errorText(F&& f)
{
  try {
    f();
  } catch (const E& e) {
    return e.message();
  }
  return "<kein Fehler>";
}

}  // namespace

class TestWorkstations : public QObject {
  Q_OBJECT

  test::TestServer m_server;
  fb::ConnectionParams m_params;

  QList<QStringList> rows(const QString& sql)
  {
    fb::Database db;
    db.attach(m_params);
    return test::rows(db, sql);
  }
  // A stored record of the kind, saved by the first workstation and read by both.
  std::unique_ptr<TBOBase> stored(Workstation& ws, const Kind& kind, const QString& text)
  {
    auto bo = kind.create();
    kind.setText(*bo, text);
    ws.layer.Execute([&] { ws.layer.Save(*bo); });
    return bo;
  }
  std::unique_ptr<TBOBase> loaded(Workstation& ws, const Kind& kind, int id)
  {
    auto bo = kind.create();
    bo->SetId(id);
    ws.layer.Execute([&] { ws.layer.Load(*bo); });
    return bo;
  }
  QString storedText(const Kind& kind, int id)
  {
    const QList<QStringList> r = rows(QString("select %1 from %2 where Id = %3").arg(kind.column, kind.table).arg(id));
    return r.isEmpty() ? "<gelöscht>" : r[0][0];
  }

private slots:
  void initTestCase()
  {
    try {
      m_server = test::TestServer::fromEnvironment();
    } catch (const std::exception& e) {
      QFAIL(e.what());
    }
    m_params = m_server.params(QStringLiteral("workstations-%1.fdb").arg(QCoreApplication::applicationPid()));
    velmora::createDatabase(m_params);
  }

  void cleanupTestCase()
  {
    fb::Database db;
    try {
      db.attach(m_params);
      db.drop();
    } catch (const fb::Error&) {
    }
  }

  void kinds_data()
  {
    QTest::addColumn<QString>("kind");
    QTest::newRow("table") << "Thema";
    QTest::newRow("view with triggers") << "Studienchecker";
  }

  // Both read the record; the first saves; the second's save is refused and overwrites nothing.
  void secondSaveOfAChangedRecord_data() { kinds_data(); }
  void secondSaveOfAChangedRecord()
  {
    QFETCH(QString, kind);
    const Kind k = kindOf(kind);
    Workstation a(m_params), b(m_params);
    const int id = stored(a, k, "vorher")->Id();
    auto atA = loaded(a, k, id);
    auto atB = loaded(b, k, id);

    k.setText(*atA, "von A");
    a.layer.Execute([&] { a.layer.Save(*atA); });
    k.setText(*atB, "von B");
    QCOMPARE(errorText<ERecordChanged>([&] { b.layer.Execute([&] { b.layer.Save(*atB); }); }),
             QString("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz geändert."));
    QCOMPARE(storedText(k, id), QString("von A"));
    QCOMPARE(atB->Id(), id);

    // Read again, the second workstation may change it.
    atB = loaded(b, k, id);
    k.setText(*atB, "von B");
    b.layer.Execute([&] { b.layer.Save(*atB); });
    QCOMPARE(storedText(k, id), QString("von B"));

    // Its own save does not count as a change of somebody else.
    k.setText(*atB, "nochmal B");
    b.layer.Execute([&] { b.layer.Save(*atB); });
    QCOMPARE(storedText(k, id), QString("nochmal B"));
  }

  // One deletes, the other saves: no silent re-insert; stored anew only when asked for.
  void saveOfADeletedRecord_data() { kinds_data(); }
  void saveOfADeletedRecord()
  {
    QFETCH(QString, kind);
    const Kind k = kindOf(kind);
    Workstation a(m_params), b(m_params);
    const int id = stored(a, k, "vorher")->Id();
    auto atA = loaded(a, k, id);
    auto atB = loaded(b, k, id);
    const QString count = QString("select count(*) from %1").arg(k.table);
    const QString before = rows(count)[0][0];

    a.layer.Execute([&] { a.layer.Delete(*atA); });
    k.setText(*atB, "von B");
    QCOMPARE(errorText<ERecordDeleted>([&] { b.layer.Execute([&] { b.layer.Save(*atB); }); }),
             QString("Der Datensatz wurde inzwischen an einem anderen Arbeitsplatz gelöscht."));
    QCOMPARE(storedText(k, id), QString("<gelöscht>"));
    QCOMPARE(rows(count)[0][0].toInt(), before.toInt() - 1);

    // Saved as new on request: a record of its own with the typed values.
    atB->SetId(-1);
    b.layer.Execute([&] { b.layer.Save(*atB); });
    QVERIFY(atB->Id() != id);
    QCOMPARE(storedText(k, atB->Id()), QString("von B"));
  }

  // An unfinished transaction of another program holds the row: the save gives up
  // within the lock timeout and leaves the object as typed; once the other ends,
  // a second try saves, or finds the change the other committed.
  void rowHeldByAnotherWorkstation_data()
  {
    QTest::addColumn<bool>("otherCommits");
    QTest::newRow("other rolls back") << false;
    QTest::newRow("other commits") << true;
  }
  void rowHeldByAnotherWorkstation()
  {
    QFETCH(bool, otherCommits);
    const Kind k = kindOf("Thema");
    Workstation b(m_params);
    const int id = stored(b, k, "vorher")->Id();
    auto atB = loaded(b, k, id);

    fb::Database other;
    other.attach(m_params);
    fb::Transaction holding(other);
    holding.start();
    fb::Query hold(holding, QString("update Thema set Name = 'gehalten' where Id = %1").arg(id));
    hold.execute();

    k.setText(*atB, "von B");
    QCOMPARE(errorText<ERecordLocked>([&] { b.layer.Execute([&] { b.layer.Save(*atB); }); }),
             QString("Der Datensatz wird gerade an einem anderen Arbeitsplatz bearbeitet. "
                     "Bitte versuchen Sie es gleich noch einmal."));
    QCOMPARE(static_cast<TBOThema&>(*atB).Name, QString("von B"));
    QVERIFY(!b.layer.InTransaction());

    if (otherCommits) {
      holding.commit();
      QVERIFY_THROWS_EXCEPTION(ERecordChanged, b.layer.Execute([&] { b.layer.Save(*atB); }));
      QCOMPARE(storedText(k, id), QString("gehalten"));
    } else {
      holding.rollback();
      b.layer.Execute([&] { b.layer.Save(*atB); });
      QCOMPARE(storedText(k, id), QString("von B"));
    }
  }

  // The program's transactions carry the lock timeout of the connection module.
  void transactionsWaitAtMostTheLockTimeout()
  {
    TDMMain dm;
    dm.SetDBServername(m_params.server);
    dm.SetDBPath(m_params.path);
    dm.SetDBUsername(m_params.user);
    dm.SetDBPassword(m_params.password);
    dm.Connect();
    TDatabaseLayerIBX layer;
    layer.SetDMMain(&dm);
    int timeout = -1;
    layer.Execute([&] {
      fb::Query q(dm.Transaction(),
                  "select mon$lock_timeout T from mon$transactions where mon$transaction_id = current_transaction");
      q.execute();
      timeout = q.field("T").asInt();
    });
    QCOMPARE(timeout, TDMMain::LockTimeoutSeconds);
    QVERIFY(timeout > 0 && timeout <= 10);
    layer.SetDMMain(nullptr);
  }

  // The server goes away and comes back: a German message instead of the engine's,
  // and after reconnecting the pending save goes through.
  void serverOutage()
  {
    const Kind k = kindOf("Thema");
    Workstation a(m_params);
    const int id = stored(a, k, "vorher")->Id();
    auto atA = loaded(a, k, id);
    k.setText(*atA, "nach dem Ausfall");

    m_server.halt();
    const QString message = errorText<EConnectionLost>([&] { a.layer.Execute([&] { a.layer.Save(*atA); }); });
    QString listMessage;
    TBOList list;
    TEnumerateFilterNoFilter all;
    try {
      a.layer.Execute([&] { a.layer.EnumerateFiltered(TBOThema::StaticClass(), &all, list, nullptr); });
    } catch (const EConnectionLost& e) {
      listMessage = e.message();
    }
    m_server.resume();

    QCOMPARE(message, QString("Die Verbindung zur Datenbank ist unterbrochen."));
    QCOMPARE(listMessage, message);
    QVERIFY(!a.layer.InTransaction());
    a.dm.Reconnect();
    a.layer.Execute([&] { a.layer.Save(*atA); });
    QCOMPARE(storedText(k, id), QString("nach dem Ausfall"));
  }
};

QTEST_MAIN(TestWorkstations)
#include "tst_Workstations.moc"

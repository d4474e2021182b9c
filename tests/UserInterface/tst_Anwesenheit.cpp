// The attendance rules of the group matrix without a widget: marking cells,
// rows, columns and everything, what counts as changed, and writing.
#include "UserInterface/Anwesenheit.h"

#include <QtTest>
#include <stdexcept>

namespace {

// The grid as rows of "X" and ".".
QStringList grid(const TAnwesenheit& a)
{
  QStringList rows;
  for (int r = 0; r < a.Zeilen(); ++r) {
    QString row;
    for (int c = 0; c < a.Spalten(); ++c)
      row += a.Mark(r, c) ? 'X' : '.';
    rows << row;
  }
  return rows;
}

// Dates 10, 11, 12 and participants 1, 2; participant 1 was present on date 10 (stored as record 100).
void loaded(TAnwesenheit& a)
{
  TBOGruppeKontaktListe stored;
  stored.AddKontakt(10, 1)->SetId(100);
  stored.AddKontakt(99, 2)->SetId(101);  // a date no longer shown
  a.TakeStored(stored);
  a.SetShape({10, 11, 12}, {1, 2});
}

}  // namespace

class TestAnwesenheit : public QObject {
  Q_OBJECT

private slots:
  // Each operation on the loaded grid: the grid after it, and whether it counts as a change.
  void operations_data()
  {
    QTest::addColumn<QString>("ops");  // "c r,c" cell, "r r" row, "k c" column, "a" all; separated by ";"
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("dirty");
    QTest::newRow("as loaded") << "" << QStringList{"X..", "..."} << false;
    QTest::newRow("a cell") << "c 1,2" << QStringList{"X..", "..X"} << true;
    QTest::newRow("a cell twice is as loaded, but was touched") << "c 0,0;c 0,0" << QStringList{"X..", "..."} << true;
    QTest::newRow("outside the grid") << "c 2,0;c 0,3;c -1,0" << QStringList{"X..", "..."} << false;
    QTest::newRow("a row marks every date") << "r 0" << QStringList{"XXX", "..."} << true;
    QTest::newRow("a row's second click clears it") << "r 0;r 0" << QStringList{"...", "..."} << true;
    QTest::newRow("the row's own mark decides, not the cells")
        << "c 1,0;c 1,1;c 1,2;r 1" << QStringList{"X..", "XXX"} << true;
    QTest::newRow("a column") << "k 1" << QStringList{"XX.", ".X."} << true;
    QTest::newRow("everything, then nothing") << "a;a" << QStringList{"...", "..."} << true;
    QTest::newRow("everything") << "a" << QStringList{"XXX", "XXX"} << true;
  }

  void operations()
  {
    QFETCH(QString, ops);
    QFETCH(QStringList, after);
    QFETCH(bool, dirty);
    TAnwesenheit a;
    loaded(a);
    for (const QString& op : ops.split(';', Qt::SkipEmptyParts)) {
      const QStringList args = op.mid(2).split(',');
      switch (op[0].toLatin1()) {
        case 'c': a.Toggle(args[0].toInt(), args[1].toInt()); break;
        case 'r': a.ToggleRow(args[0].toInt()); break;
        case 'k': a.ToggleColumn(args[0].toInt()); break;
        case 'a': a.ToggleAll(); break;
      }
    }
    QCOMPARE(grid(a), after);
    QCOMPARE(a.IsDirty(), dirty);
  }

  // Counts over the shown dates only; a stored mark at a date no longer shown does not count for the participant.
  void counts()
  {
    TAnwesenheit a;
    loaded(a);
    a.Toggle(1, 0);
    QCOMPARE(a.AmTermin(10), 2);
    QCOMPARE(a.AmTermin(11), 0);
    QCOMPARE(a.AmTermin(-1), 0);  // a new date has nobody stored
    QCOMPARE(a.VonKlient(1), 1);
    QCOMPARE(a.VonKlient(2), 1);
  }

  // Writing deletes the stored marks taken away and saves the new ones; a
  // failed write keeps every mark and the change, and a second write passes
  // the same records again.
  void writing()
  {
    TAnwesenheit a;
    loaded(a);
    a.Toggle(0, 0);  // takes away record 100
    a.Toggle(1, 1);  // new
    QList<int> deleted, saved;
    const auto store = [&](TBOList& loeschen, TBOGruppeKontaktListe& neu) {
      for (int i = 0; i < loeschen.Count(); ++i)
        deleted << loeschen.Items(i)->Id();
      for (int i = 0; i < neu.Count(); ++i)
        saved << neu.Kontakt(i)->GruppeTerminId * 100 + neu.Kontakt(i)->KlientId;
    };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, a.Write([&](TBOList& l, TBOGruppeKontaktListe& n) {
      store(l, n);
      throw std::runtime_error("Verbindung weg");
    }));
    QCOMPARE(grid(a), (QStringList{"...", ".X."}));
    QVERIFY(a.IsDirty());
    QCOMPARE(a.Kontakte().Count(), 2);  // the one at the hidden date and the new one

    deleted.clear();
    saved.clear();
    a.Write([&](TBOList& l, TBOGruppeKontaktListe& n) {
      store(l, n);
      for (int i = 0; i < n.Count(); ++i)
        n.Items(i)->SetId(200 + i);
    });
    QCOMPARE(deleted, QList<int>{100});
    QCOMPARE(saved, QList<int>{1102});
    QVERIFY(!a.IsDirty());
    QCOMPARE(grid(a), (QStringList{"...", ".X."}));

    // Written once, a mark taken away again is a delete of its new record; nothing new is saved twice.
    deleted.clear();
    saved.clear();
    a.Toggle(1, 1);
    a.Write(store);
    QCOMPARE(deleted, QList<int>{200});
    QCOMPARE(saved, QList<int>{});
  }
};

QTEST_GUILESS_MAIN(TestAnwesenheit)
#include "tst_Anwesenheit.moc"

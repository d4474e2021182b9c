// The moves of the study assignment without a widget: which entries go, in
// which order, and what the page says afterwards.
#include "UserInterface/Studienzuordnung.h"

#include <QtTest>
#include <stdexcept>

using R = TStudienBewegung::Richtung;
using U = TStudienBewegung::Umfang;
Q_DECLARE_METATYPE(R)
Q_DECLARE_METATYPE(U)

namespace {

TStringList entries(int n)
{
  const QStringList names{"Physik", "Chemie", "Biologie"};
  TStringList list;
  for (int i = 0; i < n; ++i)
    list.AddObject(names[i], i + 1);
  return list;
}

}  // namespace

class TestStudienzuordnung : public QObject {
  Q_OBJECT

private slots:
  void messages_data()
  {
    QTest::addColumn<R>("richtung");
    QTest::addColumn<U>("umfang");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("meldung");
    QTest::newRow("all in") << R::Zuordnen << U::Alle << 3 << "Alle Technik zugeordnet.";
    QTest::newRow("all out") << R::Entfernen << U::Alle << 3 << "Alle aus Technik entfernt.";
    QTest::newRow("one in") << R::Zuordnen << U::Markierte << 1 << "Physik zu Technik zugeordnet.";
    QTest::newRow("one out") << R::Entfernen << U::Markierte << 1 << "Physik aus Technik entfernt.";
    QTest::newRow("several in") << R::Zuordnen << U::Markierte << 3 << "3 Studien zu Technik zugeordnet.";
    QTest::newRow("several out") << R::Entfernen << U::Markierte << 2 << "2 Studien aus Technik entfernt.";
  }

  void messages()
  {
    QFETCH(R, richtung);
    QFETCH(U, umfang);
    QFETCH(int, count);
    QFETCH(QString, meldung);
    QCOMPARE(TStudienBewegung(richtung, umfang).Meldung(entries(count), "Technik"), meldung);
  }

  // The last entry first; nothing without a category or entries; a failing
  // step ends the move and the steps before it stay done.
  void steps()
  {
    const TStudienBewegung move(R::Zuordnen, U::Markierte);
    QList<int> done;
    const auto step = [&](int category, int study) { done << category * 10 + study; };
    QVERIFY(move.Ausfuehren(7, entries(3), step));
    QCOMPARE(done, (QList<int>{73, 72, 71}));

    done.clear();
    QVERIFY(!move.Ausfuehren(-1, entries(3), step));
    QVERIFY(!move.Ausfuehren(7, entries(0), step));
    QCOMPARE(done, QList<int>{});

    QVERIFY_THROWS_EXCEPTION(std::runtime_error, move.Ausfuehren(7, entries(3), [&](int category, int study) {
      if (study == 2)
        throw std::runtime_error("gesperrt");
      step(category, study);
    }));
    QCOMPARE(done, QList<int>{73});
  }
};

QTEST_GUILESS_MAIN(TestStudienzuordnung)
#include "tst_Studienzuordnung.moc"

/*
 * Qt tests for the data-object framework: cloning, comparing and assigning objects through their
 * registered data properties, class metadata, business-object lists, selector filters, the
 * broadcaster and the performance report. TTestWhole registers one property of each kind tested,
 * including a list and a nested object, while Anzeige stays unregistered so the tests can show
 * that only registered fields take part. sample() builds a filled TTestWhole that several tests
 * start from.
 */
#include "Framework/Base/Broadcaster.h"
#include "Framework/Base/DataObject.h"
#include "Framework/Base/Exceptions.h"
#include "Framework/Base/Filters.h"
#include "Framework/Base/PerformanceMonitor.h"

#include <QtTest>

namespace {

// Smallest named data class, used as list element, as nested object and as the wrong class in
// cross-class checks.
class TTestPart : public TBONamed {
  VELMORA_DATA_CLASS(TTestPart, TBONamed, "tst_DataObject")
};

class TTestWhole : public TBONamed {
  VELMORA_DATA_CLASS(TTestWhole, TBONamed, "tst_DataObject")

public:
  TTestWhole()
  {
    // Only fields registered here are cloned, compared and assigned, and ExistsDataProperty finds
    // them by exact, case-sensitive name.
    AddData("Anzahl", &Anzahl);
    AddData("Gross", &Gross);
    AddData("Aktiv", &Aktiv);
    AddData("Zeichen", &Zeichen);
    AddData("Betrag", &Betrag);
    AddData("Datum", &Datum);
    AddEnumData("Sex", &Sex);
    AddData("Teile", &Teile);
    AddData("Haupt", &Haupt);
  }
  int Anzahl = 0;
  qint64 Gross = 0;
  bool Aktiv = false;
  QChar Zeichen;
  double Betrag = 0;
  QDate Datum;
  TSex Sex = TSex::ksNotNamed;
  TBOList Teile;
  std::unique_ptr<TDataObject> Haupt;
  QString Anzeige;  // derived text, not data
};

// Builds a filled TTestWhole with id 7, two list parts with ids 1 and 2, and a nested part.
std::unique_ptr<TTestWhole> sample()
{
  auto w = std::make_unique<TTestWhole>();
  w->SetId(7);
  w->Name = "Beratung";
  w->PosInList = 3;
  w->Anzahl = 2;
  // 2^40 does not fit in 32 bits, so the clone check shows the 64-bit field is copied whole.
  w->Gross = 1LL << 40;
  w->Aktiv = true;
  w->Zeichen = 'k';
  w->Betrag = 1.5;
  w->Datum = QDate(2026, 12, 13);
  w->Sex = TSex::ksDivers;
  for (int i = 0; i < 2; ++i) {
    auto* p = new TTestPart;
    p->SetId(i + 1);
    p->Name = QString("Teil %1").arg(i);
    w->Teile.Add(p);
  }
  auto* haupt = new TTestPart;
  haupt->Name = "Haupt";
  w->Haupt.reset(haupt);
  return w;
}

}  // namespace

class TestDataObject : public QObject {
  Q_OBJECT

private slots:
  void cloneCopiesEveryDataProperty()
  {
    auto original = sample();
    original->Anzeige = "nur Anzeige";
    std::unique_ptr<TTestWhole> copy = original->CloneAs<TTestWhole>();
    QVERIFY(copy->Equals(original.get()));
    QCOMPARE(copy->Id(), 7);
    QCOMPARE(copy->Gross, 1LL << 40);
    QCOMPARE(copy->Sex, TSex::ksDivers);
    QCOMPARE(copy->Datum, QDate(2026, 12, 13));
    QCOMPARE(copy->Anzeige, QString());  // not a data property
    QCOMPARE(copy->Teile.Count(), 2);
    QVERIFY(copy->Teile.Items(0) != original->Teile.Items(0));  // own elements
    QVERIFY(copy->Haupt && copy->Haupt.get() != original->Haupt.get());

    // Changing the copy's element must leave the original's unchanged, which shows the clone is
    // deep.
    copy->Teile.At<TTestPart>(1)->Name = "anders";
    QVERIFY(!copy->Equals(original.get()));
    QCOMPARE(original->Teile.At<TTestPart>(1)->Name, QString("Teil 1"));
  }

  void equalsRules()
  {
    TTestWhole a, b;
    // Two default objects are equal, and comparing with null gives false instead of throwing.
    QVERIFY(a.Equals(&b));
    QVERIFY(!a.Equals(nullptr));
    a.Anzeige = "x";  // no data: still equal
    QVERIFY(a.Equals(&b));
    a.Name = "Thema";
    b.Name = "thema";  // case matters
    QVERIFY(!a.Equals(&b));
    b.Name = "Thema";
    a.Haupt.reset(new TTestPart);  // present against empty
    QVERIFY(!a.Equals(&b));
    // Another class throws instead of comparing false, unlike null.
    QVERIFY_THROWS_EXCEPTION(EDataObjectWrongDataObject,
                             a.Equals(static_cast<TDataObject*>(&*std::make_unique<TTestPart>())));
  }

  void assignRefusesAnotherClass()
  {
    auto whole = sample();
    TTestPart part;
    part.Name = "Teil";
    try {
      part.Assign(*whole);
      QFAIL("assigned across classes");
    } catch (const EDataObjectWrongDataObject& e) {
      QCOMPARE(e.message(), QString("Assign: Kann einem TTestPart kein TTestWhole zuweisen."));
    }
    // A refused assign leaves the target unchanged.
    QCOMPARE(part.Name, QString("Teil"));
    try {
      part.Equals(whole.get());
      QFAIL("compared across classes");
    } catch (const EDataObjectWrongDataObject& e) {
      QCOMPARE(e.message(), QString("Equals: Kann ein TTestPart nicht mit TTestWhole vergleichen."));
    }
  }

  void assignReplacesListAndNested()
  {
    auto source = sample();
    TTestWhole target;
    // Three elements against the source's two: Assign replaces the list instead of merging it.
    target.Teile.Add(new TTestPart);
    target.Teile.Add(new TTestPart);
    target.Teile.Add(new TTestPart);
    target.Assign(*source);
    QVERIFY(target.Equals(source.get()));
    // An empty nested object in the source clears the target's nested object.
    source->Haupt.reset();
    target.Assign(*source);
    QVERIFY(!target.Haupt);
  }

  void propertiesAndLists()
  {
    TTestWhole w;
    QVERIFY(w.ExistsDataProperty("Teile"));
    QVERIFY(w.ExistsDataProperty("Id"));
    QVERIFY(!w.ExistsDataProperty("teile"));
    QVERIFY(!w.ExistsDataProperty("Anzeige"));
    QCOMPARE(TTestWhole::StaticClass().QualifiedName(), QString("tst_DataObject.TTestWhole"));
    QVERIFY(TTestWhole::StaticClass().InheritsFrom(TBONamed::StaticClass()));
    QVERIFY(!TBONamed::StaticClass().InheritsFrom(TTestWhole::StaticClass()));

    TBOList list;
    try {
      // TBOList accepts only business objects; anything else is rejected with an exception.
      list.Add(new TEnumerateFilterNoFilter);
      QFAIL("a filter joined a business-object list");
    } catch (const EFrameworkException& e) {
      QCOMPARE(e.message(), QString("Übergebenes Objekt in TBOList.Add ist kein TBOBase"));
    }
    auto* p = new TTestPart;
    p->SetId(5);
    list.Add(p);
    QCOMPARE(list.FindById(5), p);
    // An unknown id gives null.
    QCOMPARE(list.FindById(6), nullptr);
  }

  void selectorFilters()
  {
    TTestPart selected;
    selected.SetId(4);
    TEnumerateFilterSelector filter;
    filter.SetSelector(&selected);
    selected.SetId(9);  // the filter holds its own clone
    QCOMPARE(filter.Selector()->Id(), 4);
    TTestPart other;
    other.SetId(5);
    filter.SetSelector(&other);
    QCOMPARE(filter.Selector()->Id(), 5);
    filter.Status = TActiveStatus::asAll;

    // The clone holds its own selector object, so changing it leaves the original's id at 5.
    std::unique_ptr<TEnumerateFilterSelector> copy = filter.CloneAs<TEnumerateFilterSelector>();
    QVERIFY(copy->Equals(&filter));
    QVERIFY(copy->Selector() != filter.Selector());
    copy->Selector()->SetId(6);
    QCOMPARE(filter.Selector()->Id(), 5);
    // A null selector clears it.
    filter.SetSelector(nullptr);
    QVERIFY(!filter.Selector());

    TEnumerateFilterAnsichtBetreuer view;
    // CreateInit sets selector, status and date range in one call; the clone keeps the end date.
    view.CreateInit(&other, TActiveStatus::asOnlyInactive, QDate(2026, 1, 1), QDate(2026, 12, 31));
    QCOMPARE(view.CloneAs<TEnumerateFilterAnsichtBetreuer>()->DatumBis, QDate(2026, 12, 31));
  }

  void broadcaster()
  {
    TBroadcaster b;
    QStringList calls;
    int a = 0, c = 0;
    b.RegisterCallback(&a, 1, [&](int cookie, QObject*) {
      calls << QString("a%1").arg(cookie);
      b.UnregisterCallback(&a, 1);  // may leave while being called
    });
    b.RegisterCallback(&c, 2, [&](int cookie, QObject*) { calls << QString("c%1").arg(cookie); });
    QVERIFY(b.IsRegistered(&a, 1));
    b.Signal(nullptr);
    b.Signal(nullptr);
    // The first signal reaches a and then c; a unregisters itself during its own call, so the
    // second signal reaches only c.
    QCOMPARE(calls, (QStringList{"a1", "c2", "c2"}));
    b.StartCollectingSignals();
    b.Signal(nullptr);
    b.Signal(nullptr);
    QCOMPARE(calls.size(), 3);
    b.StopCollectingSignals();  // one signal for what came in between
    QCOMPARE(calls.size(), 4);
    b.UnregisterCallback(&c, 99);  // not registered: nothing happens
    QCOMPARE(b.Count(), 1);
  }

  void performanceReport()
  {
    TPerformanceMonitor m;
    // Five time stamps give four spans: 103-100=3 for lookup, 110-103=7 for init, 150-110=40 for
    // the operation and 151-150=1 for destroy.
    TTimes t{100, 103, 110, 150, 151};
    TEnumerateFilterNoFilter f;
    m.Add("EnumerateFiltered", TTestPart::StaticClass(), &f, t);
    m.Add("EnumerateToStrings", TTestPart::StaticClass(), nullptr, t);
    QList<TPerformanceDisplay> report;
    m.GetReport(report);
    QCOMPARE(report.size(), 2);
    QCOMPARE(report[0].Method, QString("EnumerateFiltered"));
    QCOMPARE(report[0].BOClass, QString("tst_DataObject.TTestPart"));
    QCOMPARE(report[0].Filter, QString("Filters.TEnumerateFilterNoFilter"));
    // Without a filter the report shows "Kein".
    QCOMPARE(report[1].Filter, QString("Kein"));
    QCOMPARE(report[0].TimeLookup, 3);
    QCOMPARE(report[0].TimeDMInit, 7);
    QCOMPARE(report[0].TimeOperation, 40);
    QCOMPARE(report[0].TimeDMDestoy, 1);
    m.Clear();
    QCOMPARE(m.Count(), 0);
  }
};

QTEST_GUILESS_MAIN(TestDataObject)
#include "tst_DataObject.moc"

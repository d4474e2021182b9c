// The runtime shared across module boundaries: GUID text form, dates, text,
// variants and arrays with their ownership, error texts per thread.
#include "Server/Interfaces/ZAL3Connection_TLB.h"
#include "Server/Interfaces/ZAL3Evaluator_TLB.h"
#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"

#include <QtTest>
#include <thread>

using namespace zal3;

// Registers ZGuid with Qt's meta-type system, so the data table can hold it through
// QTest::addColumn<ZGuid> and QFETCH can read it back.
Q_DECLARE_METATYPE(ZGuid)

class TestZAL3Runtime : public QObject {
  Q_OBJECT
private slots:
  void guidTextForm_data();
  void guidTextForm();
  void guidRejectsMalformedText_data();
  void guidRejectsMalformedText();
  void datesCountFromDecember1899_data();
  void datesCountFromDecember1899();
  void textKeepsLengthAndEmbeddedZeros();
  void variantCopyIsDeep();
  void arrayBoundsAreChecked();
  void qtConversionsRoundTrip();
  void errorTextBelongsToItsThread();
};

// Each row pairs an interface or category identifier with its expected text: upper-case hex digits
// in dash-separated groups of 8, 4, 4, 4 and 12, wrapped in braces.
void TestZAL3Runtime::guidTextForm_data()
{
  QTest::addColumn<ZGuid>("guid");
  QTest::addColumn<QString>("text");
  QTest::newRow("connection") << IID_IZAL3Connection << "{CE40ED2C-2AD0-4DC8-B1B6-37F841983390}";
  QTest::newRow("query") << IID_IZAL3Query << "{51AA40F5-B3EE-4D8F-B0A1-B4972AFBF55D}";
  QTest::newRow("evaluator") << IID_IZAL3Evaluator << "{56665AAE-E1A6-464D-8DBD-D76A44597AE2}";
  QTest::newRow("callback") << IID_IZAL3EvaluatorCallback << "{FE380B2C-1F88-4D8D-8D45-1C1A555420D4}";
  QTest::newRow("report") << IID_IZAL3Report << "{278C1015-91AA-4BA9-A58C-E2BF7E320BC8}";
  QTest::newRow("evaluations") << CATID_ZAL3Evaluators << "{8A5987B3-5A36-46B7-BA5F-9F6D5561A7B6}";
  QTest::newRow("reports") << CATID_ZAL3Reports << "{53861A15-9721-4743-ACBD-CADD6C34056A}";
  QTest::newRow("connections") << CATID_ZAL3Connections << "{02C4BE94-A7E3-4EE8-B989-3815F35D6DCE}";
}

// Checks both directions for each row. guidText must give exactly the upper-case braced form.
// guidFromText must accept the lower-case form and the bare 36-character form, and each must give
// a value equal to the original.
void TestZAL3Runtime::guidTextForm()
{
  QFETCH(ZGuid, guid);
  QFETCH(QString, text);
  QCOMPARE(guidText(guid), text);
  ZGuid parsed{};
  QVERIFY(guidFromText(text.toLower(), &parsed));
  QVERIFY(ZGuidEqual(&parsed, &guid));
  // mid(1, 36) skips the opening brace and stops just before the closing one, leaving only the
  // dashed digits.
  QVERIFY(guidFromText(text.mid(1, 36), &parsed));  // without braces
  QVERIFY(ZGuidEqual(&parsed, &guid));
}

// Each row differs from a valid text by a single flaw: one digit too few or too many, a missing
// dash, a non-hex character, or a brace on only one side. The last two rows show that braces are
// accepted only as a pair.
void TestZAL3Runtime::guidRejectsMalformedText_data()
{
  QTest::addColumn<QString>("text");
  QTest::newRow("empty") << "";
  QTest::newRow("short") << "{CE40ED2C-2AD0-4DC8-B1B6-37F84198339}";
  QTest::newRow("long") << "{CE40ED2C-2AD0-4DC8-B1B6-37F8419833900}";
  QTest::newRow("no dash") << "{CE40ED2C2AD0-4DC8-B1B6-37F841983390}";
  QTest::newRow("not hex") << "{CE40ED2C-2AD0-4DC8-B1B6-37F84198339G}";
  QTest::newRow("open brace") << "{CE40ED2C-2AD0-4DC8-B1B6-37F841983390";
  QTest::newRow("trailing") << "CE40ED2C-2AD0-4DC8-B1B6-37F841983390}";
}

void TestZAL3Runtime::guidRejectsMalformedText()
{
  QFETCH(QString, text);
  ZGuid parsed{};
  // Only the result of guidFromText is checked. What it leaves in parsed after a refusal is not
  // relied on.
  QVERIFY(!guidFromText(text, &parsed));
}

// Day numbers count whole days from day 0; an earlier day is negative. The leap-day and later rows
// take their expected values from QDate::daysTo, so the conversion must agree with Qt's own day
// count.
void TestZAL3Runtime::datesCountFromDecember1899_data()
{
  QTest::addColumn<QDate>("date");
  QTest::addColumn<double>("days");
  QTest::newRow("day 0") << QDate(1899, 12, 30) << 0.0;
  // Day 0 lies two days before the first day of 1900, so that day is 2.0.
  QTest::newRow("1.1.1900") << QDate(1900, 1, 1) << 2.0;
  QTest::newRow("before") << QDate(1899, 12, 29) << -1.0;
  QTest::newRow("leap day") << QDate(2024, 2, 29) << double(QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29)));
  QTest::newRow("today") << QDate(2026, 12, 13) << double(QDate(1899, 12, 30).daysTo(QDate(2026, 12, 13)));
}

void TestZAL3Runtime::datesCountFromDecember1899()
{
  QFETCH(QDate, date);
  QFETCH(double, days);
  QCOMPARE(toZDate(date), days);
  QCOMPARE(fromZDate(days), date);
  // The fraction is the time of day and must be dropped downwards. For the row with -1.0 this
  // converts -0.25, which must still give the day before day 0; rounding toward zero would give
  // day 0 instead.
  QCOMPARE(fromZDate(days + 0.75), date);  // the time of day does not move the day
}

void TestZAL3Runtime::textKeepsLengthAndEmbeddedZeros()
{
  // The literal holds five units, including the terminator. Passing 4 keeps the embedded zero at
  // index 2 as part of the text.
  const char16_t raw[] = u"Ab\0c";
  ZStr s = ZStrAlloc(raw, 4);
  // The stored length is 4 even though a zero sits at index 2, so the length is not found by
  // scanning for a zero.
  QCOMPARE(ZStrLen(s), 4u);
  // A terminating zero is still placed after the counted characters.
  QCOMPARE(s[4], ZChar(0));
  // s is handed to OwnedStr and is not freed here.
  OwnedStr owned(s);
  QCOMPARE(owned.toQString(), QString::fromUtf16(raw, 4));
  // A null string counts as length 0, and freeing null is called to show that it is accepted.
  QCOMPARE(ZStrLen(nullptr), 0u);
  ZStrFree(nullptr);
}

void TestZAL3Runtime::variantCopyIsDeep()
{
  ZVariant table;
  ZVariantInit(&table);
  // The first row starts with an empty string. The second row mixes text, an int and a double, so
  // the copy has to carry each element type.
  QVERIFY(ZSUCCEEDED(tableFromRows({{"", "Frauen", "Männer"}, {"Beratungen", 3, 2.5}}, &table)));
  ZVariant copy;
  ZVariantInit(&copy);
  QVERIFY(ZSUCCEEDED(ZVariantCopy(&copy, &table)));
  // After the original is cleared, its type is EMPTY, yet the copy below is still read in full.
  // This would fail if the copy shared the original's array or strings.
  ZVariantClear(&table);  // the copy must not share anything with the original
  QCOMPARE(table.vt, uint16_t(ZVT_EMPTY));
  // The table comes back as a list of row lists, in row order.
  const QVariantList rows = toQVariant(copy).toList();
  QCOMPARE(rows.size(), 2);
  QCOMPARE(rows.at(0).toList(), (QVariantList{"", "Frauen", "Männer"}));
  QCOMPARE(rows.at(1).toList(), (QVariantList{"Beratungen", 3, 2.5}));
  ZVariantClear(&copy);
}

void TestZAL3Runtime::arrayBoundsAreChecked()
{
  // Two dimensions. The first has lower bound 1 and count 2, giving indices 1..2. The second has
  // lower bound -1 and count 3, giving indices -1..1.
  const int32_t lower[2] = {1, -1};
  const uint32_t count[2] = {2, 3};
  ZArray* a = ZArrayCreate(2, lower, count);
  QVERIFY(a);
  QCOMPARE(ZArrayLowerBound(a, 1), -1);
  QCOMPARE(ZArrayCount(a, 1), 3u);
  const int32_t inside[2] = {2, 1};
  // {2, 1} is the highest valid index in both dimensions. A fresh element starts EMPTY.
  QVERIFY(ZArrayElement(a, inside));
  QCOMPARE(ZArrayElement(a, inside)->vt, uint16_t(ZVT_EMPTY));
  // Each index lies one step outside a single bound: 0 is below 1, 3 is above 2, -2 is below -1,
  // and 2 is above 1.
  for (const auto& outside : {std::array<int32_t, 2>{0, 0}, {3, 0}, {1, -2}, {1, 2}})
    QVERIFY(!ZArrayElement(a, outside.data()));
  ZArrayDestroy(a);
  const uint32_t tooMany[3] = {1, 1, 1};
  const int32_t zeros[3] = {0, 0, 0};
  // A three-dimensional request gets no array, where the two-dimensional one above was created.
  QVERIFY(!ZArrayCreate(3, zeros, tooMany));
}

void TestZAL3Runtime::qtConversionsRoundTrip()
{
  // The values cover an int, a negative fraction, a date, non-ASCII text and a list nested inside
  // a list.
  const QVariantList values{42, -7.25, QDate(2025, 10, 1), QString("Prüfungsangst"),
                            QVariantList{1, QVariantList{"a", "b"}}};
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(ZSUCCEEDED(fromQVariant(values, &v)));
  // Comparing with the original list requires that each value comes back as the same Qt type, not
  // merely an equal one.
  QCOMPARE(toQVariant(v).toList(), values);
  ZVariantClear(&v);

  // A QVariant holding nullptr becomes ZVT_NULL, which is kept apart from ZVT_EMPTY.
  QVERIFY(ZSUCCEEDED(fromQVariant(QVariant::fromValue(nullptr), &v)));
  QCOMPARE(v.vt, uint16_t(ZVT_NULL));
  // A Qt type with no counterpart, here QPoint, makes the conversion report failure.
  QVERIFY(ZFAILED(fromQVariant(QVariant(QPoint(1, 2)), &v)));
}

void TestZAL3Runtime::errorTextBelongsToItsThread()
{
  // fail leaves the text for this thread and returns a failure code. check turns that code into an
  // Error that carries both the text and the code, which here is ZE_FAIL.
  QVERIFY_THROWS_EXCEPTION(Error, check(fail("Unbekannter Filter")));
  try {
    check(fail("Unbekannter Filter"));
  } catch (const Error& e) {
    QCOMPARE(e.text(), QString("Unbekannter Filter"));
    QCOMPARE(e.code(), ZE_FAIL);
  }
  // A failure without a text still says which one it was.
  try {
    // No text was left for this code, so the message is built from the code in hexadecimal.
    check(ZE_NOINTERFACE);
    QFAIL("no exception");
  } catch (const Error& e) {
    QCOMPARE(e.text(), QString("Fehler 0x80004002"));
  }
  // The text left here is stored for this thread only.
  fail("hier");
  bool otherThreadSawNone = false;
  // The other thread finds no text of its own and gets null. join makes sure the flag is written
  // before it is read.
  std::thread([&] { otherThreadSawNone = ZTakeErrorText() == nullptr; }).join();
  QVERIFY(otherThreadSawNone);
  // The same thread still gets its text afterwards. OwnedStr takes the returned string.
  OwnedStr here(ZTakeErrorText());
  QCOMPARE(here.toQString(), QString("hier"));
}

// The runtime tests need no widgets.
QTEST_GUILESS_MAIN(TestZAL3Runtime)
#include "tst_ZAL3Runtime.moc"

// The report generator modules, created through the registry: what the
// evaluations write reads back from the files.
#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"

#include <QXmlStreamReader>
#include <QtTest>

using zal3::InStr;

namespace {

// A case-work result of seven blocks with the given number of rows each.
QVariantList caseWork(const QList<int>& rowsPerBlock)
{
  QVariantList blocks;
  for (int b = 0; b < rowsPerBlock.size(); ++b) {
    QVariantList rows;
    for (int r = 0; r < rowsPerBlock[b]; ++r) {
      const QString name = b == 4 ? QStringLiteral("Universität %1").arg(r) : b == 6 ? QStringLiteral("Thema %1").arg(r) : QString();
      QVariantList p0{name, 10 * b + r};
      for (int c = 0; c < 5; ++c)
        p0 << QVariant(QVariantList{1, 2, 3});
      QVariantList p1{name, 7};
      for (int c = 0; c < 7; ++c)
        p1 << c;
      rows << QVariant(QVariantList{p0, p1});
    }
    blocks << QVariant(rows);
  }
  return blocks;
}

struct Parsed {
  QStringList headings, paragraphs, tableTitles, headerCells, rowLabels;
  int svgs = 0;
};

Parsed parseHtml(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    qFatal("no report file");
  QXmlStreamReader xml(&f);
  Parsed p;
  bool inHead = false;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const QString n = xml.name().toString();
      if (n == "thead")
        inHead = true;
      else if (n == "h2")
        p.headings << xml.readElementText();
      else if (n == "h3")
        p.tableTitles << xml.readElementText();
      else if (n == "p")
        p.paragraphs << xml.readElementText();
      else if (n == "th")
        (inHead ? p.headerCells : p.rowLabels) << xml.readElementText();
      else if (n == "svg")
        ++p.svgs;
    } else if (xml.isEndElement() && xml.name() == QLatin1String("thead")) {
      inHead = false;
    }
  }
  if (xml.hasError())
    qFatal("report is not well-formed: %s", qPrintable(xml.errorString()));
  return p;
}

}  // namespace

class TestReportGenerators : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void htmlReportHoldsWhatWasWritten();
  void htmlReportRefusesWhatItCannotWrite();

private:
  IZAL3Report* htmlReport();
  QTemporaryDir m_dir;
  std::unique_ptr<TComponentRegistry> m_registry;
};

void TestReportGenerators::initTestCase()
{
  m_registry = std::make_unique<TComponentRegistry>(ZAL3_MODULE_DIR, m_dir.filePath("komponenten.reg"));
  m_registry->registerModules();
}

IZAL3Report* TestReportGenerators::htmlReport()
{
  for (const ZGuid& clsid : m_registry->classesOf(CATID_ZAL3Reports)) {
    auto* report = m_registry->create<IZAL3Report>(clsid, IID_IZAL3Report);
    zal3::OwnedStr ext;
    zal3::check(report->Get_FileExtension(ext.out()));
    if (ext.toQString() == "html")
      return report;
    report->Release();
  }
  qFatal("no HTML report registered");
}

void TestReportGenerators::htmlReportHoldsWhatWasWritten()
{
  IZAL3Report* report = htmlReport();
  const QString file = m_dir.filePath("bericht.html");
  zal3::check(report->Open(InStr(file)));
  zal3::check(report->BeginSection(InStr("Filtereinstellungen")));
  zal3::check(report->AddLine(InStr("Auswertungszeitraum 01.01.2020 bis 31.12.2020")));
  zal3::check(report->AddLine(InStr("Ausgewertete Themen <alle> & mehr")));
  zal3::check(report->BeginSection(InStr("Studienrichtungen")));
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(ZSUCCEEDED(zal3::tableFromRows({{"Studienrichtung", "Anteil"}, {"Psychologie", 0.5}, {"Medizin", 0.25}}, &v)));
  zal3::check(report->AddTable(&v, 35, InStr("Anteile an allen Klienten")));
  zal3::check(report->BeginSection(InStr("Psychologische Fallarbeit")));
  QVERIFY(ZSUCCEEDED(zal3::fromQVariant(caseWork({1, 2, 4, 8, 2, 4, 0}), &v)));
  zal3::check(report->AddFallarbeit(&v));
  ZVariantClear(&v);
  zal3::check(report->Close());
  report->Release();

  const Parsed p = parseHtml(file);
  QCOMPARE(p.headings, (QStringList{"Filtereinstellungen", "Studienrichtungen", "Psychologische Fallarbeit"}));
  QVERIFY(p.paragraphs.contains("Auswertungszeitraum 01.01.2020 bis 31.12.2020"));
  QVERIFY(p.paragraphs.contains("Ausgewertete Themen <alle> & mehr"));
  QVERIFY(p.paragraphs.contains("Anteile an allen Klienten"));
  QVERIFY(p.headerCells.contains("Anteil"));
  QVERIFY(p.rowLabels.contains("Psychologie"));
  // Two tables per block; the row labels come from the generator or the data.
  QCOMPARE(p.tableTitles.size(), 14);
  QCOMPARE(p.tableTitles.first(), QString("Insgesamt – Einzel- und Gruppenarbeit (Einheiten)"));
  for (const char* label : {"männlich", "über 30 Jahre", "Studium abgeschlossen", "Universität 1", "mehr als 20 Einheiten"})
    QVERIFY2(p.rowLabels.contains(label), label);
  QVERIFY(p.headerCells.contains("Psychotherapie: Gruppe"));
  QVERIFY(p.headerCells.contains("Information und Orientierung"));
  QCOMPARE(p.svgs, 1 + 2 * 5);   // the distribution and every block but the total and the empty topics
}

void TestReportGenerators::htmlReportRefusesWhatItCannotWrite()
{
  IZAL3Report* report = htmlReport();
  auto release = qScopeGuard([report] { report->Release(); });
  QVERIFY(ZFAILED(report->Open(InStr(m_dir.filePath("fehlt/bericht.html")))));
  zal3::OwnedStr text(ZTakeErrorText());
  QVERIFY2(text.toQString().contains("kann nicht angelegt werden"), qPrintable(text.toQString()));

  zal3::check(report->Open(InStr(m_dir.filePath("kaputt.html"))));
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(ZSUCCEEDED(zal3::fromQVariant(caseWork({1, 2, 4}), &v)));
  QVERIFY(ZFAILED(report->AddFallarbeit(&v)));
  ZVariantClear(&v);
  zal3::OwnedStr why(ZTakeErrorText());
  QVERIFY(why.toQString().contains("sieben"));
  zal3::check(report->Close());
}

QTEST_GUILESS_MAIN(TestReportGenerators)
#include "tst_ReportGenerators.moc"

// The report generator modules, created through the registry: what the
// evaluations write reads back from the files.
#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Runtime/ZAL3Qt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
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
      const QString name = b == 4   ? QStringLiteral("Universität %1").arg(r)
                           : b == 6 ? QStringLiteral("Thema %1").arg(r)
                                    : QString();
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
  int bars = 0;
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
      else if (n == "rect")
        ++p.bars;
    } else if (xml.isEndElement() && xml.name() == QLatin1String("thead")) {
      inHead = false;
    }
  }
  if (xml.hasError())
    qFatal("report is not well-formed: %s", qPrintable(xml.errorString()));
  return p;
}

// Reads a workbook with openpyxl (Debian's python3-openpyxl, hence the system
// interpreter): per sheet the filled cells in order with their look, the
// charts and the column widths.
const char* const kReadWorkbook = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
plain = lambda v: v.isoformat() if hasattr(v, "isoformat") else v
ref = lambda r: (getattr(r, "strRef", None) or r.numRef).f
print(json.dumps([{
    "name": ws.title,
    "cells": [{"ref": c.coordinate, "col": c.column_letter, "v": plain(c.value), "bold": bool(c.font.b),
               "italic": bool(c.font.i), "format": c.number_format}
              for row in ws.iter_rows() for c in row if c.value is not None],
    "charts": [{"bars": getattr(ch, "barDir", None), "cat": ref(s.cat), "val": ref(s.val)}
               for ch in ws._charts for s in ch.series],
    "widths": {k: d.width for k, d in ws.column_dimensions.items()},
} for ws in book.worksheets]))
)";

struct Sheet {
  QString name;
  QList<QJsonObject> cells;
  QJsonArray charts;
  QJsonObject widths;

  QJsonObject at(const QString& ref) const
  {
    for (const QJsonObject& c : cells)
      if (c["ref"].toString() == ref)
        return c;
    return {};
  }
  QStringList column(const QString& col) const
  {
    QStringList texts;
    for (const QJsonObject& c : cells)
      if (c["col"].toString() == col)
        texts << c["v"].toVariant().toString();
    return texts;
  }
  // The cells of the rows labelled so, in column col.
  QList<QJsonObject> besideLabel(const QString& label, const QString& col) const
  {
    QList<QJsonObject> found;
    for (const QJsonObject& c : cells)
      if (c["col"].toString() == "A" && c["v"].toString() == label)
        found << at(col + c["ref"].toString().mid(1));
    return found;
  }
};

QList<Sheet> readWorkbook(const QString& path)
{
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReadWorkbook), path});
  if (!python.waitForFinished(-1) || python.exitCode() != 0)
    qFatal("openpyxl cannot read %s: %s", qPrintable(path), python.readAllStandardError().constData());
  QList<Sheet> sheets;
  for (const QJsonValue v : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    const QJsonObject o = v.toObject();
    Sheet s{o["name"].toString(), {}, o["charts"].toArray(), o["widths"].toObject()};
    for (const QJsonValue c : o["cells"].toArray())
      s.cells << c.toObject();
    sheets << s;
  }
  return sheets;
}

QStringList names(const QList<Sheet>& sheets)
{
  QStringList n;
  for (const Sheet& s : sheets)
    n << s.name;
  return n;
}

}  // namespace

class TestReportGenerators : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void htmlReportHoldsWhatWasWritten();
  void xlsxReportHoldsWhatWasWritten();
  void xlsxSheetNamesAreValidForExcel();
  void evaluationResultsGetTheirOwnLayout();
  void reportRefusesWhatItCannotWrite_data();
  void reportRefusesWhatItCannotWrite();

private:
  IZAL3Report* report(const QString& extension);
  QTemporaryDir m_dir;
  std::unique_ptr<TComponentRegistry> m_registry;
};

void TestReportGenerators::initTestCase()
{
  m_registry = std::make_unique<TComponentRegistry>(ZAL3_MODULE_DIR, m_dir.filePath("komponenten.reg"));
  m_registry->registerModules();
}

IZAL3Report* TestReportGenerators::report(const QString& extension)
{
  for (const ZGuid& clsid : m_registry->classesOf(CATID_ZAL3Reports)) {
    auto* report = m_registry->create<IZAL3Report>(clsid, IID_IZAL3Report);
    zal3::OwnedStr ext;
    zal3::check(report->Get_FileExtension(ext.out()));
    if (ext.toQString() == extension)
      return report;
    report->Release();
  }
  qFatal("no report generator for %s registered", qPrintable(extension));
}

void TestReportGenerators::htmlReportHoldsWhatWasWritten()
{
  IZAL3Report* report = this->report("html");
  const QString file = m_dir.filePath("bericht.html");
  zal3::check(report->Open(InStr(file)));
  zal3::check(report->BeginSection(InStr("Filtereinstellungen")));
  zal3::check(report->AddLine(InStr("Auswertungszeitraum 01.01.2020 bis 31.12.2020")));
  zal3::check(report->AddLine(InStr("Ausgewertete Themen <alle> & mehr")));
  zal3::check(report->BeginSection(InStr("Studienrichtungen")));
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(
      ZSUCCEEDED(zal3::tableFromRows({{"Studienrichtung", "Anteil"}, {"Psychologie", 0.5}, {"Medizin", 0.25}}, &v)));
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
  for (const char* label :
       {"männlich", "über 30 Jahre", "Studium abgeschlossen", "Universität 1", "mehr als 20 Einheiten"})
    QVERIFY2(p.rowLabels.contains(label), label);
  QVERIFY(p.headerCells.contains("Psychotherapie: Gruppe"));
  QVERIFY(p.headerCells.contains("Information und Orientierung"));
  QCOMPARE(p.svgs, 1 + 2 * 5);  // the distribution and every block but the total and the empty topics
}

void TestReportGenerators::xlsxReportHoldsWhatWasWritten()
{
  IZAL3Report* report = this->report("xlsx");
  const QString file = m_dir.filePath("bericht.xlsx");
  zal3::check(report->Open(InStr(file)));
  zal3::check(report->BeginSection(InStr("Filtereinstellungen")));
  zal3::check(report->AddLine(InStr("Auswertungszeitraum 01.01.2020 bis 31.12.2020")));
  zal3::check(report->AddLine(InStr("Ausgewertete Themen <alle> & mehr")));
  zal3::check(report->BeginSection(InStr("Studienrichtungen")));
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(ZSUCCEEDED(zal3::tableFromRows(
      {{"Studienrichtung", "Anteil", "Beginn"}, {"Psychologie", 0.5, QDate(2020, 3, 1)}, {"Medizin", 0.25, QVariant()}},
      &v)));
  zal3::check(report->AddTable(&v, 35, InStr("Anteile an allen Klienten")));
  zal3::check(report->BeginSection(InStr("Psychologische Fallarbeit")));
  QVERIFY(ZSUCCEEDED(zal3::fromQVariant(caseWork({1, 2, 4, 8, 2, 4, 0}), &v)));
  zal3::check(report->AddFallarbeit(&v));
  ZVariantClear(&v);
  zal3::check(report->Close());
  report->Release();

  const QList<Sheet> sheets = readWorkbook(file);
  QCOMPARE(names(sheets), (QStringList{"Filtereinstellungen", "Studienrichtungen", "Psychologische Fallarbeit"}));

  const Sheet& filter = sheets[0];
  QCOMPARE(filter.at("A1")["v"].toString(), QString("Filtereinstellungen"));
  QVERIFY(filter.at("A1")["bold"].toBool());
  QCOMPARE(filter.column("A").mid(1),
           (QStringList{"Auswertungszeitraum 01.01.2020 bis 31.12.2020", "Ausgewertete Themen <alle> & mehr"}));

  // Header row, label column, values as numbers and dates, the note beneath.
  const Sheet& shares = sheets[1];
  QCOMPARE(shares.column("A"), (QStringList{"Studienrichtungen", "Studienrichtung", "Psychologie", "Medizin",
                                            "Anteile an allen Klienten"}));
  for (const char* ref : {"A3", "B3", "C3", "A4", "A5"})
    QVERIFY2(shares.at(ref)["bold"].toBool(), ref);
  QCOMPARE(shares.at("B3")["v"].toString(), QString("Anteil"));
  QCOMPARE(shares.at("B4")["v"].toDouble(), 0.5);
  QCOMPARE(shares.at("B4")["format"].toString(), QString("#,##0.00"));
  QVERIFY(!shares.at("B4")["bold"].toBool());
  QCOMPARE(shares.at("C4")["v"].toString(), QString("2020-03-01T00:00:00"));
  QVERIFY(shares.at("C5").isEmpty());
  QVERIFY(shares.at("A6")["italic"].toBool());
  QVERIFY(shares.widths["A"].toDouble() > shares.widths["B"].toDouble());
  QCOMPARE(shares.charts.size(), 1);
  const QJsonObject chart = shares.charts[0].toObject();
  QCOMPARE(chart["bars"].toString(), QString("bar"));
  QCOMPARE(chart["cat"].toString(), QString("Studienrichtungen!$A$4:$A$5"));
  QCOMPARE(chart["val"].toString(), QString("Studienrichtungen!$B$4:$B$5"));

  // Two tables per block with their titles; counts stay integers.
  const Sheet& work = sheets[2];
  QStringList titles;
  for (const QString& a : work.column("A"))
    if (a.endsWith("(Einheiten)") || a.endsWith("(Personeneinheiten)"))
      titles << a;
  QCOMPARE(titles.size(), 14);
  QCOMPARE(titles.first(), QString("Insgesamt – Einzel- und Gruppenarbeit (Einheiten)"));
  QCOMPARE(titles.last(), QString("Themen – Veranstaltungen (Personeneinheiten)"));
  for (const char* label :
       {"männlich", "über 30 Jahre", "Studium abgeschlossen", "Universität 1", "mehr als 20 Einheiten"})
    QVERIFY2(work.column("A").contains(label), label);
  const QList<QJsonObject> persons = work.besideLabel("männlich", "B");
  QCOMPARE(persons.size(), 2);
  QCOMPARE(persons[0]["v"].toVariant(), QVariant(11));
  QCOMPARE(persons[0]["format"].toString(), QString("#,##0"));
  QCOMPARE(persons[1]["v"].toVariant(), QVariant(7));
  QCOMPARE(work.charts.size(), 2 * 5);  // every block but the total and the empty topics
}

// The field-of-study table comes as texts with a sum row and an empty last row;
// the case work comes without a section of its own.
void TestReportGenerators::evaluationResultsGetTheirOwnLayout()
{
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
  const QString html = m_dir.filePath("faecher.html"), xlsx = m_dir.filePath("faecher.xlsx");
  for (const QString& file : {html, xlsx}) {
    IZAL3Report* report = this->report(QFileInfo(file).suffix());
    zal3::check(report->Open(InStr(file)));
    zal3::check(report->BeginSection(InStr("Gruppen von Studienrichtungen")));
    ZVariant v;
    ZVariantInit(&v);
    QVERIFY(ZSUCCEEDED(zal3::tableFromRows({{"", "Anzahl", "%", ""},
                                            {"Technik", "1", "7,7", ""},
                                            {"Sprachen", "-", "-   ", ""},
                                            {"Studierende ohne Angabe", "12", "92,3", ""},
                                            {"Summe", "13", "", "13"},
                                            {"", "", "", ""}},
                                           &v)));
    zal3::check(report->AddTable(&v, 35, InStr("Es werden nur Hauptstudienrichtungen berücksichtigt.")));
    QVERIFY(ZSUCCEEDED(zal3::fromQVariant(caseWork({1, 2, 4, 8, 0, 4, 0}), &v)));
    zal3::check(report->AddFallarbeit(&v));
    ZVariantClear(&v);
    zal3::check(report->Close());
    report->Release();
  }

  const Parsed p = parseHtml(html);
  QCOMPARE(p.headings, (QStringList{"Gruppen von Studienrichtungen", "Psychologische Fallarbeit"}));
  QCOMPARE(p.rowLabels.mid(0, 5),
           (QStringList{"Technik", "Sprachen", "Studierende ohne Angabe", "Summe", "Insgesamt"}));
  QCOMPARE(p.bars, 3 + 2 * (2 + 4 + 8 + 4));  // the groups without the sum, then the case-work blocks

  const QList<Sheet> sheets = readWorkbook(xlsx);
  QCOMPARE(names(sheets), (QStringList{"Gruppen von Studienrichtungen", "Psychologische Fallarbeit"}));
  const Sheet& groups = sheets[0];
  QCOMPARE(groups.at("B4")["v"].toVariant(), QVariant(1));
  QCOMPARE(groups.at("B4")["format"].toString(), QString("#,##0"));
  QCOMPARE(groups.at("C4")["v"].toDouble(), 7.7);
  QCOMPARE(groups.at("C4")["format"].toString(), QString("0.0"));
  QCOMPARE(groups.at("B5")["v"].toString(), QString("-"));
  QCOMPARE(groups.at("D7")["v"].toVariant(), QVariant(13));
  QCOMPARE(groups.at("A8")["italic"].toBool(), true);  // the note follows the sum row
  QCOMPARE(groups.charts.size(), 1);
  QCOMPARE(groups.charts[0].toObject()["val"].toString(), QString("'Gruppen von Studienrichtungen'!$B$4:$B$6"));
}

void TestReportGenerators::xlsxSheetNamesAreValidForExcel()
{
  // Section title -> worksheet name; the first line comes before any section.
  const QList<std::pair<QString, QString>> cases{
      {QString(), "Bericht"},
      {"Bericht", "Bericht (2)"},
      {"Studienrichtungen", "Studienrichtungen"},
      {"studienrichtungen", "studienrichtungen (2)"},
      {"Zeitraum 01/2020: Fälle [alle]?*", "Zeitraum 01-2020- Fälle alle"},
      {"Beratungen nach Studienrichtungen und Semestern", "Beratungen nach Studienrichtung"},
      {"Beratungen nach Studienrichtungen und Jahren", "Beratungen nach Studienrich (2)"},
      {"'Zitat'", "Zitat"},
      {"History", "History (2)"},
      {"Klient's Anteile", "Klient's Anteile"},
  };
  IZAL3Report* report = this->report("xlsx");
  const QString file = m_dir.filePath("namen.xlsx");
  zal3::check(report->Open(InStr(file)));
  zal3::check(report->AddLine(InStr("vor dem ersten Abschnitt")));
  for (qsizetype i = 1; i < cases.size(); ++i)
    zal3::check(report->BeginSection(InStr(cases[i].first)));
  // The chart's references name a sheet that needs quoting.
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(
      ZSUCCEEDED(zal3::tableFromRows({{"Studienrichtung", "Anteil"}, {"Psychologie", 0.5}, {"Medizin", 0.25}}, &v)));
  zal3::check(report->AddTable(&v, 35, nullptr));
  ZVariantClear(&v);
  zal3::check(report->Close());
  report->Release();

  const QList<Sheet> sheets = readWorkbook(file);
  QStringList expected;
  for (const auto& c : cases)
    expected << c.second;
  QCOMPARE(names(sheets), expected);
  QCOMPARE(sheets[0].at("A1")["v"].toString(), QString("vor dem ersten Abschnitt"));
  QCOMPARE(sheets.last().charts[0].toObject()["val"].toString(), QString("'Klient''s Anteile'!$B$4:$B$5"));
}

void TestReportGenerators::reportRefusesWhatItCannotWrite_data()
{
  QTest::addColumn<QString>("extension");
  QTest::newRow("html") << "html";
  QTest::newRow("xlsx") << "xlsx";
}

void TestReportGenerators::reportRefusesWhatItCannotWrite()
{
  QFETCH(QString, extension);
  IZAL3Report* report = this->report(extension);
  auto release = qScopeGuard([report] { report->Release(); });
  QVERIFY(ZFAILED(report->Open(InStr(m_dir.filePath("fehlt/bericht." + extension)))));
  zal3::OwnedStr text(ZTakeErrorText());
  QVERIFY2(text.toQString().contains("kann nicht angelegt werden"), qPrintable(text.toQString()));

  zal3::check(report->Open(InStr(m_dir.filePath("kaputt." + extension))));
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(ZSUCCEEDED(zal3::fromQVariant(caseWork({1, 2, 4}), &v)));
  QVERIFY(ZFAILED(report->AddFallarbeit(&v)));
  ZVariantClear(&v);
  zal3::OwnedStr why(ZTakeErrorText());
  QVERIFY(why.toQString().contains("sieben"));
  zal3::check(report->Close());

  // The folder goes away while the report is open: nothing is left behind.
  QDir folder(m_dir.filePath("weg-" + extension));
  QVERIFY(folder.mkpath("."));
  zal3::check(report->Open(InStr(folder.filePath("bericht." + extension))));
  zal3::check(report->AddLine(InStr("Zeile")));
  QVERIFY(folder.removeRecursively());
  QVERIFY(ZFAILED(report->Close()));
  zal3::OwnedStr lost(ZTakeErrorText());
  QVERIFY2(lost.toQString().contains("kann nicht gespeichert werden"), qPrintable(lost.toQString()));
  QVERIFY(!QFile::exists(folder.filePath("bericht." + extension)));
}

QTEST_GUILESS_MAIN(TestReportGenerators)
#include "tst_ReportGenerators.moc"

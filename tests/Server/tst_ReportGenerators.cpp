// The report generator modules, created through the registry: what the
// evaluations write reads back from the files.
#include "Server/Host/ComponentRegistry.h"
#include "Server/Interfaces/ZAL3ReportHeading_TLB.h"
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
  // The number of blocks follows rowsPerBlock.size() and not a fixed seven. For example,
  // caseWork({1, 2, 4}) yields three blocks, and the refusal test depends on exactly that. Each
  // block is a list of rows, and a block may hold zero rows.
  QVariantList blocks;
  for (int b = 0; b < rowsPerBlock.size(); ++b) {
    QVariantList rows;
    for (int r = 0; r < rowsPerBlock[b]; ++r) {
      // Only the rows of block 4 ("Universität r") and block 6 ("Thema r") carry a name of their
      // own. In every other block the name is empty, so the row labels there must come from the
      // generator; the expected labels such as "männlich" depend on this.
      const QString name = b == 4   ? QStringLiteral("Universität %1").arg(r)
                           : b == 6 ? QStringLiteral("Thema %1").arg(r)
                                    : QString();
      // The first part of each row holds the name, then 10 * b + r, then five copies of {1, 2, 3}.
      // For example, block 3 row 2 gives {"", 32, {1,2,3} ×5}.
      QVariantList p0{name, 10 * b + r};
      for (int c = 0; c < 5; ++c)
        p0 << QVariant(QVariantList{1, 2, 3});
      // The second part holds the name, the fixed 7, then the numbers 0 through 6. Each row is the
      // pair {p0, p1}.
      QVariantList p1{name, 7};
      for (int c = 0; c < 7; ++c)
        p1 << c;
      rows << QVariant(QVariantList{p0, p1});
    }
    blocks << QVariant(rows);
  }
  return blocks;
}

// Each list collects the text of one element kind, in document order: <title>, h1, h2, h3, p.leer,
// other p, figcaption, dt, td, and th (split by whether it sits in thead).
struct Parsed {
  QString documentTitle, title;
  QStringList headings, paragraphs, tableTitles, headerCells, rowLabels, cells, captions, terms, empty;
  QMap<QString, QString> byClass;  // text of the paragraphs of the title block, by their class
  QStringList spans;               // "label colspan rowspan" of the header cells that span
  QList<QStringList> blocks;       // per table block: the kinds of what it holds, in order
  int svgs = 0;
  int bars = 0;
};

// The report is read as XML, so the HTML must be well-formed, or the test aborts at the hasError
// check. readElementText by default stops with an error on child elements. So every p, td, th, dt,
// heading and figcaption read here must hold plain text only.
Parsed parseHtml(const QString& path)
{
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    qFatal("no report file");
  QXmlStreamReader xml(&f);
  Parsed p;
  bool inHead = false;
  // depth counts the open elements. blockDepth is the depth of the current div.block, or 0 outside
  // one.
  int blockDepth = 0, depth = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      ++depth;
      const QString n = xml.name().toString();
      const QString cls = xml.attributes().value("class").toString();
      // Each div.block opens a new entry in blocks, and its depth is recorded. The entry closes
      // again when the end element at that same depth arrives.
      if (n == "div" && cls == "block") {
        p.blocks << QStringList();
        blockDepth = depth;
      } else if (blockDepth > 0 && (n == "h3" || n == "table" || n == "figure" || n == "p")) {
        // Inside a block, h3, table, figure and p are recorded at any nesting depth as "name" or
        // "name.class", e.g. "figure.chart". blocks.last() exists because blockDepth > 0 only
        // after a block was appended.
        p.blocks.last() << (cls.isEmpty() ? n : n + "." + cls);
      }
      bool readText = true;
      if (n == "thead")
        inHead = true;
      if (n == "title")
        p.documentTitle = xml.readElementText();
      else if (n == "h1")
        p.title = xml.readElementText();
      else if (n == "h2")
        p.headings << xml.readElementText();
      else if (n == "h3")
        p.tableTitles << xml.readElementText();
      else if (n == "p" && cls == "leer")
        p.empty << xml.readElementText();
      else if (n == "p" && !cls.isEmpty() && cls != "zeile" && cls != "note")
        p.byClass[cls] = xml.readElementText();
      else if (n == "p")
        p.paragraphs << xml.readElementText();
      else if (n == "figcaption")
        p.captions << xml.readElementText();
      else if (n == "dt")
        p.terms << xml.readElementText();
      else if (n == "td")
        p.cells << xml.readElementText();
      else if (n == "th") {
        // The span text is colspan + " " + rowspan, and it stays " " when neither attribute is
        // present. Examples: colspan=3 gives "Psychotherapie 3 ", rowspan=2 gives "Personen  2",
        // and an empty label with rowspan=2 gives "  2".
        const QString span =
            xml.attributes().value("colspan").toString() + " " + xml.attributes().value("rowspan").toString();
        const QString text = xml.readElementText();
        (inHead ? p.headerCells : p.rowLabels) << text;
        if (span != " ")
          p.spans << text + " " + span;
      } else {
        // Elements whose text is not read (svg, rect, div, table, …) keep their depth increment
        // until their own end element is seen.
        readText = false;
        if (n == "svg")
          ++p.svgs;
        else if (n == "rect")
          ++p.bars;
      }
      if (readText)
        --depth;  // readElementText consumed the end element
    } else if (xml.isEndElement()) {
      // Leaving thead sends later th elements to rowLabels again.
      if (xml.name() == QLatin1String("thead"))
        inHead = false;
      // The end element of the div.block is seen at the depth the div was opened at. Any later
      // h3/p are then no longer attributed to that block.
      if (depth == blockDepth)
        blockDepth = 0;
      --depth;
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
title = lambda ch: ch.title.tx.rich.p[0].r[0].t if ch.title else None
print(json.dumps([{
    "name": ws.title,
    "cells": [{"ref": c.coordinate, "col": c.column_letter, "v": plain(c.value), "bold": bool(c.font.b),
               "italic": bool(c.font.i), "size": c.font.sz, "format": c.number_format}
              for row in ws.iter_rows() for c in row if c.value is not None],
    "charts": [{"bars": getattr(ch, "barDir", None), "cat": ref(s.cat), "val": ref(s.val), "title": title(ch)}
               for ch in ws._charts for s in ch.series],
    "widths": {k: d.width for k, d in ws.column_dimensions.items()},
    "merged": sorted(str(r) for r in ws.merged_cells.ranges),
    "print": {"orientation": ws.page_setup.orientation, "paper": ws.page_setup.paperSize,
              "fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
              "wide": ws.page_setup.fitToWidth or 1, "tall": ws.page_setup.fitToHeight,
              "rows": ws.print_title_rows, "columns": ws.print_title_cols, "freeze": ws.freeze_panes,
              "header": [ws.oddHeader.left.text, ws.oddHeader.center.text, ws.oddHeader.right.text],
              "footer": [ws.oddFooter.left.text, ws.oddFooter.center.text, ws.oddFooter.right.text]},
} for ws in book.worksheets]))
)";

// One worksheet as printed by the Python script. cells holds only the non-empty cells, in
// row-major order.
struct Sheet {
  QString name;
  QList<QJsonObject> cells;
  QJsonArray charts;
  QJsonObject widths;
  QStringList merged;
  QJsonObject print;

  // This is a linear search. It returns an empty object for a cell the script skipped because its
  // value was None, so isEmpty() means "blank cell".
  QJsonObject at(const QString& ref) const
  {
    for (const QJsonObject& c : cells)
      if (c["ref"].toString() == ref)
        return c;
    return {};
  }
  // Returns the values of one column as strings, top to bottom, with blank cells left out. Callers
  // rely on this order for mid() and last().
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
    // For each cell in column A equal to label, the row digits are taken from its ref (mid(1)
    // works because the column is the single letter A). The cell in col is then looked up, e.g.
    // "A7" → "B7". A blank target still appends an empty object, so size() counts matching rows.
    QList<QJsonObject> found;
    for (const QJsonObject& c : cells)
      if (c["col"].toString() == "A" && c["v"].toString() == label)
        found << at(col + c["ref"].toString().mid(1));
    return found;
  }
};

// Runs the system python3 with the script passed via -c and the workbook path as sys.argv[1], then
// waits without a timeout. Either a failed start or a non-zero exit aborts the test with Python's
// stderr. The output is one JSON array holding one object per worksheet, in workbook order.
QList<Sheet> readWorkbook(const QString& path)
{
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kReadWorkbook), path});
  if (!python.waitForFinished(-1) || python.exitCode() != 0)
    qFatal("openpyxl cannot read %s: %s", qPrintable(path), python.readAllStandardError().constData());
  QList<Sheet> sheets;
  for (const QJsonValue v : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    const QJsonObject o = v.toObject();
    // Aggregate initialisation follows the member order: name, cells, charts, widths, merged,
    // print. cells and merged are filled below.
    Sheet s{o["name"].toString(), {}, o["charts"].toArray(), o["widths"].toObject(), {}, o["print"].toObject()};
    for (const QJsonValue m : o["merged"].toArray())
      s.merged << m.toString();
    for (const QJsonValue c : o["cells"].toArray())
      s.cells << c.toObject();
    sheets << s;
  }
  return sheets;
}

// Sheet names in workbook order, for comparing against expected lists.
QStringList names(const QList<Sheet>& sheets)
{
  QStringList n;
  for (const Sheet& s : sheets)
    n << s.name;
  return n;
}

}  // namespace

// QtTest calls the slots in declaration order, after initTestCase. Each slot with a _data twin
// runs once per row that the twin adds.
class TestReportGenerators : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void htmlReportHoldsWhatWasWritten();
  void xlsxReportHoldsWhatWasWritten();
  void titleBlockNamesReportAndCentre_data();
  void titleBlockNamesReportAndCentre();
  void chartsOnlyWithBarsAndEmptyTablesMarked_data();
  void chartsOnlyWithBarsAndEmptyTablesMarked();
  void htmlNumbersInGermanFormat();
  void xlsxSheetNamesAreValidForExcel();
  void evaluationResultsGetTheirOwnLayout();
  void reportRefusesWhatItCannotWrite_data();
  void reportRefusesWhatItCannotWrite();

private:
  // Returns a new report object whose file extension matches; the caller must Release it.
  IZAL3Report* report(const QString& extension);
  // Writes a report of one section holding the table (first row: labels) after the filter section.
  QString writeTable(const QString& extension, const QString& name, const QVariantList& table, int format = 35);
  // All report files and the registration file go into this directory. QTemporaryDir removes it
  // when the test object is destroyed.
  QTemporaryDir m_dir;
  // Created in initTestCase; report() needs it to be populated first.
  std::unique_ptr<TComponentRegistry> m_registry;
};

void TestReportGenerators::initTestCase()
{
  // The registry scans ZAL3_MODULE_DIR and keeps its registration in the temporary directory.
  // registerModules must run before classesOf can list the report generators.
  m_registry = std::make_unique<TComponentRegistry>(ZAL3_MODULE_DIR, m_dir.filePath("komponenten.reg"));
  m_registry->registerModules();
}

IZAL3Report* TestReportGenerators::report(const QString& extension)
{
  // Each generator in the reports category is created and asked for its extension. The first match
  // is handed to the caller (release() gives up the smart pointer's ownership), and every
  // non-match is released at once. If nothing matches, the run stops.
  for (const ZGuid& clsid : m_registry->classesOf(CATID_ZAL3Reports)) {
    auto* report = m_registry->create<IZAL3Report>(clsid, IID_IZAL3Report).release();
    zal3::OwnedStr ext;
    zal3::check(report->Get_FileExtension(ext.out()));
    if (ext.toQString() == extension)
      return report;
    report->Release();
  }
  qFatal("no report generator for %s registered", qPrintable(extension));
}

QString TestReportGenerators::writeTable(const QString& extension, const QString& name, const QVariantList& table,
                                         int format)
{
  // The filter section with its period line comes first. As a result, the table lands in the
  // second section, "Gruppen", which is sheets[1] in the workbook read back by the callers.
  IZAL3Report* report = this->report(extension);
  const QString file = m_dir.filePath(name + "." + extension);
  zal3::check(report->Open(InStr(file)));
  zal3::check(report->BeginSection(InStr("Filtereinstellungen")));
  zal3::check(report->AddLine(InStr("Auswertungszeitraum 01.01.2024 bis 31.12.2024")));
  zal3::check(report->BeginSection(InStr("Gruppen")));
  ZVariant v;
  ZVariantInit(&v);
  QList<QVariantList> rows;
  for (const QVariant& row : table)
    rows << row.toList();
  // Each row of the table becomes one QVariantList. The first row holds the column labels.
  zal3::check(zal3::tableFromRows(rows, &v));
  zal3::check(report->AddTable(&v, format, nullptr));
  // Every ZVariant here is initialised before use and cleared after the last call that reads it.
  ZVariantClear(&v);
  // Close writes the file, and the object is released only after that.
  zal3::check(report->Close());
  report->Release();
  return file;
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
  // Seven blocks with 1, 2, 4, 8, 2, 4 and 0 rows. The last block (topics) is empty, which is why
  // it gets no chart.
  QVERIFY(ZSUCCEEDED(zal3::fromQVariant(caseWork({1, 2, 4, 8, 2, 4, 0}), &v)));
  zal3::check(report->AddFallarbeit(&v));
  ZVariantClear(&v);
  zal3::check(report->Close());
  report->Release();

  const Parsed p = parseHtml(file);
  QCOMPARE(p.headings, (QStringList{"Filtereinstellungen", "Studienrichtungen", "Psychologische Fallarbeit"}));
  QVERIFY(p.paragraphs.contains("Auswertungszeitraum 01.01.2020 bis 31.12.2020"));
  QVERIFY(p.paragraphs.contains("Ausgewertete Themen <alle> & mehr"));
  // The note is rendered as p.note. parseHtml excludes "note" from byClass, so the note is found
  // among the paragraphs.
  QVERIFY(p.paragraphs.contains("Anteile an allen Klienten"));
  QVERIFY(p.headerCells.contains("Anteil"));
  QVERIFY(p.rowLabels.contains("Psychologie"));
  // The explanations, then two tables per block; the row labels come from the generator or the data.
  for (const char* term :
       {"Person", "Einheit", "Personeneinheiten", "Veranstaltungen", "Beratungszeitpunkt", "Frequenz"})
    QVERIFY2(p.terms.contains(term), term);
  // The explanations heading, plus two table titles for each of the seven blocks: 1 + 14 = 15.
  QCOMPARE(p.tableTitles.size(), 1 + 14);
  QCOMPARE(p.tableTitles.mid(0, 2),
           (QStringList{"Erläuterungen", "Insgesamt – Einzel- und Gruppenarbeit (Einheiten)"}));
  for (const char* label :
       {"männlich", "über 30 Jahre", "Studium abgeschlossen", "Universität 1", "mehr als 20 Einheiten"})
    QVERIFY2(p.rowLabels.contains(label), label);
  // The report category over the kinds of work; the label and the persons span both header rows.
  for (const char* span : {"Psychotherapie 3 ", "Gesamt 3 ", "Personen  2", "  2"})
    QVERIFY2(p.spans.contains(span), span);
  QCOMPARE(p.headerCells.count("Gruppe"), 7 * 5);
  QVERIFY(p.headerCells.contains("Information und Orientierung"));
  // Every chart names its table; each table keeps its title, note and chart in one block.
  QCOMPARE(p.svgs, 1 + 2 * 5);  // the distribution and every block but the total and the empty topics
  QCOMPARE(p.captions.size(), p.svgs);
  QCOMPARE(p.captions.first(), QString("Studienrichtungen: Anteil"));
  QVERIFY(p.captions.contains("Personen nach Geschlecht – Einzel- und Gruppenarbeit"));
  QVERIFY(p.captions.contains("Personen nach Bildungsinstitutionen – Veranstaltungen"));
  // Block 0 is the field-of-study table: its note and chart follow the table in the same block,
  // and it has no h3. Blocks 1 and 2 are the two total tables, and block 3 is the first gender
  // table.
  QCOMPARE(p.blocks.value(0), (QStringList{"table", "p.note", "figure.chart"}));
  QCOMPARE(p.blocks.value(1), (QStringList{"h3", "table"}));  // the total has no chart
  QCOMPARE(p.blocks.value(3), (QStringList{"h3", "table", "figure.chart"}));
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

  // A sheet per section, then one per case-work table.
  const QList<Sheet> sheets = readWorkbook(file);
  // The three sections first, then one sheet per table of the seven blocks, in the order
  // Einzel/Gruppe, Veranstaltungen: 3 + 14 sheets.
  QStringList expected{"Filtereinstellungen", "Studienrichtungen", "Psychologische Fallarbeit"};
  for (const char* block : {"Insgesamt", "Geschlecht", "Alter", "Zeitpunkt", "Institutionen", "Frequenz", "Themen"})
    expected << QString(block) + " – Einzel, Gruppe" << QString(block) + " – Veranstaltungen";
  QCOMPARE(names(sheets), expected);

  // The title block above the filter lines.
  const Sheet& filter = sheets[0];
  // Column A reads: title in A1, created date in A2, blank A3, then the section heading in A4 and
  // its lines. A calendar-year period yields "Jahresbericht 2020".
  QCOMPARE(filter.column("A"),
           (QStringList{"Jahresbericht 2020", "Erstellt am " + QDate::currentDate().toString("dd.MM.yyyy"),
                        "Filtereinstellungen", "Auswertungszeitraum 01.01.2020 bis 31.12.2020",
                        "Ausgewertete Themen <alle> & mehr"}));
  QVERIFY(filter.at("A1")["bold"].toBool());
  QVERIFY(filter.at("A4")["bold"].toBool());
  // A sheet without a table has no frozen panes, and the script reports None.
  QCOMPARE(filter.print["freeze"], QJsonValue());

  // Header row, label column, values as numbers and dates, the note beneath.
  const Sheet& shares = sheets[1];
  // A1 holds the section title and A2 is blank. The header row is 3, the data rows are 4–5, and
  // the note in A6 is italic.
  QCOMPARE(shares.column("A"), (QStringList{"Studienrichtungen", "Studienrichtung", "Psychologie", "Medizin",
                                            "Anteile an allen Klienten"}));
  for (const char* ref : {"A3", "B3", "C3", "A4", "A5"})
    QVERIFY2(shares.at(ref)["bold"].toBool(), ref);
  QCOMPARE(shares.at("B3")["v"].toString(), QString("Anteil"));
  QCOMPARE(shares.at("B4")["v"].toDouble(), 0.5);
  QCOMPARE(shares.at("B4")["format"].toString(), QString("#,##0.00"));
  QVERIFY(!shares.at("B4")["bold"].toBool());
  // The date comes back as a datetime, which the script's plain() turns into an ISO string with a
  // midnight time.
  QCOMPARE(shares.at("C4")["v"].toString(), QString("2020-03-01T00:00:00"));
  // An empty QVariant leaves the cell blank, so at() returns an empty object.
  QVERIFY(shares.at("C5").isEmpty());
  QVERIFY(shares.at("A6")["italic"].toBool());
  QVERIFY(shares.widths["A"].toDouble() > shares.widths["B"].toDouble());
  QCOMPARE(shares.charts.size(), 1);
  const QJsonObject chart = shares.charts[0].toObject();
  QCOMPARE(chart["bars"].toString(), QString("bar"));
  // The chart covers only the data rows 4–5, not the header row.
  QCOMPARE(chart["cat"].toString(), QString("Studienrichtungen!$A$4:$A$5"));
  QCOMPARE(chart["val"].toString(), QString("Studienrichtungen!$B$4:$B$5"));
  QCOMPARE(chart["title"].toString(), QString("Studienrichtungen: Anteil"));
  // One table: its header row and label column stay in view and are printed on every page.
  QCOMPARE(shares.print["rows"].toString(), QString("$3:$3"));
  QCOMPARE(shares.print["columns"].toString(), QString("$A:$A"));
  // Freezing at B4 keeps header row 3 and label column A in view.
  QCOMPARE(shares.print["freeze"].toString(), QString("B4"));

  // The explanations on the section's sheet, each term beside its text.
  const Sheet& work = sheets[2];
  QCOMPARE(work.at("A3")["v"].toString(), QString("Erläuterungen"));
  const QList<QJsonObject> explained = work.besideLabel("Personeneinheiten", "B");
  QCOMPARE(explained.size(), 1);
  // The explanation text sits in column B of the same row as its term in A.
  QVERIFY(explained[0]["v"].toString().startsWith("Einheiten mal Zahl der Teilnehmenden"));

  // Each case-work table under its title, the category merged over the kinds of work.
  const Sheet& total = sheets[3];
  QCOMPARE(total.at("A1")["v"].toString(), QString("Insgesamt – Einzel- und Gruppenarbeit (Einheiten)"));
  // Category headers in row 3 span the kinds of work in row 4, e.g. C3:E3 over three columns. A
  // and B are merged down both header rows.
  QCOMPARE(total.at("C3")["v"].toString(), QString("Psychologische Beratung"));
  QCOMPARE(total.at("O3")["v"].toString(), QString("Gesamt"));
  QCOMPARE(total.at("C4")["v"].toString(), QString("Einzel"));
  QCOMPARE(total.at("Q4")["v"].toString(), QString("Summe"));
  for (const char* range : {"A3:A4", "B3:B4", "C3:E3", "O3:Q3"})
    QVERIFY2(total.merged.contains(range), range);
  QCOMPARE(total.print["rows"].toString(), QString("$3:$4"));
  // With two header rows the data starts at row 5, so the freeze point is B5. The Veranstaltungen
  // sheet below has one header row and freezes at B4.
  QCOMPARE(total.print["freeze"].toString(), QString("B5"));
  QCOMPARE(sheets[4].at("A1")["v"].toString(), QString("Insgesamt – Veranstaltungen (Personeneinheiten)"));
  QCOMPARE(sheets[4].print["freeze"].toString(), QString("B4"));

  // Counts stay integers.
  for (const auto& [sheet, persons] : {std::pair{5, 11}, std::pair{6, 7}}) {
    const QList<QJsonObject> found = sheets[sheet].besideLabel("männlich", "B");
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0]["v"].toVariant(), QVariant(persons));
    QCOMPARE(found[0]["format"].toString(), QString("#,##0"));
  }
  // Every block but the total and the empty topics has its chart, titled by what it shows.
  QStringList chartTitles;
  // Only the case-work sheets, from index 3 on, are checked here.
  for (const Sheet& s : sheets.mid(3))
    for (const QJsonValue c : s.charts)
      chartTitles << c.toObject()["title"].toString();
  QCOMPARE(chartTitles.size(), 2 * 5);
  QCOMPARE(chartTitles.first(), QString("Personen nach Geschlecht – Einzel- und Gruppenarbeit"));

  // Every sheet prints on A4 landscape, one page wide, titled and numbered.
  for (const Sheet& s : sheets) {
    QCOMPARE(s.print["orientation"].toString(), QString("landscape"));
    QCOMPARE(s.print["paper"].toInt(), 9);
    QVERIFY(s.print["fitToPage"].toBool());
    QCOMPARE(s.print["wide"].toInt(), 1);
    QCOMPARE(s.print["tall"].toInt(), 0);
    QCOMPARE(s.print["header"].toArray()[0].toString(), QString("Jahresbericht 2020"));
    QCOMPARE(s.print["footer"].toArray()[1].toString(), QString("Seite &P von &N"));
  }
}

// The title is derived from the period line. A full calendar year gives "Jahresbericht YYYY", any
// other range gives "Auswertung <from> bis <to>", and no period line gives "Auswertung". Empty
// heading parts are left out of the lines. A program string is appended to the created line as "
// mit …".
void TestReportGenerators::titleBlockNamesReportAndCentre_data()
{
  QTest::addColumn<QString>("period");
  QTest::addColumn<QStringList>("heading");  // centre, university, program
  QTest::addColumn<QString>("title");
  QTest::addColumn<QStringList>("lines");  // beneath the title
  const QString today = QDate::currentDate().toString("dd.MM.yyyy");
  QTest::newRow("Kalenderjahr") << "Auswertungszeitraum 01.01.2024 bis 31.12.2024"
                                << QStringList{"Beratung & Begleitung", "Universität Nord", "Velmora 6.6.0.0"}
                                << "Jahresbericht 2024"
                                << QStringList{"Beratung & Begleitung", "Universität Nord",
                                               "Erstellt am " + today + " mit Velmora 6.6.0.0"};
  QTest::newRow("Semester") << "Auswertungszeitraum 01.03.2024 bis 30.09.2024"
                            << QStringList{"Beratungsstelle Süd", "", ""} << "Auswertung 01.03.2024 bis 30.09.2024"
                            << QStringList{"Beratungsstelle Süd", "Erstellt am " + today};
  QTest::newRow("zwei Jahre") << "Auswertungszeitraum 01.01.2023 bis 31.12.2024" << QStringList{"", "", ""}
                              << "Auswertung 01.01.2023 bis 31.12.2024" << QStringList{"Erstellt am " + today};
  QTest::newRow("ohne Zeitraum") << "" << QStringList{"", "Universität Nord", "Velmora 6.6.0.0"} << "Auswertung"
                                 << QStringList{"Universität Nord", "Erstellt am " + today + " mit Velmora 6.6.0.0"};
}

void TestReportGenerators::titleBlockNamesReportAndCentre()
{
  QFETCH(QString, period);
  QFETCH(QStringList, heading);
  QFETCH(QString, title);
  QFETCH(QStringList, lines);
  // The file name comes from the data tag with spaces replaced, e.g. "ohne Zeitraum" →
  // "titel-ohne-Zeitraum". Both formats are written under the same base name.
  const QString name = QString("titel-%1").arg(QTest::currentDataTag()).replace(' ', '-');
  for (const QString extension : {"html", "xlsx"}) {
    IZAL3Report* report = this->report(extension);
    IZAL3ReportHeading* names = nullptr;
    // Both generators must also offer the heading interface. The interface pointer is released
    // separately from the report.
    QVERIFY(ZSUCCEEDED(report->QueryInterface(IID_IZAL3ReportHeading, reinterpret_cast<void**>(&names))));
    zal3::check(report->Open(InStr(m_dir.filePath(name + "." + extension))));
    // The heading is set after Open and before the first section, so it goes into the title block.
    zal3::check(names->SetHeading(InStr(heading[0]), InStr(heading[1]), InStr(heading[2])));
    zal3::check(report->BeginSection(InStr("Filtereinstellungen")));
    if (!period.isEmpty())
      zal3::check(report->AddLine(InStr(period)));
    zal3::check(report->AddLine(InStr("Ausgewertete Themen")));
    zal3::check(report->Close());
    names->Release();
    report->Release();
  }

  const Parsed p = parseHtml(m_dir.filePath(name + ".html"));
  QCOMPARE(p.title, title);
  QCOMPARE(p.documentTitle, heading[0].isEmpty() ? title : title + " – " + heading[0]);
  QStringList html;
  // Reading the classes in this fixed order makes the comparison check both the order and the
  // absence of empty parts.
  for (const char* cls : {"zentrum", "universitaet", "erstellt"})
    if (p.byClass.contains(cls))
      html << p.byClass[cls];
  QCOMPARE(html, lines);
  // The filter lines follow the title block on the same page.
  QCOMPARE(p.headings, QStringList{"Filtereinstellungen"});

  const QList<Sheet> sheets = readWorkbook(m_dir.filePath(name + ".xlsx"));
  const QStringList column = sheets[0].column("A");
  QCOMPARE(column.mid(0, 1 + lines.size()), (QStringList{title} + lines));
  // The title takes one row, each line one row, and a blank row follows. For example, with three
  // lines the filter heading lands in A6.
  const QString filterCell = "A" + QString::number(3 + lines.size());  // after a blank row
  QCOMPARE(sheets[0].at(filterCell)["v"].toString(), QString("Filtereinstellungen"));
  QVERIFY(sheets[0].at("A1")["size"].toDouble() > sheets[0].at(filterCell)["size"].toDouble());
  // Every page names the report on the left and the centre, if any, on the right.
  const QJsonArray header = sheets[0].print["header"].toArray();
  QCOMPARE(header[0].toString(), title);
  // In Excel header text "&" starts a code, so a literal ampersand is written as "&&". For
  // example, "Beratung & Begleitung" becomes "Beratung && Begleitung".
  QCOMPARE(header[2].toString(), QString(heading[0]).replace("&", "&&"));
}

void TestReportGenerators::chartsOnlyWithBarsAndEmptyTablesMarked_data()
{
  QTest::addColumn<QVariantList>("table");
  QTest::addColumn<bool>("chart");
  QTest::addColumn<bool>("marked");
  // Dashes, zeros and empty strings only: no chart, and the table is marked as having no data.
  QTest::newRow("nur Nullen") << QVariantList{QVariantList{"Gruppe", "Anzahl", "%"}, QVariantList{"A", "-", "-   "},
                                              QVariantList{"B", 0, 0.0}, QVariantList{"Summe", 0, ""}}
                              << false << true;
  // Only the Personen column is all zero while Einheiten holds values. The expected result is no
  // chart and no mark.
  QTest::newRow("Werte ohne Balken") << QVariantList{QVariantList{"Gruppe", "Personen", "Einheiten"},
                                                     QVariantList{"A", 0, 5}, QVariantList{"B", 0, 3}}
                                     << false << false;
  // One non-zero value in the Personen column is enough for a chart.
  QTest::newRow("ein Balken") << QVariantList{QVariantList{"Gruppe", "Personen"}, QVariantList{"A", 0},
                                              QVariantList{"B", 2}}
                              << true << false;
}

void TestReportGenerators::chartsOnlyWithBarsAndEmptyTablesMarked()
{
  QFETCH(QVariantList, table);
  QFETCH(bool, chart);
  QFETCH(bool, marked);
  const QString name = QString("null-%1").arg(QTest::currentDataTag()).replace(' ', '-');
  const QStringList mark = marked ? QStringList{"keine Daten im Zeitraum"} : QStringList{};

  // sheets[1] below is the table's section, because writeTable puts the filter section first.
  const Parsed p = parseHtml(writeTable("html", name, table));
  QCOMPARE(p.svgs, chart ? 1 : 0);
  QCOMPARE(p.empty, mark);
  // The figures stay, zeros and all.
  QCOMPARE(p.rowLabels.mid(0, 2), (QStringList{"A", "B"}));

  const QList<Sheet> sheets = readWorkbook(writeTable("xlsx", name, table));
  QCOMPARE(sheets[1].charts.size(), chart ? 1 : 0);
  QCOMPARE(sheets[1].column("A").filter("keine Daten"), mark);
  QCOMPARE(sheets[1].besideLabel("B", "B").size(), 1);
}

void TestReportGenerators::htmlNumbersInGermanFormat()
{
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // The guard resets the default locale when the function returns, including the early return of a
  // failed QCOMPARE.
  auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::c()); });
  // The table mixes integers, doubles and number-like strings, written with table format 0 instead
  // of the default.
  const QVariantList table{QVariantList{"", "Anzahl", "Anteil", "%"}, QVariantList{"A", 50122, 0.5, "7,7"},
                           QVariantList{"B", "1234", 1234.5, "-   "}, QVariantList{"C", 0, 12.0, "92,3"}};
  const Parsed p = parseHtml(writeTable("html", "zahlen", table, 0));
  // Integers get a thousands separator (50122 → "50.122") and doubles two decimals (1234.5 →
  // "1.234,50"). The string "1234" is formatted like an integer, "-   " is trimmed to "-", and
  // "7,7" stays as given.
  QCOMPARE(p.cells, (QStringList{"50.122", "0,50", "7,7", "1.234", "1.234,50", "-", "0", "12,00", "92,3"}));
  // The workbook keeps numbers as numbers; Excel shows them in the reader's format.
  const Sheet groups = readWorkbook(writeTable("xlsx", "zahlen", table, 0))[1];
  // The first data row is 4 and the string "1234" in row 5 is stored as the number 1234.
  QCOMPARE(groups.at("B4")["v"].toVariant(), QVariant(50122));
  QCOMPARE(groups.at("B4")["format"].toString(), QString("#,##0"));
  QCOMPARE(groups.at("B5")["v"].toVariant(), QVariant(1234));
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
    // The header has an empty first and fourth column. The Summe row repeats 13 in the fourth
    // column, and the last row is entirely empty.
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

  // The total stands in the column it totals, the shares add up to 100.
  const Parsed p = parseHtml(html);
  // The case work is added without BeginSection, yet its own heading still appears.
  QCOMPARE(p.headings, (QStringList{"Gruppen von Studienrichtungen", "Psychologische Fallarbeit"}));
  QCOMPARE(p.headerCells.mid(0, 3), (QStringList{"", "Anzahl", "%"}));
  QCOMPARE(p.rowLabels.mid(0, 5),
           (QStringList{"Technik", "Sprachen", "Studierende ohne Angabe", "Summe", "Insgesamt"}));
  // The empty fourth column is dropped. The Summe row shows 13 under Anzahl and computes 7,7 +
  // 92,3 = 100,0 under %.
  QCOMPARE(p.cells.mid(0, 8), (QStringList{"1", "7,7", "-", "-", "12", "92,3", "13", "100,0"}));
  // Three group rows give three bars. Blocks 1, 2, 3 and 5 have 2 + 4 + 8 + 4 rows and two tables
  // each. The total gets no chart, and blocks 4 and 6 are empty. So 3 + 2 × 18 = 39.
  QCOMPARE(p.bars, 3 + 2 * (2 + 4 + 8 + 4));  // the groups without the sum, then the case-work blocks
  QCOMPARE(p.captions.first(), QString("Gruppen von Studienrichtungen: Anzahl"));

  const QList<Sheet> sheets = readWorkbook(xlsx);
  QCOMPARE(names(sheets).mid(0, 3),
           (QStringList{"Gruppen von Studienrichtungen", "Psychologische Fallarbeit", "Insgesamt – Einzel, Gruppe"}));
  // The first sheet opens with the title block; the table follows three rows lower.
  const Sheet& groups = sheets[0];
  // Title A1, created A2, blank A3, heading A4, blank A5 and header row 6 put the first data row
  // at 7. Without a period line the title is "Auswertung".
  QCOMPARE(groups.at("A1")["v"].toString(), QString("Auswertung"));
  QCOMPARE(groups.at("B7")["v"].toVariant(), QVariant(1));
  QCOMPARE(groups.at("B7")["format"].toString(), QString("#,##0"));
  // "7,7" is parsed as the number 7.7 and shown with one decimal.
  QCOMPARE(groups.at("C7")["v"].toDouble(), 7.7);
  QCOMPARE(groups.at("C7")["format"].toString(), QString("0.0"));
  QCOMPARE(groups.at("B8")["v"].toString(), QString("-"));
  QCOMPARE(groups.at("B10")["v"].toVariant(), QVariant(13));
  QCOMPARE(groups.at("C10")["v"].toDouble(), 100.0);
  QCOMPARE(groups.at("C10")["format"].toString(), QString("0.0"));
  // The 13 given in the fourth column of the Summe row is not written to column D.
  QVERIFY(groups.column("D").isEmpty());
  // The empty last row is dropped, so the note lands directly under the Summe row in 10.
  QCOMPARE(groups.at("A11")["italic"].toBool(), true);  // the note follows the sum row
  QCOMPARE(groups.charts.size(), 1);
  // The chart covers rows 7–9 without the sum row. The sheet name contains spaces and is therefore
  // quoted.
  QCOMPARE(groups.charts[0].toObject()["val"].toString(), QString("'Gruppen von Studienrichtungen'!$B$7:$B$9"));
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
  // A line before any section opens the default sheet named by case 0.
  zal3::check(report->AddLine(InStr("vor dem ersten Abschnitt")));
  // The loop starts at 1 because case 0 is the default sheet created by the line above.
  for (qsizetype i = 1; i < cases.size(); ++i)
    zal3::check(report->BeginSection(InStr(cases[i].first)));
  // The chart's references name a sheet that needs quoting.
  ZVariant v;
  ZVariantInit(&v);
  QVERIFY(
      ZSUCCEEDED(zal3::tableFromRows({{"Studienrichtung", "Anteil"}, {"Psychologie", 0.5}, {"Medizin", 0.25}}, &v)));
  // The table goes into the last section, "Klient's Anteile", so its chart is on the last sheet.
  zal3::check(report->AddTable(&v, 35, nullptr));
  ZVariantClear(&v);
  zal3::check(report->Close());
  report->Release();

  const QList<Sheet> sheets = readWorkbook(file);
  QStringList expected;
  for (const auto& c : cases)
    expected << c.second;
  QCOMPARE(names(sheets), expected);
  QCOMPARE(sheets[0].column("A").last(), QString("vor dem ersten Abschnitt"));
  // The inner apostrophe is doubled inside the quoted sheet reference.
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
  // The guard releases the report on every exit, including a failed QVERIFY. The same object is
  // opened three times below, each after the previous Close.
  auto release = qScopeGuard([report] { report->Release(); });
  // The folder "fehlt" does not exist, so Open fails, and ZTakeErrorText then returns the pending
  // message.
  QVERIFY(ZFAILED(report->Open(InStr(m_dir.filePath("fehlt/bericht." + extension)))));
  zal3::OwnedStr text(ZTakeErrorText());
  QVERIFY2(text.toQString().contains("kann nicht angelegt werden"), qPrintable(text.toQString()));

  zal3::check(report->Open(InStr(m_dir.filePath("kaputt." + extension))));
  ZVariant v;
  ZVariantInit(&v);
  // Only three blocks instead of seven, so AddFallarbeit fails. Close still succeeds afterwards.
  QVERIFY(ZSUCCEEDED(zal3::fromQVariant(caseWork({1, 2, 4}), &v)));
  QVERIFY(ZFAILED(report->AddFallarbeit(&v)));
  ZVariantClear(&v);
  zal3::OwnedStr why(ZTakeErrorText());
  QVERIFY(why.toQString().contains("sieben"));
  zal3::check(report->Close());

  // The folder goes away while the report is open: nothing is left behind.
  QDir folder(m_dir.filePath("weg-" + extension));
  QVERIFY(folder.mkpath("."));
  // The report is opened in a folder that is removed before Close. Close must fail with its
  // message and must not recreate the file.
  zal3::check(report->Open(InStr(folder.filePath("bericht." + extension))));
  zal3::check(report->AddLine(InStr("Zeile")));
  QVERIFY(folder.removeRecursively());
  QVERIFY(ZFAILED(report->Close()));
  zal3::OwnedStr lost(ZTakeErrorText());
  QVERIFY2(lost.toQString().contains("kann nicht gespeichert werden"), qPrintable(lost.toQString()));
  QVERIFY(!QFile::exists(folder.filePath("bericht." + extension)));
}

// Runs the tests under a QCoreApplication. The moc include is required because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReportGenerators)
#include "tst_ReportGenerators.moc"

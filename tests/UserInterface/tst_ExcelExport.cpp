// The spreadsheet exports: filled templates read back with an independent
// reader (openpyxl), the template chooser offscreen, the built-in templates.
#include "Framework/Base/Exceptions.h"
#include "Framework/Screens/GlobalState.h"
#include "UserInterface/DlgSelectExportVorlage.h"
#include "UserInterface/ExcelExport.h"
#include "UserInterface/ExportVorlagen.h"
#include "UserInterface/Gruppenliste.h"
#include "UserInterface/KlientenStammblatt.h"
#include "support/GuiHelpers.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QtTest>
#include <functional>

namespace {

// Per sheet every filled cell with its value, kind ("s" text, "n" number,
// "d" date, "f" formula) and format, and the column widths.
const char* const kReadWorkbook = R"(
import datetime, json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
plain = lambda v: v.strftime("%Y-%m-%d") if isinstance(v, (datetime.date, datetime.datetime)) else v
print(json.dumps({ws.title: {
    "cells": {c.coordinate: {"v": plain(c.value), "t": c.data_type, "format": c.number_format}
              for row in ws.iter_rows() for c in row if c.value is not None},
    "widths": {k: d.width for k, d in ws.column_dimensions.items()},
} for ws in book.worksheets}))
)";

// One worksheet as the reader script reports it. cells maps a reference such as "B4" to an object
// with keys v, t and format, and widths maps a column letter to its width. For a cell the script
// left out, value() gives an invalid QVariant and kind() an empty string, so has() is the way to
// tell an absent cell from an empty value.
struct Sheet {
  QJsonObject cells, widths;
  // Dates come back as ISO text because the script formats them, so a date cell compares as a
  // string such as "2024-01-08".
  QVariant value(const QString& ref) const { return cells[ref].toObject()["v"].toVariant(); }
  QString kind(const QString& ref) const { return cells[ref].toObject()["t"].toString(); }
  bool has(const QString& ref) const { return cells.contains(ref); }
};

// Runs a Python script (Debian's python3-openpyxl, hence the system interpreter); its output.
QByteArray python(const char* script, const QStringList& args)
{
  QProcess python;
  // With -c the script runs inline, and every further argument becomes sys.argv[1:] inside it.
  python.start("/usr/bin/python3", QStringList{"-c", script} + args);
  // There is no timeout. A process that fails to start makes waitForFinished return false, and
  // that or a nonzero exit aborts the whole run with the script's stderr, so callers never get
  // partial output.
  if (!python.waitForFinished(-1) || python.exitCode() != 0)
    qFatal("python with %s: %s", qPrintable(args.join(' ')), python.readAllStandardError().constData());
  return python.readAllStandardOutput();
}

// Titles come from the JSON the reader prints, one entry per sheet, and QMap keeps them in
// alphabetical order. That is the order the tests compare sheet names in. Output that is not valid
// JSON yields an empty map.
QMap<QString, Sheet> readWorkbook(const QString& path)
{
  QMap<QString, Sheet> sheets;
  const QJsonObject all = QJsonDocument::fromJson(python(kReadWorkbook, {path})).object();
  for (auto it = all.begin(); it != all.end(); ++it)
    sheets[it.key()] = {it.value().toObject()["cells"].toObject(), it.value().toObject()["widths"].toObject()};
  return sheets;
}

// A file that cannot be opened reads as an empty array, so it shows up as a mismatch wherever the
// result is compared with real content.
QByteArray bytesOf(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is truncated on opening. A failed QVERIFY here only returns from this helper: the
// failure is recorded, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Keeps a copy of a filled workbook for a look when VELMORA_SCREENSHOTS names a folder.
void keep(const QString& path, const QString& name)
{
  // The copy is made only if the variable names a folder. Otherwise nothing is written outside the
  // temporary directories.
  const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
  if (!folder.isEmpty()) {
    // The earlier copy is removed first because QFile::copy does not overwrite an existing target.
    QFile::remove(folder + "/" + name);
    QFile::copy(path, folder + "/" + name);
  }
}

// A template as Excel saves it with formulas: with the order of their
// calculation in a part of its own, named by the workbook and the content types.
const char* const kAddCalcChain = R"(
import sys, zipfile
source, target, types, rels, chain = sys.argv[1:6]
with zipfile.ZipFile(source) as a, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as b:
    for item in a.infolist():
        data = a.read(item.filename).decode()
        if item.filename == "[Content_Types].xml":
            data = data.replace("</Types>", types + "</Types>")
        elif item.filename == "xl/_rels/workbook.xml.rels":
            data = data.replace("</Relationships>", rels + "</Relationships>")
        b.writestr(item, data)
    b.writestr("xl/calcChain.xml", chain)
)";
// These are the three trailing arguments kAddCalcChain expects, in its order types, rels, chain: a
// content-type override, a workbook relationship, and the chain part itself listing one cell.
const QStringList kCalcChainParts = {
    R"(<Override PartName="/xl/calcChain.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>)",
    R"(<Relationship Id="rIdChain" Target="calcChain.xml" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/calcChain"/>)",
    R"(<calcChain xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><c r="A1" i="1"/></calcChain>)"};

// The parts of a package that mention the calculation order, and whether the
// workbook holds the text of the second argument.
const char* const kCalcChainLeft = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(" ".join(sorted(n for n in z.namelist() if b"calcChain" in z.read(n) or "calcChain" in n)))
    print(sys.argv[2].encode() in z.read("xl/workbook.xml"))
)";

// These are Qt resource paths, so only Qt code reads them directly. The external reader needs a
// real file, as the copy near the end of the group list test shows.
const QString kStammblattVorlage = ":/vorlagen/Klientenstammblatt.xlsx";
const QString kGruppenlisteVorlage = ":/vorlagen/Gruppenliste.xlsx";

// A client with every field the personal-data sheet shows. Values are chosen so each one can be
// traced to a cell; for example, Geburtsdatum 2001-07-09 appears split as 9, 7 and 2001 in F6, G6
// and H6.
TKlientenStammblatt client()
{
  TKlientenStammblatt k;
  k.Familienname = "Huber";
  k.Vorname = "Anna";
  k.Erstgespraech = "03.02.2024";
  k.Nummer = "0815";
  k.Familienstand = "ledig";
  k.Geschlecht = "weiblich";
  k.Geburtsdatum = QDate(2001, 7, 9);
  // Alter 22 is expected as the number in I6.
  k.Alter = 22;
  k.Staatsbuergerschaft = "Österreich";
  k.Strasse = "Währinger Straße 4";
  k.PLZ = "1090";
  k.Ort = "Wien";
  k.Telefon = "0660 1234567";
  k.EMail = "anna.huber@example.org";
  k.Hauptbetreuer = "Dr. Berger";
  k.Studienjahr = 2;
  // The empty third entry leaves F12 empty, while the first two fill F10 and F11.
  k.Studienrichtung = {"Psychologie", "Pädagogik", ""};
  // Ziel 1 reads "Mag,DI" in H13 and Wechsel 2 reads "2x" in J14. The variants test covers other
  // values of both.
  k.Ziel = 1;
  k.Wechsel = 2;
  // This is formula-like text. The export must store it as text, so it reads back as "=1+1" of
  // kind s in B38.
  k.Anmerkungen = "=1+1";
  // The expected cells put Selbstwert 9 in row 31 and Arbeitsstörung 5 in row 32, higher number
  // first, with D33 left empty.
  k.HauptThema = {{"Prüfungsangst", 2}, {"Arbeitsstörung", 5}, {"Selbstwert", 9}};
  return k;
}

// Contact i (0-based) of the 40 of the record sheet: weekly, every kind in turn.
TStammblattSitzung contact(int i)
{
  TStammblattSitzung s;
  // Dates are seven days apart from 2024-01-08, so contact i is the i-th by date and lands in row
  // 4 + i of the record sheet.
  s.Datum = QDate(2024, 1, 8).addDays(7 * i);
  // This cycles through kinds 1 to 10, so the 40 contacts use each kind four times.
  s.BeratungsartId = i % 10 + 1;
  // Units cycle 1 to 3 and theme codes 1 to 5, so neighbouring rows differ in both.
  s.Einheit = i % 3 + 1;
  s.ThemaCode = i % 5 + 1;
  // For i = 6, 13, 20, 27 and 34 the contact is a group contact, and its L cell shows the group
  // name instead of a remark.
  if (i % 7 == 6) {
    s.Art = 'G';
    s.Gruppe = "Achtsamkeit";
  } else {
    // Contact 0 carries the formula-like text, and the others carry a numbered remark; for
    // example, i = 4 gives "Gespräch 5".
    s.Anmerkung = i == 0 ? "=1+1" : QString("Gespräch %1").arg(i + 1);
  }
  return s;
}

}  // namespace

// The test object also handles file URLs, so every URL the code opens is collected in m_opened
// instead of starting a desktop program.
class TestExcelExport : public QObject {
  Q_OBJECT

  QTemporaryDir m_home;
  // This is the root of all output folders from freshFolder and of the template copies. It is
  // removed with the object.
  QTemporaryDir m_out;
  // This folder is handed to TGlobalState as its settings location, apart from the temporary home.
  QTemporaryDir m_settings;
  // It is created and registered in initTestCase. cleanupTestCase unregisters the same pointer
  // before the unique_ptr destroys it.
  std::unique_ptr<TGlobalState> m_state;
  // URLs passed to open(), in call order. A test clears the list before counting.
  QList<QUrl> m_opened;

  // Owner, group and others; not what the current user may do.
  static QFileDevice::Permissions modeOf(const QString& path)
  {
    // QFileInfo::permissions also reports the current user's bits, which would differ between
    // runs. Masking them leaves owner, group and other, so a file with mode 0600 yields exactly
    // ReadOwner | WriteOwner.
    return QFileInfo(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
  }

  QString freshFolder(const QString& name)
  {
    // mkpath creates nested folders and also succeeds when the folder exists, so each caller
    // passes a distinct name to start with an empty folder.
    QDir(m_out.path()).mkpath(name);
    return m_out.filePath(name);
  }

public slots:
  // This must be a slot because setUrlHandler invokes it by name through the meta-object system,
  // with the URL as its only argument.
  void open(const QUrl& url) { m_opened << url; }

private slots:
  void initTestCase()
  {
    // The user's own folders lie in the test's home; the desktop opens nothing.
    qputenv("HOME", m_home.path().toUtf8());
    // The environment is set before any path is resolved, so the QStandardPaths lookups used
    // later, such as the documents folder, point into the temporary home.
    qputenv("XDG_CONFIG_HOME", m_home.filePath(".config").toUtf8());
    qputenv("XDG_DATA_HOME", m_home.filePath(".local/share").toUtf8());
    // From now on QDesktopServices hands every file URL to open() on this object.
    QDesktopServices::setUrlHandler("file", this, "open");
    // The state is registered so the code under test can reach it. exportOpensTheFilledWorkbook
    // installs templates into its TemplateFolder.
    m_state = std::make_unique<TGlobalState>(m_settings.path());
    TGlobalState::Register(m_state.get());
  }

  void cleanupTestCase()
  {
    // The handler is removed while this object still exists, so no later openUrl reaches a
    // destroyed receiver.
    QDesktopServices::unsetUrlHandler("file");
    TGlobalState::Unregister(m_state.get());
  }

  // The built-in templates, and as a user's own the same opened and saved
  // in LibreOffice Calc 7.4 (shared texts, column ranges, other styles).
  void recordSheetOfFortyContacts_data()
  {
    QTest::addColumn<QString>("vorlage");
    // The built-in template is read from the resource.
    QTest::newRow("eingebaut") << kStammblattVorlage;
    // FIXTURES is joined to the literal, so the build must define it as a quoted path.
    QTest::newRow("LibreOffice") << QString(FIXTURES "/Klientenstammblatt-LibreOffice.xlsx");
  }

  void recordSheetOfFortyContacts()
  {
    QFETCH(QString, vorlage);
    TKlientenStammblatt k = client();
    for (int i = 39; i >= 0; --i)  // any order: the sheet lists them by date
      k.Sitzungsliste << contact(i);
    // Each data tag gets its own folder, so both runs write a first file without a numbered
    // suffix.
    const QString path = k.Ausfuellen(vorlage, freshFolder(QString("vierzig-") + QTest::currentDataTag()));
    keep(path, QString("klientenstammblatt-%1.xlsx").arg(QTest::currentDataTag()));
    // The file name is built from the client's Nummer.
    QCOMPARE(QFileInfo(path).fileName(), QString("Klientenstammblatt 0815.xlsx"));
    const QMap<QString, Sheet> book = readWorkbook(path);
    // The result must keep all three sheets, including Tabelle3, which the export does not fill.
    QCOMPARE(book.keys(), (QStringList{"Ber-Ther-dokumentation", "Kartei-Persondaten", "Tabelle3"}));

    const Sheet& s = book["Ber-Ther-dokumentation"];
    // N1 holds the number as text (kind s), which keeps the leading zero of "0815".
    QCOMPARE(s.value("N1").toString(), QString("0815"));
    QCOMPARE(s.kind("N1"), QString("s"));
    QCOMPARE(s.value("C2").toString(), QString("Datum"));  // the template's own heading stays
    // The column of the units of each kind of counselling (1 to 10; none for 6).
    const QString unitColumn = "DEGHI-FFKJ";
    for (int i = 0; i < 40; ++i) {
      const TStammblattSitzung c = contact(i);
      // The contacts were added in reverse, so this row only matches if the export sorts by date.
      const QString row = QString::number(4 + i);
      // B holds the running number 1 to 40 as a numeric cell.
      QCOMPARE(s.value("B" + row).toInt(), i + 1);
      QCOMPARE(s.kind("B" + row), QString("n"));
      QCOMPARE(s.value("C" + row).toString(), c.Datum.toString(Qt::ISODate));
      QCOMPARE(s.kind("C" + row), QString("d"));
      const QChar column = unitColumn[c.BeratungsartId - 1];
      // Exactly the unit column for this kind is present among D to K. When the kind maps to '-',
      // all eight cells must be absent.
      for (const QChar col : QString("DEFGHIJK"))
        QVERIFY2(s.has(col + row) == (col == column), qPrintable(col + row));
      if (column != '-') {
        QCOMPARE(s.value(column + row).toInt(), c.Einheit);
        QCOMPARE(s.kind(column + row), QString("n"));
      }
      // A group contact shows its group name; for example, i = 6 shows "Achtsamkeit". All others
      // show their remark, always as text.
      QCOMPARE(s.value("L" + row).toString(), c.Art == 'G' ? c.Gruppe : c.Anmerkung);
      QCOMPARE(s.kind("L" + row), QString("s"));
      QCOMPARE(s.value("O" + row).toInt(), c.ThemaCode);
      QCOMPARE(s.kind("O" + row), QString("n"));
    }
    // Row 44 would be a 41st contact, so nothing may be written past the 40 rows.
    for (const char* cell : {"B44", "C44", "L44", "O44"})
      QVERIFY2(!s.has(cell), cell);

    const Sheet& p = book["Kartei-Persondaten"];
    QCOMPARE(p.value("F2").toString(), QString("Vorname"));
    // Values come out converted. Erstgespraech "03.02.2024" becomes the date 2024-02-03 in I3, the
    // birth date is split into three numbers, and J8 reads "nein" with Werber unset, against "ja"
    // in the Werber variant.
    const QList<std::pair<const char*, QVariant>> expected = {{"B3", "Huber"},
                                                              {"F3", "Anna"},
                                                              {"I3", "2024-02-03"},
                                                              {"J3", "Dr. Berger"},
                                                              {"K3", "0815"},
                                                              {"B6", "ledig"},
                                                              {"C6", "weiblich"},
                                                              {"F6", 9},
                                                              {"G6", 7},
                                                              {"H6", 2001},
                                                              {"I6", 22},
                                                              {"J6", "Österreich"},
                                                              {"H8", 2},
                                                              {"J8", "nein"},
                                                              {"B10", "Währinger Straße 4"},
                                                              {"C10", "1090"},
                                                              {"D10", "Wien"},
                                                              {"F10", "Psychologie"},
                                                              {"F11", "Pädagogik"},
                                                              {"H13", "Mag,DI"},
                                                              {"B14", "0660 1234567"},
                                                              {"J14", "2x"},
                                                              {"B17", "anna.huber@example.org"},
                                                              {"D31", "Selbstwert"},
                                                              {"H31", 9},
                                                              {"D32", "Arbeitsstörung"},
                                                              {"H32", 5},
                                                              {"B38", "=1+1"}};
    // The expectations mix strings and numbers, so QVariant equality is used. The message names
    // the cell and what was actually found.
    for (const auto& [cell, value] : expected)
      QVERIFY2(p.value(cell) == value, qPrintable(QString("%1: %2").arg(cell, p.value(cell).toString())));
    // I3 holds a date cell here. The variant with "Mai 2024" shows that a text which is not a date
    // is kept as given.
    QCOMPARE(p.kind("I3"), QString("d"));
    // "0815", "1090" and "=1+1" would turn into numbers or formulas if written raw, so their kind
    // must stay s.
    for (const char* text : {"K3", "C10", "B38"})
      QVERIFY2(p.kind(text) == "s", text);  // number-like and formula-like texts stay texts
    // Cells with no value for this client must be absent; for example, F12 for the empty third
    // study field and D33 for a third topic.
    for (const char* emptied : {"D6", "K6", "F12", "G13", "I13", "J13", "K13", "H14", "I14", "K14", "D33"})
      QVERIFY2(!p.has(emptied), emptied);
  }

  void recordSheetVariants()
  {
    struct Variant {
      const char* name;
      // Applied to a fresh client() before filling.
      std::function<void(TKlientenStammblatt&)> change;
      QList<std::pair<const char*, QVariant>> cells;  // an invalid value: the cell is empty
    };
    const QList<Variant> variants = {
        {"nur Pseudonym",
         [](auto& k) {
           // A surname of only spaces counts as none, so the pseudonym fills B3.
           k.Familienname = "  ";
           k.Pseudonym = "Sonnenblume";
         },
         {{"B3", "Sonnenblume"}}},
        {"Werber",
         [](auto& k) {
           // A Werber with no study year, field, goal or change. J8 reads "ja", and H8, F10, H13
           // and K14, among others, stay empty.
           k.Werber = true;
           k.Studienjahr = 0;
           k.Studienrichtung = {};
           // With -1, Ziel and Wechsel leave their cells empty, as Studienjahr 0 does for H8.
           k.Ziel = -1;
           k.Wechsel = -1;
         },
         {{"J8", "ja"}, {"H8", {}}, {"F10", {}}, {"G13", {}}, {"H13", {}}, {"K13", {}}, {"H14", {}}, {"K14", {}}}},
        {"oft gewechselt",
         [](auto& k) {
           // Wechsel 7 reads "öfter" in K14 rather than a count like "2x" in J14. Ziel 4 fills K13
           // with "Kurzst." and leaves H13 empty.
           k.Wechsel = 7;
           k.Ziel = 4;
         },
         {{"K14", "öfter"}, {"K13", "Kurzst."}, {"H13", {}}}},
        {"ohne Geburtsdatum", [](auto& k) { k.Geburtsdatum = {}; }, {{"F6", {}}, {"G6", {}}, {"H6", {}}, {"I6", {}}}},
        {"ein Thema",
         [](auto& k) {
           // A single topic fills row 31 and leaves both cells of row 32 empty.
           k.HauptThema = {{"Studienwahl", 1}};
         },
         {{"D31", "Studienwahl"}, {"H31", 1}, {"D32", {}}, {"H32", {}}}},
        {"Erstgespräch kein Datum", [](auto& k) { k.Erstgespraech = "Mai 2024"; }, {{"I3", "Mai 2024"}}},
    };
    // Each variant starts from a fresh client and a folder named after itself, so no file of an
    // earlier variant is read.
    for (const Variant& v : variants) {
      TKlientenStammblatt k = client();
      v.change(k);
      // Only the personal-data sheet is read, because the variants change nothing on the record
      // sheet.
      const Sheet p = readWorkbook(k.Ausfuellen(kStammblattVorlage, freshFolder(v.name)))["Kartei-Persondaten"];
      // An invalid expected value means the cell must be absent. Otherwise the read value must
      // equal it.
      for (const auto& [cell, value] : v.cells)
        QVERIFY2(value.isValid() ? p.value(cell) == value : !p.has(cell),
                 qPrintable(QString("%1, %2: %3").arg(v.name, cell, p.value(cell).toString())));
    }
  }

  void newClientHasOnlyItsNumberOnTheRecordSheet()
  {
    TKlientenStammblatt k = client();
    // client() has no contacts, so the record sheet may hold only the template's rows 1 to 3 plus
    // the number in N1.
    const Sheet s = readWorkbook(k.Ausfuellen(kStammblattVorlage, freshFolder("neu")))["Ber-Ther-dokumentation"];
    for (auto it = s.cells.begin(); it != s.cells.end(); ++it) {
      // The row is the part after the column letter; for example, "C44" gives 44.
      const int row = it.key().mid(1).toInt();
      QVERIFY2(row <= 3 || (it.key() == "N1"), qPrintable(it.key()));
    }
    QCOMPARE(s.value("N1").toString(), QString("0815"));
  }

  void yearsCountInDaysOf365AndAQuarter_data()
  {
    // Each row gives a start date, the study year n at that start, the day of evaluation, the
    // whole years expected, and the study year expected on that day.
    QTest::addColumn<QDate>("von");
    QTest::addColumn<int>("n");
    QTest::addColumn<QDate>("heute");
    QTest::addColumn<int>("alter");
    QTest::addColumn<int>("studienjahr");
    // The expected values match whole periods of 365.25 days. 2001-07-09 to 2024-07-08 is 8400
    // days, or 22.997 periods, so 22. One day later it is 8401 days, or 23.0006, so 23.
    QTest::newRow("Tag vor dem Geburtstag") << QDate(2001, 7, 9) << 1 << QDate(2024, 7, 8) << 22 << 23;
    QTest::newRow("Geburtstag") << QDate(2001, 7, 9) << 1 << QDate(2024, 7, 9) << 23 << 24;
    // Under one year gives 0, so the study year equals n, including n = 3 in the next row.
    QTest::newRow("erstes Jahr") << QDate(2023, 10, 1) << 1 << QDate(2024, 3, 1) << 0 << 1;
    QTest::newRow("begann im dritten Jahr") << QDate(2023, 10, 1) << 3 << QDate(2024, 3, 1) << 0 << 3;
    // For n = 0 the study year stays 0 however much time has passed.
    QTest::newRow("Studienjahr unbekannt") << QDate(2023, 10, 1) << 0 << QDate(2024, 3, 1) << 0 << 0;
    // An invalid start date gives 0 for both results.
    QTest::newRow("kein Datum") << QDate() << 1 << QDate(2024, 3, 1) << 0 << 0;
  }

  void yearsCountInDaysOf365AndAQuarter()
  {
    QFETCH(QDate, von);
    QFETCH(int, n);
    QFETCH(QDate, heute);
    QFETCH(int, alter);
    QFETCH(int, studienjahr);
    QCOMPARE(TKlientenStammblatt::GanzeJahre(von, heute), alter);
    QCOMPARE(TKlientenStammblatt::StudienjahrAm(von, n, heute), studienjahr);
  }

  void unknownKindOfCounsellingStopsTheExport()
  {
    TKlientenStammblatt k = client();
    k.Sitzungsliste = {contact(0), contact(1)};
    // Kind 11 lies beyond the ten kinds the record sheet has columns for.
    k.Sitzungsliste[1].BeratungsartId = 11;
    const QString folder = freshFolder("unbekannt");
    try {
      k.Ausfuellen(kStammblattVorlage, folder);
      QFAIL("exported");
    } catch (const EUserInterfaceException& e) {
      QCOMPARE(e.message(), QString("Klientenstammblatt: Unbekannte Beratungsart"));
    }
    // The exception must come before anything is written, so the folder stays empty.
    QVERIFY(QDir(folder).isEmpty());
  }

  void groupListOfTwelveMembersAndTenDates_data()
  {
    QTest::addColumn<QString>("vorlage");
    QTest::newRow("eingebaut") << kGruppenlisteVorlage;
    QTest::newRow("LibreOffice") << QString(FIXTURES "/Gruppenliste-LibreOffice.xlsx");
  }

  void groupListOfTwelveMembersAndTenDates()
  {
    QFETCH(QString, vorlage);
    TGruppenliste g;
    g.GruppeArtName = "Selbsterfahrung";
    g.Kurzbezeichnung = "Achtsamkeit SS/24";
    g.LaufzeitVon = "März";
    g.LaufzeitBis = "Juni";
    g.Wochentage = "Dienstag";
    g.Uhrzeit = "18:00";
    g.BetreuerName = "Mag. Lehner";
    g.Namenskurzzeichen = "ML";
    // There are twelve members. Each phone number contains a CR LF pair, and each member number
    // has a leading zero.
    for (int i = 0; i < 12; ++i)
      g.Teilnehmer << TGruppenlisteTeilnehmer{QString("Nachname %1").arg(i + 1),
                                              QString("Vorname %1").arg(i + 1),
                                              QString("0660 %1\r\n0664 99").arg(i),
                                              QString("0%1").arg(100 + i),
                                              "Informatik",
                                              i % 4 == 3 ? -1 : i % 4 + 1};
    for (int j = 0; j < 10; ++j)
      g.Termine << TGruppenlisteTermin{QDate(2024, 3, 5).addDays(7 * j), j % 2 + 1};
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 10; ++j)
        if ((i + j) % 3 != 0)
          g.Anwesenheit << qMakePair(i, j);

    const QString path = g.Ausfuellen(vorlage, freshFolder(QString("gruppe-") + QTest::currentDataTag()));
    keep(path, QString("gruppenliste-%1.xlsx").arg(QTest::currentDataTag()));
    // The slash in the Kurzbezeichnung becomes an underscore in the file name.
    QCOMPARE(QFileInfo(path).fileName(), QString("Gruppenliste Achtsamkeit SS_24.xlsx"));
    const Sheet s = readWorkbook(path)["Tabelle1"];
    // GruppeArtName is expected in both E5 and M5, and the counsellor in both E9 and M8.
    const QList<std::pair<const char*, QVariant>> head = {{"E5", "Selbsterfahrung"},
                                                          {"M5", "Selbsterfahrung"},
                                                          {"I5", "Achtsamkeit SS/24"},
                                                          {"E7", "März"},
                                                          {"G7", "Juni"},
                                                          {"I7", "Dienstag"},
                                                          {"I8", "18:00"},
                                                          {"E9", "Mag. Lehner"},
                                                          {"M8", "Mag. Lehner"},
                                                          {"I9", "ML"}};
    for (const auto& [cell, value] : head)
      QVERIFY2(s.value(cell) == value, cell);
    for (int i = 0; i < 12; ++i) {
      const QString row = QString::number(19 + i);
      QCOMPARE(s.value("D" + row).toString(), QString("Nachname %1").arg(i + 1));
      QCOMPARE(s.value("E" + row).toString(), QString("Vorname %1").arg(i + 1));
      // The line break is dropped without a separator; for i = 0 the cell reads "0660 00664 99".
      QCOMPARE(s.value("G" + row).toString(), QString("0660 %1").arg(i) + "0664 99");
      QCOMPARE(s.value("I" + row).toString(), QString("0%1").arg(100 + i));
      // The member number stays text, keeping its leading zero, for example "0100".
      QCOMPARE(s.kind("I" + row), QString("s"));
      QCOMPARE(s.value("H" + row).toString(),
               i % 4 == 3 ? QString("Informatik") : QString("Informatik / %1").arg(i % 4 + 1));
      for (int j = 0; j < 10; ++j) {
        // CellId takes row then column, and the checks here treat both as 1-based: column 14 is N,
        // so the ten dates span N to W.
        const QString cell = TExcelSheet::CellId(19 + i, 14 + j);
        // An attended pair holds that date's value (j % 2 + 1). An unattended one must be absent.
        QVERIFY2(s.has(cell) == ((i + j) % 3 != 0), qPrintable(cell));
        if (s.has(cell))
          QCOMPARE(s.value(cell).toInt(), j % 2 + 1);
      }
    }
    // Row 31 would be a thirteenth member.
    QVERIFY(!s.has("D31"));
    for (int j = 0; j < 10; ++j) {
      // Row 17 carries the dates as real date cells, and row 9 carries each date's value.
      QCOMPARE(s.value(TExcelSheet::CellId(17, 14 + j)).toString(),
               QDate(2024, 3, 5).addDays(7 * j).toString(Qt::ISODate));
      QCOMPARE(s.kind(TExcelSheet::CellId(17, 14 + j)), QString("d"));
      QCOMPARE(s.value(TExcelSheet::CellId(9, 14 + j)).toInt(), j % 2 + 1);
    }
    // X17 would be an eleventh date column.
    QVERIFY(!s.has("X17"));
    // The date columns fit their dates; the template's further columns keep their width.
    const QString copy = m_out.filePath(QString("vorlage-") + QTest::currentDataTag() + ".xlsx");
    // The template is copied because the external reader cannot open a resource path. The copy
    // supplies the widths before filling.
    QFile::copy(vorlage, copy);
    const Sheet t = readWorkbook(copy)["Tabelle1"];
    const double before = t.widths["N"].toDouble(), fitted = s.widths["N"].toDouble();
    // The fitted width must exceed the template's by more than one unit and stay below 10.
    QVERIFY2(fitted > before + 1 && fitted < 10, qPrintable(QString::number(fitted)));
    QCOMPARE(s.widths["W"].toDouble(), fitted);
    // X, past the ten dates, and the name column D keep the template's widths.
    QCOMPARE(s.widths["X"].toDouble(), before);
    QCOMPARE(s.widths["D"].toDouble(), t.widths["D"].toDouble());
  }

  void unfitTemplatesAreRefused_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // The group-list template has no personal-data sheet. Filling a record sheet from it is
    // refused, and the message lists the sheets it does have.
    QTest::newRow("ohne Blatt") << "Falsch.xlsx" << bytesOf(kGruppenlisteVorlage)
                                << "Die Vorlage „Falsch.xlsx“ enthält kein Tabellenblatt „Kartei-Persondaten“.\n\n"
                                   "Vorhandene Tabellenblätter: „Tabelle1“, „Tabelle2“, „Tabelle3“";
    // Eight header bytes padded with 504 zero bytes, 512 in all, under a .xls name.
    QTest::newRow("xls") << "Alt.xls" << QByteArray::fromHex("d0cf11e0a1b11ae1").append(504, '\0')
                         << "„Alt.xls“ ist eine Arbeitsmappe im alten Excel-Format (.xls). Als Vorlage dient nur eine "
                            "Arbeitsmappe im Format .xlsx: Öffnen Sie die Datei in LibreOffice Calc oder Excel und "
                            "speichern Sie sie als Excel-Arbeitsmappe (.xlsx).";
    // Plain text under a .xlsx name.
    QTest::newRow("Text") << "Notiz.xlsx" << QByteArray("Kein Tabellenblatt")
                          << "„Notiz.xlsx“ ist keine Excel-Arbeitsmappe (.xlsx) und kann nicht als Vorlage dienen.";
  }

  void unfitTemplatesAreRefused()
  {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // Each template sits in its own folder named after it, so the three rows never share a file.
    const QString vorlage = freshFolder("vorlagen-" + name) + "/" + name;
    writeFile(vorlage, content);
    const QString folder = freshFolder("ergebnis-" + name);
    try {
      client().Ausfuellen(vorlage, folder);
      QFAIL("filled");
    } catch (const EUserInterfaceException& e) {
      QCOMPARE(e.message(), message);
    }
    // A refused template leaves the output folder empty.
    QVERIFY(QDir(folder).isEmpty());
    // The template must be left unchanged, byte for byte.
    QCOMPARE(bytesOf(vorlage), content);
  }

  void calculationOrderOfTheTemplateIsDropped()
  {
    const QString vorlage = m_out.filePath("mit-kette.xlsx");
    // This builds a template whose package has the chain part, its content-type override and its
    // workbook relationship. kCalcChainParts supplies the three trailing arguments.
    python(kAddCalcChain, QStringList{FIXTURES "/Gruppenliste-LibreOffice.xlsx", vorlage} + kCalcChainParts);
    TGruppenliste g;
    g.Kurzbezeichnung = "Kette";
    const QString path = g.Ausfuellen(vorlage, freshFolder("kette"));
    // The result's workbook part must contain this attribute.
    const QString recalculates = R"(fullCalcOnLoad="1")";
    // Before filling, the three parts mention the chain and the workbook lacks the attribute.
    QCOMPARE(python(kCalcChainLeft, {vorlage, recalculates}),
             QByteArray("[Content_Types].xml xl/_rels/workbook.xml.rels "
                        "xl/calcChain.xml\nFalse\n"));
    // After filling, no part mentions the chain (the empty first line) and the workbook carries
    // the attribute.
    QCOMPARE(python(kCalcChainLeft, {path, recalculates}), QByteArray("\nTrue\n"));
    // The package stays readable, and the filled cell is present.
    QCOMPARE(readWorkbook(path)["Tabelle1"].value("I5").toString(), QString("Kette"));
  }

  void filledWorkbooksArePrivateAndNeverReplaced()
  {
    const QString folder = freshFolder("privat");
    const QByteArray vorlage = bytesOf(kStammblattVorlage);
    const QString first = client().Ausfuellen(kStammblattVorlage, folder);
    const QByteArray firstBytes = bytesOf(first);
    const QString second = client().Ausfuellen(kStammblattVorlage, folder);
    // A lock file for name (3) marks that name as taken, so the next export skips to (4).
    writeFile(folder + "/.~lock.Klientenstammblatt 0815 (3).xlsx#", "offen");  // open in a spreadsheet program
    const QString fourth = client().Ausfuellen(kStammblattVorlage, folder);
    QCOMPARE(QFileInfo(second).fileName(), QString("Klientenstammblatt 0815 (2).xlsx"));
    QCOMPARE(QFileInfo(fourth).fileName(), QString("Klientenstammblatt 0815 (4).xlsx"));
    // A later export must not touch the first file.
    QCOMPARE(bytesOf(first), firstBytes);
    // Each filled workbook is readable and writable by its owner only.
    for (const QString& path : {first, second, fourth})
      QCOMPARE(modeOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Filling never writes into the template.
    QCOMPARE(bytesOf(kStammblattVorlage), vorlage);
  }

  void builtInTemplatesAreInstalledOnce()
  {
    const QString folder = freshFolder("einrichtung") + "/Vorlagen";
    const QString stammblatt = folder + "/Klientenstammdaten/Klientenstammblatt.xlsx";
    const QString gruppenliste = folder + "/Gruppenliste/Gruppenliste.xlsx";
    // The call returns the paths it wrote, in this order.
    QCOMPARE(velmora::InstallBuiltInTemplates(folder), (QStringList{stammblatt, gruppenliste}));
    QCOMPARE(bytesOf(stammblatt), bytesOf(kStammblattVorlage));
    QCOMPARE(bytesOf(gruppenliste), bytesOf(kGruppenlisteVorlage));
    // A second call writes nothing and returns an empty list.
    QCOMPARE(velmora::InstallBuiltInTemplates(folder), QStringList());

    // The user changed one template and replaced the other by one of his own.
    writeFile(stammblatt, "geändert");
    // The built-in list is renamed to a name of the user's own.
    QVERIFY(QFile::rename(gruppenliste, folder + "/Gruppenliste/Meine Liste.xlsx"));
    // A further call writes nothing: the changed file keeps its bytes, and the renamed one is not
    // put back.
    QCOMPARE(velmora::InstallBuiltInTemplates(folder), QStringList());
    QCOMPARE(bytesOf(stammblatt), QByteArray("geändert"));
    QVERIFY(!QFile::exists(gruppenliste));
  }

  void chooserOffersOnlyXlsxWorkbooks()
  {
    const QString folder = freshFolder("auswahl");
    // These names test the filter and the order: mixed case, a non-ASCII first letter, an
    // old-format workbook and a text file.
    for (const char* name : {"c.xlsx", "a.xls", "b.XLSX", "readme.txt", "Ä.xlsx"})
      writeFile(folder + "/" + name, "x");
    auto dlg = TDlgBase::Create<TDlgSelectExportVorlage>(nullptr);
    dlg->SetSourceFolder(folder);
    QStringList listed;
    for (int i = 0; i < dlg->lbVorlagen->count(); ++i)
      listed << dlg->lbVorlagen->item(i)->text();
    // Only the .xlsx files are listed, in either case, and "Ä.xlsx" comes first. The .xls and .txt
    // files are left out.
    QCOMPARE(listed, (QStringList{"Ä.xlsx", "b.XLSX", "c.xlsx"}));
    QVERIFY(!dlg->lblHinweis->isHidden());
    // The hint counts the one .xls file, in the singular.
    QCOMPARE(dlg->lblHinweis->text(), QString("1 Datei im alten Format .xls wird nicht aufgeführt."));
    QVERIFY(dlg->btnAuswaehlen->isEnabled());
    // Row 2 is "c.xlsx" in the listed order.
    dlg->lbVorlagen->setCurrentRow(2);
    QCOMPARE(dlg->GetSelectedFullyQualifiedName(), folder + "/c.xlsx");

    // A template added meanwhile appears on refresh; the selection stays.
    writeFile(folder + "/d.xlsx", "x");
    // Refreshing rereads the folder: the new workbook appears and the selection stays on c.xlsx.
    dlg->btnAktualisieren->click();
    QCOMPARE(dlg->lbVorlagen->count(), 4);
    QCOMPARE(dlg->GetSelectedFullyQualifiedName(), folder + "/c.xlsx");
    QCOMPARE(dlg->btnAktualisieren->accessibleName(), QString("Liste neu einlesen"));

    // This folder does not exist yet.
    const QString missing = m_out.filePath("noch-nicht-da");
    dlg->SetSourceFolder(missing);
    // SetSourceFolder creates the missing folder.
    QVERIFY(QFileInfo(missing).isDir());
    QCOMPARE(dlg->lbVorlagen->count(), 0);
    QVERIFY(dlg->lblHinweis->isHidden());
    QVERIFY(!dlg->btnAuswaehlen->isEnabled());
    // With nothing listed there is no selection, and asking for one throws.
    QVERIFY_THROWS_EXCEPTION(EUserInterfaceException, dlg->GetSelectedFullyQualifiedName());
  }

  void exportOpensTheFilledWorkbook()
  {
    // The templates go into the state's template folder so the chooser has workbooks to offer.
    velmora::InstallBuiltInTemplates(m_state->TemplateFolder());
    QWidget owner;
    TKlientenStammblatt k = client();
    k.Sitzungsliste = {contact(0)};

    m_opened.clear();
    // The callback acts on the chooser that Exportieren shows. Return in the list takes the
    // current entry, and one file is then expected to open.
    test::whenModal<TDlgSelectExportVorlage>([](TDlgSelectExportVorlage* dlg) {
      test::screenshot(dlg, "excel-export");
      QTest::keyClick(dlg->lbVorlagen, Qt::Key_Return);
    });
    // A finished export returns true.
    QVERIFY(k.Exportieren(&owner));
    // The filled workbook went to the URL handler exactly once.
    QCOMPARE(m_opened.size(), 1);
    const QString path = m_opened[0].toLocalFile();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Velmora-Exporte";
    QCOMPARE(path, folder + "/Klientenstammblatt 0815.xlsx");
    // The export folder under the documents location is created for its owner only.
    QCOMPARE(modeOf(folder), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // L4 is contact 0's remark, which stays the formula-like text.
    QCOMPARE(readWorkbook(path)["Ber-Ther-dokumentation"].value("L4").toString(), QString("=1+1"));

    // Cancelled: nothing is written, nothing opens.
    test::whenModal<TDlgSelectExportVorlage>([](TDlgSelectExportVorlage* dlg) { dlg->btnAbbrechen->click(); });
    // Cancelling the chooser makes Exportieren return false.
    QVERIFY(!TGruppenliste().Exportieren(&owner));
    QCOMPARE(m_opened.size(), 1);
    // The folder still holds only the first export.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
  }
};

// This generates main(), which creates the application and runs the private slots in order. The
// .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestExcelExport)
#include "tst_ExcelExport.moc"

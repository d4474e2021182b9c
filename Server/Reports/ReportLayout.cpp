/*
 * Turns what the host hands over into format-independent tables and texts that every generator
 * renders alike. tableFromRows takes rows of variants with the labels in the first row, trims
 * trailing empty rows, drops totals repeated in unlabelled columns and fills a missing 100 in
 * share columns. caseWorkTables checks the nested seven-block case-work result and builds two
 * tables per block, with fixed German row labels where a block has them. The other helpers decide
 * what a chart shows and how it is titled, whether a table has data, the report title taken from
 * the period line, and how cells are parsed from text and shown in German number format.
 */
#include "Server/Reports/ReportLayout.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace reports {

// The position of each title is the block index b used by caseWorkTables and fixedRowLabels.
QStringList caseWorkBlockTitles()
{
  return {QStringLiteral("Insgesamt"),
          QStringLiteral("Geschlecht"),
          QStringLiteral("Alter"),
          QStringLiteral("Beratungszeitpunkt"),
          QStringLiteral("Bildungsinstitutionen"),
          QStringLiteral("Frequenz"),
          QStringLiteral("Themen")};
}

// Only the first four categories form column groups of the work table, while all six are columns
// of the event table.
QStringList reportCategoryNames()
{
  return {QStringLiteral("Psychologische Beratung"),      QStringLiteral("Psychotherapie"),
          QStringLiteral("Krisenintervention"),           QStringLiteral("Psychologische Diagnostik"),
          QStringLiteral("Information und Orientierung"), QStringLiteral("Sonstiges")};
}

namespace {

// Block names short enough for a worksheet name with the kind of work added.
QStringList shortBlockTitles()
{
  // These have the same order and count as caseWorkBlockTitles, because caseWorkTables indexes
  // both lists with the same block number.
  return {QStringLiteral("Insgesamt"), QStringLiteral("Geschlecht"),    QStringLiteral("Alter"),
          QStringLiteral("Zeitpunkt"), QStringLiteral("Institutionen"), QStringLiteral("Frequenz"),
          QStringLiteral("Themen")};
}

const QLocale& german()
{
  // The locale is built once on first use and shared by every valueText call.
  static const QLocale locale(QLocale::German, QLocale::Germany);
  return locale;
}

bool isSumLabel(const QVariant& label)
{
  // The label is compared after trimming, so " Summe " also marks a sum row.
  return displayText(label).trimmed() == QLatin1String("Summe");
}

bool isEmptyCell(const QVariant& v)
{
  return displayText(v).trimmed().isEmpty();
}

// Only real numeric types count here; a number held as text has to pass numberFromText first.
bool isNumber(const QVariant& v)
{
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
  }
}

// A value as a number; dashes and empty cells as zero, words as nothing.
std::optional<double> numericValue(const QVariant& given)
{
  // Example in a German workstation locale: "7,4" gives 7.4, while "-" and "" give 0, and a word
  // such as "offen" gives nullopt.
  const QVariant v = numberFromText(given);
  if (isNumber(v))
    return v.toDouble();
  const QString text = displayText(given).trimmed();
  if (text.isEmpty() || text == QLatin1String("-"))
    return 0.0;
  return std::nullopt;
}

// Drops the columns without a label whose only value stands in a sum row.
void dropRepeatedTotals(Table& t)
{
  // The loop runs from the last column down, so removing a column does not shift the ones still to
  // be checked; column 0 holds the row labels and is never dropped.
  for (qsizetype c = t.header.size() - 1; c >= 1; --c) {
    if (!t.header[c].trimmed().isEmpty())
      continue;
    // A column qualifies only when it has at least one value and every value lies in a row
    // labelled Summe; an entirely empty unlabelled column stays.
    bool onlyTotal = true, anyTotal = false;
    for (const QVariantList& row : t.rows) {
      if (isEmptyCell(row.value(c)))
        continue;
      if (isSumLabel(row.value(0)))
        anyTotal = true;
      else
        onlyTotal = false;
    }
    if (!onlyTotal || !anyTotal)
      continue;
    t.header.removeAt(c);
    // Rows shorter than the header do not reach this column and keep their cells.
    for (QVariantList& row : t.rows)
      if (c < row.size())
        row.removeAt(c);
  }
}

// Fills the empty total of a share column when its shares add up to 100.
void completeShareTotals(Table& t)
{
  // Example: shares "40,0", "35,5" and "24,5" add up to 100, so an empty Summe cell in that "%"
  // column becomes "100,0" in a German locale.
  for (qsizetype c = 1; c < t.header.size(); ++c) {
    if (t.header[c].trimmed() != QLatin1String("%"))
      continue;
    double sum = 0;
    QVariant* total = nullptr;
    for (QVariantList& row : t.rows) {
      // Sum rows never add to the sum. When several have an empty cell, the last one is filled.
      if (isSumLabel(row.value(0))) {
        if (c < row.size() && isEmptyCell(row[c]))
          total = &row[c];
      } else if (!isEmptyCell(row.value(0)) && displayText(row.value(0)).trimmed() != QLatin1String("%")) {
        sum += numericValue(row.value(c)).value_or(0);
      }
    }
    // Shares come with one decimal in the evaluating workstation's locale; the total the same way.
    if (total && std::abs(sum - 100) < 0.05)
      *total = QLocale().toString(100.0, 'f', 1);
  }
}

// Row labels of the blocks with fixed rows; the others bring their names.
QStringList fixedRowLabels(int block)
{
  // Blocks 4 and 6 have no fixed labels and take theirs from the data; the indices follow
  // caseWorkBlockTitles.
  switch (block) {
    case 0: return {QStringLiteral("Insgesamt")};
    case 1: return {QStringLiteral("weiblich, divers, ohne Angabe"), QStringLiteral("männlich")};
    case 2:
      return {QStringLiteral("unter 20 Jahre"), QStringLiteral("20 bis 25 Jahre"), QStringLiteral("26 bis 30 Jahre"),
              QStringLiteral("über 30 Jahre")};
    case 3:
      return {QStringLiteral("Studienwerber/innen"),
              QStringLiteral("1. Studienjahr oder unbekannt"),
              QStringLiteral("2. Studienjahr"),
              QStringLiteral("3. Studienjahr"),
              QStringLiteral("4. Studienjahr"),
              QStringLiteral("5. Studienjahr"),
              QStringLiteral("6. Studienjahr und später"),
              QStringLiteral("Studium abgeschlossen")};
    case 5:
      return {QStringLiteral("1 bis 5 Einheiten"), QStringLiteral("6 bis 10 Einheiten"),
              QStringLiteral("11 bis 20 Einheiten"), QStringLiteral("mehr als 20 Einheiten")};
    default: return {};
  }
}

QVariant number(const QVariant& v)
{
  // A missing part of the data becomes 0. Every valid value is converted to a whole number, and
  // text that is not a number also ends up as 0.
  return v.isValid() ? QVariant(v.toLongLong()) : QVariant(0);
}

}  // namespace

Table tableFromRows(const QVariantList& rows, int format, const QString& note)
{
  Table t;
  t.note = note;
  // Any other format code gives a plain table without a chart.
  t.distribution = format == kFormatDistribution;
  for (int r = 0; r < rows.size(); ++r) {
    const QVariantList row = rows.at(r).toList();
    // The first row is always the header, even when it is empty, and its cells become display
    // text.
    if (r == 0) {
      for (const QVariant& v : row)
        t.header << displayText(v);
    } else {
      t.rows << row;
    }
  }
  // Evaluations hand over one spare row beyond what they fill; a reader need not see it.
  auto empty = [](const QVariantList& row) {
    return std::all_of(row.begin(), row.end(), [](const QVariant& v) { return displayText(v).trimmed().isEmpty(); });
  };
  // Only trailing empty rows are removed; an empty row between data rows stays, and chartRowCount
  // stops there.
  while (!t.rows.isEmpty() && empty(t.rows.last()))
    t.rows.removeLast();
  // These passes change only unlabelled columns and columns labelled "%"; all other columns pass
  // through as given.
  dropRepeatedTotals(t);
  completeShareTotals(t);
  return t;
}

// Failure is reported only by writing error, so error has to be empty on entry for addCaseWork to
// tell the outcome.
QList<Table> caseWorkTables(const QVariant& data, QString* error)
{
  // The expected shape is seven blocks of rows, each row a pair of a 7-element work list and a
  // 9-element event list; any deviation fails the whole result.
  const QVariantList blocks = data.toList();
  if (blocks.size() != 7) {
    *error = QStringLiteral("Die Daten der Fallarbeit haben nicht sieben Blöcke.");
    return {};
  }
  const QStringList titles = caseWorkBlockTitles();
  const QStringList shortTitles = shortBlockTitles();
  const QStringList categories = reportCategoryNames();

  // The report category over the kinds of work, so the header stays narrow.
  QStringList workHeader{QString(), QStringLiteral("Personen")};
  QStringList workGroups{QString(), QString()};
  // The work columns are Personen, then Einzel, Gruppe and Summe for four categories and Gesamt,
  // so 2 + 5×3 = 17 columns. workGroups puts the group name over each triple and nothing over the
  // first two columns.
  const QStringList groups = categories.mid(0, 4) << QStringLiteral("Gesamt");
  for (const QString& group : groups)
    for (const QString& kind : {QStringLiteral("Einzel"), QStringLiteral("Gruppe"), QStringLiteral("Summe")}) {
      workHeader << kind;
      workGroups << group;
    }
  // The 9 event columns match the nine elements of p1. p1[0] is never read, because the label
  // comes from the work list.
  QStringList eventHeader{QString(), QStringLiteral("Personen")};
  eventHeader << categories << QStringLiteral("Summe");

  QList<Table> tables;
  for (int b = 0; b < 7; ++b) {
    const QStringList labels = fixedRowLabels(b);
    Table work, events;
    work.title = titles[b] + QStringLiteral(" – Einzel- und Gruppenarbeit (Einheiten)");
    events.title = titles[b] + QStringLiteral(" – Veranstaltungen (Personeneinheiten)");
    work.header = workHeader;
    work.headerGroups = workGroups;
    events.header = eventHeader;
    work.chartTitle = QStringLiteral("Personen nach %1 – Einzel- und Gruppenarbeit").arg(titles[b]);
    events.chartTitle = QStringLiteral("Personen nach %1 – Veranstaltungen").arg(titles[b]);
    work.sheetName = shortTitles[b] + QStringLiteral(" – Einzel, Gruppe");
    events.sheetName = shortTitles[b] + QStringLiteral(" – Veranstaltungen");
    // Block 0 has the single row Insgesamt and gets no chart; the other blocks are drawn as
    // distributions.
    work.distribution = events.distribution = b > 0;
    const QVariantList rows = blocks[b].toList();
    for (int r = 0; r < rows.size(); ++r) {
      const QVariantList parts = rows[r].toList();
      const QVariantList p0 = parts.value(0).toList();
      const QVariantList p1 = parts.value(1).toList();
      // value() and toList() yield empty lists for missing parts, so a short row fails these size
      // checks instead of reading out of range.
      if (parts.size() != 2 || p0.size() != 7 || p1.size() != 9) {
        *error =
            QStringLiteral("Zeile %1 des Blocks %2 der Fallarbeit hat eine unerwartete Form.").arg(r).arg(titles[b]);
        return {};
      }
      // Fixed labels go by position, so row 1 of block 2 reads "20 bis 25 Jahre" whatever p0[0]
      // holds. Rows past the fixed list, and rows of blocks without one, use p0[0].
      const QString label = r < labels.size() ? labels[r] : p0[0].toString();
      // p0[1] is the person count and p0[2..6] are triples for four categories and Gesamt; a
      // missing element of a triple becomes 0.
      QVariantList w{label, number(p0[1])};
      for (int i = 2; i <= 6; ++i) {
        const QVariantList triple = p0[i].toList();
        for (int k = 0; k < 3; ++k)
          w << number(triple.value(k));
      }
      QVariantList e{label};
      for (int i = 1; i <= 8; ++i)
        e << number(p1[i]);
      work.rows << w;
      events.rows << e;
    }
    tables << work << events;
  }
  return tables;
}

bool addCaseWork(QList<Section>& sections, const QVariant& data, QString* error)
{
  const QList<Table> tables = caseWorkTables(data, error);
  if (!error->isEmpty())
    return false;
  const QString title = QStringLiteral("Psychologische Fallarbeit");
  // Case-work results that follow each other land in the same section, each with its own
  // explanations.
  if (sections.isEmpty() || sections.last().title != title)
    sections << Section{title, {}};
  QList<Item>& items = sections.last().items;
  items << Item{Item::Kind::Heading, QStringLiteral("Erläuterungen"), {}};
  // The explanations are written before the tables so that a reader meets the terms first.
  for (const auto& [term, text] : caseWorkTerms())
    items << Item{Item::Kind::Term, term, {}, text};
  for (const Table& t : tables)
    items << Item{Item::Kind::Table, {}, t};
  return true;
}

QList<QPair<QString, QString>> caseWorkTerms()
{
  return {
      {QStringLiteral("Gezählte Sitzungen"),
       QStringLiteral("Sitzungen im Auswertungszeitraum (erster und letzter Tag eingeschlossen), die nach den "
                      "Filtereinstellungen übrig bleiben, und davon nur die Arbeit der Betreuerinnen und Betreuer der "
                      "psychologischen Beratung. Einzelsitzungen ohne Einheiten zählen nicht.")},
      {QStringLiteral("Person"),
       QStringLiteral("Eine namentlich erfasste Klientin oder ein Klient mit mindestens einer gezählten Sitzung. "
                      "Innerhalb einer Zeile zählt jede Person einmal, wie viele Sitzungen sie auch hatte.")},
      {QStringLiteral("Einheit"),
       QStringLiteral("Die bei einer Sitzung erfasste Zahl der Einheiten. Bei Gruppensitzungen und Workshops zählen "
                      "die Einheiten eines Termins für jede anwesende Person.")},
      {QStringLiteral("Einzel, Gruppe, Summe"),
       QStringLiteral("Einzel: Einzelsitzungen; Gruppe: Gruppensitzungen und Workshops; Summe: beides zusammen. "
                      "„Gesamt“ fasst die vier Berichtskategorien zusammen; Einzel- und Gruppenarbeit der Kategorien "
                      "„Information und Orientierung“ und „Sonstiges“ ist darin nicht enthalten.")},
      {QStringLiteral("Veranstaltungen"),
       QStringLiteral("Veranstaltungen und Besuche von 18plus, bei denen nur die Zahl der Teilnehmenden erfasst wird, "
                      "eingeordnet nach der Berichtskategorie für Veranstaltungen ihrer Beratungsart. Die Spalte "
                      "„Personen“ zählt dort Teilnehmende; Teilnehmende an Workshops stehen ebenfalls dort (in der "
                      "Tabelle Themen bei der Einzel- und Gruppenarbeit), ihre Einheiten bei der Gruppenarbeit.")},
      {QStringLiteral("Personeneinheiten"),
       QStringLiteral("Einheiten mal Zahl der Teilnehmenden: eine Veranstaltung mit 2 Einheiten und 30 Teilnehmenden "
                      "ergibt 60 Personeneinheiten.")},
      {QStringLiteral("Beratungszeitpunkt"),
       QStringLiteral("Das Studienjahr, in dem eine Person am Ende des Zeitraums stand, gerechnet ab ihrem "
                      "Studienbeginn. Studienwerber/innen haben ihr Studium noch nicht begonnen; Personen ohne Angabe "
                      "zum Studium stehen beim 1. Studienjahr.")},
      {QStringLiteral("Frequenz"),
       QStringLiteral("Personen nach der Zahl ihrer gezählten Einheiten im ganzen Zeitraum.")},
      {QStringLiteral("Mehrfach gezählt"),
       QStringLiteral("In den Tabellen Themen und Bildungsinstitutionen kann eine Person in mehreren Zeilen stehen: "
                      "einmal für jedes Thema ihrer Sitzungen und einmal für jede Bildungsinstitution ihrer Studien. "
                      "Die Summe dieser Zeilen kann daher größer sein als die Zahl der Personen insgesamt. "
                      "Veranstaltungen erfassen keine Studien und fehlen deshalb bei den Bildungsinstitutionen.")},
  };
}

// Example: rows A, B, Summe, % give 2. A first row without a label gives 0, so no bars are drawn.
int chartRowCount(const Table& table)
{
  int n = 0;
  for (const QVariantList& row : table.rows) {
    const QString label = displayText(row.value(0)).trimmed();
    if (label.isEmpty() || label == QLatin1String("Summe") || label == QLatin1String("%"))
      break;
    ++n;
  }
  return n;
}

bool hasData(const Table& table)
{
  // Column 0 is skipped as the row label, and text that is not a number counts as zero.
  for (const QVariantList& row : table.rows)
    for (qsizetype c = 1; c < row.size(); ++c)
      if (numericValue(row[c]).value_or(0) != 0)
        return true;
  return false;
}

bool hasBars(const Table& table)
{
  // Only the rows counted by chartRowCount and only chartColumn are checked; negative values draw
  // no bar.
  const int rows = chartRowCount(table);
  for (int r = 0; r < rows; ++r)
    if (numericValue(table.rows[r].value(table.chartColumn)).value_or(0) > 0)
      return true;
  return false;
}

// Example: a table titled "Alter" with column header "Personen" gives "Alter: Personen". An empty
// table title uses the section title, and a blank column header leaves the title on its own.
QString chartTitle(const Table& table, const QString& sectionTitle)
{
  if (!table.chartTitle.isEmpty())
    return table.chartTitle;
  const QString title = table.title.isEmpty() ? sectionTitle : table.title;
  const QString column = table.header.value(table.chartColumn).trimmed();
  if (column.isEmpty())
    return title;
  return title.isEmpty() ? column : title + QStringLiteral(": ") + column;
}

QString noDataText()
{
  return QStringLiteral("keine Daten im Zeitraum");
}

QString reportTitle(const QList<Section>& sections)
{
  // The first line anywhere whose whole trimmed text matches decides the title; later period lines
  // are ignored.
  static const QRegularExpression period(
      QStringLiteral("^Auswertungszeitraum (\\d{2}\\.\\d{2}\\.\\d{4}) bis (\\d{2}\\.\\d{2}\\.\\d{4})$"));
  for (const Section& s : sections)
    for (const Item& item : s.items) {
      if (item.kind != Item::Kind::Line)
        continue;
      const QRegularExpressionMatch m = period.match(item.line.trimmed());
      if (!m.hasMatch())
        continue;
      const QString format = QStringLiteral("dd.MM.yyyy");
      const QDate from = QDate::fromString(m.captured(1), format);
      const QDate to = QDate::fromString(m.captured(2), format);
      // Example: 01.01.2024 to 31.12.2024 gives "Jahresbericht 2024", while 01.01.2024 to
      // 30.06.2024 gives "Auswertung 01.01.2024 bis 30.06.2024". Dates that do not parse fall back
      // to the captured text.
      if (from.isValid() && from == QDate(from.year(), 1, 1) && to == QDate(from.year(), 12, 31))
        return QStringLiteral("Jahresbericht %1").arg(from.year());
      return QStringLiteral("Auswertung %1 bis %2").arg(m.captured(1), m.captured(2));
    }
  return QStringLiteral("Auswertung");
}

QString createdLine(const Heading& heading)
{
  // A heading not dated by Open has an invalid date, which gives an empty date text.
  QString line = QStringLiteral("Erstellt am %1").arg(heading.created.toString(QStringLiteral("dd.MM.yyyy")));
  if (!heading.program.trimmed().isEmpty())
    line += QStringLiteral(" mit ") + heading.program.trimmed();
  return line;
}

QVariant numberFromText(const QVariant& value)
{
  // Only QString variants are parsed; numbers, dates and all other types pass through unchanged.
  if (value.typeId() != QMetaType::QString)
    return value;
  const QString text = value.toString().trimmed();
  bool ok = false;
  // Whole numbers are tried first, so "523" stays an integer rather than a double.
  const qlonglong whole = text.toLongLong(&ok);
  if (ok)
    return whole;
  // Shares come in the evaluating workstation's locale.
  for (const QLocale& locale : {QLocale(), QLocale::c()}) {
    const double d = locale.toDouble(text, &ok);
    if (ok)
      return d;
  }
  return value;
}

QString displayText(const QVariant& value)
{
  switch (value.typeId()) {
    case QMetaType::Double:
    // Reals always get two decimals with a German comma; every other type uses QVariant's own
    // text.
    case QMetaType::Float: return QLocale(QLocale::German).toString(value.toDouble(), 'f', 2);
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default: return value.toString();
  }
}

QString valueText(const QVariant& value)
{
  // The decimals follow how the value arrived. Text "7,40" gives "7,4" in a German workstation
  // locale, a double 7.4 gives "7,40", and the integer 12345 gives "12.345".
  const QVariant v = numberFromText(value);
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return german().toString(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return german().toString(v.toDouble(), 'f', value.typeId() == QMetaType::QString ? 1 : 2);
    // Anything that is not numeric, including "-", is shown trimmed, as displayText gives it.
    default: return displayText(value).trimmed();
  }
}

}  // namespace reports

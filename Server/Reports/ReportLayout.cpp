#include "Server/Reports/ReportLayout.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

namespace reports {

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

QStringList reportCategoryNames()
{
  return {QStringLiteral("Psychologische Beratung"),      QStringLiteral("Psychotherapie"),
          QStringLiteral("Krisenintervention"),           QStringLiteral("Psychologische Diagnostik"),
          QStringLiteral("Information und Orientierung"), QStringLiteral("Sonstiges")};
}

namespace {

// Row labels of the blocks with fixed rows; the others bring their names.
QStringList fixedRowLabels(int block)
{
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
  return v.isValid() ? QVariant(v.toLongLong()) : QVariant(0);
}

}  // namespace

Table tableFromRows(const QVariantList& rows, int format, const QString& note)
{
  Table t;
  t.note = note;
  t.distribution = format == kFormatDistribution;
  for (int r = 0; r < rows.size(); ++r) {
    const QVariantList row = rows.at(r).toList();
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
  while (!t.rows.isEmpty() && empty(t.rows.last()))
    t.rows.removeLast();
  return t;
}

QList<Table> caseWorkTables(const QVariant& data, QString* error)
{
  const QVariantList blocks = data.toList();
  if (blocks.size() != 7) {
    *error = QStringLiteral("Die Daten der Fallarbeit haben nicht sieben Blöcke.");
    return {};
  }
  const QStringList titles = caseWorkBlockTitles();
  const QStringList categories = reportCategoryNames();

  QStringList workHeader{QString(), QStringLiteral("Personen")};
  for (int c = 0; c < 4; ++c)
    for (const QString& kind : {QStringLiteral("Einzel"), QStringLiteral("Gruppe"), QStringLiteral("Summe")})
      workHeader << categories[c] + QStringLiteral(": ") + kind;
  workHeader << QStringLiteral("Gesamt: Einzel") << QStringLiteral("Gesamt: Gruppe") << QStringLiteral("Gesamt: Summe");
  QStringList eventHeader{QString(), QStringLiteral("Personen")};
  eventHeader << categories << QStringLiteral("Summe");

  QList<Table> tables;
  for (int b = 0; b < 7; ++b) {
    const QStringList labels = fixedRowLabels(b);
    Table work, events;
    work.title = titles[b] + QStringLiteral(" – Einzel- und Gruppenarbeit (Einheiten)");
    events.title = titles[b] + QStringLiteral(" – Veranstaltungen (Personeneinheiten)");
    work.header = workHeader;
    events.header = eventHeader;
    work.distribution = events.distribution = b > 0;
    const QVariantList rows = blocks[b].toList();
    for (int r = 0; r < rows.size(); ++r) {
      const QVariantList parts = rows[r].toList();
      const QVariantList p0 = parts.value(0).toList();
      const QVariantList p1 = parts.value(1).toList();
      if (parts.size() != 2 || p0.size() != 7 || p1.size() != 9) {
        *error =
            QStringLiteral("Zeile %1 des Blocks %2 der Fallarbeit hat eine unerwartete Form.").arg(r).arg(titles[b]);
        return {};
      }
      const QString label = r < labels.size() ? labels[r] : p0[0].toString();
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
  if (sections.isEmpty() || sections.last().title != title)
    sections << Section{title, {}};
  for (const Table& t : tables)
    sections.last().items << Item{Item::Kind::Table, {}, t};
  return true;
}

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

QVariant numberFromText(const QVariant& value)
{
  if (value.typeId() != QMetaType::QString)
    return value;
  const QString text = value.toString().trimmed();
  bool ok = false;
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
    case QMetaType::Float: return QLocale(QLocale::German).toString(value.toDouble(), 'f', 2);
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default: return value.toString();
  }
}

}  // namespace reports

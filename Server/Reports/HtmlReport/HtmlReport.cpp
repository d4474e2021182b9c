#include "Server/Reports/HtmlReport/HtmlReport.h"

namespace {

QString esc(const QString& s)
{
  return s.toHtmlEscaped();
}

bool isNumber(const QVariant& v)
{
  const int t = v.typeId();
  return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
}

// Horizontal bars, one per row, for the chosen column.
QString barChart(const reports::Table& t)
{
  const int rows = reports::chartRowCount(t);
  if (rows == 0)
    return {};
  auto valueOf = [&](const QVariantList& row) { return reports::numberFromText(row.value(t.chartColumn)).toDouble(); };
  double max = 0;
  for (int r = 0; r < rows; ++r)
    max = std::max(max, valueOf(t.rows[r]));
  // Room for the longest label (about 7 px per character at 10 pt).
  qsizetype longest = 0;
  for (int r = 0; r < rows; ++r)
    longest = std::max(longest, reports::displayText(t.rows[r].value(0)).size());
  const int rowHeight = 22, barWidth = 360;
  const int labelWidth = std::clamp(int(longest) * 7 + 12, 120, 420);
  const int height = rowHeight * rows + 8;
  QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" width=\"%1\" height=\"%2\" "
                               "role=\"img\" aria-label=\"%3\">")
                    .arg(labelWidth + barWidth + 80)
                    .arg(height)
                    .arg(esc(t.header.value(t.chartColumn)));
  for (int r = 0; r < rows; ++r) {
    const QVariantList& row = t.rows[r];
    const double v = valueOf(row);
    const int w = max > 0 ? int(barWidth * v / max + 0.5) : 0;
    const int y = 4 + r * rowHeight;
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
               .arg(labelWidth - 6)
               .arg(y + 15)
               .arg(esc(reports::displayText(row.value(0))));
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#4a7ab5\"/>")
               .arg(labelWidth)
               .arg(y + 2)
               .arg(w)
               .arg(rowHeight - 6);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>")
               .arg(labelWidth + w + 6)
               .arg(y + 15)
               .arg(esc(reports::displayText(row.value(t.chartColumn))));
  }
  return svg + QStringLiteral("</svg>\n");
}

QString renderTable(const reports::Table& t)
{
  QString html;
  if (!t.title.isEmpty())
    html += QStringLiteral("<h3>%1</h3>\n").arg(esc(t.title));
  html += QStringLiteral("<div class=\"wide\"><table>\n<thead><tr>");
  for (const QString& h : t.header)
    html += QStringLiteral("<th>%1</th>").arg(esc(h));
  html += QStringLiteral("</tr></thead>\n<tbody>\n");
  for (const QVariantList& row : t.rows) {
    const bool sum = reports::displayText(row.value(0)).trimmed() == QLatin1String("Summe");
    html += sum ? QStringLiteral("<tr class=\"sum\">") : QStringLiteral("<tr>");
    for (int c = 0; c < row.size(); ++c) {
      const QString text = reports::displayText(row[c]);
      const QString cell = esc(text);
      // Numbers, also those handed over as text, and the dashes standing for zero line up on the right.
      const bool numeric = isNumber(reports::numberFromText(row[c])) || text.trimmed() == QLatin1String("-");
      if (c == 0)
        html += QStringLiteral("<th scope=\"row\">%1</th>").arg(cell);
      else
        html += QStringLiteral("<td%1>%2</td>").arg(numeric ? QStringLiteral(" class=\"n\"") : QString(), cell);
    }
    html += QStringLiteral("</tr>\n");
  }
  html += QStringLiteral("</tbody>\n</table></div>\n");
  if (!t.note.isEmpty())
    html += QStringLiteral("<p class=\"note\">%1</p>\n").arg(esc(t.note));
  if (t.distribution)
    html += barChart(t);
  return html;
}

}  // namespace

QString TZAL3HtmlReport::render(const QList<reports::Section>& sections)
{
  QString html = QStringLiteral(
      "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>Auswertung</title>\n"
      "<style>\n"
      "body{font-family:sans-serif;font-size:11pt;margin:2em;color:#222}\n"
      "h2{border-bottom:1px solid #888;margin-top:2em;page-break-before:auto}\n"
      "table{border-collapse:collapse;margin:.5em 0}\n"
      "th,td{border:1px solid #aaa;padding:2px 6px}\n"
      "thead th{background:#e8eef6;font-weight:bold}\n"
      "tbody th{text-align:left;font-weight:bold}\n"
      "td.n{text-align:right;white-space:pre}\n"
      "tr.sum th,tr.sum td{font-weight:bold;border-top:2px solid #666}\n"
      "div.wide{overflow-x:auto}\n"
      "p.note{font-style:italic;font-size:10pt}\n"
      "svg.chart text{font-size:10pt;font-family:sans-serif}\n"
      "@page{size:A4 landscape;margin:1cm}\n"
      "@media "
      "print{body{margin:0;font-size:9pt}h2{page-break-before:always}table{page-break-inside:avoid;font-size:8pt}"
      "div.wide{overflow:visible}}\n"
      "</style>\n</head>\n<body>\n");
  for (const reports::Section& s : sections) {
    html += QStringLiteral("<section>\n<h2>%1</h2>\n").arg(esc(s.title));
    for (const reports::Item& item : s.items) {
      if (item.kind == reports::Item::Kind::Line)
        html += item.line.trimmed().isEmpty() ? QStringLiteral("<p>&#160;</p>\n")
                                              : QStringLiteral("<p>%1</p>\n").arg(esc(item.line));
      else
        html += renderTable(item.table);
    }
    html += QStringLiteral("</section>\n");
  }
  return html + QStringLiteral("</body>\n</html>\n");
}

QByteArray TZAL3HtmlReport::document(const QList<reports::Section>& sections, QString* /*why*/) const
{
  return render(sections).toUtf8();
}

// --- module entry points ---------------------------------------------------------

ZAL3_EXPORT ZResult DllRegisterServer()
{
  return zal3::registerClass(CLSID_ZAL3HtmlReport, QStringLiteral("ZAL3HtmlReport"),
                             QStringLiteral("HTML-Bericht (für Browser und Druck)"), CATID_ZAL3Reports,
                             zal3::reportCategoryDescription(), reinterpret_cast<const void*>(&DllRegisterServer));
}

ZAL3_EXPORT ZResult DllUnregisterServer()
{
  return zal3::unregisterClass(CLSID_ZAL3HtmlReport, CATID_ZAL3Reports);
}

ZAL3_EXPORT ZResult ZAL3GetClassObject(const ZGuid* clsid, const ZGuid* iid, void** object)
{
  return zal3::createObject<TZAL3HtmlReport>(clsid, CLSID_ZAL3HtmlReport, "HtmlReport", iid, object);
}

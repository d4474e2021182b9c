/*
 * Turns the collected report sections into one self-contained HTML page. render writes a head with
 * an inline style sheet, including print page rules, then a title block from reports::Heading,
 * then every section. Each section writes its lines and headings, definition lists for runs of
 * terms, and tables, which may be followed by an SVG bar chart. Text in markup passes through esc;
 * text inside the style sheet passes through cssString. document returns the page as UTF-8, and
 * the three exported entry points register, unregister and create the class as a report plug-in.
 */
#include "Server/Reports/HtmlReport/HtmlReport.h"

namespace {

QString esc(const QString& s)
{
  // toHtmlEscaped replaces &, <, > and the double quote with entities, so cell and title text can
  // never open a tag.
  return s.toHtmlEscaped();
}

// A text as a quoted CSS string inside the style element.
QString cssString(const QString& s)
{
  QString quoted;
  for (const QChar ch : s) {
    // A quote or backslash gets a backslash in front. '<' and '&' become CSS hex escapes, whose
    // trailing space ends the escape. Other unprintable characters become a space. Example: a"b<c
    // gives "a\"b\3C c".
    if (ch == u'"' || ch == u'\\')
      quoted += u'\\';
    // Nothing in the string may end the style element or read as markup.
    if (ch == u'<')
      quoted += QStringLiteral("\\3C ");
    else if (ch == u'&')
      quoted += QStringLiteral("\\26 ");
    else
      quoted += ch.isPrint() ? QString(ch) : QStringLiteral(" ");
  }
  return u'"' + quoted + u'"';
}

bool isNumber(const QVariant& v)
{
  const int t = v.typeId();
  // Only Int, LongLong and Double count; other numeric types such as unsigned ones are treated as
  // text.
  return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
}

// Horizontal bars, one per row, for the chosen column, under a caption naming the table.
QString barChart(const reports::Table& t, const QString& sectionTitle)
{
  const int rows = reports::chartRowCount(t);
  // No chart when chartRowCount reports no rows or hasBars says the table has no bars.
  if (rows == 0 || !reports::hasBars(t))
    return {};
  auto valueOf = [&](const QVariantList& row) { return reports::numberFromText(row.value(t.chartColumn)).toDouble(); };
  // max starts at 0, so if no value is positive every bar gets width 0 and there is no division by
  // zero.
  double max = 0;
  for (int r = 0; r < rows; ++r)
    max = std::max(max, valueOf(t.rows[r]));
  // Room for the longest label (about 7 px per character at 10 pt).
  qsizetype longest = 0;
  for (int r = 0; r < rows; ++r)
    longest = std::max(longest, reports::displayText(t.rows[r].value(0)).size());
  // Rows as narrow as the text allows, so that a long list and its table still share a printed page.
  const int rowHeight = 18, barWidth = 360;
  // Example: a longest label of 20 characters gives 20*7+12 = 152 px. Short labels are widened to
  // 120 px and very long ones are capped at 420 px.
  const int labelWidth = std::clamp(int(longest) * 7 + 12, 120, 420);
  const int height = rowHeight * rows + 8;
  const QString title = reports::chartTitle(t, sectionTitle);
  QString svg = QStringLiteral("<figure class=\"chart\">\n<figcaption>%1</figcaption>\n").arg(esc(title));
  // The extra 80 px after the longest bar leaves room for its value text; the height is 18 px per
  // row plus 8, so 5 rows give 98 px.
  svg += QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" role=\"img\" "
                        "aria-label=\"%3\">")
             .arg(labelWidth + barWidth + 80)
             .arg(height)
             .arg(esc(title));
  for (int r = 0; r < rows; ++r) {
    const QVariantList& row = t.rows[r];
    const double v = valueOf(row);
    // Scaled to the largest value and rounded. Example: max 40 and v 10 give 360*10/40 + 0.5 =
    // 90.5, which becomes 90 px.
    const int w = max > 0 ? int(barWidth * v / max + 0.5) : 0;
    // Each row starts 4 px down plus 18 px per row. Text sits on a baseline 13 px into the row,
    // and the bar starts 2 px in and is 13 px tall.
    const int y = 4 + r * rowHeight;
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>")
               .arg(labelWidth - 6)
               .arg(y + 13)
               .arg(esc(reports::displayText(row.value(0))));
    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#4a7ab5\"/>")
               .arg(labelWidth)
               .arg(y + 2)
               .arg(w)
               .arg(rowHeight - 5);
    // The value is printed 6 px to the right of the bar's end.
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\">%3</text>")
               .arg(labelWidth + w + 6)
               .arg(y + 13)
               .arg(esc(reports::valueText(row.value(t.chartColumn))));
  }
  return svg + QStringLiteral("</svg>\n</figure>\n");
}

// One header row, or two when columns share a label above them.
QString renderHeader(const reports::Table& t)
{
  if (t.headerGroups.isEmpty()) {
    QString row = QStringLiteral("<tr>");
    for (const QString& h : t.header)
      row += QStringLiteral("<th>%1</th>").arg(esc(h));
    return row + QStringLiteral("</tr>\n");
  }
  QString upper = QStringLiteral("<tr>"), lower = QStringLiteral("<tr>");
  // A column with no group label spans both header rows. A run of neighbouring columns with the
  // same group label gets one spanning cell above and its own labels below. Example: groups "",
  // "Geschlecht", "Geschlecht", "" gives Jahr, Geschlecht (colspan 2), Summe above and the two
  // column labels below. value() returns an empty string beyond the list, so columns past the end
  // of headerGroups are treated as ungrouped.
  for (qsizetype c = 0; c < t.header.size();) {
    const QString group = t.headerGroups.value(c);
    if (group.isEmpty()) {
      upper += QStringLiteral("<th rowspan=\"2\">%1</th>").arg(esc(t.header[c]));
      ++c;
      continue;
    }
    // span is at least 1, because the column at c matches its own group, so c always advances.
    qsizetype span = 0;
    for (; c + span < t.header.size() && t.headerGroups.value(c + span) == group; ++span)
      lower += QStringLiteral("<th>%1</th>").arg(esc(t.header[c + span]));
    upper += QStringLiteral("<th colspan=\"%1\" class=\"gruppe\">%2</th>").arg(span).arg(esc(group));
    c += span;
  }
  return upper + QStringLiteral("</tr>\n") + lower + QStringLiteral("</tr>\n");
}

// A table with its title, note and chart, kept together on a printed page.
QString renderTable(const reports::Table& t, const QString& sectionTitle)
{
  QString html = QStringLiteral("<div class=\"block\">\n");
  if (!t.title.isEmpty())
    html += QStringLiteral("<h3>%1</h3>\n").arg(esc(t.title));
  // The notice is added above the table, but the table itself is still written.
  if (!reports::hasData(t))
    html += QStringLiteral("<p class=\"leer\">%1</p>\n").arg(esc(reports::noDataText()));
  html += QStringLiteral("<div class=\"wide\"><table>\n<thead>\n") + renderHeader(t) +
          QStringLiteral("</thead>\n<tbody>\n");
  for (const QVariantList& row : t.rows) {
    // A row whose first cell reads "Summe" is styled as a total: bold, with a heavy top border.
    const bool sum = reports::displayText(row.value(0)).trimmed() == QLatin1String("Summe");
    html += sum ? QStringLiteral("<tr class=\"sum\">") : QStringLiteral("<tr>");
    for (int c = 0; c < row.size(); ++c) {
      // The first cell is the row label and becomes a row header.
      if (c == 0) {
        html += QStringLiteral("<th scope=\"row\">%1</th>").arg(esc(reports::displayText(row[c])));
        continue;
      }
      const QString text = reports::valueText(row[c]);
      // Numbers, also those handed over as text, and the dashes standing for zero line up on the right.
      const bool numeric = isNumber(reports::numberFromText(row[c])) || text == QLatin1String("-");
      html += QStringLiteral("<td%1>%2</td>").arg(numeric ? QStringLiteral(" class=\"n\"") : QString(), esc(text));
    }
    html += QStringLiteral("</tr>\n");
  }
  html += QStringLiteral("</tbody>\n</table></div>\n");
  if (!t.note.isEmpty())
    html += QStringLiteral("<p class=\"note\">%1</p>\n").arg(esc(t.note));
  // Only distribution tables get a chart, and it goes below the note.
  if (t.distribution)
    html += barChart(t, sectionTitle);
  return html + QStringLiteral("</div>\n");
}

QString renderSection(const reports::Section& s)
{
  QString html = QStringLiteral("<section>\n<h2>%1</h2>\n").arg(esc(s.title));
  // Tracks whether a definition list is open. Consecutive terms share one list, which is closed
  // when another kind of item follows or the section ends.
  bool inTerms = false;
  for (const reports::Item& item : s.items) {
    const bool term = item.kind == reports::Item::Kind::Term;
    if (term != inTerms)
      html += term ? QStringLiteral("<dl>\n") : QStringLiteral("</dl>\n");
    inTerms = term;
    switch (item.kind) {
      case reports::Item::Kind::Line:
        // An empty line gets a non-breaking space so it still takes up a line's height.
        html += item.line.trimmed().isEmpty() ? QStringLiteral("<p class=\"zeile\">&#160;</p>\n")
                                              : QStringLiteral("<p class=\"zeile\">%1</p>\n").arg(esc(item.line));
        break;
      case reports::Item::Kind::Heading: html += QStringLiteral("<h3>%1</h3>\n").arg(esc(item.line)); break;
      case reports::Item::Kind::Term:
        html += QStringLiteral("<dt>%1</dt><dd>%2</dd>\n").arg(esc(item.line), esc(item.text));
        break;
      case reports::Item::Kind::Table: html += renderTable(item.table, s.title); break;
    }
  }
  if (inTerms)
    html += QStringLiteral("</dl>\n");
  return html + QStringLiteral("</section>\n");
}

}  // namespace

QString TZAL3HtmlReport::render(const QList<reports::Section>& sections, const reports::Heading& heading)
{
  const QString title = reports::reportTitle(sections);
  // Example: title X and centre Y give the browser title "X – Y".
  const QString documentTitle = heading.centre.isEmpty() ? title : title + QStringLiteral(" – ") + heading.centre;
  QString html =
      QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>%1</title>\n")
          .arg(esc(documentTitle));
  html += QStringLiteral(
      "<style>\n"
      "body{font-family:sans-serif;font-size:11pt;margin:1em 1.5em;color:#222}\n"
      "header.titel{margin-bottom:2em}\n"
      "header.titel h1{font-size:20pt;margin:0 0 .4em}\n"
      "header.titel p{margin:.15em 0}\n"
      "p.zentrum{font-size:14pt;font-weight:bold}\n"
      "p.universitaet{font-size:12pt}\n"
      "p.erstellt{font-size:9pt;color:#555;margin-top:.8em}\n"
      "h2{border-bottom:1px solid #888;margin-top:1.5em}\n"
      "h3{font-size:11pt;margin:1.2em 0 .3em}\n"
      "p.zeile{margin:.1em 0;white-space:pre-wrap}\n"
      "dl{display:grid;grid-template-columns:max-content 1fr;gap:.3em 1em;max-width:60em;font-size:10pt}\n"
      "dt{font-weight:bold}\n"
      "dd{margin:0}\n"
      "table{border-collapse:collapse;margin:.4em 0;font-size:9.5pt}\n"
      "th,td{border:1px solid #aaa;padding:1px 4px}\n"
      "thead th{background:#e8eef6;font-weight:bold;text-align:center;vertical-align:bottom}\n"
      "tbody th{text-align:left;font-weight:bold;white-space:nowrap}\n"
      "td.n{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
      "tr.sum th,tr.sum td{font-weight:bold;border-top:2px solid #666}\n"
      "div.wide{overflow-x:auto}\n"
      "p.note{font-style:italic;font-size:10pt;margin:.2em 0}\n"
      "p.leer{font-style:italic;color:#8a3b12;margin:.2em 0}\n"
      "figure.chart{margin:.6em 0 0;break-inside:avoid}\n"
      "figcaption{font-size:10pt;font-weight:bold;margin-bottom:.2em}\n"
      "svg text{font-size:10pt;font-family:sans-serif}\n");
  // Page numbers and the title in the page margins where the browser prints them.
  html += QStringLiteral("@page{size:A4 landscape;margin:1.4cm 1cm 1.4cm 1cm;"
                         "@top-left{content:%1;font:8pt sans-serif;color:#555}")
              .arg(cssString(title));
  if (!heading.centre.isEmpty())
    html += QStringLiteral("@top-right{content:%1;font:8pt sans-serif;color:#555}").arg(cssString(heading.centre));
  // The doubled brace closes both the margin box and the @page rule opened above. In print, every
  // section from the third one on starts a new page, and blocks, lists and table rows are not
  // split across pages.
  html += QStringLiteral(
      "@bottom-center{content:\"Seite \" counter(page) \" von \" counter(pages);font:8pt sans-serif}}\n"
      "@media print{body{margin:0;font-size:9pt}section+section+section{break-before:page}"
      "div.block,dl,tr{break-inside:avoid}h2,h3,figcaption{break-after:avoid}table{font-size:8pt}dl{font-size:9pt}"
      "div.wide{overflow:visible}figure.chart svg{zoom:.8}}\n"
      "</style>\n</head>\n<body>\n");

  html += QStringLiteral("<header class=\"titel\">\n<h1>%1</h1>\n").arg(esc(title));
  if (!heading.centre.isEmpty())
    html += QStringLiteral("<p class=\"zentrum\">%1</p>\n").arg(esc(heading.centre));
  if (!heading.university.isEmpty())
    html += QStringLiteral("<p class=\"universitaet\">%1</p>\n").arg(esc(heading.university));
  // The creation line is written only when a creation time is set.
  if (heading.created.isValid())
    html += QStringLiteral("<p class=\"erstellt\">%1</p>\n").arg(esc(reports::createdLine(heading)));
  html += QStringLiteral("</header>\n");
  for (const reports::Section& s : sections)
    html += renderSection(s);
  return html + QStringLiteral("</body>\n</html>\n");
}

QByteArray TZAL3HtmlReport::document(const QList<reports::Section>& sections, const reports::Heading& heading,
                                     QString* /*why*/) const
{
  // The why argument is not used; this generator always returns the page.
  return render(sections, heading).toUtf8();
}

// --- module entry points ---------------------------------------------------------

ZAL3_EXPORT ZResult DllRegisterServer()
{
  // The address of this function identifies the module whose path is registered with the class.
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

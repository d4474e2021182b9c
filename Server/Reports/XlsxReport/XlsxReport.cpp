#include "Server/Reports/XlsxReport/XlsxReport.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <deque>

namespace {

constexpr int kMaxSheetName = 31;                                      // Excel's limit
constexpr double kLineHeight = 15;                                     // points, the default row height
constexpr int kRowPixels = 20;                                         // the same in pixels
constexpr int kChartWidth = 600;                                       // pixels
constexpr double kChartDefaultWidth = 480, kChartDefaultHeight = 288;  // what the library's scale 1 means
constexpr lxw_color_t kBarColour = 0x4A7AB5;
constexpr double kTextWidth = 100;  // characters of a column holding running text
constexpr uint8_t kPaperA4 = 9;

// A text inside a page header or footer, where "&" starts a code.
QByteArray headerText(const QString& s, qsizetype limit)
{
  QString text = s.left(limit);
  return text.replace(u'&', QStringLiteral("&&")).toUtf8();
}

// Whether a table gets a chart: a distribution with a bar longer than zero.
bool charted(const reports::Table& t)
{
  return t.distribution && reports::chartRowCount(t) > 0 && reports::hasBars(t);
}

QString sheetName(const QString& title, const QStringList& taken)
{
  QString base;
  for (const QChar ch : title) {
    if (ch == u'/' || ch == u'\\' || ch == u':')
      base += u'-';
    else if (ch != u'[' && ch != u']' && ch != u'*' && ch != u'?')
      base += ch;
  }
  // Excel refuses an apostrophe at either end of the name.
  const auto tidy = [](QString s) {
    s = s.simplified();
    while (s.startsWith(u'\'') || s.endsWith(u'\''))
      s = (s.startsWith(u'\'') ? s.mid(1) : s.chopped(1)).trimmed();
    return s;
  };
  const auto cut = [](const QString& s, qsizetype n) {
    if (s.size() <= n)
      return s;
    return s.left(s.at(n - 1).isHighSurrogate() ? n - 1 : n);
  };
  base = tidy(base);
  if (base.isEmpty())
    base = QStringLiteral("Bericht");
  // "History" is reserved for Excel's change tracking.
  const auto isTaken = [&](const QString& name) {
    return name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0 ||
           taken.contains(name, Qt::CaseInsensitive);
  };
  QString name = tidy(cut(base, kMaxSheetName));
  for (int i = 2; isTaken(name); ++i) {
    const QString suffix = QStringLiteral(" (%1)").arg(i);
    name = tidy(cut(base, kMaxSheetName - suffix.size())) + suffix;
  }
  return name;
}

bool isInteger(const QVariant& v)
{
  const int t = v.typeId();
  return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::ULongLong;
}

bool isReal(const QVariant& v)
{
  return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

qsizetype longestWord(const QString& text)
{
  qsizetype longest = 0;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
    longest = std::max(longest, word.size());
  return longest;
}

// Widths in characters: the label column as wide as its labels, the value
// columns narrow, with their labels wrapped at the spaces. Without tables the
// first column takes the longest line; explanations get a wide second column.
QList<double> columnWidths(const reports::Section& section)
{
  QList<double> widths;
  double lines = 0, terms = 0;
  bool explained = false;
  for (const reports::Item& item : section.items) {
    if (item.kind == reports::Item::Kind::Line)
      lines = std::max(lines, double(item.line.size()));
    if (item.kind == reports::Item::Kind::Term) {
      terms = std::max(terms, double(item.line.size()));
      explained = true;
    }
    // Tables with a worksheet of their own do not widen this one.
    if (item.kind != reports::Item::Kind::Table || !item.table.sheetName.isEmpty())
      continue;
    const reports::Table& t = item.table;
    qsizetype columns = t.header.size();
    for (const QVariantList& row : t.rows)
      columns = std::max(columns, row.size());
    if (widths.size() < columns)
      widths.resize(columns, 0);
    for (qsizetype c = 0; c < columns; ++c) {
      qsizetype need = c == 0 ? t.header.value(0).size() : longestWord(t.header.value(c));
      for (const QVariantList& row : t.rows)
        need = std::max(need, reports::displayText(row.value(c)).size());
      widths[c] = std::max(widths[c], c == 0 ? std::clamp(need + 2.0, 16.0, 60.0) : std::clamp(need + 2.0, 10.0, 18.0));
    }
  }
  if (widths.isEmpty())
    widths << std::clamp(lines + 2, 16.0, kTextWidth);
  if (explained) {
    widths[0] = std::max(widths[0], std::clamp(terms + 4, 16.0, 40.0));
    if (widths.size() < 2)
      widths.resize(2, 0);
    widths[1] = std::max(widths[1], kTextWidth);
  }
  return widths;
}

// Lines a column label takes when wrapped at the spaces into a column this wide.
int wrappedLines(const QString& text, double width)
{
  const double room = width - 2;  // bold text runs wider than the width's digits
  int lines = 1;
  double used = 0;
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
    if (used > 0 && used + 1 + word.size() > room) {
      ++lines;
      used = double(word.size());
    } else {
      used += (used > 0 ? 1 : 0) + word.size();
    }
  }
  return lines;
}

class Workbook {
public:
  Workbook(const QString& path, const QString& title, const reports::Heading& heading)
      : m_path(path.toUtf8()), m_book(workbook_new(m_path.constData())), m_reportTitle(title), m_heading(heading)
  {
    if (!m_book) {
      m_error = LXW_ERROR_MEMORY_MALLOC_FAILED;
      return;
    }
    lxw_doc_properties properties{};
    properties.title = const_cast<char*>(keep(title));
    if (!heading.centre.isEmpty())
      properties.company = const_cast<char*>(keep(heading.centre));
    if (heading.created.isValid())
      properties.comments = const_cast<char*>(keep(reports::createdLine(heading)));
    note(workbook_set_properties(m_book, &properties));
    // The page header names the report and the centre; Excel takes 255 characters at most.
    m_pageHeader = QByteArray("&L") + headerText(title, 100);
    if (!heading.centre.isEmpty())
      m_pageHeader += QByteArray("&R") + headerText(heading.centre, 100);

    m_reportHeading = workbook_add_format(m_book);
    format_set_bold(m_reportHeading);
    format_set_font_size(m_reportHeading, 18);
    m_centre = workbook_add_format(m_book);
    format_set_bold(m_centre);
    format_set_font_size(m_centre, 13);
    m_university = workbook_add_format(m_book);
    format_set_font_size(m_university, 12);
    m_created = workbook_add_format(m_book);
    format_set_italic(m_created);
    format_set_font_size(m_created, 10);
    format_set_font_color(m_created, 0x555555);
    m_term = workbook_add_format(m_book);
    format_set_bold(m_term);
    format_set_align(m_term, LXW_ALIGN_VERTICAL_TOP);
    m_explanation = workbook_add_format(m_book);
    format_set_text_wrap(m_explanation);
    format_set_align(m_explanation, LXW_ALIGN_VERTICAL_TOP);
    m_noData = workbook_add_format(m_book);
    format_set_italic(m_noData);
    format_set_font_color(m_noData, 0x8A3B12);

    m_sectionHeading = workbook_add_format(m_book);
    format_set_bold(m_sectionHeading);
    format_set_font_size(m_sectionHeading, 14);
    m_title = workbook_add_format(m_book);
    format_set_bold(m_title);
    m_header = boxed();
    format_set_bold(m_header);
    format_set_bg_color(m_header, 0xE8EEF6);
    format_set_text_wrap(m_header);
    format_set_align(m_header, LXW_ALIGN_CENTER);
    format_set_align(m_header, LXW_ALIGN_VERTICAL_BOTTOM);
    m_label = boxed();
    format_set_bold(m_label);
    m_text = boxed();
    m_integer = boxed();
    format_set_num_format(m_integer, "#,##0");
    m_real = boxed();
    format_set_num_format(m_real, "#,##0.00");
    m_share = boxed();
    format_set_num_format(m_share, "0.0");
    m_date = boxed();
    format_set_num_format(m_date, "dd.mm.yyyy");
    m_note = workbook_add_format(m_book);
    format_set_italic(m_note);
    format_set_font_size(m_note, 10);
  }

  ~Workbook()
  {
    if (m_book)
      workbook_close(m_book);
  }

  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A worksheet for the section; with titleBlock the report's title block
  // comes first. Tables with a name of their own are left to addTableSheet.
  void addSheet(const reports::Section& section, const QString& name, bool titleBlock)
  {
    if (!m_book)
      return;
    const char* sheet = keep(name);
    lxw_worksheet* ws = workbook_add_worksheet(m_book, sheet);
    if (!ws) {
      note(LXW_ERROR_MEMORY_MALLOC_FAILED);
      return;
    }
    QList<double> widths = columnWidths(section);
    const bool tables = std::any_of(section.items.begin(), section.items.end(), [](const reports::Item& item) {
      return item.kind == reports::Item::Kind::Table && item.table.sheetName.isEmpty();
    });
    // Beside tables the title block runs over the empty cells to its right; alone it gets a column wide enough.
    const auto widen = [&](const QString& text, double factor) {
      if (!tables)
        widths[0] = std::max(widths[0], std::min(kTextWidth, text.size() * factor + 2));
    };
    lxw_row_t row = 0;
    if (titleBlock) {
      widen(m_reportTitle, 1.8);
      text(ws, row, 0, m_reportTitle, m_reportHeading);
      note(worksheet_set_row(ws, row++, 27, nullptr));
      if (!m_heading.centre.isEmpty()) {
        widen(m_heading.centre, 1.3);
        text(ws, row, 0, m_heading.centre, m_centre);
        note(worksheet_set_row(ws, row++, 19, nullptr));
      }
      if (!m_heading.university.isEmpty()) {
        widen(m_heading.university, 1.2);
        text(ws, row, 0, m_heading.university, m_university);
        note(worksheet_set_row(ws, row++, 17, nullptr));
      }
      if (m_heading.created.isValid())
        text(ws, row++, 0, reports::createdLine(m_heading), m_created);
      ++row;
    }
    for (qsizetype c = 0; c < widths.size(); ++c)
      note(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr));

    if (!section.title.isEmpty()) {
      text(ws, row, 0, section.title, m_sectionHeading);
      row += 2;
    }
    const lxw_row_t top = row;
    bool blankAbove = true;
    QList<std::pair<lxw_row_t, lxw_row_t>> headers;  // header rows of each table
    bool explained = false;
    for (const reports::Item& item : section.items) {
      switch (item.kind) {
        case reports::Item::Kind::Line:
          if (!item.line.trimmed().isEmpty())
            text(ws, row, 0, item.line, nullptr);
          blankAbove = item.line.trimmed().isEmpty();
          ++row;
          break;
        case reports::Item::Kind::Heading:
          if (row > top && !blankAbove)
            ++row;
          text(ws, row++, 0, item.line, m_title);
          blankAbove = false;
          break;
        case reports::Item::Kind::Term:
          text(ws, row, 0, item.line, m_term);
          text(ws, row, 1, item.text, m_explanation);
          note(worksheet_set_row(ws, row, kLineHeight * wrappedLines(item.text, widths.value(1, kTextWidth)), nullptr));
          ++row;
          explained = true;
          blankAbove = false;
          break;
        case reports::Item::Kind::Table:
          if (!item.table.sheetName.isEmpty())
            break;
          if (row > top && !blankAbove)
            ++row;
          headers << table(ws, sheet, item.table, section.title, widths, row);
          ++row;
          blankAbove = true;
          break;
      }
    }
    pageSetup(ws, headers, explained);
  }

  // A worksheet of its own for a table, headed by the table's title.
  void addTableSheet(reports::Table t, const QString& name)
  {
    reports::Section section{t.title, {}};
    t.title.clear();
    t.sheetName.clear();
    section.items << reports::Item{reports::Item::Kind::Table, {}, t};
    addSheet(section, name, false);
  }

  // Writes the file; returns why that failed, empty when it worked.
  QString close()
  {
    lxw_error error = m_error;
    if (m_book) {
      const lxw_error closed = workbook_close(m_book);
      m_book = nullptr;
      if (error == LXW_NO_ERROR)
        error = closed;
    }
    return error == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(error));
  }

private:
  lxw_format* boxed()
  {
    lxw_format* f = workbook_add_format(m_book);
    format_set_border(f, LXW_BORDER_THIN);
    format_set_border_color(f, 0xAAAAAA);
    return f;
  }

  // Print on A4 landscape, one page wide, every page titled and numbered. A
  // sheet with one table keeps its header rows and label column in view and on
  // every page; a sheet with several keeps the label column.
  void pageSetup(lxw_worksheet* ws, const QList<std::pair<lxw_row_t, lxw_row_t>>& headers, bool explained)
  {
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, kPaperA4);
    worksheet_fit_to_pages(ws, 1, 0);
    note(worksheet_set_header(ws, m_pageHeader.constData()));
    note(worksheet_set_footer(ws, "&L&A&CSeite &P von &N"));
    if (headers.isEmpty())
      return;
    note(worksheet_repeat_columns(ws, 0, 0));
    if (headers.size() == 1 && !explained) {
      note(worksheet_repeat_rows(ws, headers[0].first, headers[0].second));
      worksheet_freeze_panes(ws, headers[0].second + 1, 1);
    } else {
      worksheet_freeze_panes(ws, 0, 1);
    }
  }

  // The library is handed plain C strings; these stay alive until the file is written.
  const char* keep(const QString& s) { return m_strings.emplace_back(s.toUtf8()).constData(); }

  void note(lxw_error error)
  {
    if (m_error == LXW_NO_ERROR)
      m_error = error;
  }

  void text(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QString& s, lxw_format* f)
  {
    if (s.isEmpty())
      note(f ? worksheet_write_blank(ws, row, col, f) : LXW_NO_ERROR);
    else
      note(worksheet_write_string(ws, row, col, s.toUtf8().constData(), f));
  }

  void value(lxw_worksheet* ws, lxw_row_t row, lxw_col_t col, const QVariant& given)
  {
    // Numbers handed over as text become numbers, so that sums and charts work.
    const QVariant v = reports::numberFromText(given);
    if (v.typeId() == QMetaType::Double && given.typeId() == QMetaType::QString) {
      note(worksheet_write_number(ws, row, col, v.toDouble(), m_share));
    } else if (isInteger(v)) {
      note(worksheet_write_number(ws, row, col, v.toDouble(), m_integer));
    } else if (isReal(v)) {
      note(worksheet_write_number(ws, row, col, v.toDouble(), m_real));
    } else if (v.typeId() == QMetaType::QDate && v.toDate().isValid()) {
      const QDate d = v.toDate();
      lxw_datetime when{d.year(), d.month(), d.day(), 0, 0, 0};
      note(worksheet_write_datetime(ws, row, col, &when, m_date));
    } else {
      text(ws, row, col, reports::displayText(v), m_text);
    }
  }

  // Writes the table at row and moves row past it; returns its header rows.
  std::pair<lxw_row_t, lxw_row_t> table(lxw_worksheet* ws, const char* sheet, const reports::Table& t,
                                        const QString& sectionTitle, const QList<double>& widths, lxw_row_t& row)
  {
    if (!t.title.isEmpty())
      text(ws, row++, 0, t.title, m_title);
    if (!reports::hasData(t))
      text(ws, row++, 0, reports::noDataText(), m_noData);
    const lxw_row_t headerTop = row;
    if (!t.headerGroups.isEmpty())
      groupHeader(ws, t, widths, row);
    int lines = 1;
    for (qsizetype c = 0; c < t.header.size(); ++c) {
      if (!t.headerGroups.isEmpty() && t.headerGroups.value(c).isEmpty())
        continue;  // spans both rows
      text(ws, row, lxw_col_t(c), t.header[c], m_header);
      if (c > 0)
        lines = std::max(lines, wrappedLines(t.header[c], widths.value(c, 10)));
    }
    if (lines > 1)
      note(worksheet_set_row(ws, row, kLineHeight * lines, nullptr));
    if (!t.header.isEmpty())
      ++row;
    const std::pair<lxw_row_t, lxw_row_t> header{headerTop, row > headerTop ? row - 1 : headerTop};
    const lxw_row_t first = row;
    for (const QVariantList& cells : t.rows) {
      for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c == 0)
          text(ws, row, 0, reports::displayText(cells[c]), m_label);
        else
          value(ws, row, lxw_col_t(c), cells[c]);
      }
      ++row;
    }
    if (!t.note.isEmpty())
      text(ws, row++, 0, t.note, m_note);
    if (charted(t))
      chart(ws, sheet, t, sectionTitle, first, row);
    return header;
  }

  // The upper header row: a label over the columns that share it, merged;
  // a column without one has its own label merged over both rows.
  void groupHeader(lxw_worksheet* ws, const reports::Table& t, const QList<double>& widths, lxw_row_t& row)
  {
    int lines = 1;
    for (qsizetype c = 0; c < t.header.size();) {
      const QString group = t.headerGroups.value(c);
      const auto col = lxw_col_t(c);
      if (group.isEmpty()) {
        note(worksheet_merge_range(ws, row, col, row + 1, col, keep(t.header[c]), m_header));
        ++c;
        continue;
      }
      qsizetype span = 1;
      double width = widths.value(c, 10);
      while (c + span < t.header.size() && t.headerGroups.value(c + span) == group)
        width += widths.value(c + span++, 10);
      if (span > 1)
        note(worksheet_merge_range(ws, row, col, row, lxw_col_t(c + span - 1), keep(group), m_header));
      else
        text(ws, row, col, group, m_header);
      lines = std::max(lines, wrappedLines(group, width));
      c += span;
    }
    if (lines > 1)
      note(worksheet_set_row(ws, row, kLineHeight * lines, nullptr));
    ++row;
  }

  // Horizontal bars beneath the table, one per row, for the chosen column.
  void chart(lxw_worksheet* ws, const char* sheet, const reports::Table& t, const QString& sectionTitle,
             lxw_row_t first, lxw_row_t& row)
  {
    lxw_chart* chart = workbook_add_chart(m_book, LXW_CHART_BAR);
    lxw_chart_series* series = chart ? chart_add_series(chart, nullptr, nullptr) : nullptr;
    if (!series) {
      note(LXW_ERROR_MEMORY_MALLOC_FAILED);
      return;
    }
    const auto col = lxw_col_t(t.chartColumn);
    const int rows = reports::chartRowCount(t);
    const auto last = lxw_row_t(first + rows - 1);
    chart_series_set_categories(series, sheet, first, 0, last, 0);
    chart_series_set_values(series, sheet, first, col, last, col);
    lxw_chart_fill fill{kBarColour, 0, 0};
    chart_series_set_fill(series, &fill);
    chart_series_set_labels(series);
    if (std::any_of(t.rows.begin(), t.rows.begin() + rows,
                    [&](const QVariantList& r) { return isReal(reports::numberFromText(r.value(col))); }))
      chart_series_set_labels_num_format(series, "#,##0.0#");
    const QString title = reports::chartTitle(t, sectionTitle);
    if (title.isEmpty()) {
      chart_title_off(chart);
    } else {
      chart_title_set_name(chart, keep(title));
      lxw_chart_font font{};
      font.size = 11;
      font.bold = LXW_TRUE;
      chart_title_set_name_font(chart, &font);
    }
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    // The first row on top as in the table, the value axis still at the bottom.
    chart_axis_set_reverse(chart->y_axis);
    chart_axis_set_crossing_max(chart->y_axis);
    chart_axis_set_min(chart->x_axis, 0);
    chart_set_series_gap(chart, 50);

    const int height = std::max(160, 22 * rows + 90);
    lxw_chart_options options{};
    options.y_offset = 4;
    options.x_scale = kChartWidth / kChartDefaultWidth;
    options.y_scale = height / kChartDefaultHeight;
    note(worksheet_insert_chart_opt(ws, row, 0, chart, &options));
    row += lxw_row_t((height + kRowPixels - 1) / kRowPixels + 1);
  }

  QByteArray m_path;
  lxw_workbook* m_book;
  lxw_error m_error = LXW_NO_ERROR;
  std::deque<QByteArray> m_strings;
  QString m_reportTitle;
  reports::Heading m_heading;
  QByteArray m_pageHeader;
  lxw_format *m_sectionHeading = nullptr, *m_title = nullptr, *m_header = nullptr, *m_label = nullptr,
             *m_text = nullptr, *m_integer = nullptr, *m_real = nullptr, *m_share = nullptr, *m_date = nullptr,
             *m_note = nullptr, *m_reportHeading = nullptr, *m_centre = nullptr, *m_university = nullptr,
             *m_created = nullptr, *m_term = nullptr, *m_explanation = nullptr, *m_noData = nullptr;
};

}  // namespace

QString TZAL3XlsxReport::write(const QList<reports::Section>& sections, const reports::Heading& heading,
                               const QString& path)
{
  Workbook book(path, reports::reportTitle(sections), heading);
  QStringList taken;
  for (const reports::Section& s : sections) {
    taken << sheetName(s.title, taken);
    book.addSheet(s, taken.last(), taken.size() == 1);
    for (const reports::Item& item : s.items)
      if (item.kind == reports::Item::Kind::Table && !item.table.sheetName.isEmpty()) {
        taken << sheetName(item.table.sheetName, taken);
        book.addTableSheet(item.table, taken.last());
      }
  }
  // A workbook needs at least one worksheet; the title block stands on the first.
  if (sections.isEmpty())
    book.addSheet({}, sheetName({}, {}), true);
  return book.close();
}

// The library writes only to a file of its own; the finished workbook then
// goes through the save file, so the target is replaced at once or not at all.
QByteArray TZAL3XlsxReport::document(const QList<reports::Section>& sections, const reports::Heading& heading,
                                     QString* why) const
{
  QTemporaryDir scratch;
  if (!scratch.isValid()) {
    *why = scratch.errorString();
    return {};
  }
  const QString built = scratch.filePath(QStringLiteral("bericht.xlsx"));
  *why = write(sections, heading, built);
  if (!why->isEmpty())
    return {};
  QFile in(built);
  if (!in.open(QIODevice::ReadOnly)) {
    *why = in.errorString();
    return {};
  }
  return in.readAll();
}

// --- module entry points ---------------------------------------------------------

ZAL3_EXPORT ZResult DllRegisterServer()
{
  return zal3::registerClass(CLSID_ZAL3XlsxReport, QStringLiteral("ZAL3XlsxReport"),
                             QStringLiteral("Excel-Arbeitsmappe (xlsx)"), CATID_ZAL3Reports,
                             zal3::reportCategoryDescription(), reinterpret_cast<const void*>(&DllRegisterServer));
}

ZAL3_EXPORT ZResult DllUnregisterServer()
{
  return zal3::unregisterClass(CLSID_ZAL3XlsxReport, CATID_ZAL3Reports);
}

ZAL3_EXPORT ZResult ZAL3GetClassObject(const ZGuid* clsid, const ZGuid* iid, void** object)
{
  return zal3::createObject<TZAL3XlsxReport>(clsid, CLSID_ZAL3XlsxReport, "XlsxReport", iid, object);
}

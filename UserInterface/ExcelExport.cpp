/*
 * Fills in a copy of an .xlsx template in memory and saves it as a new workbook. OpenTarget reads
 * the whole file, opens it read-only as a zip package, follows the package relationships to the
 * workbook and its sheets, sets the workbook to recalculate on opening and marks any calculation
 * chain for removal. WorksheetByName hands out one TExcelSheet per sheet part; its setters edit
 * that part's parsed XML and mark it changed, and the package parses each part only once, keyed by
 * lower-case name. SaveTarget updates the used range of changed sheets, lets Package::build write
 * every changed part into a fresh archive, and stores the bytes under a file name not in use.
 * OpenTarget must come first, since every other call on an export without a template throws.
 */
#include "UserInterface/ExcelExport.h"

#include "Framework/Base/Exceptions.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kMaxColumn = 16384;  // XFD
constexpr int kMaxRow = 1048576;
// The largest text one cell may carry; escapedCellText cuts longer texts to it.
constexpr qsizetype kMaxCellText = 32767;
// Upper bound on the size of one unpacked part, checked before its buffer is allocated.
constexpr zip_uint64_t kMaxPartSize = 256 * 1024 * 1024;
constexpr double kMaxColumnWidth = 255;
// parse_ws_pcdata keeps text nodes that are only whitespace, so cells holding just spaces survive
// a load and save; parse_declaration keeps the XML declaration, so saving writes it back.
constexpr auto kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata;

// Excel stores format codes in English notation; the dots are literal.
const char* const kDateFormatCode = "dd\\.mm\\.yyyy";

QString fileNameOf(const QString& path)
{
  return QFileInfo(path).fileName();
}

// Built rather than thrown, so callers can throw it or pick between this and oldWorkbook.
EUserInterfaceException notAWorkbook(const QString& path)
{
  return EUserInterfaceException(
      QStringLiteral("„%1“ ist keine Excel-Arbeitsmappe (.xlsx) und kann nicht als Vorlage dienen.")
          .arg(fileNameOf(path)));
}

EUserInterfaceException oldWorkbook(const QString& path)
{
  return EUserInterfaceException(
      QStringLiteral("„%1“ ist eine Arbeitsmappe im alten Excel-Format (.xls). Als Vorlage dient nur eine "
                     "Arbeitsmappe im Format .xlsx: Öffnen Sie die Datei in LibreOffice Calc oder Excel und "
                     "speichern Sie sie als Excel-Arbeitsmappe (.xlsx).")
          .arg(fileNameOf(path)));
}

// --- XML helpers ---------------------------------------------------------------
// The parts name their elements with or without a namespace prefix; lookups
// go by the local name and new elements take the prefix of their parent.

std::string_view localName(const char* qualified)
{
  // Example: "x:row" gives "row", and "row" stays "row".
  const std::string_view name(qualified);
  const size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool isElement(const pugi::xml_node& n, std::string_view local)
{
  return n.type() == pugi::node_element && localName(n.name()) == local;
}

pugi::xml_node childNamed(const pugi::xml_node& parent, std::string_view local)
{
  // Only direct children are searched, and only the first match is returned.
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (isElement(c, local))
      return c;
  return {};
}

std::vector<pugi::xml_node> childrenNamed(const pugi::xml_node& parent, std::string_view local)
{
  // A snapshot of the matching children, so callers may insert or remove siblings while they walk
  // it.
  std::vector<pugi::xml_node> found;
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
    if (isElement(c, local))
      found.push_back(c);
  return found;
}

std::string qualifiedLike(const pugi::xml_node& like, std::string_view local)
{
  // Copies the prefix of an existing element, so with like named "x:row" and local "c" the result
  // is "x:c", and without a prefix just "c".
  const std::string_view name(like.name());
  const size_t colon = name.find(':');
  std::string q = colon == std::string_view::npos ? std::string() : std::string(name.substr(0, colon + 1));
  q += local;
  return q;
}

pugi::xml_node rootElement(const pugi::xml_document& doc)
{
  // Skips the declaration, comments and processing instructions before the document element; an
  // empty handle means the part has none.
  for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element)
      return c;
  return {};
}

// The relationship id of an element (r:id, whatever the prefix).
QString relationshipId(const pugi::xml_node& n)
{
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
    const std::string_view name(a.name());
    // Only a prefixed attribute counts, so a plain "id" attribute is never taken for a
    // relationship id.
    if (name.find(':') != std::string_view::npos && localName(a.name()) == "id")
      return QString::fromUtf8(a.value());
  }
  return {};
}

template <class T>
void setAttribute(pugi::xml_node n, const char* name, T value)
{
  // Overwrites an existing attribute in place, so its position among the attributes stays as it
  // was.
  pugi::xml_attribute a = n.attribute(name);
  if (!a)
    a = n.append_attribute(name);
  a.set_value(value);
}

std::string numberText(double value)
{
  char buffer[64];
  // std::to_chars writes the shortest text that reads back as the same double, always with a dot
  // whatever the locale; 64 characters hold any double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void removeChildren(pugi::xml_node n)
{
  while (pugi::xml_node c = n.first_child())
    n.remove_child(c);
}

// Collects what pugixml saves, so build can hand the bytes to libzip.
struct StringWriter : pugi::xml_writer {
  std::string out;
  void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

// --- cell addresses ------------------------------------------------------------

bool parseCellId(const QString& id, int& row, int& column)
{
  // Reads letters then digits: "AB12" gives column 1 × 26 + 2 = 28 and row 12. A missing part, a
  // letter outside A to Z, a digit of another script or a value past the sheet limits returns
  // false.
  row = column = 0;
  qsizetype i = 0;
  for (; i < id.size() && id[i].isLetter(); ++i) {
    const char16_t ch = id[i].toUpper().unicode();
    if (ch < u'A' || ch > u'Z')
      return false;
    column = column * 26 + (ch - u'A' + 1);
    if (column > kMaxColumn)
      return false;
  }
  // No letters, or letters without digits, is not an address.
  if (i == 0 || i == id.size())
    return false;
  for (; i < id.size(); ++i) {
    if (!id[i].isDigit() || id[i].unicode() > u'9')
      return false;
    row = row * 10 + (id[i].unicode() - u'0');
    if (row > kMaxRow)
      return false;
  }
  // Row 0, as in "A0", is rejected.
  return row >= 1;
}

int columnOfCell(const pugi::xml_node& c)
{
  int row = 0, column = 0;
  // A cell without a readable address yields column 0, which load and cell treat as coming before
  // every real column.
  parseCellId(QString::fromUtf8(c.attribute("r").value()), row, column);
  return column;
}

// A cell text as the file format carries it: characters XML cannot hold
// become "_xHHHH_", and an underscore that would read as such an escape is
// escaped itself, so the cell shows exactly the text.
QString escapedCellText(QString text)
{
  // Line breaks are reduced to a single "\n" so each shows as one break in the cell.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (text.size() > kMaxCellText)
    text.truncate(text.at(kMaxCellText - 1).isHighSurrogate() ? kMaxCellText - 1 : kMaxCellText);
  const auto isHex = [](QChar c) { return c.isDigit() || (c.toUpper() >= u'A' && c.toUpper() <= u'F'); };
  const auto looksEscaped = [&](qsizetype i) {
    // Needs seven characters "_xHHHH_" from i on, so index i + 6 must lie within the text.
    if (i + 6 >= text.size() || text[i + 1] != u'x' || text[i + 6] != u'_')
      return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
      if (!isHex(text[k]))
        return false;
    return true;
  };
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t u = text[i].unicode();
    // Example: the control character 0x01 becomes "_x0001_", while tab and line feed stay as they
    // are.
    if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF)
      out += QString::asprintf("_x%04X_", unsigned(u));
    else if (u == u'_' && looksEscaped(i))
      out += QLatin1String("_x005F_");
    else
      out += text[i];
  }
  return out;
}

// --- number formats --------------------------------------------------------------

bool isBuiltInDateFormat(int id)
{
  // Built-in format ids carry no code in the styles part; this listed set of ids counts as dates.
  return (id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 36) || (id >= 50 && id <= 58);
}

// Whether the first section of a format code shows days or years.
bool isDateFormatCode(std::string_view code)
{
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // Quoted literal text is skipped whole; an unclosed quote makes the code count as no date.
    if (c == '"') {
      const size_t end = code.find('"', i + 1);
      if (end == std::string_view::npos)
        return false;
      i = end;
    } else if (c == '[') {
      const size_t end = code.find(']', i + 1);
      if (end == std::string_view::npos)
        return false;
      i = end;
    } else if (c == '\\' || c == '_' || c == '*') {
      ++i;
    } else if (c == ';') {
      // Only the first section counts: a later section showing a date does not make the format a
      // date.
      return false;
    } else if (c == 'd' || c == 'D' || c == 'y' || c == 'Y') {
      return true;
    }
  }
  return false;
}

// About as many characters as a value shown with the format code takes.
int formattedLength(std::string_view code)
{
  // Counts every character outside brackets except quotes and backslashes. For kDateFormatCode
  // that is twelve characters minus two backslashes, giving 10, the width of "dd.mm.yyyy".
  int length = 0;
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '[') {
      const size_t end = code.find(']', i + 1);
      i = end == std::string_view::npos ? code.size() : end;
    } else if (c == ';') {
      break;
    } else if (c != '"' && c != '\\') {
      ++length;
    }
  }
  return length;
}

}  // namespace

namespace xlsx {

struct Part {
  QString name;  // as in the package
  pugi::xml_document doc;
  // Set by any edit of doc; build writes back only parts where it is true.
  bool changed = false;
};

// The template's package in memory with the parts read so far.
struct Package {
  QString vorlage;
  // The template's bytes; the archive reads from this buffer without a copy, so it must live as
  // long as archive.
  QByteArray bytes;
  zip_t* archive = nullptr;
  // Lower-case keys make lookups case-insensitive, as the zip lookup in partIfAny is.
  std::map<QString, std::unique_ptr<Part>> parts;  // by lower-case name
  // Part names build deletes from the new package.
  QStringList removed;
  QString workbookPath;
  struct Sheet {
    QString name;
    QString path;
  };
  std::vector<Sheet> sheets;
  // Keyed by the sheet part path in lower case, so a sheet asked for twice returns the same
  // object.
  std::map<QString, std::unique_ptr<TExcelSheet>> open;  // by part name
  QString stylesPath;
  // Both paths are set as a side effect of relationships() when it meets the matching relationship
  // types.
  QString sharedStringsPath;
  bool date1904 = false;
  // The numFmt id of the date format, found or added once by dateStyle; -1 until then.
  int dateFormatId = -1;
  // Cell style index to its date twin, so each style gets at most one added copy.
  std::map<unsigned, unsigned> dateStyleFor;
  std::vector<QString> sharedStrings;
  bool sharedStringsRead = false;

  ~Package()
  {
    if (archive)
      zip_discard(archive);
  }

  Part* partIfAny(const QString& path);
  Part& part(const QString& path);
  std::map<QString, QString> relationships(const QString& partPath, QString* calcChainId = nullptr);
  static QString resolve(const QString& fromPart, const QString& target);

  // Styles: the format code of a cell style, and a style like it that shows a date.
  std::string formatCode(unsigned style);
  // Returns style itself when its format already shows a date; otherwise the index of a copy whose
  // number format is the date format, adding that copy to the styles part.
  unsigned dateStyle(unsigned style);
  const QString& sharedString(int index);

  QByteArray build();
};

Part* Package::partIfAny(const QString& path)
{
  // A part already parsed is returned from the cache, including any edits made to it.
  const QString key = path.toLower();
  if (auto it = parts.find(key); it != parts.end())
    return it->second.get();
  // Not found means no such part: nullptr, so callers can treat optional parts as absent.
  const zip_int64_t index = zip_name_locate(archive, path.toUtf8().constData(), ZIP_FL_NOCASE);
  if (index < 0)
    return nullptr;
  zip_stat_t st;
  zip_stat_init(&st);
  // An entry whose size is unknown or above kMaxPartSize is refused before any memory is taken for
  // it.
  if (zip_stat_index(archive, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
      st.size > kMaxPartSize)
    throw notAWorkbook(vorlage);
  std::string data(st.size, '\0');
  zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(index), 0);
  if (!file)
    throw notAWorkbook(vorlage);
  const zip_int64_t read = zip_fread(file, data.data(), st.size);
  zip_fclose(file);
  if (read != zip_int64_t(st.size))
    throw notAWorkbook(vorlage);
  auto part = std::make_unique<Part>();
  // The name as stored in the archive, so build can locate it exactly even when path differed in
  // case.
  part->name = QString::fromUtf8(zip_get_name(archive, zip_uint64_t(index), 0));
  // Bytes that are not XML, or XML without a document element, make the whole template unusable.
  if (!part->doc.load_buffer(data.data(), data.size(), kParseOptions, pugi::encoding_utf8) || !rootElement(part->doc))
    throw notAWorkbook(vorlage);
  Part* p = part.get();
  parts.emplace(key, std::move(part));
  return p;
}

Part& Package::part(const QString& path)
{
  if (Part* p = partIfAny(path))
    return *p;
  throw notAWorkbook(vorlage);
}

QString Package::resolve(const QString& fromPart, const QString& target)
{
  // A leading slash means relative to the package root: "/xl/workbook.xml" gives
  // "xl/workbook.xml".
  if (target.startsWith(QLatin1Char('/')))
    return QDir::cleanPath(target.mid(1));
  const qsizetype slash = fromPart.lastIndexOf(QLatin1Char('/'));
  // Otherwise relative to the folder of fromPart: from "xl/workbook.xml", "worksheets/sheet1.xml"
  // gives "xl/worksheets/sheet1.xml", and cleanPath folds any "../".
  const QString folder = slash < 0 ? QString() : fromPart.left(slash + 1);
  return QDir::cleanPath(folder + target);
}

// The relationships of a part: id -> part path.
std::map<QString, QString> Package::relationships(const QString& partPath, QString* calcChainId)
{
  const qsizetype slash = partPath.lastIndexOf(QLatin1Char('/'));
  // The relationships of "xl/workbook.xml" live in "xl/_rels/workbook.xml.rels".
  const QString relsPath =
      partPath.left(slash + 1) + QStringLiteral("_rels/") + partPath.mid(slash + 1) + QStringLiteral(".rels");
  std::map<QString, QString> found;
  Part* rels = partIfAny(relsPath);
  // A part without a relationships part simply has none.
  if (!rels)
    return found;
  for (const pugi::xml_node& r : childrenNamed(rootElement(rels->doc), "Relationship")) {
    // External targets are not parts of the package and are left out.
    if (std::string_view(r.attribute("TargetMode").value()) == "External")
      continue;
    const QString type = QString::fromUtf8(r.attribute("Type").value());
    const QString id = QString::fromUtf8(r.attribute("Id").value());
    const QString target = resolve(partPath, QString::fromUtf8(r.attribute("Target").value()));
    found[id] = target;
    // Types are matched by their ending, so any namespace in front of the type name is accepted.
    if (type.endsWith(QLatin1String("/styles")))
      stylesPath = target;
    else if (type.endsWith(QLatin1String("/sharedStrings")))
      sharedStringsPath = target;
    else if (type.endsWith(QLatin1String("/calcChain")) && calcChainId)
      *calcChainId = id;
  }
  return found;
}

std::string Package::formatCode(unsigned style)
{
  // Without a styles part, or for a style index past the list, the result is empty and no format
  // counts as a date.
  Part* styles = stylesPath.isEmpty() ? nullptr : partIfAny(stylesPath);
  if (!styles)
    return {};
  const pugi::xml_node sheet = rootElement(styles->doc);
  const std::vector<pugi::xml_node> xfs = childrenNamed(childNamed(sheet, "cellXfs"), "xf");
  if (style >= xfs.size())
    return {};
  const int id = xfs[style].attribute("numFmtId").as_int();
  if (isBuiltInDateFormat(id))
    return kDateFormatCode;
  for (const pugi::xml_node& f : childrenNamed(childNamed(sheet, "numFmts"), "numFmt"))
    if (f.attribute("numFmtId").as_int() == id)
      return f.attribute("formatCode").value();
  return {};
}

unsigned Package::dateStyle(unsigned style)
{
  // A style already showing days or years is kept, so the cell keeps its own date format.
  if (isDateFormatCode(formatCode(style)))
    return style;
  if (auto it = dateStyleFor.find(style); it != dateStyleFor.end())
    return it->second;
  if (stylesPath.isEmpty())
    throw notAWorkbook(vorlage);
  Part& styles = part(stylesPath);
  pugi::xml_node sheet = rootElement(styles.doc);
  if (dateFormatId < 0) {
    pugi::xml_node numFmts = childNamed(sheet, "numFmts");
    // A styles part without numFmts gets one as the first child of its root.
    if (!numFmts)
      numFmts = sheet.prepend_child(qualifiedLike(sheet, "numFmts").c_str());
    int next = 164;  // the first id of a workbook's own formats
    // An existing numFmt with the very same code is reused; in any case the next free id ends
    // above every id in use.
    for (const pugi::xml_node& f : childrenNamed(numFmts, "numFmt")) {
      if (std::string_view(f.attribute("formatCode").value()) == kDateFormatCode)
        dateFormatId = f.attribute("numFmtId").as_int();
      next = std::max(next, f.attribute("numFmtId").as_int() + 1);
    }
    if (dateFormatId < 0) {
      // Only when no such format exists is one added, and the count attribute follows the number
      // of entries.
      pugi::xml_node f = numFmts.append_child(qualifiedLike(numFmts, "numFmt").c_str());
      setAttribute(f, "numFmtId", next);
      setAttribute(f, "formatCode", kDateFormatCode);
      setAttribute(numFmts, "count", unsigned(childrenNamed(numFmts, "numFmt").size()));
      dateFormatId = next;
    }
  }
  pugi::xml_node cellXfs = childNamed(sheet, "cellXfs");
  if (!cellXfs)
    throw notAWorkbook(vorlage);
  const std::vector<pugi::xml_node> xfs = childrenNamed(cellXfs, "xf");
  pugi::xml_node xf;
  if (style < xfs.size()) {
    // The copy keeps the font, fill, border and alignment of the original style; only its number
    // format changes.
    xf = cellXfs.append_copy(xfs[style]);
  } else {
    xf = cellXfs.append_child(qualifiedLike(cellXfs, "xf").c_str());
    // A style index past the list gets a new entry with all references at 0.
    for (const char* a : {"fontId", "fillId", "borderId", "xfId"})
      setAttribute(xf, a, 0);
  }
  setAttribute(xf, "numFmtId", dateFormatId);
  setAttribute(xf, "applyNumberFormat", 1);
  // The copy goes to the end, so its index equals the old count: with five entries, style 2 gets a
  // copy at index 5 and the count becomes 6.
  setAttribute(cellXfs, "count", unsigned(xfs.size() + 1));
  styles.changed = true;
  dateStyleFor[style] = unsigned(xfs.size());
  return unsigned(xfs.size());
}

const QString& Package::sharedString(int index)
{
  if (!sharedStringsRead) {
    // Read once on first use, even when the index asked for is out of range.
    sharedStringsRead = true;
    if (Part* p = sharedStringsPath.isEmpty() ? nullptr : partIfAny(sharedStringsPath)) {
      for (const pugi::xml_node& si : childrenNamed(rootElement(p->doc), "si")) {
        QString text;
        for (pugi::xml_node n = si.first_child(); n; n = n.next_sibling()) {
          // A plain entry holds one text element; rich text holds runs whose texts are joined in
          // order, without their formatting.
          if (isElement(n, "t"))
            text += QString::fromUtf8(n.text().get());
          else if (isElement(n, "r"))
            text += QString::fromUtf8(childNamed(n, "t").text().get());
        }
        sharedStrings.push_back(text);
      }
    }
  }
  // Out-of-range indexes yield this empty string, which lives as long as the program so the
  // returned reference stays valid.
  static const QString none;
  return index >= 0 && size_t(index) < sharedStrings.size() ? sharedStrings[size_t(index)] : none;
}

// The package with the changed parts written back, as bytes.
QByteArray Package::build()
{
  zip_error_t error;
  zip_error_init(&error);
  // A second archive over the same template bytes, opened for writing; the read-only archive of
  // the package is left untouched.
  zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
  if (!source)
    throw EUserInterfaceException(QStringLiteral("Die Arbeitsmappe kann nicht erstellt werden: %1")
                                      .arg(QString::fromUtf8(zip_error_strerror(&error))));
  zip_t* out = zip_open_from_source(source, 0, &error);
  if (!out) {
    zip_source_free(source);
    throw notAWorkbook(vorlage);
  }
  // zip_close would otherwise free the source; the extra reference lets the finished archive be
  // read back from it afterwards.
  zip_source_keep(source);  // outlives zip_close, which writes into it
  // Discards the unfinished archive and drops the source before the exception is thrown.
  const auto fail = [&](const QString& why) {
    zip_discard(out);
    zip_source_free(source);
    return EUserInterfaceException(QStringLiteral("Die Arbeitsmappe kann nicht erstellt werden: %1").arg(why));
  };
  std::vector<std::string> contents;
  // Reserving keeps the strings in place while more are added; libzip reads from their buffers
  // without a copy until zip_close.
  contents.reserve(parts.size());
  for (auto& [key, part] : parts) {
    if (!part->changed)
      continue;
    StringWriter writer;
    part->doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    contents.push_back(std::move(writer.out));
    zip_source_t* data = zip_source_buffer(out, contents.back().data(), contents.back().size(), 0);
    // The entry is located by its exact stored name, taken from the archive when the part was
    // read.
    const zip_int64_t index = zip_name_locate(out, part->name.toUtf8().constData(), 0);
    if (!data || index < 0 || zip_file_replace(out, zip_uint64_t(index), data, 0) != 0) {
      const QString why = QString::fromUtf8(zip_strerror(out));
      if (data)
        zip_source_free(data);
      throw fail(why);
    }
  }
  for (const QString& name : removed) {
    const zip_int64_t index = zip_name_locate(out, name.toUtf8().constData(), ZIP_FL_NOCASE);
    // A part marked for removal that is already missing is passed over.
    if (index >= 0 && zip_delete(out, zip_uint64_t(index)) != 0)
      throw fail(QString::fromUtf8(zip_strerror(out)));
  }
  // Only here are the replacements and deletions written into the source.
  if (zip_close(out) != 0)
    throw fail(QString::fromUtf8(zip_strerror(out)));

  QByteArray result;
  // The finished archive is read back whole; any short read leaves result empty and counts as
  // failure.
  if (zip_source_open(source) == 0) {
    zip_source_seek(source, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(source);
    zip_source_seek(source, 0, SEEK_SET);
    if (size > 0) {
      result.resize(size);
      if (zip_source_read(source, result.data(), zip_uint64_t(size)) != size)
        result.clear();
    }
    zip_source_close(source);
  }
  zip_source_free(source);
  if (result.isEmpty())
    throw EUserInterfaceException(QStringLiteral("Die Arbeitsmappe kann nicht erstellt werden."));
  return result;
}

}  // namespace xlsx

// ---------------------------------------------------------------------------
// TExcelSheet

struct TExcelSheet::Impl {
  xlsx::Package* book = nullptr;
  xlsx::Part* part = nullptr;
  QString name;
  pugi::xml_node worksheet;
  pugi::xml_node sheetData;
  std::map<int, pugi::xml_node> rows;

  void load();
  pugi::xml_node cell(const QString& id, bool create);
  unsigned styleOf(const pugi::xml_node& c) const { return c.attribute("s").as_uint(); }
  unsigned defaultStyle(const pugi::xml_node& row, int column) const;
  void reset(pugi::xml_node c);
  QString shownText(const pugi::xml_node& c) const;
  void setColumnWidth(int column, double width);
  void updateDimension();
};

void TExcelSheet::Impl::load()
{
  // Every sheet operation relies on worksheet and sheetData, so a sheet part without sheetData is
  // refused here.
  worksheet = rootElement(part->doc);
  sheetData = childNamed(worksheet, "sheetData");
  if (!sheetData)
    throw notAWorkbook(book->vorlage);
  // Rows and cells may leave out their address when it follows from the one
  // before; every one gets it, so that new cells can be placed by address.
  int lastRow = 0;
  for (pugi::xml_node row : childrenNamed(sheetData, "row")) {
    int r = row.attribute("r").as_int();
    // A row without an address, or one not above the row before, gets the next number: after row 3
    // such a row becomes 4.
    if (r <= lastRow) {
      r = lastRow + 1;
      setAttribute(row, "r", r);
    }
    lastRow = r;
    rows[r] = row;
    int lastColumn = 0;
    for (pugi::xml_node c : childrenNamed(row, "c")) {
      int column = columnOfCell(c);
      // Cells are numbered the same way; columnOfCell gives 0 for a cell without an address, so it
      // follows the cell before it.
      if (column <= lastColumn) {
        column = lastColumn + 1;
        setAttribute(c, "r", TExcelSheet::CellId(r, column).toUtf8().constData());
      }
      lastColumn = column;
    }
  }
}

unsigned TExcelSheet::Impl::defaultStyle(const pugi::xml_node& row, int column) const
{
  // A row formatted as a whole gives its style first; then a column range containing the column;
  // else style 0.
  if (row.attribute("customFormat").as_bool())
    return row.attribute("s").as_uint();
  for (const pugi::xml_node& col : childrenNamed(childNamed(worksheet, "cols"), "col"))
    if (col.attribute("min").as_int() <= column && column <= col.attribute("max").as_int())
      return col.attribute("style").as_uint();
  return 0;
}

pugi::xml_node TExcelSheet::Impl::cell(const QString& id, bool create)
{
  int r = 0, column = 0;
  if (!parseCellId(id, r, column))
    throw EUserInterfaceException(QStringLiteral("Ungültige Zelladresse „%1“").arg(id));
  pugi::xml_node row;
  if (auto it = rows.find(r); it != rows.end()) {
    row = it->second;
  } else {
    // Reading never adds rows, so lookups do not change the sheet.
    if (!create)
      return {};
    // The new row goes before the first row with a higher number, keeping rows ordered as the file
    // format needs; the rows map follows the same order.
    auto next = rows.upper_bound(r);
    row = next == rows.end() ? sheetData.append_child(qualifiedLike(sheetData, "row").c_str())
                             : sheetData.insert_child_before(qualifiedLike(sheetData, "row").c_str(), next->second);
    setAttribute(row, "r", r);
    rows[r] = row;
  }
  pugi::xml_node before;
  // Cells are kept in column order too: a new cell goes before the first cell to its right.
  for (pugi::xml_node c : childrenNamed(row, "c")) {
    const int cc = columnOfCell(c);
    if (cc == column)
      return c;
    if (cc > column) {
      before = c;
      break;
    }
  }
  if (!create)
    return {};
  const std::string name = qualifiedLike(row, "c");
  pugi::xml_node c = before ? row.insert_child_before(name.c_str(), before) : row.append_child(name.c_str());
  setAttribute(c, "r", TExcelSheet::CellId(r, column).toUtf8().constData());
  // A new cell takes the row's or column's style, so it looks like the empty cell it replaces;
  // style 0 is left out as it is the default.
  if (const unsigned style = defaultStyle(row, column))
    setAttribute(c, "s", style);
  row.remove_attribute("spans");  // a hint that a new cell may make wrong
  return c;
}

void TExcelSheet::Impl::reset(pugi::xml_node c)
{
  // Drops value, formula and inline text with the type and related attributes, but keeps the
  // style, so the cell keeps its formatting.
  removeChildren(c);
  for (const char* a : {"t", "cm", "vm", "ph"})
    c.remove_attribute(a);
  part->changed = true;
}

// The text a cell shows, only as far as needed to estimate column widths.
QString TExcelSheet::Impl::shownText(const pugi::xml_node& c) const
{
  const std::string_view type = c.attribute("t").value();
  const QString value = QString::fromUtf8(childNamed(c, "v").text().get());
  if (type == "inlineStr") {
    QString text;
    const pugi::xml_node is = childNamed(c, "is");
    for (pugi::xml_node n = is.first_child(); n; n = n.next_sibling()) {
      if (isElement(n, "t"))
        text += QString::fromUtf8(n.text().get());
      else if (isElement(n, "r"))
        text += QString::fromUtf8(childNamed(n, "t").text().get());
    }
    return text;
  }
  if (type == "s")
    return book->sharedString(value.toInt());
  // Booleans are shown with the German names the spreadsheet programs use.
  if (type == "b")
    return value == QLatin1String("1") ? QStringLiteral("WAHR") : QStringLiteral("FALSCH");
  if (type.empty() || type == "n") {
    if (value.isEmpty())
      return value;
    const std::string code = book->formatCode(styleOf(c));
    // A date shows as text as long as its format, so only the length counts here, given as a run
    // of zeros.
    if (isDateFormatCode(code))
      return QString(formattedLength(code), QLatin1Char('0'));
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Up to 11 significant digits, about what a general-format cell shows.
    return ok ? QString::number(number, 'g', 11) : value;
  }
  return value;
}

void TExcelSheet::Impl::setColumnWidth(int column, double width)
{
  const auto setWidth = [&](pugi::xml_node col) {
    setAttribute(col, "min", column);
    setAttribute(col, "max", column);
    // Rounded to two decimals: 12.345 is written as 12.35.
    setAttribute(col, "width", numberText(std::round(width * 100) / 100).c_str());
    setAttribute(col, "customWidth", 1);
  };
  pugi::xml_node cols = childNamed(worksheet, "cols");
  if (!cols)
    cols = worksheet.insert_child_before(qualifiedLike(worksheet, "cols").c_str(), sheetData);
  for (pugi::xml_node col : childrenNamed(cols, "col")) {
    const int min = col.attribute("min").as_int();
    const int max = col.attribute("max").as_int();
    // The entries are sorted by range: a column before the first range that reaches it gets its
    // own entry there.
    if (column < min) {
      setWidth(cols.insert_child_before(qualifiedLike(cols, "col").c_str(), col));
      return;
    }
    if (column > max)
      continue;
    // A range of columns is split around the one that changes.
    if (min < column)
      setAttribute(cols.insert_copy_before(col, col), "max", column - 1);
    if (column < max)
      setAttribute(cols.insert_copy_after(col, col), "min", column + 1);
    setWidth(col);
    return;
  }
  // A column past every range gets a new last entry.
  setWidth(cols.append_child(qualifiedLike(cols, "col").c_str()));
}

void TExcelSheet::Impl::updateDimension()
{
  // The used range is only updated where the sheet states one.
  pugi::xml_node dimension = childNamed(worksheet, "dimension");
  if (!dimension)
    return;
  int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
  for (const auto& [r, row] : rows) {
    const std::vector<pugi::xml_node> cells = childrenNamed(row, "c");
    if (cells.empty())
      continue;
    if (!firstRow)
      firstRow = r;
    lastRow = r;
    // The first and last cells of a row are its lowest and highest columns, since cell() keeps
    // cells in column order.
    const int a = columnOfCell(cells.front()), b = columnOfCell(cells.back());
    firstColumn = firstColumn ? std::min(firstColumn, a) : a;
    lastColumn = std::max(lastColumn, b);
  }
  // An empty sheet reports "A1", a single cell its own address, otherwise the top left and bottom
  // right corners, such as "B2:D7".
  const QString ref =
      !firstRow ? QStringLiteral("A1")
      : firstRow == lastRow && firstColumn == lastColumn
          ? TExcelSheet::CellId(firstRow, firstColumn)
          : TExcelSheet::CellId(firstRow, firstColumn) + QLatin1Char(':') + TExcelSheet::CellId(lastRow, lastColumn);
  setAttribute(dimension, "ref", ref.toUtf8().constData());
}

TExcelSheet::TExcelSheet(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

TExcelSheet::~TExcelSheet() = default;

QString TExcelSheet::Name() const
{
  return d->name;
}

QString TExcelSheet::CellId(int row, int column)
{
  QString letters;
  // Base 26 without a zero digit: column 28 gives 'B' first, then (28 - 1) / 26 = 1 gives 'A', so
  // "AB"; row 5 makes it "AB5".
  for (int c = column; c > 0; c = (c - 1) / 26)
    letters.prepend(QChar(u'A' + (c - 1) % 26));
  return letters + QString::number(row);
}

void TExcelSheet::SetText(const QString& cell, const QString& text)
{
  // Empty text creates no cell: it only clears a cell that already exists.
  pugi::xml_node c = d->cell(cell, !text.isEmpty());
  if (!c)
    return;
  d->reset(c);
  if (text.isEmpty())
    return;
  // Written as an inline string, so the shared strings part never needs to change.
  setAttribute(c, "t", "inlineStr");
  pugi::xml_node is = c.append_child(qualifiedLike(c, "is").c_str());
  pugi::xml_node t = is.append_child(qualifiedLike(c, "t").c_str());
  // Keeps leading and trailing spaces, which XML would otherwise let readers drop.
  setAttribute(t, "xml:space", "preserve");
  t.text().set(escapedCellText(text).toUtf8().constData());
}

void TExcelSheet::SetNumber(const QString& cell, double value)
{
  // Infinity and NaN have no form in a number cell and are refused.
  if (!std::isfinite(value))
    throw EUserInterfaceException(QStringLiteral("Ungültige Zahl für Zelle %1").arg(cell));
  pugi::xml_node c = d->cell(cell, true);
  d->reset(c);
  // With the type attribute gone the cell is a plain number, shown in the cell's own number
  // format.
  c.append_child(qualifiedLike(c, "v").c_str()).text().set(numberText(value).c_str());
}

void TExcelSheet::SetDate(const QString& cell, const QDate& date)
{
  if (!date.isValid()) {
    Clear(cell);
    return;
  }
  // Day numbers count from 30.12.1899, but the program that set the rule held
  // 1900 for a leap year: before March 1900 they count from 31.12.1899.
  const QDate base = d->book->date1904          ? QDate(1904, 1, 1)
                     : date < QDate(1900, 3, 1) ? QDate(1899, 12, 31)
                                                : QDate(1899, 12, 30);
  const qint64 serial = base.daysTo(date);
  // Before the first day the sheet can show, the date is written as text instead.
  if (serial < (d->book->date1904 ? 0 : 1)) {
    SetText(cell, date.toString(QStringLiteral("dd.MM.yyyy")));  // before the first day a sheet can show
    return;
  }
  pugi::xml_node c = d->cell(cell, true);
  d->reset(c);
  // The cell's style is swapped for one that shows a date, so the number is not shown as a plain
  // count of days.
  setAttribute(c, "s", d->book->dateStyle(d->styleOf(c)));
  c.append_child(qualifiedLike(c, "v").c_str()).text().set(std::to_string(serial).c_str());
}

void TExcelSheet::Clear(const QString& cell)
{
  if (pugi::xml_node c = d->cell(cell, false))
    d->reset(c);
}

// Sets the width of each column in the range from its longest shown line of text; columns with no
// text keep their width.
void TExcelSheet::AutoFitColumns(int firstColumn, int lastColumn)
{
  // Merged cells spanning columns do not count, as in the spreadsheet programs.
  struct Range {
    int top, left, bottom, right;
  };
  std::vector<Range> merged;
  for (const pugi::xml_node& m : childrenNamed(childNamed(d->worksheet, "mergeCells"), "mergeCell")) {
    const QStringList corners = QString::fromUtf8(m.attribute("ref").value()).split(QLatin1Char(':'));
    Range range{};
    // A merged range within a single column still counts; only merges over more than one column
    // are passed over.
    if (corners.size() == 2 && parseCellId(corners[0], range.top, range.left) &&
        parseCellId(corners[1], range.bottom, range.right) && range.left != range.right)
      merged.push_back(range);
  }
  std::map<int, qsizetype> longest;
  for (const auto& [r, row] : d->rows) {
    for (const pugi::xml_node& c : childrenNamed(row, "c")) {
      const int column = columnOfCell(c);
      if (column < firstColumn || column > lastColumn)
        continue;
      const bool inMerged = std::any_of(merged.begin(), merged.end(), [&, r = r](const Range& m) {
        return m.top <= r && r <= m.bottom && m.left <= column && column <= m.right;
      });
      if (inMerged)
        continue;
      qsizetype length = 0;
      // For text with line breaks only the longest line counts.
      for (const QString& line : d->shownText(c).split(QLatin1Char('\n')))
        length = std::max(length, line.size());
      if (length > 0)
        longest[column] = std::max(longest[column], length);
    }
  }
  for (const auto& [column, length] : longest) {
    // Widths count digits of the standard font; a little room on both sides.
    d->setColumnWidth(column, std::min(kMaxColumnWidth, 1.1 * double(length) + 1.3));
    d->part->changed = true;
  }
}

// ---------------------------------------------------------------------------
// TExcelExport

struct TExcelExport::Impl {
  std::unique_ptr<xlsx::Package> book;

  xlsx::Package& require() const
  {
    // Every call that needs a template throws this when OpenTarget has not succeeded.
    if (!book)
      throw EUserInterfaceException(QStringLiteral("Keine Vorlage geöffnet"));
    return *book;
  }
};

TExcelExport::TExcelExport() : d(std::make_unique<Impl>()) {}

TExcelExport::~TExcelExport() = default;

void TExcelExport::OpenTarget(const QString& vorlage)
{
  // The previous template is dropped first, so a failed open leaves none open rather than the old
  // one.
  d->book.reset();
  auto book = std::make_unique<xlsx::Package>();
  book->vorlage = vorlage;
  QFile file(vorlage);
  if (!file.open(QIODevice::ReadOnly))
    throw EUserInterfaceException(
        QStringLiteral("Die Vorlage „%1“ kann nicht gelesen werden: %2").arg(vorlage, file.errorString()));
  book->bytes = file.readAll();
  // Decides only which message a file that is not a zip package gets.
  const bool namedXls = QFileInfo(vorlage).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
  // Files starting with this signature are reported as the old format whatever their name.
  if (book->bytes.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")))
    throw oldWorkbook(vorlage);
  const auto refuse = [&] { return namedXls ? oldWorkbook(vorlage) : notAWorkbook(vorlage); };
  // An .xlsx is a zip package, and zip files start with "PK".
  if (!book->bytes.startsWith("PK"))
    throw refuse();

  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(book->bytes.constData(), zip_uint64_t(book->bytes.size()), 0, &error);
  if (!source)
    throw refuse();
  // The archive reads straight from book->bytes; both live in the package, so the buffer stays
  // valid as long as the archive.
  book->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!book->archive) {
    zip_source_free(source);
    throw refuse();
  }

  // The package names its workbook; the workbook its sheets, styles and strings.
  if (xlsx::Part* rels = book->partIfAny(QStringLiteral("_rels/.rels"))) {
    for (const pugi::xml_node& r : childrenNamed(rootElement(rels->doc), "Relationship"))
      if (QString::fromUtf8(r.attribute("Type").value()).endsWith(QLatin1String("/officeDocument")))
        book->workbookPath = xlsx::Package::resolve(QString(), QString::fromUtf8(r.attribute("Target").value()));
  }
  if (book->workbookPath.isEmpty() || !book->workbookPath.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
    throw refuse();
  xlsx::Part& workbook = book->part(book->workbookPath);
  QString calcChainId;
  // Also sets stylesPath and sharedStringsPath, which dates and shared strings rely on later.
  const std::map<QString, QString> targets = book->relationships(book->workbookPath, &calcChainId);
  const pugi::xml_node root = rootElement(workbook.doc);
  for (const pugi::xml_node& s : childrenNamed(childNamed(root, "sheets"), "sheet")) {
    const auto target = targets.find(relationshipId(s));
    // A sheet whose relationship id has no target is left out and cannot be asked for by name.
    if (target != targets.end())
      book->sheets.push_back({QString::fromUtf8(s.attribute("name").value()), target->second});
  }
  // Chooses which base SetDate counts days from.
  book->date1904 = childNamed(root, "workbookPr").attribute("date1904").as_bool();

  // The formulas of the template reckon anew on opening, and the record of
  // their order goes: cells they use change and the spreadsheet program
  // rebuilds it.
  pugi::xml_node workbookRoot = root;
  pugi::xml_node calcPr = childNamed(workbookRoot, "calcPr");
  if (!calcPr) {
    pugi::xml_node after;
    // calcPr is placed after the last of these that is present, or appended when none is.
    for (const char* name : {"sheets", "functionGroups", "externalReferences", "definedNames"})
      if (pugi::xml_node n = childNamed(workbookRoot, name))
        after = n;
    const std::string qualified = qualifiedLike(workbookRoot, "calcPr");
    calcPr = after ? workbookRoot.insert_child_after(qualified.c_str(), after)
                   : workbookRoot.append_child(qualified.c_str());
  }
  setAttribute(calcPr, "fullCalcOnLoad", 1);
  workbook.changed = true;
  if (!calcChainId.isEmpty()) {
    // The chain is dropped at all three places that name it: the part itself, its entry in the
    // content types and the workbook relationship to it.
    const QString calcChain = targets.at(calcChainId);
    book->removed << calcChain;
    xlsx::Part& types = book->part(QStringLiteral("[Content_Types].xml"));
    // Part names in the content types start with a slash; they are compared without regard to
    // case.
    for (pugi::xml_node o : childrenNamed(rootElement(types.doc), "Override"))
      if (QString::fromUtf8(o.attribute("PartName").value())
              .compare(QLatin1Char('/') + calcChain, Qt::CaseInsensitive) == 0)
        rootElement(types.doc).remove_child(o);
    types.changed = true;
    const qsizetype slash = book->workbookPath.lastIndexOf(QLatin1Char('/'));
    xlsx::Part& rels = book->part(book->workbookPath.left(slash + 1) + QStringLiteral("_rels/") +
                                  book->workbookPath.mid(slash + 1) + QStringLiteral(".rels"));
    for (pugi::xml_node r : childrenNamed(rootElement(rels.doc), "Relationship"))
      if (QString::fromUtf8(r.attribute("Id").value()) == calcChainId)
        rootElement(rels.doc).remove_child(r);
    rels.changed = true;
  }
  d->book = std::move(book);
}

TExcelSheet& TExcelExport::WorksheetByName(const QString& name)
{
  xlsx::Package& book = d->require();
  // Sheet names are matched without regard to case, as the spreadsheet programs do.
  const auto sheet = std::find_if(book.sheets.begin(), book.sheets.end(), [&](const xlsx::Package::Sheet& s) {
    return s.name.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (sheet == book.sheets.end()) {
    QStringList names;
    // The error names every sheet of the template so the wrong name can be found.
    for (const xlsx::Package::Sheet& s : book.sheets)
      names << QStringLiteral("„%1“").arg(s.name);
    throw EUserInterfaceException(QStringLiteral("Die Vorlage „%1“ enthält kein Tabellenblatt „%2“.\n\n"
                                                 "Vorhandene Tabellenblätter: %3")
                                      .arg(fileNameOf(book.vorlage), name, names.join(QStringLiteral(", "))));
  }
  // The path is lowered so that one sheet part maps to one open sheet whatever the case.
  std::unique_ptr<TExcelSheet>& open = book.open[sheet->path.toLower()];
  if (!open) {
    auto impl = std::make_unique<TExcelSheet::Impl>();
    impl->book = &book;
    impl->name = sheet->name;
    // part() throws when the sheet's part is missing, and load() when it has no sheetData.
    impl->part = &book.part(sheet->path);
    impl->load();
    open.reset(new TExcelSheet(std::move(impl)));
  }
  return *open;
}

QString TExcelExport::SaveTarget(const QString& folder, const QString& baseName)
{
  xlsx::Package& book = d->require();
  // Only sheets that were changed get their used range rewritten.
  for (auto& [path, sheet] : book.open)
    if (sheet->d->part->changed)
      sheet->d->updateDimension();
  const QByteArray bytes = book.build();

  const QDir dir(folder);
  const QString base = SafeFileName(baseName);
  for (int n = 1;; ++n) {
    // The first try is "base.xlsx", then "base (2).xlsx", "base (3).xlsx" and so on.
    const QString name = n == 1 ? base + QStringLiteral(".xlsx") : QStringLiteral("%1 (%2).xlsx").arg(base).arg(n);
    // A name in use, also by a workbook still open in a spreadsheet program
    // after its file was removed, is passed by.
    if (QFileInfo::exists(dir.filePath(name)) ||
        QFileInfo::exists(dir.filePath(QStringLiteral(".~lock.%1#").arg(name))))
      continue;
    QFile file(dir.filePath(name));
    // NewOnly never overwrites a file, and the new file is readable and writable by its owner
    // only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
      if (QFileInfo::exists(file.fileName()))
        continue;  // taken since the look
      throw EUserInterfaceException(QStringLiteral("Die Arbeitsmappe kann nicht als %1 gespeichert werden: %2")
                                        .arg(file.fileName(), file.errorString()));
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
      const QString why = file.errorString();
      file.close();
      // A partly written file is removed so no broken workbook is left.
      file.remove();
      throw EUserInterfaceException(
          QStringLiteral("Die Arbeitsmappe kann nicht als %1 gespeichert werden: %2").arg(file.fileName(), why));
    }
    return file.fileName();
  }
}

QString TExcelExport::ExportFolder()
{
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Falls back to the home folder when there is no documents location.
  if (documents.isEmpty())
    documents = QDir::homePath();
  const QString folder = documents + QStringLiteral("/Velmora-Exporte");
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(folder))
    throw EUserInterfaceException(QStringLiteral("Der Ordner %1 kann nicht angelegt werden.").arg(folder));
  // The workbooks hold client data: the folder is its owner's alone.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

QString TExcelExport::SafeFileName(const QString& text)
{
  QString name;
  for (const QChar ch : text) {
    // Control characters and the characters that are not allowed in file names on common systems
    // become underscores.
    if (ch.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(ch))
      name += QLatin1Char('_');
    else
      name += ch;
  }
  // simplified() trims and collapses runs of whitespace; leading dots go too so the file is not
  // hidden. Example: "  ..Bericht: A/B " gives "Bericht_ A_B".
  name = name.simplified();
  while (name.startsWith(QLatin1Char('.')))
    name.remove(0, 1);
  constexpr qsizetype maxLength = 120;
  // Cut at 120 UTF-16 units, one fewer when the cut would split a surrogate pair.
  if (name.size() > maxLength)
    name.truncate(name.at(maxLength - 1).isHighSurrogate() ? maxLength - 1 : maxLength);
  // A name left empty falls back to "Export".
  return name.trimmed().isEmpty() ? QStringLiteral("Export") : name.trimmed();
}

void TExcelExport::ShowTarget(const QString& path)
{
  // The file is already saved when this fails; the message says so and gives its path.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
    throw EUserInterfaceException(QStringLiteral("Die Arbeitsmappe wurde als %1 gespeichert, kann aber nicht "
                                                 "geöffnet werden: Für .xlsx-Dateien ist kein Programm eingerichtet.")
                                      .arg(path));
}

/*
 * Collects a report run in memory and writes it in one step. Open creates a QSaveFile and resets
 * the sections and the heading. The Add and BeginSection calls append to the sections. Close
 * passes what was collected to the generator's document() and commits the result, so the target
 * file changes only when both succeed. Most calls run their work inside zal3::guarded and throw
 * zal3::Error with a German message on failure.
 */
#include "Server/Reports/ReportBase.h"

#include <utility>

namespace reports {

// The heading interface is served by this same object, so a reference is added before the pointer
// is handed out; every other interface is left to TObject.
ZResult TReportBase::QueryInterface(const ZGuid& iid, void** object)
{
  if (object && ZGuidEqual(&iid, &IID_IZAL3ReportHeading)) {
    AddRef();
    *object = static_cast<IZAL3ReportHeading*>(this);
    return ZS_OK;
  }
  return TObject::QueryInterface(iid, object);
}

// Open resets the heading, so a heading set before Open is lost; it has to come between Open and
// Close.
ZResult TReportBase::SetHeading(const ZChar* centre, const ZChar* university, const ZChar* program)
{
  return zal3::guarded([&] {
    m_heading.centre = zal3::fromZStr(centre).trimmed();
    m_heading.university = zal3::fromZStr(university).trimmed();
    m_heading.program = zal3::fromZStr(program).trimmed();
  });
}

// Lines and tables go into the last section; an untitled section is created when they come before
// any BeginSection.
Section& TReportBase::current()
{
  if (m_sections.isEmpty())
    m_sections << Section{};
  return m_sections.last();
}

ZResult TReportBase::Open(const ZChar* fileName)
{
  return zal3::guarded([&] {
    const QString path = zal3::fromZStr(fileName);
    // QSaveFile writes to a temporary file and replaces the target only at commit.
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
      throw zal3::Error(ZE_FAIL,
                        QStringLiteral("Der Bericht %1 kann nicht angelegt werden: %2").arg(path, file->errorString()));
    // Only a file that opened replaces the previous one; a failed Open leaves an earlier run and
    // its sections as they were.
    m_file = std::move(file);
    m_sections.clear();
    // A heading belongs to one run; the report is dated when it is begun.
    m_heading = Heading{};
    m_heading.created = QDate::currentDate();
  });
}

ZResult TReportBase::Close()
{
  return zal3::guarded([&] {
    if (!m_file)
      return;
    // The members are taken over before anything can fail, so after Close the object is empty even
    // on failure, and a second Close does nothing.
    std::unique_ptr<QSaveFile> file = std::move(m_file);
    const QList<Section> sections = std::move(m_sections);
    m_sections.clear();
    const Heading heading = std::exchange(m_heading, Heading{});
    const auto failure = [&](const QString& why) {
      return zal3::Error(ZE_FAIL,
                         QStringLiteral("Der Bericht %1 kann nicht gespeichert werden: %2").arg(file->fileName(), why));
    };
    QString why;
    const QByteArray content = document(sections, heading, &why);
    // The generator reports failure only through why; an empty why counts as success even with
    // empty content.
    if (!why.isEmpty())
      throw failure(why);
    file->write(content);
    // If commit fails, the earlier file at the target stays untouched.
    if (!file->commit())
      throw failure(file->errorString());
  });
}

ZResult TReportBase::AddLine(const ZChar* line)
{
  return zal3::guarded([&] { current().items << Item{Item::Kind::Line, zal3::fromZStr(line), {}}; });
}

ZResult TReportBase::BeginSection(const ZChar* title)
{
  return zal3::guarded([&] { m_sections << Section{zal3::fromZStr(title), {}}; });
}

ZResult TReportBase::AddTable(const ZVariant* table, int32_t format, const ZChar* note)
{
  if (!table)
    return ZE_POINTER;
  return zal3::guarded([&] {
    // Only a format equal to kFormatDistribution makes the table a distribution with a chart.
    current().items << Item{
        Item::Kind::Table, {}, tableFromRows(zal3::toQVariant(*table).toList(), format, zal3::fromZStr(note))};
  });
}

ZResult TReportBase::AddFallarbeit(const ZVariant* data)
{
  if (!data)
    return ZE_POINTER;
  return zal3::guarded([&] {
    QString error;
    // Case work goes to the section list directly rather than through current(), because
    // addCaseWork opens or reuses its own section.
    if (!addCaseWork(m_sections, zal3::toQVariant(*data), &error))
      throw zal3::Error(ZE_INVALIDARG, error);
  });
}

ZResult TReportBase::Get_Description(ZStr* text)
{
  return zal3::outText(description(), text);
}

ZResult TReportBase::Get_GUID(ZGuid* clsid)
{
  if (!clsid)
    return ZE_POINTER;
  *clsid = classId();
  return ZS_OK;
}

ZResult TReportBase::Get_FileExtension(ZStr* text)
{
  return zal3::outText(extension(), text);
}

}  // namespace reports

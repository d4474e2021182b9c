#pragma once

#include "Server/Interfaces/ZAL3ReportHeading_TLB.h"
#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Reports/ReportLayout.h"
#include "Server/Runtime/ZAL3Module.h"

#include <QByteArray>
#include <QSaveFile>
#include <memory>

namespace reports {

// What every report generator does alike: collect the sections, lines, tables
// and the case work of a run between Open and Close, together with who hands
// the report over, and at Close replace the target file at once or not at all.
// A generator supplies its identity and the document for what was collected.
class TReportBase : public zal3::TObject<IZAL3Report>, public IZAL3ReportHeading {
public:
  TReportBase() : TObject(IID_IZAL3Report) {}

  ZResult QueryInterface(const ZGuid& iid, void** object) override;
  uint32_t AddRef() override { return TObject::AddRef(); }
  uint32_t Release() override { return TObject::Release(); }
  ZResult SetHeading(const ZChar* centre, const ZChar* university, const ZChar* program) override;

  ZResult AddLine(const ZChar* text) override;
  ZResult BeginSection(const ZChar* title) override;
  ZResult AddTable(const ZVariant* table, int32_t format, const ZChar* note) override;
  ZResult Open(const ZChar* fileName) override;
  ZResult Close() override;
  ZResult Get_Description(ZStr* description) override;
  ZResult Get_GUID(ZGuid* clsid) override;
  ZResult Reserved1() override { return ZE_NOTIMPL; }
  ZResult Get_FileExtension(ZStr* extension) override;
  ZResult Reserved2() override { return ZE_NOTIMPL; }
  ZResult AddFallarbeit(const ZVariant* data) override;

protected:
  virtual QString description() const = 0;
  virtual ZGuid classId() const = 0;
  virtual QString extension() const = 0;
  // The file's content; on failure empty with the reason in why.
  virtual QByteArray document(const QList<Section>& sections, const Heading& heading, QString* why) const = 0;

private:
  Section& current();
  std::unique_ptr<QSaveFile> m_file;
  QList<Section> m_sections;
  Heading m_heading;
};

}  // namespace reports

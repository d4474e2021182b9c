#pragma once

#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Reports/ReportLayout.h"
#include "Server/Runtime/ZAL3Module.h"

#include <QSaveFile>
#include <memory>

// {9D3B6A41-7C2E-4F8B-A1D5-3E6F0B2C8D47}
static const ZGuid CLSID_ZAL3HtmlReport = {0x9D3B6A41, 0x7C2E, 0x4F8B, {0xA1, 0xD5, 0x3E, 0x6F, 0x0B, 0x2C, 0x8D, 0x47}};

// One self-contained HTML file per run: sections as chapters, tables with a
// header row and a label column, distributions also as inline SVG bar charts.
// Readable in any browser and printable.
class TZAL3HtmlReport : public zal3::TObject<IZAL3Report> {
public:
  TZAL3HtmlReport() : TObject(IID_IZAL3Report) {}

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

  // The document for the sections collected so far.
  static QString render(const QList<reports::Section>& sections);

private:
  reports::Section& current();
  std::unique_ptr<QSaveFile> m_file;
  QList<reports::Section> m_sections;
};

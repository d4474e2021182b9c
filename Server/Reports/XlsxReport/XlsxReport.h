#pragma once

#include "Server/Interfaces/ZAL3Report_TLB.h"
#include "Server/Reports/ReportLayout.h"
#include "Server/Runtime/ZAL3Module.h"

#include <QSaveFile>
#include <memory>

// {41A3D0BD-74AD-41AA-AE0D-B052E0D40181}
static const ZGuid CLSID_ZAL3XlsxReport = {0x41A3D0BD, 0x74AD, 0x41AA, {0xAE, 0x0D, 0xB0, 0x52, 0xE0, 0xD4, 0x01, 0x81}};

// An Excel workbook per run: one worksheet per section, tables with a header
// row and a label column and their numbers as numbers, so the results can be
// calculated on; distributions also as bar charts.
class TZAL3XlsxReport : public zal3::TObject<IZAL3Report> {
public:
  TZAL3XlsxReport() : TObject(IID_IZAL3Report) {}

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

  // Writes the workbook for the sections collected so far to path; returns
  // why that failed, empty when it worked.
  static QString write(const QList<reports::Section>& sections, const QString& path);

private:
  reports::Section& current();
  std::unique_ptr<QSaveFile> m_file;
  QList<reports::Section> m_sections;
};

#pragma once

#include "Server/Reports/ReportBase.h"

// {41A3D0BD-74AD-41AA-AE0D-B052E0D40181}
static const ZGuid CLSID_ZAL3XlsxReport = {
    0x41A3D0BD, 0x74AD, 0x41AA, {0xAE, 0x0D, 0xB0, 0x52, 0xE0, 0xD4, 0x01, 0x81}};

// An Excel workbook per run: the title block on the first worksheet, one
// worksheet per section and one per case-work table, tables with their header
// rows and label column frozen and their numbers as numbers, so the results can
// be calculated on; distributions also as bar charts. Every sheet prints on A4
// landscape, one page wide, with the report's title and page numbers.
class TZAL3XlsxReport : public reports::TReportBase {
public:
  // Writes the workbook for the sections collected so far to path; returns
  // why that failed, empty when it worked.
  static QString write(const QList<reports::Section>& sections, const reports::Heading& heading, const QString& path);

protected:
  QString description() const override { return QStringLiteral("Excel-Arbeitsmappe (xlsx)"); }
  ZGuid classId() const override { return CLSID_ZAL3XlsxReport; }
  QString extension() const override { return QStringLiteral("xlsx"); }
  QByteArray document(const QList<reports::Section>& sections, const reports::Heading& heading,
                      QString* why) const override;
};

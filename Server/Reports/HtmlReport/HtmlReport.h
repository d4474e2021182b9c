#pragma once

#include "Server/Reports/ReportBase.h"

// {9D3B6A41-7C2E-4F8B-A1D5-3E6F0B2C8D47}
static const ZGuid CLSID_ZAL3HtmlReport = {
    0x9D3B6A41, 0x7C2E, 0x4F8B, {0xA1, 0xD5, 0x3E, 0x6F, 0x0B, 0x2C, 0x8D, 0x47}};

// One self-contained HTML file per run: a title block, sections as chapters,
// tables with one or two header rows and a label column, distributions also as
// inline SVG bar charts. Readable in any browser and printable on A4 landscape,
// each table with its chart on one page.
class TZAL3HtmlReport : public reports::TReportBase {
public:
  // The document for the sections collected so far.
  static QString render(const QList<reports::Section>& sections, const reports::Heading& heading);

protected:
  QString description() const override { return QStringLiteral("HTML-Bericht (für Browser und Druck)"); }
  ZGuid classId() const override { return CLSID_ZAL3HtmlReport; }
  QString extension() const override { return QStringLiteral("html"); }
  QByteArray document(const QList<reports::Section>& sections, const reports::Heading& heading,
                      QString* why) const override;
};

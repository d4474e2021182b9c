#pragma once

// Reads a written workbook back with an independent reader: openpyxl of the
// system's Python (Debian's python3-openpyxl).

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

namespace test {

// The filled cells of one sheet: value and kind ("s" text, "n" number, "d" date, "f" formula).
struct WorkbookSheet {
  QJsonObject cells;
  QVariant value(const QString& ref) const { return cells[ref].toObject()["v"].toVariant(); }
  QString kind(const QString& ref) const { return cells[ref].toObject()["t"].toString(); }
  bool has(const QString& ref) const { return cells.contains(ref); }
};

// Every sheet of the workbook by name; dates as "yyyy-MM-dd".
inline QMap<QString, WorkbookSheet> readWorkbook(const QString& path)
{
  static const char* const script = R"(
import datetime, json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
plain = lambda v: v.strftime("%Y-%m-%d") if isinstance(v, (datetime.date, datetime.datetime)) else v
print(json.dumps({ws.title: {c.coordinate: {"v": plain(c.value), "t": c.data_type}
                             for row in ws.iter_rows() for c in row if c.value is not None}
                  for ws in book.worksheets}))
)";
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
  if (!python.waitForFinished(-1) || python.exitCode() != 0)
    qFatal("openpyxl on %s: %s", qPrintable(path), python.readAllStandardError().constData());
  QMap<QString, WorkbookSheet> sheets;
  const QJsonObject all = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  for (auto it = all.begin(); it != all.end(); ++it)
    sheets[it.key()] = {it.value().toObject()};
  return sheets;
}

// Keeps a copy of a written workbook for a look when VELMORA_SCREENSHOTS names a folder.
inline void keepWorkbook(const QString& path, const QString& name)
{
  const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOTS");
  if (!folder.isEmpty()) {
    QFile::remove(folder + QLatin1Char('/') + name);
    QFile::copy(path, folder + QLatin1Char('/') + name);
  }
}

}  // namespace test

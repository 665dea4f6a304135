/*
 * Lets outside programs read a file and returns what they saw: ReadBack turns the JSON printed by
 * a Python script into a ReadSheet, and ConvertWithSpreadsheet returns the path of a CSV that
 * ReadBack can then take. Both block until the program ends or the time is up, and report failure
 * as text.
 */
#include "SheetReader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <algorithm>

namespace qzm {

// Rows may differ in length, so the column is checked against its own row. Outside the data a
// default cell of kind 'e' comes back, so a test may ask past the end.
ReadCell ReadSheet::at(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(cells.size())) return {};
  const auto& r = cells[row];
  if (column < 0 || column >= static_cast<int>(r.size())) return {};
  return r[column];
}

ReadSheet ReadBack(const QString& path) {
  ReadSheet sheet;
  QProcess p;
  // The system interpreter: it has the Debian reader modules.
  p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READ_SHEET_PY), path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    sheet.error = QString::fromUtf8(p.readAllStandardError());
    // A time-out or a missing interpreter may leave stderr empty, yet a failure must be told from
    // an empty sheet by its error text.
    if (sheet.error.isEmpty()) sheet.error = QStringLiteral("reader did not finish");
    return sheet;
  }
  const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  sheet.rows = o.value(QStringLiteral("rows")).toInt();
  sheet.columns = o.value(QStringLiteral("cols")).toInt();
  for (const QJsonValue& row : o.value(QStringLiteral("cells")).toArray()) {
    std::vector<ReadCell> cells;
    for (const QJsonValue& v : row.toArray()) {
      // Each cell is a pair of kind and value: ["n", 12.5] fills number, ["t", "abc"] fills text.
      const QJsonArray pair = v.toArray();
      ReadCell cell;
      cell.kind = pair.at(0).toString().toLatin1().at(0);
      if (cell.kind == 'n')
        cell.number = pair.at(1).toDouble();
      else
        cell.text = pair.at(1).toString();
      cells.push_back(cell);
    }
    sheet.cells.push_back(cells);
  }
  for (const QJsonValue& v : o.value(QStringLiteral("merged")).toArray()) {
    const QJsonArray m = v.toArray();
    // The order is first row, last row, first column, last column: [0, 0, 2, 5] is row 0, columns
    // 2 to 5.
    sheet.merged.push_back({m.at(0).toInt(), m.at(1).toInt(), m.at(2).toInt(), m.at(3).toInt()});
  }
  return sheet;
}

QString ConvertWithSpreadsheet(const QString& path, const QString& outDir, QString* error) {
  // A profile of its own, so a test never meets another instance's lock or settings.
  const QString profile = QDir(outDir).filePath(QStringLiteral("profile"));
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + profile,
                                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                      QStringLiteral("--outdir"), outDir, path});
  if (!p.waitForFinished(180000) || p.exitCode() != 0) {
    *error = QStringLiteral("conversion failed: ") + QString::fromUtf8(p.readAll());
    return {};
  }
  // Only the last suffix is replaced: a.b.xls becomes a.b.csv.
  const QString csv = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + ".csv");
  // An exit code of 0 is not taken as proof that a file was written.
  if (!QFileInfo::exists(csv)) {
    *error = QStringLiteral("no CSV written: ") + QString::fromUtf8(p.readAll());
    return {};
  }
  return csv;
}

}  // namespace qzm

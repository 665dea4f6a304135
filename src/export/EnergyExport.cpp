/*
 * Builds the complete file contents in memory, as workbook bytes or CSV text by format, and only
 * then hands them to SaveReplacing, so a table that cannot be encoded never touches the target.
 */
#include "EnergyExport.h"

#include <QFileInfo>

#include "Biff8Workbook.h"
#include "CsvText.h"
#include "SafeSave.h"
#include "core/Sheet.h"

namespace qzm {

ExportFormat ExportFormatOf(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("xls")) return ExportFormat::Xls;
  if (suffix == QLatin1String("csv")) return ExportFormat::Csv;
  return ExportFormat::None;
}

bool ExportSheet(const Sheet& sheet, const QString& path, ExportFormat format, int headerRows,
                 int headerColumns, QString* error) {
  QByteArray bytes;
  if (format == ExportFormat::Xls) {
    bytes = Biff8Workbook(sheet, QStringLiteral("Sheet1"), headerRows, headerColumns);
    // An empty array is how Biff8Workbook reports failure; without this stop an empty file would
    // replace the target.
    if (bytes.isEmpty()) {
      if (error) *error = QStringLiteral("the table is too large for an .xls workbook");
      return false;
    }
  } else if (format == ExportFormat::Csv) {
    bytes = CsvText(sheet);
  } else {
    if (error) *error = QStringLiteral("unknown file type (use .xls or .csv): ") + path;
    return false;
  }
  return SaveReplacing(path, bytes, error);
}

}  // namespace qzm

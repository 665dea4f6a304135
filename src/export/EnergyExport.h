#pragma once
// Writes a table (the energy list) to a workbook or CSV file, replacing the target only
// once the new file is complete.

#include <QString>

namespace qzm {

class Sheet;

enum class ExportFormat { None, Xls, Csv };

// By the file name's extension (either case): .xls or .csv; anything else is None.
ExportFormat ExportFormatOf(const QString& path);

// The header rows and fixed columns stay in view in the workbook. False with the reason in
// *error; the existing file is then unchanged.
bool ExportSheet(const Sheet& sheet, const QString& path, ExportFormat format, int headerRows,
                 int headerColumns, QString* error);

}  // namespace qzm

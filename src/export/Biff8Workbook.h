#pragma once
// An Excel 97-2003 workbook (BIFF8) of one worksheet: texts in the shared string table
// (Unicode), numbers as numbers (RK and MULRK where exact, NUMBER otherwise), merged
// ranges, column widths, bold centred header rows and frozen header rows and columns.

#include <QByteArray>
#include <QString>

namespace qzm {

class Sheet;

// The workbook stream (without its container). headerRows and headerColumns are frozen.
QByteArray Biff8WorkbookStream(const Sheet& sheet, const QString& sheetName, int headerRows,
                               int headerColumns);

// The complete .xls file; empty when the sheet is too large for the file layout used
// (more than 65536 rows, 256 columns or about 6.8 MB).
QByteArray Biff8Workbook(const Sheet& sheet, const QString& sheetName, int headerRows = 0,
                         int headerColumns = 0);

}  // namespace qzm

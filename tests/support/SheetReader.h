#pragma once
// Reads an exported file back through real readers: .xls through xlrd, .csv through Python's
// csv module, and either through the spreadsheet program in headless mode (converted to
// CSV). The tests compare what those readers see with what was written.

#include <QString>

#include <vector>

namespace qzm {

struct ReadCell {
  char kind = 'e';  // 'e' empty, 't' text, 'n' number
  QString text;     // text cells
  double number = 0;
};

struct ReadRange {
  int firstRow, lastRow, firstColumn, lastColumn;
  bool operator==(const ReadRange&) const = default;
};

struct ReadSheet {
  int rows = 0;
  int columns = 0;
  std::vector<std::vector<ReadCell>> cells;
  std::vector<ReadRange> merged;  // sorted
  QString error;                  // set when the reader failed

  ReadCell at(int row, int column) const;
};

ReadSheet ReadBack(const QString& path);

// Converts a workbook to CSV (UTF-8) with the spreadsheet program; the path of the CSV
// file, or an empty text with the reason in *error.
QString ConvertWithSpreadsheet(const QString& path, const QString& outDir, QString* error);

}  // namespace qzm

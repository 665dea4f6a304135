#pragma once
// A table of cells as the windows show it and the writers store it: a rectangle of empty, text and
// number cells, the ranges shown as one merged cell, the alignment of each cell and the column
// widths.

#include <QList>
#include <QString>
#include <QVector>

namespace qzm {

struct SheetCell {
  enum Kind { Empty, Text, Number };
  Kind kind = Empty;
  QString text;       // Text: the text; Number: the text as shown
  double number = 0;  // Number only
  bool centred = false;
};

struct SheetMerge {
  int firstRow = 0;
  int lastRow = 0;
  int firstColumn = 0;
  int lastColumn = 0;
};

class Sheet {
 public:
  Sheet(int rows, int columns);

  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const SheetCell& at(int row, int column) const { return cells_[row * columns_ + column]; }
  SheetCell& at(int row, int column) { return cells_[row * columns_ + column]; }

  void setText(int row, int column, const QString& text, bool centred = false);
  void setNumber(int row, int column, double value, const QString& shown, bool centred = false);

  QList<SheetMerge> merges;
  // Width of each column in characters (0: the reader's default).
  QVector<int> widths;

 private:
  int rows_;
  int columns_;
  QVector<SheetCell> cells_;
};

}  // namespace qzm

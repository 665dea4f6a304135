/*
 * Builds a grid of fixed size whose cells lie row after row in one vector and start out empty;
 * each setter overwrites every field of its cell, so nothing of earlier content remains.
 */
#include "Sheet.h"

namespace qzm {

Sheet::Sheet(int rows, int columns)
    : widths(columns, 0), rows_(rows), columns_(columns), cells_(rows * columns) {}

void Sheet::setText(int row, int column, const QString& text, bool centred) {
  SheetCell& c = at(row, column);
  c.kind = SheetCell::Text;
  c.text = text;
  c.number = 0;
  c.centred = centred;
}

void Sheet::setNumber(int row, int column, double value, const QString& shown, bool centred) {
  SheetCell& c = at(row, column);
  c.kind = SheetCell::Number;
  c.text = shown;
  c.number = value;
  c.centred = centred;
}

}  // namespace qzm

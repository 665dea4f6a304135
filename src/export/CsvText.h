#pragma once
// A sheet as comma-separated text: UTF-8 with a byte-order mark (so spreadsheet programs
// read Chinese captions right), one line per row ending in CR LF, every cell as shown,
// fields quoted when they hold a comma, a quote or a line break. A merged range keeps its
// text in its top-left cell. A text a spreadsheet would read as another number (an inverter ID
// such as 8E01) is written as ="8E01".

#include <QByteArray>

namespace qzm {

class Sheet;

QByteArray CsvText(const Sheet& sheet);

}  // namespace qzm

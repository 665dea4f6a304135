#pragma once
// The numbered interface texts 1..444 in English, simplified and traditional Chinese, and the
// station's own texts from 1001 on, read the same way.

#include <QString>

namespace qzm::TextTable {

// Wording of number n for a language index: 0 or 1 English, 2 simplified Chinese,
// 3 traditional Chinese; any other index, or a number without a wording, gives "".
QString text(int n, int language);

}  // namespace qzm::TextTable

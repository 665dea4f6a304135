#pragma once
// The numbered interface texts 1..444 in English, simplified and traditional Chinese, and the
// station's own texts from 1001 on, read the same way.

#include <QString>

#include <utility>
#include <vector>

namespace qzm::TextTable {

// Wording of number n for a language index: 0 or 1 English, 2 simplified Chinese,
// 3 traditional Chinese; any other index, or a number without a wording, gives "".
QString text(int n, int language);

// `text` with every placeholder ("f%", "e%", ...) replaced by its value in one pass, so a
// value holding something that looks like a placeholder stays as it is.
QString fill(const QString& text, const std::vector<std::pair<QString, QString>>& values);

}  // namespace qzm::TextTable

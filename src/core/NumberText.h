#pragma once
// Numbers as the panels, tiles and tables write them.

#include <QString>

namespace qzm {

// Shortest decimal form: up to 15 significant digits, no trailing zeros, "." as separator.
QString Written(double x);

}  // namespace qzm

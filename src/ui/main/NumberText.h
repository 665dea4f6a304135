#pragma once
// Numbers as the panels and tiles write them.

#include <QString>

namespace qzm {

// Shortest decimal form: up to 15 significant digits, no trailing zeros, "." as separator.
QString Written(double x);

}  // namespace qzm

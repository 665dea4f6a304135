#include "TextTable.h"

namespace qzm::TextTable {

// Placeholder until the table data lands.
QString text(int, int) { return {}; }

}  // namespace qzm::TextTable

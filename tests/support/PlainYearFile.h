#pragma once
// A year file as an earlier installation or a restored backup leaves it: only the two history
// tables, with no key, index, per-day table or trigger.

#include <QString>

namespace qzm {

// Creates `path` (which must not exist) from the plain table definitions.
bool CreatePlainYearFile(const QString& path, QString* error);

}  // namespace qzm

#pragma once
// Readable failure messages: gtest prints a QString as its text in quotes instead of bytes,
// and a command outcome by its name.

#include <QString>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

#include "core/CommandOutcome.h"

namespace qzm {
inline void PrintTo(CommandOutcome outcome, std::ostream* os) {
  static const char* const names[] = {"Queued",  "NotConnected", "OutsideHours",
                                      "Invalid", "Busy",         "Refused"};
  *os << names[static_cast<int>(outcome)];
}
}  // namespace qzm

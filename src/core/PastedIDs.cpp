/*
 * Judges pasted text line by line, writing accepted and invalid lines into its own copy of the ID
 * column so that later lines are checked against them.
 */
#include "PastedIDs.h"

#include "PlantState.h"

#include <QStringList>

namespace qzm {

namespace {

// Row (1-based) other than `row` whose ID is `id`, 0 if none.
int otherRowWith(const std::vector<QString>& column, const QString& id, int row) {
  for (int i = 1; i <= static_cast<int>(column.size()); ++i)
    if (i != row && column[static_cast<std::size_t>(i - 1)].trimmed().toUpper() == id) return i;
  return 0;
}

}  // namespace

PastedList PlacePastedIDs(const QString& text, std::vector<QString> column, int firstRow) {
  PastedList list;
  const int rows = static_cast<int>(column.size());
  int row = firstRow;
  for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty()) continue;
    PastedID pasted;
    pasted.line = line;
    const QString id = line.toUpper();
    // Tested before the room, so a listed ID past the last row still counts as a duplicate. The
    // target row is exempt: pasting an ID over itself is accepted.
    if (const int other = otherRowWith(column, id, row)) {
      pasted.kind = PastedID::Duplicate;
      pasted.row = other;
    } else if (row > rows) {
      pasted.kind = PastedID::NoRoom;
    } else {
      pasted.row = row;
      QString& cell = column[static_cast<std::size_t>(row - 1)];
      if (IsValidInverterID(id)) {
        pasted.kind = PastedID::Accepted;
        pasted.id = id;
        cell = id;
      } else {
        pasted.kind = PastedID::Invalid;
        cell = line;
      }
      // Only a filled row moves on: 41AB, 41ab and 41AC pasted into empty rows from row 1 fill
      // rows 1 and 2, and nextRow is 3.
      ++row;
    }
    list.lines.push_back(pasted);
  }
  list.nextRow = row;
  return list;
}

}  // namespace qzm

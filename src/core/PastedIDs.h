#pragma once
// A list of inverter IDs pasted into the inverter list, one per line, placed into the ID
// column from a row down. Pure, so the page only shows what this decides.

#include <QString>

#include <vector>

namespace qzm {

struct PastedID {
  enum Kind {
    Accepted,   // a valid ID, listed upper case in `row`
    Invalid,    // no valid ID: kept as typed in `row`, for the save to refuse
    Duplicate,  // already listed: `row` is the row that holds it; the line is left out
    NoRoom,     // past the last row: left out
  };
  Kind kind = Accepted;
  QString line;  // the line as pasted, without surrounding blanks
  QString id;    // Accepted: the ID as listed
  int row = 0;
};

struct PastedList {
  std::vector<PastedID> lines;  // one per non-blank line, in the text's order
  int nextRow = 1;              // the row after the last one filled
};

// `column`: the ID column as it stands, row 1 at index 0. Blank lines are skipped; a line
// is a duplicate when another row already holds it (upper case, without blanks), counting
// the rows this paste fills before it.
PastedList PlacePastedIDs(const QString& text, std::vector<QString> column, int firstRow);

}  // namespace qzm

// A pasted list of IDs: every ID accepted is a valid inverter ID in upper case, none is
// accepted twice nor beside a row already holding it, the accepted IDs appear in the text in
// that order, and the rows filled are consecutive from the current row.
#include "core/PastedIDs.h"
#include "core/PlantState.h"
#include "fuzz/support/FuzzCheck.h"

#include <QSet>

#include <cstdint>

using namespace qzm;

namespace {

constexpr int kRows = 999;  // the rows of the inverter list

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the current row and how many rows already hold IDs (the first
  // lines of the text, the rest is what is pasted), so pastes run into full lists too.
  if (size == 0) return 0;
  const int firstRow = 1 + (data[0] % 16) * 64;
  const QString all =
      QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const qsizetype split = all.indexOf(QLatin1Char('\f'));
  const QString listed = split < 0 ? QString() : all.left(split);
  const QString text = split < 0 ? all : all.mid(split + 1);

  std::vector<QString> column(kRows);
  const QStringList before = listed.split(QLatin1Char('\n'));
  for (int i = 0; i < before.size() && i < kRows; ++i)
    column[static_cast<std::size_t>(i)] = before[i];

  const PastedList pasted = PlacePastedIDs(text, column, firstRow);
  QSet<QString> accepted;
  qsizetype at = 0;
  int row = firstRow;
  for (const PastedID& p : pasted.lines) {
    FUZZ_CHECK(!p.line.isEmpty() && p.line == p.line.trimmed(), "a line is kept trimmed");
    const qsizetype found = text.indexOf(p.line, at);
    FUZZ_CHECK(found >= 0, "the lines appear in the text in that order");
    at = found + p.line.size();
    if (p.kind == PastedID::Accepted || p.kind == PastedID::Invalid) {
      FUZZ_CHECK(p.row == row && row <= kRows, "the rows filled follow each other");
      ++row;
    }
    if (p.kind != PastedID::Accepted) continue;
    FUZZ_CHECK(IsValidInverterID(p.id) && p.id == p.id.toUpper() && p.id == p.line.toUpper(),
               "an accepted ID is a valid ID, upper case");
    FUZZ_CHECK(!accepted.contains(p.id), "no ID is accepted twice");
    accepted.insert(p.id);
  }
  FUZZ_CHECK(pasted.nextRow == row, "the next row follows the last one filled");
  // Rows the paste leaves as they were hold none of the IDs it accepted.
  for (int r = 1; r <= kRows; ++r)
    if (r < firstRow || r >= pasted.nextRow)
      FUZZ_CHECK(!accepted.contains(column[static_cast<std::size_t>(r - 1)].trimmed().toUpper()),
                 "no ID is accepted beside a row that holds it");
  return 0;
}

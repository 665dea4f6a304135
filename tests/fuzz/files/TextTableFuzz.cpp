// A text table never crashes its reading. Every row read comes from one line of the file,
// with the number, name and wordings that line holds; reading the same file twice gives the
// same rows and the same messages.
#include "core/TextTableFile.h"
#include "fuzz/support/FuzzCheck.h"

#include <QList>

#include <cstdint>

using namespace qzm::TextTable;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const TextFile file = ParseTextFile(content);
  // Splitting gives at least one item, even for empty content, and a closing newline adds an empty
  // last one: "a\n" counts as 2 lines.
  const QList<QByteArray> lines = content.split('\n');
  int previous = 0;
  for (const TextRow& row : file.rows) {
    // Row lines count from 1. Starting from 0 and demanding a strict rise means no line yields two
    // rows, and the upper bound keeps the index below inside the list.
    FUZZ_CHECK(row.line > previous && row.line <= lines.size(), "rows come in line order");
    previous = row.line;
    QByteArray line = lines[row.line - 1];
    if (line.endsWith('\r')) line.chop(1);
    QList<QByteArray> fields = line.split('\t');
    FUZZ_CHECK(fields.size() == 4 || fields.size() == 5, "a row has 4 or 5 fields");
    bool ok = false;
    FUZZ_CHECK(fields[0].toInt(&ok) == row.number && ok, "the number is the line's");
    // takeAt also removes the name, so the three wordings sit at fields 1 to 3 whether the line
    // had 4 fields or 5.
    if (fields.size() == 5)
      FUZZ_CHECK(QString::fromUtf8(fields.takeAt(1)) == row.name, "the name is the line's");
    else
      FUZZ_CHECK(row.name.isEmpty(), "a line without a name gives none");
    for (int k = 0; k < 3; ++k) {
      const QByteArray& field = fields[k + 1];
      // The length test rules out a lone quote, which would pass as both the opening and the
      // closing one.
      FUZZ_CHECK(field.size() >= 2 && field.startsWith('"') && field.endsWith('"'),
                 "a wording is quoted");
      // Only the outer pair of quotes is dropped; quotes inside stay, so "a"b" must read as a"b.
      FUZZ_CHECK(row.wording[static_cast<std::size_t>(k)] ==
                     QString::fromUtf8(field.mid(1, field.size() - 2)),
                 "the wording is the line's");
    }
  }
  FUZZ_CHECK(file.rows.size() + file.errors.size() <= lines.size(), "one row or message a line");

  const TextFile again = ParseTextFile(content);
  // Equal row counts are established first because the loop below indexes both lists with the same
  // i.
  FUZZ_CHECK(again.errors == file.errors && again.rows.size() == file.rows.size(),
             "reading twice gives the same");
  for (qsizetype i = 0; i < file.rows.size(); ++i) {
    const TextRow &a = file.rows[i], &b = again.rows[i];
    FUZZ_CHECK(
        a.number == b.number && a.name == b.name && a.line == b.line && a.wording == b.wording,
        "reading twice gives the same rows");
  }
  return 0;
}

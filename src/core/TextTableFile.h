#pragma once
// Reading of the interface text files (texts/texts.tsv, the numbered table, and
// texts/station.tsv, the station's own texts numbered from 1001): one line per number,
// "n<TAB>[Name<TAB>]\"English\"<TAB>\"simplified\"<TAB>\"traditional\"", '#' lines are
// comments. The name, given to the texts the code uses, becomes the constant Txt::Name at build
// time (texts/TextNames.cmake); here it is only checked. Each wording is everything between its
// field's first and last double quote, so leading and trailing blanks survive editors and
// nothing needs escaping.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qzm::TextTable {

inline constexpr int kFirstText = 1;
inline constexpr int kLastText = 444;
// The station's own texts (guidance the numbered table has no wording for) keep clear of
// the table's numbers, so the table can stay exactly as it is.
inline constexpr int kFirstOwnText = 1001;
inline constexpr int kLastOwnText = 1999;

struct TextRow {
  int number = 0;
  QString name;                    // the code's name of the text; empty if the code has none
  int line = 0;                    // 1-based line in the file, for messages
  std::array<QString, 3> wording;  // English, simplified Chinese, traditional Chinese
};

struct TextFile {
  QList<TextRow> rows;  // in file order; malformed lines are left out
  QStringList errors;   // one message per malformed line
};

// Splits the UTF-8 file content into rows. Never throws; problems go to errors.
TextFile ParseTextFile(const QByteArray& content);

// The text files compiled into the program: the numbered table and the station's own texts.
QByteArray BuiltInTextFile();
QByteArray BuiltInOwnTextFile();

}  // namespace qzm::TextTable

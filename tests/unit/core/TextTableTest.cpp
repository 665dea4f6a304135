/*
 * Pins the wordings of the text table, the rules of its lookup and the format of its files. The
 * TextTable tests call text(number, language), directly or through LangText, and compare exact
 * strings. The TextTableFile tests hand raw bytes to ParseTextFile and check the rows and error
 * messages that come back. Both ways meet in the last test, where each wording parsed from the
 * station's own file must equal what the lookup returns for the same number and language.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/SharedState.h"
#include "core/TextTable.h"
#include "core/TextTableFile.h"
#include "core/Texts.h"
#include "support/QtPrinters.h"

using namespace qzm;
using TextTable::text;

namespace {

// These values are the language argument of text(), and less one they index the three wordings of
// a parsed row: kTraditional reads wording[2]. Language 0 has no constant here, as it falls back
// to English.
constexpr int kEnglish = 1, kSimplified = 2, kTraditional = 3;

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

// Rows whose wording in all three languages is fixed elsewhere in the system
// (captions composed from them, status words compared by the screens).
TEST(TextTable, FixedRowsInAllLanguages) {
  // The comparison is exact, so the blank that ends "Status " and "Fault " is part of the expected
  // wording, and trimming it in the table fails here.
  const struct {
    int n;
    const char* english;
    const char* simplified;
    const char* traditional;
  } rows[] = {
      {4, "System Message", "提示", "提示"},
      {16, "Status ", "状态", "狀態"},
      {167, "System haven’t online, please perform the operation after on-line",
       "系统还未联机，请联机后再执行本操作!", "系統還未聯機，請聯機後再執行本操作!"},
      {228, "On", "正常", "正常"},
      {229, "Off", "关闭", "關閉"},
      {230, "Fault ", "故障", "故障"},
      {231, "Null", "置空", "置空"},
      {278, "On", "开机", "開機"},
      {292, "Today", "本日发电", "本日發電"},
      {325, "Ton", "吨", "噸"},
      {326, "kWh", "kWh", "kWh"},
      {333, "Current Select Num.:", "当前选择编号:", "當前選擇編號:"},
      {343, "Power Adj.:", "功率调节:", "功率調節:"},
      {345, "All Micro inverters runs normal...", "系统中所有逆变器运行正常...",
       "系統中所有逆變器運行正常..."},
      {392, "Total:", "今日电量:", "今日電量:"},
      {393, "Power:", "实时功率:", "實時功率:"},
      {202, "!", "!", "!"},
      {209, "!", "!", "!"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(text(r.n, kEnglish), U(r.english)) << r.n;
    EXPECT_EQ(text(r.n, kSimplified), U(r.simplified)) << r.n;
    EXPECT_EQ(text(r.n, kTraditional), U(r.traditional)) << r.n;
  }
}

// Simplified wordings other screens build on: the fault-tab caption is
// 330 + count + 331, and the plant panel's year row is captioned with 294.
TEST(TextTable, SimplifiedWordingsUsedInCaptions) {
  // With a count of 3 the Simplified caption reads 系统已有3台逆变器无法连接,请及时检查... Both halves have to fit
  // around the number, so neither can be reworded alone.
  EXPECT_EQ(text(330, kSimplified), U("系统已有"));
  EXPECT_EQ(text(330, kTraditional), U("系統已有"));
  EXPECT_EQ(text(331, kSimplified), U("台逆变器无法连接,请及时检查..."));
  EXPECT_EQ(text(294, kSimplified), U("本年发电"));
  // In English the caption starts with the count.
  EXPECT_EQ(text(330, kEnglish) + "3" + text(331, kEnglish),
            U("3 inverters disconnected,please check..."));
}

// An unknown number or language gives an empty string rather than a failure. An empty result does
// not prove a number is out of range, though: row 13 lies inside it and is empty in every
// language.
TEST(TextTable, LanguageIndexAndNumberRange) {
  for (int language = 0; language <= 3; ++language) EXPECT_EQ(text(13, language), "") << language;

  // 0 (System, when not yet resolved) reads as English.
  for (int n : {1, 36, 273, 444}) EXPECT_EQ(text(n, 0), text(n, kEnglish)) << n;

  // Row 7 has to be filled, and to differ between languages, before the next loop means anything:
  // its empty results then come from the bad language index and not from an empty row.
  EXPECT_FALSE(text(7, kSimplified).isEmpty());
  EXPECT_NE(text(7, kSimplified), text(7, kEnglish));
  for (int language : {-1, 4, 5, 100}) EXPECT_EQ(text(7, language), "") << language;

  // 0 and 445 lie directly outside the valid numbers 1 to 444, whose two ends are read below to
  // catch a bound that is off by one.
  for (int n : {-1, 0, 445, 1000}) {
    for (int language = 0; language <= 3; ++language)
      EXPECT_EQ(text(n, language), "") << n << "/" << language;
  }
  EXPECT_EQ(text(1, kEnglish), "Month");
  EXPECT_EQ(text(444, kEnglish), "AC Current Chart");
}

// LangText takes the language from the state on each call, so a new iLanguage shows in the very
// next text. An index without a language, here 5, gives an empty string as text() does.
TEST(TextTable, LangTextFollowsCurrentLanguage) {
  SharedState state;
  state.iLanguage = kEnglish;
  EXPECT_EQ(LangText(state, Txt::StatusOff), "Off");
  state.iLanguage = kSimplified;
  EXPECT_EQ(LangText(state, Txt::StatusOff), U("关闭"));
  state.iLanguage = kTraditional;
  EXPECT_EQ(LangText(state, Txt::StatusOff), U("關閉"));
  state.iLanguage = 5;
  EXPECT_EQ(LangText(state, Txt::StatusOff), "");
}

// English wordings that an editor or a "tidy-up" would easily damage.
TEST(TextTable, EnglishWordingsKeptExactly) {
  const struct {
    int n;
    const char* english;
  } rows[] = {
      {9, "disconnect "},
      {36, "Continue display  "},
      {39, "Are you sure to change  the user?"},
      {44, " data!"},
      {48, "Devices disconnected…"},
      {49, "The system is in the night  automaticlly stop mode and can not open data collection!"},
      {71, "Succeeded to open inverter"},
      {91, " ZEL-Modem"},
      {99, "Press “Yes” to ignore, “No” to test again after solve the problem"},
      {107,
       "Updatad began to end coding, test is not successful even if only one is not "
       "connected ."},
      {150, "Not found the historical records date base, please check! "},
      {156, "System can‘t open."},
      {159, "Online testing is running, Please wait a moment！"},
      {210, " Failure of  collector online test, please check."},
      {230, "Fault "},
      {250, "Bard rate is not correct,  please enter again."},
      {269, "Aministrator can't be delete."},
      {273, "&Language"},
      {311, "Modem && Inverter Setup"},
      {324, "Save&&Connect"},
      {369, "&Daliy Chart Time Axes:"},
      {383, "The file is exist,recover？"},
      {384, "Pr&otocol:"},
      {404, "Modem & Inverter list save succeed!"},
      {407, "Clear Logs(&D)"},
  };
  // Misspellings, doubled blanks and full-width marks are compared as they stand, so a correction
  // in the table must be made in this list too.
  for (const auto& r : rows) EXPECT_EQ(text(r.n, kEnglish), U(r.english)) << r.n;
}

TEST(TextTable, EveryEnglishWordingIsTranslated) {
  // These rows must stay empty in English, so a row that gains a wording has to leave the list.
  // Their Chinese is not checked here, and it may be filled: 330 has text in both Chinese forms.
  const QList<int> withoutEnglish = {13,  87,  118, 122, 124, 125, 126,
                                     127, 152, 212, 213, 236, 237, 330};
  for (int n = TextTable::kFirstText; n <= TextTable::kLastText; ++n) {
    if (withoutEnglish.contains(n)) {
      EXPECT_EQ(text(n, kEnglish), "") << n;
      continue;
    }
    EXPECT_FALSE(text(n, kEnglish).isEmpty()) << n;
    EXPECT_FALSE(text(n, kSimplified).isEmpty()) << n;
    EXPECT_FALSE(text(n, kTraditional).isEmpty()) << n;
  }
}

// A caption with a keyboard accelerator keeps it in Chinese as "(&X)", and the
// placeholders the task labels replace survive translation.
TEST(TextTable, AcceleratorsAndPlaceholdersSurviveTranslation) {
  // Matches a single & directly before a letter. "Pr&otocol:" captures o, while the & in "Modem &
  // Inverter" is followed by a blank and does not match.
  static const QRegularExpression accelerator(QStringLiteral("(?<!&)&([A-Za-z])"));
  for (int n = TextTable::kFirstText; n <= TextTable::kLastText; ++n) {
    // A doubled && stands for a literal ampersand in a Qt caption, so the pairs go first. What is
    // left of "Save&&Connect" has no accelerator, and the row is skipped.
    const QString english = text(n, kEnglish).replace(QStringLiteral("&&"), QString());
    const QRegularExpressionMatch m = accelerator.match(english);
    if (!m.hasMatch()) continue;
    // The key is upper-cased because the Chinese captions show it as a capital: the o of
    // "Pr&otocol:" is looked for as "(&O)".
    const QString mark = "(&" + m.captured(1).toUpper() + ")";
    EXPECT_TRUE(text(n, kSimplified).contains(mark)) << n << " " << qPrintable(mark);
    EXPECT_TRUE(text(n, kTraditional).contains(mark)) << n << " " << qPrintable(mark);
  }
  for (int language : {kSimplified, kTraditional}) {
    EXPECT_TRUE(text(354, language).contains("n%")) << language;
    EXPECT_TRUE(text(355, language).contains("t%")) << language;
  }
}

TEST(TextTableFile, BuiltInFileIsCompleteAndClean) {
  const QByteArray raw = TextTable::BuiltInTextFile();
  ASSERT_FALSE(raw.isEmpty());
  // Checked on the raw bytes because the parser accepts a Windows line end, so a stray carriage
  // return there would not show up in the parsed rows.
  EXPECT_FALSE(raw.contains('\r'));
  EXPECT_FALSE(raw.startsWith("\xEF\xBB\xBF"));

  const TextTable::TextFile file = TextTable::ParseTextFile(raw);
  EXPECT_TRUE(file.errors.isEmpty()) << qPrintable(file.errors.join('\n'));
  // Together with the check that row i has number i + 1, this count rules out gaps, duplicates and
  // rows out of order.
  ASSERT_EQ(file.rows.size(), TextTable::kLastText);
  for (int i = 0; i < file.rows.size(); ++i) {
    const TextTable::TextRow& row = file.rows[i];
    EXPECT_EQ(row.number, i + 1) << "line " << row.line;
    for (const QString& wording : row.wording) {
      for (QChar c : wording) {
        // Catches characters that cannot be seen in an editor, such as a zero width space, and
        // U+FFFD, which decoding puts in place of invalid UTF-8.
        const bool control = c.category() == QChar::Other_Control ||
                             c.category() == QChar::Other_Format ||
                             c == QChar::ReplacementCharacter;
        EXPECT_FALSE(control) << "line " << row.line << " U+" << std::hex << unsigned(c.unicode());
      }
    }
  }
}

TEST(TextTableFile, ParsesAndRejectsLines) {
  const QByteArray content =
      "# comment\n"
      "\n"
      "1\t\" lead and trail \"\t\"\"\t\"x\"\n"
      "2\t\"say \"hi\" && bye\"\t\"\"\"\t\"a\"\n"
      "3\t\"three fields\"\t\"b\"\n"
      "four\t\"a\"\t\"b\"\t\"c\"\n"
      "5\tunquoted\t\"b\"\t\"c\"\n"
      "6\t\"a\"\t\"b\"\t\"c\"\t\"extra\"\n"
      "7\t\"\t\"b\"\t\"c\"\n"
      "10\tnot a name\t\"a\"\t\"b\"\t\"c\"\n"
      "11\tTwoWords\t\"a\"\t\"b\"\t\"c\"\n"
      "8\t\"last\"\t\"b\"\t\"c\"\r\n"  // a Windows line end
      "9\t\"a\"\t\"b\"\t\"c\"";        // no final newline
  const TextTable::TextFile file = TextTable::ParseTextFile(content);

  // Rows keep the order of the file and are not sorted: 1, 2, 11, 8, 9.
  ASSERT_EQ(file.rows.size(), 5);
  EXPECT_EQ(file.rows[0].number, 1);
  // The name is an optional second field without quotes. Row 1 leaves it out and gets an empty
  // name, row 11 has it.
  EXPECT_EQ(file.rows[0].name, "");
  EXPECT_EQ(file.rows[0].wording[0], " lead and trail ");
  EXPECT_EQ(file.rows[0].wording[1], "");
  // Only the outermost quotes are taken off and there is no escaping: inner quotes and && come
  // through unchanged, and a field of three quotes yields one.
  EXPECT_EQ(file.rows[1].wording[0], "say \"hi\" && bye");
  EXPECT_EQ(file.rows[1].wording[1], "\"");
  EXPECT_EQ(file.rows[2].number, 11);
  EXPECT_EQ(file.rows[2].name, "TwoWords");
  EXPECT_EQ(file.rows[2].wording[0], "a");
  EXPECT_EQ(file.rows[3].number, 8);
  EXPECT_EQ(file.rows[3].line, 12);
  // The last field of the line ended by \r\n, so a carriage return left in place would show up
  // here.
  EXPECT_EQ(file.rows[3].wording[2], "c");
  EXPECT_EQ(file.rows[4].number, 9);

  // Lines 5..10 are malformed: wrong field count, bad number, missing quotes, a quoted field
  // where the name goes, a lone quote, a name that is not CamelCase. Each is named by its line.
  ASSERT_EQ(file.errors.size(), 6) << qPrintable(file.errors.join('\n'));
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(file.errors[i].startsWith(QStringLiteral("line %1:").arg(i + 5))) << i;
}

// The station's own texts: a clean file, numbers in their own range, every number worded in
// all three languages and read through the same lookup as the table.
TEST(TextTableFile, OwnTextsAreCompleteAndReadLikeTheTable) {
  const QByteArray raw = TextTable::BuiltInOwnTextFile();
  ASSERT_FALSE(raw.isEmpty());
  EXPECT_FALSE(raw.contains('\r'));
  const TextTable::TextFile file = TextTable::ParseTextFile(raw);
  EXPECT_TRUE(file.errors.isEmpty()) << qPrintable(file.errors.join('\n'));
  ASSERT_FALSE(file.rows.isEmpty());
  QList<int> numbers;
  for (const TextTable::TextRow& row : file.rows) {
    EXPECT_GE(row.number, TextTable::kFirstOwnText) << "line " << row.line;
    EXPECT_LE(row.number, TextTable::kLastOwnText) << "line " << row.line;
    // Unlike the main table, these rows are not required to be numbered without gaps, so
    // duplicates have to be looked for one by one.
    EXPECT_FALSE(numbers.contains(row.number)) << "line " << row.line;
    numbers << row.number;
    for (int language : {kEnglish, kSimplified, kTraditional}) {
      EXPECT_FALSE(row.wording[language - 1].isEmpty()) << row.number << "/" << language;
      // Compares the parsed file with the lookup, so a row that parses well but is not reachable
      // through text() fails.
      EXPECT_EQ(text(row.number, language), row.wording[language - 1]) << row.number;
    }
  }
  // Own texts follow the table's rules at the edges as well: language 0 reads as English, and a
  // number past the last one is empty.
  EXPECT_EQ(text(1001, 0), text(1001, kEnglish));
  EXPECT_EQ(text(TextTable::kLastOwnText + 1, kEnglish), "");
}

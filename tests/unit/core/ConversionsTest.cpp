/*
 * Checks conversions between binary, hex, decimal, fixed-point, power, time and language values,
 * mostly by running tables of inputs and expected results through small loops. The input is
 * streamed into many of the checks, so a failure names its row. Functions with an ok flag are
 * tested on both the returned value and the flag, because an empty text or 0 can also be a valid
 * result. Most calls depend on their arguments alone; the status texts also read a SharedState.
 */
#include "core/Conversions.h"
#include "core/Language.h"
#include "core/Texts.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace qzm;

TEST(Conversions, BinaryAndHexText) {
  // Empty text reads as 0 but stays empty in hex, while "0" gives "0". A character other than 1
  // counts as a zero bit and keeps its place: "1x1" is 4 + 0 + 1 = 5.
  const struct {
    const char* bin;
    int value;
    const char* hex;
  } cases[] = {
      {"", 0, ""},         {"0", 0, "0"},   {"1010", 10, "A"},
      {"11111", 31, "1F"}, {"1x1", 5, "5"}, {"100000000", 256, "100"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BinToInt(c.bin), c.value) << c.bin;
    EXPECT_EQ(BinToHex(c.bin), c.hex) << c.bin;
  }
  EXPECT_EQ(BinToInt(QString(32, u'1')), -1);  // wraps like a 32-bit integer

  // Leading zeros are dropped, so "00" leaves nothing and "0A" loses four of its eight bits. The
  // invalid G adds no set bit, which leaves "1" for "G1".
  const struct {
    const char* hex;
    const char* bin;
  } toBin[] = {{"00", ""}, {"0A", "1010"}, {"ff", "11111111"}, {"G1", "1"}, {"", ""}};
  for (const auto& c : toBin) EXPECT_EQ(HexToBin(c.hex), c.bin) << c.hex;

  // Zero and negative numbers give empty texts and still count as success. A caller has to read
  // ok, not the emptiness of the text, to detect bad input.
  const struct {
    const char* dec;
    const char* bin;
    const char* hex;
  } fromDec[] = {{"0", "", ""}, {"5", "101", "5"}, {"100", "1100100", "64"}, {"-3", "", ""}};
  for (const auto& c : fromDec) {
    // Starts at the opposite of the expected value, so the check also proves that the call wrote
    // the flag.
    bool ok = false;
    EXPECT_EQ(IntToBin(c.dec, &ok), c.bin) << c.dec;
    EXPECT_TRUE(ok);
    EXPECT_EQ(IntTextToHex(c.dec), c.hex) << c.dec;
  }
  bool ok = true;
  EXPECT_EQ(IntToBin("12a", &ok), "");
  EXPECT_FALSE(ok);
  // A power byte of 0 needs padding to stay two digits wide.
  EXPECT_EQ(PadHex(IntTextToHex("0"), 1), "00");
}

TEST(Conversions, HexToDecText) {
  // The limit is on the value, not the text length: ten digits with leading zeros pass as 255,
  // while the nine digits of 123456789 exceed 32 bits and fail.
  const struct {
    const char* hex;
    bool ok;
    const char* dec;
  } cases[] = {
      {"1F", true, "31"},
      {"0", true, "0"},
      {"00000000FF", true, "255"},
      {"FFFFFFFF", true, "-1"},
      {"7FFFFFFF", true, "2147483647"},
      {"123456789", false, ""},
      {"", false, ""},
      {"1G", false, ""},
  };
  for (const auto& c : cases) {
    bool ok = !c.ok;
    const QString dec = HexToDecText(c.hex, &ok);  // a 32-bit reading: all ones is -1
    EXPECT_EQ(ok, c.ok) << c.hex;
    EXPECT_EQ(dec, c.dec) << c.hex;
  }
}

TEST(Conversions, PaddingAndHexTexts) {
  // The second argument of PadHex and PadBin counts bytes, so 1 means two hex or eight binary
  // digits. For PadInt it counts decimal digits. Blanks around the hex text are trimmed before
  // padding.
  EXPECT_EQ(PadHex(" 5 ", 1), "05");
  EXPECT_EQ(PadHex("12345", 2), "12345");  // longer text kept whole
  EXPECT_EQ(PadBin("101", 1), "00000101");
  EXPECT_EQ(PadInt(7, 2), "07");
  EXPECT_EQ(PadInt(123, 2), "123");
  EXPECT_EQ(HexDigitsOnly("f2 12-34 zz 56"), "F2123456");
  EXPECT_EQ(SpacedHex("1a2b3c4d"), "1A 2B 3C 4D");
  // Pairs are formed from the left, so an odd digit ends up alone at the end.
  EXPECT_EQ(SpacedHex("ABC"), "AB C");
  EXPECT_EQ(SpacedHex(""), "");
  const QString spaced = SpacedHex("F21234567800FF65");
  EXPECT_EQ(spaced, "F2 12 34 56 78 00 FF 65");
  // Eight parts from 16 digits also shows that no trailing space is added; one would make a ninth,
  // empty part.
  EXPECT_EQ(spaced.split(' ').size(), 8);
}

TEST(Conversions, IsNumberAndBooleans) {
  // Kind 1 accepts whole numbers that fit a signed 32-bit integer, kind 2 finite decimals with a
  // point. 1e400 is refused because it overflows a double. Kinds 0 and 3 refuse even a plain "1".
  const struct {
    int kind;
    const char* text;
    bool result;
  } cases[] = {
      {1, "9982", true},        {1, "-5", true},   {1, "+5", true},    {1, "2147483647", true},
      {1, "2147483648", false}, {1, "1.5", false}, {1, "", false},     {1, "-", false},
      {1, "12a", false},        {1, "+-5", false}, {2, "0.55", true},  {2, "-3", true},
      {2, ".5", true},          {2, "1e3", true},  {2, "0,55", false}, {2, "", false},
      {2, "1e400", false},      {2, "abc", false}, {2, "inf", false},  {3, "1", false},
      {0, "1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsNumber(c.kind, c.text), c.result) << c.kind << c.text;

  // Only values above zero are true, unlike the C++ rule by which -1 would be true as well.
  const struct {
    int value;
    bool flag;
  } bools[] = {{1, true}, {7, true}, {0, false}, {-1, false}, {-5, false}};
  for (const auto& c : bools) EXPECT_EQ(IntToBool(c.value), c.flag) << c.value;
  EXPECT_EQ(BoolToInt(true), 1);
  EXPECT_EQ(BoolToText(false), "0");
}

TEST(Conversions, DecTextToFixed4RoundsTiesToEven) {
  // Results are in units of 0.0001. A tie goes to the even neighbour: 0.00015 is 1.5 units and
  // gives 2, 0.00025 is 2.5 units and also gives 2. Ties such as 1.23455 have no exact double, so
  // rounding has to follow the decimal text.
  const struct {
    const char* text;
    Fixed4 value;
  } cases[] = {
      {"12.3456", 123456}, {"0", 0},         {"-1.5", -15000},       {" 7 ", 70000},
      {"0.00005", 0},      {"0.00015", 2},   {"0.00025", 2},         {"0.000051", 1},
      {"0.00004999", 0},   {"-0.00015", -2}, {"1.23455", 12346},     {"1.23465", 12346},
      {"108.2", 1082000},  {"1e2", 1000000}, {"2.5E-4", 2},          {".5", 5000},
      {"5.", 50000},       {"+3", 30000},    {"000.12340000", 1234},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(DecTextToFixed4(c.text, &ok), c.value) << c.text;
    EXPECT_TRUE(ok) << c.text;
  }
  // Partly readable text such as "1e" or "1 2" is refused as a whole and gives 0. The long number
  // fails on size: times 10000 it is near 1e21, more than 64 bits hold.
  for (const char* bad :
       {"", "abc", "1,5", "1.2.3", "--1", "1e", "0x10", "1 2", "99999999999999999"}) {
    bool ok = true;
    EXPECT_EQ(DecTextToFixed4(bad, &ok), 0) << bad;
    EXPECT_FALSE(ok) << bad;
  }
}

TEST(Conversions, RoundToAndPowerScale) {
  // A value too large to scale, here 1e300, comes back as 0 rather than unrounded.
  const struct {
    int decimals;
    double x;
    double result;
  } rounds[] = {
      {4, 0.00004, 0},    {4, 0.00005, 0.0001}, {1, 1.25, 1.3},        {0, 0, 0},
      {2, -1.254, -1.24}, {4, 1e300, 0},        {2, 12.345678, 12.35},
  };
  // Halves go up, so a negative value rounds toward zero: -1.254 gives -1.24.
  for (const auto& c : rounds) EXPECT_DOUBLE_EQ(RoundTo(c.decimals, c.x), c.result) << c.x;

  // The unit is chosen before rounding: 999.99996 is below 1000, so it stays in W although it
  // shows as 1000. From 1e9 upwards, and for negative input, the result is pinned to 999.99 GW.
  const struct {
    double watts;
    double scaled;
    const char* unit;
  } powers[] = {
      {0, 0, "W"},          {999.99996, 1000, "W"}, {1000, 1, "KW"},      {123456, 123.46, "KW"},
      {2500000, 2.5, "MW"}, {1e9, 999.99, "GW"},    {-0.1, 999.99, "GW"},
  };
  for (const auto& c : powers) {
    EXPECT_DOUBLE_EQ(ScalePower(c.watts), c.scaled) << c.watts;
    EXPECT_EQ(PowerUnit(c.watts), c.unit) << c.watts;
  }
}

TEST(Conversions, ChartSlots) {
  // Minutes since midnight are divided by the slot length and rounded up. 6:15 is minute 375,
  // giving 375 / 5 = 75 and 375 / 30 = 12.5, so 13. Only midnight itself falls in slot 0.
  const struct {
    int hour, minute, slot5, slot30;
  } times[] = {
      {0, 0, 0, 0},     {0, 1, 1, 1},    {0, 5, 1, 1},      {0, 6, 2, 1},
      {12, 0, 144, 24}, {6, 15, 75, 13}, {23, 59, 288, 48}, {23, 55, 287, 48},
  };
  for (const auto& c : times) {
    EXPECT_EQ(TimeToSlot5(c.hour, c.minute), c.slot5) << c.hour << ":" << c.minute;
    EXPECT_EQ(TimeToSlot30(c.hour, c.minute), c.slot30) << c.hour << ":" << c.minute;
  }
  // Minutes are not padded, so slot 1 reads "0:5", yet a full hour shows "00". Slot 288 is valid
  // as the end of the day; numbers outside 0 to 288 return the fallback text.
  const struct {
    int slot;
    const char* text;
  } slots5[] = {{0, "00:00"},   {1, "0:5"},     {12, "1:00"},  {144, "12:00"},
                {150, "12:30"}, {288, "24:00"}, {289, "keep"}, {-1, "keep"}};
  for (const auto& c : slots5) EXPECT_EQ(Slot5ToTime(c.slot, "keep"), c.text) << c.slot;
  // Same rules with 48 as the last slot: 13 * 30 = 390 minutes, which is 6:30.
  const struct {
    int slot;
    const char* text;
  } slots30[] = {{0, "00:00"},  {1, "0:30"},  {2, "1:00"}, {13, "6:30"},
                 {48, "24:00"}, {49, "keep"}, {-1, "keep"}};
  for (const auto& c : slots30) EXPECT_EQ(Slot30ToTime(c.slot, "keep"), c.text) << c.slot;
}

TEST(Conversions, StatusTextKeepsOutputForUnknownStatus) {
  // For a number that is no known status the third argument comes back untouched, so a caller can
  // pass the text it already shows.
  SharedState state;
  EXPECT_EQ(StatusText(state, 4, "before"), "before");
  EXPECT_EQ(StatusText(state, -1, "before"), "before");
  EXPECT_EQ(StatusText(state, StatusFault, "before"), LangText(state, Txt::StatusFault));
}

TEST(Language, IdentifiersAndResolution) {
  // A bare "zh" gets the same id as zh_CN, and the "C" locale the same as en_US.
  const struct {
    const char* locale;
    int id;
  } cases[] = {
      {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"zh_MO", 5124},
      {"zh", 2052},    {"en_US", 1033}, {"en_GB", 2057}, {"de_DE", 1031}, {"C", 1033},
  };
  for (const auto& c : cases) {
    const int id = LanguageIdOf(QLocale(c.locale));
    EXPECT_EQ(id, c.id) << c.locale;
  }
  // Ids without a language of their own, including 0 and the German 1031, fall back to 1. Note
  // that 4100, the id of zh_SG above, resolves to 3 and not to 2.
  const struct {
    int id;
    int language;
  } resolve[] = {{4, 2},    {2052, 2},  {1028, 3}, {3076, 3}, {4100, 3},
                 {5124, 3}, {31748, 3}, {1033, 1}, {0, 1},    {1031, 1}};
  for (const auto& c : resolve) EXPECT_EQ(ResolveLanguage(c.id), c.language) << c.id;
}

#pragma once
// Small pure conversions shared by every layer: number <-> text in binary, hex and decimal
// (frames are built and read as hex text), rounding, power scaling, chart time slots and the
// status name of an inverter.
//
// Conversion errors: helpers that can fail take an optional `bool* ok`; on failure they set
// *ok to false and return an empty text or 0. Helpers that "leave the output unchanged" for
// an input outside their range take the caller's current output text as `unchanged` and
// return it as it is.

#include "SharedState.h"

#include <QString>

#include <cmath>

#include <cstdint>

namespace qzm {

// Sum of 2^k for every '1' k places from the right end; any other character counts as 0.
// Wraps modulo 2^32 like a 32-bit integer.
std::int32_t BinToInt(const QString& bin);

// Binary digits of a decimal text, most significant first; 0 and negative numbers give "".
// A text that is not a decimal integer sets *ok to false and gives "".
QString IntToBin(const QString& dec, bool* ok = nullptr);

// Groups of four binary digits from the right, one hex digit each; "" gives "".
QString BinToHex(const QString& bin);

// Four binary digits per hex digit (non-hex counts as 0), leading zeros removed: "00" gives "".
QString HexToBin(const QString& hex);

// BinToHex(IntToBin(dec)): "100" gives "64", "0" gives "".
QString IntTextToHex(const QString& dec, bool* ok = nullptr);

// The hex text read as a 32-bit integer (up to 8 digits, FFFFFFFF is -1), in decimal.
QString HexToDecText(const QString& hex, bool* ok = nullptr);

// Trimmed text left-padded with '0' to 2*bytes (hex) or 8*bytes (binary); longer text is kept.
QString PadHex(const QString& text, int bytes);
QString PadBin(const QString& text, int bytes);

// Decimal text of value left-padded with '0' up to width characters.
QString PadInt(std::int64_t value, int width);

// Upper-cased text keeping only 0-9 and A-F.
// Value 0..15 of a hex digit (either case), -1 for any other character.
int HexDigitValue(QChar c);

QString HexDigitsOnly(const QString& text);

// Upper-cased text with one blank after every second character but the last: "ABC" -> "AB C".
QString SpacedHex(const QString& text);

// Kind 1: a 32-bit integer; kind 2: a real number with '.' as decimal separator; else false.
bool IsNumber(int kind, const QString& text);

inline bool IntToBool(std::int32_t value) {
  return value >= 1;
}
inline std::int32_t BoolToInt(bool value) {
  return value ? 1 : 0;
}
inline QString BoolToText(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Decimal text ('.' separator, blanks around it allowed) times 10000, rounded to the nearest
// integer with ties to even, computed on the decimal digits so "0.00005" gives 0 and
// "0.00015" gives 2. A text that is not a decimal number sets *ok to false and gives 0.
Fixed4 DecTextToFixed4(const QString& text, bool* ok = nullptr);
Fixed4 DecTextToFixed4(const char* text, std::size_t length, bool* ok = nullptr);

// Rounds positive halves up (trunc(x*10^n + 0.5) / 10^n); 0, NaN and overflow give 0.
// For shown values; decoded values use NearestEven.
double RoundTo(int decimals, double x);

// The one rounding of decoded values (raw power, per-minute energy, calibration look-ups,
// the plant sums): to the nearest integer, exact halves to the even neighbour.
inline Fixed4 NearestEven(double x) {
  return static_cast<Fixed4>(std::nearbyint(x));  // the default rounding mode: ties to even
}

// A power in watts as a number and unit: W, KW, MW; negative or >= 10^9 W gives 999.99 "GW".
double ScalePower(double watts);
QString PowerUnit(double watts);

// Chart slots of a time of day: 12*h + m div 5 (+1 when m mod 5 != 0); likewise 2*h + m div 30.
int TimeToSlot5(int hour, int minute);
int TimeToSlot30(int hour, int minute);

// End time of a slot without zero padding ("0:5", "12:00", "24:00"); slot 0 is "00:00".
// A slot outside 0..288 (0..48) returns `unchanged`.
QString Slot5ToTime(int slot, const QString& unchanged = QString());
QString Slot30ToTime(int slot, const QString& unchanged = QString());

// The status words (Txt::StatusOn ... StatusNull) in the current language; any other status
// returns `unchanged`.
QString StatusText(const SystemSettings& settings, int status,
                   const QString& unchanged = QString());

}  // namespace qzm

/*
 * Converts between numbers and their binary, hex and decimal text, and rounds, scales and formats
 * values for display. Binary text is the middle step from decimal to hex: IntTextToHex chains
 * IntToBin and BinToHex. Real numbers in text go through parseDecimal, which splits them into
 * digits and a power of ten, so IsNumber and DecTextToFixed4 share one grammar and the fixed-point
 * result never passes through a double. Nothing here keeps state between calls.
 */
#include "Conversions.h"

#include <QByteArray>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/Texts.h"

namespace qzm {

namespace {

void setOk(bool* ok, bool value) {
  if (ok) *ok = value;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// A decimal number split into its digits and a power of ten: value = sign * digits * 10^exp10.
struct Decimal {
  bool negative = false;
  std::string digits;  // without leading zeros; empty means 0
  // Negative when fraction digits outnumber the exponent: "12.50" gives digits 1250 and exp10 -2.
  long exp10 = 0;
};

// Grammar: blanks, [+-], digits [. digits] or . digits, [(e|E) [+-] digits], blanks.
bool parseDecimal(const char* p, std::size_t n, Decimal* out) {
  std::size_t i = 0;
  while (i < n && isBlank(p[i])) ++i;
  while (n > i && isBlank(p[n - 1])) --n;
  if (i < n && (p[i] == '+' || p[i] == '-')) out->negative = p[i++] == '-';
  // Counts the leading zeros that the digits string drops, so "0.00" passes as a number with empty
  // digits while "" and "." are refused.
  std::size_t mantissaDigits = 0;
  long fractionDigits = 0;
  bool inFraction = false;
  for (; i < n; ++i) {
    const char c = p[i];
    if (isDigit(c)) {
      ++mantissaDigits;
      if (inFraction) ++fractionDigits;
      // Leading zeros are dropped; in the fraction they still count through fractionDigits.
      if (!(out->digits.empty() && c == '0')) out->digits.push_back(c);
    } else if (c == '.' && !inFraction) {
      inFraction = true;
    } else {
      break;
    }
  }
  if (mantissaDigits == 0) return false;
  long exponent = 0;
  if (i < n && (p[i] == 'e' || p[i] == 'E')) {
    ++i;
    bool negativeExp = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negativeExp = p[i++] == '-';
    std::size_t expDigits = 0;
    // The value stops growing once it reaches 100000, so it stays below a million and a long
    // exponent cannot overflow; the remaining digits are still consumed.
    for (; i < n && isDigit(p[i]); ++i, ++expDigits)
      if (exponent < 100000) exponent = exponent * 10 + (p[i] - '0');
    if (expDigits == 0) return false;
    if (negativeExp) exponent = -exponent;
  }
  if (i != n) return false;
  // "1.5e3" has digits 15 and one fraction digit, so exp10 is 3 - 1 = 2 and 15 * 10^2 is 1500.
  out->exp10 = exponent - fractionDigits;
  return true;
}

}  // namespace

int HexDigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  return -1;
}

std::int32_t BinToInt(const QString& bin) {
  // Unsigned, so that setting bit 31 is well defined; 32 ones become -1 in the final cast.
  // Characters further left than the last 32 are ignored.
  std::uint32_t value = 0;
  const qsizetype n = bin.size();
  for (qsizetype k = 0; k < n && k < 32; ++k)
    if (bin.at(n - 1 - k) == u'1') value |= std::uint32_t{1} << k;
  return static_cast<std::int32_t>(value);
}

QString IntToBin(const QString& dec, bool* ok) {
  bool parsed = false;
  std::int64_t value = dec.toLongLong(&parsed);
  setOk(ok, parsed);
  QString bin;
  // Remainders come out lowest digit first, so each is prepended: 6 yields 0, 1, 1 and the text
  // "110". Zero and negative numbers skip the loop and give an empty text with ok still true.
  while (parsed && value > 0) {
    bin.prepend(value % 2 ? u'1' : u'0');
    value /= 2;
  }
  return bin;
}

QString BinToHex(const QString& bin) {
  static const char kHex[] = "0123456789ABCDEF";
  QString hex;
  for (qsizetype end = bin.size(); end > 0; end -= 4) {
    int digit = 0;
    // The leftmost group may be shorter than four digits: "1100100" is read as 0100 and then 110,
    // which gives "64".
    for (qsizetype k = 0; k < 4 && end - 1 - k >= 0; ++k)
      if (bin.at(end - 1 - k) == u'1') digit |= 1 << k;
    hex.prepend(QChar(kHex[digit]));
  }
  return hex;
}

QString HexToBin(const QString& hex) {
  QString bin;
  for (QChar c : hex) {
    const int v = std::max(HexDigitValue(c), 0);
    for (int bit = 3; bit >= 0; --bit) bin.append((v >> bit) & 1 ? u'1' : u'0');
  }
  const qsizetype firstOne = bin.indexOf(u'1');
  return firstOne < 0 ? QString() : bin.mid(firstOne);
}

QString IntTextToHex(const QString& dec, bool* ok) {
  return BinToHex(IntToBin(dec, ok));
}

QString HexToDecText(const QString& hex, bool* ok) {
  std::uint32_t value = 0;
  // Counts digits from the first nonzero one, so leading zeros do not use up the eight that fit in
  // 32 bits: "00FFFFFFFF" is accepted and gives "-1".
  int significant = 0;
  for (QChar c : hex) {
    const int v = HexDigitValue(c);
    if (v < 0) {
      setOk(ok, false);
      return {};
    }
    if (significant > 0 || v > 0) ++significant;
    value = (value << 4) | static_cast<std::uint32_t>(v);
  }
  if (hex.isEmpty() || significant > 8) {
    setOk(ok, false);
    return {};
  }
  setOk(ok, true);
  return QString::number(static_cast<std::int32_t>(value));
}

QString PadHex(const QString& text, int bytes) {
  return text.trimmed().rightJustified(2 * bytes, u'0');
}

QString PadBin(const QString& text, int bytes) {
  return text.trimmed().rightJustified(8 * bytes, u'0');
}

QString PadInt(std::int64_t value, int width) {
  return QString::number(value).rightJustified(width, u'0');
}

QString HexDigitsOnly(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text.toUpper())
    if (HexDigitValue(c) >= 0) out.append(c);
  return out;
}

QString SpacedHex(const QString& text) {
  const QString upper = text.toUpper();
  QString out;
  out.reserve(upper.size() + upper.size() / 2);
  for (qsizetype i = 0; i < upper.size(); ++i) {
    if (i > 0 && i % 2 == 0) out.append(u' ');
    out.append(upper.at(i));
  }
  return out;
}

bool IsNumber(int kind, const QString& text) {
  const QByteArray bytes = text.toLatin1();
  if (kind == 1) {
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    // The plus is skipped only in front of a digit, so "+-5" is still refused.
    if (first != last && *first == '+' && last - first > 1 && isDigit(first[1]))
      ++first;  // from_chars takes '-' only
    if (first == last || !(isDigit(*first) || (*first == '-' && first + 1 != last))) return false;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    // Both tests are needed: ec catches values beyond 32 bits such as 2147483648, and end catches
    // trailing characters as in "12a".
    return ec == std::errc() && end == last;
  }
  if (kind == 2) {
    Decimal d;
    // parseDecimal would trim outer blanks, so they have to be refused before it is called.
    if (bytes.isEmpty() || isBlank(bytes.front()) || isBlank(bytes.back())) return false;
    if (!parseDecimal(bytes.constData(), static_cast<std::size_t>(bytes.size()), &d)) return false;
    // Reject what a double cannot hold (e.g. 1e400).
    const char* first = bytes.constData();
    if (*first == '+') ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, bytes.constData() + bytes.size(), value);
    return ec == std::errc() && end == bytes.constData() + bytes.size();
  }
  return false;
}

Fixed4 DecTextToFixed4(const char* text, std::size_t length, bool* ok) {
  Decimal d;
  if (!parseDecimal(text, length, &d)) {
    setOk(ok, false);
    return 0;
  }
  // value * 10000 = digits * 10^(exp10 + 4)
  const long shift = d.exp10 + 4;
  // Traced for "1.5": digits 15 and exp10 -1 give a shift of 3, so integerDigits is 5 and the loop
  // below pads 15 with zeros to 15000.
  const std::string& digits = d.digits;
  const long total = static_cast<long>(digits.size());
  const long integerDigits = total + shift;  // digits left of the point after scaling
  if (digits.empty() || integerDigits <= 0) {
    // |value * 10000| < 1: only a value above one half rounds away from zero
    bool aboveHalf = false;
    // With integerDigits 0 the first digit is the tenths place of the scaled value: "0.00005" is
    // exactly one half and gives 0, "0.00006" gives 1. Below 0 the scaled value is under one tenth
    // and always gives 0.
    if (integerDigits == 0 && !digits.empty()) {
      aboveHalf = digits[0] > '5' ||
                  (digits[0] == '5' && digits.find_first_not_of('0', 1) != std::string::npos);
    }
    setOk(ok, true);
    return aboveHalf ? (d.negative ? -1 : 1) : 0;
  }
  if (integerDigits > 18) {  // beyond what a fixed-point value can hold
    setOk(ok, false);
    return 0;
  }
  // At most 18 digits get here, so neither the loop nor the rounding step can overflow 64 bits.
  std::int64_t value = 0;
  for (long k = 0; k < integerDigits; ++k)
    value = value * 10 + (k < total ? digits[static_cast<std::size_t>(k)] - '0' : 0);
  if (integerDigits < total) {
    const std::size_t first = static_cast<std::size_t>(integerDigits);
    const char lead = digits[first];
    const bool restNonZero = digits.find_first_not_of('0', first + 1) != std::string::npos;
    // An exact half moves only an odd value up: "0.00015" leaves 1 and a lone 5, giving 2, while
    // "0.00025" stays at 2. The sign is applied afterwards, so negative numbers round the same
    // way.
    if (lead > '5' || (lead == '5' && restNonZero) || (lead == '5' && !restNonZero && value % 2))
      ++value;
  }
  setOk(ok, true);
  return d.negative ? -value : value;
}

Fixed4 DecTextToFixed4(const QString& text, bool* ok) {
  const QByteArray bytes = text.toLatin1();
  return DecTextToFixed4(bytes.constData(), static_cast<std::size_t>(bytes.size()), ok);
}

double RoundTo(int decimals, double x) {
  if (x == 0) return 0;
  const double scale = std::pow(10.0, decimals);
  const double shifted = std::trunc(x * scale + 0.5);
  // The limit lies just under 2^63, so an accepted result also fits a signed 64-bit integer. The
  // scale test catches a strongly negative decimals value whose power of ten underflows to 0.
  if (!std::isfinite(shifted) || std::fabs(shifted) >= 9.2e18 || scale == 0) return 0;
  const double result = shifted / scale;
  return std::isfinite(result) ? result : 0;
}

// The unit range is chosen before rounding, so 999.99999 gives 1000 and stays in W. NaN fails
// every comparison and ends at 999.99.
double ScalePower(double watts) {
  if (watts >= 0 && watts < 1000) return RoundTo(4, watts);
  if (watts >= 1000 && watts < 1000000) return RoundTo(2, watts / 1000);
  if (watts >= 1000000 && watts < 1000000000) return RoundTo(2, watts / 1000000);
  return 999.99;
}

// The limits must stay equal to those in ScalePower, or a number would be shown with the wrong
// unit.
QString PowerUnit(double watts) {
  if (watts >= 0 && watts < 1000) return QStringLiteral("W");
  if (watts >= 1000 && watts < 1000000) return QStringLiteral("KW");
  if (watts >= 1000000 && watts < 1000000000) return QStringLiteral("MW");
  return QStringLiteral("GW");
}

int TimeToSlot5(int hour, int minute) {
  // A started step counts as a whole one: 10:05 is slot 121, and 10:07 is already slot 122, which
  // ends at 10:10.
  return 12 * hour + minute / 5 + (minute % 5 ? 1 : 0);
}

int TimeToSlot30(int hour, int minute) {
  return 2 * hour + minute / 30 + (minute % 30 ? 1 : 0);
}

namespace {

// A slot names the end of its step: slot s covers (s-1)*step .. s*step minutes.
QString slotToTime(int slot, int stepMinutes, int lastSlot, const QString& unchanged) {
  if (slot < 0 || slot > lastSlot) return unchanged;
  if (slot == 0) return QStringLiteral("00:00");
  const int stepsPerHour = 60 / stepMinutes;
  // Slot 122 with a step of 5 gives hour 121 / 12 = 10 and minute 5 * (1 + 1) = 10, so "10:10".
  const int hour = (slot - 1) / stepsPerHour;
  const int minute = stepMinutes * ((slot - 1) % stepsPerHour + 1);
  // The last step of an hour ends on the next full hour: slot 12 of the five-minute slots is
  // "1:00" and slot 288 is "24:00".
  if (minute == 60) return QString::number(hour + 1) + QStringLiteral(":00");
  return QString::number(hour) + u':' + QString::number(minute);
}

}  // namespace

QString Slot5ToTime(int slot, const QString& unchanged) {
  return slotToTime(slot, 5, 288, unchanged);
}

QString Slot30ToTime(int slot, const QString& unchanged) {
  return slotToTime(slot, 30, 48, unchanged);
}

QString StatusText(const SystemSettings& settings, int status, const QString& unchanged) {
  if (status < StatusOn || status > StatusNull) return unchanged;
  // The status serves as an offset from the first status text, so the texts must keep the order of
  // the status values.
  return LangText(settings, Txt::StatusOn + status);
}

}  // namespace qzm

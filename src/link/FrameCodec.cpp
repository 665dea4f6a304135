#include "FrameCodec.h"

#include <algorithm>

#include "core/Conversions.h"

namespace qzm {

namespace {

// The bytes of an ID field: its digits in pairs, as its spaced hex text reads. A field that is
// not all hex digits takes the text route, so every ID gives the bytes it always gave.
void AppendId(QByteArray& out, const QString& id) {
  const qsizetype n = id.size();
  for (qsizetype i = 0; i < n; ++i)
    if (HexDigitValue(id[i]) < 0) {
      out += HexTextToBytes(SpacedHex(id));
      return;
    }
  for (qsizetype i = 0; i < n; i += 2) {
    const int hi = HexDigitValue(id[i]);
    out.append(static_cast<char>(i + 1 < n ? hi * 16 + HexDigitValue(id[i + 1]) : hi));
  }
}

}  // namespace

QByteArray HexTextToBytes(const QString& text) {
  QByteArray out;
  out.reserve(text.size() / 3 + 1);
  qsizetype i = 0;
  while (i < text.size()) {
    const int hi = HexDigitValue(text[i]);
    if (hi < 0) {
      ++i;
      continue;
    }
    const int lo = i + 1 < text.size() ? HexDigitValue(text[i + 1]) : -1;
    out.append(static_cast<char>(lo < 0 ? hi : hi * 16 + lo));
    i += 2;
  }
  return out;
}

QByteArray NetFrame(const QByteArray& frame) {
  static const QByteArray prefix("QZ\0", 3);
  return prefix + frame;
}

QString StrToHexStr(const QByteArray& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  QString out;
  if (bytes.isEmpty()) return out;
  out.resize(bytes.size() * 3 - 1);
  QChar* p = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (i > 0) *p++ = QLatin1Char(' ');
    *p++ = QLatin1Char(digits[b >> 4]);
    *p++ = QLatin1Char(digits[b & 0x0F]);
  }
  return out;
}

bool IsValidAnswer(const QByteArray& bytes) {
  // One 88 byte and runs of 00 bytes of these lengths are no answer; nor is a run of FF bytes
  // of any length, nor nothing.
  const auto allOf = [&](char b) {
    return std::all_of(bytes.begin(), bytes.end(), [b](char c) { return c == b; });
  };
  const qsizetype n = bytes.size();
  if (allOf('\xFF')) return false;
  if (n == 1 && bytes[0] == '\x88') return false;
  if (allOf('\0') && (n == 1 || n == 2 || (n >= 4 && n <= 6))) return false;
  return true;
}

bool IsCommandCode(int code) {
  return (code >= kCodeSetPower && code <= kCodeGetModemId) || code == kCodeUnlock ||
         code == 0xFB || code == 0xFE;
}

int ExpectedAnswerLength(int code) {
  switch (code) {
    case 0xF1:
    case 0xF3:
    case 0xF4:
    case 0xF6:
    case 0xF7:
      return 20;
    case 0xF2:
      return 29;
    case 0xF5:
      return 40;
    case 0xF8:
    case 0xF9:
    case 0xFA:
    case 0xFB:
    case 0xFE:
      return 18;
    default:
      return 20;
  }
}

int SerialAnswerLength(int code) {
  return code == kCodeStatus ? 17 : code == kCodeChartData ? 28 : 8;
}

bool CanStartAnswer(const QByteArray& bytes, const QByteArray& request) {
  if (request.isEmpty()) return true;
  const int code = static_cast<unsigned char>(request[0]);
  // Identity reads and writes and the connection test answer with other modem or inverter
  // fields than they were sent with.
  const bool modemEchoed = code != kCodeSetModemId && code != kCodeGetModemId;
  const bool inverterEchoed = modemEchoed && code != kCodeGetInverterId && code != kCodeTest;
  const int last = inverterEchoed ? 6 : modemEchoed ? 4 : 0;
  const int n =
      std::min<int>({static_cast<int>(bytes.size()), last + 1, static_cast<int>(request.size())});
  for (int i = 0; i < n; ++i)
    if (bytes[i] != request[i]) return false;
  return true;
}

int CalibrationRowOfByte(int code, int byte8) {
  const int lowNibble = code == kCodeStatus ? 0x5 : code == kCodeChartData ? 0x8 : -1;
  if (lowNibble < 0 || (byte8 & 0x0F) != lowNibble) return -1;
  const int row = (byte8 >> 4) - 6;
  return row >= 0 && row <= 9 ? row : -1;
}

Command BuildRequest(int code, const QString& modemId, const QString& inverterId, int trailer) {
  QByteArray frame;
  frame.reserve(8);
  frame.append(static_cast<char>(code & 0xFF));
  AppendId(frame, modemId);
  AppendId(frame, inverterId);
  frame.append(static_cast<char>(trailer & 0xFF));
  return Command(std::move(frame));
}

Command PowerRequest(const QString& modemId, const QString& inverterId, int percent) {
  return BuildRequest(kCodeSetPower, modemId, inverterId, percent);
}

Command TestRequest(const QString& modemId) {
  return BuildRequest(kCodeTest, modemId, QStringLiteral("FFFF"), TrailerOf(kCodeTest));
}

Command UnlockRequest(const QString& modemId, int unlockByte) {
  return BuildRequest(kCodeUnlock, modemId, QStringLiteral("FFFF"), unlockByte);
}

Command GetModemIdRequest() {
  return Command(QByteArray::fromHex("FAFFFFFFFFFFFF6D"));
}

}  // namespace qzm

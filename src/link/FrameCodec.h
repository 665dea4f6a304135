#pragma once
// Device frames: the request builders, the answer lengths and acceptance rules, and the hex text
// people read ("F2 12 34 56 78 1A 2B 65": upper-case two-digit bytes separated by single blanks).

#include "Command.h"
#include "core/Conversions.h"

#include <QByteArray>
#include <QString>

namespace qzm {

// Three bytes that precede every frame on the network transports ('Q', 'Z', 0).
inline constexpr char kNetPrefixText[] = "51 5A 00 ";
inline constexpr int kNetPrefixChars = 9;
inline constexpr int kNetPrefixBytes = 3;

// The unlock byte that ends every E4 frame is fixed by the inverters; the installation sets it
// with the key "UnlockByte" (two hex digits) of the [Link] section of "qzmsys.cfg".
inline constexpr int kDefaultUnlockByte = 0xA5;

// Command codes.
inline constexpr int kCodeSetPower = 0xF1;
inline constexpr int kCodeStatus = 0xF2;
inline constexpr int kCodeOn = 0xF3;
inline constexpr int kCodeOff = 0xF4;
inline constexpr int kCodeChartData = 0xF5;
inline constexpr int kCodeSetInverterId = 0xF6;
inline constexpr int kCodeGetInverterId = 0xF7;
inline constexpr int kCodeTest = 0xF8;
inline constexpr int kCodeSetModemId = 0xF9;
inline constexpr int kCodeGetModemId = 0xFA;
inline constexpr int kCodeUnlock = 0xE4;

// The bytes of a hex text, as an operator types it: pairs of hex digits, other characters
// skipped, a lone digit before a separator read as one byte.
QByteArray HexTextToBytes(const QString& text);
// The frame as the network transports send it: the prefix, then the frame.
QByteArray NetFrame(const QByteArray& frame);
// Code of a frame (its first byte), -1 for no bytes.
inline int FrameCode(const QByteArray& frame) {
  return frame.isEmpty() ? -1 : static_cast<unsigned char>(frame[0]);
}
QString StrToHexStr(const QByteArray& bytes);
// "12345678": the hex digits of the bytes without blanks, as IDs and data fields are written.
inline QString HexDigits(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex().toUpper());
}

// The acceptance test every transport applies to received data before it is stored.
bool IsValidAnswer(const QByteArray& bytes);

// True for the code of any command the station sends.
bool IsCommandCode(int code);
// Bytes of the answer to a command (network prefix included), by command code.
int ExpectedAnswerLength(int code);
// Bytes of the answer on the serial line, where it carries neither the prefix nor the bytes
// between head and data: the 8-byte head, plus 9 data bytes (F2) or 20 (F5).
int SerialAnswerLength(int code);
// True when `bytes` can be the beginning of the answer to `request` (both without the network
// prefix): the code matches, and so do the modem and inverter fields where the answer repeats
// them, as far as `bytes` go. An empty request matches anything.
bool CanStartAnswer(const QByteArray& bytes, const QByteArray& request);

// Calibration row 0..9 carried by byte 8 of an F2 (low nibble 5) or F5 (low nibble 8) answer;
// -1 for any other value. The station treats an answer with such a byte as not matching.
int CalibrationRowOfByte(int code, int byte8);

// code + modem ID + inverter ID + trailer, e.g. BuildRequest(0xF2, "12345678", "1A2B", 0x65).
// The IDs are hex digits; they give the bytes their hex text would give.
Command BuildRequest(int code, const QString& modemId, const QString& inverterId, int trailer);
// Trailer constant of the codes F2..FA (code - 0x8D).
inline int TrailerOf(int code) {
  return code - 0x8D;
}
inline Command StatusRequest(const QString& modemId, const QString& inverterId) {
  return BuildRequest(kCodeStatus, modemId, inverterId, TrailerOf(kCodeStatus));
}
inline Command ChartDataRequest(const QString& modemId, const QString& inverterId) {
  return BuildRequest(kCodeChartData, modemId, inverterId, TrailerOf(kCodeChartData));
}
Command PowerRequest(const QString& modemId, const QString& inverterId, int percent);
Command TestRequest(const QString& modemId);  // F8 <modem> FF FF 6B
Command UnlockRequest(const QString& modemId, int unlockByte);
Command GetModemIdRequest();  // FA FF FF FF FF FF FF 6D

// The group log's line of a status read: modem + "/" + inverter + the outcome ("...?",
// "...Repeat!", "...Successed!", "...Failed!").
inline QString GroupLogLine(const Command& command, const QString& outcome) {
  return command.Modem() + QLatin1Char('/') + command.Inverter() + outcome;
}

}  // namespace qzm

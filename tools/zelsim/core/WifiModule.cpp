/*
 * Handles one datagram at a time: discovery is answered in any state, AT commands only after "+ok"
 * has set commandMode_ and until AT+Q clears it.
 */
#include "WifiModule.h"

namespace zelsim {

namespace {
const QByteArray kEnd = "\r\n\r\n";
}

QList<QByteArray> WifiModule::Answer(const QByteArray& d) {
  if (d == "HF-A11ASSISTHREAD") {
    if (!discovery_.isEmpty()) return {discovery_.toLatin1()};
    return {address_.toLatin1() + ",ACCF23A11000,HF-A11"};
  }
  if (d == "+ok") {
    commandMode_ = true;
    return {"+ok"};  // exactly this text: it tells the station command mode is on
  }
  // Tested on the raw text, before trimming and upper-casing: "AT+w" is understood, "at+w" gets no
  // answer.
  if (!d.startsWith("AT+")) return {};
  if (!commandMode_) return {};
  const QByteArray command = d.trimmed().toUpper();
  if (command == "AT+W") return {"+ok" + kEnd};
  if (command == "AT+NETP") {
    if (!netpError_.isEmpty()) return {netpError_.toLatin1() + kEnd};
    return {"+ok=" + netp_.toLatin1() + kEnd};
  }
  if (command == "AT+Q") {
    commandMode_ = false;
    return {"+ok" + kEnd};
  }
  return {"+ERR=-2" + kEnd};
}

}  // namespace zelsim

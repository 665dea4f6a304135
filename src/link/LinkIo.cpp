#include "LinkIo.h"

#include "FrameCodec.h"
#include "Transport.h"

namespace qzm {

void LinkIo::SendCommand(const QString& commandText) {
  ctx_.st.expectedLength = ExpectedAnswerLength(CommandCode(commandText));
  lastRequest_ = HexTextToBytes(commandText);
  if (!ctx_.transport) return;
  ctx_.transport->SetExpectedLength(ctx_.st.expectedLength);
  const QStringList lines = ctx_.transport->Write(commandText, ctx_.shared.ModemPort);
  if (ctx_.st.showCom && ctx_.st.showText)
    for (const QString& line : lines) ctx_.ui.control.AddDebugLog(line, true);
}

// A late answer to an earlier command, another inverter's or another modem's answer answers
// nothing in flight: it is shown and set aside, and costs the command no try. (The serial
// transport sets such bytes aside itself, as they arrive.)
bool LinkIo::stray(const QByteArray& frame) const {
  constexpr int kPrefix = 3;
  return ctx_.Networked() && frame.size() > kPrefix &&
         !CanStartAnswer(frame.mid(kPrefix), lastRequest_);
}

void LinkIo::OnReceived(const QByteArray& bytes) {
  if (stray(bytes)) {
    OnDiscarded(bytes);
    return;
  }
  accept(StrToHexStr(bytes), false);
}

void LinkIo::OnDiscarded(const QByteArray& bytes) {
  if (ctx_.st.showCom && ctx_.st.showText)
    ctx_.ui.control.AddDebugLog(StrToHexStr(bytes) + QLatin1Char(' '), false);
}

void LinkIo::FetchTcpAnswer() {
  if (ctx_.shared.iProtocol != ProtoTcpClient || !ctx_.transport) return;
  const std::optional<QByteArray> frame = ctx_.transport->TakeHandedOver();
  if (!frame) return;
  if (stray(*frame)) {
    OnDiscarded(*frame);
    return;
  }
  accept(StrToHexStr(*frame).left(3 * ctx_.st.expectedLength - 1), true);
}

void LinkIo::accept(const QString& text, bool shortenedTcp) {
  if (ctx_.st.showCom && ctx_.st.showText)
    ctx_.ui.control.AddDebugLog(shortenedTcp ? text : text + QLatin1Char(' '), false);
  if (IsValidAnswer(text)) {
    ctx_.st.answer = ctx_.Networked() ? text.mid(kNetPrefixChars) : text;
    ctx_.st.waiting = false;
  } else {
    ctx_.st.answer.clear();
    ctx_.st.waiting = true;
  }
}

}  // namespace qzm

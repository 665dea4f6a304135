#include "LinkIo.h"

#include "FrameCodec.h"
#include "Transport.h"

namespace qzm {

void LinkIo::SendCommand(const QString& commandText) {
  ctx_.st.expectedLength = ExpectedAnswerLength(CommandCode(commandText));
  if (!ctx_.transport) return;
  ctx_.transport->SetExpectedLength(ctx_.st.expectedLength);
  const QStringList lines = ctx_.transport->Write(commandText, ctx_.shared.ModemPort);
  if (ctx_.st.showCom && ctx_.st.showText)
    for (const QString& line : lines) ctx_.ui.control.AddDebugLog(line, true);
}

void LinkIo::OnReceived(const QByteArray& bytes) {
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
